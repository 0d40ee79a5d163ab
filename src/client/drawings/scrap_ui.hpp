#pragma once
// The engine-out alarm of the heads-up display: the engines have stopped
// and the crew will have one running again within a minute.

#include <optional>
#include <string>

#include "client/drawings/stores_ui.hpp"

namespace sim {
struct Unit;
}  // namespace sim

namespace client::scrap_ui {

// "ENGINE OUT" (level Critical), while no engine can run and the crew
// could have one back within 60 s; none otherwise, and none for a unit
// knocked out or without engines. The time is that of the hands on the
// engine at their pace ("2 crew repairing, about 50 s"); with nobody on it
// yet, why it waits and how long once every member left comes ("2 crew
// left: about 50 s once the fire is out").
std::optional<stores_ui::Alarm> engine_out_alarm(const sim::Unit& unit);

// Who is mending a broken engine and how long it takes, as both the engine-out
// and the disabled alarm say it: the hands on an engine at their pace ("2 crew
// repairing, about 50 s"), else why it waits ("2 crew left: about 50 s once
// the fire is out"), or that nobody can ("no crew left able to repair it",
// "too little scrap to repair an engine").
std::string engine_repair_text(const sim::Unit& unit);

}  // namespace client::scrap_ui
