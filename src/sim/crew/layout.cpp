// Building a crew layout: the hull floor plan first, the open plan (walking
// anywhere inside the vehicle's convex outline) when the first is poor, and
// the better of the two kept.

#include "sim/crew/layout.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "sim/compiler/compiler.hpp"
#include "sim/core/format.hpp"
#include "sim/core/maths.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/nav/convex_hull.hpp"
#include "sim/nav/floors.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {
using geom::length;

namespace crew {

// The two branches meet at 120 kg, where both give 0.2; 30 kg gives 0.5. A negative or NaN load
// counts as 0 and gives 1. The lower bound of 0.05 takes over above 30720 kg.
double carry_speed(double kg) {
  if (!(kg > 0.0)) kg = 0.0;
  double v = kg <= 120.0 ? 1.0 / (1.0 + kg / 30.0) : 0.2 * maths::pow(120.0 / kg, 0.25);
  return v < 0.05 ? 0.05 : v;
}

namespace {

// A mount outside the list is named by its number counted from 1. The sum is done in 64 bits so
// that the largest 32-bit index does not wrap to 0.
std::string mount_text(const Vehicle& v, std::uint32_t m) {
  if (m < v.mounts.size()) return "'" + v.mounts[m].name + "'";
  return "mount " + std::to_string(std::uint64_t{m} + 1);
}

}  // namespace

std::string describe(const CrewRole& role, const Vehicle& v) {
  struct Visit {
    const Vehicle& v;
    std::string operator()(const CrewRole::Driver&) const { return "driver"; }
    std::string operator()(const CrewRole::Commander&) const { return "commander"; }
    std::string operator()(const CrewRole::Spare&) const { return "spare"; }
    std::string operator()(const CrewRole::Gunner& g) const { return "gunner of " + mount_text(v, g.mount); }
    std::string operator()(const CrewRole::Loader& l) const {
      // Worded as the gunner of the same mount is; the gun is named only
      // where the mount has several to load.
      if (l.mount < v.mounts.size() && v.mounts[l.mount].guns.size() == 1 && l.gun == 0)
        return "loader of " + mount_text(v, l.mount);
      // l.gun counts within the mount, so it must go through the mount's guns list to become the
      // vehicle gun that gun_name takes.
      if (l.mount < v.mounts.size() && l.gun < v.mounts[l.mount].guns.size())
        return "loader of the " + v.gun_name(v.mounts[l.mount].guns[l.gun]);
      return "loader of gun " + std::to_string(std::uint64_t{l.gun} + 1) + " of " + mount_text(v, l.mount);
    }
  };
  return std::visit(Visit{v}, role.value);
}

// A point within 0.08 m of a floor cell is kept exactly; one within 1.5 m moves to the centre of
// the nearest cell. Farther off it comes back unchanged, so the result may still lie off the
// floor.
Vec2 seat_on(const NavGrid& grid, Vec2 p) {
  if (grid.nearest_floor(p, 0.08) != nav::NO_CELL) return p;
  std::size_t c = grid.nearest_floor(p, 1.5);
  return c != nav::NO_CELL ? grid.centre(c) : p;
}

const CrewLayout& layout(const Vehicle& v) { return v.crew_layout(&CrewLayout::build); }

}  // namespace crew

Vec2 CrewLayout::spare_spot(const Vehicle& v, std::size_t k) const {
  // Members beyond the number of spots share them: with eight spots, k = 9 stands at spot 1.
  if (!spare_spots.empty()) return spare_spots[k % spare_spots.size()];
  for (std::uint32_t s : order)
    if (s < stations.size()) return stations[s].pos;
  return geom::box_centre(v.outline);
}

// s must be a valid station index, as it is not checked. The id stays at its default of 0,
// although ids have to be unique within a unit. Aboard a turret, pos still holds the vehicle-frame
// place beside the local one.
CrewMember CrewLayout::seated(std::uint32_t s) const {
  CrewMember m;
  const LayoutStation& seat = stations[s];
  m.station = s;
  m.role = seat.role;
  m.pos = seat.pos;
  if (seat.turret) {
    m.aboard = Aboard{*seat.turret, seat.local};
    m.goal = crew::Goal{*m.aboard};
  } else {
    m.goal = crew::Goal{crew::Goal::Point{seat.pos}};
  }
  return m;
}

