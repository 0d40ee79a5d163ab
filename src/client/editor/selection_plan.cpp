// Building the selection's plan, and what the editor asks with it: whether
// the selection may turn, which snap points stay still while it is dragged.
#include "client/selection/plan.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "client/editor/editor_state.hpp"
#include "client/selection/geometry.hpp"
#include "client/sketch/scope.hpp"
#include "sim/core/maths.hpp"
#include "sim/design/design.hpp"
#include "sim/core/angles.hpp"

namespace client {

using select::arc_end;
using select::arc_start;
using select::holds;
using select::is_full;
using select::same;
using sim::Vec2;

// ---- Building the plan --------------------------------------------------------------------------

namespace {

// key(v) = round(v / 0.0001), saturating, NaN as 0: the editor's quantise.
// norm(x): the remainder by a turn brought into [-π, π).
double norm(double x) {
  // The result is zero when x is half a turn: norm(pi) is 0 and norm(0) is -pi. Callers therefore
  // add pi to an angle to test it for a whole number of turns, which keeps the jump in the range
  // far from the value they compare with.
  double r = std::fmod(x, two_pi);
  if (r < 0.0) r += two_pi;
  return r - pi;
}

// A moving segment of the drawing and the motion it moves with.
struct Moving {
  Vec2 a, b;
  Motion motion;
};

struct Bounds {
  // An empty box starts inside out, so the first point sets both limits, and holds is false for
  // every point until then.
  double min_x = std::numeric_limits<double>::infinity(), min_y = std::numeric_limits<double>::infinity();
  double max_x = -std::numeric_limits<double>::infinity(), max_y = -std::numeric_limits<double>::infinity();
  void add(Vec2 p) {
    min_x = std::min(min_x, p.x);
    min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x);
    max_y = std::max(max_y, p.y);
  }
  bool holds(Vec2 p) const { return p.x >= min_x && p.x <= max_x && p.y >= min_y && p.y <= max_y; }
};

// The motion of one face: every edge of its rings must lie on moving
// segments of one motion (Moved winning where both lie); else it stays.
Motion face_motion(const sim::Face& face, const std::vector<Moving>& moving, const Bounds& box) {
  // A cheap way out: one outer corner beyond the box of moving segments already means that an edge
  // does not move.
  for (const Vec2& p : face.outer)
    if (!box.holds(p)) return Motion::Stays;
  std::optional<Motion> agreed;
  const auto edge_motion = [&](Vec2 a, Vec2 b) -> std::optional<Motion> {
    // The midpoint is tested because a face's edge may be just a piece of a drawn line, cut where
    // others cross it, so its ends need not match the line's.
    const Vec2 m = (a + b) * 0.5;
    std::optional<Motion> found;
    for (const Moving& s : moving) {
      if (select::segment_distance(m, s.a, s.b) > 0.0002) continue;
      if (s.motion == Motion::Moved) return Motion::Moved;
      found = s.motion;
    }
    return found;
  };
  const auto ring = [&](const std::vector<Vec2>& points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      const auto e = edge_motion(points[i], points[(i + 1) % points.size()]);
      // The agreed motion is shared by the outer ring and the holes. A face whose outer edge is
      // Moved but whose hole is Mirrored therefore stays.
      if (!e || (agreed && *agreed != *e)) return false;
      agreed = e;
    }
    return true;
  };
  if (!ring(face.outer)) return Motion::Stays;
  for (const auto& hole : face.holes)
    if (!ring(hole)) return Motion::Stays;
  return agreed.value_or(Motion::Stays);
}

}  // namespace

