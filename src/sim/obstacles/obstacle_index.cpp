/*
 * Boxes obstacles into two grids and answers sight queries from them. The build step fills vectors
 * and grids in matching order, then stamps the result with a key. sight_blocked recomputes that
 * key from the current obstacles to decide whether the index still fits, and blocks_sight does the
 * geometric test.
 */
#include "sim/obstacles/obstacle_index.hpp"

#include <utility>

namespace sim {

// ---- Obstacle index -------------------------------------------------------------

ObstacleIndex ObstacleIndex::build(std::span<const Obstacle> obstacles, double half_size) {
  ObstacleIndex index;
  index.outlines.reserve(obstacles.size());
  std::vector<Aabb> outline_boxes;
  outline_boxes.reserve(obstacles.size());
  for (const Obstacle& o : obstacles) {
    index.outlines.push_back(o.outline());
    outline_boxes.push_back(Aabb::of(index.outlines.back()));
  }
  index.outline_grid.emplace(std::move(outline_boxes));

  std::vector<Aabb> piece_boxes;
  for (const Obstacle& o : obstacles) {
    // Skipping water makes piece numbers drift from obstacle numbers, so a piece index must not be
    // used on outlines.
    if (o.water) continue;
    for (std::vector<Vec2>& points : o.world_pieces()) {
      const ConvexPiece& piece = index.pieces.emplace_back(std::move(points));
      // Pushed in step with pieces, so box i belongs to piece i; blocks_sight relies on this when
      // the grid hands it an index.
      piece_boxes.push_back({piece.min, piece.max});
    }
  }
  index.piece_grid.emplace(std::move(piece_boxes));
  index.key = broadphase::obstacle_key(obstacles, half_size);
  return index;
}

namespace broadphase {

namespace {

// FNV's offset basis and prime over whole 64-bit words; the rotation brings
// the high bits that the multiply fills back down before the next word.
struct KeyMix {
  std::uint64_t h = 0xcbf29ce484222325ULL;

  void word(std::uint64_t v) { h = std::rotl((h ^ v) * 0x100000001b3ULL, 17); }
  // Mixes the exact bit pattern, so 0.0 and -0.0 count as different inputs.
  void number(double x) { word(std::bit_cast<std::uint64_t>(x)); }
};

}  // namespace

std::uint64_t obstacle_key(std::span<const Obstacle> obstacles, double half_size) {
  KeyMix mix;
  mix.number(half_size);
  mix.number(static_cast<double>(obstacles.size()));
  for (const Obstacle& o : obstacles) {
    mix.number(o.pos.x);
    mix.number(o.pos.y);
    mix.number(o.angle);
    mix.number(o.length);
    mix.number(o.width);
    // The half marks water without clashing with a count: four corners give 4.0 dry, 4.5 as water.
    mix.number(static_cast<double>(o.corners.size()) + (o.water ? 0.5 : 0.0));
    if (!o.corners.empty()) {
      mix.number(o.corners[0].x);
      mix.number(o.corners[0].y);
    }
  }
  return mix.h | 1;
}

bool blocks_sight(const ObstacleIndex& index, Vec2 a, Vec2 b) {
  if (!index.piece_grid) return false;
  return index.piece_grid->any_on_segment(a, b, 0.0, [&](std::size_t i) { return index.pieces[i].crosses(a, b); });
}

bool sight_blocked(std::span<const Obstacle> obstacles, double half_size, const ObstacleIndex& index, Vec2 a,
                   Vec2 b) {
  if (index.outline_grid && index.key == obstacle_key(obstacles, half_size)) return blocks_sight(index, a, b);
  // The temporary lives until blocks_sight returns.
  return blocks_sight(ObstacleIndex::build(obstacles, half_size), a, b);
}

}  // namespace broadphase

}  // namespace sim
