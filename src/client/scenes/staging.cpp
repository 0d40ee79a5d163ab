#include "client/scenes/staging.hpp"

#include <array>
#include <cstdint>
#include <variant>

#include "client/app/app.hpp"
#include "client/replays/replay_scenes.hpp"
#include "client/scenes/families.hpp"

namespace client::scenes {

namespace {

void stage_replay_scene(TavroselApp& app, ReplayScene scene) {
  replay_scenes::stage(static_cast<std::uint8_t>(scene), *app.replays_ui, app.mp);
}

void stage_hit(TavroselApp& app, HitScene scene) { stage_hit_scene(app, scene); }

// Every family in the order it is tried: the first five look at every scene
// (the range, the ammunition window, the drive, the designer and the
// benchmarks each stage a part of the top scenes); "design" changes nothing.
constexpr std::array<FamilyStaging, 13> stagings{
    stage_range_scene,
    stage_ammo_scene,
    stage_drive_scene,
    stage_design_scene,
    stage_bench_scene,
    only<CareerScene, stage_career_scene>,
    only<BugScene, stage_bug_scene>,
    only<ReplayScene, stage_replay_scene>,
    only<HitScene, stage_hit>,
    only<MpScene, stage_mp_scene>,
    only<PveScene, stage_pve_scene>,
    only<PlayScene, stage_play_scene>,
    only<TutorialScene, stage_tutorial_scene>,
};

}  // namespace

void stage(TavroselApp& app, const Scene& scene) {
  for (const FamilyStaging staging : stagings) staging(app, scene);
  // A prepared test drive is pictured at the zoom its staging left (the
  // fixed one where it set none), close on what it shows.
  app.drive_zoom_due.reset();
}

}  // namespace client::scenes
