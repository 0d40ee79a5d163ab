#pragma once
// What the heads-up display shows of a unit's state: its stores (fuel,
// tanks, racks and rounds), its repairs under way, the holes its crew mend,
// the fires they fight.
// Plain values built fresh from the unit on every call.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/vehicle/part.hpp"
#include "sim/vehicle/unit_stores.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

struct RepairStatus {
  double eta = 0.0;       // s: the work left over the members repairing; +inf with none
  double progress = 0.0;  // 0 to 1
  std::uint32_t parts = 0;
  bool broken = false;    // the listed parts are broken ones
  bool operator==(const RepairStatus&) const = default;
};

struct MendStatus {
  double litres = 0.0;  // of holes still to mend
  std::uint32_t holes = 0;
  double eta = 0.0;  // s
  double work = 0.0;  // s of one member's mending left (the holes' litres by their kind's pace)
  double progress = 0.0;
  double scrap_needed = 0.0;  // kg
  std::uint32_t unreachable = 0;  // holes no able member can reach
  bool nobody_mending = false;
  // The parts are repaired first: the holes get what scrap they leave.
  bool short_of_scrap = false;
  bool operator==(const MendStatus&) const = default;
};

// What keeps the crew from a repair job; the first that holds, in this order.
enum class RepairHold : std::uint8_t {
  None,        // a member is on it
  NoCrew,      // no able member aboard
  OutOfReach,  // no able member can get to it
  NoScrap,     // it needs scrap and there is none at hand
  UntilStill,  // running gear the crew mend once the vehicle stands still (a
               // wheel is changed only below 1 m/s; standing, the driver is free)
  NobodyFree,  // the members who could get to it have other work
};

// One broken or damaged part, as its crew see to it.
struct RepairJobStatus {
  Part part;
  bool broken = false;
  double work_left = 0.0;     // s of one full-strength member's work
  double scrap_needed = 0.0;  // kg
  std::uint32_t workers = 0;  // able members given its repair
  RepairHold hold = RepairHold::None;
  bool operator==(const RepairJobStatus&) const = default;
};

// The repairs of a unit job by job, and its holes: the one account every
// reading of them words.
struct RepairAccount {
  std::uint32_t crew = 0;
  std::vector<RepairJobStatus> jobs;  // as `Unit::broken_or_damaged` lists the parts
  double scrap = 0.0;                 // kg at hand
  double parts_scrap = 0.0;           // kg the jobs need
  std::optional<RepairStatus> status;  // as `Unit::repair_status` gives it
  std::optional<MendStatus> mend;      // as `Unit::mend_status` gives it

  // Members on the jobs, each counted once.
  std::uint32_t repairers = 0;
  // The jobs going on: a member is on each and nothing stops him.
  std::size_t under_way() const;
  // What stops the repairs as a whole: none while a member works on a job
  // (or there is none); otherwise the hold of the job nearest to going on.
  RepairHold hold() const;
  // The jobs need more scrap than is at hand: the crew stop where it runs out.
  bool short_for_parts() const { return parts_scrap > scrap + 1e-6; }
  // What the scrap at hand leaves unpaid, kg: the parts, which take it
  // first, and the holes, which get what the parts leave. 0 when it covers
  // them (the 1e-6 kg of `short_for_parts` forgiven).
  double parts_short() const;
  double holes_short() const;
  // Some member mends a hole, and spends scrap on it.
  bool mending() const { return mend && mend->holes > 0 && !mend->nobody_mending; }
  // The job of that part, when it is one.
  const RepairJobStatus* job(const Part& part) const;
  bool operator==(const RepairAccount&) const = default;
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
