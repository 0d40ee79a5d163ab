#include "client/editor/units.hpp"

#include <cmath>

#include <fmt/format.h>

#include "sim/vehicle/price.hpp"

namespace client::units {

namespace {

// One decimal with a trailing ".0" cut; -0 (and what rounds to it) as 0.
std::string one_decimal(double v) {
  std::string s = fmt::format("{:.1f}", v + 0.0);
  if (s == "-0.0") s = "0.0";
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

std::string fixed_no_negative_zero(double v, int decimals) {
  std::string s = fmt::format("{:.{}f}", v + 0.0, decimals);
  if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

}  // namespace

std::string kw(double watts) { return one_decimal(watts / 1000.0) + " kW"; }

std::string mm(double metres) { return one_decimal(metres * 1000.0) + " mm"; }

std::string kg_text(double kg) {
  std::string s = sim::cost::thousands(kg);
  if (s == "-0") s = "0";
  return s + " kg";
}

std::string mass_text(double kg) {
  if (std::fabs(kg) < 2000.0) return fixed_no_negative_zero(kg, 0) + " kg";
  return fixed_no_negative_zero(kg / 1000.0, 2) + " t";
}

std::string metres(double v) {
  const double cm = v * 100.0;
  const bool whole = std::fabs(cm - std::round(cm)) <= 1e-4;  // 1e-6 m is 1e-4 cm
  return fixed_no_negative_zero(v, whole ? 2 : 3) + " m";
}

std::string format_length(double v) {
  if (std::fabs(v) < 0.9995) return fixed_no_negative_zero(1000.0 * v, 0) + " mm";
  if (std::fabs(v) < 100.0) return fixed_no_negative_zero(v, 3) + " m";
  return fixed_no_negative_zero(v, 0) + " m";
}

double engine_size(double watts) {
  const double kw = (watts > 0.0 ? watts : 0.0) / 1000.0;
  return std::sqrt((kw * 0.006 + 0.4) * 1.6);
}

double engine_power_for(double length) {
  return ((length * length / 1.6 - 0.4) / 0.006) * 1000.0;
}

std::string_view noun(PartKind kind) {
  constexpr std::string_view nouns[] = {"engine",    "track",   "mount",        "gun",        "fuel tank",
                                        "rack",      "scrap bin", "med bay",    "crew station", "loader arm",
                                        "rail",      "door",    "wheel"};
  return nouns[static_cast<std::size_t>(kind)];
}

}  // namespace client::units
