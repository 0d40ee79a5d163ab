/*
 * Measures, checks and labels the wheels of a design, and gives the spring a running wheel keeps.
 * size feeds the header's load rating and mass, and outline feeds swept_outlines through the box
 * helper shared with the stores. validate stands apart: the other functions here do not call it.
 */
#include "sim/fittings/wheel.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "sim/core/json.hpp"
#include "sim/core/maths.hpp"
#include "sim/fittings/stores.hpp"

namespace sim {

double Wheel::size() const { return geom::max_num(diameter, 0.0) * geom::max_num(width, 0.0); }

Outline Wheel::outline(double extra_angle) const {
  return stores::box_outline(pos, angle + extra_angle, diameter, width);
}

// Gives the end positions of the steering travel, not the area swept between them; lock is ignored
// on a wheel that is not steered.
std::vector<Outline> Wheel::swept_outlines() const {
  if (!steered) return {outline(0.0)};
  return {outline(0.0), outline(lock), outline(-lock)};
}

Result<void> Wheel::validate() const {
  // This test comes first because a NaN makes the size comparisons below false, which would let a
  // bad diameter or width through.
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(angle) || !std::isfinite(diameter) ||
      !std::isfinite(width) || !std::isfinite(lock))
    return std::unexpected("wheel geometry is not a number");
  if (diameter < 0.2 || diameter > 3.0) return std::unexpected("a wheel must be 0.2 m to 3 m across");
  if (width < 0.05 || width > 1.5) return std::unexpected("a tyre must be 50 mm to 1.5 m wide");
  if (steered && !(lock > 0.0 && lock <= max_lock))
    return std::unexpected("a steered wheel's lock must be more than 0 and at most 60 degrees");
  return {};
}

double WheelState::stiffness() const {
  if (part.broken) return 0.3;
  return 0.3 + 0.7 * geom::min_num(geom::max_num(pressure, 0.0), 1.0);
}

namespace wheels {

std::vector<std::string> wheel_labels(std::span<const Wheel> wheels) {
  const std::size_t n = wheels.size();
  // 0 right, 1 centre, 2 left
  const auto side_of = [](const Wheel& w) { return w.pos.y > 0.05 ? 2 : (w.pos.y < -0.05 ? 0 : 1); };
  static constexpr const char* side_words[3] = {"right", "centre", "left"};
  std::vector<std::size_t> rank(n, 0);
  std::array<std::size_t, 3> on_side{};
  for (int side = 0; side < 3; ++side) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < n; ++i)
      if (side_of(wheels[i]) == side) order.push_back(i);
    // Front (largest x) first; a position that is not a number ranks last so
    // that the order stays well defined.
    const auto key = [&](std::size_t i) {
      const double x = wheels[i].pos.x;
      return x == x ? x : -std::numeric_limits<double>::infinity();
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) > key(b); });
    // Inverts the sorted order into a place per wheel. Named wheels are counted too, so naming one
    // leaves the others' labels unchanged.
    for (std::size_t k = 0; k < order.size(); ++k) rank[order[k]] = k;
    on_side[static_cast<std::size_t>(side)] = order.size();
  }
  std::vector<std::string> labels;
  labels.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Wheel& w = wheels[i];
    if (!w.name.empty()) {
      labels.push_back(w.name);
      continue;
    }
    const int side = side_of(w);
    const std::size_t m = on_side[static_cast<std::size_t>(side)];
    const std::size_t k = rank[i];
    std::string place;
    // A lone wheel on its side gets no place word, as in "left wheel"; the second of four on the
    // left becomes "left number 2 wheel".
    if (m == 2) place = k == 0 ? "front" : "rear";
    else if (m == 3) place = k == 0 ? "front" : (k == 1 ? "middle" : "rear");
    else if (m >= 4) place = fmt::format("number {}", k + 1);
    labels.push_back(place.empty() ? fmt::format("{} wheel", side_words[side])
                                   : fmt::format("{} {} wheel", side_words[side], place));
  }
  return labels;
}

std::size_t add_wheel_pair(std::vector<Wheel>& wheels, const Wheel& wheel) {
  const std::size_t first = wheels.size();
  // Copied before either push_back, because wheel may refer to an element of wheels and would
  // dangle once the vector reallocates.
  Wheel mirror = wheel;
  mirror.pos.y = -wheel.pos.y;
  mirror.angle = -wheel.angle;
  wheels.push_back(wheel);
  wheels.push_back(std::move(mirror));
  return first;
}

}  // namespace wheels

TAVROSEL_JSON_DEFINE(SteeringKind);
TAVROSEL_JSON_DEFINE(Wheel);
TAVROSEL_JSON_DEFINE(WheelState);

}  // namespace sim
