/*
 * Measures shooting by stepping a bare world holding the vehicle, sixty steps to the second. One
 * test leaves the vehicle to its gunner brain and times the first shot; the other holds the
 * triggers itself and counts the shots of each gun on a mount. Both look at the halt flag before
 * every step and return cancelled once it is set.
 */
#include "sim/benchmark/fire_tests.hpp"

#include <algorithm>
#include <cmath>

#include "sim/benchmark/drive_tests.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/design/design.hpp"
#include "sim/roster/designs.hpp"
#include "sim/world/world.hpp"

namespace sim::benchmark {

namespace {

// The target of the first-shot test: the stock light tank, compiled once.
const Vehicle& light_tank() {
  static const Vehicle v = roster::blueprint(StockDesign::LightTank).compile_vehicle();
  return v;
}

}  // namespace

double gun_spread(double caliber, double barrel_length, std::optional<double> muzzle_velocity) {
  const double d = caliber;
  // Barrel length counts in calibres: 48 gives a factor of 1, and a shorter barrel a wider spread.
  // The inner floors prevent division by zero.
  const double b = std::clamp(std::sqrt(48.0 / geom::max_num(barrel_length / geom::max_num(d, 1e-6), 1.0)), 0.7, 2.0);
  const double v =
      muzzle_velocity ? std::clamp(std::sqrt(750.0 / geom::max_num(*muzzle_velocity, 1.0)), 0.8, 2.0) : 1.0;
  // With both factors at 1, a 75 mm gun gives 0.016 / 8.66 + 0.0012, about 0.00305 rad.
  return (0.016 / std::sqrt(geom::max_num(d * 1000.0, 1.0)) + 0.0012) * b * v;
}

Cancellable<std::optional<double>> first_shot_test(const Vehicle& vehicle, std::uint64_t seed, const Halt& halt) {
  World w = bare(vehicle, seed, Brain{Brain::Gunner{}});
  const Vec2 centre = geom::box_centre(vehicle.outline);
  w.add_unit(Unit("target", 1, Brain{Brain::Player{}}, light_tank(), Pose{Vec2{centre.x, 50.0}, 0.0}));
  // 3600 steps make the minute; a shot during step 90 is reported as 1.5 s.
  for (int i = 1; i <= 3600; ++i) {
    if (halt.is_set()) return cancelled;
    w.step();
    if (w.shots_fired > 0) return std::optional<double>(static_cast<double>(i) / 60.0);
  }
  // An empty result means the test ran its full time without a shot, which is not the same as
  // cancelled.
  return std::optional<double>();
}

Cancellable<std::vector<live::GunCount>> mount_fire_test(const Vehicle& vehicle, std::size_t mount, double seconds,
                                                         std::uint64_t seed, const Halt& halt) {
  World w = bare(vehicle, seed, Brain{Brain::Player{}});
  const std::vector<double> rest = vehicle.rest_angles();
  const double a = mount < rest.size() ? rest[mount] : 0.0;
  const Vec2 pivot = mount < vehicle.mounts.size() ? vehicle.mounts[mount].pivot : Vec2{};
  const Vec2 aim = pivot + Vec2{maths::cos(a), maths::sin(a)} * 200.0;

  std::vector<live::GunCount> counts;
  // Runs parallel to counts: guns[j] is the vehicle's index of the gun that counts[j] describes,
  // so both must grow together.
  std::vector<std::size_t> guns;
  const Unit& u = w.units[0];
  for (std::size_t g = 0; g < vehicle.guns.size(); ++g) {
    const CompiledGun& gun = vehicle.guns[g];
    if (gun.mount != mount) continue;
    live::GunCount c;
    c.gun = g;
    if (g < u.shells.size() && u.shells[g]) c.round = u.shells[g]->name;
    if (u.stores.ammo_limited) {
      std::uint32_t aboard = 0;
      for (const Shell& kind : gun.rounds) aboard += u.count_rounds(kind.name, false);
      c.aboard = aboard;
    }
    std::optional<double> velocity;
    if (!gun.rounds.empty()) {
      // Uses the velocity of the round now loaded, or of the gun's first round when that name is
      // not found.
      const auto named = std::find_if(gun.rounds.begin(), gun.rounds.end(), [&](const Shell& s) { return s.name == c.round; });
      velocity = (named != gun.rounds.end() ? *named : gun.rounds.front()).muzzle_velocity;
    }
    c.group = gun_spread(gun.gun.caliber, gun.gun.barrel_length, velocity) * 3.92;
    counts.push_back(std::move(c));
    guns.push_back(g);
  }

  Controls firing;
  firing.aim = aim;
  firing.fire = true;
  firing.fire_secondary = true;
  const auto steps = static_cast<long long>(std::llround(seconds * 60.0));
  for (long long i = 0; i < steps; ++i) {
    if (halt.is_set()) return cancelled;
    w.units[0].controls = firing;
    // Read before the step, since a new shell is recognised by having been fired at exactly this
    // time. A shell stays in flight over many steps, and this keeps it from being counted again.
    const double t = w.time;
    w.step();
    for (const Flying& f : w.flying) {
      if (f.shooter != 0 || f.fired_at != t) continue;
      for (std::size_t j = 0; j < guns.size(); ++j)
        if (f.mount == guns[j]) {
          ++counts[j].fired;
          counts[j].last_shot = t;
        }
    }
  }
  return counts;
}

}  // namespace sim::benchmark
