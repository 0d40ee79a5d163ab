/*
 * Carries paint over to changed geometry and works out what a selection moves. In the first half,
 * sources_of turns a hull's faces into painted quads, and transfer_paint lays them over the faces
 * of a new arrangement, measures the overlaps and returns one mark per painted face. The second
 * half belongs to EditorState: main_points reduces a selection to points, and selection_plan
 * combines these with arcs and parts and, under symmetry, adds their mirror twins. Selections hold
 * indices into the design's lists, so fix_armour_selection has to drop those that an edit has left
 * out of range.
 */
#include "client/editor/select.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "client/editor/editor_state.hpp"
#include "client/editor/scope_drawing.hpp"
#include "sim/core/maths.hpp"
#include "sim/design/design.hpp"

namespace client {

using sim::Quad;
using sim::Vec2;

// The table is indexed by the numeric value of PartKind, so its entries must stand in the order of
// that enum's enumerators. Inserting or moving an enumerator there means changing this table as
// well; part_kind_of goes by name and does not depend on the order.
SelPart sel_part_of(PartKind kind, std::size_t index) {
  constexpr SelPart::Kind by_part_kind[] = {
      SelPart::Kind::Engine, SelPart::Kind::Track,   SelPart::Kind::Mount,  SelPart::Kind::Gun,
      SelPart::Kind::Tank,   SelPart::Kind::Rack,    SelPart::Kind::ScrapBin, SelPart::Kind::MedBay,
      SelPart::Kind::Station, SelPart::Kind::Arm,    SelPart::Kind::Rail,   SelPart::Kind::Door,
      SelPart::Kind::Wheel};
  return {by_part_kind[static_cast<std::size_t>(kind)], index};
}

PartKind part_kind_of(SelPart::Kind kind) {
  switch (kind) {
    case SelPart::Kind::Engine: return PartKind::Engine;
    case SelPart::Kind::Track: return PartKind::Track;
    case SelPart::Kind::Mount: return PartKind::Mount;
    case SelPart::Kind::Gun: return PartKind::Gun;
    case SelPart::Kind::Tank: return PartKind::Tank;
    case SelPart::Kind::Rack: return PartKind::Rack;
    case SelPart::Kind::Station: return PartKind::Station;
    case SelPart::Kind::Arm: return PartKind::Arm;
    case SelPart::Kind::Rail: return PartKind::Rail;
    case SelPart::Kind::Door: return PartKind::Door;
    case SelPart::Kind::Wheel: return PartKind::Wheel;
    case SelPart::Kind::MedBay: return PartKind::MedBay;
    case SelPart::Kind::ScrapBin: return PartKind::ScrapBin;
  }
  // Reached just for a value that is no enumerator.
  return PartKind::Engine;
}

namespace select {

sim::Arrangement arrangement_of(std::span<const sim::StructLine> lines, std::span<const sim::StructArc> arcs) {
  return sim::blueprint::build_arrangement(lines, arcs);
}

namespace {

struct Box {
  double min_x, min_y, max_x, max_y;
};

Box box_of(const Quad& q) {
  Box b{q[0].x, q[0].y, q[0].x, q[0].y};
  for (const Vec2& p : q) {
    b.min_x = std::min(b.min_x, p.x);
    b.min_y = std::min(b.min_y, p.y);
    b.max_x = std::max(b.max_x, p.x);
    b.max_y = std::max(b.max_y, p.y);
  }
  return b;
}

// The shoelace sum: positive for a counter-clockwise ring, negative for a clockwise one. The unit
// square from (0, 0) counter-clockwise sums to 2 and gives 1. The remainder joins the last point
// to the first, and an empty ring gives 0.
double signed_area(std::span<const Vec2> ring) {
  double twice = 0.0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2.0;
}

Quad counter_clockwise(Quad q) {
  if (signed_area(q) < 0.0) std::reverse(q.begin(), q.end());
  return q;
}

// The area of q (counter-clockwise) inside the convex quad r (counter-clockwise).
double overlap_area(const Quad& q, const Quad& r) {
  // Clips the polygon by the four edges of r in turn, keeping the part to the left of each. Left
  // is inside only because r runs counter-clockwise; with a clockwise r the wrong side would be
  // kept.
  std::vector<Vec2> poly(q.begin(), q.end());
  std::vector<Vec2> next;
  for (std::size_t e = 0; e < 4 && !poly.empty(); ++e) {
    const Vec2 a = r[e], b = r[(e + 1) % 4];
    const auto side = [&](Vec2 p) { return sim::geom::cross(b - a, p - a); };
    next.clear();
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const Vec2 p = poly[i], n = poly[(i + 1) % poly.size()];
      const double sp = side(p), sn = side(n);
      if (sp >= 0.0) next.push_back(p);
      // The edge from p to n crosses the clip line, so the crossing point is added. With side
      // values 1 and -3, t is 1 / 4, a quarter of the way from p. The signs differ, so sp - sn is
      // not zero.
      if ((sp >= 0.0) != (sn >= 0.0)) {
        const double t = sp / (sp - sn);
        next.push_back(p + (n - p) * t);
      }
    }
    std::swap(poly, next);
  }
  if (poly.size() < 3) return 0.0;
  return std::fabs(signed_area(poly));
}

// One quad of a source, with the index of that source and its bounding box for quick rejection.
struct Record {
  Quad quad;
  std::size_t source = 0;
  Box box{};
};

// The cover a source gives a face, for choosing the face's material.
struct Cover {
  std::size_t source = 0;
  double area = 0.0;
};

// Whether cover a beats cover b: the greater area beyond a small relative
// tolerance, then painted before unpainted, then the higher layer, then
// (when `by_index`) the lower source index.
bool beats(const Cover& a, const Cover& b, std::span<const Source> sources, bool by_index) {
  // Areas of 1.0 and 1.0000005 count as equal, since they differ by less than about 1e-6, and the
  // later rules decide. Without the tolerance, rounding in the clipping could decide which
  // material a face gets.
  if (std::fabs(a.area - b.area) > std::max(a.area, b.area) * 1e-6 + 1e-9) return a.area > b.area;
  const bool pa = sources[a.source].material.value != 0, pb = sources[b.source].material.value != 0;
  if (pa != pb) return pa;
  if (sources[a.source].layer != sources[b.source].layer) return sources[a.source].layer > sources[b.source].layer;
  return by_index && a.source < b.source;
}

}  // namespace

// Works in four steps: sum the area each source covers in each face, find the face each painted
// source covers most, choose a material per face, then turn the materials into marks. Face 0 is
// left out all through. Unpainted sources take part as well, because a face mostly covered by bare
// ground should stay bare.
std::vector<sim::PaintMark> transfer_paint(std::span<const Source> sources, std::span<const sim::StructLine> lines,
                                           std::span<const sim::StructArc> arcs,
                                           std::span<const sim::PaintMark> marks) {
  const sim::Arrangement arr = arrangement_of(lines, arcs);
  const std::size_t faces = arr.faces.size();
  std::vector<std::vector<Quad>> fill(faces);
  for (std::size_t f = 1; f < faces; ++f) fill[f] = arr.fill_quads(f);

  std::vector<Record> records;
  for (std::size_t s = 0; s < sources.size(); ++s)
    for (const Quad& q : sources[s].quads) records.push_back({q, s, box_of(q)});

  // Records in 256 bands over their extent in y.
  constexpr std::size_t band_count = 256;
  double y0 = 0.0, y1 = 0.0, h = 1e-9;
  std::vector<std::vector<std::size_t>> bands(band_count);
  if (!records.empty()) {
    y0 = records[0].box.min_y;
    y1 = records[0].box.max_y;
    for (const Record& r : records) {
      y0 = std::min(y0, r.box.min_y);
      y1 = std::max(y1, r.box.max_y);
    }
    // The lower limit keeps the division in band from being by zero when all records lie at one y.
    h = std::max((y1 - y0) / static_cast<double>(band_count), 1e-9);
  }
  // Gives the band of a y, held within 0 to 255. With y0 = -1.28 and h = 0.01, y = 0 falls in band
  // 128, and the top edge y = 1.28 comes to 256 and is held to 255. The negated test also sends a
  // NaN to band 0 before the cast.
  const auto band = [&](double y) -> std::size_t {
    const double b = std::floor((y - y0) / h);
    if (!(b > 0.0)) return 0;
    if (b > static_cast<double>(band_count - 1)) return band_count - 1;
    return static_cast<std::size_t>(b);
  };
  // A record is entered in every band its box touches, so a face quad need look only in its own
  // bands.
  for (std::size_t k = 0; k < records.size(); ++k)
    for (std::size_t b = band(records[k].box.min_y); b <= band(records[k].box.max_y); ++b) bands[b].push_back(k);

  // Per face, the area each source covers.
  std::vector<std::map<std::size_t, double>> cover(faces);
  if (!records.empty()) {
    // Holds the number of the face quad that last met each record. A record can stand in several
    // bands, and without this its area would be added once for each. Numbers start at 1, so the
    // initial 0 means not met yet.
    std::vector<std::size_t> seen_for(records.size(), 0);
    std::size_t quad_number = 0;
    for (std::size_t f = 1; f < faces; ++f) {
      for (const Quad& raw : fill[f]) {
        ++quad_number;
        const Box qb = box_of(raw);
        // band holds outside values to the end bands, so without this test a quad beyond the
        // records would search one of those for nothing.
        if (qb.max_y < y0 || qb.min_y > y1) continue;
        const Quad q = counter_clockwise(raw);
        for (std::size_t b = band(qb.min_y); b <= band(qb.max_y); ++b) {
          for (const std::size_t k : bands[b]) {
            if (seen_for[k] == quad_number) continue;
            seen_for[k] = quad_number;
            const Record& r = records[k];
            if (r.box.max_x < qb.min_x || qb.max_x < r.box.min_x || r.box.max_y < qb.min_y || qb.max_y < r.box.min_y)
              continue;
            // Both quads are turned counter-clockwise first, as the clipping needs. The areas add
            // up over all pairs of quads, so a source made of many small quads counts as one.
            const double area = overlap_area(q, counter_clockwise(r.quad));
            if (area > 0.0) cover[f][r.source] += area;
          }
        }
      }
    }
  }

  // The face each painted source covers most (the lower face on a tie).
  std::vector<std::optional<Cover>> best(sources.size());
  std::vector<std::size_t> best_face(sources.size(), 0);
  for (std::size_t f = 1; f < faces; ++f)
    for (const auto& [s, a] : cover[f]) {
      // Unpainted sources get no best face, so the second chance below is for paint alone.
      if (sources[s].material.value == 0) continue;
      if (!best[s] || a > best[s]->area) {
        best[s] = Cover{s, a};
        best_face[s] = f;
      }
    }

  std::vector<sim::MaterialId> material(faces, sim::MaterialId{0});
  for (std::size_t f = 1; f < faces; ++f) {
    std::optional<Cover> candidate;
    for (const auto& [s, a] : cover[f]) {
      const Cover c{s, a};
      if (!candidate || beats(c, *candidate, sources, true)) candidate = c;
    }
    // An unpainted winner leaves the face without a candidate, which opens it to a painted source
    // that has its largest share here.
    if (candidate && sources[candidate->source].material.value == 0) candidate.reset();
    // Keeps paint from vanishing when its face has been cut up or outgrown. If bare ground covers
    // 3.0 of a face and a painted source 1.0, the face still takes the paint when no other face
    // holds more of that source. Against a painted candidate the source must win by the usual
    // rules, and a full tie leaves the candidate in place.
    for (std::size_t s = 0; s < sources.size(); ++s) {
      if (!best[s] || best_face[s] != f) continue;
      if (!candidate || beats(*best[s], *candidate, sources, false)) candidate = best[s];
    }
    if (candidate) material[f] = sources[candidate->source].material;
  }

  std::vector<sim::PaintMark> out;
  std::vector<bool> marked(faces, false);
  // Old marks that still name the right material for their face are kept, in their order and at
  // their exact places. The first mark in a face wins and later ones are dropped, so a face has no
  // more than one.
  for (const sim::PaintMark& m : marks) {
    const sim::FaceId f = arr.locate(m.at);
    if (f == 0 || marked[f] || m.material.value == 0 || !(m.material == material[f])) continue;
    marked[f] = true;
    out.push_back(m);
  }
  // Painted faces still without a mark get a new one. A face with no fill quads is passed over, as
  // there is no quad to place the mark in.
  for (std::size_t f = 1; f < faces; ++f) {
    if (material[f].value == 0 || marked[f] || fill[f].empty()) continue;
    const Quad* largest = &fill[f][0];
    double largest_area = -1.0;
    for (const Quad& q : fill[f]) {
      const double a = std::fabs(signed_area(q));
      // The largest quad is used so that the mark lies well away from thin slivers. Of equal quads
      // the last is taken, and the start value of -1 lets even a quad of zero area be chosen.
      if (a >= largest_area) {
        largest_area = a;
        largest = &q;
      }
    }
    const Quad& q = *largest;
    out.push_back({(((q[0] + q[1]) + q[2]) + q[3]) * 0.25, material[f]});
  }
  return out;
}

// Makes one source per face of the hull that has fill quads, all on layer 0. A face beyond the end
// of face_material counts as unpainted.
std::vector<Source> sources_of(const sim::Hull& hull) {
  std::vector<Source> out;
  for (std::size_t f = 1; f < hull.arrangement.faces.size(); ++f) {
    std::vector<Quad> quads = hull.arrangement.fill_quads(f);
    if (quads.empty()) continue;
    const sim::MaterialId m = f < hull.face_material.size() ? hull.face_material[f] : sim::MaterialId{0};
    out.push_back({std::move(quads), m, 0});
  }
  return out;
}

void move_slot(sim::GunSlot& slot, const Affine& map) {
  slot.offset = map.apply(slot.offset);
  slot.angle = map.turn(slot.angle);
}

// Moves, turns and scales the arc so that its ends land on the new points. The sweep is kept, so
// the arc keeps its shape: a chord stretched from 2 to 4 gives k = 2 and doubles the radius.
sim::StructArc stretch_arc(const sim::StructArc& arc, Vec2 new_start, Vec2 new_end) {
  const auto plain = [](Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); };
  const Vec2 s = arc.center + Vec2::from_angle(arc.start) * arc.radius;
  const Vec2 e = arc.center + Vec2::from_angle(arc.start + std::min(arc.sweep, two_pi)) * arc.radius;
  const Vec2 u = e - s;
  const double chord = plain(u);
  sim::StructArc out = arc;
  // The ends coincide, as on a full circle, so there is no chord to give a scale or a direction.
  // The arc is just shifted by its start point, and new_end has no effect.
  if (chord < 1e-12) {
    out.center = arc.center + (new_start - s);
    return out;
  }
  const Vec2 w = new_end - new_start;
  const double k = plain(w) / chord;
  const double turn =
      plain(w) < 1e-12 ? 0.0 : sim::maths::atan2(w.y, w.x) - sim::maths::atan2(u.y, u.x);
  out.center = new_start + (arc.center - s).rotated(turn) * k;
  out.radius = arc.radius * k;
  out.start = arc.start + turn;
  return out;
}

}  // namespace select

}  // namespace client

