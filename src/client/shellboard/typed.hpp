#pragma once
// Typed values with units: the text the player types for one dimension of
// the drawn round turned into a changed round, or the one sentence saying
// why it cannot be. A number or a formula of the expression language, unit
// words suited to each dimension, "full" for the charge and the cavity, a
// powder mass for the charge, "left" or "right" after an angle. Checked
// against the same hard range as a drag; soft limits do not apply.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "client/shellboard/drawing.hpp"
#include "sim/core/result.hpp"

namespace client::shellboard {

sim::Result<sim::ShellDesign> apply_typed(const sim::ShellDesign& root, std::span<const std::size_t> path, Value value,
                                          std::string_view text, const Setting& setting);
// A formula's value; every name is refused.
sim::Result<double> number(std::string_view text);
// The text without the first suffix it ends with (ASCII case ignored), trimmed.
std::optional<std::string> strip_suffix(std::string_view text, std::span<const std::string_view> suffixes);
// A digit or point followed (after spaces) by mm, cm, in or m that no letter follows.
bool has_length_unit(std::string_view text);

}  // namespace client::shellboard
