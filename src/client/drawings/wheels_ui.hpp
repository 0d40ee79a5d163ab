#pragma once
// The wheels of a running unit for the heads-up display: the speed its
// damaged wheels still allow, and one tyre bar per wheel.

#include <optional>
#include <vector>

#include "client/drawings/stores_ui.hpp"

namespace sim {
struct Unit;
struct WheelStatus;
}  // namespace sim

namespace client::wheels_ui {

// The top speed in km/h that the damaged wheels leave, when it is below
// 97 % of the intact vehicle's; none with sound wheels or none at all.
std::optional<double> speed_limit_kmh(const sim::Unit& unit);

// Every wheel's status with what the unit gives it: its load now, the
// power the tyre compressor has and the crew repairing it.
std::vector<sim::WheelStatus> live_statuses(const sim::Unit& unit);

// One tyre bar (kind 5) per wheel the unit has a state for, in wheel order.
std::vector<stores_ui::StoreBar> part_bars(const sim::Unit& unit);

}  // namespace client::wheels_ui
