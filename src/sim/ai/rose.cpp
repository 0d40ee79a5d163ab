/*
 * Builds the two roses of a design and hands them out through process-wide caches. An accessor
 * turns its inputs into a key, and on a miss the cache calls the matching build, which works on
 * fresh units made by `stand` or on a small trial world, so no unit in play is touched. The armour
 * build samples 24 bearings at the three ranges in `bands`, and `ArmourRose::at` blends between
 * those samples. Two designs with equal keys share one rose.
 */
#include "sim/ai/rose.hpp"

#include <bit>
#include <cmath>
#include <numbers>

#include "sim/ai/primitives.hpp"
#include "sim/ai/rose_cache.hpp"
#include "sim/ai/spread.hpp"
#include "sim/core/minmax.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/world/world.hpp"
#include "sim/core/angles.hpp"

namespace sim::rose {

namespace {

constexpr double fighting_calibre = 0.0195;  // m: smaller guns are no mount's fighting gun
constexpr std::array<double, 3> bands = {60.0, 150.0, 350.0};
constexpr int trial_steps = 240;
constexpr int trial_counted = 119;  // the last steps of the trial, once the turn has built up

// A running 64-bit hash in which order counts, since each value is mixed into the state left by
// the one before. Doubles go in by their bits, so 0.0 and -0.0 differ. Callers widen ids and
// counts to 64 bits, as a narrower integer would fit both overloads equally well and not compile.
struct Fingerprint {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  void fold(std::uint64_t v) { h = std::rotl((h ^ v) * 0x100000001b3ULL, 5); }
  void fold(double v) { fold(std::bit_cast<std::uint64_t>(v)); }
};

// The fighting gun of a mount: its largest gun of 19.5 mm or more, the lower
// index among equals; none without one.
std::optional<std::size_t> fighting_gun(const Vehicle& v, const CompiledMount& m) {
  std::optional<std::size_t> best;
  for (std::size_t g : m.guns) {
    // A calibre that is NaN fails the comparison too, so such a gun is skipped.
    if (g >= v.guns.size() || !(v.guns[g].gun.caliber >= fighting_calibre)) continue;
    if (!best || v.guns[g].gun.caliber > v.guns[*best].gun.caliber ||
        (v.guns[g].gun.caliber == v.guns[*best].gun.caliber && g < *best))
      best = g;
  }
  return best;
}

// The band value of sector k at range d.
double band_value(const std::array<double, 3>& v, double d) {
  if (d <= 60.0) return v[0];
  if (d <= 150.0) {
    // At 105 m, c is 0.5 and the values for 60 m and 150 m count equally.
    const double c = (d - 60.0) / 90.0;
    return c * v[1] + (1.0 - c) * v[0];
  }
  if (d <= 350.0) {
    const double c = (d - 150.0) / 200.0;
    return c * v[2] + (1.0 - c) * v[1];
  }
  return v[2];
}

}  // namespace

double ArmourRose::at(double bearing, double range) const {
  double x = std::fmod(mount::wrap(bearing), two_pi);
  if (x < 0.0) x += two_pi;
  // Sectors are 15 degrees wide: a bearing of 20 degrees gives p = 1.33, so sector 1 counts two
  // thirds and sector 2 one third.
  const double p = x / two_pi * 24.0;
  const double whole = std::floor(p);
  const double f = p - whole;
  // Adding a full turn to a tiny negative angle can round to exactly two pi, which makes p 24; the
  // test sends that, and NaN, to sector 0 before the cast.
  const auto h = static_cast<std::size_t>(whole >= 0.0 && whole < 24.0 ? whole : 0.0) % 24;
  const std::size_t n = (h + 1) % 24;
  return f * band_value(values[n], range) + (1.0 - f) * band_value(values[h], range);
}

Unit stand(const Vehicle& v, double bearing) {
  Unit u("rose", 0, Brain{Brain::Dummy{}}, v, Pose{});
  for (std::size_t m = 0; m < u.mounts.size() && m < v.mounts.size(); ++m)
    u.mounts[m].angle = v.mounts[m].traverse.clamp(bearing);
  return u;
}

double turn_rate(const Vehicle& v) {
  if (!(v.rated_top_speed() > 0.1)) return 0.0;
  if (!ai::turns_on_spot(v)) {
    const double r = geom::max_num(v.turning.min_radius, 1.0);
    return std::isinf(r) ? 0.0 : 1.5 / r;
  }
  Result<World> made = World::make(200.0, 1);
  if (!made) return 0.0;
  World trial = std::move(*made);
  trial.add_unit(Unit("turn", 0, Brain{Brain::Player{}}, v, Pose{}));
  const auto steer = [&] {
    Controls& c = trial.units[0].controls;
    c = Controls{};
    c.steer = 1.0;
  };
  steer();
  trial.step();
  double turned = 0.0;
  for (int k = 1; k < trial_steps; ++k) {
    steer();
    const double before = trial.units[0].pose.angle;
    trial.step();
    // k runs to 239 and only steps above 120 count, which makes 119. Wrapping each difference
    // keeps a heading that jumps from pi to -pi from adding a full turn.
    if (k > trial_steps - 1 - trial_counted) turned += mount::wrap(trial.units[0].pose.angle - before);
  }
  return std::fabs(turned * 0.5);
}

FirepowerRose build_firepower_rose(const Vehicle& v) {
  FirepowerRose rose;
  const Unit s = stand(v, 0.0);
  for (const CompiledMount& m : v.mounts) {
    const auto g = fighting_gun(v, m);
    if (!g) continue;
    const GunCycle cycle = s.cycle(*g);
    const double n = cycle.rounds == 0 ? 1.0 : static_cast<double>(cycle.rounds);
    // n shots take n - 1 intervals plus the cycle's time: 5 rounds 2 s apart with a time of 10 s
    // give 5 / 18 = 0.28 shots per second. A cycle of 0 rounds counts as one shot.
    const double rate = (n * 60.0 / ((n - 1.0) * cycle.interval + cycle.time)) / 60.0;
    rose.entries.push_back({*g, rate, m.traverse});
  }
  rose.turn_rate = turn_rate(v);
  return rose;
}

ArmourRose build_armour_rose(const Vehicle& v, const Shell& round, double s) {
  ArmourRose rose;
  for (std::size_t k = 0; k < 24; ++k) {
    // Brings the bearing to within half a turn of straight ahead: k = 18, at 270 degrees, becomes
    // -90.
    const double b = std::fmod(static_cast<double>(k) * 2.0 * std::numbers::pi / 24.0 + std::numbers::pi, two_pi) -
                     std::numbers::pi;
    const Unit stood = stand(v, b);
    const Vec2 c = stood.com();
    const Vec2 out = Vec2::from_angle(b);
    for (std::size_t j = 0; j < bands.size(); ++j) {
      const double r = bands[j];
      // The spread is an angle, so 0.002 rad means 0.12 m at 60 m but 0.7 m at 350 m.
      const double sigma = s * r;
      const aim::Profile p =
          aim::profile_rays_gear(stood, std::nullopt, c + out * r, round, r, sigma, true, nullptr, 24);
      rose.values[k][j] = p.best(sigma).value;
    }
  }
  return rose;
}

std::uint64_t design_fingerprint(const Vehicle& v) {
  Fingerprint f;
  for (const char c : v.name) f.fold(std::uint64_t{static_cast<std::uint8_t>(c)});
  f.fold(v.full_mass.mass);
  f.fold(v.full_mass.centre.x);
  f.fold(v.full_mass.centre.y);
  for (const Vec2& p : v.hull.arrangement.vertices) {
    f.fold(p.x);
    f.fold(p.y);
  }
  for (const MaterialId& id : v.hull.face_material) f.fold(std::uint64_t{id.value});
  for (const CompiledMount& m : v.mounts) {
    f.fold(m.pivot.x);
    f.fold(m.pivot.y);
    f.fold(m.traverse.centre);
    f.fold(m.traverse.room_neg);
    f.fold(m.traverse.room_pos);
    f.fold(std::uint64_t{m.hull.arrangement.vertices.size()});
    for (const Vec2& p : m.hull.arrangement.vertices) {
      f.fold(p.x);
      f.fold(p.y);
    }
  }
  for (const CompiledGun& g : v.guns) {
    f.fold(g.gun.caliber);
    f.fold(g.gun.barrel_length);
    f.fold(std::uint64_t{g.mount});
  }
  for (const Engine& e : v.engines) f.fold(e.power);
  f.fold(std::uint64_t{v.tracks.size()});
  f.fold(std::uint64_t{v.wheels.size()});
  f.fold(std::uint64_t{v.crew});
  return f.h;
}

std::uint64_t round_fingerprint(const Shell& s) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : s.name) h = (h ^ static_cast<std::uint8_t>(c)) * 0x100000001b3ULL;
  for (const double x : {s.diameter, s.muzzle_velocity, s.penetrator_quality})
    h = (h ^ std::bit_cast<std::uint64_t>(x)) * 0x100000001b3ULL;
  return h;
}

