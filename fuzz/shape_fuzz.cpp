// Feeds arbitrary numbers (NaN, infinities, huge and tiny values included) to
// what a peer's design or a map can reach: compiled armour shapes with arcs,
// one-material blocks, outline obstacles, the obstacle index and its queries.
// Nothing may crash or trip a sanitizer, and the invariants the rest of the
// simulation relies on must hold. Counts are kept small: the work per item is
// bounded (4096 chords per arc), the number of items is the design reader's
// business.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_target.hpp"
#include "sim/armour/blueprint.hpp"
#include "sim/armour/material.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/geom/obstacle.hpp"
#include "sim/obstacles/obstacle_index.hpp"

namespace fuzz_shape {

namespace {

using sim::Vec2;

// Reads the input front to back; past its end every value is 0.
struct Bytes {
  const std::uint8_t* data;
  std::size_t size;

  std::uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  double number() {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(byte()) << (8 * i);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  Vec2 point() {
    const double x = number();
    return {x, number()};
  }
};

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void check_hull(const sim::Hull& hull, std::size_t materials) {
  check(hull.face_material.size() == hull.arrangement.faces.size());
  check(hull.face_material[0] == 0);
  for (const sim::MaterialId m : hull.face_material) check(m.value == 0 || m.value < materials);
}

}  // namespace

TAVROSEL_FUZZ_TARGET(shape) {
  Bytes in{data, size};
  const std::size_t line_count = in.byte() % 24;
  const std::size_t arc_count = in.byte() % 3;
  const std::size_t mark_count = in.byte() % 4;
  const std::size_t corner_count = in.byte() % 12;

  std::vector<sim::StructLine> lines;
  for (std::size_t i = 0; i < line_count; ++i) {
    const Vec2 a = in.point();
    lines.push_back({a, in.point(), in.byte()});
  }
  std::vector<sim::StructArc> arcs;
  for (std::size_t i = 0; i < arc_count; ++i) {
    const Vec2 c = in.point();
    const double radius = in.number();
    const double start = in.number();
    arcs.push_back({c, radius, start, in.number(), 0});
    check(arcs.back().points().size() <= 4097);
  }
  std::vector<sim::PaintMark> marks;
  for (std::size_t i = 0; i < mark_count; ++i) {
    const Vec2 at = in.point();
    marks.push_back({at, static_cast<sim::MaterialId>(in.byte() % 8)});
  }
  const auto table = sim::MaterialTable::standard();
  check_hull(sim::blueprint::compile_shape(lines, arcs, marks, table.materials), table.materials.size());

  std::vector<Vec2> corners;
  for (std::size_t i = 0; i < corner_count; ++i) corners.push_back(in.point());
  check_hull(sim::drivetrain::block_hull(corners, in.byte() % 12), 11);

  std::vector<sim::Obstacle> obstacles;
  if (sim::obstacle::clean_polygon(corners).size() >= 3) {
    obstacles.push_back(sim::Obstacle::polygon(corners, 3));
    obstacles.push_back(sim::Obstacle::water_(corners));
    for (const auto& piece : obstacles[0].pieces) check(piece.size() >= 3);
  }
  const Vec2 pos = in.point();
  const double length = in.number();
  const double width = in.number();
  obstacles.push_back(sim::Obstacle::block(pos, length, width, in.number(), 4));

  const double half_size = in.number();
  const auto index = sim::ObstacleIndex::build(obstacles, half_size);
  check(index.key & 1);
  const Vec2 a = in.point();
  const Vec2 b = in.point();
  const double radius = in.number();
  for (const std::size_t i : index.outline_grid->query_segment(a, b, radius)) check(i < index.outlines.size());
  for (const std::size_t i : index.outline_grid->query_box(a, b)) check(i < index.outlines.size());
  (void)sim::broadphase::sight_blocked(obstacles, half_size, index, a, b);
  for (const auto& o : obstacles) (void)o.contains(a);
  return 0;
}

}  // namespace fuzz_shape