// ---- The editor's selection ------------------------------------------------------

namespace client {

namespace {

bool within(Vec2 a, Vec2 b, double d) { return sim::geom::length(a - b) <= d; }

// Lines that meet share a corner, and this keeps it from being listed twice. The point already in
// the list is the one that stays.
void add_unless_near(std::vector<Vec2>& out, Vec2 p) {
  for (const Vec2& q : out)
    if (within(p, q, 1e-4)) return;
  out.push_back(p);
}

// Entries of the design's list behind a selected part (a gun: of the turret's guns).
std::size_t list_size(const sim::Blueprint& d, const std::optional<ScopeDrawing<const sim::Blueprint>>& drawing, SelPart::Kind kind) {
  switch (kind) {
    case SelPart::Kind::Engine: return d.engines.size();
    case SelPart::Kind::Track: return d.tracks.size();
    case SelPart::Kind::Mount: return d.mounts.size();
    // Without a drawing, or for the hull, which has no guns, the size is 0, so every selected gun
    // counts as out of range.
    case SelPart::Kind::Gun: return drawing && drawing->guns ? drawing->guns->size() : 0;
    case SelPart::Kind::Tank: return d.tanks.size();
    case SelPart::Kind::Rack: return d.racks.size();
    case SelPart::Kind::Station: return d.stations.size();
    case SelPart::Kind::Arm: return d.arms.size();
    case SelPart::Kind::Rail: return d.rails.size();
    case SelPart::Kind::Door: return d.doors.size();
    case SelPart::Kind::Wheel: return d.wheels.size();
    case SelPart::Kind::MedBay: return d.medbays.size();
    case SelPart::Kind::ScrapBin: return d.scrap_bins.size();
  }
  return 0;
}

// norm(x) of the plans: the remainder by a turn, brought into [-π, π).
double norm(double x) {
  double r = std::fmod(x, two_pi);
  if (r < 0.0) r += two_pi;
  return r - pi;
}

}  // namespace

// A selection made in another scope does not count, since its indices refer to that scope's lists.
bool EditorState::selection_live() const { return !selection.empty() && selection.scope == scope; }

// To be run after an edit that can shorten a list. If the selection's turret is gone, the
// selection becomes an empty one in the current scope. Nodes are positions, not indices, and need
// no check.
void EditorState::fix_armour_selection() {
  const auto drawing = drawing_in(std::as_const(design), selection.scope);
  if (!drawing) {
    selection = Selection{scope, {}, {}, {}, {}};
    return;
  }
  std::erase_if(selection.lines, [&](std::size_t i) { return i >= drawing->lines->size(); });
  std::erase_if(selection.arcs, [&](std::size_t i) { return i >= drawing->arcs->size(); });
  std::erase_if(selection.parts, [&](const SelPart& p) { return p.index >= list_size(design, drawing, p.kind); });
}

// Selected nodes come first, then the ends of selected lines and arcs that are not within 1e-4 of
// a point already there. Indices out of range are passed over.
std::vector<Vec2> EditorState::main_points(const Selection& sel) const {
  std::vector<Vec2> out = sel.nodes;
  const auto drawing = drawing_in(design, sel.scope);
  if (!drawing) return out;
  for (const std::size_t i : sel.lines) {
    if (i >= drawing->lines->size()) continue;
    add_unless_near(out, (*drawing->lines)[i].a);
    add_unless_near(out, (*drawing->lines)[i].b);
  }
  for (const std::size_t i : sel.arcs) {
    if (i >= drawing->arcs->size()) continue;
    const sim::StructArc& a = (*drawing->arcs)[i];
    // A full circle has no ends, so it adds no points and is moved through the plan's arcs alone.
    if (a.sweep >= full_turn) continue;
    add_unless_near(out, a.center + Vec2::from_angle(a.start) * a.radius);
    add_unless_near(out, a.center + Vec2::from_angle(a.start + std::min(a.sweep, two_pi)) * a.radius);
  }
  return out;
}

std::optional<Picked> EditorState::sel_part_picked(SelPart p) const {
  switch (p.kind) {
    case SelPart::Kind::Gun:
      // A gun is picked through a mount, so outside a turret scope, or with no mount set, there is
      // nothing to return.
      if (scope.turret && mount) return Picked::gun(*mount, p.index);
      return std::nullopt;
    case SelPart::Kind::Engine: return Picked::of(Picked::Kind::Engine, p.index);
    case SelPart::Kind::Track: return Picked::of(Picked::Kind::Track, p.index);
    case SelPart::Kind::Mount: return Picked::of(Picked::Kind::Mount, p.index);
    case SelPart::Kind::Tank: return Picked::of(Picked::Kind::Tank, p.index);
    case SelPart::Kind::Rack: return Picked::of(Picked::Kind::Rack, p.index);
    case SelPart::Kind::Station: return Picked::of(Picked::Kind::Station, p.index);
    case SelPart::Kind::Arm: return Picked::of(Picked::Kind::Arm, p.index);
    case SelPart::Kind::Rail: return Picked::of(Picked::Kind::Rail, p.index);
    case SelPart::Kind::Door: return Picked::of(Picked::Kind::Door, p.index);
    case SelPart::Kind::Wheel: return Picked::of(Picked::Kind::Wheel, p.index);
    case SelPart::Kind::MedBay: return Picked::of(Picked::Kind::MedBay, p.index);
    case SelPart::Kind::ScrapBin: return Picked::of(Picked::Kind::ScrapBin, p.index);
  }
  return std::nullopt;
}

// First lists what is selected as Moved, then, with symmetry on, adds the twins as Mirrored. The
// flag touches_axis is raised when something lies on the axis or when both halves of a mirrored
// pair are selected; the second half is then already in the plan as Moved and must not be added
// again.
std::optional<Plan> EditorState::selection_plan() const {
  if (!selection_live()) return std::nullopt;
  const auto drawing = drawing_in(design, scope);
  if (!drawing) return std::nullopt;
  const std::vector<sim::StructArc>& arcs = *drawing->arcs;

  Plan plan;
  plan.scope = scope;
  const std::vector<Vec2> main = main_points(selection);
  for (const Vec2& p : main) plan.points.push_back({p, Motion::Moved});
  for (const std::size_t i : selection.arcs)
    if (i < arcs.size()) plan.arcs.push_back({i, Motion::Moved});
  for (const SelPart& p : selection.parts) plan.parts.push_back({p, Motion::Moved});
  if (!symmetry) return plan;

  // A selected (2, 0.7) adds (2, -0.7) as Mirrored, unless that point is selected too. The last
  // test runs over the growing plan, so two selected points with nearly the same image add it
  // once.
  for (const Vec2& p : main) {
    const Vec2 m{p.x, -p.y};
    if (std::fabs(p.y) < axis_tolerance) {
      plan.touches_axis = true;
    } else if (std::any_of(main.begin(), main.end(), [&](Vec2 q) { return within(q, m, 1e-4); })) {
      plan.touches_axis = true;
    } else if (std::none_of(plan.points.begin(), plan.points.end(),
                            [&](const auto& q) { return within(q.first, m, 1e-4); })) {
      plan.points.push_back({m, Motion::Mirrored});
    }
  }

  for (const std::size_t i : selection.arcs) {
    if (i >= arcs.size()) continue;
    const sim::StructArc& a = arcs[i];
    const bool full = a.sweep >= full_turn;
    const double end = a.start + a.sweep;
    // The arc is its own mirror image: its centre is on the axis and its start and end are
    // opposite angles, such as -0.5 and 0.5, which sum to 0. Leaving here also keeps the search
    // below from pairing an arc with itself.
    if (quantise(a.center.y) == quantise(-a.center.y) && (full || std::fabs(norm(a.start + end + pi)) < 1e-6)) {
      plan.touches_axis = true;
      continue;
    }
    for (std::size_t j = 0; j < arcs.size(); ++j) {
      const sim::StructArc& b = arcs[j];
      if (quantise(b.center.x) != quantise(a.center.x) || quantise(b.center.y) != quantise(-a.center.y) ||
          quantise(b.radius) != quantise(a.radius))
        continue;
      const bool b_full = b.sweep >= full_turn;
      // Mirroring swaps an arc's ends, so the twin starts at minus this one's end. An arc from 0.2
      // to 0.7 has a twin that starts at -0.7 with the same sweep of 0.5. For full circles the
      // start angle does not matter.
      const bool twin = (full && b_full) || (!full && !b_full && std::fabs(norm(b.start + end + pi)) < 1e-6 &&
                                             std::fabs(b.sweep - a.sweep) < 1e-6);
      if (!twin) continue;
      if (std::find(selection.arcs.begin(), selection.arcs.end(), j) != selection.arcs.end())
        plan.touches_axis = true;
      else
        plan.arcs.push_back({j, Motion::Mirrored});
      // The first twin found ends the search, so a second arc drawn on top of it is not added.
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
    if (twin->kind == Picked::Kind::Gun) {
      // The twin gun may hang on another mount, but it belongs to this plan only if that mount
      // carries the turret design being edited. The entry then needs just the slot, as the guns
      // are listed per design.
      if (scope.turret && twin->index < design.mounts.size() && design.mounts[twin->index].turret == *scope.turret)
        entry = SelPart{SelPart::Kind::Gun, twin->slot};
    } else if (scope.is_hull()) {
      entry = sel_part_of(part_kind_of(twin->kind), twin->index);
    }
    if (!entry) continue;
    // With both halves selected, each would find the other as its twin; the flag is raised and
    // neither is entered a second time.
    if (std::find(selection.parts.begin(), selection.parts.end(), *entry) != selection.parts.end())
      plan.touches_axis = true;
    else
      plan.parts.push_back({*entry, Motion::Mirrored});
  }
  return plan;
}

}  // namespace client
