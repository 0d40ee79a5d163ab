/*
 * Rates and checks loader arms and rails, and derives what the compiled vehicle needs of them:
 * swing times, footprints and stop lists. An arm's class picks a row of figures, which its swing
 * time and pedestal are worked out from. A rail's stops are cleaned and sorted once, in
 * CompiledRail::of, and stop_name then reads an index into that list. No state is shared beyond
 * the constant table.
 */
#include "sim/fittings/loader.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "sim/core/angles.hpp"
#include "sim/core/format.hpp"
#include "sim/core/json.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"

namespace sim {

namespace {

using std::numbers::pi;

// Indexed by the number of ArmClass, so the rows must stay in the order light, medium, heavy,
// crane.
constexpr std::array<ArmRating, 4> arm_ratings{{
    // lift, hand speed, swing cap, pick, put, base mass, mass per metre, power, pedestal, toughness
    {15.0, 2.5, 3.5, 0.4, 0.4, 60.0, 30.0, 2000.0, 0.12, 1.0},
    {50.0, 1.8, 2.2, 0.6, 0.6, 140.0, 70.0, 5000.0, 0.18, 2.0},
    {150.0, 1.1, 1.2, 0.9, 0.9, 350.0, 180.0, 12000.0, 0.25, 4.0},
    {15000.0, 0.6, 0.5, 3.0, 3.0, 2500.0, 900.0, 40000.0, 0.45, 12.0},
}};

bool finite(double x) { return std::isfinite(x); }

// Into [-pi, pi); the remainder keeps the sign of the dividend.
double wrap(double x) {
  // For x = -3.5 the remainder is about -0.358; a full turn added and pi taken off give 2.783, the
  // same bearing.
  double r = std::fmod(x + pi, two_pi);
  if (r < 0.0) r += two_pi;
  return r - pi;
}

}  // namespace

const ArmRating& automation::rating(ArmClass c) {
  const auto i = static_cast<std::size_t>(c);
  return arm_ratings[i < arm_ratings.size() ? i : 0];
}

// ---------------------------------------------------------------------------
// Arms

Result<void> LoaderArm::validate() const {
  // Comes before the range tests because a NaN compares false with both limits and would pass
  // them.
  if (!finite(pos.x) || !finite(pos.y) || !finite(reach) || !finite(facing) || !finite(arc))
    return std::unexpected("an arm's position, reach or arc is not a number");
  constexpr double least = 0.4, most = 3.0;
  if (reach < least || reach > most)
    return std::unexpected(fmt::format("an arm's reach must be between {} m and {} m", shortest(least), shortest(most)));
  if (arc <= 0.0 || arc > sim::widest_arc)
    return std::unexpected("an arm's arc must be more than nothing and at most a full turn");
  return {};
}

double LoaderArm::swing_time(double from, double to, double load_kg) const {
  const ArmRating& s = rating();
  // A full circle takes the shorter way. A sector measures both bearings from its middle, so the
  // path stays off its back: with facing 0, going from 140° to -140° is 280° in a 300° sector but
  // 80° on a full circle.
  const double swing = arc >= automation::full_circle ? std::fabs(wrap(to - from))
                                                      : std::fabs(wrap(to - facing) - wrap(from - facing));
  const double r = geom::max_num(reach, 0.1);  // a NaN reach counts as 0.1
  // The hand's speed limits a long boom, the cap a short one: a light arm turns at 2.5 rad/s with
  // a 1 m reach, but at 0.5 m the 5 rad/s is cut to 3.5.
  double rate = geom::min_num(s.hand_speed / r, s.max_swing_rate);
  // A load equal to the class's lift divides the rate by 1.5; a zero or negative load changes
  // nothing.
  if (load_kg > 0.0) rate = rate / (load_kg * 0.5 / s.lift_kg + 1.0);
  return swing / rate;
}

std::array<Vec2, 8> LoaderArm::pedestal_outline() const {
  // The corners lie 1 / cos(pi/8) farther out than the sides.
  const double radius = rating().pedestal_half_width / 0.9238795325112867;
  std::array<Vec2, 8> corners;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const double theta = static_cast<double>(i) * two_pi * 0.125 + (std::numbers::pi / 8.0);
    corners[i] = Vec2{pos.x + radius * maths::cos(theta), pos.y + radius * maths::sin(theta)};
  }
  return corners;
}

// ---------------------------------------------------------------------------
// Rails

Result<void> Rail::validate() const {
  if (points.size() < 2) return std::unexpected("a rail needs at least two points");
  // Has to precede the length test, which a NaN length would pass. Stops beyond the rail's ends
  // are not refused here; stop_distances drops them.
  const bool numbers = std::all_of(points.begin(), points.end(), [](Vec2 p) { return finite(p.x) && finite(p.y); }) &&
                       std::all_of(stops.begin(), stops.end(), [](double s) { return finite(s); });
  if (!numbers) return std::unexpected("a rail's points are not numbers");
  constexpr double shortest_rail = 0.3;
  if (length() < shortest_rail)
    return std::unexpected(fmt::format("a rail must be at least {} m long", shortest(shortest_rail)));
  return {};
}

double Rail::length() const {
  double total = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i) total += geom::length(points[i] - points[i - 1]);
  return total;
}

std::vector<double> Rail::stop_distances() const {
  constexpr double gap = 0.001;
  const double total = length();
  std::vector<double> inner;
  for (const double s : stops)
    if (s > gap && finite(s) && s < total - gap) inner.push_back(s);
  std::sort(inner.begin(), inner.end());
  std::vector<double> out{0.0};
  out.reserve(inner.size() + 2);
  bool kept_any = false;
  for (const double s : inner) {
    // Stops closer together than a millimetre merge into the first of them.
    if (kept_any && s - out.back() < gap) continue;
    out.push_back(s);
    kept_any = true;
  }
  // Added whatever its value, so the list has at least two entries; a rail without points gives
  // {0, 0}.
  out.push_back(total);
  return out;
}

std::vector<std::array<Vec2, 4>> Rail::strips() const {
  std::vector<std::array<Vec2, 4>> out;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Vec2 a = points[i - 1], b = points[i];
    const Vec2 d = b - a;
    const double len = geom::length(d);
    // Repeated points give no direction to divide by. The segment is skipped, so a strip's index
    // need not match its segment's.
    if (len <= 1e-9) continue;
    const Vec2 g = Vec2{-d.y / len, d.x / len} * half_width;
    out.push_back({a - g, b - g, b + g, a + g});
  }
  return out;
}

CompiledRail CompiledRail::of(Rail rail) {
  CompiledRail c;
  // Both values are worked out before the move below takes the points out of `rail`. Nothing is
  // validated here.
  c.stop_distances = rail.stop_distances();
  c.length = rail.length();
  c.rail = std::move(rail);
  return c;
}

std::string CompiledRail::stop_name(std::size_t stop) const {
  if (stop == 0) return "the first end";
  if (stop + 1 == stop_distances.size()) return "the far end";
  return fmt::format("stop {}", one_based(stop));
}

// ---------------------------------------------------------------------------
// Chains

}  // namespace sim

TAVROSEL_JSON_DEFINE(sim::LoaderArm);
TAVROSEL_JSON_DEFINE(sim::Rail);
TAVROSEL_JSON_DEFINE(sim::Spot);
