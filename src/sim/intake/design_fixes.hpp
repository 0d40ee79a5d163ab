#pragma once
// The repairs the designer offers for design problems: cutting away armour in
// a part's way, moving a carried item back into its turret or handing it to
// the hull, seating a crew member in a turret, and putting an autoloader right.

#include <cstdint>
#include <vector>

#include "sim/design/design.hpp"
#include "sim/fittings/issue.hpp"

namespace sim::blueprint {

// Applies the repair of the issue; whether the design changed.
bool fix(Blueprint& design, const Issue& issue);
// Whether fix would change the design (tried on a copy).
bool can_fix(const Blueprint& design, const Issue& issue);

}  // namespace sim::blueprint

namespace sim::contents {

// The repairs of a carried item or an autoloader, in the order offered.
enum class ContentFix : std::uint8_t { MoveInside, HandToHull, IntoTurret, RackBesideBreech, LoadByHand };

// The label the designer shows on the repair's button.
const char* label(ContentFix f);
// The repairs offered for the issue, best first.
std::vector<ContentFix> content_fixes(const Blueprint& design, const Issue& issue);
// Applies one repair; whether the design changed.
bool fix_content(Blueprint& design, const Issue& issue, ContentFix f);

}  // namespace sim::contents
