#pragma once
// The rules of a battle: the zone the two sides fight over, the rule set in
// force (wave defence, attack and defence, boss battle) with its running
// state, one bookkeeping entry per unit of the world, the outcome once the
// battle is decided, and the spawn and respawn requests the rules leave for
// the match layer. A world holds at most one scenario; `Scenario::step` runs
// on every sixth world tick.
//
// Times are battle times in seconds on the world's clock, positions world
// metres, angles radians, a team a u8. The zone counts units of every team;
// stranding, goals, respawns and outcomes concern teams 0 and 1 only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "sim/unit/skill.hpp"
#include "sim/career/priced_waves.hpp"
#include "sim/core/describe.hpp"
#include "sim/geom/geom.hpp"
#include "sim/roster/stock_design.hpp"
#include "sim/rules/boss.hpp"
#include "sim/rules/difficulty.hpp"

namespace sim {

struct Zone {
  Vec2 pos;                                   // centre
  double radius = 0.0;                        // a unit whose body centre is at most this far from pos is inside
  std::optional<std::uint8_t> owner;          // the team that holds it
  std::optional<std::uint8_t> capturing;      // the team whose capture runs
  double progress = 0.0;                      // of the running capture (or its undoing), 0 to 1
  std::vector<std::pair<std::uint8_t, std::uint32_t>> present;  // (team, units in play inside), by team, at the last step
  double capture_time = 15.0;                 // s one vehicle alone needs from 0 to 1
  double decay_time = 30.0;                   // s an abandoned capture needs from 1 to 0

  static constexpr std::string_view type_name = "Zone";
  template <class J = json::Describe> static constexpr auto fields() {
    using Z = Zone;
    return J::list(J::field("pos", &Z::pos), J::field("radius", &Z::radius), J::field("owner", &Z::owner),
                   J::field("capturing", &Z::capturing), J::field("progress", &Z::progress),
                   J::field("present", &Z::present), J::field("capture_time", &Z::capture_time),
                   J::field("decay_time", &Z::decay_time));
  }
  bool operator==(const Zone&) const = default;
};

// The rules' bookkeeping of one world unit (entry i describes unit i).
struct Tracked {
  std::uint8_t team = 0;                     // copied from the unit every step while it is in the fight
  bool known = false;                        // it has entered the fight at least once
  bool human = false;                        // a player drove it during its present stay in the fight
  bool in_fight = false;                     // in play at the last step
  std::optional<double> respawn_at;          // from when it may come back after leaving the fight
  bool waiting = false;                      // a defender waiting for the wave to be beaten
  bool asked = false;                        // a respawn was asked for since it left the fight
  std::optional<double> dry_since;           // since when none of its fighting guns had a round
  std::optional<double> stranded_since;      // since when the raider could not move
  std::optional<std::pair<double, Vec2>> still_since;  // since when, and where, the raider stood still

  static constexpr std::string_view type_name = "Tracked";
  template <class J = json::Describe> static constexpr auto fields() {
    using T = Tracked;
    return J::list(J::field("team", &T::team), J::field("known", &T::known).omit_false(),
                   J::field("human", &T::human).omit_false(), J::field("in_fight", &T::in_fight).omit_false(),
                   J::field("respawn_at", &T::respawn_at).omit_none(), J::field("waiting", &T::waiting).omit_false(),
                   J::field("asked", &T::asked).omit_false(), J::field("dry_since", &T::dry_since).omit_none(),
                   J::field("stranded_since", &T::stranded_since).omit_none(),
                   J::field("still_since", &T::still_since).omit_none());
  }
  bool operator==(const Tracked&) const = default;
};

// A place where raiders enter a wave defence.
struct Entry {
  Vec2 pos;
  double facing = 0.0;  // the heading that faces the zone centre from pos

  static constexpr std::string_view type_name = "Entry";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("pos", &Entry::pos), J::field("facing", &Entry::facing));
  }
  bool operator==(const Entry&) const = default;
};

struct Outcome {
  std::optional<std::uint8_t> winner;  // none: nobody won
  std::string summary;                 // the sentence that ended the battle, also in the battle log
  std::string reason;                  // short, lower case ("time ran out")
  std::uint32_t waves_beaten = 0;

  static constexpr std::string_view type_name = "Outcome";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("winner", &Outcome::winner), J::field("summary", &Outcome::summary),
                   J::field("reason", &Outcome::reason), J::field("waves_beaten", &Outcome::waves_beaten));
  }
  bool operator==(const Outcome&) const = default;
};

struct WaveSettings {
  std::uint32_t waves = 0;                     // waves to beat; 0: the waves never end
  Difficulty difficulty = Difficulty::Easy;
  std::uint32_t lives = 0;                     // shared by team 0's players

