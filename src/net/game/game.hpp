#pragma once
// A match on the server: one battle world on one map, the players and
// computer-driven entrants in it, the designs they drive, the rule state of
// the mode, what the last steps produced for broadcasting, the outcome and
// the optional recording. The match never changes its world directly:
// every change is an operation applied with `ops::apply` and, when
// accepted, recorded with the world's tick, so a replay rebuilds the match
// from the recording alone. A `Game` is used by one thread at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/protocol/events.hpp"
#include "net/protocol/results.hpp"
#include "net/protocol/settings.hpp"
#include "sim/career/career.hpp"
#include "sim/career/missions.hpp"
#include "sim/career/research.hpp"
#include "sim/crew/priorities.hpp"
#include "sim/geom/geom.hpp"
#include "sim/maps/map.hpp"
#include "sim/roster/stock_design.hpp"
#include "sim/unit/controls.hpp"

// Every part of the server and of the game's own hosting includes this
// header, so the match's large members are held through pointers to types
// declared elsewhere: the world (sim/world/world.hpp), the recorder
// (net/replay/recorder.hpp) and the designs (net/admission/admission.hpp). A
// source that builds, moves or destroys a `Game`, or reads those members,
// includes their headers; game.cpp defines the special members.
namespace sim {
struct World;
struct Shot;
struct LogEntry;
struct FogSettings;
enum class MountMode : std::uint8_t;
namespace hit_report {
struct HitReport;
}
}  // namespace sim

namespace net {
struct Op;
struct AcceptedDesign;
struct Design;
struct Entrant;
namespace replay {
class Recorder;
}
}  // namespace net

namespace net {

struct GamePlayer {
  std::optional<std::uint64_t> unit;                  // the slot reserved for the player
  std::optional<double> respawn_at;                   // from when a new vehicle may come; none while it has one
  std::optional<std::pair<std::uint32_t, double>> last_hit;  // who last touched its vehicle, and when
  sim::Controls controls;                             // the last controls it sent, quantised
  std::string name;
  std::uint64_t design = 0;                           // its next vehicle's design
  double spawned_at = 0.0;
  std::uint32_t id = 0;
  std::uint32_t kills = 0;
  std::uint32_t deaths = 0;
  std::uint32_t team_kills = 0;
  bool bot = false;
  bool connected = false;
  std::optional<sim::CrewPriorities> priorities;
  std::uint8_t team = 0;
};

struct Objective {
  std::optional<std::uint64_t> boss;
  std::vector<std::pair<sim::StockDesign, std::uint64_t>> stock_designs;  // registered for the scenario's bots
  std::vector<std::uint64_t> raiders;                                     // units spawned on the scenario's requests
  struct RaiderHit {
    std::uint64_t unit = 0;
    std::uint32_t player = 0;
    double time = 0.0;
  };
  std::vector<RaiderHit> raider_hits;
  std::vector<std::pair<std::uint32_t, BossScore>> boss_scores;
  std::size_t entrants_at_start = 0;
  std::size_t defenders_at_start = 0;  // in attack and defence: the entrants of the defending side
  std::uint32_t raiders_out = 0;
  std::uint32_t boss_parts = 0;
};

struct Outputs {
  std::vector<std::uint64_t> new_designs;
  std::vector<std::uint64_t> changed_units;
  std::vector<sim::Shot> shots;
  std::vector<sim::LogEntry> log;
  std::vector<GameEvent> events;
  std::vector<sim::hit_report::HitReport> hits;
  bool scores_changed = false;
};

struct CareerState {
  std::vector<std::pair<std::uint32_t, sim::Research>> careers;
  struct Since {
    std::size_t player = 0;
    double since = 0.0;
  };
  std::vector<Since> stranded;
  std::vector<Since> dry;
  std::optional<std::pair<bool, std::string>> outcome;  // (failed, reason)
};

// A sandbox target dummy's post.
struct Post {
  std::uint64_t unit = 0;
  sim::Pose home;
  bool down = false;
  double down_at = 0.0;
};

enum class Redeployed : std::uint8_t { Now, GaveUp, Waiting };

// The fog of war of a match with fog on.
sim::FogSettings match_fog();

class Game {
 public:
  Game();
  Game(Game&&) noexcept;
  Game& operator=(Game&&) noexcept;
  ~Game();

