#pragma once
// Statistics of the benchmarks and the texts of their figures: a summary of
// measured values (`Stat`), a count of an outcome (`Share`), one headline
// figure of a report (`Headline`) and the text of a figure with its unit.
// A figure that was not measured shows as "–".

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sim/core/describe.hpp"

namespace sim::benchmark {

// The dash shown for every figure that was not measured (U+2013).
inline constexpr std::string_view dash = "\u2013";

// z² of the 95 % interval where it is written as 1.96 × 1.96 (one step of
// the last bit below 3.8416) and where it is written as 3.8416.
inline constexpr double z_squared = 1.96 * 1.96;
inline constexpr double z_squared_rounded = 3.8416;

// Half the width of the 95 % Wilson interval of yes of n (z = 1.96 and
// that z²), the interval clipped to 0..1; 0 for n 0.
double wilson_half_width(double yes, double n, double z2);
// The lower end of that interval, at least 0.
double wilson_lower(double yes, double n, double z2);

// A summary of measured values; n 0 stands for a quantity not measured.
struct Stat {
  double mean = 0.0;  // arithmetic mean
  double sd = 0.0;    // sample standard deviation (divisor n - 1); 0 for one value
  double min = 0.0;
  double max = 0.0;
  std::uint32_t n = 0;  // values summarised

  static constexpr std::string_view type_name = "Stat";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("mean", &Stat::mean), J::field("sd", &Stat::sd), J::field("min", &Stat::min),
                   J::field("max", &Stat::max), J::field("n", &Stat::n));
  }

  // The Stat of the finite values, in list order. Every figure is finite
  // whatever the values, so a Stat always writes and reads back.
  static Stat of(std::span<const double> values);

  // The mean scaled by the factor with 0 or 1 decimals, with " ± " and the
  // scaled sd when that reaches the rounding threshold; "–" for n 0.
  std::string text(double factor, unsigned decimals) const;

  bool operator==(const Stat&) const = default;
};

// How often an outcome happened: yes of n trials; n 0 stands for an
// outcome not measured.
struct Share {
  std::uint32_t yes = 0;
  std::uint32_t n = 0;

  static constexpr std::string_view type_name = "Share";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("yes", &Share::yes), J::field("n", &Share::n));
  }

  // The share as a percentage with the half-width of its 95 % Wilson
  // interval: "30 % ± 25"; "–" for n 0.
  std::string text_pm() const;

  bool operator==(const Share&) const = default;
};

// One headline figure of a report, in the unit shown.
struct Headline {
  std::string label;
  std::optional<double> value;      // already multiplied by its factor
  std::optional<double> reference;  // the same figure over the stock designs
  std::optional<double> pm;         // ± half-width, in the unit of the value
  std::string note;                 // the basis of the ±; may be empty
  std::string how;                  // how the figure was measured
  std::string unit;                 // "cr", "%", "km/h", "s", "hits", "rpm"
  unsigned decimals = 0;
  bool higher_is_better = false;

  // The value with its unit and, when it has one above 0, its ±.
  std::string value_pm_text() const;
};

// The figure with its unit: "1,234,567 cr", "12.2 s", "34 %"; "–" for an
// absent or non-finite value.
std::string number_text(std::optional<double> value, unsigned decimals, std::string_view unit);

}  // namespace sim::benchmark

namespace sim {
TAVROSEL_JSON_DECLARE(benchmark::Stat);
TAVROSEL_JSON_DECLARE(benchmark::Share);
}  // namespace sim