double spread_key(double e) {
  const double q = e / 0.0005;
  // 0.0012 is 2.4 steps and becomes 0.001, while 0.0001 and NaN both become one step.
  const double steps = q == q ? geom::max_num(std::round(std::clamp(q, -1e15, 1e15)), 1.0) : 1.0;
  return steps * 0.0005;
}

SharedCache& fire_cache() {
  static SharedCache cache;
  return cache;
}

SharedCache& armour_cache() {
  static SharedCache cache;
  return cache;
}

std::shared_ptr<const FirepowerRose> firepower_rose(const Vehicle& v) {
  const SharedCache::Key key{design_fingerprint(v), 0, 0};
  // The cast back from void is right because this cache is filled with firepower roses alone;
  // armour roses have their own.
  return std::static_pointer_cast<const FirepowerRose>(fire_cache().get(
      key, [&]() -> SharedCache::Value { return std::make_shared<const FirepowerRose>(build_firepower_rose(v)); }));
}

std::shared_ptr<const ArmourRose> armour_rose(const Vehicle& v, const Shell& round, double spread) {
  const double s = spread_key(spread);
  // Key and build both take the rounded spread, so the rose kept does not depend on which caller's
  // exact spread came first.
  const SharedCache::Key key{design_fingerprint(v), round_fingerprint(round), std::bit_cast<std::uint64_t>(s)};
  return std::static_pointer_cast<const ArmourRose>(armour_cache().get(
      key, [&]() -> SharedCache::Value { return std::make_shared<const ArmourRose>(build_armour_rose(v, round, s)); }));
}

}  // namespace sim::rose
