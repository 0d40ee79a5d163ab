#pragma once
// Older design files stored their munitions as fired-shell records; current
// designs store shell designs, whose figures follow from their shape. This
// module turns one old record into a shell design, with a sentence for every
// figure that could not be kept.

#include <optional>
#include <string>
#include <vector>

#include "sim/design/mount.hpp"
#include "sim/shell/shell.hpp"
#include "sim/shell/shell_model.hpp"

namespace sim::legacy_shell {

// A fired-shell record as older files stored one: overmatch ratio 3 and an
// empty round part (no stowage figures, no own explosive, no casing).
Shell record(std::string name, double diameter, double mass, double velocity, double quality, double ricochet,
             Warhead warhead, Fuse fuse);

// The built-in munitions of older versions, exactly as those files stored
// them (every round figure zero), in their old order.
std::vector<Shell> presets();

struct Converted {
  ShellDesign design;
  std::vector<std::string> notes;  // one sentence per change, each beginning with the record's name
};

// A record equal to an old built-in munition becomes today's stock round of
// that name; any other is mapped by its figures onto a design fired from
// `gun` (the design's own) or else from a standard gun of its diameter, and
// repaired by the shell rules when the mapping is not valid for that gun.
// The old shells of one design share one work budget, so a design from a
// peer holding many hostile shells converts in bounded time as a whole.
Converted convert(const Shell& record, const std::optional<Gun>& gun, shell_model::ConversionBudget& budget);
Converted convert(const Shell& record, const std::optional<Gun>& gun);

}  // namespace sim::legacy_shell
