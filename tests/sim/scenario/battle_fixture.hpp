#pragma once
// Whole battles under rules, for the scenario tests, the pinned battles and
// the battle benchmark: the stock vehicles compiled once per program, and a
// small stand-in for the match layer that carries out what the rules ask
// after every world step (new raiders, escorts and the boss at the poses
// given, lost defenders back at their return places) the way the match
// does: a new raider takes the place of the first knocked-out one, a unit
// brought back is a fresh vehicle of its design with its first brain.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sim/ai/orders.hpp"
#include "sim/maps/builtin.hpp"
#include "sim/roster/designs.hpp"
#include "sim/roster/table.hpp"
#include "sim/scenario/defenders.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/world/world.hpp"

namespace sim::test {

// The stock vehicle compiled, once per program and shared by every thread.
inline const Vehicle& stock_vehicle(StockDesign d) {
  static std::array<std::once_flag, 11> once;
  static std::array<std::optional<Vehicle>, 11> built;
  const auto k = static_cast<std::size_t>(d);
  std::call_once(once[k], [&] { built[k] = roster::blueprint(d).compile_vehicle(); });
  return *built[k];
}

struct Battle {
  World world;
  std::vector<std::size_t> raiders;  // units the rules asked for, in the order they came
  std::vector<Brain> brains;         // per unit: the brain it was put in with
  std::vector<Pose> homes;           // per unit: where it was first put

  // Puts a unit into the battle as it first comes; gives its index.
  std::size_t add(std::string name, std::uint8_t team, Brain brain, StockDesign design, Pose pose) {
    return place(world.units.size(), Unit(std::move(name), team, brain, stock_vehicle(design), pose));
  }

  // The defenders of a zone battle: placed round the zone as the match
  // places team 0 at the start (by its own spawn list when no place is free).
  void add_defenders(const Map& map, std::span<const StockDesign> designs, AiSkill skill) {
    const Zone& zone = world.scenario->zone;
    const std::vector<Vec2> ways_in = scenario::defenders::ways_in(world, map);
    for (std::size_t i = 0; i < designs.size(); ++i) {
      const Vehicle& v = stock_vehicle(designs[i]);
      const maps::Spawn& spawn = map.team_spawns[0][i % map.team_spawns[0].size()];
      const std::optional<Pose> at = scenario::defenders::defender_start(
          world, zone, i, designs.size(), scenario::defenders::reach_of(v), ways_in);
      add("Defender " + std::to_string(i + 1), 0, Brain{Brain::Hunter{skill}}, designs[i],
          at.value_or(Pose{spawn.pos, spawn.facing}));
    }
  }

  // One world step, then the rules' requests carried out.
  void step() {
    world.step();
    carry_out();
  }

  // What the match does after a world step: the rules' requests.
  void carry_out() {
    if (!world.scenario) return;
    std::vector<Request> asked = std::move(world.scenario->requests);
    world.scenario->requests.clear();
    if (world.scenario->outcome) return;
    for (const Request& r : asked) {
      if (const auto* spawn = std::get_if<Request::Spawn>(&r.value)) bring_in(spawn->spawn);
      if (const auto* back = std::get_if<Request::Respawn>(&r.value)) bring_back(static_cast<std::size_t>(back->unit));
    }
  }

  // `count` units of team `team` in rows behind the team's spawn points
  // (14 m apart, where a vehicle fits), facing as the spawns do, of the
  // designs in turn from `first`.
  void deploy(const Map& map, std::uint8_t team, std::size_t count, std::span<const StockDesign> designs,
              std::size_t first, Brain brain) {
    const std::vector<maps::Spawn>& spawns = map.team_spawns[team];
    Vec2 base;
    for (const maps::Spawn& s : spawns) base = base + s.pos * (1.0 / static_cast<double>(spawns.size()));
    const double facing = spawns.front().facing;
    const Pose frame{base, facing};
    std::size_t placed = 0;
    for (int col = 0; placed < count && col < 40; ++col)
      for (int k = 0; placed < count && k < 25; ++k) {
        const int row = k % 2 == 0 ? k / 2 : -(k + 1) / 2;
        const Vec2 p = frame.to_world({-14.0 * col, 14.0 * row});
        if (!orders::spot_is_clear(world, p, 6.0)) continue;
        const StockDesign d = designs[(first + placed) % designs.size()];
        add(std::string(roster::entry(d).class_name) + " " + std::to_string(team) + "." + std::to_string(placed + 1),
            team, brain, d, Pose{p, facing});
        ++placed;
      }
  }

  // Steps until the rules decide the battle, at most `ticks` world steps.
  void run_to_outcome(std::uint64_t ticks) {
    while (world.tick < ticks && !(world.scenario && world.scenario->outcome)) step();
  }

 private:
  std::size_t place(std::size_t index, Unit unit) {
    if (index == world.units.size()) {
      brains.push_back(unit.brain);
      homes.push_back(unit.pose);
      world.add_unit(std::move(unit));
    } else {
      brains[index] = unit.brain;
      homes[index] = unit.pose;
      world.units[index] = std::move(unit);
    }
    return index;
  }

  // The boss's request names the battleship, whose design is the boss vehicle.
  void bring_in(const BotSpawn& s) {
    std::optional<std::size_t> reused;
    for (std::size_t r : raiders)
      if (world.units[r].is_knocked_out()) {
        reused = r;
        break;
      }
    const std::size_t index = place(reused.value_or(world.units.size()),
                                    Unit(s.name, s.team, Brain{Brain::Hunter{s.skill}}, stock_vehicle(s.design), s.pose));
    if (!reused) raiders.push_back(index);
  }

  void bring_back(std::size_t i) {
    if (i >= world.units.size()) return;
    const Unit& old = world.units[i];
    std::optional<Pose> at;
    if (old.team == 0)
      at = scenario::defenders::defender_return(world, world.scenario->zone, i,
                                                scenario::defenders::reach_of(old.vehicle));
    Unit fresh(old.name, old.team, brains[i], old.vehicle, at.value_or(homes[i]));
    world.units[i] = std::move(fresh);
  }
};

// A wave defence on the map from the seed: its zone and entries, the
// defenders of those designs round the zone, the first wave 20 s away.
inline Battle wave_defence(const Map& map, const WaveSettings& settings, std::span<const StockDesign> defenders,
                           AiSkill skill, std::uint64_t seed) {
  Battle b;
  b.world = World::from_map(map, seed);
  b.world.scenario = Scenario::wave_defence(map, settings, 0.0);
  b.add_defenders(map, defenders, skill);
  return b;
}

}  // namespace sim::test
