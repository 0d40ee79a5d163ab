/*
 * Fires one round at unit 0 of the world and condenses what follows into a `Struck`. The aim error
 * comes from the caller's random stream, the approach is computed without the world, and the shell
 * is then stepped in the world until it is spent. Crew healths taken before the launch are the
 * baseline for two readings of the same state, one right after the shot and one after the fires
 * and cook-offs have been played out. The hit report is read last and supplies what the unit's
 * state cannot show, such as perforation, ricochet and spare penetration.
 */
#include "sim/benchmark/reported_shot.hpp"

#include <algorithm>
#include <cmath>

#include "sim/benchmark/stand.hpp"
#include "sim/core/json.hpp"
#include "sim/core/minmax.hpp"
#include "sim/core/rng.hpp"
#include "sim/crew/layout.hpp"
#include "sim/world/world.hpp"

namespace sim::benchmark {

namespace {

double fuel_total(const Unit& u) {
  double total = 0.0;
  for (double litres : u.stores.fuel) total += litres;
  return total;
}

// True for an empty engine list too, so callers first check that the vehicle has engines.
bool no_engine_works(const Unit& u) {
  return std::all_of(u.engines.begin(), u.engines.end(), [](const Component& c) { return c.broken; });
}

// Fuel matters only while the stores limit it; under that limit a vehicle without tanks counts as
// dry.
bool out_of_fuel(const Unit& u) {
  return u.stores.fuel_limited && (u.vehicle.tanks.empty() || fuel_total(u) <= 0.0);
}

// The engines cannot run, and the crew cannot have one running within a minute.
bool stranded(const Unit& u) {
  // A vehicle built without engines is never stranded. With its engines stopped, no estimate of
  // their return counts as stranded, while an estimate of exactly 60 s does not.
  if (u.vehicle.engines.empty() || !(no_engine_works(u) || out_of_fuel(u))) return false;
  const std::optional<double> back = u.engine_back_in();
  return !back || *back > 60.0;
}

std::uint32_t alive(const Unit& u) {
  std::uint32_t n = 0;
  for (const CrewMember& m : u.crew_members)
    if (m.health > 0.0) ++n;
  return n;
}

double rack_rounds(const UnitStores& s, std::size_t rack) {
  double n = 0.0;
  for (std::uint32_t c : s.rounds[rack]) n += c;
  return n;
}

bool burning(const Unit& u) { return !u.stores.fires.empty() || !u.stores.cook_offs.empty(); }

// Whether a point of the shell's flight lies on the vehicle's walking grid.
bool on_floor(const NavGrid& g, Vec2 p) {
  // The comparisons are written negated so that a NaN fails them and returns before the casts to
  // an index. Rounding picks the nearest cell centre: with cells of 0.5 m, a point 1.2 m from the
  // origin falls in column 2.
  if (!(g.cell > 0.0)) return false;
  const double cx = std::round((p.x - g.origin.x) / g.cell);
  const double cy = std::round((p.y - g.origin.y) / g.cell);
  if (!(cx >= 0.0 && cy >= 0.0)) return false;
  if (!(cx < static_cast<double>(g.cols) && cy < static_cast<double>(g.rows))) return false;
  const std::size_t c = static_cast<std::size_t>(cy) * g.cols + static_cast<std::size_t>(cx);
  return c < g.piece.size() && g.piece[c] != nav::NONE;
}

bool segment_inside(const NavGrid& g, Vec2 a, Vec2 b) {
  // Samples at most 0.1 m apart: a segment of 0.25 m gets n = 3, so it is tested at 0, 1/3 and 2/3
  // of its length and, after the loop, at its end.
  const double n = geom::max_num(std::ceil(geom::length(b - a) / 0.1), 1.0);
  if (!(n < 1e7)) return on_floor(g, a) || on_floor(g, b);  // a segment no hit report holds
  for (double i = 0.0; i < n; i += 1.0)
    if (on_floor(g, a + (b - a) * (i / n))) return true;
  return on_floor(g, b);
}

// Tries the cheap evidence first: a damaged part that is not outer skin, or a crew member hit.
// Only then are the path pieces whose third element is false, and the sprays, tested against the
// walking grid of the hull.
bool got_inside(const HitReport& r, const Vehicle& v) {
  for (const hit_report::PartDamage& d : r.parts) {
    const auto& p = d.part.value;
    const bool skin = std::holds_alternative<Part::Hull>(p) || std::holds_alternative<Part::MountArmour>(p) ||
                      std::holds_alternative<Part::Track>(p) || std::holds_alternative<Part::Wheel>(p) ||
                      std::holds_alternative<Part::Door>(p);
    if (!skin) return true;
  }
  if (!r.crew.empty()) return true;
  const NavGrid& floor = crew::layout(v).hull;
  for (const hit_report::HitPath& path : r.paths)
    for (const hit_report::Piece& piece : path.pieces)
      if (!std::get<2>(piece) && segment_inside(floor, std::get<0>(piece), std::get<1>(piece))) return true;
  for (const hit_report::Spray& s : r.sprays)
    if (segment_inside(floor, s.a, s.b)) return true;
  return false;
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Runs only when the shot made a report; without one, the fields set here keep their defaults.
void read_report(Struck& s, const HitReport& r, const Vehicle& v) {
  using hit_report::Outcome;
  s.hit = !r.paths.empty() || !r.parts.empty() || !r.crew.empty();
  // The outcome alone is not enough for a perforation, since a round can pass through skin parts
  // without reaching the interior.
  const bool through = r.outcome == Outcome::DetonatedInside || r.outcome == Outcome::Penetrated ||
                       r.outcome == Outcome::Overpenetrated;
  s.perforated = through && got_inside(r, v);
  s.ricochet = r.outcome == Outcome::Ricochet;
  for (const hit_report::PartDamage& d : r.parts)
    if (d.destroyed) s.destroyed.push_back(d.name);
  for (const std::string& f : r.fires) {
    if (ends_with(f, "on fire")) ++s.fires;
    if (ends_with(f, "cooking off")) ++s.cook_offs;
  }
  const hit_report::Stage* last = nullptr;
  for (const hit_report::HitPath& path : r.paths)
    for (const hit_report::Stage& st : path.stages) {
      const bool armour = std::holds_alternative<Part::Hull>(st.part.value) ||
                          std::holds_alternative<Part::MountArmour>(st.part.value);
      // Later matches overwrite earlier ones, so `last` ends as the final pierced armour stage in
      // report order. The thickness test also keeps the division below from dividing by zero.
      if (armour && st.thickness > 0.0 && st.result.is<hit_report::StageResult::Pierced>()) last = &st;
    }
  // The surplus is measured along the path and scaled to the plate's normal. With 0.30 m possible,
  // 0.20 m along the path and 0.10 m normal thickness, the spare is 0.10 × 0.10 / 0.20 = 0.05 m.
  if (last)
    s.spare = geom::min_num(
        geom::max_num(last->could_pierce.m - last->thickness, 0.0) * last->normal_thickness / last->thickness, 2.0);
}

// The four uniform draws of the aim error and the fifth state, SplitMix64
// outputs of the states s + iγ.
double draw_at(std::uint64_t s, std::uint64_t i) {
  // The shift keeps the top 53 bits, which a double holds exactly, so the draw lies in [0, 1).
  return static_cast<double>(SplitMix64::mix(s + i * SplitMix64::gamma) >> 11) * 0x1.0p-53;
}

// Counts the racks (of those there were at the start) whose rounds fell
// below their count then, each once.
void count_cooked(const Unit& u, const std::vector<double>& start, std::vector<bool>& counted, std::uint32_t& cooked) {
  for (std::size_t r = 0; r < start.size() && r < u.stores.rounds.size(); ++r)
    if (!counted[r] && rack_rounds(u.stores, r) < start[r]) {
      counted[r] = true;
      ++cooked;
    }
}

}  // namespace

std::vector<double> crew_healths(const Unit& unit) {
  std::vector<double> out;
  out.reserve(unit.crew_members.size());
  for (const CrewMember& m : unit.crew_members) out.push_back(m.health >= 0.0 ? m.health : 0.0);
  return out;
}

// With a main gun aboard, the others are ignored, so a working secondary gun does not prevent
// this. A compiled gun with no matching state in the unit counts as not working.
bool silenced(const Unit& unit) {
  const std::vector<CompiledGun>& guns = unit.vehicle.guns;
  if (guns.empty()) return false;
  const bool any_main = std::any_of(guns.begin(), guns.end(), [](const CompiledGun& g) { return g.main; });
  for (std::size_t g = 0; g < guns.size(); ++g) {
    if (any_main && !guns[g].main) continue;
    if (g < unit.guns.size() && !unit.guns[g].broken) return false;
  }
  return true;
}

Phase phase(const Unit& unit, std::span<const double> before) {
  const std::vector<double> now = crew_healths(unit);
  Phase p;
  const std::size_t n = std::min(before.size(), now.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (before[i] > 0.0 && now[i] <= 0.0) ++p.killed;
    // Only losses add up: members going from 1.0 to 0.4 and from 0.5 to 0.7 give a harm of 0.6,
    // not 0.4.
    p.harm += geom::max_num(before[i] - now[i], 0.0);
  }
  const bool engines = !unit.vehicle.engines.empty();
  p.out = unit.is_knocked_out() || stranded(unit);
  // One broken track or wheel is enough, while engines count only when none works or the fuel is
  // gone.
  p.immobile = (engines && no_engine_works(unit)) || (engines && out_of_fuel(unit)) ||
               std::any_of(unit.tracks.begin(), unit.tracks.end(), [](const Component& c) { return c.broken; }) ||
               std::any_of(unit.wheels.begin(), unit.wheels.end(), [](const WheelState& w) { return w.part.broken; });
  p.silenced = silenced(unit);
  return p;
}

Cancellable<Reported> shoot_reported(World& world, double reach, const Shell& shell, Vec2 from, Vec2 to,
                                     double spread, std::uint64_t& rng, double aftermath_limit, const Halt& halt) {
  // 1. The aim error: four uniforms less 2, scaled to unit variance.
  const std::uint64_t s = rng;
  const double u1 = draw_at(s, 1), u2 = draw_at(s, 2), u3 = draw_at(s, 3), u4 = draw_at(s, 4);
  // One uniform has variance 1/12 and four have 1/3, hence the factor √3. Four draws of 0.75 give
  // an error of 1.73 spreads, and no error exceeds 3.47. Adding in another order could change the
  // last bits of the result.
  const double error = (((u4 + u3) + u1) + u2 - 2.0) * std::sqrt(3.0) * spread;
  // The stream moves on by five states whatever happens next, even when the approach cannot be
  // flown, so the following shot starts from the same state either way.
  rng = s + 5 * SplitMix64::gamma;
  const std::uint64_t shell_seed = SplitMix64::mix(rng);

  // 2. The direction.
  const Vec2 d = to - from;
  const double dist = geom::length(d);
  const Vec2 aim = dist < 1e-12 ? Vec2{} : Vec2{d.x / dist, d.y / dist};
  const Vec2 turned = aim.rotated(error);
  const double len = geom::length(turned);
  const Vec2 u = len < 1e-12 ? Vec2{} : Vec2{turned.x / len, turned.y / len};

  Reported out;
  out.struck.direction = u;

  // 3. The approach, flown without the world.
  const double approach = geom::max_num(dist - reach - 4.0, 10.0);
  const std::optional<Flown> flown = fly(shell, approach);
  if (!flown) return out;

  // 4. The fuse.
  Shell round = shell;
  // The fuse time is worked out from the full distance to the aim point, not from the shortened
  // approach.
  if (auto* timed = std::get_if<Fuse::Timed>(&round.fuse.value); timed && timed->set_by_aim)
    timed->time_s = fuse_time_by_aim(shell, *timed, dist);

  // 5. Before.
  Unit& target = world.units.at(0);
  const std::uint32_t alive_before = alive(target);
  const std::vector<double> before = crew_healths(target);
  // Reports already in the world from earlier ticks must not be taken for this shot's.
  const std::uint64_t launch_tick = world.tick;

  // 6. The launch, a few metres outside the vehicle's reach.
  Flying f;
  f.shell = std::move(round);
  f.pos = from + u * approach;
  f.dir = u;
  f.speed = flown->speed;
  f.origin = from;
  f.fired_at = world.time;
  // Distance and time already flown are carried over, so the shell enters the world as if it had
  // come all the way from the gun.
  f.travelled = approach;
  f.airborne = flown->time_to(approach);
  f.seed = shell_seed;
  f.shooter = no_shooter;
  f.mount = no_shooter;
  world.flying.push_back(std::move(f));

  // 7. The flight.
  for (int i = 0; i < 240; ++i) {
    if (halt.is_set()) return cancelled;
    world.step();
    if (!out.report)
      for (const HitReport& r : world.reports)
        if (r.shooter == no_shooter && r.tick >= launch_tick) {
          out.report = r;
          break;
        }
    if (world.flying.empty()) break;
  }
  // After 240 steps, 4 s, whatever is still in the air is dropped, so that it cannot strike during
  // the aftermath.
  world.flying.clear();
  Unit& unit = world.units.at(0);

  // 8. The state right after the shot.
  out.struck.shot = phase(unit, before);

  // 9. What burns now.
  std::vector<Store> known;
  // Fires from these sources belong to the hit. Each new source seen later counts once as spread
  // and is then known, so its going out and flaring up again adds nothing.
  for (const Fire& fire : unit.stores.fires) known.push_back(fire.source);
  std::vector<double> start(unit.stores.rounds.size());
  for (std::size_t r = 0; r < start.size(); ++r) start[r] = rack_rounds(unit.stores, r);
  // Decides whether an aftermath is reported at all. When nothing burns, the loop below leaves on
  // its first pass without stepping the world.
  const bool burned = burning(unit);

  // 10. The aftermath, stepped while something burns.
  Aftermath a;
  a.fire = !unit.stores.fires.empty();
  std::vector<bool> counted(start.size(), false);
  bool out_mark = false;
  double t = 0.0;
  for (;;) {
    for (const CrewMember& m : unit.crew_members)
      if (m.health > 0.0 && std::holds_alternative<sim::Task::FightFire>(m.task.value)) a.fought = true;
    for (const Fire& fire : unit.stores.fires)
      if (std::find(known.begin(), known.end(), fire.source) == known.end()) {
        known.push_back(fire.source);
        ++a.spread;
        a.fire = true;
      }
    count_cooked(unit, start, counted, a.cooked);
    // Holds the start of the latest stretch without fire: flames gone at 10 s, back at 12 s and
    // gone again at 20 s leave 20.
    if (unit.stores.fires.empty()) {
      if (!out_mark) {
        a.fires_out = t;
        out_mark = true;
      }
    } else {
      out_mark = false;
    }
    if (unit.is_knocked_out()) break;
    if (!unit.vehicle.engines.empty() && (no_engine_works(unit) || out_of_fuel(unit))) {
      const std::optional<double> back = unit.engine_back_in();
      if (!back || *back > 60.0) break;
    }
    if (!burning(unit)) break;
    if (halt.is_set()) return cancelled;
    world.step();
    t = t + 1.0 / 60.0;
    if (!(t < aftermath_limit)) break;
  }
  // 11. Racks that went in the last step.
  count_cooked(unit, start, counted, a.cooked);

  // 12.
  if (burned) {
    a.seconds = t;
    // The loop can end right after a step it has not examined, so a fire that came back in that
    // step clears the time here.
    if (!(unit.stores.fires.empty() && out_mark)) a.fires_out.reset();
    a.burnt_out = unit.stores.burnt_out;
    a.unresolved = burning(unit);
    out.struck.aftermath = a;
  }

  // 13. The end state.
  const Phase end = phase(unit, before);
  out.struck.out = end.out;
  out.struck.immobile = end.immobile;
  out.struck.silenced = end.silenced;
  out.struck.harm = end.harm;
  // A difference of head counts, unlike the member-by-member count in `phase`; the comparison
  // keeps the unsigned subtraction from wrapping.
  const std::uint32_t alive_now = alive(unit);
  out.struck.killed = alive_before > alive_now ? alive_before - alive_now : 0;

  // 14. The hit report.
  if (out.report) read_report(out.struck, *out.report, unit.vehicle);
  return out;
}

}  // namespace sim::benchmark

namespace sim {
TAVROSEL_JSON_DEFINE(benchmark::Phase);
TAVROSEL_JSON_DEFINE(benchmark::Aftermath);
}  // namespace sim
