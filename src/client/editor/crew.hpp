#pragma once
// The crew stations of a design and their roles: renumbering the loaders
// after a gun was removed, the role a station's mirror twin takes, and the
// roles a station can be given. Moving, removing, taking and selecting
// stations and the crew window's rows are EditorState's (crew.cpp); roles
// that two stations hold are crew_roles.hpp's.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/fittings/station.hpp"
#include "sim/geom/geom.hpp"

namespace sim {
struct Blueprint;
struct Mount;
struct Vehicle;
}  // namespace sim

namespace client {

// One row of the crew window's station list.
struct StationRow {
  sim::CrewRole role;
  std::string label;       // the role in words
  sim::Vec2 at;            // where the station stands, hull frame
  bool automatic = false;  // a station the layout placed, not one of the design
  bool manned = false;     // a crew member takes it
  bool on_floor = false;   // it stands on walkable floor
  std::optional<std::uint32_t> layout_station;  // the layout's station it is, when there is a layout

  bool operator==(const StationRow&) const = default;
};

// A role offered for a station, with its words.
struct RoleChoice {
  sim::CrewRole role;
  std::string description;

  bool operator==(const RoleChoice&) const = default;
};

namespace crew {

// After gun `slot` was removed from turret design `turret`: on every mount
// carrying that turret, each loader of that gun becomes a spare and each
// loader of a later gun serves the gun one lower.
void forget_gun(sim::Blueprint& design, std::size_t turret, std::size_t slot);
// The role of a station's mirror twin: the gunner or loader of the mount
// standing as the role's mount's mirror image (same turret design, the other
// mirroring, pivot within 1e-6 m of (x, −y)); a spare for a spare; none for
// the driver, the commander, a mount on the centre line or without a twin.
std::optional<sim::CrewRole> mirror_role(const sim::CrewRole& role, std::span<const sim::Mount> mounts);
// Driver; the gunner of each mount with guns; the loader of each gun that
// needs one (sim::crew::needs_loader); commander; spare.
std::vector<RoleChoice> role_choices(const sim::Vehicle& vehicle);
// What deleting station `index` of `design` changes beyond the station: with
// the driver's station gone from a vehicle on tracks or wheels, whoever is
// free drives from the front of the hull (the frontmost free floor), a spare
// first: "a spare drives from the front of the hull". Empty for any other
// station, and where automatic stations take the place of the last one.
std::string station_removal_note(const sim::Blueprint& design, std::size_t index);

}  // namespace crew

}  // namespace client