  static constexpr std::string_view type_name = "WaveSettings";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("waves", &WaveSettings::waves), J::field("difficulty", &WaveSettings::difficulty),
                   J::field("lives", &WaveSettings::lives));
  }
  bool operator==(const WaveSettings&) const = default;
};

// Where a wave defence stands between waves. Stored as {"Wave": {"started": 30}}.
struct WavePhase {
  // Before the first wave, which comes at `until` (boss.hpp).
  using BuildUp = sim::BuildUp;
  // A wave released at `started` is under way.
  struct Wave {
    double started = 0.0;
    static constexpr std::string_view type_name = "Wave";
    template <class J = json::Describe> static constexpr auto fields() {
      return J::list(J::field("started", &Wave::started));
    }
    bool operator==(const Wave&) const = default;
  };
  // The last wave was beaten; the next comes at `until`.
  struct Breather {
    double until = 0.0;
    static constexpr std::string_view type_name = "Breather";
    template <class J = json::Describe> static constexpr auto fields() {
      return J::list(J::field("until", &Breather::until));
    }
    bool operator==(const Breather&) const = default;
  };

  std::variant<BuildUp, Wave, Breather> value = BuildUp{};

  static constexpr std::string_view type_name = "WavePhase";
  static constexpr json::Tagging tagging = json::Tagging::external();

  bool operator==(const WavePhase&) const = default;
};

// Team 0 holds the zone against waves of computer-driven raiders of team 1.
struct WaveDefence {
  WaveSettings settings;
  WavePhase phase;
  std::uint32_t wave = 0;            // the current or last released wave, from 1; 0 before the first
  std::uint32_t beaten = 0;          // waves beaten so far
  std::uint32_t wave_size = 0;       // raiders placed in the current wave
  std::uint32_t lives = 0;           // lives team 0's players may still spend during a wave
  std::uint32_t raiders = 0;         // raiders released since the battle began; numbers them
  std::optional<double> lost_at;     // when team 1 took the zone; none while it does not hold it
  std::vector<Entry> entries;        // where raiders enter
  double last_progress = 0.0;        // the last sign of progress in the current wave
  std::uint32_t seen_left = 0;       // raiders in the fight when progress was last seen
  std::pair<std::optional<std::uint8_t>, double> seen_zone{std::nullopt, 0.0};  // zone owner and progress (to 1/1000) then
  bool hunting = false;              // the last raiders are located and shown to the defenders
  double revealed_at = 0.0;          // when they were last shown
  std::optional<career::missions::PricedWaves> priced;  // each wave bought from a budget

  // What the defenders are told of the located raiders, `left` of them in
  // the fight: the log's line and the objectives' read alike.
  static std::string hunt_text(std::uint32_t left);

  static constexpr std::string_view type_name = "WaveDefence";
  template <class J = json::Describe> static constexpr auto fields() {
    using W = WaveDefence;
    return J::list(J::field("settings", &W::settings), J::field("phase", &W::phase), J::field("wave", &W::wave),
                   J::field("beaten", &W::beaten), J::field("wave_size", &W::wave_size), J::field("lives", &W::lives),
                   J::field("raiders", &W::raiders), J::field("lost_at", &W::lost_at),
                   J::field("entries", &W::entries), J::field("last_progress", &W::last_progress).default_(),
                   J::field("seen_left", &W::seen_left).default_(), J::field("seen_zone", &W::seen_zone).default_(),
                   J::field("hunting", &W::hunting).default_(), J::field("revealed_at", &W::revealed_at).default_(),
                   J::field("priced", &W::priced).omit_none());
  }
  bool operator==(const WaveDefence&) const = default;
};

struct AttackSettings {
  std::uint8_t attackers = 0;        // the attacking team, 0 or 1; the other of the two defends
  double time_limit = 0.0;           // s from the scenario's start
  double attack_wave_every = 0.0;    // s: lost attackers come back together on its multiples (1 s at least)
  double defender_delay = 0.0;       // s a lost defender waits before it comes back

  static constexpr std::string_view type_name = "AttackSettings";
  template <class J = json::Describe> static constexpr auto fields() {
    using A = AttackSettings;
    return J::list(J::field("attackers", &A::attackers), J::field("time_limit", &A::time_limit),
                   J::field("attack_wave_every", &A::attack_wave_every),
                   J::field("defender_delay", &A::defender_delay));
  }
  bool operator==(const AttackSettings&) const = default;
};

// One team attacks the zone, the other holds it until a time limit.
struct AttackDefence {
  AttackSettings settings;
  bool overtime = false;  // the limit passed while the attackers were still capturing

