/*
 * Turns a chain of loading steps into one line of text by walking its links in order, and holds
 * the JSON definitions for links and chains.
 */
#include "sim/automation/automation.hpp"

#include <fmt/format.h>

#include "sim/core/format.hpp"
#include "sim/core/json.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {

std::string Chain::describe(std::span<const std::string_view> rack_names, std::span<const LoaderArm> arms,
                            std::span<const CompiledRail> rails) const {
  constexpr std::string_view arrow = " \u2192 ";
  // With two rack names, index 2 is past the end and gives "rack 3".
  std::string out = rack < rack_names.size() ? std::string(rack_names[rack]) : fmt::format("rack {}", one_based(rack));
  for (const Link& link : links) {
    out += arrow;
    if (const auto* a = std::get_if<Link::Arm>(&link.value)) {
      out += fmt::format("arm '{}'", a->arm < arms.size() ? std::string_view(arms[a->arm].name) : "?");
    } else if (const auto* r = std::get_if<Link::Rail>(&link.value)) {
      out += fmt::format("rail '{}'", r->rail < rails.size() ? std::string_view(rails[r->rail].rail.name) : "?");
    } else {
      // Hands is the one alternative left here; a new kind of link would also print as "loader"
      // unless given its own branch.
      out += "loader";
    }
  }
  out += arrow;
  out += "breech";
  return out;
}

std::string Chain::describe(const Vehicle& v) const {
  std::vector<std::string_view> rack_names;
  rack_names.reserve(v.racks.size());
  // Taken by reference so the views point at the vehicle's own names; a copy would leave them
  // dangling.
  for (const CompiledRack& r : v.racks) rack_names.push_back(r.rack.name);
  return describe(rack_names, v.arms, v.rails);
}

}  // namespace sim

TAVROSEL_JSON_DEFINE(sim::Link);
TAVROSEL_JSON_DEFINE(sim::Chain);
