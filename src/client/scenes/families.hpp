#pragma once
// The families of prepared scenes, each staged into the application by a
// function of its own file of this folder; staging.cpp holds them in the
// order they are tried. A family's function leaves a scene of another
// family as it finds it.

#include <cstdint>
#include <variant>

#include "client/ui/scene.hpp"

namespace client::app {
class TavroselApp;
enum class Mode : std::uint8_t;
}  // namespace client::app

namespace client::scenes {

using app::Mode;
using app::TavroselApp;

// A staging that looks at every scene and stages those it knows.
using FamilyStaging = void (*)(TavroselApp& app, const Scene& scene);

// A family's staging for the scenes of its kind only.
template <class Family, void (*stage_family)(TavroselApp&, Family)>
void only(TavroselApp& app, const Scene& scene) {
  if (const auto* s = std::get_if<Family>(&scene.value)) stage_family(app, *s);
}

// The firing range's scenes (range_scenes.cpp).
void stage_range_scene(TavroselApp& app, const Scene& scene);
// The ammunition window's (ammo_scenes.cpp).
void stage_ammo_scene(TavroselApp& app, const Scene& scene);
// The scenes that show a drive (drive_staging.cpp).
void stage_drive_scene(TavroselApp& app, const Scene& scene);
// The selection's and the designer windows' scenes, staged from the
// start-up state (stage_scenes.cpp).
void stage_design_scene(TavroselApp& app, const Scene& scene);
// The benchmarks' (bench_scenes.cpp).
void stage_bench_scene(TavroselApp& app, const Scene& scene);
// The Career screen's (career_staging.cpp).
void stage_career_scene(TavroselApp& app, CareerScene scene);
// The bug reports' (bug_scenes.cpp).
void stage_bug_scene(TavroselApp& app, BugScene scene);
// A round fired at a target until the hit preview shows it, the drive
// paused (hit_scenes.cpp).
void stage_hit_scene(TavroselApp& app, const HitScene& scene);
// The multiplayer scenes on a real server on 127.0.0.1, and the play
// scenes after the options they force (mp_scenes.cpp).
void stage_mp_scene(TavroselApp& app, MpScene scene);
void stage_play_scene(TavroselApp& app, PlayScene scene);
// The battle scenes: a world built in drive/pve_scenes.cpp, shown and
// never stepped (pve_scenes.cpp).
void stage_pve_scene(TavroselApp& app, PveScene scene);
// A step of the tour's "Design a tank" over the tank its rows have built
// by then (tutorial_scenes.cpp).
void stage_tutorial_scene(TavroselApp& app, TutorialScene scene);

}  // namespace client::scenes
