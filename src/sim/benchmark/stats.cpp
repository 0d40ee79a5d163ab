/*
 * Reduces samples and yes/no counts to figures and prints them with their margins. `Stat::of`
 * drops values that aren't finite and keeps mean and sd finite even when their sums overflow. The
 * Wilson functions give the margin of a share, which `Share::text_pm` prints. Figures without data
 * print as a dash.
 */
#include "sim/benchmark/stats.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "sim/core/format.hpp"
#include "sim/core/json.hpp"
#include "sim/core/minmax.hpp"
#include "sim/vehicle/price.hpp"

namespace sim::benchmark {

namespace {

constexpr double largest = std::numeric_limits<double>::max();

// The centre and half-width of the 95 % Wilson interval, unclipped.
std::pair<double, double> wilson(double yes, double n, double z2) {
  // Needs n above 0, which both callers check first. For 5 of 10 with z2 = 3.84 the centre is 0.5
  // and the half-width about 0.26.
  const double z = 1.96;
  const double p = yes / n;
  const double q = 1.0 + z2 / n;
  const double centre = (p + z2 / (2.0 * n)) / q;
  const double half = z * std::sqrt(p * (1.0 - p) / n + z2 / (4.0 * n * n)) / q;
  return {centre, half};
}

}  // namespace

// Unlike the plain normal margin, this doesn't shrink to 0 when all outcomes agree: 0 of 10 gives
// about 0.14.
double wilson_half_width(double yes, double n, double z2) {
  if (!(n > 0.0)) return 0.0;
  const auto [centre, half] = wilson(yes, n, z2);
  const double lo = geom::max_num(centre - half, 0.0);
  const double hi = geom::min_num(centre + half, 1.0);
  return (hi - lo) * 0.5;
}

// A cautious reading of a share that rises with more evidence: 5 of 10 counts as about 0.24, not
// 0.5.
double wilson_lower(double yes, double n, double z2) {
  if (!(n > 0.0)) return 0.0;
  const auto [centre, half] = wilson(yes, n, z2);
  return geom::max_num(centre - half, 0.0);
}

// ---- Stat ------------------------------------------------------------------

Stat Stat::of(std::span<const double> values) {
  std::vector<double> kept;
  kept.reserve(values.size());
  for (double v : values)
    if (std::isfinite(v)) kept.push_back(v);
  Stat s;
  if (kept.empty()) return s;
  const double k = static_cast<double>(kept.size());
  s.min = kept[0];
  s.max = kept[0];
  double sum = 0.0;
  for (double v : kept) {
    sum += v;
    s.min = geom::min_num(s.min, v);
    s.max = geom::max_num(s.max, v);
  }
  s.mean = sum / k;
  if (!std::isfinite(s.mean)) {
    // The sum overflowed: the mean of the values divided first, which lies
    // between the smallest and the largest value. A mean written as null
    // would make the report it stands in unreadable.
    double m = 0.0;
    for (double v : kept) m += v / k;
    s.mean = std::clamp(m, s.min, s.max);
  }
  // The sample deviation, dividing by k - 1, so a single value has none. For 2, 4 and 6 the
  // squares sum to 8, the variance is 4 and the sd 2.
  if (kept.size() > 1) {
    double squares = 0.0;
    for (double v : kept) squares += (v - s.mean) * (v - s.mean);
    double var = geom::max_num(squares / (k - 1.0), 0.0);
    s.sd = std::sqrt(var);
    if (!std::isfinite(s.sd)) {
      // The squares overflowed: the same sum on values scaled down, and an
      // sd beyond the largest double kept at the largest.
      constexpr double down = 0x1p-600;
      squares = 0.0;
      // Each term is scaled before subtracting, since the difference itself could overflow.
      // Multiplying the root by 2^600 undoes the scaling.
      for (double v : kept) squares += (v * down - s.mean * down) * (v * down - s.mean * down);
      var = geom::max_num(squares / (k - 1.0), 0.0);
      s.sd = geom::min_num(std::sqrt(var) * 0x1p600, largest);
    }
  }
  // Held at the largest 32-bit count instead of wrapping round; the mean and sd above used the
  // full count.
  s.n = static_cast<std::uint32_t>(std::min<std::size_t>(kept.size(), std::numeric_limits<std::uint32_t>::max()));
  return s;
}

std::string Stat::text(double factor, unsigned decimals) const {
  if (n == 0) return std::string(dash);
  // More than one decimal is treated as one.
  const int d = decimals == 0 ? 0 : 1;
  const double s = sd * factor;
  // Half a unit of the last printed digit, so a spread that would print as zero is left out: with
  // one decimal, 0.04 is dropped and 0.05 shown.
  const double threshold = d == 0 ? 0.5 : 0.05;
  if (s >= threshold) return fixed(mean * factor, d) + " \u00b1 " + fixed(s, d);
  return fixed(mean * factor, d);
}

// ---- Share -----------------------------------------------------------------

std::string Share::text_pm() const {
  if (n == 0) return std::string(dash);
  const double p = static_cast<double>(yes) / n;
  const double half = wilson_half_width(yes, n, z_squared);
  return fixed(p * 100.0, 0) + " % \u00b1 " + fixed(half * 100.0, 0);
}

// ---- Figures with units ----------------------------------------------------

std::string number_text(std::optional<double> value, unsigned decimals, std::string_view unit) {
  if (!value || !std::isfinite(*value)) return std::string(dash);
  // Costs are grouped by `thousands`, and `decimals` has no effect on them.
  if (unit == "cr") return cost::thousands(*value) + " cr";
  const std::string number = fixed(*value, static_cast<int>(decimals));
  if (unit == "%") return number + " %";
  return number + " " + std::string(unit);
}

std::string Headline::value_pm_text() const {
  // Without a margin above 0, a NaN margin included, the plain figure is printed.
  if (!value || !std::isfinite(*value) || !pm || !(*pm > 0.0)) return number_text(value, decimals, unit);
  // The margin of a percentage is in whole points whatever `decimals` says: 42.5 with a margin of
  // 3.2 prints as "42.5 % ± 3".
  if (unit == "%") return number_text(value, decimals, "%") + " \u00b1 " + fixed(*pm, 0);
  const int d = static_cast<int>(decimals);
  return fixed(*value, d) + " \u00b1 " + fixed(*pm, d) + " " + unit;
}

}  // namespace sim::benchmark

namespace sim {
TAVROSEL_JSON_DEFINE(benchmark::Stat);
TAVROSEL_JSON_DEFINE(benchmark::Share);
}  // namespace sim
