// What a paste reports, in words.
#include "client/selection/paste.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "client/selection/clean.hpp"
#include "client/selection/geometry.hpp"
#include "client/selection/paint.hpp"
#include "client/sketch/analysis.hpp"
#include "client/sketch/scope.hpp"
#include "client/sketch/settling.hpp"
#include "client/sketch/sketch.hpp"
#include "sim/core/maths.hpp"
#include "sim/design/design.hpp"

namespace client {

using sim::Vec2;

// Groups go in a fixed order (armour, parts, left out) and a count of 0 adds none, so 2 pieces, 1
// part and nothing left out give "2 pieces of armour, 1 part". A report with all three counts at 0
// gives an empty string.
std::string pasted_words(const PasteReport& r, bool turret_scope) {
  std::vector<std::string> groups;
  const auto s = [](std::size_t n) { return n == 1 ? "" : "s"; };
  if (r.pieces > 0) groups.push_back(fmt::format("{} piece{} of armour", r.pieces, s(r.pieces)));
  if (r.parts > 0) groups.push_back(fmt::format("{} part{}", r.parts, s(r.parts)));
  // The reason is chosen by the scope alone; which kinds were left out is not looked at.
  if (r.left_out > 0)
    groups.push_back(fmt::format("{} part{} left out ({})", r.left_out, s(r.left_out),
                                 turret_scope ? "engines, tracks and mounts belong on the hull"
                                              : "a gun belongs in a turret design"));
  return fmt::format("{}", fmt::join(groups, ", "));
}


}  // namespace client
