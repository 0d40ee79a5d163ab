/*
 * Turns clicks into arcs and changes the drawing: it adds lines, arcs and tracks, paints regions
 * and erases what lies near a point. ArcSketch passes from Idle through Centre to Sweeping and
 * returns to Idle with the finished arc. The EditorState methods edit a copy of the design,
 * include the mirror image when symmetry is on, and commit at most once, so a line and its twin go
 * in together.
 */
#include "client/editor/drawing.hpp"

#include <algorithm>
#include <cmath>

#include "client/editor/editor_state.hpp"
#include "client/selection/paint.hpp"
#include "client/sketch/scope.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/angles.hpp"

namespace client {

using sim::StructArc;
using sim::StructLine;
using sim::Vec2;

// ---- The arc tool ---------------------------------------------------------------

namespace {

constexpr double min_arc = 0.001;  // m: the shortest radius, and the shortest arc

// The arc that a winding of m radians from the start would make, if long enough.
std::optional<StructArc> arc_of(const ArcSketch::Sweeping& s, double m) {
  // A full turn becomes a circle starting at angle 0, wherever the sweep began.
  if (std::fabs(m) >= full_turn) return StructArc{s.centre, s.radius, 0.0, two_pi, 0};
  if (std::fabs(m) * s.radius < min_arc) return std::nullopt;
  // Sweeps are stored as positive, so a clockwise one starts at its far end: from 1.0 rad wound by
  // -0.5, the arc starts at 0.5 and sweeps 0.5.
  return StructArc{s.centre, s.radius, m > 0.0 ? s.start : s.start + m, std::fabs(m), 0};
}

Vec2 start_of(const ArcSketch::Sweeping& s) { return s.centre + Vec2::from_angle(s.start) * s.radius; }

}  // namespace

ArcClick ArcSketch::click(Vec2 p) {
  if (std::holds_alternative<Idle>(state)) {
    state = Centre{p};
    return {ArcClick::Kind::CentreSet, {}};
  }
  if (const auto* c = std::get_if<Centre>(&state)) {
    const Vec2 d = p - c->centre;
    const double r = sim::geom::length(d);
    // The state stays at Centre, so the next click can try another radius.
    if (!(r >= min_arc)) return {ArcClick::Kind::TooSmall, {}};
    const double a = sim::maths::atan2(d.y, d.x);
    state = Sweeping{c->centre, r, a, a, 0.0};
    return {ArcClick::Kind::StartSet, {}};
  }
  // Brings the winding up to the clicked point, which may differ from the last hover.
  hover(p);
  const Sweeping s = std::get<Sweeping>(state);
  // A click on the start point closes the circle; the winding there could just as well be near
  // zero, which would be too short. On TooSmall the sweep goes on.
  const double m = sim::geom::length(p - start_of(s)) <= 1e-6 ? two_pi : std::clamp(s.wound, -two_pi, two_pi);
  const auto arc = arc_of(s, m);
  if (!arc) return {ArcClick::Kind::TooSmall, {}};
  state = Idle{};
  return {ArcClick::Kind::Done, *arc};
}

void ArcSketch::hover(Vec2 p) {
  auto* s = std::get_if<Sweeping>(&state);
  // At the centre itself the pointer has no direction, so the winding is left as it was.
  if (!s || !(sim::geom::length(p - s->centre) > 1e-9)) return;
  const double a = sim::maths::atan2(p.y - s->centre.y, p.x - s->centre.x);
  // Takes the shorter way round between two positions, so crossing the half-turn seam does not
  // jump: from 3.0 to -3.0 rad counts as about 0.283 forward, not 6 back. The sum in wound can
  // thus pass a full turn.
  double step = std::fmod(a - s->last + pi, two_pi);
  if (step < 0.0) step += two_pi;
  s->wound += step - pi;
  s->last = a;
}

std::optional<StructArc> ArcSketch::preview() const {
  const auto* s = std::get_if<Sweeping>(&state);
  if (!s) return std::nullopt;
  // Only the value used is limited. After winding 7 rad, turning back by 1 leaves 6, and the
  // circle opens again.
  return arc_of(*s, std::clamp(s->wound, -two_pi, two_pi));
}

std::optional<Vec2> ArcSketch::start_point() const {
  if (const auto* s = std::get_if<Sweeping>(&state)) return start_of(*s);
  return std::nullopt;
}

// ---- Drawing into the design -------------------------------------------------------

namespace {

using client::mirrored;

StructArc mirrored(const StructArc& a) { return {mirrored(a.center), a.radius, -(a.start + a.sweep), a.sweep, a.id}; }

bool same_line(const StructLine& l, Vec2 a, Vec2 b) {
  const auto qa = quantise(a), qb = quantise(b), la = quantise(l.a), lb = quantise(l.b);
  return (la == qa && lb == qb) || (la == qb && lb == qa);
}

// The sweep must be positive, and a non-finite number anywhere refuses the arc.
bool arc_allowed(const StructArc& a) {
  return std::isfinite(a.center.x) && std::isfinite(a.center.y) && std::isfinite(a.radius) &&
         std::isfinite(a.start) && std::isfinite(a.sweep) && a.radius >= min_arc &&
         std::min(a.sweep, two_pi) * a.radius >= min_arc;
}

bool same_arc(const StructArc& a, const StructArc& b) {
  if (quantise(a.center) != quantise(b.center) || quantise(a.radius) != quantise(b.radius)) return false;
  // Two full circles with the same centre and radius are equal wherever they start; a circle never
  // equals a partial arc.
  const bool fa = a.sweep >= full_turn, fb = b.sweep >= full_turn;
  if (fa || fb) return fa && fb;
  // Wraps the difference of the starts around pi, so starts of 0 and a full turn match and small
  // errors of either sign do not land on the seam.
  double e = std::fmod(a.start - b.start + pi, two_pi);
  if (e < 0.0) e += two_pi;
  return std::fabs(e - pi) <= 1e-6 && std::fabs(a.sweep - b.sweep) < 1e-6;
}

}  // namespace

bool EditorState::add_line(Vec2 a, Vec2 b) {
  sim::Blueprint copy = design;
  const auto owner = drawing_in(copy, scope);
  if (!owner) return false;
  std::vector<std::pair<Vec2, Vec2>> wanted{{a, b}};
  if (symmetry) wanted.push_back({mirrored(a), mirrored(b)});
  bool added = false;
  for (const auto& [p, q] : wanted) {
    if (quantise(p) == quantise(q)) continue;
    // The mirrored line is checked against a list that already holds the first, so a line that is
    // its own mirror image goes in once.
    if (std::any_of(owner->lines->begin(), owner->lines->end(), [&](const StructLine& l) { return same_line(l, p, q); }))
      continue;
    owner->lines->push_back({p, q, 0});
    added = true;
  }
  return added && commit(std::move(copy));
}

bool EditorState::add_arc(const StructArc& arc) {
  sim::Blueprint copy = design;
  const auto owner = drawing_in(copy, scope);
  if (!owner) return false;
  std::vector<StructArc> wanted{arc};
  if (symmetry) wanted.push_back(mirrored(arc));
  bool added = false;
  for (const StructArc& a : wanted) {
    if (!arc_allowed(a)) continue;
    // As with lines, an arc that mirrors onto itself is found here and not added twice.
    if (std::any_of(owner->arcs->begin(), owner->arcs->end(), [&](const StructArc& e) { return same_arc(e, a); }))
      continue;
    owner->arcs->push_back(a);
    added = true;
  }
  return added && commit(std::move(copy));
}

std::vector<std::size_t> EditorState::add_track(Vec2 a, Vec2 b, double width) {
  const sim::Track track{a, b, width};
  std::vector<sim::Track> wanted{track};
  const sim::Track mirror{mirrored(a), mirrored(b), width};
  if (symmetry && !(mirror == track)) wanted.push_back(mirror);
  // One invalid track refuses both, before anything is copied.
  for (const sim::Track& t : wanted)
    if (!t.validate()) return {};
  sim::Blueprint copy = design;
  std::vector<std::size_t> added;
  for (const sim::Track& t : wanted) {
    // The size before the push is the index the track will have.
    added.push_back(copy.tracks.size());
    copy.tracks.push_back(t);
  }
  // Tracks widen the deck the crew stands on where the hull is open: a move
  // of the crew is said.
  const std::vector<editor::CrewSeat> seats = editor::seats_of(compiled.vehicle);
  if (commit(std::move(copy))) add_note(editor::crew_moves(seats, editor::seats_of(compiled.vehicle)));
  // Picks the track as it was drawn, not its mirror.
  part = std::pair{FittingKind::Track, added.front()};
  return added;
}

bool EditorState::paint(Vec2 point, sim::MaterialId material) {
  const sim::Hull& shape = scope_hull();
  const Vec2 p = to_scope(point);
  std::vector<Vec2> targets{p};
  if (symmetry) {
    const Vec2 m = mirrored(p);
    const sim::FaceId fm = shape.arrangement.locate(m);
    // The mirror point is painted only when it lies in a face, and in a different one from the
    // first point.
    if (fm != 0 && fm != shape.arrangement.locate(p)) targets.push_back(m);
  }
  sim::Blueprint copy = design;
  const auto owner = drawing_in(copy, scope);
  if (!owner) return false;
  bool changed = false;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const bool inside = sim::blueprint::paint_region(*owner->lines, *owner->arcs, *owner->paints, targets[i], material);
    if (!inside) {
      // A miss at the clicked point refuses the whole stroke, while a miss at the mirror point is
      // merely skipped.
      if (i == 0) return false;
      continue;
    }
    // Compared with the hull as it was before the commit: painting a face in the material it
    // already has makes no commit.
    const sim::FaceId f = shape.arrangement.locate(targets[i]);
    const sim::MaterialId now = f < shape.face_material.size() ? shape.face_material[f] : sim::MaterialId{0};
    changed = changed || !(now == material);
  }
  return changed && commit(std::move(copy));
}

