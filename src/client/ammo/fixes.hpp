#pragma once
// Applying one fix of a round's issue and the past-tense line that reports
// it, as the drawing board's callouts and the window's problem rows use them.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "client/ammo/ammo.hpp"

namespace client::ammo {

// Applies the issue's fix in place: the part to select afterwards and the
// line that says what was done; none when the index is out of range or the
// fix changed nothing.
std::optional<std::pair<Path, std::string>> apply_issue_fix(sim::ShellDesign& round, const Issue& issue,
                                                            std::size_t fix);
// The imperative label of a fix made a report: "Make ..." becomes "Made ...".
std::string past(std::string_view label);

}  // namespace client::ammo
