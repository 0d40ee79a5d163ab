/*
 * Works out where a door fits in a hull's wall, reflects that result for a mirror twin, names
 * doors and puts the contents of a compartment into words. door_preview finds the nearest wall,
 * measures its thickness and straight run, and then places the centre so that both the opening and
 * the pocket fit. These functions only read what they are given and return values. The EditorState
 * methods at the end are separate: one slides a placed door together with its twin, the other
 * tells which door is selected.
 */
#include "client/editor/doors.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "client/editor/carried.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/names.hpp"
#include "sim/core/maths.hpp"
#include "sim/crew/layout.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/door.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/core/format.hpp"

namespace client {

using sim::Vec2;

namespace doors {

namespace {

constexpr double wall_reach = 0.15;        // m: how far off a wall in the open the pointer still finds it
constexpr double most_thickness = 0.3;     // m: doors go in walls up to this thick
constexpr double wall_margin = 0.003;      // m of straight wall left at each end of door and pocket
constexpr double run_limit = 2.0;          // m: how far a wall's straight run is followed

bool solid_at(const sim::Hull& hull, Vec2 p) { return hull.material_at(p).value != 0; }

// Face 0 is the outside and material 0 is empty; neither counts as armour.
bool solid_face(const sim::Hull& hull, sim::FaceId f) {
  return f != 0 && f < hull.face_material.size() && hull.face_material[f].value != 0;
}

// How far the armour runs from p along the unit v, face by face, until a
// step enters an empty face, the ray meets nothing or 256 steps were taken.
double armour_depth(const sim::Hull& hull, Vec2 p, Vec2 v) {
  double sum = 0.0;
  Vec2 at = p;
  for (int i = 0; i < 256; ++i) {
    const auto hit = hull.arrangement.raycast(at, v, 1e-6);
    if (!hit) break;
    // Added before the face beyond is tested, so the last stretch up to the wall's surface counts.
    // A wall of two layers, 20 mm and 30 mm, measures 50 mm from its outer side.
    sum += hit->t;
    if (!solid_face(hull, hit->face)) break;
    at = hit->point;
  }
  return sum;
}

// The rectangle along `dir` from a to b, `thickness` across.
std::array<Vec2, 4> strip(Vec2 a, Vec2 b, Vec2 dir, double thickness) {
  // dir must be a unit vector, or the strip's thickness would be scaled with it. The corners run
  // counter-clockwise when b lies ahead of a along dir.
  const Vec2 n = Vec2{-dir.y, dir.x} * (thickness / 2.0);
  return {a - n, b - n, b + n, a + n};
}

// The opening is one width centred on the door, and the pocket is the next width on the slide
// side. A 0.6 m door opens from -0.3 to 0.3 m and its pocket reaches from 0.3 to 0.9 m.
std::array<std::array<Vec2, 4>, 2> opening_and_pocket(const DoorPreview& p) {
  const double w = p.width;
  const Vec2 s = p.slide;
  return {strip(p.centre - s * (w / 2.0), p.centre + s * (w / 2.0), s, p.thickness),
          strip(p.centre + s * (w / 2.0), p.centre + s * (1.5 * w), s, p.thickness)};
}

}  // namespace

bool passable(double width) { return width >= sim::Door::crew_width; }

// No result means there is no wall to put a door in. A wall that cannot take this door still gives
// a preview, with the reason in problem.
std::optional<DoorPreview> door_preview(const sim::Hull& hull, Vec2 point, double w, bool snap, double grid_step) {
  const auto walls = sim::door::boundary_edges(hull);
  if (walls.empty()) return std::nullopt;
  std::size_t best = 0;
  double best_d = 0.0;
  for (std::size_t i = 0; i < walls.size(); ++i) {
    const double d = sim::geom::point_segment_distance(point, walls[i].first, walls[i].second);
    if (i == 0 || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  const bool in_armour = solid_at(hull, point);
  // A point inside the armour takes the nearest wall at any distance; only a point in the open has
  // to be within reach.
  if (!in_armour && !(best_d <= wall_reach)) return std::nullopt;
  const auto [a, b] = walls[best];
  const double run = sim::geom::length(b - a);
  // An edge without length has no direction, and the next line would divide by zero.
  if (!(run >= 1e-12)) return std::nullopt;
  const Vec2 along = (b - a) * (1.0 / run);
  const Vec2 n{-along.y, along.x};

  // From the open, the point is moved to the nearest spot on the wall and then 0.1 mm beyond it,
  // away from the pointer, so that the thickness is measured from within the armour.
  Vec2 inside = point;
  if (!in_armour) {
    const double t = std::clamp(sim::geom::dot(point - a, along), 0.0, run);
    const Vec2 foot = a + along * t;
    const double side = sim::geom::dot(point - foot, n);
    inside = foot + n * (side > 0.0 ? -0.0001 : 0.0001);
    if (!solid_at(hull, inside)) return std::nullopt;
  }
  const double up = armour_depth(hull, inside, n), down = armour_depth(hull, inside, -n);
  DoorPreview out;
  out.thickness = up + down;
  // Moves to the middle of the wall: with 0.03 m above and 0.01 m below, the thickness is 0.04 m
  // and q shifts 0.01 m along n, leaving 0.02 m on each side.
  const Vec2 q = inside + n * ((up - down) / 2.0);
  out.angle = sim::maths::atan2(along.y, along.x);
  out.material = hull.material_at(q);
  out.width = w;
  out.passable = passable(w);
  const double back = sim::door::straight_run(hull, q, along, out.thickness, -1.0, run_limit);
  const double ahead = sim::door::straight_run(hull, q, along, out.thickness, 1.0, run_limit);
  // Opening and pocket together take twice the width. With 1 m of straight wall each way this
  // gives 0.994 m.
  out.widest = std::clamp((back + ahead) / 2.0 - 0.006, 0.0, 2.0);

  double wish = 0.0;
  const bool on_axis = std::fabs(along.x) > 0.9999 || std::fabs(along.y) > 0.9999;
  // Only along an axis is the distance along the wall a grid coordinate. On a 0.25 m grid, a
  // centre at 1.10 m is nearest to 1.00 m, so the wish is -0.10 m.
  if (on_axis && snap && grid_step > 0.0) {
    const double v = sim::geom::dot(q, along);
    wish = grid_step * std::round(v / grid_step) - v;
  }

  // Each pair is the lowest and highest offset of the centre from q, and a first above its second
  // means no room. For a 0.6 m door with 1 m of wall each way, a pocket ahead allows -0.697 to
  // 0.097 m and a pocket behind -0.097 to 0.697 m.
  const std::pair<double, double> pocket_ahead{w / 2.0 - back + wall_margin, ahead - 1.5 * w - wall_margin};
  const std::pair<double, double> pocket_behind{1.5 * w - back + wall_margin, ahead - w / 2.0 - wall_margin};
  const auto open = [](const std::pair<double, double>& r) { return r.first <= r.second; };
  // The first reason that applies is the one shown, so thickness is judged before the length of
  // the wall.
  if (out.thickness > most_thickness) {
    out.problem = fmt::format("the wall is {} mm thick here: doors go in walls up to {} mm",
                              sim::fixed(out.thickness * 1000.0, 0), sim::fixed(most_thickness * 1000.0, 0));
  } else if (!(out.thickness < w)) {
    out.problem = fmt::format("a door must be wider than the wall is thick ({} mm)",
                              sim::fixed(out.thickness * 1000.0, 0));
  } else if (!open(pocket_ahead) && !open(pocket_behind)) {
    out.problem = fmt::format(
        "not enough straight wall: a {} m door needs {} m with the pocket it slides into; the widest that "
        "fits here is {} m",
        sim::fixed(w, 2), sim::fixed(2.0 * w, 2), sim::fixed(out.widest, 2));
  }

  // On a wall along an axis the centre's own coordinate comes to whole
  // centimetres, so that a centre snapped to the grid stays on it: rounding
  // the offset instead left a door clicked on the centre line a millimetre
  // off it, where it took a mirror twin on top of itself.
  const double base = on_axis ? sim::geom::dot(q, along) : 0.0;
  // With a problem the offset stays 0 and the preview is shown at q.
  double s = 0.0;
  if (!out.problem) {
    // Takes the allowed offset nearest the wish, then rounds to centimetres only if that stays in
    // range. With base 1.234 and an offset of 0.1, the centre at 1.334 comes to 1.33, an offset of
    // 0.096.
    const auto place = [&](const std::pair<double, double>& r) {
      const double c = std::clamp(wish, r.first, r.second);
      const double cm = std::round((base + c) * 100.0) / 100.0 - base;
      return cm >= r.first && cm <= r.second ? cm : c;
    };
    if (open(pocket_ahead) && open(pocket_behind)) {
      const double first = place(pocket_ahead), second = place(pocket_behind);
      // Takes the side that needs the smaller move from the wish; a tie goes to the pocket ahead.
      s = std::fabs(second - wish) < std::fabs(first - wish) ? second : first;
    } else {
      s = place(open(pocket_ahead) ? pocket_ahead : pocket_behind);
    }
    out.fits = true;
  }
  // The direction follows from the room left at the final centre, not from the range that was
  // chosen: where a pocket fits ahead, the door slides that way. The small tolerance absorbs
  // rounding in the sums.
  out.slide = out.problem || ahead - s >= 1.5 * w - 0.000001 ? along : -along;
  out.centre = q + along * s;
  out.centre = {out.centre.x + 0.0, out.centre.y + 0.0};  // a centre on the axis is +0, never -0
  return out;
}

std::optional<DoorPreview> twin_preview(const DoorPreview& p) {
  // A door within half a millimetre of the centre line is its own mirror image.
  if (std::fabs(p.centre.y) < 0.0005) return std::nullopt;
  DoorPreview twin = p;
  twin.centre = {p.centre.x, -p.centre.y};
  twin.angle = wrap_angle(-p.angle);
  twin.slide = {p.slide.x, -p.slide.y};
  const auto mine = opening_and_pocket(p), theirs = opening_and_pocket(twin);
  for (const auto& x : mine)
    for (const auto& y : theirs)
      if (sim::geom::convex_separation(x, y) < -0.000001) {
        twin.problem = "its mirror twin would overlap it: no twin is placed";
        twin.fits = false;
        return twin;
      }
  return twin;
}

std::string fresh_door_name(std::span<const sim::Door> doors, std::size_t count, bool crew) {
  return names::fresh(crew ? "door" : "hatch", count + 1, [&](const std::string& name) {
    return std::ranges::any_of(doors, [&](const sim::Door& d) { return d.name == name; });
  });
}

std::string compartment_words(const sim::Vehicle& v, const sim::Blueprint& d, std::size_t face) {
  if (face == 0) return "the outside";
  const sim::Arrangement& arrangement = v.hull.arrangement;
  const auto in_face = [&](Vec2 p) { return arrangement.locate(p) == face; };
  std::vector<std::string> words;
  // Crew roles are said once however many stations hold them, while engines, racks, tanks and arms
  // are listed one by one under their names.
  const auto once = [&](std::string word) {
    if (std::ranges::find(words, word) == words.end()) words.push_back(std::move(word));
  };
  const auto role_word = [](const sim::CrewRole& role) -> std::string {
    // The numbers are positions in the role's variant, so reordering its alternatives would change
    // these words without a compile error.
    switch (role.value.index()) {
      case 0: return "the driver";
      case 1: return "a gunner";
      case 2: return "a loader";
      case 3: return "the commander";
      default: return "a spare";
    }
  };
  // A design without stations of its own is described by the crew layout worked out for the
  // vehicle.
  if (!d.stations.empty()) {
    for (std::size_t i = 0; i < d.stations.size(); ++i) {
      const Vec2 at = carried::station_placed(d, i).value_or(d.stations[i].pos);
      if (in_face(at)) once(role_word(d.stations[i].role));
    }
  } else {
    for (const sim::LayoutStation& s : sim::crew::layout(v).stations)
      if (in_face(s.pos)) once(role_word(s.role));
  }
  for (const sim::Engine& e : v.engines)
    if (in_face(e.pos)) words.push_back(fmt::format("'{}'", e.name));
  for (const sim::CompiledRack& r : v.racks)
    if (in_face(r.rack.pos)) words.push_back(fmt::format("'{}'", r.rack.name));
  for (const sim::FuelTank& t : v.tanks)
    if (in_face(t.pos)) words.push_back(fmt::format("'{}'", t.name));
  for (const sim::LoaderArm& a : v.arms)
    if (in_face(a.pos)) words.push_back(fmt::format("arm '{}'", a.name));
  if (words.empty()) {
    const double area = face < arrangement.faces.size() ? arrangement.faces[face].net_area : 0.0;
    return fmt::format("an empty compartment ({} m\u00B2)", sim::fixed(area, 1));
  }
  if (words.size() == 1) return words.front();
  // Three entries read "the driver, a gunner and a spare".
  std::string head;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (i > 0) head += ", ";
    head += words[i];
  }
  return fmt::format("{} and {}", head, words.back());
}

}  // namespace doors

// ---- Doors of the design --------------------------------------------------------------------

void EditorState::slide_door(std::size_t index, double distance) {
  if (index >= design.doors.size()) return;
  sim::Blueprint copy = design;
  sim::Door& door = copy.doors[index];
  const Vec2 was = door.pos;
  // The twin is looked up by the door's old position, before it moves. A door on the axis has
  // none.
  std::optional<std::size_t> twin;
  if (symmetry && std::fabs(was.y) >= axis_tolerance)
    for (std::size_t j = 0; j < copy.doors.size() && !twin; ++j)
      if (j != index && sim::geom::length(copy.doors[j].pos - Vec2{was.x, -was.y}) < 0.0001) twin = j;
  door.pos = was + Vec2{sim::maths::cos(door.angle), sim::maths::sin(door.angle)} * distance;
  // The twin is set to the mirrored position rather than moved by the distance, so the pair stays
  // exactly symmetric.
  if (twin) copy.doors[*twin].pos = {door.pos.x, -door.pos.y};
  apply_edit(std::move(copy));
}

std::optional<std::size_t> EditorState::selected_door() const {
  // A selected station or a live selection comes before a picked door.
  if (selected_station() || selection_live()) return std::nullopt;
  if (part && part->first == FittingKind::Door && part->second < design.doors.size()) return part->second;
  return std::nullopt;
}

}  // namespace client
