// The fixed situations the prepared drive scenes stage: holes in the
// engine, a track and a gun; a vehicle shot at and then damaged; broken
// parts being repaired; hull holes being mended; rounds of two calibres in
// flight together; two rounds into an enemy gun mount. Each uses fixed
// numbers and the world's own step only, so a scene always looks the same
// for the same design; a recording, when there is one, records it.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "client/drive/drive_state.hpp"
#include "sim/core/maths.hpp"
#include "sim/world/world.hpp"

namespace client {

namespace {

struct HullWound {
  sim::Wound wound;
  double litres = 0.0;
};

// Pushes the wounds onto the unit's first hull part with their leak volumes.
void add_hull_wounds(sim::Unit& u, std::span<const HullWound> wounds) {
  // Wounds are stored by part index, so the first hull's index is looked up; a vehicle without a
  // hull part is left unchanged.
  std::size_t k = 0;
  while (k < u.vehicle.parts.size() && !std::holds_alternative<sim::Part::Hull>(u.vehicle.parts[k].value)) ++k;
  if (k == u.vehicle.parts.size()) return;
  // Both outer lists are grown before the references below are taken, because a later resize could
  // leave those references dangling.
  if (u.wounds.size() <= k) u.wounds.resize(u.vehicle.parts.size());
  if (u.wound_litres.size() <= k) u.wound_litres.resize(u.vehicle.parts.size());
  std::vector<sim::Wound>& list = u.wounds[k];
  std::vector<double>& litres = u.wound_litres[k];
  // The volumes of wounds made before are kept beside them.
  while (litres.size() < list.size()) {
    // The next missing volume belongs to the wound at the index the volumes have reached. Without
    // this fill the new litres would line up with older wounds.
    const sim::Wound& w = list[litres.size()];
    const double r = w.radius;
    // A sphere of radius r plus a cylinder from a to b, in cubic metres, times 1000 for litres.
    // Radius 0.03 and length 0.05 give 0.113 + 0.141 = 0.254.
    litres.push_back(1000.0 * (4.0 / 3.0 * std::numbers::pi * r * r * r + sim::geom::length(w.b - w.a) * std::numbers::pi * r * r));
  }
  for (const HullWound& w : wounds) {
    list.push_back(w.wound);
    litres.push_back(w.litres);
  }
}

std::optional<std::size_t> first_dummy(const sim::World& world) {
  for (std::size_t i = 0; i < world.units.size(); ++i)
    if (world.units[i].brain.is<sim::Brain::Dummy>()) return i;
  return std::nullopt;
}

// Mounts without guns are passed over, so the index found need not be 0 even when the vehicle has
// several mounts.
std::optional<std::size_t> first_gun_mount(const sim::Vehicle& v) {
  for (std::size_t m = 0; m < v.mounts.size(); ++m)
    if (!v.mounts[m].guns.empty()) return m;
  return std::nullopt;
}

}  // namespace

void DriveState::stage_holed() {
  quieten();
  const std::size_t i = shown_unit();
  if (i >= world->units.size()) return;
  sim::Unit& u = world->units[i];
  const sim::Part parts[] = {sim::Part{sim::Part::Engine{0}}, sim::Part{sim::Part::Track{0}}, sim::Part{sim::Part::Gun{0}}};
  const double shares[] = {0.075, 0.015, 0.02};
  for (int k = 0; k < 3; ++k) {
    const bool has = std::find(u.vehicle.parts.begin(), u.vehicle.parts.end(), parts[k]) != u.vehicle.parts.end();
    // A part the vehicle lacks counts as area 0, which makes the radius below 0 as well.
    const double area = has ? u.vehicle.part_area(parts[k]) : 0.0;
    // The radius is that of a circle covering the given share of the part's area: an area of 2.0
    // and a share of 0.075 give sqrt(0.15 / pi), about 0.219.
    u.wound(parts[k], sim::Wound{{0, 0}, {0, 0}, std::sqrt(area * shares[k] / std::numbers::pi)});
  }
  for (int t = 0; t < 360; ++t) tick();
}

// The gunners keep their brains through the first loop, since the scene waits for a shot to reach
// the shown unit; quieten therefore comes after it. The damage is then overwritten with fixed
// values.
void DriveState::stage_damage() {
  const std::size_t i = shown_unit();
  if (i >= world->units.size()) return;
  world->units[i].pose = sim::Pose{{90.0, 18.0}, std::numbers::pi};
  // Waits at most 1800 ticks, which is 30 s of world time, and goes on with the staging even if no
  // shot has touched the unit.
  for (int t = 0; t < 1800; ++t) {
    tick();
    const bool hit = std::ranges::any_of(world->shots, [&](const sim::Shot& s) {
      return std::ranges::any_of(s.segment_units, [&](const auto& unit) { return unit == i; });
    });
    if (hit) break;
  }
  quieten();
  sim::Unit& u = world->units[i];
  const HullWound wounds[] = {
      {{{-3.0, -0.8}, {-2.95, -0.8}, 0.03}, 0.25446900494077274},
      {{{1.4, 1.5}, {1.4, 1.5}, 0.16}, 17.157284678805055},
      {{{-0.5, 1.5}, {-0.5, 1.45}, 0.05}, 0.9162978572970235},
  };
  add_hull_wounds(u, wounds);
  // Replaces whatever the shots did to the engines and tracks, so that the damage shown does not
  // depend on where they struck.
  for (sim::Component& c : u.engines) c = sim::Component{1.0, false};
  for (sim::Component& c : u.tracks) c = sim::Component{1.0, false};
  if (!u.guns.empty()) u.guns[0] = sim::Component{0.5, false};
  aim.reset();
  // Units that quieten has just turned into dummies count here too. The aim was cleared first, so
  // without a match no old aim point remains.
  for (const sim::Unit& other : world->units)
    if (other.brain.is<sim::Brain::Dummy>() && other.team != 0) {
      aim = other.com();
      break;
    }
  forward = left = true;
  back = right = fire = fire_secondary = false;
  for (int t = 0; t < 120; ++t) tick();
  // The second track is set after the last tick, so the vehicle has driven and turned for two
  // seconds beforehand and no step alters this state.
  sim::Unit& after = world->units[i];
  if (after.tracks.size() >= 2) after.tracks[1] = sim::Component{0.0, true};
}

void DriveState::stage_repair(double dt) {
  quieten();
  const std::size_t i = shown_unit();
  if (i >= world->units.size()) return;
  sim::Unit& u = world->units[i];
  if (!u.guns.empty()) u.guns[0] = sim::Component{0.0, true};
  if (u.tracks.size() >= 2) u.tracks[1] = sim::Component{0.0, true};
  if (!u.tracks.empty()) u.tracks[0].health = 0.6;
  if (!u.engines.empty()) u.engines[0].health = 0.5;
  // The time is rounded to whole ticks: 2.0 s gives 120, and less than half a tick gives none.
  const double n = std::round(dt / tick_s);
  for (double t = 0; t < n; ++t) tick();
}

void DriveState::stage_mending() {
  quieten();
  const std::size_t i = shown_unit();
  if (i >= world->units.size()) return;
  const HullWound wounds[] = {
      {{{-3.0, 0.0}, {-3.0, 0.0}, 0.07}, 1.4367550402417326},
      {{{0.5, 1.5}, {0.5, 1.45}, 0.025}, 0.1636246173744685},
      {{{2.0, -1.45}, {2.0, -1.45}, 0.05}, 0.5235987755982989},
  };
  add_hull_wounds(world->units[i], wounds);
  // 2400 ticks let 40 s of world time pass over the fresh holes before the scene is shown.
  for (int t = 0; t < 2400; ++t) tick();
}

void DriveState::stage_volley() {
  const auto target = first_dummy(*world);
  if (!target) return;
  for (int k = 0; k < 2400; ++k) {
    scripted_tick(*target);
    bool small = false, large = false;
    // Picks the flag by calibre and sets it: a tracer of 0.0127 sets small, one of 0.075 sets
    // large. Both must be set within the same tick's tracers to end the loop.
    for (const Tracer& t : tracers()) (t.diameter < 0.02 ? small : large) = true;
    if (small && large) {
      scripted_tick(*target);
      break;
    }
  }
  aim = world->units[*target].com();
  forward = true;
  back = left = right = fire = fire_secondary = false;
}

void DriveState::stage_shield_hits() {
  const std::size_t me = shown_unit();
  if (me >= world->units.size()) return;
  std::optional<std::size_t> enemy;
  for (std::size_t k = 0; k < world->units.size(); ++k)
    if (world->units[k].team != world->units[me].team && first_gun_mount(world->units[k].vehicle)) {
      enemy = k;
      break;
    }
  if (!enemy) return;
  sim::Unit& foe = world->units[*enemy];
  // This foe becomes a dummy whatever brain it had; the other units keep theirs.
  foe.brain = sim::Brain{sim::Brain::Dummy{}};
  const double g = foe.pose.angle;
  const sim::Vec2 pivot = foe.pose.to_world(foe.vehicle.mounts[*first_gun_mount(foe.vehicle)].pivot);

  {
    sim::Unit& u = world->units[me];
    const std::vector<sim::Shell> presets = sim::Shell::presets();
    const auto ap = std::ranges::find_if(presets, [](const sim::Shell& s) { return s.name == "75 mm AP"; });
    // When no preset has this name, the guns keep the rounds they had.
    if (ap != presets.end())
      for (std::size_t k = 0; k < u.vehicle.guns.size(); ++k)
        if (u.vehicle.guns[k].main) (void)u.select_shell(k, *ap);
  }
  // The trigger below is held while this counter is under 2, so it has to start from zero here.
  world->shots_fired = 0;

  auto own_shots = [&] {
    return std::ranges::count_if(world->shots, [&](const sim::Shot& s) { return s.shooter == me; });
  };
  const sim::Vec2 side{-sim::maths::sin(g), sim::maths::cos(g)};
  const sim::Vec2 ahead{sim::maths::cos(g), sim::maths::sin(g)};
  std::optional<double> previous;
  sim::Vec2 target;
  for (int k = 0; k < 3600; ++k) {
    // An even number of own shots in the world aims 0.3 to one side of the mount's pivot, an odd
    // number 0.3 to the other, so the two rounds strike apart.
    const double s = own_shots() % 2 == 0 ? 0.3 : -0.3;
    // The empty optional differs from any number, so the first pass places the vehicle; later
    // passes move it again only when the side changes.
    if (previous != s) {
      previous = s;
      target = pivot + side * s;
      sim::Unit& u = world->units[me];
      const auto m = first_gun_mount(u.vehicle);
      const sim::Vec2 q = m ? u.vehicle.mounts[*m].pivot : sim::Vec2{};
      const sim::Pose turned{{0, 0}, g + std::numbers::pi};
      // Subtracting the turned pivot puts the gun mount, not the vehicle's origin, 18 ahead of the
      // target. With g = 0, target (0, 0.3) and q = (1, 0), the turned pivot is (-1, 0), so the
      // pose is (19, 0.3) and the mount stands at (18, 0.3).
      u.pose = sim::Pose{target + ahead * 18.0 - turned.to_world(q), g + std::numbers::pi};
    }
    aim = target;
    forward = back = left = right = false;
    fire = world->shots_fired < 2;
    fire_secondary = false;
    tick();
    if (own_shots() >= 2) break;
  }
  aim = target;
  forward = back = left = right = fire = fire_secondary = false;
  camera_unit = enemy;
}

}  // namespace client
