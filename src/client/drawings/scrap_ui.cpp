#include "client/drawings/scrap_ui.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "sim/core/format.hpp"
#include "sim/unit/unit.hpp"

namespace client::scrap_ui {

std::optional<stores_ui::Alarm> engine_out_alarm(const sim::Unit& unit) {
  if (unit.is_knocked_out() || unit.vehicle.engines.empty()) return std::nullopt;
  const bool one_whole =
      std::any_of(unit.engines.begin(), unit.engines.end(), [](const sim::Component& e) { return !e.broken; });
  if (one_whole) {
    double fuel = 0.0;
    for (const double litres : unit.stores.fuel) fuel += litres;
    if (!unit.stores.fuel_limited || fuel > 0.0) return std::nullopt;
  }
  const std::optional<double> t = unit.engine_back_in();
  if (!t || *t > 60.0) return std::nullopt;
  return stores_ui::Alarm{"ENGINE OUT", fmt::format("crew repairing, about {} s", sim::fixed(std::ceil(*t), 0)),
                          stores_ui::AlarmLevel::Critical};
}

}  // namespace client::scrap_ui
