#pragma once
// Applying one fix of a round's issue and the past-tense line that reports
// it, as the drawing board's callouts and the window's problem rows use them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "client/rounds/ammo.hpp"

namespace client::ammo {

// One request of the problem controls, raised during a frame and carried
// out after them (only the first of a frame is).
struct FixCommand {
  enum class Kind : std::uint8_t { ApplyFix, FixEverything, UndoStep, RedoStep };
  Kind kind = Kind::ApplyFix;
  bool advice = false;    // ApplyFix: the issue is an advisory
  std::size_t issue = 0;  // ApplyFix: its index in its list
  std::size_t fix = 0;    // ApplyFix: the fix's index in the issue's list
  bool operator==(const FixCommand&) const = default;
};

// Repairs the round in place for the guns; the sentence that says what was
// done, none when there was nothing to repair.
std::optional<std::string> fix_everything(sim::ShellDesign& round, std::span<const sim::Gun> guns);
// Applies the issue's fix in place: the part to select afterwards and the
// line that says what was done; none when the index is out of range or the
// fix changed nothing.
std::optional<std::pair<Path, std::string>> apply_issue_fix(sim::ShellDesign& round, const Issue& issue,
                                                            std::size_t fix);
// The imperative label of a fix made a report: "Make ..." becomes "Made ...".
std::string past(std::string_view label);

}  // namespace client::ammo
