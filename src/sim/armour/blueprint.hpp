#pragma once
// The armour outline of a design as drawn (straight lines, circular arcs and
// paint marks) and the compiled shape it becomes: the faces the outline
// divides the plane into, each with its material. Hulls, turrets, world
// obstacles and test plates are all compiled the same way.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "sim/core/describe.hpp"
#include "sim/core/function_ref.hpp"
#include "sim/armour/material.hpp"
#include "sim/geom/arrangement.hpp"
#include "sim/geom/geom.hpp"
#include "sim/core/angles.hpp"

namespace sim {

namespace detail {
constexpr bool is_zero_id(const std::uint32_t& id) { return id == 0; }
}  // namespace detail

// A straight armour line, in the frame of its outline (hull or turret).
struct StructLine {
  Vec2 a;               // start point, metres
  Vec2 b;               // end point, metres
  std::uint32_t id = 0; // number within its outline for the sketch; 0 until the editor numbers it

  static constexpr std::string_view type_name = "StructLine";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("a", &StructLine::a), J::field("b", &StructLine::b),
                   J::field("id", &StructLine::id).omit_if(detail::is_zero_id));
  }

  bool operator==(const StructLine&) const = default;
};

// A circular armour arc from `start` turning towards increasing angles.
struct StructArc {
  Vec2 center;           // metres
  double radius = 0.0;   // metres; only a positive finite radius gives a shape
  double start = 0.0;    // radians, angle of the first end
  double sweep = 0.0;    // radians; positive finite to give a shape, a full circle from 2π less 1e-9 up (`whole_circle_from`)
  std::uint32_t id = 0;  // from the same series as the lines' ids; 0 when not numbered

  static constexpr std::string_view type_name = "StructArc";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("center", &StructArc::center), J::field("radius", &StructArc::radius),
                   J::field("start", &StructArc::start), J::field("sweep", &StructArc::sweep),
                   J::field("id", &StructArc::id).omit_if(detail::is_zero_id));
  }

  // Whether the sweep reaches a whole turn (less about 1e-9 so that a turn
  // typed in or computed with rounding still closes).
  bool is_full_circle() const;
  // Tessellation keeping each chord's sagitta near 1e-4 m, no piece over
  // 22.5 degrees and at most 4096 pieces: n + 1 points for an open arc, n for
  // a full circle (its first point not repeated). Empty for a radius or
  // sweep that is not positive and finite, or a start that is not finite.
  std::vector<Vec2> points() const;
  // The n of the tessellation, without computing it: the number of chords.
  std::size_t piece_count() const;
  // The chords joining the points in order, closed for a full circle.
  std::vector<std::pair<Vec2, Vec2>> segments() const;
  // Distance from p to the arc: to its circle within its span, else to the
  // nearer of its ends.
  double distance_to(Vec2 p) const;

  bool operator==(const StructArc&) const = default;
};

// Paints the face of the outline holding `at`.
struct PaintMark {
  Vec2 at;                  // a point of the face to paint, metres
  MaterialId material;  // row of the outline's material table; one past its end paints nothing

  static constexpr std::string_view type_name = "PaintMark";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("at", &PaintMark::at), J::field("material", &PaintMark::material));
  }

  bool operator==(const PaintMark&) const = default;
};

// A compiled armour shape. It has no stored form: it is rebuilt from the
// outline whenever needed and kept by whoever needs it repeatedly.
struct Hull {
  Arrangement arrangement;                // faces of the outline's segments; face 0 is the outside
  std::vector<MaterialId> face_material = std::vector<MaterialId>(1);  // one per face of arrangement; entry 0 is always 0
  MaterialTable table;                    // copy of the materials compiled with; face_material indexes it

  // Material of the face holding p; 0 outside every face.
  MaterialId material_at(Vec2 p) const;

  bool operator==(const Hull&) const = default;
};

// Each armoured face's trapezoids with its material, faces in order.
std::vector<std::pair<Quad, MaterialId>> solid_quads(const Hull& hull);

// The mass of face f's armour, kg: its net area (its holes are faces of
// their own) 2 m tall at its material's density, a material past the table
// weighing as its first row; 0 for the outside and an empty face. The
// design's price weighs its armour by it, and the editor's account of an
// edit; the compiler's mass weighs the same net area quad by quad
// (solid_quads), which it needs for the centre and the inertia.
double face_armour_kg(const Hull& hull, std::size_t face);
// The whole shape's armour, kg: face_armour_kg over its faces.
double armour_kg(const Hull& hull);

// One armour shape placed in the world, as the shot simulator meets it: a
// vehicle's parts, a map's obstacles. Borrows the hull, which outlives it.
struct Target {
  const Hull* hull = nullptr;  // never null in a list a vehicle, a world or a shot hands out
  Pose pose;                   // where the shape stands in the world
};

