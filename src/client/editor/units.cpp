/*
 * Formats stored SI values for display and converts between an engine's power and its length;
 * engine_size and engine_power_for share the same constants, which must change together.
 */
#include "client/editor/units.hpp"

#include <cmath>

#include <fmt/format.h>

#include "sim/vehicle/price.hpp"
#include "sim/core/format.hpp"

namespace client::units {

std::string kw(double watts) { return sim::up_to(watts / 1000.0, 1) + " kW"; }

std::string mm(double metres) { return sim::up_to(metres * 1000.0, 1) + " mm"; }

std::string kg_text(double kg) { return sim::cost::thousands(kg) + " kg"; }

std::string mass_text(double kg) {
  if (std::fabs(kg) < 2000.0) return sim::grouped(kg, 0) + " kg";
  return sim::fixed(kg / 1000.0, 2) + " t";
}

std::string whole_litres(double litres) {
  // Negated so that NaN reads "0", as an empty or negative volume does.
  if (!(litres > 0.0)) return "0";
  return sim::grouped(std::floor(litres + 1e-6), 0);
}

std::string energy(double joules) { return sim::grouped(joules / 1e6, 2) + " MJ"; }

std::string metres(double v) {
  const double cm = v * 100.0;
  const bool whole = std::fabs(cm - std::round(cm)) <= 1e-4;  // 1e-6 m is 1e-4 cm
  return sim::fixed(v, whole ? 2 : 3) + " m";
}

std::string position(double x, double y) { return "(" + sim::fixed(x, 2) + " m, " + sim::fixed(y, 2) + " m)"; }

std::string track_length(double v) { return sim::fixed(v, 2) + " m"; }

std::string format_length(double v) {
  // The limit lies below 1 so that rounding cannot give "1000 mm": 0.9996 m reads "1.000 m".
  if (std::fabs(v) < 0.9995) return sim::fixed(1000.0 * v, 0) + " mm";
  if (std::fabs(v) < 100.0) return sim::fixed(v, 3) + " m";
  return sim::fixed(v, 0) + " m";
}

double engine_size(double watts) {
  const double kw = (watts > 0.0 ? watts : 0.0) / 1000.0;
  // Length is 1.6 times width, so its square is 1.6 times the floor: 1000 kW needs 6.4 m², hence
  // sqrt(10.24) = 3.2 m.
  return std::sqrt((kw * 0.006 + 0.4) * 1.6);
}

double engine_power_for(double length) {
  return ((length * length / 1.6 - 0.4) / 0.006) * 1000.0;
}

std::string_view noun(PartKind kind) {
  constexpr std::string_view nouns[] = {"engine",    "track",   "mount",        "gun",        "fuel tank",
                                        "rack",      "scrap bin", "med bay",    "crew station", "loader arm",
                                        "rail",      "door",    "wheel"};
  // The kind is the index, so nouns must follow PartKind's order.
  return nouns[static_cast<std::size_t>(kind)];
}

}  // namespace client::units
