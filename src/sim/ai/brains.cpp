// The brains of the world step (phase 4) and a unit's coming into the world:
// the built-in Gunner and Dummy brains, the computer commanders' drive, and
// the route graph and roses a commander's first tick would build, built as
// the battle is set up instead.

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "sim/ai/driver.hpp"
#include "sim/ai/facing.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/core/minmax.hpp"
#include "sim/design/mount.hpp"
#include "sim/world/world.hpp"

namespace sim {

namespace {

constexpr double gunner_range = 70.0;    // m, inclusive
constexpr double lead_floor = 100.0;     // m/s
constexpr double on_target = 0.01;       // rad of bearing error

Controls zero_controls() { return Controls{}; }

bool valid_unbroken(const Unit& u, std::size_t g) { return g < u.vehicle.guns.size() && g < u.guns.size() && !u.guns[g].broken; }

// The Gunner brain: stands still and shoots the nearest enemy within reach.
Controls gunner(const World& w, std::size_t i, std::span<const Vec2> coms, std::span<const std::uint8_t> knocked) {
  const Unit& u = w.units[i];
  if (knocked[i]) return zero_controls();
  const Vec2 c = coms[i];
  std::optional<std::size_t> target;
  double best = 0.0;
  for (std::size_t j = 0; j < w.units.size(); ++j) {
    const Unit& o = w.units[j];
    if (o.team == u.team || knocked[j] || o.brain.is<Brain::Dummy>()) continue;
    const double d = geom::length(coms[j] - c);
    if (!(d <= gunner_range)) continue;
    if (!target || d < best) {
      target = j;
      best = d;
    }
  }
  if (!target) return zero_controls();

  double lead = lead_floor;
  for (const std::optional<Shell>& s : u.shells)
    if (s) lead = geom::max_num(lead, s->muzzle_velocity);
  const Vec2 aim = coms[*target] + w.units[*target].velocity * (best / lead);

  bool bears = false;
  bool fire = false;
  std::optional<double> wanted;
  for (std::size_t m = 0; m < u.vehicle.mounts.size(); ++m) {
    const CompiledMount& mount = u.vehicle.mounts[m];
    if (mount.guns.empty()) continue;
    bool ready = false;
    bool usable = false;
    for (std::size_t g : mount.guns) {
      if (!valid_unbroken(u, g)) continue;
      usable = true;
      ready = ready || (g < u.reload.size() && u.reload[g] <= 0.0);
    }
    if (!usable) continue;
    const double b = u.bearing_from_mount(m, aim);
    const double rest = mount.traverse.centre;
    const double d = mount::wrap(b - rest);
    const double cl = world::arc_clamp(mount.traverse, d);
    if (std::abs(mount::wrap(cl + rest - b)) < 1e-9) {
      bears = true;
      const double angle = m < u.mounts.size() ? u.mounts[m].angle : rest;
      if (ready && std::abs(mount::wrap(b - angle)) < on_target) fire = true;
    } else {
      wanted = d;
    }
  }
  Controls out;
  out.aim = aim;
  out.steer = bears || !wanted ? 0.0 : std::clamp(2.0 * *wanted, -1.0, 1.0);
  out.fire = fire;
  out.fire_secondary = fire;
  return out;
}

}  // namespace

void World::add_unit(Unit unit) {
  units.push_back(std::move(unit));
  // A computer commander's first tick routes over the graph of its
  // clearance: it is built (or found among the process's graphs) as the
  // battle is set up instead. The graph is the one that tick would build.
  // So are the roses the facing decisions between it and the units already
  // here will look up. A build that fails is left to the tick that needs it.
  const Unit& u = units.back();
  if (u.brain.is<Brain::Hunter>()) (void)nav.graph(*this, ai::clearance(u.vehicle));
  try {
    facing::build_roses(*this, units.size() - 1);
  } catch (const std::exception&) {
    // The decision that needs the rose builds it again and fails there, as
    // it would have without this.
  }
}

// ---- 4. Brains --------------------------------------------------------------------

void World::run_brains() {
  const std::size_t n = units.size();
  // Nothing moves while the brains think, so each unit's centre and state
  // are taken once.
  std::vector<Vec2> coms(n);
  std::vector<std::uint8_t> knocked(n);
  for (std::size_t i = 0; i < n; ++i) {
    coms[i] = units[i].com();
    knocked[i] = units[i].is_knocked_out();
  }
  for (std::size_t i = 0; i < n; ++i) {
    Unit& u = units[i];
    if (u.brain.is<Brain::Gunner>()) u.controls = gunner(*this, i, coms, knocked);
    else if (u.brain.is<Brain::Dummy>()) u.controls = zero_controls();
    else if (const auto* hunter = std::get_if<Brain::Hunter>(&u.brain.value)) ai::drive(*this, i, hunter->skill);
    // A Player's controls stay as the caller set them.
  }
}

}  // namespace sim