  static constexpr std::string_view type_name = "AttackDefence";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("settings", &AttackDefence::settings), J::field("overtime", &AttackDefence::overtime));
  }
  bool operator==(const AttackDefence&) const = default;
};

// The rule set in force. Stored as an object whose one key is the rule
// set's name: {"WaveDefence": {...}}.
struct Rules {
  struct WaveDefence {
    sim::WaveDefence rules;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "WaveDefence";
    template <class J = json::Describe> static constexpr auto fields() {
      return J::list(J::field("0", &WaveDefence::rules));
    }
    bool operator==(const WaveDefence&) const = default;
  };
  struct AttackDefence {
    sim::AttackDefence rules;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "AttackDefence";
    template <class J = json::Describe> static constexpr auto fields() {
      return J::list(J::field("0", &AttackDefence::rules));
    }
    bool operator==(const AttackDefence&) const = default;
  };
  struct BossBattle {
    sim::BossBattle rules;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "BossBattle";
    template <class J = json::Describe> static constexpr auto fields() {
      return J::list(J::field("0", &BossBattle::rules));
    }
    bool operator==(const BossBattle&) const = default;
  };

  std::variant<WaveDefence, AttackDefence, BossBattle> value = WaveDefence{};

  static constexpr std::string_view type_name = "Rules";
  static constexpr json::Tagging tagging = json::Tagging::external();

  // The record of the rule set in force, when it is that one.
  sim::WaveDefence* wave_defence();
  const sim::WaveDefence* wave_defence() const;
  sim::AttackDefence* attack_defence();
  const sim::AttackDefence* attack_defence() const;
  sim::BossBattle* boss_battle();
  const sim::BossBattle* boss_battle() const;

  bool operator==(const Rules&) const = default;
};

// A computer-driven unit the rules ask the match layer to put into the world.
struct BotSpawn {
  std::uint8_t team = 0;
  std::string name;                          // the unit's name
  StockDesign design = StockDesign::LightTank;
  AiSkill skill = AiSkill::Easy;
  Pose pose;                                 // where it is placed, with its heading
  bool boss = false;                         // the boss of a boss battle: the boss vehicle, not the stock design
  bool operator==(const BotSpawn&) const = default;
};

// What the last scenario step asks of the match layer. Never stored.
struct Request {
  // World unit `unit`'s respawn time has come: bring it back.
  struct Respawn {
    std::uint64_t unit = 0;
    bool operator==(const Respawn&) const = default;
  };
  // Put a new computer-driven unit into the world.
  struct Spawn {
    BotSpawn spawn;
    bool operator==(const Spawn&) const = default;
  };

  std::variant<Respawn, Spawn> value;

  bool operator==(const Request&) const = default;
};

// One raider of a composed wave, before it has a place.
struct WaveBot {
  AiSkill skill = AiSkill::Easy;
  StockDesign design = StockDesign::LightTank;
  bool operator==(const WaveBot&) const = default;
};

struct Map;
struct NavGraph;
struct Unit;
struct World;

struct Scenario {
  Zone zone;
  Rules rules;
  double started = 0.0;              // battle time the scenario began
  std::vector<Tracked> units;        // entry i for world unit i; lengthened by the step, never shortened
  std::vector<Request> requests;     // left by the last step for the match layer; neither stored nor hashed
  std::optional<Outcome> outcome;    // set once, by end()
  bool single_life = false;          // a player's unit never comes back; every such one lost loses the battle

  static constexpr std::string_view type_name = "Scenario";
  template <class J = json::Describe> static constexpr auto fields() {
    using S = Scenario;
    return J::list(J::field("zone", &S::zone), J::field("rules", &S::rules), J::field("started", &S::started),
                   J::field("units", &S::units), J::field("outcome", &S::outcome),
                   J::field("single_life", &S::single_life).omit_false());
  }

  // A fresh wave defence on the map, begun at `now`: the zone on the map's
  // first objective (else 20 m at the origin), held by team 0; the raiders'
  // entry points; the first wave 20 s away.
  static Scenario wave_defence(const Map& map, const WaveSettings& settings, double now);

  // The zone status line shown to a team and its tone: 0 free, 1 good for
  // the team, 2 contested, 3 bad for it.
  std::pair<std::string, std::uint8_t> zone_line(std::uint8_t team) const;

  // Decides the battle: writes the summary into the battle log at the
  // world's time and sets the outcome (replacing one already set).
  void end(World& world, std::optional<std::uint8_t> winner, std::string summary, std::string_view reason,
           std::uint32_t waves_beaten);

