/*
 * Turns drawn lines, arcs and paint marks into painted faces, and works out arc geometry and
 * armour mass. Arcs become chords first; lines and chords then go together through
 * build_arrangement, and paint lands by locating each mark's point among the resulting faces. Face
 * 0 is the outside and never takes paint, so the loops over faces start at 1. Face indices mean
 * something only within the arrangement that produced them, so paint_region and prune_marks build
 * one from the drawing and locate the marks in that same one.
 */
#include "sim/armour/blueprint.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>
#include <numbers>

#include "sim/core/maths.hpp"
#include "sim/core/angles.hpp"

namespace sim {

namespace {

constexpr double whole_turn = sim::two_pi;
// A whole turn less about 1e-9: a sweep this large closes the circle.
constexpr double full_circle_sweep = sim::whole_circle_from;
constexpr double max_piece_angle = std::numbers::pi / 8.0;
constexpr double max_pieces = 4096.0;

// The angle a chord may span with a sagitta of 1e-4 m; a third of a turn for
// arcs so small that no chord could keep to that.
double chord_step(double radius) {
  // A chord spanning angle a has sagitta r(1 - cos(a/2)), solved here for a. At r = 1 m the step
  // is about 0.0283 rad, so a full circle takes 223 chords. Below roughly 5 mm of radius the step
  // exceeds 22.5 degrees and piece_count's angle cap decides instead.
  if (radius > 1e-4) return 2.0 * maths::acos(1.0 + (-1e-4 / radius));
  return (2.0 * std::numbers::pi / 3.0);
}

}  // namespace

std::vector<std::pair<Quad, MaterialId>> solid_quads(const Hull& hull) {
  std::vector<std::pair<Quad, MaterialId>> out;
  const auto& faces = hull.arrangement.faces;
  for (std::size_t i = 1; i < faces.size(); ++i) {
    // A face without an entry in face_material counts as empty instead of reading past the end.
    const MaterialId material = i < hull.face_material.size() ? hull.face_material[i] : MaterialId{};
    if (material.value == 0) continue;
    for (const Quad& q : hull.arrangement.fill_quads(i)) out.emplace_back(q, material);
  }
  return out;
}

double face_armour_kg(const Hull& hull, std::size_t face) {
  const auto& faces = hull.arrangement.faces;
  if (face == 0 || face >= faces.size() || face >= hull.face_material.size()) return 0.0;
  const auto& table = hull.table.materials;
  const std::uint16_t m = hull.face_material[face].value;
  // Material 0 has to leave before the lookup, since row 0 is also the fallback for materials past
  // the table. An empty table has no row to fall back on.
  if (m == 0 || table.empty()) return 0.0;
  // A material past the table weighs as its first row, as the mass does.
  const double area = faces[face].net_area;
  // Doubling the area gives the volume of a 2 m tall wall: 0.5 m² at density 7800 weighs 7800 kg.
  return (area + area) * table[m < table.size() ? m : 0].density;
}

double armour_kg(const Hull& hull) {
  double kg = 0.0;
  for (std::size_t f = 1; f < hull.arrangement.faces.size(); ++f) kg += face_armour_kg(hull, f);
  return kg;
}

bool StructArc::is_full_circle() const { return sweep >= full_circle_sweep; }

std::size_t StructArc::piece_count() const {
  // Written as a negated conjunction so that NaN, which fails every comparison, also ends here
  // with 0 pieces.
  if (!(radius > 0.0 && std::isfinite(radius) && sweep > 0.0 && std::isfinite(sweep) && std::isfinite(start)))
    return 0;
  const double step = chord_step(radius);
  const double m = std::min(sweep, whole_turn);
  // Held as floating values until clamped: a radius so large that the step
  // rounds to 0 gives an infinite quotient, which the 4096 limit then caps.
  const double k = is_full_circle() ? 3.0 : 1.0;
  return static_cast<std::size_t>(
      std::min(std::max(std::max(std::ceil(m / step), std::ceil(m / max_piece_angle)), k), max_pieces));
}

std::vector<Vec2> StructArc::points() const {
  const std::size_t n = piece_count();
  if (n == 0) return {};
  const bool full = is_full_circle();
  const double m = std::min(sweep, whole_turn);
  const auto pieces = static_cast<double>(n);
  // An open arc of 4 chords needs 5 points; a closed one of 16 needs 16, as segments() adds the
  // chord from the last back to the first.
  const std::size_t count = full ? n : n + 1;

  std::vector<Vec2> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double v = (static_cast<double>(i) * m) / pieces + start;
    out.push_back({maths::cos(v) * radius + center.x, maths::sin(v) * radius + center.y});
  }
  return out;
}

