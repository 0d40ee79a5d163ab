#pragma once
// The crew a battle unit carries: each member's record with the job he
// holds, what he is shown doing, where he walks and what he carries, and the
// loading state of each gun. Plain records with their stored forms; the crew
// tick that changes them every step lives with the crew's work.

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "sim/core/describe.hpp"
#include "sim/fittings/station.hpp"
#include "sim/vehicle/unit_stores.hpp"
#include "sim/geom/geom.hpp"
#include "sim/nav/turret_floor.hpp"
#include "sim/vehicle/part.hpp"
#include "sim/vehicle/thing.hpp"

namespace sim {

// The job a crew member holds. Indices are positions in the compiled
// vehicle's lists (mounts, guns, med bays, wound parts) or in the unit's
// member list (a rescued patient); nothing checks them when a task is made
// or read, and every user treats an index outside its list as naming nothing.
struct Task {
  struct Idle {
    static constexpr std::string_view type_name = "idle";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(); }
    bool operator==(const Idle&) const = default;
  };
  struct FightFire {
    Store source;  // the burning tank or rack
    static constexpr std::string_view type_name = "fight_fire";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("source", &FightFire::source)); }
    bool operator==(const FightFire&) const = default;
  };
  struct Drive {
    static constexpr std::string_view type_name = "drive";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(); }
    bool operator==(const Drive&) const = default;
  };
  struct Lay {
    std::uint64_t mount = 0;  // whose guns he lays
    static constexpr std::string_view type_name = "lay";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("mount", &Lay::mount)); }
    bool operator==(const Lay&) const = default;
  };
  struct Load {
    std::uint64_t gun = 0;  // the gun he keeps loaded, fetching its rounds included
    static constexpr std::string_view type_name = "load";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("gun", &Load::gun)); }
    bool operator==(const Load&) const = default;
  };
  struct Repair {
    Part part;
    static constexpr std::string_view type_name = "repair";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("part", &Repair::part)); }
    bool operator==(const Repair&) const = default;
  };
  struct Mend {
    std::uint64_t target = 0;  // into the vehicle's list of wound parts
    Thing thing;               // where he works at it
    static constexpr std::string_view type_name = "mend";
    template <class J = json::Describe> static constexpr auto fields() {
      return J::list(J::field("target", &Mend::target), J::field("thing", &Mend::thing));
    }
    bool operator==(const Mend&) const = default;
  };
  struct Treat {
    std::uint64_t bay = 0;  // the med bay he is treated at
    static constexpr std::string_view type_name = "treat";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("bay", &Treat::bay)); }
    bool operator==(const Treat&) const = default;
  };
  struct Attend {
    std::uint64_t bay = 0;  // the med bay he tends as its medic
    static constexpr std::string_view type_name = "attend";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("bay", &Attend::bay)); }
    bool operator==(const Attend&) const = default;
  };
  struct Rescue {
    std::uint64_t patient = 0;  // into the unit's member list
    std::uint64_t bay = 0;
    static constexpr std::string_view type_name = "rescue";
    template <class J = json::Describe> static constexpr auto fields() {
      return J::list(J::field("patient", &Rescue::patient), J::field("bay", &Rescue::bay));
    }
    bool operator==(const Rescue&) const = default;
  };

  // Stored as "idle", {"lay": {"mount": 1}}, ...
  std::variant<Idle, FightFire, Drive, Lay, Load, Repair, Mend, Treat, Attend, Rescue> value;

  static constexpr std::string_view type_name = "Task";
  static constexpr json::Tagging tagging = json::Tagging::external();

  bool operator==(const Task&) const = default;
};

// What a member is shown doing; the crew tick derives it anew every step.
enum class MemberState : std::uint8_t {
  at_station,
  walking,
  carrying,
  taking_rounds,
  loading,
  driving,
  laying,
  repairing,
  mending,
  fighting_fire,
  waiting,
  dead,
  being_treated,
  carrying_casualty,
  attending,
};
constexpr std::array<std::string_view, 15> names_of(MemberState) {
  return {"at_station", "walking",   "carrying", "taking_rounds",     "loading",
          "driving",    "laying",    "repairing", "mending",          "fighting_fire",
          "waiting",    "dead",      "being_treated", "carrying_casualty", "attending"};
}

namespace crew {

// Where a member walks to: a spot on the hull floor, within reach of a
// thing, or a spot on a turret floor (in that floor's own frame).
struct Goal {
  struct Point {
    Vec2 at;  // vehicle frame, on the hull floor
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Point";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &Point::at)); }
    bool operator==(const Point&) const = default;
  };
  struct Near {
    Thing thing;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Near";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &Near::thing)); }
    bool operator==(const Near&) const = default;
  };

  // Stored as {"Point": {"x": .., "y": ..}}, {"Near": {"Rack": 2}} or
  // {"Aboard": {"mount": 0, "at": {..}}}.
  std::variant<Point, Near, Aboard> value;

  static constexpr std::string_view type_name = "Goal";
  static constexpr json::Tagging tagging = json::Tagging::external();

  bool operator==(const Goal&) const = default;
};

// One leg of a walk across floors, after the member's present `path`.
struct Leg {
  std::optional<std::uint64_t> mount;  // the turret floor the leg lies on; none for the hull floor
  std::vector<Vec2> path;              // its corners in that floor's frame, the first where he steps on
  bool climb = false;                  // he must climb onto this floor

  static constexpr std::string_view type_name = "Leg";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("mount", &Leg::mount).omit_none(), J::field("path", &Leg::path),
                   J::field("climb", &Leg::climb).omit_false());
  }
  bool operator==(const Leg&) const = default;
};

}  // namespace crew

