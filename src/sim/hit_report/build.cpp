// The hit reports of one strike: the snapshot of a touched unit, the part
// conditions and carried rounds the reports compare and name, the index of
// the shot record, and `Draft::finish`, which makes one report per affected
// unit with its parts, crew, fires, sprays and marks (the paths are path.cpp's).

#include "sim/hit_report/build.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "sim/ballistics/sim.hpp"
#include "sim/core/maths.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/unit/unit.hpp"

namespace sim::hit_report {

namespace {

// The ceilings for one unit's report. Paths are filled in rising projectile id until 16 stand,
// sprays put the harmful ones first and thin out the rest, and marks put bursts and releases ahead
// of craters.
constexpr std::size_t max_paths = 16;
constexpr std::size_t max_sprays = 48;
constexpr std::size_t max_marks = 32;

// A missing kind equals none of the three, so an unknown projectile is not fragment-like here;
// marks_of tests for the missing kind on its own.
bool is_fragment_like(std::optional<ProjectileKind> k) {
  return k == ProjectileKind::Fragment || k == ProjectileKind::Spall || k == ProjectileKind::Jet;
}

// The owner's unit when the target is a part of unit u.
const Part* part_on(std::span<const Owner> owners, std::optional<std::size_t> target, std::size_t u) {
  // The result points into owners, so it must not outlive that span; a target index past its end
  // counts as no part.
  if (!target || *target >= owners.size()) return nullptr;
  const auto* owner = std::get_if<Owner::Unit>(&owners[*target].value);
  return owner && owner->unit == u ? &owner->part : nullptr;
}

// An index beyond the list prints as "?", so a part that does not match the vehicle still gets a
// name, such as engine '?'. The form is read at run time and must hold one placeholder.
template <class List>
std::string named(const List& list, std::uint32_t i, std::string_view form) {
  return fmt::format(fmt::runtime(form), i < list.size() ? std::string_view(list[i].name) : std::string_view("?"));
}

}  // namespace

std::string part_name(const Vehicle& v, const Part& part) {
  struct Visit {
    const Vehicle& v;
    std::string operator()(const Part::Hull&) const { return "the hull"; }
    std::string operator()(const Part::MountArmour& m) const { return named(v.mounts, m.index, "the armour of '{}'"); }
    std::string operator()(const Part::Gun& g) const {
      return g.index < v.guns.size() ? "the " + v.gun_name(g.index) : "the ?";
    }
    std::string operator()(const Part::Engine& e) const { return named(v.engines, e.index, "engine '{}'"); }
    // The index is widened before 1 is added, so the largest 32-bit index gives 4294967296 rather
    // than wrapping to 0. Index 0 reads "track 1".
    std::string operator()(const Part::Track& t) const { return fmt::format("track {}", std::uint64_t{t.index} + 1); }
    std::string operator()(const Part::Tank& t) const { return named(v.tanks, t.index, "fuel tank '{}'"); }
    std::string operator()(const Part::Rack& r) const {
      return fmt::format("rack '{}'", r.index < v.racks.size() ? std::string_view(v.racks[r.index].rack.name) : "?");
    }
    std::string operator()(const Part::Arm& a) const { return named(v.arms, a.index, "arm '{}'"); }
    std::string operator()(const Part::Rail& r) const {
      return fmt::format("rail '{}'", r.index < v.rails.size() ? std::string_view(v.rails[r.index].rail.name) : "?");
    }
    std::string operator()(const Part::Wheel& w) const {
      // A label wins where there is one; without it the wheel is numbered from 1, like the tracks.
      if (w.index < v.wheel_labels.size()) return "the " + v.wheel_labels[w.index];
      return fmt::format("the wheel {}", std::uint64_t{w.index} + 1);
    }
    std::string operator()(const Part::Door& d) const { return named(v.doors, d.index, "door '{}'"); }
    std::string operator()(const Part::MedBay& b) const { return named(v.medbays, b.index, "med bay '{}'"); }
    std::string operator()(const Part::ScrapBin& b) const { return named(v.scrap_bins, b.index, "scrap bin '{}'"); }
  };
  return std::visit(Visit{v}, part.value);
}

namespace {

// The numbers are positions in the variant's list of alternatives, so reordering that list changes
// the result here without a compile error. Positions from 3 upwards count as Carrier.
WarheadKind warhead_kind(const Warhead& w) {
  switch (w.value.index()) {
    case 0: return WarheadKind::Solid;
    case 1: return WarheadKind::Explosive;
    case 2: return WarheadKind::ShapedCharge;
    default: return WarheadKind::Carrier;
  }
}

// The circle about the local origin within which a report draws its sprays and marks: the farthest
// outline corner plus 1.5. A farthest corner at (3, 4) gives 6.5, an empty outline 1.5, and a NaN
// length is skipped by max_num.
double report_radius(const Vehicle& v) {
  double r = 0.0;
  for (const Vec2& c : v.outline) r = geom::max_num(r, geom::length(c));
  return r + 1.5;
}

// Distance from p to the segment a-b, the projection clamped to its ends; a
// segment of squared length below 1e-18 stands for its start.
double distance_to(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 d = b - a;
  const double dd = geom::dot(d, d);
  if (dd < 1e-18) return geom::length(p - a);
  // For p (5, 1) and the segment (0, 0) to (4, 0), t is 20 / 16 = 1.25, clamped to 1, so the
  // distance is taken to (4, 0) and comes to about 1.414.
  const double t = std::clamp(geom::dot(p - a, d) / dd, 0.0, 1.0);
  return geom::length(p - (a + d * t));
}

// For lists that hold Component directly. make turns the list index into the matching Part
// alternative, so a condition can later be traced back to the part it describes.
void add_part(std::vector<PartCondition>& out, const std::vector<Component>& list, auto make) {
  for (std::size_t i = 0; i < list.size(); ++i)
    out.push_back({Part{make(static_cast<std::uint32_t>(i))}, list[i].health, !list[i].broken});
}

// The same for lists whose entries keep their Component in a member named part.
template <class States>
void add_states(std::vector<PartCondition>& out, const States& list, auto make) {
  for (std::size_t i = 0; i < list.size(); ++i)
    out.push_back({Part{make(static_cast<std::uint32_t>(i))}, list[i].part.health, !list[i].part.broken});
}

}  // namespace

// ---- Part condition, carried rounds, the out rule --------------------------------

std::vector<PartCondition> part_health(const Unit& u) {
  // The order of the lists below is part of the contract: compare pairs an earlier and a later
  // result entry by entry, so both must be built in this same order. A new list also belongs in
  // the reserve sum.
  std::vector<PartCondition> out;
  out.reserve(u.guns.size() + u.engines.size() + u.tracks.size() + u.stores.tanks.size() + u.stores.racks.size() +
              u.automation.arms.size() + u.automation.carts.size() + u.doors.size() + u.wheels.size() +
              u.medbays.size() + u.stores.scrap_bins.size());
  add_part(out, u.guns, [](std::uint32_t i) { return Part::Gun{i}; });
  add_part(out, u.engines, [](std::uint32_t i) { return Part::Engine{i}; });
  add_part(out, u.tracks, [](std::uint32_t i) { return Part::Track{i}; });
  add_part(out, u.stores.tanks, [](std::uint32_t i) { return Part::Tank{i}; });
  add_part(out, u.stores.racks, [](std::uint32_t i) { return Part::Rack{i}; });
  add_states(out, u.automation.arms, [](std::uint32_t i) { return Part::Arm{i}; });
  add_states(out, u.automation.carts, [](std::uint32_t i) { return Part::Rail{i}; });
  add_states(out, u.doors, [](std::uint32_t i) { return Part::Door{i}; });
  add_states(out, u.wheels, [](std::uint32_t i) { return Part::Wheel{i}; });
  add_states(out, u.medbays, [](std::uint32_t i) { return Part::MedBay{i}; });
  add_part(out, u.stores.scrap_bins, [](std::uint32_t i) { return Part::ScrapBin{i}; });
  return out;
}

// Appends copies of the shells nested inside this one, leaving out the shell itself. A shell
// carrying A and B, where A carries A1, yields A, A1, B.
void carried(const Shell& shell, std::vector<Shell>& out) {
  // Pre-order with an explicit stack: a payload from a peer may nest deep.
  std::vector<const Shell*> stack{&shell};
  while (!stack.empty()) {
    const Shell* s = stack.back();
    stack.pop_back();
    // The root is told apart by its address, not its value, so a nested shell equal to it is still
    // listed.
    if (s != &shell) out.push_back(*s);
    const auto* cluster = std::get_if<Warhead::Cluster>(&s->warhead.value);
    if (!cluster) continue;
    // Pushed in reverse, because the stack hands back the last one first and the payload should
    // come out in its own order.
    for (auto it = cluster->payload.rbegin(); it != cluster->payload.rend(); ++it) stack.push_back(&it->shell);
  }
}

// Decides whether a unit is out of the fight: knocked out, or left without drive for too long.
// finish compares this answer from before and after the strike to find a new knock-out.
bool counts_out(const Unit& u) {
  if (u.is_knocked_out()) return true;
  // A vehicle designed without engines cannot lose its drive, so it counts as out only through
  // is_knocked_out.
  if (u.vehicle.engines.empty()) return false;
  bool all_broken = true;
  for (const Component& e : u.engines) all_broken = all_broken && e.broken;
  double fuel = -0.0;
  for (double f : u.stores.fuel) fuel += f;
  // Fuel matters only where it is limited. The negated comparison makes a NaN sum count as dry, as
  // does an empty fuel list.
  const bool dry = u.stores.fuel_limited && (u.stores.fuel.empty() || !(fuel > 0.0));
  if (!all_broken && !dry) return false;
  const std::optional<double> back = u.engine_back_in();
  // With no drive, the unit is still in if the engine is due back within 60: 45 or exactly 60
  // keeps it in, 61 or no value at all puts it out.
  return !back || *back > 60.0;
}

// Copies the state that compare needs, so it must be taken before the strike changes the units.
// The unit index is not checked and must lie within units.
Before Before::of(std::span<const Unit> units, std::size_t unit) {
  const Unit& u = units[unit];
  Before b;
  b.parts = part_health(u);
  b.crew.reserve(u.crew_members.size());
  for (const CrewMember& m : u.crew_members) b.crew.emplace_back(m.health, m.pos);
  for (const Fire& f : u.stores.fires) b.fires.push_back(f.source);
  for (const CookOff& c : u.stores.cook_offs) b.cook_offs.push_back(c.rack);
  b.unit = unit;
  b.pose = u.pose;
  b.was_out = counts_out(u);
  return b;
}

// Collects what finish can no longer work out once the units have changed: armour materials by
// event, craters in the unit's own frame, projectiles that holed an inner part, and the Before
// snapshots. The entries of owners and targets belong together by index.
Draft draft_of(std::span<const Unit> units, const ShotResult& result, std::span<const Target> targets,
               std::span<const Owner> owners, std::span<const std::size_t> touched) {
  const auto unit_part = [&](std::size_t target) -> const Owner::Unit* {
    return target < owners.size() ? std::get_if<Owner::Unit>(&owners[target].value) : nullptr;
  };
  Draft draft;
  for (std::size_t ei = 0; ei < result.events.size(); ++ei) {
    const Event& e = result.events[ei];
    const auto* impact = std::get_if<EventKind::Impact>(&e.event.value);
    // Only impacts on a unit's parts have a material worth keeping; this test also guarantees that
    // e.target holds a value for the lookup that follows.
    if (!impact || !e.target || !unit_part(*e.target)) continue;
    const Material& m = ballistics::material_of(*targets[*e.target].hull, impact->material);
    // The event's index is the key, and the entries come out in rising order of it.
    draft.materials.push_back({ei, m.name, m.specific_energy});
  }
  for (const Crater& c : result.craters) {
    const auto* up = unit_part(c.target);
    // The binary search needs touched in ascending order.
    if (!up || !std::binary_search(touched.begin(), touched.end(), up->unit)) continue;
    // The crater centre is in the struck target's frame, which need not be the unit's, so it goes
    // through the world. The unit pose used here is the one Before keeps, which puts craters in
    // the same frame as sprays and bursts.
    const Vec2 world_at = targets[c.target].pose.to_world(c.center);
    draft.craters.push_back({units[up->unit].pose.to_local(world_at), up->unit, c.radius, c.time});
  }
  for (const Hole& h : result.holes) {
    const auto* up = unit_part(h.target);
    if (!up) continue;
    const Part& p = up->part;
    // A hole in the hull, a mount's armour or a door does not make a projectile harmful by itself;
    // a hole in another kind of part does.
    if (std::holds_alternative<Part::Hull>(p.value) || std::holds_alternative<Part::MountArmour>(p.value) ||
        std::holds_alternative<Part::Door>(p.value))
      continue;
    // Pairs are gathered in hole order and may repeat; finish sorts them before they are searched.
    draft.harmful.emplace_back(up->unit, h.projectile);
  }
  draft.befores.reserve(touched.size());
  for (std::size_t i : touched) draft.befores.push_back(Before::of(units, i));
  return draft;
}

// ---- Rounding and frames -----------------------------------------------------------

LocalFrame::LocalFrame(const Pose& pose) : pos(pose.pos), c(maths::cos(-pose.angle)), s(maths::sin(-pose.angle)) {}

// Halves round away from zero, so 1.23456 becomes 1.235.
Vec2 round_mm(Vec2 p) { return {std::round(p.x * 1000.0) / 1000.0, std::round(p.y * 1000.0) / 1000.0}; }

// Infinity and NaN pass through unchanged, unlike in round_time. With 4 decimals, 0.123456 becomes
// 0.1235.
double round_to(double x, int decimals) {
  if (!std::isfinite(x)) return x;
  double scale = 1.0;
  for (int i = 0; i < decimals; ++i) scale *= 10.0;
  return std::round(x * scale) / scale;
}

// Keeps five decimals, so 0.0012345678 becomes 0.00123, and turns a time that is not finite into 0
// so that the report holds a plain number.
double round_time(double t) { return std::isfinite(t) ? std::round(t * 100000.0) / 100000.0 : 0.0; }

// The part of segment a-b inside a circle about the origin, as fractions of its length. It solves
// |a + d t|² = radius² for t. From (-5, 0) to (5, 0) with radius 3, dd is 100, q is -100 and disc
// is 3600, giving 0.2 and 0.8, the points at x = -3 and x = 3.
std::optional<std::pair<double, double>> clip_to_circle(Vec2 a, Vec2 b, double radius) {
  const Vec2 d = b - a;
  const double dd = geom::dot(d, d);
  // Too short to divide by dd: the segment is taken whole or not at all, by its start.
  if (dd < 1e-18) {
    if (geom::length(a) <= radius) return std::pair{0.0, 1.0};
    return std::nullopt;
  }
  const double q = (a.y * d.y + a.x * d.x) * 2.0;
  const double disc = q * q + (-4.0 * dd) * (geom::dot(a, a) - radius * radius);
  // No real root means that the segment's whole line passes outside the circle.
  if (disc < 0.0) return std::nullopt;
  const double root = std::sqrt(disc);
  const double t0 = geom::max_num((-q - root) / (2.0 * dd), 0.0);
  const double t1 = geom::min_num((root - q) / (2.0 * dd), 1.0);
  // After limiting to 0 and 1, an empty range means the line crosses the circle beyond the
  // segment's ends. A mere touch gives equal roots and is dropped too.
  if (!(t0 < t1)) return std::nullopt;
  return std::pair{t0, t1};
}

// ---- The book ----------------------------------------------------------------------

namespace {

// Fills a run-per-id index: for each record, in order, its id.
void index_runs(std::size_t ids, std::span<const std::uint32_t> id_of, std::vector<std::uint32_t>& start,
                std::vector<std::uint32_t>& list) {
  // A counting sort that needs every id below ids. For 3 ids and the records 2, 0, 2, start
  // becomes 0, 1, 1, 3 and list becomes 1, 0, 2: id 2 owns places 1 and 2, which hold records 0
  // and 2.
  start.assign(ids + 1, 0);
  for (std::uint32_t id : id_of) ++start[id + 1];
  for (std::size_t i = 1; i <= ids; ++i) start[i] += start[i - 1];
  list.resize(id_of.size());
  // The write positions are a copy, since start must keep the run bounds for later lookups.
  std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
  // Walking the records forwards keeps each run in record order, which shell_of relies on to find
  // a projectile's first segment.
  for (std::size_t k = 0; k < id_of.size(); ++k) list[next[id_of[k]]++] = static_cast<std::uint32_t>(k);
}

}  // namespace

// Indexes the shot record by projectile, so that finish can look up one id's segments and events
// without scanning the record again.
Book::Book(const ShotResult& result, const Shell& fired) : result_(result), fired_(fired) {
  carried(fired, shells_);
  std::uint32_t ids = 0;
  // One more than the largest id seen in either list, so both indexes cover the same ids; an empty
  // record gives 0.
  for (const TraceSegment& s : result.segments) ids = std::max(ids, s.projectile + 1);
  for (const Event& e : result.events) ids = std::max(ids, e.projectile + 1);
  kinds_.assign(ids, std::nullopt);
  std::vector<std::uint32_t> id_of;
  id_of.reserve(result.segments.size());
  for (const TraceSegment& s : result.segments) {
    if (!kinds_[s.projectile]) kinds_[s.projectile] = s.kind;
    id_of.push_back(s.projectile);
  }
  index_runs(ids, id_of, segment_start_, segment_list_);
  id_of.clear();
  for (const Event& e : result.events) {
    // Segments were read first, so an event sets the kind only of a projectile that has no
    // segment.
    if (!kinds_[e.projectile]) kinds_[e.projectile] = e.kind;
    id_of.push_back(e.projectile);
  }
  index_runs(ids, id_of, event_start_, event_list_);
}

std::optional<ProjectileKind> Book::kind(std::uint32_t id) const {
  return id < kinds_.size() ? kinds_[id] : std::nullopt;
}

std::span<const std::uint32_t> Book::segments_of(std::uint32_t id) const {
  // The check also guards the read of entry id + 1 in the start table. The returned view points
  // into this book and ends with it.
  if (id >= kinds_.size()) return {};
  return std::span<const std::uint32_t>(segment_list_).subspan(segment_start_[id], segment_start_[id + 1] - segment_start_[id]);
}

std::span<const std::uint32_t> Book::events_of(std::uint32_t id) const {
  if (id >= kinds_.size()) return {};
  return std::span<const std::uint32_t>(event_list_).subspan(event_start_[id], event_start_[id + 1] - event_start_[id]);
}

// Finds the shell behind a projectile. A submunition is matched to a carried shell by mass: with
// shells of 2.0 and 0.5 and a first segment of 0.6, the gaps are 1.4 and 0.1, so the second is
// chosen. Other kinds, or a shell that carries nothing, give the fired one.
const Shell& Book::shell_of(std::uint32_t id) const {
  if (kind(id) != ProjectileKind::Submunition || shells_.empty()) return fired_;
  const auto segs = segments_of(id);
  // Without a segment the mass counts as 0, which picks the carried shell whose mass is nearest to
  // 0.
  const double m = segs.empty() ? 0.0 : result_.segments[segs.front()].mass;
  const Shell* best = &shells_.front();
  double gap = std::fabs(best->mass - m);
  for (std::size_t i = 1; i < shells_.size(); ++i) {
    const double g = std::fabs(shells_[i].mass - m);
    // The strict comparison keeps the earlier shell when two are equally near.
    if (g < gap) {
      gap = g;
      best = &shells_[i];
    }
  }
  return *best;
}

// ---- Finishing the reports ---------------------------------------------------------

namespace {

// What the strike changed on one unit. An empty set can mean no report, and the crew list also
// serves sprays_of before it moves into the report.
struct Lists {
  std::vector<PartDamage> parts;
  std::vector<CrewHarm> crew;
  std::vector<std::string> fires;
  bool any() const { return !parts.empty() || !crew.empty() || !fires.empty(); }
};

// The earliest time the shot record shows each part of unit u struck.
std::vector<std::pair<Part, double>> strike_times(const ShotResult& result, std::span<const Owner> owners,
                                                  std::size_t u) {
  // Holds one entry per matching record, repeats included; compare picks the smallest time for a
  // part.
  std::vector<std::pair<Part, double>> out;
  const auto note = [&](std::optional<std::size_t> target, double t) {
    if (const Part* p = part_on(owners, target, u)) out.emplace_back(*p, t);
  };
  for (const Event& e : result.events)
    if (e.target) note(e.target, e.time);
  for (const Hole& h : result.holes) note(h.target, h.time);
  for (const Crater& c : result.craters) note(c.target, c.time);
  return out;
}

// Sets the snapshot against the unit as it stands now and lists the differences, so it must run
// after the damage has been applied.
Lists compare(const Before& b, const Unit& unit, const ShotResult& result,
             std::span<const Owner> owners) {
  Lists out;
  const std::vector<PartCondition> after = part_health(unit);
  std::vector<std::pair<Part, double>> times;
  bool timed = false;
  for (std::size_t k = 0; k < b.parts.size() && k < after.size(); ++k) {
    const PartCondition& was = b.parts[k];
    const PartCondition& now = after[k];
    const double loss = was.health - now.health;
    const bool destroyed = was.intact && !now.intact;
    // A NaN loss fails the comparison and is passed over, while a part that has just broken is
    // listed however little health it lost.
    if (!(loss > 1e-9) && !destroyed) continue;
    // The times are gathered at the first damaged part and then reused, so an unharmed unit costs
    // no scan of the record.
    if (!timed) {
      times = strike_times(result, owners, b.unit);
      timed = true;
    }
    std::optional<double> first;
    // A NaN time has to be skipped: once stored as the first, no later time would compare below
    // it.
    for (const auto& [part, t] : times)
      if (part == was.part && !std::isnan(t) && (!first || t < *first)) first = t;
    PartDamage d;
    d.part = was.part;
    d.name = part_name(unit.vehicle, was.part);
    d.lost = round_to(loss, 4);
    d.destroyed = destroyed;
    // The time stays unset when no event, hole or crater names this part.
    if (first) d.time = round_time(*first);
    out.parts.push_back(std::move(d));
  }

  for (std::size_t k = 0; k < b.crew.size() && k < unit.crew_members.size(); ++k) {
    const double h0 = b.crew[k].first;
    const double h1 = unit.crew_members[k].health;
    // Crew already at or below zero are not reported again, and losses up to 1e-9 are ignored.
    if (!(h0 > 0.0 && h1 < h0 - 1e-9)) continue;
    CrewHarm c;
    // This is the position before the strike, in the frame in which sprays_of measures its
    // distances.
    c.pos = round_mm(b.crew[k].second);
    // Decided on the unrounded health, so a member left at 0.0004 shows 0 in the rounded pair and
    // yet is not killed.
    c.killed = h1 <= 0.0;
    c.member = static_cast<std::uint32_t>(k);
    c.health = std::pair{std::round(geom::min_num(h0, 1.0) * 1000.0) / 1000.0,
                         h1 <= 0.0 ? 0.0 : std::round(geom::min_num(h1, 1.0) * 1000.0) / 1000.0};
    out.crew.push_back(c);
  }

  for (const Fire& f : unit.stores.fires) {
    // A source that was already burning before the strike is not this shot's doing.
    if (std::find(b.fires.begin(), b.fires.end(), f.source) != b.fires.end()) continue;
    const std::string name = world::store_name(unit.vehicle, f.source);
    const bool named = std::any_of(out.fires.begin(), out.fires.end(),
                                   [&](const std::string& line) { return line.starts_with(name); });
    if (!named) out.fires.push_back(name + " on fire");
  }
  for (const CookOff& c : unit.stores.cook_offs) {
    if (std::find(b.cook_offs.begin(), b.cook_offs.end(), c.rack) != b.cook_offs.end()) continue;
    std::string line = world::store_name(unit.vehicle, Store{Store::Rack{c.rack}}) + " cooking off";
    if (std::find(out.fires.begin(), out.fires.end(), line) == out.fires.end()) out.fires.push_back(std::move(line));
  }
  return out;
}

std::vector<Spray> sprays_of(const Book& book, const Before& b, const LocalFrame& local, double radius,
                             std::span<const std::optional<std::uint64_t>> segment_units,
                             std::span<const std::pair<std::size_t, std::uint32_t>> harmful,
                             std::span<const CrewHarm> harmed) {
  std::vector<Spray> hurt, others;
  const auto& segments = book.result().segments;
  for (std::size_t i = 0; i < segments.size() && i < segment_units.size(); ++i) {
    const TraceSegment& s = segments[i];
    if (s.kind != ProjectileKind::Fragment && s.kind != ProjectileKind::Spall) continue;
    // A segment with no unit recorded never equals a value, so it is left out along with those of
    // other units.
    if (segment_units[i] != std::optional<std::uint64_t>(b.unit)) continue;
    const Vec2 a = local(s.a);
    const Vec2 d = local(s.b) - a;
    const auto clip = clip_to_circle(a, a + d, radius);
    if (!clip) continue;
    const Vec2 a1 = d * clip->first + a;
    const Vec2 b1 = d * clip->second + a;
    // The search relies on finish having sorted harmful by unit and then projectile.
    bool harm = std::binary_search(harmful.begin(), harmful.end(), std::pair{b.unit, s.projectile});
    // A fragment also counts as harmful when its clipped line passes within 0.4 of a crew member
    // this strike hurt.
    for (std::size_t k = 0; !harm && k < harmed.size(); ++k) harm = distance_to(harmed[k].pos, a1, b1) < 0.4;
    Spray out;
    out.kind = s.kind;
    out.a = round_mm(a1);
    out.b = round_mm(b1);
    out.harmful = harm;
    // The times are cut in step with the line: a segment from 0.010 to 0.020 clipped at 0.2 and
    // 0.8 runs from 0.012 to 0.018.
    out.t0 = round_time(s.t0 + clip->first * (s.t1 - s.t0));
    out.t1 = round_time(s.t0 + clip->second * (s.t1 - s.t0));
    (harm ? hurt : others).push_back(out);
  }
  // Harmful sprays alone fill the list, so the others are dropped. Past this test at least one
  // place is free, which keeps room from being zero in the division below.
  if (hurt.size() > max_sprays - 1) {
    hurt.resize(max_sprays);
    return hurt;
  }
  const std::size_t room = max_sprays - hurt.size();
  std::size_t step = 1;
  // The step is rounded up so that the picks spread over the whole list and still fit. With 8
  // harmful and 100 others, room is 40 and step is 139 / 40 = 3, which takes 34 of them.
  if (others.size() > room) step = (others.size() + room - 1) / room;
  for (std::size_t i = 0; i < others.size() && hurt.size() < max_sprays; i += step) hurt.push_back(others[i]);
  return hurt;
}

std::vector<Mark> marks_of(const Book& book, const Before& b, const LocalFrame& local, double radius,
                           std::span<const CraterMark> craters) {
  std::vector<Mark> out;
  for (const Event& e : book.result().events) {
    const auto* burst = std::get_if<EventKind::Detonation>(&e.event.value);
    const bool released = std::holds_alternative<EventKind::Released>(e.event.value);
    if (!burst && !released) continue;
    const Vec2 at = local(e.pos);
    // Written as a negation so that a NaN position is skipped as well.
    if (!(geom::length(at) <= radius)) continue;
    if (burst) {
      const auto kind = book.kind(e.projectile);
      // Bursts need a known kind that is not fragment-like; releases are kept whatever the kind.
      if (!kind || is_fragment_like(kind)) continue;
      out.push_back(Mark{Mark::Burst{round_mm(at), burst->site, round_time(e.time)}});
    } else {
      out.push_back(Mark{Mark::Release{round_mm(at), round_time(e.time)}});
    }
  }
  // Craters only get the places that bursts and releases leave free.
  for (const CraterMark& c : craters) {
    if (out.size() >= max_marks) break;
    if (c.unit != b.unit) continue;
    out.push_back(Mark{Mark::Crater{round_mm(c.at), round_to(c.radius, 4), round_time(c.time)}});
  }
  // The event loop has no limit of its own, so the list is cut here, keeping the earliest in
  // record order.
  if (out.size() > max_marks) out.resize(max_marks);
  return out;
}

// True as soon as one event, hole or crater lies on a part of the unit, even if nothing lost
// health.
bool struck(const ShotResult& result, std::span<const Owner> owners, std::size_t u) {
  for (const Event& e : result.events)
    if (part_on(owners, e.target, u)) return true;
  for (const Hole& h : result.holes)
    if (part_on(owners, h.target, u)) return true;
  for (const Crater& c : result.craters)
    if (part_on(owners, c.target, u)) return true;
  return false;
}

}  // namespace

// Turns the draft into reports once the battle holds the state after the strike. It is called on
// an expiring draft because it reorders harmful in place.
std::vector<HitReport> Draft::finish(const Battle& world, const ShotResult& result, std::span<const Owner> owners,
                                     std::span<const std::optional<std::uint64_t>> segment_units, const Shell& fired,
                                     std::uint64_t shooter, std::uint64_t gun) && {
  std::vector<HitReport> reports;
  if (befores.empty()) return reports;
  // Numbering goes on from the reports already filed in this tick: with two there, the first new
  // one gets 2.
  std::uint32_t seq = 0;
  for (const HitReport& r : world.reports)
    if (r.tick == world.tick) ++seq;
  const double caliber = round_to(fired.diameter * 1000.0, 4);
  const WarheadKind warhead = warhead_kind(fired.warhead);
  const Book book(result, fired);
  // The binary search in sprays_of depends on this order.
  std::sort(harmful.begin(), harmful.end());

  for (const Before& b : befores) {
    if (b.unit >= world.units.size()) continue;
    const Unit& unit = world.units[b.unit];
    const bool hit = struck(result, owners, b.unit);
    Lists lists = compare(b, unit, result, owners);
    bool knocked = false;
    // A unit that was already out needs a hit or a loss to be reported, and its knocked_out stays
    // false, so that flag marks only the change. Otherwise being put out is enough, even without a
    // hit.
    if (b.was_out) {
      if (!hit && !lists.any()) continue;
    } else {
      knocked = counts_out(unit);
      if (!hit && !lists.any() && !knocked) continue;
    }

    // Uses the pose from before the strike, the frame in which draft_of stored the craters.
    PathSubject subject{&b, LocalFrame(b.pose), owners, materials, report_radius(unit.vehicle), unit.vehicle.outline};
    HitReport r;
    for (std::uint32_t id = 0; id < book.ids() && r.paths.size() < max_paths; ++id) {
      // Projectiles without events and fragment-like ones are passed over without using up any of
      // the 16 places.
      if (book.events_of(id).empty() || is_fragment_like(book.kind(id))) continue;
      if (auto p = path(book, subject, id)) r.paths.push_back(std::move(*p));
    }
    // Reads lists.crew, so it has to come before that list is moved into the report.
    r.sprays = sprays_of(book, b, subject.local, subject.radius, segment_units, harmful, lists.crew);
    r.marks = marks_of(book, b, subject.local, subject.radius, craters);
    r.outcome = Outcome::Fragments;
    // The smallest enumerator wins, so the declaration order of Outcome is its ranking. A report
    // without paths keeps Fragments.
    for (const HitPath& p : r.paths) r.outcome = std::min(r.outcome, p.outcome);

    r.tick = world.tick;
    // Advances only when a report is really made, so skipped units leave no gaps in the numbering.
    r.seq = seq++;
    r.time = world.time;
    r.shooter = shooter;
    r.gun = gun;
    r.target = b.unit;
    r.design = unit.vehicle.name;
    r.shell = fired.name;
    r.caliber_mm = caliber;
    r.warhead = warhead;
    r.was_out = b.was_out;
    r.knocked_out = knocked;
    // Read from the unit as it is now, unlike the pose, which comes from the snapshot.
    r.mount_angles = unit.mount_angles();
    r.parts = std::move(lists.parts);
    r.crew = std::move(lists.crew);
    r.fires = std::move(lists.fires);
    reports.push_back(std::move(r));
  }
  return reports;
}

}  // namespace sim::hit_report
