#pragma once
// The missions of a career: thirteen fixed ones, "m01" to "m13", from a first
// skirmish to the fight against the boss vehicle, then the ladder, an endless
// series of generated rungs "ladder-1", "ladder-2", ..., each harder than the
// last. What a mission is fought with is decided elsewhere: its enemy force
// is bought from its budget, the match layer plays its kind on its map.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/unit/skill.hpp"

namespace sim {

struct MissionRecord;

// The goal of a mission.
struct MissionKind {
  struct Destroy {  // a team battle against the drawn force
    bool operator==(const Destroy&) const = default;
  };
  struct Hold {  // a wave defence with priced waves
    std::uint32_t waves = 0;  // waves to hold out against
    bool operator==(const Hold&) const = default;
  };
  struct Take {  // attack and defence, the players attacking
    bool operator==(const Take&) const = default;
  };
  struct Boss {  // a boss battle
    std::uint32_t bots = 0;  // the bot count of the career's match settings
    bool operator==(const Boss&) const = default;
  };

  std::variant<Destroy, Hold, Take, Boss> value;

  // "Destroy the enemy force", "Hold the zone against {} waves", "Take the
  // zone", "Knock out the Behemoth".
  std::string describe() const;

  bool operator==(const MissionKind&) const = default;
};

struct Mission {
  std::string id;                    // "m01" to "m13", or "ladder-{}" with the rung
  std::string title;
  std::string briefing;              // one or two sentences for the player
  std::string map;                   // the name of the built-in map it is fought on
  std::vector<std::string> requires_;  // ids of missions to win first
  MissionKind kind;
  std::uint32_t budget = 0;          // the enemy's credits for one player (the first wave when holding)
  std::uint32_t max_count = 0;       // most enemy vehicles for one player (in each wave when holding)
  std::uint32_t max_each = 0;        // no enemy vehicle dearer, credits; 0: no limit
  AiSkill skill = AiSkill::Easy;     // of the enemy's drivers
  std::uint32_t tier = 0;            // the group shown: 1 to 4 for the table, 5 for the ladder
  std::uint32_t time_limit_s = 0;    // 0: none
  std::uint32_t reward = 0;          // RP of the first win

  bool operator==(const Mission&) const = default;
};

// One row of the constant mission table; its time limit in whole minutes.
struct MissionDef {
  std::string_view id;
  std::string_view title;
  std::string_view briefing;
  std::string_view map;
  std::span<const std::string_view> requires_;
  MissionKind kind;
  std::uint32_t budget = 0;
  std::uint32_t max_count = 0;
  std::uint32_t max_each = 0;
  AiSkill skill = AiSkill::Easy;
  std::uint32_t tier = 0;
  std::uint32_t minutes = 0;
  std::uint32_t reward = 0;
};

namespace career::missions {

// The highest rung the ladder reaches; `mission` refuses the ids above it,
// and `list_for` stops there whatever a career file claims was won.
inline constexpr std::uint32_t top_rung = 10000;

// The thirteen rows in table order.
std::span<const MissionDef> table();

// The mission of a table row: texts and lists copied, the time limit in seconds.
Mission from_def(const MissionDef& def);

// The mission with this id: a table id byte for byte, or "ladder-" and a
// rung from 1 to 10000 (digits, optionally after one "+").
std::optional<Mission> mission(std::string_view id);

// Rung r of the ladder; rung 0 counts as 1.
Mission ladder(std::uint32_t rung);

// The rung an id names: "ladder-" and an unsigned 32-bit number, digits
// only after at most one "+"; none for anything else. No range check.
std::optional<std::uint32_t> rung_of(std::string_view id);

// The thirteen table missions, then ladder rungs 1 to the highest won + 1
// (never beyond the top rung).
std::vector<Mission> list_for(std::span<const MissionRecord> records);

}  // namespace career::missions

}  // namespace sim