std::optional<Plan> EditorState::selection_plan(bool regions) const {
  if (!selection_live()) return std::nullopt;
  const auto drawing = drawing_in(design, scope);
  if (!drawing) return std::nullopt;
  const std::vector<sim::StructArc>& arcs = *drawing->arcs;

  Plan plan;
  plan.scope = scope;
  const std::vector<Vec2> main = main_points(selection);
  // What the player selected goes in first as Moved, so the mirror pass below can see it and not
  // list the same point twice.
  for (const Vec2& p : main) plan.points.push_back({p, Motion::Moved});
  for (const std::size_t i : selection.arcs)
    if (i < arcs.size()) plan.arcs.push_back({i, Motion::Moved});
  for (const SelPart& p : selection.parts) plan.parts.push_back({p, Motion::Moved});

  if (symmetry) {
    for (const Vec2& p : main) {
      const Vec2 m{p.x, -p.y};
      // A point on the axis, or one whose mirror point is selected too, has no free twin. With (3,
      // 2) and (3, -2) both selected, each is Moved, neither becomes Mirrored, and the plan is
      // marked as touching the axis.
      if (std::fabs(p.y) < axis_tolerance || select::near_any(main, m)) {
        plan.touches_axis = true;
      } else if (!plan.motion_at(m)) {
        plan.points.push_back({m, Motion::Mirrored});
      }
    }
    for (const std::size_t i : selection.arcs) {
      if (i >= arcs.size()) continue;
      const sim::StructArc& a = arcs[i];
      const bool full = is_full(a);
      const double end = a.start + a.sweep;
      // Centred on the axis: a full circle, or an arc that is its own mirror image.
      if (quantise(a.center.y) == quantise(-a.center.y) && (full || std::fabs(norm(a.start + end + pi)) < 1e-6)) {
        plan.touches_axis = true;
        continue;
      }
      for (std::size_t j = 0; j < arcs.size(); ++j) {
        const sim::StructArc& b = arcs[j];
        // The twin's centre lies across the axis and its radius is the same, compared in quantised
        // steps so that rounding does not hide a match.
        if (quantise(b.center.x) != quantise(a.center.x) || quantise(b.center.y) != quantise(-a.center.y) ||
            quantise(b.radius) != quantise(a.radius))
          continue;
        const bool b_full = is_full(b);
        // The twin starts at minus this arc's end and has the same sweep: for a start of 0.2 and a
        // sweep of 1.0 the end is 1.2, so the twin starts at -1.2. Full circles match whatever
        // their start.
        const bool twin = (full && b_full) || (!full && !b_full && std::fabs(norm(b.start + end + pi)) < 1e-6 &&
                                               std::fabs(b.sweep - a.sweep) < 1e-6);
        if (!twin) continue;
        // When both twins are selected they move as selected, and a Mirrored entry as well would
        // give one arc two motions.
        if (holds(selection.arcs, j)) plan.touches_axis = true;
        else plan.arcs.push_back({j, Motion::Mirrored});
        // One twin is enough, so a second arc drawn on top of it is not added.
        break;
      }
    }
    for (const SelPart& p : selection.parts) {
      const auto picked = sel_part_picked(p);
      if (!picked) continue;
      if (part_on_axis(*picked)) {
        plan.touches_axis = true;
        continue;
      }
      const auto twin = find_twin(*picked);
      if (!twin) continue;
      std::optional<SelPart> entry;
      // A gun's twin counts only if it sits in the turret being edited, where it is named by its
      // slot. In the hull, a twin gun adds no entry.
      if (twin->kind == Picked::Kind::Gun) {
        if (scope.turret && twin->index < design.mounts.size() && design.mounts[twin->index].turret == *scope.turret)
          entry = SelPart{SelPart::Kind::Gun, twin->slot};
      } else if (scope.is_hull()) {
        // Twins of other kinds are listed only while the hull is being edited.
        entry = sel_part_of(*twin);
      }
      if (!entry) continue;
      if (holds(selection.parts, *entry)) plan.touches_axis = true;
      else plan.parts.push_back({*entry, Motion::Mirrored});
    }
  }

  // Faces and paint follow lines and arcs, so a plan of parts alone needs no regions.
  if (!regions || (plan.points.empty() && plan.arcs.empty())) return plan;

  // The moving segments: lines whose two ends move alike, and the chords of
  // arcs that move whole.
  const std::vector<sim::StructLine>& lines = *drawing->lines;
  std::vector<Moving> moving;
  for (const sim::StructLine& l : lines) {
    // A line with one moving end, or with ends that move differently, changes its shape. It is
    // left out, so a face along it does not count as moving whole.
    const auto ma = plan.motion_at(l.a), mb = plan.motion_at(l.b);
    if (ma && mb && *ma == *mb) moving.push_back({l.a, l.b, *ma});
  }
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    const Motion m = plan.arc_motion(i, arcs[i]);
    // Any other motion, such as that of an arc that stays, adds no chords.
    if (m != Motion::Moved && m != Motion::Mirrored) continue;
    for (const auto& [a, b] : arcs[i].segments()) moving.push_back({a, b, m});
  }
  Bounds box;
  for (const Moving& s : moving) {
    box.add(s.a);
    box.add(s.b);
  }
  // The box grows by the same 0.0002 that the edge test allows, or corners within that tolerance
  // would be turned away too early.
  box.min_x -= 0.0002;
  box.min_y -= 0.0002;
  box.max_x += 0.0002;
  box.max_y += 0.0002;

  const sim::Hull& hull = scope_hull();
  const sim::Arrangement& arr = hull.arrangement;
  // Faces start as Stays, and face 0 keeps that since the loops begin at 1.
  std::vector<Motion> face_motions(arr.faces.size(), Motion::Stays);
  if (!moving.empty())
    for (std::size_t f = 1; f < arr.faces.size(); ++f) face_motions[f] = face_motion(arr.faces[f], moving, box);
  for (std::size_t f = 1; f < arr.faces.size(); ++f) {
    std::vector<sim::Quad> quads = arr.fill_quads(f);
    // A face that yields no quads has nothing to draw, so it gets no region.
    if (quads.empty()) continue;
    const sim::MaterialId m = f < hull.face_material.size() ? hull.face_material[f] : sim::MaterialId{0};
    plan.regions.push_back({std::move(quads), m, face_motions[f]});
  }
  for (const sim::PaintMark& mark : *drawing->paints) {
    // A paint mark goes with the face it lies in, and stays if the index found is outside the
    // list.
    const sim::FaceId f = arr.locate(mark.at);
    plan.paints.push_back({mark, f < face_motions.size() ? face_motions[f] : Motion::Stays});
  }
  return plan;
}

