#pragma once
// The work a unit wants its crew to do in one step, and what the crew's
// task assignment hands out: seats that want one member, pieces of wanted
// work ranked by the player's job order, repair jobs, the med bays' plans
// and the assignment's result. Plain values rebuilt every step; nothing here
// is stored.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/crew/member.hpp"
#include "sim/crew/priorities.hpp"
#include "sim/vehicle/part.hpp"
#include "sim/vehicle/thing.hpp"

namespace sim {

struct Vehicle;

namespace crew {

// A station that wants exactly one member.
struct Seat {
  enum Kind : std::uint8_t { Drive, Gun, Reload };
  Kind kind = Drive;
  std::size_t index = 0;  // the mount of a Gun seat, the vehicle gun of a Reload seat; 0 for Drive
  bool operator==(const Seat&) const = default;
};

// One piece of wanted work.
struct Want {
  enum class Kind : std::uint8_t { FightFire, Seat, Repair, Heal, Mend };
  Kind kind = Kind::FightFire;
  crew::Seat seat;  // for a Seat want

  // The job whose place in the player's order ranks this want.
  priorities::Job job() const;
  bool operator==(const Want&) const = default;
};

// A want with its demoted mark, in the order the assignment takes them.
struct Wanted {
  Want want;
  bool demoted = false;
  bool operator==(const Wanted&) const = default;
};

// A component to repair and where to stand for it.
struct RepairJob {
  Part part;
  Thing spot;
  bool operator==(const RepairJob&) const = default;
};

// Who is treated at one med bay, who carries him there, who tends him.
struct BayPlan {
  std::optional<std::size_t> patient;
  std::optional<std::size_t> rescuer;
  std::optional<std::size_t> attendant;
  bool operator==(const BayPlan&) const = default;
};

// One step's tasks, one per member, and the seats nobody could fill.
struct Assignment {
  std::vector<Task> tasks;
  std::vector<Seat> unfilled;
  bool operator==(const Assignment&) const = default;
};

// The player's words for a hole in a part of the vehicle (by its index in
// the vehicle's parts): "a hole in the armour", "a hole in engine 'V8'", ...
std::string hole_name(const Vehicle& v, std::size_t part);

// The thing a crew member works at to repair or mend a part (none for the
// hull, whose work is always at one of its wounds).
std::optional<Thing> thing_of(const Part& part);

}  // namespace crew
}  // namespace sim
