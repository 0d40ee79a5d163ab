/*
 * Works out a ruler's ticks and labels and the outlines of the reference figures as plain
 * geometry, with no drawing and no state kept between calls. The spacing that ruler_ticks picks
 * also sets the unit and decimals in ruler_label, so ticks and labels must be made with the same
 * one. The figures are built at fixed offsets from one anchor, in the units of the design.
 */
#include "client/workplace/scale_aids.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include <fmt/format.h>
#include <numbers>

#include "sim/core/format.hpp"

namespace client::scale_aids {

namespace {

// Converting NaN or an out-of-range double to an integer is undefined in C++, so such values are
// caught first; 9.2e18 lies just inside the 64-bit limit.
std::int64_t saturating(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

}  // namespace

RulerTicks ruler_ticks(double from, double to, double scale) {
  RulerTicks r;
  // The negated comparisons also turn away a NaN scale.
  if (!std::isfinite(from) || !std::isfinite(to) || !(from < to) || !(scale > 0.0)) return r;
  constexpr double spacings[] = {0.001, 0.002, 0.005, 0.01,  0.02,  0.05,  0.1,   0.2,   0.5,    1.0,    2.0,
                                 5.0,   10.0,  20.0,  50.0,  100.0, 200.0, 500.0, 1e3,   2e3,    5e3,    1e4,
                                 2e4,   5e4,   1e5,   2e5,   5e5,   1e6,   2e6,   5e6};
  r.major = 0.001;
  // Takes the first spacing that puts major ticks at least 60 apart on screen. At scale 40 a
  // spacing of 1 gives 40 and fails, while 2 gives 80 and is taken.
  for (const double spacing : spacings)
    if (spacing * scale >= 60.0) {
      r.major = spacing;
      break;
    }
  const double lead = r.major / std::pow(10.0, std::floor(std::log10(r.major)));
  // The leading digit sets the division: 2 splits into four steps of 0.5, while 1 and 5 split into
  // five steps of 0.2 and 1.
  const double minor = std::fabs(lead - 2.0) < 1e-9 ? r.major / 4.0 : r.major / 5.0;
  const std::int64_t first = saturating(std::ceil(from / minor));
  const std::int64_t last = saturating(std::floor(to / minor));
  if (last < first) return r;
  // Caps the result at 5001 ticks. The difference is taken in doubles because two saturated ends
  // could overflow an integer subtraction.
  if (static_cast<double>(last) - static_cast<double>(first) >= 5001.0) return r;
  for (std::int64_t k = first; k <= last; ++k) {
    // Multiplying by the index keeps rounding errors from adding up along the ruler; the small
    // tolerance below absorbs what is left.
    const double t = static_cast<double>(k) * minor;
    const bool major = std::fabs(std::round(t / r.major) * r.major - t) < 1e-6 * minor;
    r.ticks.push_back({t, major});
  }
  return r;
}

// The spacing picks the format, so labels on one ruler agree: 0.05 at spacing 0.05 reads "50 mm",
// 1.5 at 0.5 reads "1.5 m", and zero has no unit.
std::string ruler_label(double t, double major) {
  if (std::fabs(t) < 1e-6 * major) return "0";
  if (major < 0.1) return fmt::format("{} mm", sim::fixed(t * 1000.0, 0));
  if (major < 1.0) return fmt::format("{} m", sim::fixed(t, 1));
  return fmt::format("{} m", sim::fixed(t, 0));
}

std::optional<double> ruler_label_start(double at, double length, double from, double to) {
  // The text starts 3 past its tick and is pulled back to end within the range: a tick at 95 with
  // a text of 20 and an end of 100 starts at 80. If that falls before the range, there is no
  // label.
  const double start = std::min(at + 3.0, to - length);
  if (!(start >= from)) return std::nullopt;
  return start;
}

std::vector<sim::Vec2> shifted(const std::vector<sim::Vec2>& points, sim::Vec2 offset) {
  std::vector<sim::Vec2> out;
  out.reserve(points.size());
  for (const sim::Vec2& p : points) out.push_back(p + offset);
  return out;
}

// The row runs to the right of the anchor, and the figures reach no higher than anchor.y.
std::vector<Figure> reference_figures(sim::Vec2 anchor) {
  using sim::Vec2;
  const auto moved = [](Vec2 origin, std::initializer_list<Vec2> points) {
    std::vector<Vec2> out;
    out.reserve(points.size());
    for (const Vec2& p : points) out.push_back(origin + p);
    return out;
  };
  std::vector<Figure> row;

  Figure above;
  const Vec2 c = anchor + Vec2{0.25, -0.3};
  std::vector<Vec2> body;
  // Twenty points 18 degrees apart go once around the ellipse; the first is not repeated at the
  // end.
  for (int k = 0; k < 20; ++k) {
    const double theta = k * 18.0 * std::numbers::pi / 180.0;
    body.push_back(c + Vec2{0.13 * std::cos(theta), 0.23 * std::sin(theta)});
  }
  above.outlines.push_back(std::move(body));
  above.circles.push_back({c + Vec2{0.02, 0.0}, 0.1});
  above.label = "from above";
  above.label_at = c + Vec2{0.0, -0.25};
  row.push_back(std::move(above));

  Figure standing;
  const Vec2 f{anchor.x + 1.23, anchor.y - 1.75};
  standing.outlines.push_back(moved(f, {{-0.17, 0}, {-0.05, 0}, {0, 0.8}, {0.05, 0}, {0.17, 0}, {0.19, 0.9},
                                        {0.25, 0.92}, {0.23, 1.42}, {0.12, 1.5}, {0.05, 1.53}, {-0.05, 1.53},
                                        {-0.12, 1.5}, {-0.23, 1.42}, {-0.25, 0.92}, {-0.19, 0.9}}));
  // The head's top, 1.64 + 0.11, gives the 1.75 of the label and meets anchor.y.
  standing.circles.push_back({f + Vec2{0.0, 1.64}, 0.11});
  standing.label = "person 1.75 m";
  standing.label_at = f;
  row.push_back(std::move(standing));

  Figure car;
  const Vec2 o{anchor.x + 2.28, anchor.y - 0.9};
  car.outlines.push_back(moved(o, {{0, -0.55}, {0.35, -0.9}, {3.71, -0.9}, {4.2, -0.41}, {4.2, 0.41}, {3.71, 0.9},
                                   {0.35, 0.9}, {0, 0.55}}));
  car.outlines.push_back(moved(o, {{2.75, -0.72}, {3.15, -0.58}, {3.15, 0.58}, {2.75, 0.72}}));
  car.outlines.push_back(moved(o, {{0.75, -0.68}, {0.45, -0.58}, {0.45, 0.58}, {0.75, 0.68}}));
  car.segments.push_back({o + Vec2{2.75, 0.72}, o + Vec2{0.75, 0.68}});
  car.segments.push_back({o + Vec2{2.75, -0.72}, o + Vec2{0.75, -0.68}});
  car.label = fmt::format("small car {} x {} m", sim::shortest(4.2), sim::shortest(1.8));
  car.label_at = o + Vec2{2.1, -0.9};
  row.push_back(std::move(car));

  Figure tank;
  // Placed from the car's origin: the car is 4.2 long, which leaves a gap of 0.8, and moving the
  // car moves the tank.
  const Vec2 t{o.x + 5.0, anchor.y - 1.5};
  tank.outlines.push_back(moved(t, {{0, -0.95}, {6, -0.95}, {6, 0.95}, {0, 0.95}}));
  tank.outlines.push_back(moved(t, {{0, 0.95}, {6, 0.95}, {6, 1.5}, {0, 1.5}}));
  tank.outlines.push_back(moved(t, {{0, -1.5}, {6, -1.5}, {6, -0.95}, {0, -0.95}}));
  // This line ends 2.2 beyond the hull's edge at 6; the label's length leaves that out.
  tank.segments.push_back({t + Vec2{3.6, 0.0}, t + Vec2{8.2, 0.0}});
  tank.circles.push_back({t + Vec2{3.2, 0.0}, 0.95});
  tank.label = fmt::format("medium tank {} x {} m", sim::shortest(6.0), sim::shortest(3.0));
  tank.label_at = t + Vec2{3.0, -1.5};
  row.push_back(std::move(tank));
  return row;
}

}  // namespace client::scale_aids
