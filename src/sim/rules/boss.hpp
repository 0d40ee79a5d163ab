#pragma once
// The records of a boss battle: the players of team 0 against one large
// computer-driven vehicle and its escorts. `BossBattle` is the running state
// the battle rules carry; the settings are chosen before the battle, the
// phase moves from the build-up to the fight once, and the status is the
// boss's condition as the players' side last saw it.

#include <cstdint>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "sim/unit/skill.hpp"
#include "sim/core/describe.hpp"
#include "sim/geom/geom.hpp"
#include "sim/roster/stock_design.hpp"

namespace sim {

// One flag of a list of flags, stored as a JSON boolean (a std::vector<bool>
// hands out no bool& to read into).
struct Flag {
  bool on = false;
  Flag() = default;
  Flag(bool b) : on(b) {}  // NOLINT: a flag is a bool
  operator bool() const { return on; }  // NOLINT
  void write_json(json::Writer& w) const { w.bool_(on); }
  static json::Status read_json(json::Source& s, Flag& out) { return s.read_bool(out.on); }
  bool operator==(const Flag&) const = default;
};

// Times are battle times in seconds on the world's clock.
struct BossSettings {
  std::uint32_t lives = 0;             // the players' shared lives
  double time_limit = 0.0;             // s from the boss's arrival; 0 or less: no limit
  AiSkill skill = AiSkill::Easy;       // of the boss's and the escorts' commanders
  std::vector<StockDesign> escorts;    // in order; may be empty
  std::string name;                    // the boss unit's name, by which the rules know it

  static constexpr std::string_view type_name = "BossSettings";
  template <class J = json::Describe> static constexpr auto fields() {
    using S = BossSettings;
    return J::list(J::field("lives", &S::lives), J::field("time_limit", &S::time_limit),
                   J::field("skill", &S::skill), J::field("escorts", &S::escorts).default_(),
                   J::field("name", &S::name));
  }
  bool operator==(const BossSettings&) const = default;
};

// The time before a battle's fight begins, until `until`: before the first
// wave of a wave defence, before the boss of a boss battle comes. One record
// for both phases, stored as {"BuildUp": {"until": 20}} in each.
struct BuildUp {
  double until = 0.0;
  static constexpr std::string_view type_name = "BuildUp";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("until", &BuildUp::until));
  }
  bool operator==(const BuildUp&) const = default;
};

// Stored as {"BuildUp": {"until": 20}} or {"Fight": {"started": 20}}.
struct BossPhase {
  // The boss has not come yet; it comes at `until`.
  using BuildUp = sim::BuildUp;
  // The boss came at `started`.
  struct Fight {
    double started = 0.0;
    static constexpr std::string_view type_name = "Fight";
    template <class J = json::Describe> static constexpr auto fields() {
      return J::list(J::field("started", &Fight::started));
    }
    bool operator==(const Fight&) const = default;
  };

  std::variant<BuildUp, Fight> value = BuildUp{};

  static constexpr std::string_view type_name = "BossPhase";
  static constexpr json::Tagging tagging = json::Tagging::external();

  bool operator==(const BossPhase&) const = default;
};

// The boss's condition when last taken.
struct BossStatus {
  double seen_at = 0.0;                               // battle time it was taken
  std::vector<std::pair<std::string, bool>> mounts;   // per mount with a gun: its name, and a gun of it works
  std::vector<Flag> engines;                          // per engine: not broken
  std::vector<Flag> tracks;                           // per track: not broken
  std::pair<std::uint32_t, std::uint32_t> crew{0, 0}; // able to work, carried by the design
  bool moving = false;                                // it can drive at all
  bool out = false;                                   // out of the fight, or not driving again within 60 s

  static constexpr std::string_view type_name = "BossStatus";
  template <class J = json::Describe> static constexpr auto fields() {
    using S = BossStatus;
    return J::list(J::field("seen_at", &S::seen_at), J::field("mounts", &S::mounts), J::field("engines", &S::engines),
                   J::field("tracks", &S::tracks), J::field("crew", &S::crew), J::field("moving", &S::moving),
                   J::field("out", &S::out));
  }
  bool operator==(const BossStatus&) const = default;
};

// The running state of one boss battle.
struct BossBattle {
  BossSettings settings;
  BossPhase phase;
  std::uint32_t lives = 0;                 // the players' shared lives left
  Pose entry;                              // where the boss enters, with its heading
  std::vector<Pose> escort_entries;        // where the escorts enter, in the order of the settings' escorts
  std::vector<Pose> options;               // candidate entries of the boss, in the order they are tried
  std::optional<std::uint64_t> boss;       // the boss unit's index once recognised
  std::optional<double> silent_since;      // since when none of its fighting guns has had a round
  std::optional<double> short_handed_since;
  BossStatus status;                       // as last taken (the value given at set-up before that)
  std::optional<double> took;              // s from its arrival until it was put out of the fight

  static constexpr std::string_view type_name = "BossBattle";
  template <class J = json::Describe> static constexpr auto fields() {
    using B = BossBattle;
    return J::list(J::field("settings", &B::settings), J::field("phase", &B::phase), J::field("lives", &B::lives),
                   J::field("entry", &B::entry), J::field("escort_entries", &B::escort_entries),
                   J::field("options", &B::options).omit_empty(), J::field("boss", &B::boss).omit_none(),
                   J::field("silent_since", &B::silent_since).omit_none(),
                   J::field("short_handed_since", &B::short_handed_since).omit_none(),
                   J::field("status", &B::status).default_(), J::field("took", &B::took).omit_none());
  }
  bool operator==(const BossBattle&) const = default;
};

struct Unit;
struct World;

namespace scenario::boss {

// Where the boss enters: the first option from which a vehicle 4 m wide has
// a route to the goal, else the first option (options is not empty). The
// route graph comes from the world's cache, which may keep one graph more.
Pose choose_entry(World& world, std::span<const Pose> options, Vec2 goal);

// Up to `count` (at most nine) places round the boss's entry where an
// escort fits, in a fixed order of spots behind and beside it, each with the
// boss's heading.
std::vector<Pose> escort_poses(const World& world, const Pose& boss, std::size_t count);

// The boss's condition now: its armed mounts and whether a gun of each
// works, its engines and tracks, its crew, whether it can drive and whether
// it is out of the fight.
BossStatus status_of(const Unit& boss, double now);

}  // namespace scenario::boss

TAVROSEL_JSON_DECLARE(BossSettings);
TAVROSEL_JSON_DECLARE(BossPhase);
TAVROSEL_JSON_DECLARE(BossStatus);
TAVROSEL_JSON_DECLARE(BossBattle);

}  // namespace sim
