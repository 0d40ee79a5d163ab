/*
 * Turns the design's counts and price into coloured label texts and a tooltip. The cost label and
 * its tooltip both ask standing() how the price compares with the budget, so the red colour and
 * the wording agree. Without a budget a price is never over.
 */
#include "client/app/summaries.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include <fmt/format.h>

#include "client/windows/problems_window.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/core/format.hpp"

namespace client::app::summaries {

namespace {

constexpr painter::Rgba red = painter::Rgba::opaque(255, 100, 100);

}  // namespace

Text problems(std::size_t problems, std::size_t notes, std::optional<std::string_view> updating) {
  const windows::TallyText t = windows::tally_text({problems, notes, updating});
  return {t.text, painter::Rgba::opaque(t.r, t.g, t.b)};
}

Standing standing(double price, std::optional<std::uint32_t> budget) {
  if (!budget) return {"no budget", false};
  // Rounding comes before the comparison, so a price of 1000.4 against a budget of 1000 counts as
  // 1000: not over, 0 cr left, 100 % used.
  const double p = std::round(price);
  const double b = static_cast<double>(*budget);
  if (p > b) return {fmt::format("{} cr over", sim::cost::thousands(p - b)), true};
  // The floor of 1 keeps a zero budget from dividing by zero.
  return {fmt::format("{} cr left ({} % used)", sim::cost::thousands(b - p),
                      sim::fixed(p * 100.0 / std::max(b, 1.0), 0)), false};
}

Text cost_label(double price, std::optional<std::uint32_t> budget) {
  const bool over = standing(price, budget).over;
  return {fmt::format("{} cr", sim::cost::thousands(price)), over ? red : painter::Rgba::opaque(225, 215, 170)};
}

std::string cost_tooltip(double price, const Target& target) {
  const std::optional<std::uint32_t> budget = std::visit([](const auto& t) { return t.budget; }, target.value);
  if (!budget) return "What the design costs. Opens the Cost window.";
  return fmt::format("What the design costs, against {}: {}. Opens the Cost window.", target.text(),
                     standing(price, budget).text);
}

}  // namespace client::app::summaries
