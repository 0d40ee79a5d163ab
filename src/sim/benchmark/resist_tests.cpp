/*
 * Fires panel rounds at copies of the stand's world and turns what each hit did into a `Try` or a
 * count of hits survived. A resistance shot gets a fresh copy of the world, while a survival run
 * keeps one copy through its shots so that damage adds up. Random numbers start from `mix` of the
 * run's seed, a key for the cell and the try's number, so a try can be repeated without running
 * those before it. Both give up with `cancelled` once the halt is set.
 */
#include "sim/benchmark/resist_tests.hpp"

#include <cmath>
#include <numbers>

#include "sim/benchmark/fire_tests.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/world/world.hpp"
#include "sim/core/rng.hpp"

namespace sim::benchmark {

namespace {

// Where an across fraction puts the aim point, seen from a bearing.
struct Across {
  Vec2 centre;
  Vec2 dir;             // across the side: (-sin θ, cos θ)
  Vec2 toward;          // from the vehicle to the shooter: (cos θ, sin θ)
  // Half the width seen from the bearing, and the offset of that width's midpoint from `centre`
  // along `dir`, both in metres.
  double half = 0.0;
  double middle = 0.0;

  // Projects the outline's corners on `dir`. At θ = 0, corners at y = -1.5 and 1.5 about the
  // centre give half 1.5 and middle 0.
  Across(const Vehicle& v, double theta) {
    const double c = maths::cos(theta), s = maths::sin(theta);
    centre = geom::box_centre(v.outline);
    dir = {-s, c};
    toward = {c, s};
    double lo = inf, hi = -inf;
    for (const Vec2& corner : v.outline) {
      const Vec2 d = corner - centre;
      const double p = c * d.y - s * d.x;
      lo = geom::min_num(lo, p);
      hi = geom::max_num(hi, p);
    }
    half = (hi - lo) / 2.0;
    middle = (lo + hi) / 2.0;
  }

