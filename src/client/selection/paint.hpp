#pragma once
// Carrying paint over a changed drawing. A scope is painted by marks, each
// giving the material of the face holding its point; when lines and arcs
// move, are pasted or deleted the faces change, and the marks must follow.
// `transfer_paint` lays the old faces (moved along where the change moved
// them, and pasted faces) over the new ones, gives each new face the
// material that covers it best, keeps the old marks that still fit and
// marks every other painted face.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/core/function_ref.hpp"
#include "sim/geom/arrangement.hpp"

namespace client::select {

// One face whose paint may pass on to the faces of a changed drawing.
struct Source {
  std::vector<sim::Quad> quads;  // its fill, in the new drawing's frame
  sim::MaterialId material;      // 0 when unpainted
  std::uint8_t layer = 0;        // on an equal cover the higher layer wins: 0 as it stood, 1 carried

  bool operator==(const Source&) const = default;
};

// The arrangement of the lines (in order) and then of each arc's chords.
sim::Arrangement arrangement_of(std::span<const sim::StructLine> lines, std::span<const sim::StructArc> arcs);

// The paint marks of a changed drawing: each new face takes the material
// that covers it best, old marks that still fit are kept, and every other
// painted face gets a mark in its largest fill quad. Source quads are boxed
// once and indexed in 256 bands by y, so exact clipping runs only where
// boxes overlap.
std::vector<sim::PaintMark> transfer_paint(std::span<const Source> sources, std::span<const sim::StructLine> lines,
                                           std::span<const sim::StructArc> arcs,
                                           std::span<const sim::PaintMark> marks);

// The faces 1 and up of an arrangement that have a fill, each with the
// material `material` gives its index, at one layer.
std::vector<Source> sources_of(const sim::Arrangement& arrangement, sim::FunctionRef<sim::MaterialId(std::size_t)> material,
                               std::uint8_t layer);
// A compiled shape's faces as layer 0 sources: what a delete hands to
// transfer_paint, so every face that survives keeps the paint it showed.
std::vector<Source> sources_of(const sim::Hull& hull);

// The marks with one per face of the arrangement: a mark is kept only when
// no later mark lies in the same face; the kept marks keep their order.
std::vector<sim::PaintMark> dedupe_marks(std::span<const sim::PaintMark> marks, const sim::Arrangement& arrangement);

}  // namespace client::select
