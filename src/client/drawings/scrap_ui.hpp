#pragma once
// The engine-out alarm of the heads-up display: the engines have stopped
// and the crew will have one running again within a minute.

#include <optional>

#include "client/drawings/stores_ui.hpp"

namespace sim {
struct Unit;
}  // namespace sim

namespace client::scrap_ui {

// "ENGINE OUT" with "crew repairing, about {} s" (level Critical), while no
// engine can run and one is back within 60 s; none otherwise, and none for a
// unit knocked out or without engines.
std::optional<stores_ui::Alarm> engine_out_alarm(const sim::Unit& unit);

}  // namespace client::scrap_ui
