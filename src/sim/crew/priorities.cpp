/*
 * Turns idle causes into player text and carries crew priorities to and from JSON. Reading
 * collects a plain job list and passes it through from_list, so a bad list becomes an error at the
 * reader's position and leaves the target unchanged. Writing emits the jobs in their stored order.
 */
#include "sim/crew/priorities.hpp"

#include <vector>

#include "sim/core/json.hpp"

namespace sim {

std::string_view priorities::idle_text(Idle cause) {
  switch (cause) {
    case Idle::NoTarget: return "no target in arc";
    case Idle::NoAmmunition: return "no ammunition left";
    case Idle::TooSlowToLoad: return "cannot be loaded in time";
  }
  return "no target in arc";
}

Result<CrewPriorities> CrewPriorities::from_list(std::span<const Job> list) {
  CrewPriorities p;
  std::array<bool, 7> seen{};
  if (list.size() != p.jobs.size()) return std::unexpected("crew priorities must list every job exactly once");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto job = static_cast<std::size_t>(list[i]);
    // The range test must come before seen is indexed. Seven entries without a repeat cover all
    // seven jobs, so a missing one needs no test of its own.
    if (job >= seen.size() || seen[job]) return std::unexpected("crew priorities must list every job exactly once");
    seen[job] = true;
    p.jobs[i] = list[i];
  }
  return p;
}

void CrewPriorities::write_json(json::Writer& w) const {
  w.open_list();
  for (Job job : jobs) {
    w.element();
    json::write_value(w, job);
  }
  w.close_list();
}

json::Status CrewPriorities::read_json(json::Source& s, CrewPriorities& out) {
  std::vector<Job> list;
  if (auto st = json::read_value(s, list); !st) return st;
  auto p = from_list(list);
  if (!p) return std::unexpected(s.at_position(json::custom_error(p.error())));
  out = *p;
  return {};
}

TAVROSEL_JSON_DEFINE(priorities::Job);
TAVROSEL_JSON_DEFINE(CrewPriorities);
TAVROSEL_JSON_DEFINE(GunIdle);

}  // namespace sim
