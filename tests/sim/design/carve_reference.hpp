#pragma once
// Carving as first written, step for step: the drawing compiled again for
// its old materials, every edge of the trial arrangement held against every
// hole line and every line of the drawing, every face of the result against
// every grown hole. blueprint::carve passes over pairs that stand apart and
// takes the shape it is given; the tests hold it to the same lines and
// marks, bit for bit.

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/armour/material.hpp"

namespace sim::carve_reference {

inline bool near_segment(Vec2 a, Vec2 b, Vec2 p0, Vec2 p1) {
  constexpr double near_line = 0.0002;
  return geom::point_segment_distance(a, p0, p1) <= near_line && geom::point_segment_distance(b, p0, p1) <= near_line;
}

inline bool inside(Vec2 p, const std::vector<Vec2>& poly) {
  bool in = false;
  const std::size_t n = poly.size();
  for (std::size_t k = 0, i = n - 1; k < n; i = k++) {
    const Vec2 pj = poly[k];
    const Vec2 pi = poly[i];
    if ((p.y < pj.y) != (p.y < pi.y) && p.x < (pi.x - pj.x) * (p.y - pj.y) / (pi.y - pj.y) + pj.x) in = !in;
  }
  return in;
}

inline std::optional<Vec2> sample_point(const Arrangement& arr, FaceId face) {
  const std::vector<Quad> quads = arr.fill_quads(face);
  if (quads.empty()) return std::nullopt;
  return geom::box_centre(quads.front());
}

inline bool carve(std::vector<StructLine>& lines, std::span<const StructArc> arcs, std::vector<PaintMark>& paints,
                  std::span<const std::vector<Vec2>> holes, const MaterialTable& materials,
                  blueprint::CutAlong along = blueprint::CutAlong::EveryEdge) {
  std::vector<std::vector<Vec2>> grown;
  for (const std::vector<Vec2>& h : holes)
    if (h.size() >= 3) grown.push_back(blueprint::inflated(h));
  if (grown.empty()) return false;

  const Hull old = blueprint::compile_shape(lines, arcs, paints, materials.materials);
  const auto old_material = [&](Vec2 p) { return old.material_at(p).value; };

  std::vector<StructLine> hole_lines;
  if (along == blueprint::CutAlong::Outline) {
    hole_lines = blueprint::outline_lines(grown);
  } else {
    for (const std::vector<Vec2>& g : grown)
      for (std::size_t i = 0; i < g.size(); ++i) hole_lines.push_back({g[i], g[(i + 1) % g.size()], 0});
  }
  std::vector<StructLine> trial = lines;
  trial.insert(trial.end(), hole_lines.begin(), hole_lines.end());
  const Arrangement first = blueprint::build_arrangement(trial, arcs);

  std::vector<bool> armoured(first.faces.size(), false);
  for (FaceId f = 1; f < first.faces.size(); ++f)
    if (const auto p = sample_point(first, f)) armoured[f] = old_material(*p) != 0;

  std::vector<StructLine> cuts;
  for (const Edge& e : first.edges) {
    bool on_hole = false;
    for (const StructLine& h : hole_lines) on_hole = on_hole || near_segment(e.a, e.b, h.a, h.b);
    bool existing = false;
    for (const StructLine& l : lines) existing = existing || near_segment(e.a, e.b, l.a, l.b);
    if (existing || !on_hole) continue;
    const bool borders_armour = (e.left < armoured.size() && armoured[e.left]) ||
                                (e.right < armoured.size() && armoured[e.right]);
    if (!borders_armour) continue;
    const Vec2 v = e.b - e.a;
    const double len = geom::length(v);
    const Vec2 d = len < 1e-12 ? Vec2{} : Vec2{v.x / len, v.y / len} * (3.0 * 0.0001);
    cuts.push_back({e.a - d, e.b + d, 0});
  }

  std::vector<StructLine> result = lines;
  result.insert(result.end(), cuts.begin(), cuts.end());
  const Arrangement second = blueprint::build_arrangement(result, arcs);
  std::vector<PaintMark> marks;
  double removed = 0.0;
  for (FaceId f = 1; f < second.faces.size(); ++f) {
    const auto p = sample_point(second, f);
    if (!p) continue;
    const std::uint16_t material = old_material(*p);
    if (material == 0) continue;
    bool in_hole = false;
    for (const std::vector<Vec2>& g : grown) {
      if (inside(*p, g)) {
        in_hole = true;
        break;
      }
    }
    if (in_hole) {
      removed += second.faces[f].net_area;
    } else {
      marks.push_back({*p, MaterialId{material}});
    }
  }
  if (!(removed >= 1e-9)) return false;
  lines = std::move(result);
  paints = std::move(marks);
  return true;
}

}  // namespace sim::carve_reference
