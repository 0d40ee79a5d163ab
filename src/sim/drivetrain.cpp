#include "sim/drivetrain.hpp"

#include <algorithm>
#include <vector>

#include "sim/fittings.hpp"
#include "sim/json.hpp"

namespace sim::drivetrain {

Hull block_hull(std::span<const Vec2> corners, MaterialId material) {
  const std::size_t n = corners.size();
  std::vector<StructLine> lines;
  lines.reserve(n);
  for (std::size_t i = 0; i < n; ++i) lines.push_back({corners[i], corners[(i + 1) % n], 0});

  // Summed from the first corner, not from a zero, so that the sign of a
  // zero coordinate survives as the corners give it.
  Vec2 sum = n > 0 ? corners[0] : Vec2{};
  for (std::size_t i = 1; i < n; ++i) sum += corners[i];
  const auto count = static_cast<double>(std::max<std::size_t>(n, 1));
  const PaintMark mark{{sum.x / count, sum.y / count}, material};

  const MaterialTable table = fittings::table();
  return blueprint::compile_shape(lines, {}, std::span(&mark, 1), table.materials);
}

}  // namespace sim::drivetrain

namespace sim {

TAVROSEL_JSON_DEFINE(Engine);
TAVROSEL_JSON_DEFINE(Track);

}  // namespace sim
