#pragma once
// What the display shows of doors: each door's look and status line, with
// the crew members, arms and carts that asked for it described by name.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/fittings/door.hpp"
#include "sim/fittings/loader.hpp"

namespace sim {

// Which of its six states a door shows.
enum class DoorLook : std::uint8_t { Shut, Opening, Open, Shutting, JammedOpen, JammedShut };

// What the display shows of one door; computed, never stored.
struct DoorStatus {
  std::string name;
  DoorLook look = DoorLook::Shut;
  std::string text;              // the status line
  double open = 0.0;
  double seconds = 0.0;          // until the current movement ends; 0 standing still or broken
  double health = 0.0;
  bool broken = false;
  DoorMode mode = DoorMode::Auto;
  std::vector<DoorUser> wanted;
  std::array<Vec2, 4> quad{};    // the leaf where it stands now, hull frame

  bool operator==(const DoorStatus&) const = default;
};

// What the status lines call the askers: filled by the unit, which knows its
// crew, and by the vehicle, which knows its arms and rails. A function that is
// empty, or gives none, means nobody of that number.
struct DoorUserNames {
  std::function<std::optional<std::string>(std::uint32_t)> crew_role;  // role text of the member with this id
  std::function<std::optional<std::string>(std::size_t)> arm_name;     // name of loader arm j
  std::function<std::optional<std::string>(std::size_t)> rail_name;    // name of rail j
};

namespace door {

// The names of a vehicle's loader arms and rails, and the crew roles the
// unit gives. The lists outlive the status lines made with these names.
DoorUserNames names_for(std::span<const LoaderArm> arms, std::span<const CompiledRail> rails,
                        std::function<std::optional<std::string>(std::uint32_t)> crew_role = {});

// The status of one door, its line with the askers described.
DoorStatus status(const DoorState& state, const CompiledDoor& door, const DoorUserNames& names);
// The statuses of the doors that have both a compiled door and a state.
std::vector<DoorStatus> statuses(std::span<const DoorState> states, std::span<const CompiledDoor> doors,
                                 const DoorUserNames& names);

}  // namespace door

}  // namespace sim
