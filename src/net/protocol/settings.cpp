/*
 * Defines JSON handling for the settings types, words and recognises the budget presets, and
 * checks a budget's range.
 */
#include "net/protocol/settings.hpp"

#include <fmt/format.h>

#include "sim/core/json.hpp"
#include "sim/vehicle/price.hpp"

TAVROSEL_JSON_DEFINE(net::Mode);
TAVROSEL_JSON_DEFINE(net::BotVehicles);
TAVROSEL_JSON_DEFINE(net::CareerMatch);
TAVROSEL_JSON_DEFINE(net::MatchSettings);

namespace net {

namespace budget {

std::string hint(BudgetPreset preset) {
  switch (preset) {
    case BudgetPreset::Light:
    case BudgetPreset::Medium:
    case BudgetPreset::Heavy:
      // The preset's own value indexes `caps`, so the first three presets must keep the order of
      // that array: Medium is 1 and gives 40000.
      return fmt::format(
          "Each vehicle may cost at most {} cr, its loadout included; every design must carry its fuel and rounds",
          sim::cost::thousands(caps[static_cast<std::size_t>(preset)]));
    case BudgetPreset::Unlimited:
      return "No cap: any design, and a design without a fuel tank or racks has unlimited fuel or rounds";
    case BudgetPreset::Custom:
      break;
  }
  return "A cap you type, in credits";
}

BudgetPreset preset_of(std::optional<std::uint32_t> budget) {
  if (!budget) return BudgetPreset::Unlimited;
  // Only an exact cap names a preset: 40000 matches at index 1 and gives Medium, 40001 matches
  // nothing and is Custom.
  for (std::size_t i = 0; i < caps.size(); ++i)
    if (*budget == caps[i]) return static_cast<BudgetPreset>(i);
  return BudgetPreset::Custom;
}

}  // namespace budget

sim::Result<void> check_budget(std::optional<std::uint32_t> b) {
  // Both bounds are allowed: 1000 passes, 999 does not. A budget of 0 is refused; only an absent
  // one means unlimited.
  if (!b || (*b >= budget::least && *b <= budget::most)) return {};
  return std::unexpected(fmt::format("a budget must be between {} and {} cr (or unlimited)",
                                     sim::cost::thousands(budget::least), sim::cost::thousands(budget::most)));
}

}  // namespace net