  std::optional<double> time_limit;  // FreeForAll and Teams with a time limit only
  Objective objective;
  std::unique_ptr<sim::World> world;  // never null
  sim::Map map;
  MatchSettings settings;
  std::vector<GamePlayer> players;
  std::vector<SlotInfo> slots;
  std::vector<Design> designs;
  Outputs outputs;
  std::vector<Post> posts;
  CareerState career;
  std::uint32_t humans = 0;
  std::optional<Results> decided;
  std::uint64_t decided_tick = 0;
  double decided_time = 0.0;
  std::optional<Results> closed;
  std::unique_ptr<replay::Recorder> recorder;  // none: the match is not recorded
  // The settings' boss design as checked before the match (the server checks
  // it off its own thread); none: it is checked when the boss comes.
  std::unique_ptr<AcceptedDesign> boss_design;

  // ---- Start (start.cpp) ----
  // The match, or "there is no map called '{}'".
  static sim::Result<Game> start(MatchSettings settings, std::vector<Entrant> entrants, std::uint64_t seed,
                                 std::optional<replay::Recorder> recorder,
                                 std::vector<std::pair<std::uint32_t, sim::CareerCard>> careers);

  // ---- The record (game.cpp) ----
  // Applies the operation and records it when accepted.
  sim::Result<void> apply(const Op& op);
  void say(std::string text);
  sim::Result<std::uint64_t> live_unit(std::uint32_t player) const;
  bool career_mission() const { return settings.career.has_value(); }
  bool objective_mode() const;
  // The career mission played, when the settings name one that exists.
  std::optional<sim::Mission> mission() const;

  // ---- Joining (join.cpp) ----
  std::uint64_t register_design(AcceptedDesign design);
  // The design of an earlier stint of this player in the match: a player
  // who left and joins again goes on in the vehicle he chose.
  std::optional<std::uint64_t> earlier_design(std::string_view name) const;
  sim::Result<void> try_set_design(std::uint32_t player, AcceptedDesign design);
  void join(Entrant entrant);
  void set_career(std::uint32_t player, std::span<const std::string> bought);

  // ---- Spawning (spawn.cpp) ----
  void spawn(std::size_t player);

  // ---- The step (step.cpp, objective.cpp, sandbox.cpp, career_rules.cpp) ----
  void step();
  void death(std::size_t player, bool abandoned);
  void set_unit_controls(std::uint64_t unit, const sim::Controls& controls);
  // Out of the fight now: knocked out, or engines that will not run within 60 s.
  bool out_of_fight(std::uint64_t unit) const;

  // ---- Outcome (outcome.cpp) ----
  Scoreboard scoreboard() const;
  Results results_now(std::string_view reason) const;
  void decide(std::string_view reason);
  void close(Results results, bool was_decided, std::uint64_t decided_tick);
  void finish(std::string_view reason);

  // ---- Player commands (commands.cpp) ----
  void set_controls(std::uint32_t player, const sim::Controls& controls);
  sim::Result<std::string> cycle_shell(std::uint32_t player);
  sim::Result<void> select_shell(std::uint32_t player, std::uint64_t gun, std::string_view shell);
  sim::Result<void> set_hold_fire(std::uint32_t player, bool hold);
  sim::Result<void> set_mount_mode(std::uint32_t player, std::uint64_t mount, sim::MountMode mode);
  sim::Result<void> request_respawn(std::uint32_t player);
  sim::Result<void> set_crew_priorities(std::uint32_t player, std::span<const sim::priorities::Job> order);
  sim::Result<Redeployed> redeploy(std::uint32_t player);

 private:
  // What the step remembers of the world before stepping it.
  struct TickStart {
    double time = 0.0;
    std::size_t units = 0;
    std::vector<bool> out;  // per unit: out of the fight then
  };
  void objective_step(const TickStart& start, std::size_t first_shot);
  void handle_requests();
  void sync_respawns();
  void sandbox_step();
  bool career_step();
  void place_dummies();
  void build_scenario(const std::optional<sim::Mission>& mission);
  std::optional<sim::Pose> defender_place(std::size_t player, std::uint8_t team);
  GamePlayer* connected_player(std::uint32_t id);
  const GamePlayer* connected_player(std::uint32_t id) const;
  GamePlayer* player_by_id(std::uint32_t id);
};

// The controls a player's vehicle is given: throttle and steer clamped and
// kept to 1/1000, the aim point to the millimetre (and dropped when it is not
// finite or 100 km away or more).
sim::Controls quantised(const sim::Controls& c);

// Names as the lobby tells players apart: ASCII letters in either case. The
// lobby lets no two players share one at once, so a name that left and came
// back is that player.
bool same_player_name(std::string_view a, std::string_view b);

}  // namespace net
