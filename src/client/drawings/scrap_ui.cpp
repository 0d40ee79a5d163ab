#include "client/drawings/scrap_ui.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "sim/aboard/pace.hpp"
#include "sim/core/format.hpp"
#include "sim/unit/unit.hpp"

namespace client::scrap_ui {

namespace {

bool able(const sim::CrewMember& m) {
  return m.health > 0.0 && m.state != sim::MemberState::dead && m.state != sim::MemberState::being_treated;
}

std::string seconds(double t) { return sim::fixed(std::ceil(t), 0); }

}  // namespace

std::string engine_repair_text(const sim::Unit& unit) {
  // The time is that of the hands on an engine now, at their pace: a crew
  // member lost, or called to a fire, leaves the work to fewer.
  std::vector<std::size_t> everyone;
  bool at_fire = false;
  for (std::size_t i = 0; i < unit.crew_members.size(); ++i) {
    const sim::CrewMember& m = unit.crew_members[i];
    if (!able(m)) continue;
    everyone.push_back(i);
    at_fire = at_fire || std::holds_alternative<sim::Task::FightFire>(m.task.value);
  }
  if (everyone.empty()) {
    // No roster to read: only the crew's count and the sim's own estimate.
    if (const std::optional<double> t = unit.engine_back_in(); t && unit.crew_members.empty())
      return fmt::format("crew repairing, about {} s", seconds(*t));
    return "no crew left able to repair it";
  }
  const double scrap = unit.available_scrap();
  std::optional<std::pair<double, std::size_t>> soonest;  // (s, hands)
  std::optional<double> by_all;
  bool short_of_scrap = false;
  for (std::size_t e = 0; e < unit.engines.size(); ++e) {
    if (!unit.engines[e].broken) continue;
    const sim::Part part{sim::Part::Engine{static_cast<std::uint32_t>(e)}};
    const auto [work, kg] = unit.repair_left(part);
    if (!(kg <= scrap + 1e-9)) {
      short_of_scrap = true;
      continue;
    }
    std::vector<std::size_t> hands;
    for (const std::size_t i : everyone)
      if (const auto* r = std::get_if<sim::Task::Repair>(&unit.crew_members[i].task.value); r && r->part == part)
        hands.push_back(i);
    if (const double pace = sim::crew::repair_pace(unit, hands); pace > 0.0 && (!soonest || work / pace < soonest->first))
      soonest = std::pair{work / pace, hands.size()};
    if (const double pace = sim::crew::repair_pace(unit, everyone); pace > 0.0 && (!by_all || work / pace < *by_all))
      by_all = work / pace;
  }
  if (soonest) return fmt::format("{} crew repairing, about {} s", soonest->second, seconds(soonest->first));
  if (!by_all) return short_of_scrap ? "too little scrap to repair an engine" : "no crew left able to repair it";
  // Nobody on it yet: why it waits, and how long it takes once they come.
  if (at_fire) return fmt::format("{} crew left: about {} s once the fire is out", everyone.size(), seconds(*by_all));
  return fmt::format("{} crew left: about {} s once the crew are free", everyone.size(), seconds(*by_all));
}

std::optional<stores_ui::Alarm> engine_out_alarm(const sim::Unit& unit) {
  if (unit.is_knocked_out() || unit.vehicle.engines.empty()) return std::nullopt;
  const bool one_whole =
      std::any_of(unit.engines.begin(), unit.engines.end(), [](const sim::Component& e) { return !e.broken; });
  if (one_whole) {
    double fuel = 0.0;
    for (const double litres : unit.stores.fuel) fuel += litres;
    if (!unit.stores.fuel_limited || fuel > 0.0) return std::nullopt;
  }
  // Whether the crew can have one running within a minute at all.
  const std::optional<double> t = unit.engine_back_in();
  if (!t || *t > 60.0) return std::nullopt;
  return stores_ui::Alarm{"ENGINE OUT", engine_repair_text(unit), stores_ui::AlarmLevel::Critical};
}

}  // namespace client::scrap_ui
