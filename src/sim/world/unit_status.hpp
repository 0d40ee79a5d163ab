#pragma once
// What the heads-up display shows of a unit's state: its stores (fuel,
// tanks, racks and rounds), its repairs under way, the holes its crew mend,
// the fires they fight.
// Plain values built fresh from the unit on every call.

#include <cstdint>
#include <string>
#include <vector>

#include "sim/vehicle/unit_stores.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

struct RepairStatus {
  double eta = 0.0;       // s: the work left over the members repairing; +inf with none
  double progress = 0.0;  // 0 to 1
  std::uint32_t parts = 0;
  std::uint32_t unreachable = 0;        // of them, parts no able member can get to
  std::uint32_t waiting_for_scrap = 0;  // of the others, parts that need scrap while there is none
  bool broken = false;    // the listed parts are broken ones
  bool operator==(const RepairStatus&) const = default;
};

struct MendStatus {
  double litres = 0.0;  // of holes still to mend
  std::uint32_t holes = 0;
  double eta = 0.0;  // s
  double progress = 0.0;
  double scrap_needed = 0.0;  // kg
  std::uint32_t unreachable = 0;  // holes no able member can reach
  bool nobody_mending = false;
  bool short_of_scrap = false;
  bool operator==(const MendStatus&) const = default;
};

// A member puts a fire out only once he is at it, as the crew tick has him
// work: able, not walking, his goal met.
struct FireStatus {
  std::uint32_t fires = 0;
  std::uint32_t fought = 0;      // fires with a member at them
  std::uint32_t approached = 0;  // of the others, fires a member is on his way to
  // s until the last fire is out, each at the pace of the members at it;
  // +inf while one has nobody at it.
  double eta = 0.0;
  bool operator==(const FireStatus&) const = default;
};

struct RoundCount {
  std::string name;
  std::uint32_t total = 0;
  std::uint32_t usable = 0;  // not in a broken rack
  bool operator==(const RoundCount&) const = default;
};

struct TankStatus {
  std::string name;
  Vec2 position;  // hull frame
  double litres = 0.0;
  double capacity = 0.0;
  double health = 0.0;
  bool broken = true;
  double holes = 0.0;
  double leak = 0.0;  // L/s
  bool burning = false;
  bool operator==(const TankStatus&) const = default;
};

struct RackStatus {
  std::string name;
  std::vector<RoundCount> loads;  // per load entry
  Vec2 position;                  // hull frame, at the present mount angles
  double health = 0.0;
  std::uint32_t capacity = 0;     // rounds as designed
  bool broken = true;
  bool burning = false;
  bool cooking_off = false;
  bool operator==(const RackStatus&) const = default;
};

struct StoreStatus {
  std::vector<TankStatus> tanks;
  std::vector<RoundCount> rounds;  // per round name, first seen first
  std::vector<RackStatus> racks;
  std::vector<Fire> fires;
  double fuel = 0.0;      // L held
  double capacity = 0.0;  // L the tanks hold
  double fraction = 1.0;  // of the capacity held, when fuel counts
  double burn_rate = 0.0, leak_rate = 0.0, fire_rate = 0.0;  // L/s
  double minutes_left = 0.0;  // at the present rates; +inf when nothing drains
  bool fuel_limited = false, ammo_limited = false, burnt_out = false;
  bool operator==(const StoreStatus&) const = default;
};

}  // namespace sim
