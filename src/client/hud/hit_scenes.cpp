/*
 * Plays a drive by script: for each frame it overwrites the aim and the trigger, advances the
 * world one tick and then updates the hit preview, in that order, so that a hit reported in a tick
 * can be looked for straight after it. The two firing routines share this loop and differ in when
 * they stop: one watches the number of the newest hit, the other counts shots and frames. Shells
 * and reload times are written straight into the first player-driven unit.
 */
#include "client/hud/hit_scenes.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "client/drive/drive_state.hpp"
#include "client/hud/hit_piece.hpp"
#include "client/range/hit_preview.hpp"
#include "sim/core/json.hpp"
#include "sim/shell/shell.hpp"
#include "sim/world/world.hpp"

namespace client {

namespace hit_scenes {

namespace {

// One frame of a scene: 1/60 s of the drive.
void hit_scene_frame(DriveState& d) { d.advance(DriveState::tick_s); }

std::optional<sim::Shell> preset_round(std::string_view name) {
  for (sim::Shell& s : sim::Shell::presets())
    if (s.name == name) return std::move(s);
  return std::nullopt;
}

// The number serves as a mark to compare before and after; 0 stands for no picture as well as for
// one without hits.
std::uint32_t newest_hit(const DriveState& d) {
  const auto& p = d.preview->current;
  return p && !p->hits.empty() ? p->hits.back().number : 0;
}

// Clears the driving keys and the secondary trigger too, so the scene gives the unit no order to
// move while it shoots.
void hold_input(DriveState& d, sim::Vec2 aim, bool fire) {
  d.aim = aim;
  d.forward = d.back = d.left = d.right = false;
  d.fire = fire;
  d.fire_secondary = false;
}

// What the newest hit holds, for working on the scenes (HIT_SCENE_DEBUG).
void debug_newest_hit(const DriveState& d, std::string_view round) {
  const auto& p = d.preview->current;
  if (!p || p->hits.empty()) return;
  const hit_preview::Shown& hit = p->hits.back();
  const sim::HitReport& r = hit.report;
  const double t0 = hit.timeline ? hit.timeline->origin : 0.0;
  const double span = hit.timeline ? hit.timeline->span : 0.0;
  std::fputs(fmt::format("{}: {} | paths {} sprays {} marks {} parts {} crew {} | t0 {} span {}\n", round,
                         hit_preview::outcome_text(r), r.paths.size(), r.sprays.size(), r.marks.size(),
                         r.parts.size(), r.crew.size(), t0, span)
                 .c_str(),
             stderr);
  std::fputs(fmt::format("  wire {} bytes\n", sim::json::to_string(r).size()).c_str(), stderr);
  double longest = 0.0, sum = 0.0;
  for (const sim::hit_report::Spray& s : r.sprays) {
    const double l = std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
    longest = std::max(longest, l);
    sum += l;
  }
  const double mean = sum / static_cast<double>(std::max<std::size_t>(r.sprays.size(), 1));
  const std::string first = r.sprays.empty() ? std::string("none") : sim::json::to_string(r.sprays.front());
  std::fputs(fmt::format("  spray lengths m: max {} mean {}; first {}\n", longest, mean, first).c_str(), stderr);
}

}  // namespace

std::size_t first_player_unit(const DriveState& d) {
  for (std::size_t i = 0; i < d.world->units.size(); ++i)
    if (d.world->units[i].brain.is<sim::Brain::Player>()) return i;
  return 0;
}

void fire_until_hit(DriveState& drive, std::string_view round, double y) {
  sim::Unit& u = drive.world->units[first_player_unit(drive)];
  if (const std::optional<sim::Shell> shell = preset_round(round)) {
    u.stores.ammo_limited = false;
    for (std::size_t g = 0; g < u.shells.size(); ++g) u.shells[g] = *shell;
    for (double& r : u.reload) r = 0.0;
  }
  // Read before the first frame, so hits already in the preview do not end the loop: with 7 noted,
  // it takes 8 or higher.
  const std::uint32_t noted = newest_hit(drive);
  const sim::Vec2 aim{22.0, y};
  for (int f = 0; f < 180; ++f) {
    hold_input(drive, aim, true);
    hit_scene_frame(drive);
    hit_preview::update(drive);
    if (newest_hit(drive) > noted) break;
  }
  // The trigger would otherwise stay down in the drive after the scene's last frame.
  hold_input(drive, aim, false);
  if (std::getenv("HIT_SCENE_DEBUG")) debug_newest_hit(drive, round);
}

void fire_rounds(DriveState& drive, std::string_view round, std::span<const sim::Vec2> aims, int shots,
                 int frames_per_shot) {
  const std::optional<sim::Shell> shell = preset_round(round);
  if (!shell || aims.empty()) return;
  const std::size_t unit = first_player_unit(drive);
  drive.world->units[unit].stores.ammo_limited = false;
  for (int s = 0; s < shots; ++s) {
    // With 3 aim points, 5 shots go to points 0, 1, 2, 0 and 1.
    const sim::Vec2 aim = aims[static_cast<std::size_t>(s) % aims.size()];
    for (int k = 0; k < frames_per_shot; ++k) {
      sim::Unit& u = drive.world->units[unit];
      for (std::size_t g = 0; g < u.shells.size(); ++g) u.shells[g] = *shell;
      // Cleared only on the frame that pulls the trigger; on the later frames of the shot the guns
      // reload at their own pace.
      if (k == 0)
        for (double& r : u.reload) r = 0.0;
      hold_input(drive, aim, k == 0);
      hit_scene_frame(drive);
      hit_preview::update(drive);
    }
  }
  // Gives rounds still in flight half a second to land and be reported, with the trigger released.
  for (int f = 0; f < 30; ++f) {
    hold_input(drive, aims.back(), false);
    hit_scene_frame(drive);
    hit_preview::update(drive);
  }
}

}  // namespace hit_scenes

}  // namespace client
