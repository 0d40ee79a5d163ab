#include "client/editor/automation.hpp"

#include <cmath>

#include "client/editor/editor_state.hpp"

namespace client {

namespace automation {

std::vector<sim::Vec2> flipped(std::span<const sim::Vec2> points) {
  std::vector<sim::Vec2> out;
  out.reserve(points.size());
  for (const sim::Vec2& p : points) out.push_back({p.x, -p.y});
  return out;
}

std::optional<std::pair<std::size_t, bool>> rail_twin(std::span<const sim::Rail> rails, std::size_t index) {
  if (index >= rails.size()) return std::nullopt;
  const std::vector<sim::Vec2>& points = rails[index].points;
  const std::vector<sim::Vec2> mirror = flipped(points);
  const auto near = [](sim::Vec2 a, sim::Vec2 b) { return sim::geom::length(a - b) < 1e-6; };
  bool on_line = true, near_axis = true;
  for (std::size_t k = 0; k < points.size(); ++k) {
    on_line = on_line && near(points[k], mirror[k]);
    near_axis = near_axis && std::fabs(points[k].y) < axis_tolerance;
  }
  if (on_line || near_axis) return std::nullopt;
  for (std::size_t j = 0; j < rails.size(); ++j) {
    const std::vector<sim::Vec2>& other = rails[j].points;
    if (j == index || other.size() != points.size()) continue;
    bool same_way = true, other_way = true;
    for (std::size_t k = 0; k < other.size(); ++k) {
      same_way = same_way && near(other[k], mirror[k]);
      other_way = other_way && near(other[k], mirror[mirror.size() - 1 - k]);
    }
    if (same_way) return std::pair{j, false};
    if (other_way) return std::pair{j, true};
  }
  return std::nullopt;
}

}  // namespace automation

std::optional<std::size_t> EditorState::pick_rail(sim::Vec2 point, double radius) const {
  if (!scope.is_hull()) return std::nullopt;
  const double reach = std::max(radius, 0.06);
  std::optional<std::size_t> best;
  double best_d = 0.0;
  for (std::size_t i = 0; i < design.rails.size(); ++i) {
    const std::vector<sim::Vec2>& p = design.rails[i].points;
    if (p.size() < 2) continue;
    std::optional<double> d;
    for (std::size_t k = 0; k + 1 < p.size(); ++k) {
      const double s = sim::geom::point_segment_distance(point, p[k], p[k + 1]);
      if (!std::isnan(s) && (!d || s < *d)) d = s;
    }
    if (!d || !(*d <= reach)) continue;
    if (!best || *d < best_d) {
      best = i;
      best_d = *d;
    }
  }
  return best;
}

}  // namespace client