std::size_t CrewLayout::serious_warnings() const {
  return static_cast<std::size_t>(std::count_if(warnings.begin(), warnings.end(), [](const CrewWarning& w) {
    return w.issue.kind == 23 || w.issue.kind == 24;
  }));
}

namespace {

bool is_door_face(const Vehicle& v, FaceId f) {
  for (const CompiledDoor& d : v.doors)
    if (std::find(d.faces.begin(), d.faces.end(), f) != d.faces.end()) return true;
  return false;
}

// A face without a material entry counts as material 0, which is empty space.
MaterialId material_of(const Hull& h, FaceId f) { return f < h.face_material.size() ? h.face_material[f] : 0; }

// Face 0 is the exterior. It has material 0 like an empty face inside the hull, so it must be
// ruled out by its number.
bool is_floor_face(const Hull& h, FaceId f) { return f != 0 && material_of(h, f) == 0; }

// Keeps the order of the vehicle's doors, so that a door has the same index in the plan as in
// v.doors.
std::vector<FloorDoor> plan_doors(const Vehicle& v) {
  std::vector<FloorDoor> out;
  for (const CompiledDoor& d : v.doors) out.push_back({nav::Polygon(d.quad.begin(), d.quad.end()), d.crew_fit});
  return out;
}

std::vector<nav::Polygon> recoil_outlines(const Vehicle& v, std::span<const bool> crewed) {
  std::vector<nav::Polygon> out;
  for (auto& [outline, kind] : crew::tagged_solids(v, crewed))
    if (kind == crew::SolidKind::Recoil) out.push_back(std::move(outline));
  return out;
}

// The exterior and every empty face joined to it without crossing a door face.
// The faces reached from the exterior by a walk across the edges between
// two such faces, each face visited once.
std::vector<bool> outside_faces(const Vehicle& v, const std::vector<bool>& door_face) {
  const Hull& h = v.hull;
  const std::size_t faces = h.arrangement.faces.size();
  std::vector<bool> out(faces, false);
  if (faces == 0) return out;
  // The neighbours are gathered in one pass over the edges, so the walk below need not search all
  // edges again for each face.
  std::vector<std::vector<FaceId>> across(faces);
  for (const Edge& e : h.arrangement.edges) {
    if (e.left >= faces || e.right >= faces) continue;
    if (material_of(h, e.left) != 0 || material_of(h, e.right) != 0) continue;
    // An edge touching a door face is never crossed. A cabin whose only way out is a door
    // therefore stays inside, and the door face itself is not marked either.
    if (door_face[e.left] || door_face[e.right]) continue;
    across[e.left].push_back(e.right);
    across[e.right].push_back(e.left);
  }
  std::vector<FaceId> open{0};
  out[0] = true;
  while (!open.empty()) {
    const FaceId f = open.back();
    open.pop_back();
    for (const FaceId g : across[f])
      if (!out[g]) {
        // Marked when pushed rather than when popped, so a face reached over several edges enters
        // the stack once.
        out[g] = true;
        open.push_back(g);
      }
  }
  return out;
}

// The cells on the grid of hull stations within 0.15 m.
std::size_t floor_cell(const NavGrid& g, Vec2 p) { return g.nearest_floor(p, 0.15); }

bool exposed(const NavGrid& g, std::size_t c) {
  return c < g.flags.size() && (g.flags[c] & NavGrid::FLAG_OPEN) != 0;
}

// NO_CELL has to be ruled out first, since the other two tests use c as a cell index.
bool in_exposed_piece(const NavGrid& g, std::size_t c) { return c != nav::NO_CELL && g.is_floor(c) && exposed(g, c); }

}  // namespace

