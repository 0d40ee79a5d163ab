// The path of one projectile through a struck unit: which jets join it, its
// pieces inside the report circle, where it came in and entered, one stage
// per plate it met there with what the plate did to it and how much it could
// have pierced, and what the path ended in.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "sim/hit_report/build.hpp"

namespace sim::hit_report {

namespace {

// Turns one projectile's share of the shot record into a HitPath for one unit, or into nothing
// when the path does not concern that unit. Control runs one way through path(): it gathers the
// projectile and its jets into one id list, tests relevance, clips their segments into pieces,
// builds stages from impacts, and hands ids and stages to path_outcome. The helpers read the Book
// and the PathSubject without changing either. Geometry is worked out in the unit's pre-strike
// frame and rounded when stored, so the comparisons use unrounded values. The two caps bound the
// pieces and stages one path may hold.
constexpr std::size_t max_pieces = 48;
constexpr std::size_t max_stages = 8;

// Hull, mount armour and doors count as armour. Holing any other part does not count as getting
// through when path_outcome looks for a perforation.
bool armour(const Part& p) {
  return std::holds_alternative<Part::Hull>(p.value) || std::holds_alternative<Part::MountArmour>(p.value) ||
         std::holds_alternative<Part::Door>(p.value);
}

// The total order of doubles as a signed key.
std::int64_t order_key(double x) {
  // The sign bit makes negative doubles sort backwards as integers, so their other 63 bits are
  // flipped. This places -0.0 (key -1) just below +0.0 (key 0) and gives even a NaN a fixed place,
  // which a plain >= on doubles would not.
  std::int64_t k;
  std::memcpy(&k, &x, sizeof k);
  return k < 0 ? k ^ std::numeric_limits<std::int64_t>::max() : k;
}

// A vector shorter than 1e-12 gives zero instead of a division by almost nothing. Its cross
// product with any finite direction is then 0, so a run without length passes the straightness
// test in path().
Vec2 unit_or_zero(Vec2 d) {
  const double l = geom::length(d);
  return l < 1e-12 ? Vec2{} : Vec2{d.x / l, d.y / l};
}

// A clipped stretch in the unit's frame, with the times at its two ends. The projectile id is kept
// so that a jet's run is not merged into its parent's.
struct PieceRun {
  Vec2 a, b;
  bool solid = false;
  double t0 = 0.0, t1 = 0.0;
  std::uint32_t projectile = 0;
};

// The speed of a projectile at time t from its segments.
double speed_at(const Book& book, std::uint32_t id, double t) {
  // Takes the first segment that ends at or after t, so at a time shared by two segments the
  // earlier one answers and an impact gets the arrival speed. For a segment from 0.001 to 0.003 s
  // slowing from 900 to 800, t = 0.002 gives f = 0.5 and 850.
  const auto& segments = book.result().segments;
  const auto segs = book.segments_of(id);
  for (std::uint32_t si : segs) {
    const TraceSegment& s = segments[si];
    if (!(s.t1 + 1e-12 >= t)) continue;
    // A time in a gap before this segment takes its starting speed, and so does a segment too
    // brief to divide by.
    if (s.t0 >= t || s.t1 - s.t0 < 1e-12) return s.speed0;
    const double f = std::clamp((t - s.t0) / (s.t1 - s.t0), 0.0, 1.0);
    return (s.speed1 - s.speed0) * f + s.speed0;
  }
  // Past the last segment the final speed holds; a projectile without segments falls back on the
  // fired round's muzzle velocity.
  if (!segs.empty()) return segments[segs.back()].speed1;
  return book.fired().muzzle_velocity;
}

// What happened at a plate, from the projectile's event after the impact.
std::pair<StageResult, double> stage_result(const ShotResult& result, std::span<const std::uint32_t> events,
                                            std::size_t at) {
  // Reads the event at position k as a result plus the depth cut: the depth reached when stopped,
  // the line-of-sight thickness when pierced, 0 otherwise. After a fuse has armed, ricochets, jets
  // and releases are not accepted as the plate's doing.
  const auto from = [&](std::size_t k, bool after_fuse) -> std::optional<std::pair<StageResult, double>> {
    const EventKind& e = result.events[events[k]].event;
    if (const auto* d = std::get_if<EventKind::Detonation>(&e.value))
      return std::pair{StageResult{StageResult::Burst{d->site}}, 0.0};
    if (const auto* s = std::get_if<EventKind::Stopped>(&e.value)) return std::pair{StageResult{StageResult::Stopped{}}, s->depth};
    if (const auto* p = std::get_if<EventKind::Perforation>(&e.value))
      return std::pair{StageResult{StageResult::Pierced{}}, p->los_thickness};
    if (after_fuse) return std::nullopt;
    if (std::holds_alternative<EventKind::Ricochet>(e.value)) return std::pair{StageResult{StageResult::Ricochet{}}, 0.0};
    if (std::holds_alternative<EventKind::JetFormed>(e.value)) return std::pair{StageResult{StageResult::Jet{}}, 0.0};
    if (std::holds_alternative<EventKind::Released>(e.value)) return std::pair{StageResult{StageResult::Released{}}, 0.0};
    return std::nullopt;
  };
  // The default when the record ends at the impact or the following event explains nothing:
  // stopped, with no cut.
  const std::pair<StageResult, double> stopped{StageResult{StageResult::Stopped{}}, 0.0};
  if (at + 1 >= events.size()) return stopped;
  const EventKind& next = result.events[events[at + 1]].event;
  // An arming fuse can stand between the impact and its consequence, so one such event is skipped.
  // Impact, FuseArmed, Perforation therefore reads as Pierced, while Impact, FuseArmed, Ricochet
  // reads as Stopped.
  if (std::holds_alternative<EventKind::FuseArmed>(next.value)) {
    if (at + 2 >= events.size()) return stopped;
    return from(at + 2, true).value_or(stopped);
  }
  return from(at + 1, false).value_or(stopped);
}

// Decides by precedence: a detonation of p first, then perforated armour, then the stages.
// `stages` must already be filled, and `ids` holds p and its jets.
Outcome path_outcome(const Book& book, const PathSubject& subject, std::span<const std::uint32_t> ids,
                     std::uint32_t p, std::span<const Stage> stages) {
  const ShotResult& result = book.result();
  const std::size_t u = subject.before->unit;
  const auto part_on = [&](std::optional<std::size_t> target) -> const Part* {
    if (!target || *target >= subject.owners.size()) return nullptr;
    const auto* owner = std::get_if<Owner::Unit>(&subject.owners[*target].value);
    return owner && owner->unit == u ? &owner->part : nullptr;
  };
  // Whether p or one of its jets had perforated this unit's armour by time t, inclusive. It
  // searches the events, not the stages, so a perforation beyond the stage cap still counts.
  const auto perforated_by = [&](double t) {
    for (std::uint32_t id : ids)
      for (std::uint32_t ei : book.events_of(id)) {
        const Event& e = result.events[ei];
        if (!std::holds_alternative<EventKind::Perforation>(e.event.value) || !(e.time <= t)) continue;
        if (const Part* part = part_on(e.target); part && armour(*part)) return true;
      }
    return false;
  };

  const Event* detonation = nullptr;
  for (std::uint32_t ei : book.events_of(p))
    if (std::holds_alternative<EventKind::Detonation>(result.events[ei].event.value)) {
      detonation = &result.events[ei];
      break;
    }
  if (detonation) {
    // Only perforations up to the burst matter here, so armour pierced later by a jet does not
    // turn an outside burst into an inside one. A burst buried in armour counts as inside if an
    // earlier plate was already pierced.
    const double td = detonation->time;
    const Part* part = part_on(detonation->target);
    const auto& d = std::get<EventKind::Detonation>(detonation->event.value);
    if (part && armour(*part) && d.site == BurstSite::Buried)
      return perforated_by(td) ? Outcome::DetonatedInside : Outcome::DetonatedInArmour;
    return perforated_by(td) ? Outcome::DetonatedInside : Outcome::DetonatedOutside;
  }

  // Where the path ended: the last segment that ends latest, ties to the later projectile.
  const TraceSegment* end = nullptr;
  for (std::uint32_t id : ids) {
    const auto segs = book.segments_of(id);
    if (segs.empty()) continue;
    const TraceSegment& last = result.segments[segs.back()];
    if (!end || order_key(last.t1) >= order_key(end->t1)) end = &last;
  }
  // Ending within the vehicle's outline means it stayed in, ending beyond means it went through.
  // Without any segment to judge by, it is taken to have stayed in.
  const Outcome base = !end || geom::point_in_outline(subject.local(end->b), subject.outline)
                           ? Outcome::Penetrated
                           : Outcome::Overpenetrated;
  // An infinite limit accepts a perforation at any time. Below this line no armour perforation was
  // found, and the order of the tests matters: a stop in armour outranks a ricochet, which
  // outranks a pierced part, which outranks a stop in some other part.
  if (perforated_by(std::numeric_limits<double>::infinity())) return base;
  const auto any = [&](auto test) { return std::any_of(stages.begin(), stages.end(), test); };
  if (any([](const Stage& s) { return s.result.is<StageResult::Stopped>() && armour(s.part); })) return Outcome::Stopped;
  if (any([](const Stage& s) { return s.result.is<StageResult::Ricochet>(); })) return Outcome::Ricochet;
  if (any([](const Stage& s) { return s.result.is<StageResult::Pierced>(); })) return base;
  if (any([](const Stage& s) { return s.result.is<StageResult::Stopped>(); })) return Outcome::Stopped;
  if (any([](const Stage& s) { return s.result.is<StageResult::Jet>(); })) return Outcome::DetonatedOutside;
  return Outcome::Fragments;
}

}  // namespace

// Returns nothing when neither an event on the unit nor a near enough burst ties the projectile to
// it. `subject.before` must be set, and `subject.materials` must ascend by event index for the
// search below.
std::optional<HitPath> path(const Book& book, const PathSubject& subject, std::uint32_t p) {
  const ShotResult& result = book.result();
  const std::size_t u = subject.before->unit;
  const LocalFrame& local = subject.local;
  const auto on_unit = [&](std::optional<std::size_t> target) -> const Part* {
    if (!target || *target >= subject.owners.size()) return nullptr;
    const auto* owner = std::get_if<Owner::Unit>(&subject.owners[*target].value);
    return owner && owner->unit == u ? &owner->part : nullptr;
  };

  // 1. The jets the projectile formed: each starts exactly where and when it formed.
  std::vector<std::uint32_t> ids{p};
  // Nothing in the event names the jet, so it is matched by start: equal time and a position
  // within 1e-9. The search of `ids` keeps a jet from being added twice when two formation events
  // coincide.
  for (std::uint32_t ei : book.events_of(p)) {
    const Event& e = result.events[ei];
    if (!std::holds_alternative<EventKind::JetFormed>(e.event.value)) continue;
    for (std::uint32_t j = 0; j < book.ids(); ++j) {
      if (book.kind(j) != ProjectileKind::Jet || std::find(ids.begin() + 1, ids.end(), j) != ids.end()) continue;
      const auto segs = book.segments_of(j);
      if (segs.empty()) continue;
      const TraceSegment& first = result.segments[segs.front()];
      if (first.t0 == e.time && geom::length(first.a - e.pos) <= 1e-9) ids.push_back(j);
    }
  }

  // 2. Whether the path belongs in this unit's report.
  bool counts = false;
  for (std::size_t k = 0; k < ids.size() && !counts; ++k)
    for (std::uint32_t ei : book.events_of(ids[k]))
      if (on_unit(result.events[ei].target)) {
        counts = true;
        break;
      }
  // With no event on the unit, a detonation of p itself still counts if it lies within the report
  // radius of the unit's position before the strike, the boundary included.
  if (!counts) {
    for (std::uint32_t ei : book.events_of(p)) {
      const Event& e = result.events[ei];
      if (std::holds_alternative<EventKind::Detonation>(e.event.value) &&
          geom::length(e.pos - subject.before->pose.pos) <= subject.radius) {
        counts = true;
        break;
      }
    }
  }
  if (!counts) return std::nullopt;

  HitPath out;
  // 4. The direction it came in: its first segment of some length.
  for (std::uint32_t si : book.segments_of(p)) {
    // Subtracting two local points cancels the translation, leaving the direction turned into the
    // unit's frame. If no segment has length, dir_in keeps its default.
    const Vec2 d = local(result.segments[si].b) - local(result.segments[si].a);
    const double l = geom::length(d);
    if (l >= 1e-12) {
      out.dir_in = round_mm(Vec2{d.x / l, d.y / l});
      break;
    }
  }

  // 5. Pieces inside the report circle, straight runs of one projectile merged.
  std::vector<PieceRun> runs;
  for (std::uint32_t id : ids) {
    for (std::uint32_t si : book.segments_of(id)) {
      const TraceSegment& s = result.segments[si];
      const Vec2 a = local(s.a);
      const Vec2 d = local(s.b) - a;
      const auto clip = clip_to_circle(a, a + d, subject.radius);
      if (!clip) continue;
      // The clip fractions apply to position and time alike. A segment from (-10, 0) to (10, 0)
      // lasting from 0 to 0.02 s, with radius 5, clips to 0.25 and 0.75: points (-5, 0) and (5,
      // 0), times 0.005 and 0.015 s.
      const Vec2 a1 = d * clip->first + a;
      const Vec2 b1 = d * clip->second + a;
      const bool solid = s.medium.value != 0;
      const double t0 = s.t0 + clip->first * (s.t1 - s.t0);
      const double t1 = s.t0 + clip->second * (s.t1 - s.t0);
      if (!runs.empty()) {
        PieceRun& last = runs.back();
        const Vec2 u1 = unit_or_zero(last.b - last.a);
        const Vec2 v1 = unit_or_zero(b1 - a1);
        // For unit vectors the cross product is the sine of the angle between them, so a bend
        // beyond about 1e-6 rad starts a new piece. So do a change between solid and open, a gap,
        // or another projectile.
        if (last.solid == solid && geom::length(last.b - a1) < 1e-9 && std::fabs(u1.x * v1.y - u1.y * v1.x) < 1e-6 &&
            last.projectile == id) {
          last.b = b1;
          last.t1 = t1;
          continue;
        }
      }
      runs.push_back({a1, b1, solid, t0, t1, id});
    }
  }
  // Runs are in `ids` order, p before its jets, so the cut drops jet pieces first.
  if (runs.size() > max_pieces) runs.resize(max_pieces);
  out.pieces.reserve(runs.size());
  out.times.reserve(runs.size());
  for (const PieceRun& r : runs) {
    // Pieces and times are filled together and share an index.
    out.pieces.emplace_back(round_mm(r.a), round_mm(r.b), r.solid);
    out.times.emplace_back(round_time(r.t0), round_time(r.t1));
  }

  // 6. Entry and stages: every impact on the unit, the first making the entry.
  for (std::uint32_t id : ids) {
    const auto events = book.events_of(id);
    for (std::size_t k = 0; k < events.size(); ++k) {
      const Event& e = result.events[events[k]];
      const auto* impact = std::get_if<EventKind::Impact>(&e.event.value);
      const Part* part = impact ? on_unit(e.target) : nullptr;
      if (!part) continue;
      const Vec2 at = round_mm(local(e.pos));
      // The entry comes from the first impact in `ids` order, so an impact of p takes precedence
      // over one of its jets.
      if (!out.entry) out.entry = at;
      if (out.stages.size() >= max_stages) continue;
      Stage st;
      st.at = at;
      st.part = *part;
      // Materials are kept only for some events. Without a note the resistance stays 0, the depth
      // below is not computed and could_pierce remains infinite.
      const auto note = std::lower_bound(subject.materials.begin(), subject.materials.end(), events[k],
                                         [](const MaterialNote& n, std::size_t i) { return n.event < i; });
      double resistance = 0.0;
      if (note != subject.materials.end() && note->event == events[k]) {
        st.material = note->name;
        resistance = note->resistance;
      } else {
        st.material = "armour";
      }
      const double v = speed_at(book, id, e.time);
      auto [res, cut] = stage_result(result, events, k);
      st.result = res;
      double could = std::numeric_limits<double>::infinity();
      if (resistance > 0.0) {
        double m = 0.0, dia = 0.0, quality = 1.0;
        // A jet is weighed by its own first segment and given a tenth of its parent round's
        // diameter, at quality 1: a 0.1 m round makes a 0.01 m jet. The projectile itself uses its
        // round's figures.
        if (id != p) {
          const auto segs = book.segments_of(id);
          m = segs.empty() ? 0.0 : result.segments[segs.front()].mass;
          dia = 0.1 * book.shell_of(p).diameter;
        } else {
          const Shell& r = book.shell_of(id);
          m = r.mass;
          dia = r.diameter;
          quality = r.penetrator_quality;
        }
        const double area = ((dia * std::numbers::pi) * dia) * 0.25;
        // Kinetic energy over the energy needed per metre of hole. With 5 kg at 1000 m/s, 2.5e6 J,
        // a 0.02 m diameter, resistance 5e9 J/m³ and quality 1, it is 2.5e6 / 1.571e6, about 1.59
        // m. A zero area gives 0 instead of a division by zero.
        could = area <= 0.0 ? 0.0 : quality * ((m * 0.5) * v * v) / (resistance * area);
      }
      st.angle_deg = std::round(impact->angle_deg * 10.0) / 10.0;
      st.thickness = round_to(impact->los_thickness, 4);
      st.normal_thickness = round_to(impact->normal_thickness, 4);
      st.cut = round_to(cut, 4);
      st.could_pierce = Depth{round_to(could, 4)};
      st.time = round_time(e.time);
      st.jet = id != p;
      out.stages.push_back(std::move(st));
    }
  }

  // 7-8. What the path ended in, and what it was.
  out.outcome = path_outcome(book, subject, ids, p, out.stages);
  // A sub-munition is named after the carried round it was matched to; every other kind is
  // reported as a shell under the fired round's name.
  if (book.kind(p) == ProjectileKind::Submunition) {
    out.kind = ProjectileKind::Submunition;
    out.name = book.shell_of(p).name;
  } else {
    out.kind = ProjectileKind::Shell;
    out.name = book.fired().name;
  }
  return out;
}

}  // namespace sim::hit_report