// Rounds in a member's hands.
struct Carried {
  std::uint64_t gun = 0;    // the gun they are for
  std::uint64_t rack = 0;   // the rack entry they came from, or go back to
  std::uint64_t entry = 0;
  std::uint32_t count = 0;
  bool back = false;        // on their way back to (rack, entry)

  static constexpr std::string_view type_name = "Carried";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("gun", &Carried::gun), J::field("rack", &Carried::rack),
                   J::field("entry", &Carried::entry), J::field("count", &Carried::count),
                   J::field("back", &Carried::back).omit_false());
  }
  bool operator==(const Carried&) const = default;
};

namespace detail {
constexpr bool is_zero(const double& v) { return v == 0.0; }  // either sign; a NaN is kept
}  // namespace detail

// One crew member of a unit. A member is named elsewhere by his position in
// the unit's list, which keeps creation order.
struct CrewMember {
  std::uint32_t id = 0;                  // unique within the unit; doors remember waiting members by it
  CrewRole role;                         // taken from his station
  std::optional<std::uint64_t> station;  // into the crew layout's stations; none for a spare
  Vec2 pos;                              // vehicle frame, m
  double health = 1.0;                   // 1 unhurt, 0 down
  Task task;
  MemberState state = MemberState::at_station;
  std::optional<crew::Goal> goal;        // where he walks to; none when going nowhere
  std::vector<Vec2> path;                // waypoints still to walk on his present floor, next first
  std::optional<Carried> carrying;
  double busy = 0.0;                     // s of the round handling under way
  std::optional<Aboard> aboard;          // set while he stands on a turret floor
  std::vector<crew::Leg> legs;           // legs still to come after `path`
  std::vector<double> planned;           // turret angles his route across floors was planned for, per mount
  double recovery = 0.0;                 // 0 to 1, a downed member's recovery at a med bay
  std::optional<std::uint64_t> casualty; // the downed member he carries, into the unit's members
  double climbing = 0.0;                 // s of climbing left between floors
  double stuck = 0.0;                    // s stood short of his goal with nothing left to walk

  static constexpr std::string_view type_name = "CrewMember";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("id", &CrewMember::id), J::field("role", &CrewMember::role),
                   J::field("station", &CrewMember::station), J::field("pos", &CrewMember::pos),
                   J::field("health", &CrewMember::health), J::field("task", &CrewMember::task),
                   J::field("state", &CrewMember::state), J::field("goal", &CrewMember::goal),
                   J::field("path", &CrewMember::path), J::field("carrying", &CrewMember::carrying),
                   J::field("busy", &CrewMember::busy), J::field("aboard", &CrewMember::aboard).omit_none(),
                   J::field("legs", &CrewMember::legs).omit_empty(),
                   J::field("planned", &CrewMember::planned).omit_empty(),
                   J::field("recovery", &CrewMember::recovery).omit_if(detail::is_zero),
                   J::field("casualty", &CrewMember::casualty).omit_none(),
                   J::field("climbing", &CrewMember::climbing).omit_if(detail::is_zero),
                   J::field("stuck", &CrewMember::stuck).omit_if(detail::is_zero));
  }

  // Walking while a path or a leg is left.
  bool walking() const { return !path.empty() || !legs.empty(); }

  bool operator==(const CrewMember&) const = default;
};

// What is in a gun's breech.
struct Breech {
  // A round of the selected kind never drawn from a rack: every gun starts so.
  struct Primed {
    static constexpr std::string_view type_name = "primed";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(); }
    bool operator==(const Primed&) const = default;
  };
  struct Empty {
    static constexpr std::string_view type_name = "empty";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(); }
    bool operator==(const Empty&) const = default;
  };
  // A round taken from that rack entry, already counted out of the racks.
  struct Round {
    std::uint64_t rack = 0;
    std::uint64_t entry = 0;
    static constexpr std::string_view type_name = "round";
    template <class J = json::Describe> static constexpr auto fields() {
      return J::list(J::field("rack", &Round::rack), J::field("entry", &Round::entry));
    }
    bool operator==(const Round&) const = default;
  };

  std::variant<Primed, Empty, Round> value;

  static constexpr std::string_view type_name = "Breech";
  static constexpr json::Tagging tagging = json::Tagging::external();

  bool operator==(const Breech&) const = default;
};

// The loading state of one gun.
struct GunService {
  Breech breech;
  std::uint32_t staged = 0;                                           // rounds lying ready beside the gun
  std::optional<std::pair<std::uint64_t, std::uint64_t>> staged_from;  // (rack, entry) they came from
  double ram = 0.0;                                                   // s of the reload that needs a loader at the breech
  double unload = 0.0;                                                // s left taking the round out
  std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint32_t>> back;  // (rack, entry, count) to carry back, oldest first
  bool spent = false;                                                 // fired unserved since it was made

  static constexpr std::string_view type_name = "GunService";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("breech", &GunService::breech), J::field("staged", &GunService::staged),
                   J::field("staged_from", &GunService::staged_from), J::field("ram", &GunService::ram),
                   J::field("unload", &GunService::unload).omit_if(detail::is_zero),
                   J::field("back", &GunService::back).omit_empty(),
                   J::field("spent", &GunService::spent).omit_false());
  }
  bool operator==(const GunService&) const = default;
};

TAVROSEL_JSON_DECLARE(Task);
TAVROSEL_JSON_DECLARE(MemberState);
TAVROSEL_JSON_DECLARE(crew::Goal);
TAVROSEL_JSON_DECLARE(crew::Leg);
TAVROSEL_JSON_DECLARE(Carried);
TAVROSEL_JSON_DECLARE(CrewMember);
TAVROSEL_JSON_DECLARE(Breech);
TAVROSEL_JSON_DECLARE(GunService);

}  // namespace sim
