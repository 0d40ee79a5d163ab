/*
 * Lays test plates along the +x axis, fires a round at them and reads the outcome from the shot's
 * events and craters. Positions come from lay_plates, fire_at turns them into targets in the same
 * order, and got_through judges one of them, so an index k must mean the same plate in all three.
 * The search in limit knows nothing of shells: it takes a yes/no test of a thickness, which a
 * caller builds from through_plates or spaced_through with the seed held fixed.
 */
#include "sim/benchmark/plate_shots.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

#include "sim/ballistics/sim.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"

namespace sim::benchmark::munition {

namespace {

// The length of the line of fire inside a plate of thickness t at angle a.
double path_through(double t, double a) { return t / geom::max_num(maths::cos(a), 0.05); }

bool is_round_or_its_core(ProjectileKind k) {
  return k == ProjectileKind::Shell || k == ProjectileKind::Jet || k == ProjectileKind::Submunition;
}

}  // namespace

LaidPlate test_plate(double distance, double thickness, double angle, MaterialId material, double width) {
  // The stand's `plate` runs its first size along the angle.
  return LaidPlate{plate(distance, thickness, angle, material, width), thickness, width};
}

std::vector<LaidPlate> lay_plates(std::span<const PlateDescription> plates) {
  std::vector<LaidPlate> out;
  out.reserve(plates.size());
  double d = 0.0;
  for (const PlateDescription& p : plates) {
    const double inside = path_through(p.thickness, p.angle);
    // A 0.1 m plate at 60° is 0.1 / 0.5 = 0.2 m deep along the line of fire, so it becomes 8.8 m
    // wide and the next plate starts at 0.7 m.
    out.push_back(test_plate(d, p.thickness, p.angle, p.material, 4.0 * inside + 8.0));
    d = d + inside + 0.5;
  }
  return out;
}

ShotResult fire_at(const Shell& shell, std::span<const LaidPlate> plates, std::uint64_t seed) {
  std::vector<Target> targets;
  targets.reserve(plates.size());
  // How far a tilted plate's edge reaches back past x = 0.
  double standoff = 0.0;
  for (const LaidPlate& p : plates) {
    // The target points at the shape inside the caller's plates, so these must stay alive and
    // unmoved until the shot is done.
    targets.push_back(Target{&p.plate.shape, Pose{p.plate.centre, p.plate.angle}});
    // Half the width times |sin| is how far the tilted edge swings back from the centre. For the
    // 8.8 m plate at 60° that is 3.81 m, less the centre's own x. A result that is not finite is
    // skipped and cannot move the muzzle.
    const double back = std::fabs(maths::sin(p.plate.angle)) * p.width / 2.0 - p.plate.centre.x;
    if (std::isfinite(back)) standoff = geom::max_num(standoff, back);
  }
  Shell round = shell;
  // The longer run-up would make a timed fuse burst too early, so it gets the time the standoff
  // takes at muzzle velocity: 3.8 m at 760 m/s adds 5 ms. The floor of 1 m/s prevents a division
  // by zero.
  if (auto* timed = std::get_if<Fuse::Timed>(&round.fuse.value))
    timed->time_s = timed->time_s + standoff / geom::max_num(round.muzzle_velocity, 1.0);
  SimConfig config;
  config.seed = seed;
  config.max_range = 60.0;
  return ballistics::fire_from(targets, std::span<const std::vector<Wound>>{}, {}, round, Vec2{-(0.6 + standoff), 0.0},
                               Vec2{1.0, 0.0}, config);
}

ShotResult plate_shot(const Shell& shell, const PlateDescription& plate, std::uint64_t seed) {
  const std::vector<LaidPlate> laid = lay_plates(std::span(&plate, 1));
  return fire_at(shell, laid, seed);
}

bool got_through(const ShotResult& shot, const LaidPlate& plate, std::size_t k) {
  const double theta = plate.plate.angle;
  const double c = maths::cos(-theta), s = maths::sin(-theta);
  for (const Event& e : shot.events) {
    if (e.target != k || !is_round_or_its_core(e.kind)) continue;
    if (!std::holds_alternative<EventKind::Perforation>(e.event.value)) continue;
    // Turning the offset by -theta gives its x along the plate's thickness, 0 at the middle, so a
    // positive value lies in the rear half.
    const double dx = e.pos.x - plate.plate.centre.x, dy = e.pos.y - plate.plate.centre.y;
    if (c * dx - s * dy > 0.0) return true;
  }
  // Crater centres are compared in the plate's own frame, without the turn used above. In a 0.1 m
  // plate the back face is at x = 0.05, so a crater at 0.03 with radius 0.02 reaches it.
  for (const Crater& crater : shot.craters)
    if (crater.target == k && crater.center.x + crater.radius >= plate.thickness / 2.0 - 1e-6) return true;
  return false;
}

bool through_plates(const Shell& shell, const PlateDescription& plate, std::uint64_t seed) {
  const std::vector<LaidPlate> laid = lay_plates(std::span(&plate, 1));
  return got_through(fire_at(shell, laid, seed), laid[0], 0);
}

bool glances_off(const Shell& shell, double thickness, std::uint64_t seed, double angle_deg) {
  const PlateDescription p{thickness, angle_deg * std::numbers::pi / 180.0, steel};
  const ShotResult shot = plate_shot(shell, p, seed);
  for (const Event& e : shot.events)
    if (e.target == std::size_t{0} && e.projectile == 0 && std::holds_alternative<EventKind::Ricochet>(e.event.value))
      return true;
  return false;
}

bool spaced_through(const Shell& shell, std::uint64_t seed, double t) {
  const PlateDescription layout[] = {{0.01, 0.0, steel}, {t, 0.0, steel}};
  const std::vector<LaidPlate> laid = lay_plates(layout);
  return got_through(fire_at(shell, laid, seed), laid[1], 1);
}

double limit(FunctionRef<bool(double)> test, double guess) {
  constexpr double thinnest = 0.0005;
  constexpr double cap = 20.0;
  if (!test(thinnest)) return 0.0;
  // From here lo is a thickness that passed and, once set, hi one that failed. The test should
  // pass below some thickness and fail above it, or the bracket closes on just one of several
  // limits.
  double t = std::isfinite(guess) ? std::clamp(guess, 0.002, cap) : 1.0;
  double lo = thinnest;

  // Growing while it gets through.
  bool grew = false;
  // With a guess of 0.1, passes at 0.1 and 0.16 and a failure at 0.256 leave the bracket 0.16 ..
  // 0.256.
  for (int yes = 1;; ++yes) {
    if (!test(t)) break;
    if (t * 1.6 > cap || yes == 21) return t;
    lo = t;
    t = t * 1.6;
    grew = true;
  }
  double hi = t;

  // Shrinking when the guess was already too thick.
  if (!grew && t > 0.002) {
    for (;;) {
      const double b = t / 1.6;
      // The thinnest plate already passed at the start, so it closes the bracket without another
      // shot.
      if (b <= thinnest) {
        lo = thinnest;
        break;
      }
      if (test(b)) {
        lo = b;
        break;
      }
      hi = b;
      t = b;
    }
  }

  // Halving the bracket.
  for (int i = 0; i < 30; ++i) {
    // A bracket of 0.16 .. 0.256 needs seven halvings, which bring its 96 mm down to 0.75 mm.
    if (hi - lo <= geom::max_num(0.005 * lo, 0.0005)) break;
    const double m = (lo + hi) / 2.0;
    if (test(m))
      lo = m;
    else
      hi = m;
  }
  return lo;
}

}  // namespace sim::benchmark::munition
