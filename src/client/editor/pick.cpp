/*
 * Finds what lies under a point of the drawing and turns such a find into the editor's selection.
 * The pick functions try the kinds in a fixed order and return at the first kind that gives a hit,
 * so an earlier kind hides a later one at the same point. Results name things by index in the
 * design; select_picked checks the index again and writes the pick into scope, part, mount, gun
 * and station, from which picked rebuilds it. Lines and arcs are handled apart, in the drawing of
 * the current scope, by pick_near and mirror_of_pick.
 */
#include "client/editor/editor_state.hpp"

#include <cmath>

#include "client/editor/carried.hpp"
#include "client/sketch/scope.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/angles.hpp"

namespace client {

using sim::Vec2;

namespace {

// The nearest of several candidates within a threshold: the first counted
// one stays unless a later one is strictly nearer.
template <class T>
struct Nearest {
  // While this is empty, distance holds no meaningful value, which is why offer tests best first.
  std::optional<T> best;
  double distance = 0.0;

  void offer(const T& what, double d, double threshold) {
    // Written as a negated <= so that a NaN distance is refused too. The threshold belongs to each
    // offer, so candidates may have different reaches, yet the winner is decided on plain
    // distance.
    if (!(d <= threshold)) return;
    if (!best || d < distance) {
      best = what;
      distance = d;
    }
  }
};


// The engines and tracks the compiled vehicle keeps are the design's that
// pass their checks, in order; these walk the design's lists the same way,
// so that what is found is named by its index in the design.
std::optional<std::size_t> engine_at(const sim::Blueprint& d, Vec2 point) {
  // No radius applies here: the outline itself must hold the point. Where outlines overlap, the
  // lowest index wins.
  for (std::size_t i = 0; i < d.engines.size(); ++i)
    if (d.engines[i].validate() && outline_holds(d.engines[i].outline(), point)) return i;
  return std::nullopt;
}

std::optional<std::size_t> track_at(const sim::Blueprint& d, Vec2 point) {
  for (std::size_t i = 0; i < d.tracks.size(); ++i)
    if (d.tracks[i].validate() && outline_holds(d.tracks[i].outline(), point)) return i;
  return std::nullopt;
}

// The point in the frame of the turret carried by mount m.
Vec2 into_turret(const sim::Mount& m, Vec2 p) {
  // Undoes the mount's placing: subtract the pivot, turn by minus the rest angle, then flip y if
  // mirrored. With the pivot at (1, 0), a quarter turn and the point (1, 2), the offset (0, 2)
  // becomes (2, 0).
  const double c = sim::maths::cos(m.rest_angle), s = sim::maths::sin(m.rest_angle);
  const double dx = p.x - m.pivot.x, dy = p.y - m.pivot.y;
  const double y = dy * c - dx * s;
  return {dx * c + dy * s, m.mirrored ? -y : y};
}

}  // namespace

std::optional<Picked> EditorState::pick(Vec2 point, double radius) const {
  Nearest<Picked> guns;
  for (std::size_t k = 0; k < design.mounts.size(); ++k) {
    const sim::Mount& m = design.mounts[k];
    // A mount may name a turret the design does not hold; it has no guns to hit.
    if (m.turret >= design.turrets.size()) continue;
    // Turning and flipping keep lengths, so radius means the same in the turret's frame as in the
    // hull's.
    const Vec2 q = into_turret(m, point);
    const auto& slots = design.turrets[m.turret].guns;
    for (std::size_t s = 0; s < slots.size(); ++s) {
      const auto barrel = slots[s].barrel_outline();
      const auto breech = slots[s].breech_outline();
      const double d = std::min(sim::geom::point_convex_distance(q, barrel), sim::geom::point_convex_distance(q, breech));
      // The pick names mount and slot, not the turret, so two mounts that share a turret give
      // different picks for the same gun.
      guns.offer(Picked::gun(k, s), d, radius);
    }
  }
  if (guns.best) return guns.best;

  // Stations, arms, doors and wheels can be hit only from the hull scope; the kinds after this
  // block can be hit from a turret scope as well.
  if (scope.is_hull()) {
    Nearest<std::size_t> stations;
    // A station without a place is passed over. The reach is at least 0.25: a radius of 0.05 still
    // gives 0.25, while 0.4 stays 0.4.
    for (std::size_t i = 0; i < design.stations.size(); ++i)
      if (const auto at = carried::station_placed(design, i))
        stations.offer(i, sim::geom::length(point - *at), std::max(radius, 0.25));
    if (stations.best) return Picked::of(Picked::Kind::Station, *stations.best);

    Nearest<std::size_t> arms;
    for (std::size_t i = 0; i < design.arms.size(); ++i)
      arms.offer(i, sim::geom::length(point - design.arms[i].pos),
                 std::max(design.arms[i].rating().pedestal_half_width, radius));
    if (arms.best) return Picked::of(Picked::Kind::Arm, *arms.best);

    if (const auto door = design.door_at(point, radius)) return Picked::of(Picked::Kind::Door, *door);

    Nearest<std::size_t> wheels;
    for (std::size_t i = 0; i < design.wheels.size(); ++i) {
      if (!design.wheels[i].validate()) continue;
      const auto outline = design.wheels[i].outline(0.0);
      wheels.offer(i, sim::geom::point_convex_distance(point, outline), radius);
    }
    if (wheels.best) return Picked::of(Picked::Kind::Wheel, *wheels.best);
  }

  if (const auto i = engine_at(design, point)) return Picked::of(Picked::Kind::Engine, *i);

  if (const auto store = pick_store(point)) return picked_of(store->first, store->second);

  // Walked backwards, so of overlapping medbays the last in the list wins, unlike engines and
  // tracks. Testing before the decrement ends the unsigned index at 0 and copes with an empty
  // list.
  for (std::size_t i = design.medbays.size(); i-- > 0;)
    if (outline_holds(design.medbays[i].outline(), point)) return Picked::of(Picked::Kind::MedBay, i);

  if (const auto rail = pick_rail(point, radius)) return Picked::of(Picked::Kind::Rail, *rail);

  if (const auto i = track_at(design, point)) return Picked::of(Picked::Kind::Track, *i);

  const sim::Vehicle& v = compiled.vehicle;
  Nearest<std::size_t> mounts;
  // Position comes from the design and radius from the compiled vehicle, paired by index; the loop
  // ends with the shorter list.
  for (std::size_t k = 0; k < v.mounts.size() && k < design.mounts.size(); ++k)
    mounts.offer(k, sim::geom::length(point - design.mounts[k].pivot), std::max(v.mounts[k].radius, radius));
  if (mounts.best) return Picked::of(Picked::Kind::Mount, *mounts.best);
  return std::nullopt;
}

std::optional<LineOrArc> EditorState::pick_near(Vec2 point, double radius) const {
  // The drawing's coordinates are those of the scope, so the point has to be converted before any
  // distance is taken.
  const Vec2 q = to_scope(point);
  const auto drawing = drawing_in(design, scope);
  if (!drawing) return std::nullopt;
  const std::vector<sim::StructLine>& lines = *drawing->lines;
  const std::vector<sim::StructArc>& arcs = *drawing->arcs;
  Nearest<LineOrArc> near;
  // Lines are offered before arcs, so at equal distance the line is kept.
  for (std::size_t i = 0; i < lines.size(); ++i)
    near.offer({LineOrArc::Kind::Line, i}, sim::geom::point_segment_distance(q, lines[i].a, lines[i].b), radius);
  for (std::size_t i = 0; i < arcs.size(); ++i)
    near.offer({LineOrArc::Kind::Arc, i}, arcs[i].distance_to(q), radius);
  return near.best;
}

// Keeps the order pick uses for these kinds, but takes no radius and leaves out rails and medbays.
std::optional<std::pair<FittingKind, std::size_t>> EditorState::pick_part(Vec2 point) const {
  if (const auto i = engine_at(design, point)) return std::pair{FittingKind::Engine, *i};
  if (const auto store = pick_store(point)) return store;
  if (const auto i = track_at(design, point)) return std::pair{FittingKind::Track, *i};
  return std::nullopt;
}

namespace {


// Compared after quantising, so the points need only agree on that grid and not to the last bit.
bool same_point(Vec2 a, Vec2 b) { return quantise(a) == quantise(b); }

// Whether two angles differ by a whole number of turns, within 1e-6.
bool same_angle(double a, double b) {
  // Adding pi moves equal angles to the middle of the range, away from the jump at 0 and two_pi.
  // For a just under a full turn and b = 0, e comes out just under pi and the test passes.
  double e = std::fmod(a - b + pi, two_pi);
  // fmod keeps the sign of its first operand, so a negative result is brought into the range here.
  if (e < 0.0) e += two_pi;
  return std::fabs(e - pi) < 1e-6;
}

}  // namespace

std::optional<LineOrArc> EditorState::mirror_of_pick(LineOrArc picked) const {
  const auto drawing = drawing_in(design, scope);
  if (!drawing) return std::nullopt;
  const std::vector<sim::StructLine>& lines = *drawing->lines;
  const std::vector<sim::StructArc>& arcs = *drawing->arcs;
  if (picked.kind == LineOrArc::Kind::Line) {
    if (picked.index >= lines.size()) return std::nullopt;
    const Vec2 a = mirrored(lines[picked.index].a), b = mirrored(lines[picked.index].b);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // A line that is its own mirror image would match itself; skipping it means only another
      // line can be the twin.
      if (i == picked.index) continue;
      const sim::StructLine& l = lines[i];
      // The twin may have been drawn from either end.
      if ((same_point(l.a, a) && same_point(l.b, b)) || (same_point(l.a, b) && same_point(l.b, a)))
        return LineOrArc{LineOrArc::Kind::Line, i};
    }
    return std::nullopt;
  }
  if (picked.index >= arcs.size()) return std::nullopt;
  const sim::StructArc& p = arcs[picked.index];
  const bool full = p.sweep >= full_turn;
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    if (i == picked.index) continue;
    const sim::StructArc& c = arcs[i];
    if (!same_point(c.center, mirrored(p.center)) || quantise(c.radius) != quantise(p.radius)) continue;
    // An arc from 0.2 with a sweep of 0.5 ends at 0.7, so its twin starts at -0.7 and sweeps 0.5
    // to -0.2. For two full circles the start does not matter and is not compared.
    const bool c_full = c.sweep >= full_turn;
    // The twin starts where the picked arc ends, mirrored: at -(start + sweep).
    if ((full && c_full) ||
        (!full && !c_full && std::fabs(c.sweep - p.sweep) < 1e-6 && same_angle(c.start, -(p.start + p.sweep))))
      return LineOrArc{LineOrArc::Kind::Arc, i};
  }
  return std::nullopt;
}