std::vector<std::pair<Vec2, Vec2>> StructArc::segments() const {
  const std::vector<Vec2> p = points();
  std::vector<std::pair<Vec2, Vec2>> out;
  if (p.size() < 2) return out;
  out.reserve(p.size());
  for (std::size_t i = 0; i + 1 < p.size(); ++i) out.emplace_back(p[i], p[i + 1]);
  if (is_full_circle() && p.size() > 2) out.emplace_back(p.back(), p.front());
  return out;
}

double StructArc::distance_to(Vec2 p) const {
  const Vec2 d{p.x - center.x, p.y - center.y};
  bool in_span = is_full_circle();
  if (!in_span) {
    // fmod keeps the sign of its dividend, hence the added turn below. With start 3.0 and p at
    // angle -3.0 the difference is -6.0, which becomes 0.283, inside a sweep of 0.5.
    double rho = std::fmod(maths::atan2(d.y, d.x) - start, whole_turn);
    if (rho < 0.0) rho += whole_turn;
    in_span = sweep >= rho;
  }
  const double r = std::sqrt(d.x * d.x + d.y * d.y);
  // At the centre the direction of p means nothing, so it falls through to the ends, which lie one
  // radius away, the same as the circle.
  if (in_span && r > 1e-12) return std::fabs(r - radius);
  const double e = start + std::min(sweep, whole_turn);
  const Vec2 first{center.x + radius * maths::cos(start), center.y + radius * maths::sin(start)};
  const Vec2 last{center.x + radius * maths::cos(e), center.y + radius * maths::sin(e)};
  const auto dist = [&](Vec2 q) { return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y)); };
  return std::min(dist(first), dist(last));
}

MaterialId Hull::material_at(Vec2 p) const {
  const FaceId face = arrangement.locate(p);
  return face < face_material.size() ? face_material[face] : MaterialId{0};
}

namespace blueprint {

namespace {

std::vector<std::pair<Vec2, Vec2>> segments_of(std::span<const StructLine> lines, std::span<const StructArc> arcs) {
  std::vector<std::pair<Vec2, Vec2>> segments;
  segments.reserve(lines.size());
  for (const StructLine& l : lines) segments.emplace_back(l.a, l.b);
  for (const StructArc& a : arcs) {
    // An arc that gives no shape yields no chords and simply adds nothing.
    const auto chords = a.segments();
    segments.insert(segments.end(), chords.begin(), chords.end());
  }
  return segments;
}

}  // namespace

Arrangement build_arrangement(std::span<const StructLine> lines, std::span<const StructArc> arcs) {
  return Arrangement::build(segments_of(lines, arcs));
}

Hull compile_shape(std::span<const StructLine> lines, std::span<const StructArc> arcs,
                   std::span<const PaintMark> paints, std::span<const Material> materials) {
  Hull hull;
  hull.arrangement = build_arrangement(lines, arcs);
  hull.face_material.assign(hull.arrangement.faces.size(), MaterialId{0});
  for (const PaintMark& mark : paints) {
    const FaceId face = hull.arrangement.locate(mark.at);
    // A skipped mark leaves earlier paint in its face standing. Material 0 is a valid row when the
    // table has any, so a later mark of 0 empties a face painted before it.
    if (face == 0 || face >= hull.face_material.size() || mark.material.value >= materials.size()) continue;
    hull.face_material[face] = mark.material;
  }
  hull.table.materials.assign(materials.begin(), materials.end());
  return hull;
}

bool paint_region(std::span<const StructLine> lines, std::span<const StructArc> arcs, std::vector<PaintMark>& marks,
                  Vec2 at, MaterialId material) {
  const Arrangement arrangement = build_arrangement(lines, arcs);
  const FaceId face = arrangement.locate(at);
  if (face == 0) return false;
  // Marks outside every face locate to 0, which face cannot be here, so they survive.
  std::erase_if(marks, [&](const PaintMark& m) { return arrangement.locate(m.at) == face; });
  if (material.value != 0) marks.push_back({at, material});
  return true;
}

void prune_marks(std::span<const StructLine> lines, std::span<const StructArc> arcs, std::vector<PaintMark>& marks) {
  const Arrangement arrangement = build_arrangement(lines, arcs);
  std::set<FaceId> claimed;
  std::vector<bool> keep(marks.size(), false);
  // Walking backwards makes the first mark met in a face its last one. Marks in faces 2, 3, 2, 0
  // keep the second and third; the forward pass below then restores drawing order.
  for (std::size_t i = marks.size(); i-- > 0;) {
    const FaceId f = arrangement.locate(marks[i].at);
    if (f == 0 || claimed.contains(f)) continue;
    claimed.insert(f);
    keep[i] = true;
  }
  std::vector<PaintMark> out;
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (keep[i]) out.push_back(marks[i]);
  marks = std::move(out);
}

}  // namespace blueprint

TAVROSEL_JSON_DEFINE(StructLine);
TAVROSEL_JSON_DEFINE(StructArc);
TAVROSEL_JSON_DEFINE(PaintMark);

}  // namespace sim
