// Stage 1: the hull's armour, the door checks, cutting the doorways out of
// the walls, the compiled doors and the solids later stages test against.
// Also whether two points share a compartment.

#include <cmath>
#include <optional>

#include "sim/compiler/compiler.hpp"
#include "sim/compiler/work.hpp"
#include "sim/core/format.hpp"
#include "sim/core/maths.hpp"
#include "sim/fittings/door.hpp"

namespace sim::compiler {

namespace {

// A face without an entry in the material list counts as unpainted, which is material 0.
MaterialId material_of(const Hull& h, FaceId f) {
  return f < h.face_material.size() ? h.face_material[f] : MaterialId{};
}

// How far armour runs from p along dir: crossing after crossing while the
// face beyond is armour, at most 256 of them.
double wall_side(const Hull& h, Vec2 p, Vec2 dir) {
  double sum = 0.0;
  Vec2 at = p;
  // Each ray starts a hair past the last crossing so it does not hit the same edge again. Edges
  // between two painted layers are passed: from the middle of one 10 mm layer through a second,
  // the sum is 5 + 10 = 15 mm.
  for (int k = 0; k < 256; ++k) {
    const auto hit = h.arrangement.raycast(at, dir, 1e-6);
    if (!hit) break;
    sum += hit->t;
    at = hit->point;
    if (material_of(h, hit->face).value == 0) break;
  }
  return sum;
}

// Geometry of one accepted door in the hull's frame: the opening is where the leaf stands when
// closed, the pocket the stretch of wall beside it that it slides into, and slide the unit
// direction from one to the other.
struct DoorCut {
  std::size_t index = 0;  // in the design
  Vec2 centre;
  Vec2 slide;
  double thickness = 0.0;
  std::array<Vec2, 4> opening{};
  std::array<Vec2, 4> pocket{};
  MaterialId material;
  bool outer = false;
};

// Applies the rules in turn, reports the first that fails and returns nothing. Measurements are
// made on the uncut hull, so an earlier door matters only through the overlap test, where the
// earlier of two clashing doors wins.
std::optional<DoorCut> check_door(Work& w, const Hull& first, std::size_t i, std::span<const DoorCut> accepted) {
  const Door& door = w.design.doors[i];
  const Subject subject{Subject::Door{u32(i)}};
  const std::optional<Vec2> at = at_if_finite(door.pos);
  if (auto ok = door.validate(); !ok) {
    w.issue(ok.error(), subject, at, 45);
    return std::nullopt;
  }
  if (first.material_at(door.pos).value == 0) {
    w.issue("the door is not on a wall: place it in painted armour", subject, at, 46);
    return std::nullopt;
  }
  const Vec2 a = Vec2::from_angle(door.angle);
  const Vec2 n{-a.y, a.x};
  // The door's position may lie anywhere within the wall's thickness, so the wall is measured to
  // both sides of it.
  const double t_pos = wall_side(first, door.pos, n);
  const double t_neg = wall_side(first, door.pos, -n);
  const double t = t_pos + t_neg;
  // A door turned across the wall measures along it instead and gets a very large thickness, which
  // this catches.
  if (t > 0.3 || t >= door.width) {
    w.issue("the door must lie along a wall: across it here it would be " + fixed(t * 1000.0, 0) + " mm thick",
            subject, at, 46);
    return std::nullopt;
  }
  // Moves the door to the middle of the wall. With 15 mm on one side and 5 mm on the other, the
  // shift is 5 mm, leaving 10 mm each way.
  const Vec2 m = door.pos + n * ((t_pos - t_neg) / 2.0);
  const double width = door.width;
  // Half a width is needed each way for the opening, and a further full width on one side for the
  // pocket: a 0.6 m door needs 0.3 m each way and 0.9 m on the side it slides to.
  const double f = door::straight_run(first, m, a, t, 1.0, 1.5 * width);
  const double b = door::straight_run(first, m, a, t, -1.0, 1.5 * width);
  if (f < width / 2.0 - 1e-6 || b < width / 2.0 - 1e-6) {
    // Each side counts for no more than half the door. For a 0.6 m door with 0.2 m on one side and
    // 0.9 m on the other, the message says 0.50 m.
    const double run = geom::min_num(f, width / 2.0) + geom::min_num(b, width / 2.0);
    w.issue("the door is wider than the straight stretch of wall here (" + fixed(run, 2) +
                " m of even, straight wall; a door cannot cross a bend, an arc or a change of thickness)",
            subject, at, 47);
    return std::nullopt;
  }
  Vec2 s;
  // With room on both sides the door slides along its own angle, not against it.
  if (f >= 1.5 * width - 1e-6) {
    s = a;
  } else if (b >= 1.5 * width - 1e-6) {
    s = -a;
  } else {
    w.issue("there is no room beside the doorway for the door to slide into: it needs as much straight wall again "
            "on one side",
            subject, at, 47);
    return std::nullopt;
  }
  const Vec2 np{-s.y, s.x};
  DoorCut cut;
  cut.index = i;
  cut.centre = m;
  cut.slide = s;
  cut.thickness = t;
  cut.opening = CompiledDoor::leaf_quad(m, s, width, t);
  const Vec2 half_t = np * (t / 2.0);
  // The pocket starts at the opening's end on the slide side, so this relies on leaf_quad giving
  // that end as corners 1 and 2, on the same sides of the wall as minus and plus half_t.
  cut.pocket = {cut.opening[1], m + s * (1.5 * width) - half_t, m + s * (1.5 * width) + half_t, cut.opening[2]};
  for (const DoorCut& e : accepted) {
    if (overlaps(e.opening, cut.opening) || overlaps(e.opening, cut.pocket) || overlaps(e.pocket, cut.opening) ||
        overlaps(e.pocket, cut.pocket)) {
      w.issue("the door (or the pocket it slides into) overlaps door '" + w.design.doors[e.index].name + "'",
              subject, at, 48);
      return std::nullopt;
    }
  }
  cut.material = first.material_at(m);
  // Probes 2 mm past each surface of the wall. Face 0 is the space outside the drawing, so meeting
  // it on either side makes this an outer door.
  const Vec2 beyond = np * (t / 2.0 + 0.002);
  cut.outer = first.arrangement.locate(m + beyond) == 0 || first.arrangement.locate(m - beyond) == 0;
  return cut;
}

// Gives one point to stand for a whole face when its material and doorway are looked up.
Vec2 quad_mean(const Quad& q) { return (q[0] + q[1] + q[2] + q[3]) * 0.25; }

}  // namespace

namespace {

// Nothing drawn and nothing placed: the page Design > New gives.
bool blank(const Blueprint& d) {
  // Only the drawn and placed items count; a name or a crew number does not stop a design from
  // being blank.
  return d.lines.empty() && d.arcs.empty() && d.paints.empty() && d.turrets.empty() && d.mounts.empty() &&
         d.engines.empty() && d.tracks.empty() && d.tanks.empty() && d.racks.empty() && d.stations.empty() &&
         d.arms.empty() && d.rails.empty() && d.wheels.empty() && d.doors.empty() && d.medbays.empty() &&
         d.scrap_bins.empty();
}

// Some painted face has an area (1e-9 m², below which a fix finds nothing to cut).
bool holds_armour(const Hull& h) {
  double area = 0.0;
  // Starts at 1 to leave out the outside face, and stays within both lists, whose lengths need not
  // agree.
  for (std::size_t f = 1; f < h.arrangement.faces.size() && f < h.face_material.size(); ++f)
    if (h.face_material[f].value != 0) area += h.arrangement.faces[f].net_area;
  return area > 1e-9;
}

}  // namespace

// Compiles the uncut hull, accepts doors one by one against it, redraws the hull with the doorways
// open and builds a leaf for each. The hull, doors and w.solids it sets are what later stages test
// against, so it has to come before them.
void hull_and_doors(Work& w) {
  const Blueprint& d = w.design;
  const auto& materials = d.materials.materials;
  w.first_hull = blueprint::compile_shape(d.lines, d.arcs, d.paints, materials);
  const Hull& first = w.first_hull;

  std::vector<DoorCut> cuts;
  for (std::size_t i = 0; i < d.doors.size(); ++i)
    if (auto cut = check_door(w, first, i, cuts)) cuts.push_back(*cut);

  if (cuts.empty()) {
    w.v.hull = first;
  } else {
    std::vector<StructLine> lines = d.lines;
    for (const DoorCut& c : cuts) {
      const Vec2 np{-c.slide.y, c.slide.x};
      // The two cuts across the wall reach 1 mm past each surface, so that they surely split it:
      // through a 20 mm wall each line is 22 mm long.
      const Vec2 reach = np * (c.thickness / 2.0 + 0.001);
      const double half_w = d.doors[c.index].width / 2.0;
      for (const double side : {-1.0, 1.0}) {
        const Vec2 e = c.centre + c.slide * (side * half_w);
        lines.push_back(StructLine{e - reach, e + reach, 0});
      }
    }
    // Materials are looked up in the uncut hull face by face. The design's paint marks would not
    // do, since a cut wall falls into several faces and a mark lies in one of them.
    Hull cut_hull;
    cut_hull.arrangement = blueprint::build_arrangement(lines, d.arcs);
    const std::size_t faces = cut_hull.arrangement.faces.size();
    cut_hull.face_material.assign(faces, MaterialId{});
    cut_hull.table = d.materials;
    std::vector<std::vector<FaceId>> doorway(cuts.size());
    std::vector<Vec2> reference(faces);
    for (FaceId f = 1; f < faces; ++f) {
      const std::optional<Quad> quad = cut_hull.arrangement.first_quad(f);
      if (!quad) continue;
      reference[f] = quad_mean(*quad);
      const MaterialId mat = first.material_at(reference[f]);
      if (mat.value == 0) continue;
      bool in_doorway = false;
      for (std::size_t k = 0; k < cuts.size() && !in_doorway; ++k) {
        // The cuts run along the ends of the opening, so a wall face lies to one side of them and
        // one point tells which.
        if (geom::point_in_outline(reference[f], cuts[k].opening)) {
          doorway[k].push_back(f);
          in_doorway = true;
        }
      }
      // Faces in a doorway stay unpainted, which is what opens the wall there; their armour goes
      // into the leaf instead.
      if (!in_doorway) cut_hull.face_material[f] = mat;
    }
    w.v.hull = std::move(cut_hull);

    for (std::size_t k = 0; k < cuts.size(); ++k) {
      const DoorCut& c = cuts[k];
      const Door& door = d.doors[c.index];
      const Subject subject{Subject::Door{u32(c.index)}};
      // No face was claimed for this door, so there is nothing to make a leaf from and the door is
      // dropped.
      if (doorway[k].empty()) {
        w.issue("the door is too small to cut out of the wall here", subject, door.pos, 47);
        continue;
      }
      std::vector<StructLine> leaf_lines;
      std::vector<PaintMark> marks;
      // A layered wall gives several faces here, each with its own paint mark, so the leaf keeps
      // the layers. The material comes from the uncut hull because the cut one holds none in the
      // doorway.
      for (const FaceId f : doorway[k]) {
        const Face& face = w.v.hull.arrangement.faces[f];
        const auto ring_lines = [&](const std::vector<Vec2>& ring) {
          for (std::size_t p = 0; p < ring.size(); ++p)
            leaf_lines.push_back(StructLine{ring[p], ring[(p + 1) % ring.size()], 0});
        };
        ring_lines(face.outer);
        for (const auto& hole : face.holes) ring_lines(hole);
        marks.push_back(PaintMark{reference[f], first.material_at(reference[f])});
      }
      CompiledDoor cd;
      cd.hull = blueprint::compile_shape(leaf_lines, {}, marks, materials);
      cd.name = door.name;
      cd.faces = doorway[k];
      // The place in the design, which can differ from the place in w.v.doors once a door has been
      // turned down.
      cd.index = c.index;
      cd.pos = c.centre;
      cd.dir = c.slide;
      cd.width = door.width;
      cd.thickness = c.thickness;
      // The mass is worked out from the finished leaf and must be set before the travel time that
      // depends on it.
      cd.mass = CompiledDoor::leaf_mass(cd.hull);
      cd.travel_time = CompiledDoor::travel_time_for(cd.mass);
      cd.quad = c.opening;
      const Vec2 np{-c.slide.y, c.slide.x};
      const Vec2 beyond = np * (c.thickness / 2.0 + 0.002);
      // The faces just beyond the wall on either side. These ids belong to the cut hull's
      // arrangement and mean nothing in w.first_hull.
      cd.sides = {w.v.hull.arrangement.locate(c.centre + beyond), w.v.hull.arrangement.locate(c.centre - beyond)};
      cd.material = c.material;
      cd.outer = c.outer;
      cd.crew_fit = door.width >= Door::crew_width;
      cd.mode = door.mode;
      if (c.outer)
        w.warning("door '" + door.name + "' is in the outer hull: nobody goes outside yet, so for now it is only a "
                  "weak spot",
                  subject, c.centre, 49);
      w.v.doors.push_back(std::move(cd));
    }
  }

  // The leaves are added to the cut hull's armour, so for stages that test against w.solids a
  // doorway is as closed as the wall around it.
  w.solids = solid_quads(w.v.hull);
  for (const CompiledDoor& door : w.v.doors)
    for (auto& q : solid_quads(door.hull)) w.solids.push_back(q);

  // A design with anything in it whose drawn hull holds no armour has no
  // hull that works: nothing stops a shot at it and nothing carries its
  // parts (corners all put on the axis leave lines that close no face). An
  // empty page is not a design yet.
  if (!blank(d) && !holds_armour(first))
    w.issue("the hull has no armour: its lines close no painted region; draw a closed outline and paint it",
            Subject{Subject::Design{}}, std::nullopt, issue::no_armour);
}

// Tests the straight line from p to q, not whether some way round exists: two points of one room
// with a wall corner between them count as apart.
bool same_compartment(const Vehicle& v, Vec2 p, Vec2 q) {
  if (v.hull.material_at(p).value != 0 || v.hull.material_at(q).value != 0) return false;
  const Vec2 d1 = q - p;
  // Solves for where the line and the edge cross, as fractions t and u along each. From (0, 0) to
  // (2, 0) against an edge from (1, -1) to (1, 1), den is 4 and t and u are both 0.5, so the
  // points are apart. Just touching an end counts as crossing.
  for (const auto& [a, b] : door::boundary_edges(v.hull)) {
    const Vec2 d2 = b - a;
    const double den = geom::cross(d1, d2);
    // Parallel lines have no single crossing and would divide by zero; equal points p and q skip
    // every edge in this way.
    if (std::fabs(den) < 1e-14) continue;
    const Vec2 r = a - p;
    const double t = geom::cross(r, d2) / den;
    const double u = geom::cross(r, d1) / den;
    if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0) return false;
  }
  // A doorway is unpainted in the cut hull, so the doors are asked separately whether one lies
  // between the points.
  return v.doors_across(p, q).empty();
}

}  // namespace sim::compiler
