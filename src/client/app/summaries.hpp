#pragma once
// The two coloured summaries at the end of the top bar: how many problems
// and notes the design has, and what it costs against the budget it is
// aimed at.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/editor/costing.hpp"
#include "client/platform/painter.hpp"

namespace client::app::summaries {

struct Text {
  std::string text;
  painter::Rgba colour;
};

// "1 problem, 2 notes" in red, "No problems, 3 notes" in amber, "No problems" in green.
// While the design's compile is still to come, the last counts, ", updating…" after them.
Text problems(std::size_t problems, std::size_t notes, std::optional<std::string_view> updating = std::nullopt);

// What the price means against a budget: "{} cr over", or "{} cr left ({} %
// used)"; "no budget" without one.
struct Standing {
  std::string text;
  bool over = false;
};
Standing standing(double price, std::optional<std::uint32_t> budget);

// The label "{} cr", red when over the budget, and its tooltip naming the
// target ("{}, the lobby's budget", the player's own budget, "{}, the
// career's budget") with the standing against it.
Text cost_label(double price, std::optional<std::uint32_t> budget);
std::string cost_tooltip(double price, const Target& target);

}  // namespace client::app::summaries
