#pragma once
// A battle: every unit in it, the shells in flight, the records of recent
// shots, the battle log, the clock, the random seed, the map's obstacles and
// the optional fog of war. `World::step` advances it by one fixed step of
// 1/60 s and takes no input but the world itself, so the same world steps
// to the same bits on every machine.
//
// Everything in a world is plain data owned by the world; cross references
// are indices (a unit by its place in `units`, a gun by its place in its
// unit's gun list, an obstacle by its place in `obstacles`). Units are only
// ever appended: a unit's index is its identity for the whole battle.
//
// A world is stepped by one thread at a time and nothing in it locks.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "sim/world/nav_cache.hpp"
#include "sim/core/special_members.hpp"
#include "sim/crew/bursts.hpp"
#include "sim/ballistics/sim.hpp"
#include "sim/core/describe.hpp"
#include "sim/obstacles/obstacle.hpp"
#include "sim/obstacles/obstacle_index.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/vision/vision.hpp"
#include "sim/unit/records.hpp"
#include "sim/unit/unit.hpp"

namespace sim {

struct Map;

// Every armour shape a shell can strike, placed where it stands now; entry i
// of the three lists describes the same target. Borrows the world's hulls
// and wounds, so it lives only while the world is not changed.
struct HitTargets {
  std::vector<Target> targets;
  std::vector<Owner> owners;
  std::vector<std::span<const Wound>> wounds;  // the wounds already cut into each; empty for obstacles
};

struct World;

// The hit targets of every unit posed once, for a phase that asks for them
// again and again while no unit moves or turns (shells in flight, guns
// firing). The wounds are taken from the units at each request, since a
// strike in between may cut new ones. A unit is posed on the first request
// that may reach it: a bound on its reach, taken from the vehicle's offsets
// and shapes without posing, turns away the units that are surely too far,
// and since nothing moves in the phase, a unit posed late stands as it
// stood when the phase began.
class PosedUnits {
 public:
  explicit PosedUnits(const World& world);
  // World::targets_among with those obstacles, less the units none of whose
  // armour comes within `margin` of the segment a-b: nothing along it can
  // meet them, and the order of the rest is kept.
  HitTargets near(Vec2 a, Vec2 b, double margin, std::optional<std::size_t> leave_out,
                  std::span<const std::size_t> obstacles) const;
  // World::targets_among(std::nullopt): every unit's and obstacle's armour.
  HitTargets all() const;

  // At least the reach a posed unit u has, whatever its mounts' angles and
  // its doors' openings: its shapes' farthest corners beyond the longest
  // offsets that place them, with slack for the rounding of the posing.
  // Not a number, or infinite, where the vehicle's numbers are.
  static double reach_bound(const Unit& u);

 private:
  // Unit i's targets, posed at the first call.
  const std::vector<Target>& placed(std::size_t i) const;

  const World& world_;
  std::vector<double> bound_;                        // per unit: reach_bound, 0 for a cleared one
  mutable std::vector<std::uint8_t> posed_;          // per unit: placed_ and reach_ hold its values
  mutable std::vector<std::vector<Target>> placed_;  // per unit, once posed; empty for a cleared one
  mutable std::vector<double> reach_;                // per unit, once posed: the radius round its position that holds its armour
#ifndef NDEBUG
  std::vector<std::vector<Target>> eager_;           // every unit posed when the phase began, to check the late ones by
#endif
};

struct World {
  TAVROSEL_SPECIAL_MEMBERS(World);

  // ---- Stored (in this order) ----
  std::vector<Unit> units;         // in the order added, never removed or reordered
  std::vector<Flying> flying;      // shells in flight, in firing order
  std::vector<Shot> shots;         // shells and cook-offs that struck in the last 8 s
  std::vector<LogEntry> log;       // battle log of the last 12 s, oldest first
  double time = 0.0;               // battle time, s; +1/60 at the end of every step
  std::uint64_t tick = 0;          // steps taken
  std::uint64_t seed = 0;          // the battle's random seed
  std::uint64_t shots_fired = 0;   // rounds that left a muzzle since the start
  double half_size = 0.0;          // the battlefield is the square ±half_size on both axes, m; never negative
  NavCache nav;                    // the computer drivers' route graphs
  std::optional<Vision> vision;    // fog of war per team; none: every team sees everything
  std::optional<Scenario> scenario;  // the battle's rules; none: a battle without rules
  bool no_free_scrap = false;      // a match rule; the step never reads it
  bool no_scatter = false;         // guns fire without dispersion

  // ---- Not stored ----
  std::vector<Obstacle> obstacles;              // the map's; set when the world is made from a map
  std::optional<ObstacleIndex> obstacle_index;  // over the obstacles; rebuilt by the step when they changed
  std::vector<HitReport> reports;               // what the strikes of the last second did, oldest first