// Builds and finishes the hull plan first, because its stations and warnings tell whether the open
// plan is worth trying. The open layout is then placed, compared with the first, trimmed of
// exposed pieces nobody uses and finished last. Each early return hands back the first layout, so
// that one must be complete before any of the tests.
CrewLayout CrewLayout::build(const Vehicle& v) {
  const Hull& h = v.hull;
  const std::size_t face_count = h.arrangement.faces.size();
  std::vector<TurretFloor> turret_floors;
  for (std::size_t m = 0; m < v.mounts.size(); ++m)
    if (auto f = TurretFloor::build(v, m)) turret_floors.push_back(std::move(*f));
  // A plain array, since a std::span<const bool> cannot view the packed bits of a
  // std::vector<bool>. make_unique starts it all false.
  auto crewed_store = std::make_unique<bool[]>(v.mounts.size());
  for (const auto& [d, s] : v.stations) {
    if (!s.mount) continue;
    // Only a design station riding the mount makes its floor crewed. The flag goes both to the
    // floor and to the array by mount that the solids are built from.
    for (TurretFloor& f : turret_floors)
      if (f.mount == *s.mount) {
        f.crewed = true;
        if (f.mount < v.mounts.size()) crewed_store[f.mount] = true;
        break;
      }
  }
  std::span<const bool> crewed(crewed_store.get(), v.mounts.size());

  std::vector<bool> door_face(face_count, false);
  for (FaceId f = 0; f < face_count; ++f) door_face[f] = is_door_face(v, f);
  std::vector<bool> outside = outside_faces(v, door_face);

  // The hull floor plan.
  FloorPlan plan;
  if (face_count >= 2)
    for (FaceId f = 1; f < face_count; ++f)
      if (is_floor_face(h, f))
        for (const Quad& q : h.arrangement.fill_quads(f)) plan.floors.push_back(q);
  // A wall runs where exactly one side is floor; an edge between two floor faces stays open to
  // walk across.
  for (const Edge& e : h.arrangement.edges)
    if (is_floor_face(h, e.left) != is_floor_face(h, e.right)) plan.walls.push_back({e.a, e.b});
  plan.solids = crew::floor_solids(v, crewed);
  plan.doors = plan_doors(v);
  plan.hazards = recoil_outlines(v, crewed);
  // Copied before the plan is moved into the grid, because the open plan needs the same floors,
  // doors and hazards.
  const std::vector<nav::Quad> floors = plan.floors;
  const std::vector<FloorDoor> doors = plan.doors;
  const std::vector<nav::Polygon> hazards = plan.hazards;

  CrewLayout first;
  first.hull = NavGrid::build(std::move(plan));
  first.outside = outside;
  first.floors = turret_floors;
  first.place_stations(v);
  first.finish(v);

  const bool has_design = !v.stations.empty();
  bool trouble = false;
  // A design is judged by whether its own stations found floor; automatic placement, having no
  // such stations, is judged by its serious warnings.
  if (has_design)
    trouble = std::any_of(first.stations.begin(), first.stations.end(),
                          [](const LayoutStation& s) { return s.design && !s.on_floor; });
  else
    trouble = first.serious_warnings() > 0;
  const bool unfloored = first.hull.piece_count == 0;
  // Entry 0 is the exterior and always true, so it is skipped. What remains is an empty face
  // inside the arrangement that joins the outside without a door between. The test for an empty
  // vector keeps the start from passing the end.
  const bool leaky = std::any_of(outside.begin() + (outside.empty() ? 0 : 1), outside.end(), [](bool b) { return b; });
  if (!leaky && !trouble && !unfloored) return first;

  // The convex outline.
  std::vector<Vec2> points;
  for (const Edge& e : h.arrangement.edges)
    if (material_of(h, e.left) != 0 || material_of(h, e.right) != 0) {
      points.push_back(e.a);
      points.push_back(e.b);
    }
  const auto tagged = crew::tagged_solids(v, crewed);
  // Running gear and barrels would stretch the outline far beyond the body, so they give no points
  // here, though they still block walking as solids below.
  for (const auto& [outline, kind] : tagged)
    if (kind != crew::SolidKind::RunningGear && kind != crew::SolidKind::Barrel)
      points.insert(points.end(), outline.begin(), outline.end());
  for (const CompiledRail& r : v.rails) points.insert(points.end(), r.rail.points.begin(), r.rail.points.end());
  // A track that touches no hull (a twin mirrored off the hull's side)
  // makes no deck: it would spread the open floor over ground no armour
  // covers, and the crew would be placed on it.
  const std::vector<bool> apart = compiler::tracks_apart(v);
  std::vector<const Track*> beside;
  for (std::size_t i = 0; i < v.tracks.size(); ++i)
    if (!apart[i]) beside.push_back(&v.tracks[i]);
  Vec2 centre;
  if (!points.empty()) {
    // A corner shared by several edges is counted once for each, so this is a weighted mean. It
    // only has to tell the near side of a track from the far one, and it is fixed before the
    // tracks add their points.
    for (Vec2 p : points) centre += p;
    centre = centre * (1.0 / static_cast<double>(points.size()));
  } else if (!beside.empty()) {
    for (const Track* t : beside) centre += (t->a + t->b) * 0.5;
    centre = centre * (1.0 / static_cast<double>(beside.size()));
  }
  for (const Track* t : beside) {
    auto c = t->outline();
    Vec2 m01 = (c[0] + c[1]) * 0.5, m23 = (c[2] + c[3]) * 0.5;
    // Only the track side nearer the centre joins the outline: with side middles at 1.2 m and 1.7
    // m, the first pair of corners is taken. The far side would spread the deck over the track
    // itself.
    if (length(m01 - centre) <= length(m23 - centre)) {
      points.push_back(c[0]);
      points.push_back(c[1]);
    } else {
      points.push_back(c[2]);
      points.push_back(c[3]);
    }
  }
  std::vector<Vec2> outline = nav::convex_hull(points);
  // Fewer than three corners enclose no area, so there is no deck to build.
  if (outline.size() < 3) return first;

  // The open plan.
  FloorPlan open;
  open.floors = floors;
  open.walls = door::boundary_edges(h);
  // The modulo closes the ring: with four corners, the last wall runs from corner 3 back to corner
  // 0.
  for (std::size_t i = 0; i < outline.size(); ++i) open.walls.push_back({outline[i], outline[(i + 1) % outline.size()]});
  // An outer door gets walls where its faces meet outside empty faces, which keeps the door a
  // barrier between the inside and the open deck. Edges between two faces of the same door are
  // left out, or the doorway would be walled across.
  for (const CompiledDoor& d : v.doors) {
    if (!d.outer) continue;
    auto of_door = [&](FaceId f) { return std::find(d.faces.begin(), d.faces.end(), f) != d.faces.end(); };
    auto open_out = [&](FaceId f) { return f < face_count && material_of(h, f) == 0 && outside[f] && !of_door(f); };
    for (const Edge& e : h.arrangement.edges)
      if ((of_door(e.left) && open_out(e.right)) || (of_door(e.right) && open_out(e.left)))
        open.walls.push_back({e.a, e.b});
  }
  // Recoil outlines are not solids: they helped to shape the outline and are passed on as hazards
  // instead.
  for (const auto& [o, kind] : tagged)
    if (kind == crew::SolidKind::Solid || kind == crew::SolidKind::RunningGear || kind == crew::SolidKind::Barrel)
      open.solids.push_back(o);
  open.doors = doors;
  open.outline = outline;
  for (FaceId f = 1; f < face_count; ++f)
    if (material_of(h, f) != 0)
      for (const Quad& q : h.arrangement.fill_quads(f)) open.cuts.push_back(q);
  std::vector<bool> touches_exterior(face_count, false);
  for (const Edge& e : h.arrangement.edges) {
    if (e.left == 0 && e.right < face_count) touches_exterior[e.right] = true;
    if (e.right == 0 && e.left < face_count) touches_exterior[e.left] = true;
  }
  // An exit is an empty face other than a door that shares an edge with the exterior itself; being
  // joined to it through other faces is not enough.
  for (FaceId f = 1; f < face_count; ++f)
    if (is_floor_face(h, f) && !door_face[f] && touches_exterior[f])
      for (const Quad& q : h.arrangement.fill_quads(f)) open.exits.push_back(q);
  open.hazards = hazards;

  NavGrid grid = NavGrid::build(std::move(open));
  bool any_exposed = false;
  for (std::size_t c = 0; c < grid.size() && !any_exposed; ++c) any_exposed = in_exposed_piece(grid, c);
  // Without a single exposed floor cell the open plan offers no deck to stand on, so the first
  // layout stands.
  if (!any_exposed) return first;

  CrewLayout second;
  second.hull = std::move(grid);
  second.outline = outline;
  second.outside = outside;
  second.open = true;
  second.floors = turret_floors;
  // Placed but not finished yet: the rooms may still be relabelled below, and finish derives its
  // lists from them.
  second.place_stations(v);

  auto hull_stations = [](const CrewLayout& l) {
    std::vector<const LayoutStation*> out;
    for (const LayoutStation& s : l.stations)
      if (!s.turret) out.push_back(&s);
    return out;
  };
  // These are pointers into second.stations, so that vector must not change while they are in use.
  const auto second_hull = hull_stations(second);
  bool improves = false;
  // With a design, the open plan improves things when a hull station stands on an exposed cell and
  // had no floor in the first plan. Without one, any hull station on an exposed cell will do, but
  // only if the first layout has serious warnings.
  if (has_design || first.serious_warnings() > 0)
    for (const LayoutStation* s : second_hull) {
      std::size_t c = floor_cell(second.hull, s->pos);
      if (!in_exposed_piece(second.hull, c)) continue;
      if (has_design && floor_cell(first.hull, s->pos) != nav::NO_CELL) continue;
      improves = true;
      break;
    }
  bool escapes = false;
  for (const LayoutStation* s : hull_stations(first)) {
    FaceId f = h.arrangement.locate(s->pos);
    // Only a station in an empty face joined to the exterior counts; one outside the arrangement
    // or in a closed room says nothing about getting out.
    if (f == 0 || f >= outside.size() || !outside[f]) continue;
    std::size_t c = floor_cell(second.hull, s->pos);
    if (c == nav::NO_CELL) continue;
    std::size_t starts[1] = {c};
    if (second.hull.walks_out_from(starts)) {
      escapes = true;
      break;
    }
  }
  bool decisive = true;
  // A first plan with no floor at all skips these tests, and the open plan is taken outright.
  if (!unfloored) {
    const bool opens = second.hull.opens_hull();
    if (!escapes && !opens && !improves) return first;
    // When improvement is the only gain and there is no design, it does not settle the matter, and
    // the warnings of both layouts are compared at the end.
    decisive = has_design || escapes || opens;
  }

  // Without stations no piece would be claimed and all the exposed ones would be masked out, so
  // the trimming is skipped.
  if (!second.stations.empty()) {
    std::vector<bool> kept(second.hull.piece_count, false);
    for (const LayoutStation* s : second_hull) {
      std::size_t c = floor_cell(second.hull, s->pos);
      if (c != nav::NO_CELL && second.hull.piece[c] < kept.size()) kept[second.hull.piece[c]] = true;
    }
    for (const TurretFloor& f : second.floors) {
      if (!f.crewed || f.mount >= v.mounts.size()) continue;
      // Crossings are taken with the turret at its rest angle, so hull pieces that the crew of a
      // turret can step onto from there are kept even with no hull station on them.
      const Pose rest{v.mounts[f.mount].pivot, v.mounts[f.mount].traverse.centre};
      for (const auto& [turret_cell, hull_cell] : nav::crossings(f, second.hull, rest))
        if (hull_cell < second.hull.piece.size() && second.hull.piece[hull_cell] < kept.size())
          kept[second.hull.piece[hull_cell]] = true;
    }
    std::vector<bool> piece_exposed(second.hull.piece_count, false);
    for (std::size_t c = 0; c < second.hull.size(); ++c)
      if (in_exposed_piece(second.hull, c) && second.hull.piece[c] < piece_exposed.size())
        piece_exposed[second.hull.piece[c]] = true;
    std::vector<std::uint8_t> mask(second.hull.size(), 0);
    for (std::size_t c = 0; c < second.hull.size(); ++c) {
      std::uint32_t p = second.hull.piece[c];
      // Leaves out only exposed pieces that nobody uses. With piece 0 exposed and manned, piece 1
      // exposed and empty and piece 2 enclosed, the cells get 1, 0 and 1.
      if (p < kept.size() && (kept[p] || !piece_exposed[p])) mask[c] = 1;
    }
    // The old room data is cleared so that labelling under the mask starts afresh.
    second.hull.room.clear();
    second.hull.door_rooms.clear();
    second.hull.room_count = 0;
    second.hull.label(mask, v.doors.size());
  }
  // Must follow the relabelling, since the room lists are built from the labels, and must precede
  // the comparison, which needs the warnings.
  second.finish(v);
  if (decisive) return second;
  // A tie keeps the first layout; the open plan has to show strictly fewer serious warnings.
  return second.serious_warnings() < first.serious_warnings() ? second : first;
}

}  // namespace sim