namespace blueprint {

// The arrangement of every line (in order) followed by every arc's chords
// (arc by arc).
Arrangement build_arrangement(std::span<const StructLine> lines, std::span<const StructArc> arcs);

// Builds the faces and paints them: each mark in order gives the face holding
// its point its material, so the last mark in a face decides it; marks
// outside every face or naming no row of the materials paint nothing.
Hull compile_shape(std::span<const StructLine> lines, std::span<const StructArc> arcs,
                   std::span<const PaintMark> paints, std::span<const Material> materials);

// The polygon (closed, either winding) with every edge pushed outward by
// `distance` and the corners mitred; two edges in line keep the second's
// moved start. An outward corner whose mitre would reach farther than
// mitre_limit times the distance from it (a corner sharper than 60
// degrees) is cut square there, by two corners on the pushed edges: the
// slivers of a circle's trapezoids meet at corners of a degree or two, whose
// mitres reached tens of centimetres along their edges, past the wall the
// cut was meant for.
inline constexpr double mitre_limit = 2.0;
std::vector<Vec2> grown_by(std::span<const Vec2> polygon, double distance);
// grown_by 0.5 mm: the room a carve leaves round its openings.
std::vector<Vec2> inflated(std::span<const Vec2> polygon);

// What a carve cuts along.
// - EveryEdge: every piece of every grown opening's edge that borders
//   armour, so that lines wholly inside the cut stay in the drawing (each
//   opening of a gun slot keeps its own outline in the turret's drawing).
// - Rim: only where armour is cut on one side and kept on the other: the
//   outline of the openings together, drawn as few lines and arcs as stay
//   within 0.2 mm of it, broken where the drawing's own lines and arcs meet
//   it. No line is left inside the cut. Openings that overlap by the
//   hundred (the quads of a turret ring at rest, the shapes a turn sweeps)
//   otherwise leave hundreds of lines and regions in the hole, 1 mm apart
//   and crossing at their 0.3 mm ends, which the player can neither see nor
//   edit. Edges one opening has wholly inside the others, and edges farther
//   than a millimetre from all armour, are never tried. Where the armour
//   inside a stretch of the rim is bounded already by a line or arc drawn
//   outside what the holes must clear (as an earlier cut of the same parts
//   left it), other than one the stretch ends on (the last millimetres of
//   a rim crossing a wall at a slant lie that close to the wall, and the
//   cut stopped short of it), the stretch is left to that boundary and the
//   sliver stays: a cut for a wider range adds only what the wider range
//   takes. Where a sliver so left would still reach what must be cleared,
//   the rim is cut whole instead.
enum class CutAlong { EveryEdge, Rim };

// Cuts openings out of a drawing's armour: each polygon of three or more
// corners, grown by 0.5 mm, gets the cut that `along` says (lines and, along
// the rim, arcs, all id 0, after the existing ones; a cut meeting the
// drawing's lines reaches 0.3 mm past them) and the paint marks are
// rebuilt, one per armoured face outside every opening. Along the rim,
// `room` is how far the holes stand beyond what they must clear (the hulls
// a sweep was grown from by its chord allowance and margin; 0 for holes
// that are the parts themselves): armour a boundary already drawn bounds
// outside what they must clear, 0.05 mm clear of it, is left to that
// boundary. None: all of it is cut. Changes the lines, arcs and marks and
// returns true only when at least 1e-9 m² of armour was removed; existing
// lines and arcs are never changed.
bool carve(std::vector<StructLine>& lines, std::vector<StructArc>& arcs, std::vector<PaintMark>& paints,
           std::span<const std::vector<Vec2>> holes, const MaterialTable& materials,
           CutAlong along = CutAlong::EveryEdge, std::optional<double> room = 0.0);
// The same, for lines, arcs and marks already compiled to `shape` (as
// compile_shape makes it with the design's materials).
bool carve(std::vector<StructLine>& lines, std::vector<StructArc>& arcs, std::vector<PaintMark>& paints,
           std::span<const std::vector<Vec2>> holes, const Hull& shape, CutAlong along = CutAlong::EveryEdge,
           std::optional<double> room = 0.0);

// Paints the face holding `at`: every mark in that face is removed and, unless
// the material is 0 (empty), one mark {at, material} appended. False, with
// the marks unchanged, when `at` lies outside every face.
bool paint_region(std::span<const StructLine> lines, std::span<const StructArc> arcs, std::vector<PaintMark>& marks,
                  Vec2 at, MaterialId material);

// Keeps in each face only its last mark, and drops marks outside every face;
// the survivors keep their order.
void prune_marks(std::span<const StructLine> lines, std::span<const StructArc> arcs, std::vector<PaintMark>& marks);

}  // namespace blueprint

TAVROSEL_JSON_DECLARE(StructLine);
TAVROSEL_JSON_DECLARE(StructArc);
TAVROSEL_JSON_DECLARE(PaintMark);

}  // namespace sim
