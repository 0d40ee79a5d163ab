/*
 * Works out everything a tank run needs before its tasks start. The level selects a set of
 * numbers, from which the bearings, the strips per bearing and their firing order follow; the
 * panel rounds and repair jobs are built beside them, and Prepared::make puts it all together,
 * asking the halt between steps. A repair job works in two stages: its action damages a unit and
 * hands back a second function that reads how far the repair has come, or nothing when the damage
 * could not be done.
 */
#include "sim/benchmark/prepare.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/vehicle/part.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/unit/unit.hpp"
#include "sim/core/format.hpp"

namespace sim::benchmark {

namespace {

constexpr std::array<std::string_view, 7> panel_names{"20 mm AP",   "37 mm AP",    "75 mm AP", "75 mm HE",
                                                      "88 mm APHE", "105 mm HEAT", "152 mm HE"};

double bearing_radians(double deg) { return deg * std::numbers::pi / 180.0; }

// The index found here is also used for a unit's wound_litres and for the list of targets, so both
// must keep the order of v.parts.
std::optional<std::size_t> part_index(const Vehicle& v, const Part& part) {
  for (std::size_t i = 0; i < v.parts.size(); ++i)
    if (v.parts[i] == part) return i;
  return std::nullopt;
}

// Walks a line in steps of at most 2 mm; the first point inside and the
// first after it outside (the end of the line when it stays inside).
template <class Inside>
std::optional<std::pair<Vec2, Vec2>> crossing(Vec2 a, Vec2 b, Inside inside) {
  const double length = geom::length(b - a);
  // At least one step, so that i / n stays defined when both ends coincide. A line of 0.5 m gives
  // 250 steps and 251 points.
  const double n = geom::max_num(std::ceil(length / 0.002), 1.0);
  // The negated comparison also rejects a length that is NaN or infinite.
  if (!(n < 1e7)) return std::nullopt;  // no line through a vehicle is kilometres long
  std::optional<Vec2> entry;
  for (double i = 0.0; i <= n; i += 1.0) {
    const Vec2 p = a + (b - a) * (i / n);
    const bool in = inside(p);
    if (!entry) {
      if (in) entry = p;
    } else if (!in) {
      // Stops at the first stretch of material; anything solid further along the line is ignored.
      return std::pair{*entry, p};
    }
  }
  if (entry) return std::pair{*entry, b};
  return std::nullopt;
}

// Breaks a part's running state (`state` finds it in a unit, const or not);
// its progress is 1 once mended, else its health, at most 0.999.
template <class State>
DamageAction break_part(State state) {
  // The accessor is copied into both functions and called with a mutable unit here and a const one
  // below, which is why callers pass generic lambdas. It must return null for a missing component.
  return [state](Unit& u) -> std::optional<JobProgress> {
    Component* c = state(u);
    if (!c) return std::nullopt;
    *c = Component{0.0, true};
    return JobProgress([state](const Unit& unit) {
      const Component* now = state(unit);
      if (!now || !now->broken) return 1.0;
      // The cap keeps a component that is still flagged broken from reading as finished, even at
      // full health. One that has vanished counts as done.
      return geom::min_num(now->health, 0.999);
    });
  };
}

DamageAction tank_fire() {
  return [](Unit& u) -> std::optional<JobProgress> {
    if (u.vehicle.tanks.empty()) return std::nullopt;
    const Store source{Store::Tank{0}};
    // A fire already burning in this tank is fed instead of being doubled: strength 0.3 becomes
    // 0.9, and 0.7 stops at 1.
    auto it = std::find_if(u.stores.fires.begin(), u.stores.fires.end(),
                           [&](const Fire& f) { return f.source == source; });
    if (it != u.stores.fires.end())
      it->strength = geom::min_num(it->strength + 0.6, 1.0);
    else
      u.stores.fires.push_back(Fire{source, u.vehicle.tanks[0].pos, 0.6, 0.0, false});
    // All or nothing: the job is done only when no fire is left in the unit, including those from
    // other sources.
    return JobProgress([](const Unit& unit) { return unit.stores.fires.empty() ? 1.0 : 0.0; });
  };
}

double litres(const Unit& u, std::size_t part) {
  double sum = 0.0;
  if (part < u.wound_litres.size())
    for (double l : u.wound_litres[part]) sum += l;
  return sum;
}

}  // namespace

// ---- Level values ------------------------------------------------------------

LevelValues LevelValues::of(Level level) {
  // A max_strips of 0 means no cap of its own; strip_count then limits by max_tries / min_passes
  // alone, which is 160 strips for Full and 300 for Thorough.
  switch (level) {
    case Level::Quick:
      return {.bearings = 8,
              .sampling = {.spacing = 0.5, .min_strips = 6, .max_strips = 12, .min_passes = 1, .max_tries = 24,
                           .target = 0.15, .runs_min = 2, .runs_max = 12, .survive_target = 1.0,
                           .survive_rel = 0.2, .survive_shots = 24},
              .mount_fire_s = 60.0,
              .repair_limit_s = 300.0,
              .early_tries = 2,
              .runs_batch = 2,
              .shots_per_run = 12};
    case Level::Full:
      return {.bearings = 24,
              .sampling = {.spacing = 0.2, .min_strips = 10, .max_strips = 0, .min_passes = 1, .max_tries = 160,
                           .target = 0.1, .runs_min = 4, .runs_max = 40, .survive_target = 0.5,
                           .survive_rel = 0.1, .survive_shots = 120},
              .mount_fire_s = 120.0,
              .repair_limit_s = 600.0,
              .early_tries = 3,
              .runs_batch = 4,
              .shots_per_run = 20};
    case Level::Thorough:
      return {.bearings = 36,
              .sampling = {.spacing = 0.15, .min_strips = 12, .max_strips = 0, .min_passes = 2, .max_tries = 600,
                           .target = 0.07, .runs_min = 8, .runs_max = 100, .survive_target = 0.3,
                           .survive_rel = 0.05, .survive_shots = 400},
              .mount_fire_s = 120.0,
              .repair_limit_s = 600.0,
              .early_tries = 4,
              .runs_batch = 8,
              .shots_per_run = 25};
  }
  return {};
}

// ---- The steps of preparation ------------------------------------------------

std::vector<Shell> panel_rounds() {
  std::vector<Shell> out;
  for (std::string_view name : panel_names) {
    const std::optional<ShellDesign> design = shell_model::stock_round(name);
    // A name without a stock round is skipped, so the result may be shorter than panel_names and
    // positions in the two need not match.
    if (!design) continue;
    const Gun gun = Gun::standard(design->caliber);
    out.push_back(design->to_shell_at(design->velocity(gun)));
  }
  return out;
}

std::vector<double> bearings(std::uint32_t n) {
  std::vector<double> out;
  out.reserve(n);
  // Eight bearings give 0, 45, 90 up to 315 degrees; 360 is left out because it repeats 0. With n
  // = 0 the loop does not run and nothing is divided.
  for (std::uint32_t i = 0; i < n; ++i) out.push_back(static_cast<double>(i) * 360.0 / static_cast<double>(n));
  return out;
}

std::uint32_t strip_count(const Vehicle& v, double bearing_deg, const Sampling& sampling) {
  const double theta = bearing_radians(bearing_deg);
  const double c = maths::cos(theta), s = maths::sin(theta);
  const Vec2 centre = geom::box_centre(v.outline);
  double lo = inf, hi = -inf;
  for (const Vec2& corner : v.outline) {
    const Vec2 d = corner - centre;
    // The corner's offset across the line of sight, so hi - lo is the width the vehicle shows from
    // this bearing: its extent in y at 0° and in x at 90°.
    const double p = c * d.y - s * d.x;
    lo = geom::min_num(lo, p);
    hi = geom::max_num(hi, p);
  }
  // At Quick, with 0.5 m spacing, a 3 m width gives 6 strips and a 7 m width gives 14, which the
  // cap below cuts to 12.
  const double count = std::ceil((hi - lo) / sampling.spacing);
  std::uint32_t n = 1;
  // Converting a double beyond the range of the integer type is undefined, so large counts are
  // pinned before the cast.
  if (count >= 4294967295.0)
    n = std::numeric_limits<std::uint32_t>::max();
  else if (count > 1.0)
    n = static_cast<std::uint32_t>(count);
  n = std::max(n, sampling.min_strips);
  // Leaves every strip its min_passes within max_tries. Because this cap is applied last, it wins
  // over min_strips.
  std::uint32_t cap = sampling.max_tries / std::max<std::uint32_t>(sampling.min_passes, 1);
  if (sampling.max_strips > 0) cap = std::min(cap, sampling.max_strips);
  return std::min(n, cap);
}

// Visits the strips in bit-reversed order, shifted to begin at the middle one, so that even the
// first few tries are spread over the whole width. For n = 6 the reversed values 0 4 2 6 1 5 3 7
// lose 6 and 7, and adding 3 modulo 6 gives 3 1 5 4 2 0. Each strip appears exactly once.
std::vector<std::uint32_t> strip_order(std::uint32_t n) {
  // strip_count can return 0 when max_tries is below min_passes; the order then holds the single
  // strip 0.
  if (n == 0) n = 1;
  const std::uint64_t P = std::bit_ceil(std::uint64_t{n});
  const int b = std::countr_zero(P);
  std::vector<std::uint32_t> out;
  out.reserve(n);
  for (std::uint64_t m = 0; m < P; ++m) {
    std::uint64_t r = 0;
    for (int i = 0; i < b; ++i)
      if (m & (std::uint64_t{1} << i)) r |= std::uint64_t{1} << (b - 1 - i);
    if (r < n) out.push_back(static_cast<std::uint32_t>((r + n / 2) % n));
  }
  return out;
}

DamageAction hole_job(const Part& part, Vec2 entry, Vec2 exit) {
  return [part, entry, exit](Unit& u) -> std::optional<JobProgress> {
    const std::optional<std::size_t> index = part_index(u.vehicle, part);
    if (!index) return std::nullopt;
    // The points must be in the part's own frame. 0.0375 is half of the 75 mm in the job names
    // built by repair_jobs, so change them together.
    u.wound(part, Wound{entry, exit, 0.0375});
    // Measured after the wound is made, and over all wounds of the part, so earlier damage has to
    // be mended too. If nothing was removed there is no job, which also avoids dividing by zero
    // below.
    const double start = litres(u, *index);
    if (!(start > 0.0)) return std::nullopt;
    return JobProgress([i = *index, start](const Unit& unit) {
      const double now = litres(unit, i);
      if (now <= 1e-9) return 1.0;
      // With 2 litres at the start and 0.5 left the progress is 0.75. Damage added later can push
      // the volume above the start, which the clamp shows as 0.
      return std::clamp(1.0 - now / start, 0.0, 1.0);
    });
  };
}

// Lists only the damage this vehicle can suffer: a job is left out when its part is missing, and a
// wheel is broken only on a vehicle without tracks. Where there are several of a kind the first
// one is taken, except that a main gun goes before others.
std::vector<RepairJob> repair_jobs(const Vehicle& v) {
  std::vector<RepairJob> jobs;
  if (!v.tracks.empty()) {
    jobs.push_back({"Broken track", break_part([](auto& u) { return u.tracks.empty() ? nullptr : &u.tracks[0]; })});
  } else if (!v.wheels.empty()) {
    jobs.push_back({fmt::format("Broken wheel ({})", v.wheel_name(0)),
                    break_part([](auto& u) { return u.wheels.empty() ? nullptr : &u.wheels[0].part; })});
  }
  if (!v.engines.empty())
    jobs.push_back({fmt::format("Broken engine '{}'", v.engines[0].name),
                    break_part([](auto& u) { return u.engines.empty() ? nullptr : &u.engines[0]; })});
  if (!v.guns.empty()) {
    // Gun 0 stands in when no gun is marked as main.
    std::size_t g = 0;
    for (std::size_t i = 0; i < v.guns.size(); ++i)
      if (v.guns[i].main) {
        g = i;
        break;
      }
    jobs.push_back({fmt::format("Broken {}", v.gun_name(g)),
                    break_part([g](auto& u) { return g < u.guns.size() ? &u.guns[g] : nullptr; })});
  }

  // The side plate, walked from the middle of the box out along +y.
  {
    const Vec2 centre = geom::box_centre(v.outline);
    double far = -inf;
    for (const Vec2& c : v.outline) far = geom::max_num(far, c.y);
    // Ending 0.5 m beyond the outermost corner lets the walk leave the plate, so that crossing
    // finds a real exit point.
    const Vec2 end{centre.x, far + 0.5};
    if (auto hole = crossing(centre, end, [&](Vec2 p) { return v.hull.material_at(p).value != 0; }))
      jobs.push_back({fmt::format("{} mm hole in the side plate", sim::fixed(75.0, 0)),
                      hole_job(Part{Part::Hull{}}, hole->first, hole->second)});
  }

  // Through the first engine, from 3 m on its left to 3 m on its right.
  if (!v.engines.empty())
    if (const std::optional<std::size_t> at = part_index(v, Part{Part::Engine{0}})) {
      const std::vector<double> doors(v.doors.size(), 0.0);
      // With the default pose, the turrets at rest and all doors at 0, the targets stand in the
      // vehicle's own frame, where the 3 m line is laid.
      const std::vector<Target> targets = v.targets_with_doors(Pose{}, v.rest_angles(), doors);
      if (*at < targets.size()) {
        const Target& t = targets[*at];
        // The walk runs in the vehicle's frame, but the material lookup and the wound need the
        // engine's own, so this undoes the target's pose: first its position, then its angle. The
        // same conversion is applied to both ends of the hole.
        const auto local = [&](Vec2 p) { return (p - t.pose.pos).rotated(-t.pose.angle); };
        const Vec2 a = t.pose.pos + Vec2{0.0, 3.0};
        const Vec2 b = t.pose.pos + Vec2{0.0, -3.0};
        if (auto hole = crossing(a, b, [&](Vec2 p) { return t.hull->material_at(local(p)).value != 0; }))
          jobs.push_back({fmt::format("{} mm hole through engine '{}'", sim::fixed(75.0, 0), v.engines[0].name),
                          hole_job(Part{Part::Engine{0}}, local(hole->first), local(hole->second))});
      }
    }

  if (!v.tanks.empty()) jobs.push_back({fmt::format("Fire in fuel tank '{}'", v.tanks[0].name), tank_fire()});
  return jobs;
}

// ---- Prepared ---------------------------------------------------------------

Prepared::Prepared(const Vehicle& v, std::uint64_t s) : stand(v, s), seed(s) { vehicle = stand.vehicle; }

Cancellable<Prepared> Prepared::make(const Vehicle& v, Level level, std::uint64_t seed, const Halt& halt) {
  const LevelValues values = LevelValues::of(level);
  if (halt.is_set()) return cancelled;
  std::vector<Shell> rounds = panel_rounds();
  if (halt.is_set()) return cancelled;
  std::vector<double> bearing_list = benchmark::bearings(values.bearings);
  std::vector<std::uint32_t> strips;
  std::vector<std::vector<std::uint32_t>> orders;
  // strips and orders grow together with the bearings, so one index serves all three lists.
  for (double b : bearing_list) {
    strips.push_back(strip_count(v, b, values.sampling));
    orders.push_back(benchmark::strip_order(strips.back()));
  }
  // Indices of the mounts that carry at least one gun, in ascending order; a mount without a gun
  // is left out.
  std::vector<std::size_t> armed;
  for (std::size_t m = 0; m < v.mounts.size(); ++m)
    if (std::any_of(v.guns.begin(), v.guns.end(), [&](const CompiledGun& g) { return g.mount == m; }))
      armed.push_back(m);
  if (halt.is_set()) return cancelled;
  std::vector<RepairJob> jobs = repair_jobs(v);
  if (halt.is_set()) return cancelled;

  Prepared p(v, seed);  // the stand last: it builds the unit and its crew
  if (halt.is_set()) return cancelled;
  p.rounds = std::move(rounds);
  p.bearings = std::move(bearing_list);
  p.strips = std::move(strips);
  p.strip_order = std::move(orders);
  p.armed_mounts = std::move(armed);
  p.jobs = std::move(jobs);
  p.sampling = values.sampling;
  p.mount_fire_s = values.mount_fire_s;
  p.repair_limit_s = values.repair_limit_s;
  p.early_tries = values.early_tries;
  p.runs_batch = values.runs_batch;
  p.shots_per_run = values.shots_per_run;
  p.level = level;
  return p;
}

// The vehicle pointers are dereferenced without a check and must not be null. All vehicles share
// one seed, and a single cancelled preparation cancels the whole set, dropping those already
// finished.
Cancellable<std::vector<Prepared>> Prepared::make_all(std::span<const std::pair<const Vehicle*, Level>> vehicles,
                                                      std::uint64_t seed, unsigned threads, const Halt& halt) {
  std::vector<Cancellable<Prepared>> made = par_map(vehicles, threads, [&](const std::pair<const Vehicle*, Level>& v) {
    return Prepared::make(*v.first, v.second, seed, halt);
  });
  std::vector<Prepared> out;
  out.reserve(made.size());
  for (Cancellable<Prepared>& p : made) {
    if (!p) return cancelled;
    out.push_back(std::move(*p));
  }
  return out;
}

}  // namespace sim::benchmark