  static constexpr std::string_view type_name = "World";
  // The document is an object; it has no positional form.
  static constexpr bool object_only = true;
  template <class J = json::Describe> static constexpr auto fields() {
    using W = World;
    return J::list(J::field("units", &W::units), J::field("flying", &W::flying), J::field("shots", &W::shots),
                   J::field("log", &W::log), J::field("time", &W::time), J::field("tick", &W::tick),
                   J::field("seed", &W::seed), J::field("shots_fired", &W::shots_fired),
                   J::field("half_size", &W::half_size), J::field("nav", &W::nav),
                   J::field("vision", &W::vision).default_(), J::field("scenario", &W::scenario).default_(),
                   J::field("no_free_scrap", &W::no_free_scrap).omit_false(),
                   J::field("no_scatter", &W::no_scatter).omit_false());
  }

  // An empty battlefield of that half size (m) and seed; a half size that is
  // negative or not finite is refused with a sentence.
  static Result<World> make(double half_size, std::uint64_t seed);
  // A fresh battle on the map: its obstacles and half size, the seed, and
  // everything else empty (world.cpp).
  static World from_map(const Map& map, std::uint64_t seed);
  // The fixed practice battle in which the player drives a design.
  static World proving_ground(Vehicle vehicle, std::uint64_t seed);

  // Appends the unit; its index is the former length (ai/brains.cpp).
  void add_unit(Unit unit);

  // Advances the battle by one step of 1/60 s; never fails.
  void step();

  // ---- Queries ----
  // One group per owner: the unit index, or the number of units plus the obstacle index.
  std::vector<std::uint32_t> groups(std::span<const Owner> owners) const;
  // A barrel for each owner that is a valid unit's valid gun, numbered by its place among the owners.
  std::vector<Barrel> barrels(std::span<const Owner> owners) const;
  // The hit targets: every unit but the one left out and the cleared ones,
  // then the given obstacles (every one when none are given), water left out.
  HitTargets targets_among(std::optional<std::size_t> leave_out,
                           std::optional<std::span<const std::size_t>> obstacle_list = std::nullopt) const;
  // Does a segment cross a convex piece of an obstacle?
  bool sight_blocked(Vec2 a, Vec2 b) const;
  // Whether the team sees unit j: always without fog of war; with it, its
  // own units, wrecks and units stuck for good, and the units in its list
  // of those seen now (a j that names no unit is not seen).
  bool sees(std::uint8_t team, std::size_t j) const;

  // ---- Fog of war (look.cpp) ----
  // Switches fog of war on with these settings and a fresh view of every team.
  void enable_fog(const FogSettings& settings);
  // Refreshes what the teams see: every team when forced, else the teams
  // whose turn it is on this tick (each every fourth tick).
  void look(bool forced);
  // The stored index when it was built for the present obstacles, else none.
  const ObstacleIndex* current_index() const;

  // ---- Weapons ----
  // Resolves a shell that meets something `reach` metres along its path
  // this step: the shot through the armour, damage, harm to the crew, the
  // hit reports and the shot record (strike.cpp). A phase that posed the
  // units for its shells hands them in, as no unit has moved since.
  void strike(Flying shell, double reach, const PosedUnits* posed = nullptr);
  // What a shot's holes and craters do to the parts they struck (damage.cpp).
  void apply_damage(const ShotResult& result, std::span<const Owner> owners);
  // What a shot's passing pieces and blasts do to the crews (crew_harm.cpp).
  void harm_crew(std::span<const TraceSegment> segments, std::span<const crew::Burst> bursts, std::uint64_t seed);
  // The crew behind gun g of unit i struck by its recoil (firing.cpp).
  void recoil_strikes(std::size_t i, std::size_t g);

  // ---- Records from outside ----
  // Whether every unit, part, obstacle and member index a record carries
  // names something in this world; the sentence says what does not (outside.cpp).
  Result<void> check(const Shot& shot) const;
  Result<void> check(const HitReport& report) const;
  // A list of reports read from text, or a shot record from a value tree,
  // refused when reading or checking fails.
  Result<std::vector<HitReport>> reports_from_outside(std::string_view text) const;
  Result<Shot> shot_from_outside(const json::Value& value) const;

  // ---- The phases of one step, in order (world.cpp, collisions.cpp, ...) ----
  void rebuild_obstacle_index();  // 1
  void run_scenario();            // 2
  // 3: look(false)
  void run_brains();              // 4 (ai/brains.cpp)
  void update_auto_turrets();     // 5 (ai/auto_turret.cpp)
  void update_threat_flags();     // 6
  void advance_units();           // 7
  void burn();                    // 8 (fire_phase.cpp)
  void clear_wrecks();            // 9
  void resolve_collisions();      // 10
  void fly_shells();              // 11 (flight.cpp)
  void fire_guns();               // 12 (firing.cpp)
  void advance_clock();           // 13
};

namespace world {
// The world's obstacle index when it is current, else one built into scratch.
const ObstacleIndex& index_for(const World& w, std::optional<ObstacleIndex>& scratch);
// The record of a strike or a cook-off at the world's present time, with
// every unit's pose after it, appended to the world's shots.
void record_shot(World& w, std::uint64_t shooter, std::uint64_t mount, std::string shell_name, Vec2 origin,
                 ShotResult result, std::vector<Owner> owners, std::vector<Pose> poses,
                 std::vector<std::optional<std::uint64_t>> segment_units,
                 std::vector<std::optional<std::uint64_t>> event_units);
}  // namespace world

TAVROSEL_JSON_DECLARE(World);

}  // namespace sim