bool EditorState::erase_near(Vec2 point, double radius) {
  const auto hit = pick_near(point, radius);
  if (!hit) return false;
  std::vector<LineOrArc> gone{*hit};
  if (symmetry)
    if (const auto twin = mirror_of_pick(*hit)) gone.push_back(*twin);
  sim::Blueprint copy = design;
  const auto owner = drawing_in(copy, scope);
  if (!owner) return false;
  std::vector<std::size_t> lines, arcs;
  for (const LineOrArc& g : gone) (g.kind == LineOrArc::Kind::Line ? lines : arcs).push_back(g.index);
  // Highest index first, so each erase leaves the remaining ones valid.
  std::sort(lines.rbegin(), lines.rend());
  std::sort(arcs.rbegin(), arcs.rend());
  for (const std::size_t i : lines) owner->lines->erase(owner->lines->begin() + static_cast<std::ptrdiff_t>(i));
  for (const std::size_t i : arcs) owner->arcs->erase(owner->arcs->begin() + static_cast<std::ptrdiff_t>(i));
  // Runs after the erases, so that paint marks are judged against the lines and arcs that remain.
  sim::blueprint::prune_marks(*owner->lines, *owner->arcs, *owner->paints);
  *owner->paints = select::dedupe_marks(*owner->paints, sim::blueprint::build_arrangement(*owner->lines, *owner->arcs));
  return commit(std::move(copy));
}

}  // namespace client