  Vec2 aim(double f) const { return centre + dir * (std::clamp(f, -1.0, 1.0) * half + middle); }
};

double radians(double deg) { return deg * std::numbers::pi / 180.0; }

}  // namespace

std::uint64_t mix(std::uint64_t seed, std::uint64_t key, std::uint64_t k) {
  SplitMix64 g{(key * SplitMix64::gamma) ^ seed ^ (k * 0xD1B54A32D192ED03ULL)};
  return g.next();
}

double panel_spread(const Shell& round) {
  return gun_spread(round.diameter, 48.0 * round.diameter, round.muzzle_velocity);
}

Cancellable<Replayed> resist_shot(const Prepared& p, std::size_t b, std::size_t g, std::size_t r, std::uint32_t k,
                                  const Halt& halt) {
  const Shell& round = p.rounds.at(r);
  const double range = g == 0 ? 100.0 : 300.0;
  const double theta = radians(p.bearings.at(b));
  const std::uint32_t strips = std::max<std::uint32_t>(p.strips.at(b), 1);
  const std::vector<std::uint32_t>& order = p.strip_order.at(b);
  // Tries take the strips in the given order and start again when it is used up: with 4 strips, k
  // = 5 takes order[1].
  const std::uint32_t strip = order.empty() ? 0 : order[k % std::min<std::size_t>(strips, order.size())];

  // Distinct for each cell while g is below 10 and r below 100: b = 2, g = 1, r = 3 gives 2103.
  // The offsets added below give aim, world and shot separate seeds.
  const std::uint64_t key = b * 1000 + g * 100 + r;
  SplitMix64 draw{mix(p.seed, key + 3005000, k)};
  const double u = draw.unit();
  // A random point inside the strip, scaled to -1..1: strip 1 of 4 with u = 0.5 gives -0.25.
  const double f = (strip + u) * 2.0 / strips - 1.0;

  const Across across(*p.vehicle, theta);
  const Vec2 aim = across.aim(f);
  const Vec2 from = aim + across.toward * range;

  Replayed out{Try{}, std::nullopt, std::make_shared<World>(*p.stand.world)};
  out.world->seed = mix(p.seed, key + 5000, k);
  std::uint64_t rng = mix(p.seed, key + 7005000, k);
  Cancellable<Reported> shot =
      shoot_reported(*out.world, p.stand.reach, round, from, aim, panel_spread(round), rng, 60.0, halt);
  if (!shot) return cancelled;

  const Struck& s = shot->struck;
  Try& t = out.shot;
  t.k = k;
  t.across = f;
  // The cosine between flight and bearing, near -1 for a round flying straight in. Near 0 the path
  // never crosses the plane through the vehicle's centre, so the division is skipped and `off`
  // stays 0.
  const double q = s.direction.x * across.toward.x + s.direction.y * across.toward.y;
  if (std::fabs(q) >= 1e-9) {
    const double along = ((across.centre.x - from.x) * across.toward.x + (across.centre.y - from.y) * across.toward.y) / q;
    const Vec2 crossing = from + s.direction * along;
    t.off = geom::dot(crossing - across.centre, across.dir) - across.middle;
  }
  t.hit = s.hit;
  t.perforated = s.perforated;
  t.ricochet = s.ricochet;
  t.immobile = s.immobile;
  t.silenced = s.silenced;
  t.out = s.out;
  t.killed = s.killed;
  t.fires = s.fires;
  t.cook_offs = s.cook_offs;
  t.destroyed = s.destroyed;
  t.spare = s.spare;
  t.shot = s.shot;
  t.harm = s.harm;
  t.aftermath = s.aftermath;
  out.report = std::move(shot->report);
  return out;
}

Cancellable<std::pair<std::optional<std::uint32_t>, bool>> survival_run(const Prepared& p, std::size_t r,
                                                                        std::size_t s, std::uint32_t k,
                                                                        const Halt& halt) {
  const Shell& round = p.rounds.at(r);
  const double reload = world::round_load_time(round);
  // The reload time held to 1 to 15 s, in steps of 1/60 s: 6.5 s gives 390 steps.
  const auto wait = static_cast<long long>(std::llround(geom::min_num(geom::max_num(reload, 1.0), 15.0) * 60.0));

  const std::uint64_t key = s + 10 * r;
  World w = *p.stand.world;
  w.seed = mix(p.seed, key + 9000000, k);
  SplitMix64 gen{mix(p.seed, key + 9000001, k)};

  double bearing = s == 0 ? 0.0 : s == 1 ? 90.0 : 180.0;
  // Odd runs of the side aspect come from the other flank, so both are sampled.
  if (s == 1 && k % 2 == 1) bearing = 270.0;
  const Across across(*p.vehicle, radians(bearing));
  const double spread = panel_spread(round);

  std::uint32_t hits = 0;
  for (std::uint32_t shot = 0; shot < p.shots_per_run; ++shot) {
    const double u = gen.unit();
    // Aims within the middle 70 % of the width, from -0.7 to 0.7.
    const Vec2 aim = across.aim(u * 1.4 - 0.7);
    const Vec2 from = aim + across.toward * 100.0;
    Cancellable<Reported> fired = shoot_reported(w, p.stand.reach, round, from, aim, spread, gen.state, 60.0, halt);
    if (!fired) return cancelled;
    const Struck& struck = fired->struck;
    // Returns before `hits` is raised, so the finishing hit isn't counted. The flag is true when
    // the vehicle was still in the fight right after the shot.
    if (struck.out) return std::pair{std::optional<std::uint32_t>(hits), !struck.shot.out};
    for (long long i = 0; i < wait; ++i) {
      // Checked before each step, so a halt needn't wait out the reload.
      if (halt.is_set()) return cancelled;
      w.step();
    }
    if (struck.hit) ++hits;
  }
  return std::pair<std::optional<std::uint32_t>, bool>(std::nullopt, false);
}

}  // namespace sim::benchmark
