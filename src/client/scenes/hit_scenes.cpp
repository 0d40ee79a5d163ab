// The hit scenes: the sample casemate tank on the proving ground fires a
// chosen round at a chosen target 22 m ahead until the hit preview shows the
// new hit, lets six more frames pass and pauses, so that the picture shows
// the hit's slow motion (frozen at the scene's hold, or after its whole play).

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/scenes/families.hpp"
#include "client/drive/scene_designs.hpp"
#include "client/drive/drive_state.hpp"
#include "client/editor/samples.hpp"
#include "client/hud/hit_piece.hpp"
#include "client/hud/hit_scenes.hpp"
#include "client/range/hit_preview.hpp"
#include "sim/core/json.hpp"
#include "sim/crew/layout.hpp"
#include "sim/design/design.hpp"
#include "sim/design/samples.hpp"
#include "sim/shell/shell.hpp"
#include "sim/world/world.hpp"

namespace client {

namespace scenes {

namespace {

using HitKind = HitScene::Kind;

// A quarter turn plus 0.15 rad (about 8.6 degrees), so a casemate target shows its side to the
// shooter without standing exactly square to the line of fire.
constexpr double broadside_casemate = std::numbers::pi / 2 + 0.15;

// The pose of a turret target can only be worked out from the compiled vehicle, so hit_target
// fills these fields in two steps.
struct HitTarget {
  sim::Blueprint design;
  std::string name;
  sim::Pose pose;
  sim::Vehicle vehicle;  // the design compiled
};

bool is_turret_scene(HitKind k) { return k == HitKind::Turret || k == HitKind::TurretRack; }

// Kinds that fall to the default, such as Pierce, Cluster, Salvo and Burst10, leave the world's
// scatter setting as it was.
bool without_scatter(HitKind k) {
  switch (k) {
    case HitKind::Turret: case HitKind::TurretRack: case HitKind::Heat: case HitKind::Ricochet: case HitKind::Burst:
    case HitKind::Through: case HitKind::Barrel: case HitKind::Two:
      return true;
    default: return false;
  }
}

// Meant for turret scenes only. Both angles are repeated as literals in hit_target, which places
// the tank for a turret turned this far; change them together, or the part shot at no longer
// stands at (22, 0).
double first_turret_angle(HitKind k) { return k == HitKind::Turret ? -0.5 : 0.85; }

// The target of each scene, placed; the turret tanks so that the part shot
// at (the turret gunner's seat, the ready rack) stands at (22, 0).
HitTarget hit_target(HitKind k) {
  HitTarget t;
  switch (k) {
    case HitKind::Stopped: t = {sim::samples::wedge_tank(), "Enemy wedge", {{22.0, 0.0}, std::numbers::pi}, {}}; break;
    // Turned only 0.17 rad (about 10 degrees) off the line of fire and set 1.6 m aside, so a round
    // flying along +x meets the side at a glancing angle.
    case HitKind::Ricochet: t = {sim::samples::box_hull(6.0, 3.0, 0.05), "Steel box", {{22.0, 1.6}, -0.17}, {}}; break;
    case HitKind::Through: case HitKind::Two:
      t = {sim::samples::box_hull(6.0, 3.0, 0.05), "Steel box", {{22.0, 0.0}, std::numbers::pi / 2}, {}};
      break;
    case HitKind::Barrel: t = {sim::samples::casemate_tank(), "Enemy casemate", {{22.0, 3.5}, 5.2}, {}}; break;
    // The empty pose is a placeholder here and in the next case; it is replaced below once the
    // design is compiled.
    case HitKind::Turret: t = {crew_scenes::walk_in_turret_tank(), "Enemy turret tank", {}, {}}; break;
    case HitKind::TurretRack: t = {turret_scenes::contents_tank(), "Enemy turret tank", {}, {}}; break;
    default: t = {sim::samples::casemate_tank(), "Enemy casemate", {{22.0, 0.0}, broadside_casemate}, {}}; break;
  }
  t.vehicle = t.design.compile_vehicle();
  const sim::Vehicle& compiled = t.vehicle;
  if (k == HitKind::Turret) {
    sim::Vec2 seat{};
    // Takes the first gunner who sits in a turret. With none, seat stays zero and the turret's
    // pivot lands on (22, 0) instead.
    for (const sim::LayoutStation& s : sim::crew::layout(compiled).stations)
      if (s.turret && std::holds_alternative<sim::CrewRole::Gunner>(s.role.value)) {
        seat = s.local;
        break;
      }
    const sim::Vec2 pivot = compiled.mounts.empty() ? sim::Vec2{} : compiled.mounts.front().pivot;
    // The tank faces back at the shooter, and a half turn maps a local point p to -p. Adding p to
    // (22, 0) therefore cancels out: with p = (1, 0.5) the hull stands at (23, 0.5) and p comes to
    // (22, 0).
    t.pose = {sim::Vec2{22.0, 0.0} + pivot + seat.rotated(-0.5), std::numbers::pi};
  } else if (k == HitKind::TurretRack) {
    std::size_t rack = 0;
    for (std::size_t i = 0; i < compiled.racks.size(); ++i)
      if (compiled.racks[i].rack.name == "ready rack") {
        rack = i;
        break;
      }
    // One angle per mount, in mount order: the first turret takes the scene's angle, the others
    // stay at the centre of their traverse.
    std::vector<double> angles;
    for (const sim::CompiledMount& m : compiled.mounts) angles.push_back(m.traverse.centre);
    if (!angles.empty()) angles.front() = 0.85;
    // Asked for with an identity hull pose, so the result is the rack's place in the hull's own
    // frame, ready for the same half-turn sum as the gunner's seat.
    const sim::Pose at =
        compiled.part_pose(sim::Part{sim::Part::Rack{static_cast<std::uint32_t>(rack)}}, sim::Pose{}, angles);
    t.pose = {sim::Vec2{22.0, 0.0} + at.pos, std::numbers::pi};
  }
  return t;
}

}  // namespace

void stage_hit_scene(TavroselApp& app, const HitScene& scene) {
  // Milliseconds become seconds, so a hold of 250 gives 0.25. Without a hold the playhead lies far
  // beyond the end of the play. It is set before the early returns below, so it changes even when
  // the staging stops there.
  hit_preview::PLAYHEAD = scene.hold_ms ? static_cast<double>(*scene.hold_ms) / 1000.0 : 1'000'000.0;
  app.replace_design(blueprint(Sample::CasemateTank));
  app.enter_drive();
  if (!app.drive) return;
  DriveState& d = *app.drive;
  d.quieten();
  const std::size_t player = hit_scenes::first_player_unit(d);
  // At the origin with heading 0 the player looks along +x, which makes x the range and y the
  // sideways offset in the poses and aims here.
  d.world->units[player].pose = {{0.0, 0.0}, 0.0};
  std::optional<std::size_t> hulk;
  for (std::size_t i = 0; i < d.world->units.size(); ++i)
    if (d.world->units[i].name == "Target hulk") {
      hulk = i;
      break;
    }
  if (!hulk) return;

  const HitKind kind = scene.kind;
  const HitTarget target = hit_target(kind);
  const sim::Vehicle& compiled = target.vehicle;
  sim::Unit unit(target.name, 1, sim::Brain{sim::Brain::Dummy{}}, compiled, target.pose);
  // Uses the same pivot and rotation as hit_target, so the gunner really sits where the pose was
  // worked out for.
  if (is_turret_scene(kind) && !unit.mounts.empty()) {
    const double angle = first_turret_angle(kind);
    unit.mounts.front().angle = angle;
    // What rides the turret's floor turns with it.
    for (sim::CrewMember& c : unit.crew_members)
      if (c.aboard && c.aboard->mount == 0) c.pos = compiled.mounts.front().pivot + c.aboard->at.rotated(angle);
  }
  unit.stores.ammo_limited = true;
  if (without_scatter(kind)) d.world->no_scatter = true;
  // The target takes over the hulk's slot, so unit indices stay as they were and the art is
  // swapped under the same index.
  d.world->units[*hulk] = std::move(unit);
  if (*hulk < d.art.size()) d.art[*hulk] = UnitArt::of(compiled);

  using hit_scenes::fire_until_hit;
  switch (kind) {
    case HitKind::Pierce: fire_until_hit(d, "75 mm AP", 0.3); break;
    case HitKind::Stopped: fire_until_hit(d, "75 mm AP", 0.0); break;
    case HitKind::Cluster:
      fire_until_hit(d, "75 mm AP", 0.3);
      fire_until_hit(d, "75 mm HE", -0.6);
      fire_until_hit(d, "75 mm AP-cluster", 0.8);
      break;
    case HitKind::Turret: fire_until_hit(d, "75 mm AP", 0.0); break;
    case HitKind::Heat: fire_until_hit(d, "105 mm HEAT", 0.3); break;
    case HitKind::Ricochet: fire_until_hit(d, "37 mm AP", 0.15); break;
    case HitKind::Burst: fire_until_hit(d, "88 mm APHE", 0.3); break;
    case HitKind::Through: fire_until_hit(d, "75 mm AP", 0.0); break;
    case HitKind::Barrel: fire_until_hit(d, "75 mm AP", 0.0); break;
    case HitKind::Carrier: fire_until_hit(d, "75 mm AP-cluster", 0.3); break;
    case HitKind::TurretRack: fire_until_hit(d, "75 mm AP", 0.0); break;
    case HitKind::Salvo: {
      const std::array<sim::Vec2, 2> aims{sim::Vec2{22.0, 0.3}, sim::Vec2{22.0, -0.5}};
      hit_scenes::fire_rounds(d, "75 mm AP", aims, 2, 1);
      break;
    }
    case HitKind::Burst10: {
      // Four aim points 0.6 m apart, spanning 1.8 m across the target.
      const std::array<sim::Vec2, 4> aims{sim::Vec2{22.0, -0.9}, sim::Vec2{22.0, -0.3}, sim::Vec2{22.0, 0.3},
                                          sim::Vec2{22.0, 0.9}};
      hit_scenes::fire_rounds(d, "20 mm AP", aims, 10, 6);
      break;
    }
    case HitKind::Two: {
      const sim::Vehicle second = sim::samples::casemate_tank().compile_vehicle();
      // Counted before the unit is added, to tell below whether bots held one entry per unit until
      // now.
      const std::size_t before = d.world->units.size();
      // Stands 10 m behind the steel box on the same line, where a round that passes through the
      // box can reach it.
      d.world->add_unit(sim::Unit("Enemy casemate", 1, sim::Brain{sim::Brain::Dummy{}}, second,
                                  {{32.0, 0.0}, broadside_casemate}));
      // Art is looked up by unit index, so the added unit needs its own entry at the end.
      d.art.push_back(UnitArt::of(second));
      if (d.bots.size() == before) d.bots.push_back(true);
      fire_until_hit(d, "75 mm AP", 0.0);
      break;
    }
  }
  for (int f = 0; f < 6; ++f) d.advance(DriveState::tick_s);
  d.paused = true;
}

}  // namespace scenes
}  // namespace client
