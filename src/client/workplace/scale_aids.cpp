#include "client/workplace/scale_aids.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

namespace client::scale_aids {

namespace {

std::int64_t saturating(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

}  // namespace

RulerTicks ruler_ticks(double from, double to, double scale) {
  RulerTicks r;
  if (!std::isfinite(from) || !std::isfinite(to) || !(from < to) || !(scale > 0.0)) return r;
  constexpr double spacings[] = {0.001, 0.002, 0.005, 0.01,  0.02,  0.05,  0.1,   0.2,   0.5,    1.0,    2.0,
                                 5.0,   10.0,  20.0,  50.0,  100.0, 200.0, 500.0, 1e3,   2e3,    5e3,    1e4,
                                 2e4,   5e4,   1e5,   2e5,   5e5,   1e6,   2e6,   5e6};
  r.major = 0.001;
  for (const double spacing : spacings)
    if (spacing * scale >= 60.0) {
      r.major = spacing;
      break;
    }
  const double lead = r.major / std::pow(10.0, std::floor(std::log10(r.major)));
  const double minor = std::fabs(lead - 2.0) < 1e-9 ? r.major / 4.0 : r.major / 5.0;
  const std::int64_t first = saturating(std::ceil(from / minor));
  const std::int64_t last = saturating(std::floor(to / minor));
  if (last < first) return r;
  if (static_cast<double>(last) - static_cast<double>(first) >= 5001.0) return r;
  for (std::int64_t k = first; k <= last; ++k) {
    const double t = static_cast<double>(k) * minor;
    const bool major = std::fabs(std::round(t / r.major) * r.major - t) < 1e-6 * minor;
    r.ticks.push_back({t, major});
  }
  return r;
}

std::string ruler_label(double t, double major) {
  if (std::fabs(t) < 1e-6 * major) return "0";
  if (major < 0.1) return fmt::format("{:.0f} mm", t * 1000.0);
  if (major < 1.0) return fmt::format("{:.1f} m", t);
  return fmt::format("{:.0f} m", t);
}

std::vector<sim::Vec2> shifted(const std::vector<sim::Vec2>& points, sim::Vec2 offset) {
  std::vector<sim::Vec2> out;
  out.reserve(points.size());
  for (const sim::Vec2& p : points) out.push_back(p + offset);
  return out;
}

}  // namespace client::scale_aids