// Returns false when the pick names something the design lacks. By then the selection, its drag,
// the station and the rail point are already cleared, while part, mount, gun and scope keep their
// values.
bool EditorState::select_picked(std::optional<Picked> p) {
  selection = Selection{scope, {}, {}, {}, {}};
  sel_drag.reset();
  station.reset();
  rail_point.reset();
  if (machine_drag && machine_drag->names_nothing_in(design)) machine_drag.reset();
  if (!p) {
    part.reset();
    mount.reset();
    gun.reset();
    scope = Scope::hull();
    return true;
  }
  // A turret that a mount names but the design does not hold cannot be
  // edited: the mount is selected from the hull.
  const auto turret_scope = [&](std::size_t k) {
    const std::size_t t = design.mounts[k].turret;
    return t < design.turrets.size() ? Scope::of_turret(t) : Scope::hull();
  };
  switch (p->kind) {
    case Picked::Kind::Mount:
      if (p->index >= design.mounts.size()) return false;
      part.reset();
      scope = turret_scope(p->index);
      mount = p->index;
      gun.reset();
      return true;
    case Picked::Kind::Gun: {
      if (p->index >= design.mounts.size()) return false;
      const std::size_t t = design.mounts[p->index].turret;
      if (t >= design.turrets.size() || p->slot >= design.turrets[t].guns.size()) return false;
      part.reset();
      scope = Scope::of_turret(t);
      mount = p->index;
      gun = p->slot;
      return true;
    }
    case Picked::Kind::Station:
      if (p->index >= design.stations.size()) return false;
      part.reset();
      gun.reset();
      mount.reset();
      scope = Scope::hull();
      station = p->index;
      return true;
    // Each remaining kind is taken for a fitting. The result of fitting_of is dereferenced
    // unchecked, so a new kind needs either a mapping there or a case of its own.
    default: {
      const FittingKind kind = *fitting_of(p->kind);
      if (p->index >= fitting_count(design, kind)) return false;
      part = std::pair{kind, p->index};
      gun.reset();
      mount.reset();
      scope = Scope::hull();
      return true;
    }
  }
}

// Reads the pick back in order of precedence: a station counts only with no part or mount picked
// and the hull in scope, and a part goes before a mount.
std::optional<Picked> EditorState::picked() const {
  if (station && *station < design.stations.size() && !part && !mount && scope.is_hull())
    return Picked::of(Picked::Kind::Station, *station);
  if (part) return picked_of(part->first, part->second);
  if (mount) {
    // A gun is reported only inside a turret scope; otherwise its mount is the pick.
    if (scope.turret && gun) return Picked::gun(*mount, *gun);
    return Picked::of(Picked::Kind::Mount, *mount);
  }
  return std::nullopt;
}

}  // namespace client
