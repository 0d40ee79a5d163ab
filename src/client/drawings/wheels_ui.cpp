#include "client/drawings/wheels_ui.hpp"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "sim/core/minmax.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/vehicle/running.hpp"
#include "sim/unit/unit.hpp"

namespace client::wheels_ui {

namespace {

// Every wheel's status; the loads and the compressor's power change only the
// texts and fill times, which the bars and the speed limit do not read.
std::vector<sim::WheelStatus> statuses(const sim::Unit& unit) {
  return sim::running::wheel_statuses(unit.vehicle, unit.wheels, sim::WheelStatusInputs{});
}

}  // namespace

std::vector<sim::WheelStatus> live_statuses(const sim::Unit& unit) { return unit.wheel_statuses(); }

std::optional<double> speed_limit_kmh(const sim::Unit& unit) {
  const sim::Vehicle& v = unit.vehicle;
  if (v.wheels.empty()) return std::nullopt;
  const std::vector<sim::WheelStatus> wheels = statuses(unit);
  if (std::all_of(wheels.begin(), wheels.end(),
                  [](const sim::WheelStatus& s) { return s.condition == sim::WheelCondition::Sound; }))
    return std::nullopt;
  // The power the world's own compressor has, so that the limit shown is
  // the one the unit drives under.
  const double now = sim::running::top_speed_with(v, unit.body(), unit.wheels, unit.power_generated());
  const double full = v.top_speed;
  if (full > 0.0 && now < 0.97 * full) return now * 3.6;
  return std::nullopt;
}

std::vector<stores_ui::StoreBar> part_bars(const sim::Unit& unit) {
  std::vector<stores_ui::StoreBar> out;
  for (const sim::WheelStatus& s : statuses(unit)) {
    stores_ui::StoreBar bar;
    constexpr std::string_view suffix = " wheel";
    std::string_view name = s.label;
    // A destroyed wheel is named as the alarm names it: the wheel is gone,
    // not only its tyre.
    if (name.ends_with(suffix) && s.condition != sim::WheelCondition::Destroyed) {
      name.remove_suffix(suffix.size());
      bar.label = fmt::format("{} tyre", name);
    } else {
      bar.label = s.label;
    }
    bar.value = s.health;
    bar.fill = s.condition == sim::WheelCondition::Sound ? 1.0 : sim::geom::clamp_unit(s.pressure);
    bar.broken = s.condition == sim::WheelCondition::Destroyed;
    bar.kind = 5;
    out.push_back(std::move(bar));
  }
  return out;
}

}  // namespace client::wheels_ui