bool EditorState::selection_can_turn() const {
  if (!selection_live()) return false;
  // A single node has no extent to turn, so it is refused before a plan is built.
  if (selection.nodes.size() == 1 && selection.lines.empty() && selection.arcs.empty() && selection.parts.empty())
    return false;
  const auto plan = selection_plan();
  return plan && !plan->touches_axis;
}

std::vector<Vec2> EditorState::static_snaps(const Plan& plan) const {
  std::vector<Vec2> out;
  const auto drawing = drawing_in(design, plan.scope);
  if (!drawing) return out;
  const std::vector<sim::StructLine>& lines = *drawing->lines;
  const std::vector<sim::StructArc>& arcs = *drawing->arcs;
  std::vector<bool> arc_moves(arcs.size());
  // Any motion but Stays counts, so an arc that only changes shape also loses its snaps.
  for (std::size_t i = 0; i < arcs.size(); ++i) arc_moves[i] = plan.arc_motion(i, arcs[i]) != Motion::Stays;
  // One moving end is enough here, unlike in the plan's segments: a line that stretches carries
  // the points along it away too.
  std::vector<const sim::StructLine*> moving_lines;
  for (const sim::StructLine& l : lines)
    if (plan.motion_at(l.a) || plan.motion_at(l.b)) moving_lines.push_back(&l);

  const std::vector<Vec2>* snaps = &compiled.hull_snaps;
  if (plan.scope.turret) {
    // A lasting empty list, so that the pointer stays valid when the turret index is past the end.
    static const std::vector<Vec2> none;
    snaps = *plan.scope.turret < compiled.turret_snaps.size() ? &compiled.turret_snaps[*plan.scope.turret] : &none;
  }
  for (const Vec2& s : *snaps) {
    if (plan.motion_at(s)) continue;
    // Snaps part way along a moving line are dropped as well. Otherwise the drag could catch on
    // its own geometry where it used to be.
    if (std::any_of(moving_lines.begin(), moving_lines.end(),
                    [&](const sim::StructLine* l) { return select::segment_distance(s, l->a, l->b) < 0.0002; }))
      continue;
    bool near_arc = false;
    for (std::size_t i = 0; i < arcs.size() && !near_arc; ++i) near_arc = arc_moves[i] && arcs[i].distance_to(s) < 0.0002;
    if (near_arc) continue;
    out.push_back(s);
  }
  for (std::size_t i = 0; i < arcs.size(); ++i)
    if (!arc_moves[i]) out.push_back(arcs[i].center);
  const auto planned = [&](SelPart p) {
    // The motion is not compared, so parts that move as mirror twins are left out as well.
    return std::any_of(plan.parts.begin(), plan.parts.end(), [&](const auto& e) { return e.first == p; });
  };
  if (plan.scope.turret) {
    // The turret's own origin does not move with the drawing, so it is always offered.
    out.push_back({0.0, 0.0});
    for (std::size_t i = 0; i < drawing->guns->size(); ++i)
      if (!planned({SelPart::Kind::Gun, i})) out.push_back((*drawing->guns)[i].offset);
  } else {
    for (std::size_t i = 0; i < design.mounts.size(); ++i)
      if (!planned({SelPart::Kind::Mount, i})) out.push_back(design.mounts[i].pivot);
  }
  return out;
}

std::vector<Vec2> EditorState::full_circle_centres(const Selection& sel) const {
  std::vector<Vec2> out;
  const auto drawing = drawing_in(design, sel.scope);
  if (!drawing) return out;
  // Centres are given for full circles only. begin_selection_drag adds them to the points it can
  // grab.
  for (const std::size_t i : sel.arcs)
    if (i < drawing->arcs->size() && is_full((*drawing->arcs)[i])) out.push_back((*drawing->arcs)[i].center);
  return out;
}

}  // namespace client
