#include "sim/scenario/scenario.hpp"

#include "sim/core/json.hpp"

namespace sim {

json::Status NoScenario::read_json(json::Source& s, NoScenario&) {
  auto present = s.read_option();
  if (!present) return std::unexpected(std::move(present.error()));
  if (!*present) return {};
  return std::unexpected(s.at_position(json::custom_error("this world carries battle rules, which this version cannot read")));
}

}  // namespace sim
