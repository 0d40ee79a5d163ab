#pragma once
// The small records of a battle that the world step creates, reads and
// drops: who drives a unit and its inputs of one step, the shells in flight,
// the records of shots that struck, what each struck body belongs to, and
// the battle log. Cross references are indices into the world's own lists
// (units, a unit's guns, obstacles), never addresses.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "sim/unit/ai_state.hpp"
#include "sim/ballistics/shot.hpp"
#include "sim/core/describe.hpp"
#include "sim/geom/geom.hpp"
#include "sim/shell/shell.hpp"
#include "sim/unit/controls.hpp"
#include "sim/vehicle/part.hpp"

namespace sim {

struct Unit;

// Who drives a unit.
struct Brain {
  // Controls come from outside (a player, an operation).
  struct Player {
    static constexpr std::string_view type_name = "Player";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(); }
    bool operator==(const Player&) const = default;
  };
  // Stands still and shoots the nearest enemy within reach.
  struct Gunner {
    static constexpr std::string_view type_name = "Gunner";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(); }
    bool operator==(const Gunner&) const = default;
  };
  // Does nothing: its controls are zeroed every step.
  struct Dummy {
    static constexpr std::string_view type_name = "Dummy";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(); }
    bool operator==(const Dummy&) const = default;
  };
  // The computer commander of that skill.
  struct Hunter {
    AiSkill skill = AiSkill::Easy;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Hunter";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &Hunter::skill)); }
    bool operator==(const Hunter&) const = default;
  };

  // Stored as "Player", "Gunner", "Dummy" or {"Hunter": "Hard"}.
  std::variant<Player, Gunner, Dummy, Hunter> value;

  static constexpr std::string_view type_name = "Brain";
  static constexpr json::Tagging tagging = json::Tagging::external();

  template <class B>
  bool is() const { return std::holds_alternative<B>(value); }

  bool operator==(const Brain&) const = default;
};

// A shell in flight.
struct Flying {
  Shell shell;                 // as fired; its fuse may be rewritten in flight
  Vec2 pos;                    // world frame, m
  Vec2 dir;                    // unit direction of flight when fired
  double speed = 0.0;          // m/s
  std::uint64_t shooter = 0;   // the firing unit
  std::uint64_t mount = 0;     // the firing gun in the shooter's gun list
  Vec2 origin;                 // the muzzle at firing
  double fired_at = 0.0;       // world time of firing, s
  double travelled = 0.0;      // m flown so far
  double airborne = 0.0;       // s in flight so far
  std::uint64_t seed = 0;      // the shell's own seed

  static constexpr std::string_view type_name = "Flying";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("shell", &Flying::shell), J::field("pos", &Flying::pos), J::field("dir", &Flying::dir),
                   J::field("speed", &Flying::speed), J::field("shooter", &Flying::shooter),
                   J::field("mount", &Flying::mount), J::field("origin", &Flying::origin),
                   J::field("fired_at", &Flying::fired_at), J::field("travelled", &Flying::travelled),
                   J::field("airborne", &Flying::airborne), J::field("seed", &Flying::seed));
  }
  bool operator==(const Flying&) const = default;
};

// What a body of a shot belongs to.
struct Owner {
  struct Unit {
    std::uint64_t unit = 0;  // into the world's units
    Part part;
    // {"Unit": [3, "Hull"]} is refused: the owner's stored form is the object.
    static constexpr bool object_only = true;
    static constexpr std::string_view type_name = "Unit";
    template <class J = json::Describe> static constexpr auto fields() {
      return J::list(J::field("unit", &Unit::unit), J::field("part", &Unit::part));
    }
    bool operator==(const Unit&) const = default;
  };
  struct Obstacle {
    std::uint64_t index = 0;  // into the world's obstacles
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Obstacle";
    template <class J = json::Describe> static constexpr auto fields() { return J::list(J::field("0", &Obstacle::index)); }
    bool operator==(const Obstacle&) const = default;
  };

  // Stored as {"Unit": {"unit": 3, "part": {"Gun": 1}}} or {"Obstacle": 12}.
  std::variant<Unit, Obstacle> value = Unit{};

  static constexpr std::string_view type_name = "Owner";
  static constexpr json::Tagging tagging = json::Tagging::external();

  bool operator==(const Owner&) const = default;
};

// The record of one shell or cook-off that struck.
struct Shot {
  double time = 0.0;                                   // world time of the strike, s
  std::uint64_t shooter = 0;                           // the firing unit (the burning one for a cook-off)
  std::uint64_t mount = 0;                             // the firing gun; all bits set for none
  std::string shell_name;
  Vec2 origin;                                         // where it was fired from, or the blast point
  ShotResult result;
  std::vector<Owner> owners;                           // per target of the shot
  std::vector<Pose> poses;                             // per target, at the strike
  std::vector<Pose> unit_poses;                        // every unit's pose after the strike
  std::vector<std::optional<std::uint64_t>> segment_units;  // per trace segment: the unit it lies in
  std::vector<std::optional<std::uint64_t>> event_units;    // per event: the unit it happened in

  static constexpr std::string_view type_name = "Shot";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("time", &Shot::time), J::field("shooter", &Shot::shooter), J::field("mount", &Shot::mount),
                   J::field("shell_name", &Shot::shell_name), J::field("origin", &Shot::origin),
                   J::field("result", &Shot::result), J::field("owners", &Shot::owners),
                   J::field("poses", &Shot::poses), J::field("unit_poses", &Shot::unit_poses),
                   J::field("segment_units", &Shot::segment_units), J::field("event_units", &Shot::event_units));
  }

  // A point recorded in the world at the shot, moved along with the unit it
  // lies on since (by the pose the shot recorded for that unit and the
  // unit's present one); unchanged without a unit or for an index either
  // list lacks.
  Vec2 carried(std::optional<std::uint64_t> unit, Vec2 p, const std::vector<Unit>& units) const;

  bool operator==(const Shot&) const = default;
};

// One line of the battle log.
struct LogEntry {
  double time = 0.0;  // world time of the step that wrote it, s
  std::string text;

  static constexpr std::string_view type_name = "LogEntry";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("time", &LogEntry::time), J::field("text", &LogEntry::text));
  }
  bool operator==(const LogEntry&) const = default;
};

TAVROSEL_JSON_DECLARE(Brain);
TAVROSEL_JSON_DECLARE(Flying);
TAVROSEL_JSON_DECLARE(Owner);
TAVROSEL_JSON_DECLARE(Shot);
TAVROSEL_JSON_DECLARE(LogEntry);

}  // namespace sim
