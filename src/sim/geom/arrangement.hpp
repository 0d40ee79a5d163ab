#pragma once
// Planar subdivision of drawn segments: the points where they end or cross,
// the pieces between those points and the faces the pieces enclose.
//
// Topology is decided on a grid of 1e-4 m with exact integer arithmetic, so
// the same drawing gives the same vertices, edges and face numbers on every
// machine; floating point enters only where a crossing is rounded to the grid
// and in the metric answers (areas, ray parameters, trapezoids).
//
// An arrangement is built once and read-only afterwards; queries keep no
// state, so any number of threads may query one shared arrangement.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "sim/core/function_ref.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

// Index into Arrangement::faces; 0 is the unbounded outside.
using FaceId = std::size_t;

struct Edge {
  Vec2 a;             // first end: the one with the smaller grid coordinates (x first, then y)
  Vec2 b;             // second end
  FaceId left = 0;    // face to the left when walking from a to b
  FaceId right = 0;   // face to the right; equal to left for a loose line

  bool operator==(const Edge&) const = default;
};

struct Face {
  std::vector<Vec2> outer;               // counter-clockwise boundary, first point not repeated; empty for face 0
  std::vector<std::vector<Vec2>> holes;  // rings of other connected pieces (and slivers) inside this face, as traced
  double area = 0.0;                     // signed area of outer, m²; above 1e-12 for a bounded face, 0 for face 0
  double net_area = 0.0;                 // area less the absolute area of each hole ring, m²; 0 for face 0
  Vec2 min;                              // box of outer; (0, 0) for face 0
  Vec2 max;

  bool operator==(const Face&) const = default;
};

struct RayHit {
  Vec2 point;             // origin + direction × t
  Vec2 normal;            // unit normal of the edge turned against the ray; zero for an edge shorter than 1e-12
  double t = 0.0;         // ray parameter, in units of the direction's length
  FaceId face = 0;        // the face the ray enters behind the edge
  std::size_t edge = 0;   // index into Arrangement::edges

  bool operator==(const RayHit&) const = default;
};

// A trapezoid with horizontal bottom and top, corners counter-clockwise from
// the bottom left.
using Quad = std::array<Vec2, 4>;

// Coordinates whose grid value (metres / 1e-4) lies beyond ±(2^62 − 1), about
// ±4.6e14 m, including the infinities, are clamped to that limit; NaN counts
// as 0. Within the limit every difference of grid coordinates fits 64 bits and
// every cross or dot product of two differences fits 128 bits, so the exact
// predicates cannot overflow on any input.
// The edges of a large arrangement gathered into blocks of nearby edges,
// each with the box of its edges' ends, so that a ray cast passes over a
// block whose box lies wholly to one side of the ray's line. Worked out
// from the edges alone by Arrangement::build; an arrangement made any other
// way has none, and its ray casts try every edge. Being derived from the
// edges, it takes no part in comparing arrangements.
struct EdgeBlocks {
  struct Block {
    Vec2 lo, hi;                    // box of the ends of the block's edges
    std::uint32_t begin = 0, end = 0;  // its edges' numbers in `order`
  };
  std::vector<Block> blocks;
  std::vector<std::uint32_t> order;  // edge numbers block by block, ascending within a block

  bool operator==(const EdgeBlocks&) const { return true; }
};

struct Arrangement {
  std::optional<std::pair<Vec2, Vec2>> bounds;     // (min, max) of all vertices; absent without vertices
  std::vector<Vec2> vertices;                      // distinct piece ends, ascending by grid (x, then y)
  std::vector<Edge> edges;                         // pieces, ascending by grid (a.x, a.y, b.x, b.y)
  std::vector<Face> faces = std::vector<Face>(1);  // index = FaceId; element 0 is the outside
  EdgeBlocks blocks;                               // for the ray casts; empty for a small arrangement

  // The subdivision of the plane by the segments (each a pair of end points,
  // in either order). Never fails; zero-length and repeated segments vanish.
  static Arrangement build(std::span<const std::pair<Vec2, Vec2>> segments);
  // The same with only the pieces `keep` takes (it is given a piece's two
  // ends). The segments are cut where they cross before any piece is left
  // out, so every kept piece and its ends are as build makes them, and so is
  // every face that only kept pieces bound; the pieces left out merge the
  // faces beside them. A caller that needs the faces near some region alone
  // leaves out the pieces far from it, and what they cost past their
  // crossings.
  static Arrangement build(std::span<const std::pair<Vec2, Vec2>> segments, FunctionRef<bool(Vec2, Vec2)> keep);

  // What build would spend on the segments, found without building: the
  // pairs it tests (those whose spans along x overlap) and the crossings it
  // cuts them at (pairs of which one is cut short of its ends by the other).
  // Counting stops once either count is past its limit, so that the cost of
  // asking is bounded too.
  struct Cost {
    std::uint64_t tests = 0;
    std::uint64_t crossings = 0;
  };
  static Cost cost(std::span<const std::pair<Vec2, Vec2>> segments, std::uint64_t max_tests,
                   std::uint64_t max_crossings);

  // The point where build puts a segment's end given there: on the grid.
  static Vec2 grid_point(Vec2 p);

  // The smallest face whose outer boundary holds the point by the even-odd
  // rule; 0 when none does.
  FaceId locate(Vec2 point) const;

  // The first edge met by origin + direction × t with t > min_t (callers pass
  // 1e-6 so a ray leaving an edge does not hit it again).
  std::optional<RayHit> raycast(Vec2 origin, Vec2 direction, double min_t) const;
  // The same hit with its face left 0, for a caller that keeps only the
  // nearest of several bodies' hits and locates the face of that one
  // (`locate(point + direction * 1e-5)`, as raycast does).
  std::optional<RayHit> crossing(Vec2 origin, Vec2 direction, double min_t) const;

  // The face cut into trapezoids, slab by slab from the bottom and left to
  // right within a slab; holes excluded. Empty for face 0 and for a face
  // number at or beyond faces.size().
  std::vector<Quad> fill_quads(FaceId face) const;
  // The first of them, worked out without the rest; none where there are none.
  std::optional<Quad> first_quad(FaceId face) const;

  // Area-weighted mean of the corners of the face's trapezoids; (0, 0) for
  // face 0, for a face without trapezoids and for a face number out of range.
  Vec2 face_centroid(FaceId face) const;

  bool operator==(const Arrangement&) const = default;

 private:
  // Both builds; keep is null for the plain one.
  static Arrangement build_kept(std::span<const std::pair<Vec2, Vec2>> segments,
                                const FunctionRef<bool(Vec2, Vec2)>* keep);
};

}  // namespace sim