  // One step of the rules (0.1 s of battle), run by the world step on every
  // sixth tick with the scenario taken out of the world: the bookkeeping of
  // every unit, stranded and dry raiders abandoned, departures and their
  // return times, the zone, the holder's scrap, the computer commanders'
  // goals, then (while undecided) the rule set in force, the single-life
  // check and the respawn requests (step.cpp).
  void step(World& world);

  // Sends the next wave of a wave defence (`wave` is this scenario's
  // record): composes it, picks up to three entry points the defenders do
  // not watch, places the raiders round them facing the zone, leaves one
  // spawn request per placed raider, starts the wave and announces it
  // (release.cpp).
  void release(World& world, WaveDefence& wave);

  bool operator==(const Scenario&) const = default;
};

namespace roster {
// The stock designs of a tier, in roster order, from which waves pick in
// rotation; empty for a tier with none.
std::span<const StockDesign> wave_designs(std::uint32_t tier);
}  // namespace roster

namespace scenario {

// The distinct spawn positions of a map: team 0's, team 1's, then the
// free-for-all list, each dropped when it lies within 1 m of one already taken.
std::vector<Vec2> all_spawn_points(const Map& map);


// One step (0.1 s) of the zone with the teams now present in it ((team,
// count) by team, no zero counts): a lone team takes it (faster with two
// or three vehicles) after undoing another team's capture, the holder
// pushes a capture back, a contested zone stands still and an empty one
// decays. `present` is kept in the zone. Gives the team whose capture
// completed in this step.
std::optional<std::uint8_t> advance_zone(Zone& zone, std::vector<std::pair<std::uint8_t, std::uint32_t>> present);

// ---- Composing a wave (waves.cpp) ----

// The strength of the defence a stock wave answers: team 0's known units
// with crew left, a player's counting 1 and two computer-driven ones 1
// (rounded up); at least 1.
std::uint32_t defence_strength(const Scenario& scenario, const World& world);

// Stock wave `wave` (from 1) against a defence of that strength: a head by
// the wave's tier (a boss in boss waves, the battleship every tenth wave),
// filled from the tiers below while strength is left; at most 12 raiders,
// with skills by difficulty and wave. Drawn from the seed and the wave.
std::vector<WaveBot> stock_wave(const WaveSettings& settings, std::uint32_t wave, std::uint32_t defence,
                                std::uint64_t seed);

// Priced wave `wave` (from 1): bought from the wave's budget with the
// battleship at its head every fifth wave from the first one that can pay
// for it; at most 12 raiders, every one of the priced skill.
std::vector<WaveBot> priced_wave(const career::missions::PricedWaves& priced, std::uint32_t wave,
                                 std::uint64_t seed);

// Whether wave `wave` of so many (0: endless) is a boss wave, and whether it
// is the last.
bool is_boss_wave(std::uint32_t waves, std::uint32_t wave);

// ---- Units under the rules (step.cpp) ----

// The world point of the unit's body centre: its loaded centre of mass
// placed by its pose.
Vec2 body_point(const Unit& unit);

// The crew leave the vehicle: no brain, no controls, no scrap, every engine
// broken at health 0. It stays in the world and on its team.
void abandon(Unit& unit);

// Between waves: the scrap bins (or the loose scrap) filled, every intact
// rack's entries back to their designed counts, every intact tank without a
// hole filled.
void resupply(Unit& unit);

// Which of the points a vehicle at `from` has a route to on the graph:
// NavGraph::route's answer for each, found with one walk over the nodes
// `from` reaches instead of one search per point.
std::vector<std::uint8_t> reachable(const NavGraph& graph, Vec2 from, std::span<const Vec2> points);

// ---- Entry points (release.cpp) ----

// The entry points a wave may use, in the order given: those no defender in
// play watches (every one at least 80 m away, and beyond the sight range or
// behind an obstacle); when none is, those at least 80 m from every
// defender; when none is, all of them.
std::vector<Entry> entry_poses(const World& world, std::span<const Entry> entries);

}  // namespace scenario

namespace career {
// Ammunition-limited, with fighting guns, none of which has a round at hand
// or a round to switch to.
bool is_dry(const Unit& unit);
}  // namespace career

TAVROSEL_JSON_DECLARE(Zone);
TAVROSEL_JSON_DECLARE(Tracked);
TAVROSEL_JSON_DECLARE(Entry);
TAVROSEL_JSON_DECLARE(Outcome);
TAVROSEL_JSON_DECLARE(WaveSettings);
TAVROSEL_JSON_DECLARE(WavePhase);
TAVROSEL_JSON_DECLARE(WaveDefence);
TAVROSEL_JSON_DECLARE(AttackSettings);
TAVROSEL_JSON_DECLARE(AttackDefence);
TAVROSEL_JSON_DECLARE(Rules);
TAVROSEL_JSON_DECLARE(Scenario);

}  // namespace sim
