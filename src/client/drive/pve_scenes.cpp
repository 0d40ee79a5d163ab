// The prepared battle scenes' worlds: a battle world built here on a
// built-in map (fog of war, a wave defence, an attack on a zone, a won
// defence, a crowded fogged map), stepped on this thread as a hosting server
// steps it where the scene needs a fight behind it. No server runs and
// nothing is sent anywhere, so the same scene gives the same world on every
// run.
#include <cmath>
#include <optional>

#include "client/drive/pve_scenes.hpp"

#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "sim/maps/builtin.hpp"
#include "sim/roster/designs.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/world/world.hpp"

namespace client {

namespace pve_scenes {

sim::FogSettings fog_settings() {
  sim::FogSettings f;
  f.view_range = 250.0;
  f.hearing = 25.0;
  f.reveal_time = 2.0;
  f.reveal_range = 400.0;
  f.memory = 30.0;
  return f;
}

const sim::Vehicle& casemate() {
  static const sim::Vehicle v = sim::samples::casemate_tank().compile_vehicle();
  return v;
}
const sim::Vehicle& twin_gun() {
  static const sim::Vehicle v = sim::samples::twin_gun_carrier().compile_vehicle();
  return v;
}
const sim::Vehicle& light_tank() {
  static const sim::Vehicle v = sim::samples::light_tank().compile_vehicle();
  return v;
}

sim::Brain player() { return sim::Brain{sim::Brain::Player{}}; }
sim::Brain dummy() { return sim::Brain{sim::Brain::Dummy{}}; }
sim::Brain hunter() { return sim::Brain{sim::Brain::Hunter{sim::AiSkill::Normal}}; }

void add(sim::World& w, std::string name, const sim::Vehicle& v, std::uint8_t team, sim::Brain brain, double x, double y,
         double facing) {
  w.add_unit(sim::Unit(std::move(name), team, std::move(brain), v, sim::Pose{{x, y}, facing}));
}

// Runs the world for that long as a hosting server does: each step, then
// the units the rules asked for.
void host(sim::World& world, double seconds) {
  const double steps = std::nearbyint(seconds * 60.0);
  const long n = steps > 0.0 ? static_cast<long>(steps) : 0;
  for (long i = 0; i < n; ++i) {
    world.step();
    if (!world.scenario) continue;
    std::vector<sim::Request> requests = std::move(world.scenario->requests);
    world.scenario->requests.clear();
    for (const sim::Request& r : requests) {
      const auto* spawn = std::get_if<sim::Request::Spawn>(&r.value);
      if (!spawn) continue;
      const sim::BotSpawn& b = spawn->spawn;
      const sim::Vehicle v = sim::roster::blueprint(b.design).compile_vehicle();
      world.add_unit(sim::Unit(b.name, b.team, sim::Brain{sim::Brain::Hunter{b.skill}}, v, b.pose));
    }
  }
}

sim::World fog_world() {
  const sim::Map map = sim::maps::crossroads();
  sim::World w = sim::World::from_map(map, 5);
  add(w, "You", casemate(), 0, player(), -70, -48, 0.4);
  add(w, "Ugo", twin_gun(), 0, dummy(), -110, 30, 0);
  add(w, "Raider in view", light_tank(), 1, dummy(), -30, -62, 2.6);
  add(w, "Raider behind the fort", casemate(), 1, dummy(), 30, 0, 3.1);
  add(w, "Raider gone north", light_tank(), 1, dummy(), 60, 100, 0.5);
  w.enable_fog(fog_settings());
  w.time = 6.0;
  if (w.vision)
    for (sim::TeamVision& t : w.vision->teams)
      if (t.team == 0) {
        t.last_seen.push_back(sim::Sighting{4, sim::Pose{{-30, 50}, 0.3}, 0.0});
        break;
      }
  return w;
}

sim::World waves_world(bool victory) {
  const sim::Map map = sim::maps::crossroads();
  sim::World w = sim::World::from_map(map, 7);
  add(w, "You", casemate(), 0, player(), -34, -8, 0);
  add(w, "Bot mate 1", casemate(), 0, hunter(), -150, 9, 0);
  add(w, "Bot mate 2", twin_gun(), 0, hunter(), -150, -9, 0);
  sim::WaveSettings settings;
  settings.waves = 10;
  settings.difficulty = sim::Difficulty::Normal;
  settings.lives = 3;
  w.scenario = sim::Scenario::wave_defence(map, settings, 0.0);
  w.enable_fog(fog_settings());
  host(w, 40.0);
  if (w.scenario) {
    w.scenario->zone.capturing = 1;
    w.scenario->zone.progress = 0.35;
  }
  if (victory && w.scenario)
    if (sim::WaveDefence* rules = w.scenario->rules.wave_defence()) {
      rules->wave = 10;
      rules->beaten = 10;
      rules->phase = sim::WavePhase{sim::WavePhase::Wave{0.0}};
      w.scenario->zone.capturing.reset();
      w.scenario->zone.progress = 0.0;
      w.scenario->outcome = sim::Outcome{0, "The defence held: all 10 waves beaten", "the last wave was beaten", 10};
    }
  return w;
}

// The attack on the map's zone (its first objective, else 20 m at the
// centre), held by team 1: team 0 attacks for 8 minutes in waves every
// 20 s, the defenders back after 25 s.
sim::Scenario attack_on(const sim::Map& map) {
  sim::Scenario scenario;
  sim::AttackDefence rules;
  rules.settings.attackers = 0;
  rules.settings.time_limit = 480.0;
  rules.settings.attack_wave_every = 20.0;
  rules.settings.defender_delay = 25.0;
  rules.overtime = false;
  scenario.rules.value = sim::Rules::AttackDefence{rules};
  if (!map.objectives.empty()) {
    scenario.zone.pos = map.objectives.front().centre;
    scenario.zone.radius = map.objectives.front().radius;
  } else {
    scenario.zone.pos = {0.0, 0.0};
    scenario.zone.radius = 20.0;
  }
  scenario.zone.progress = 0.0;
  scenario.zone.capture_time = 20.0;
  scenario.zone.decay_time = 30.0;
  scenario.zone.owner = 1;
  scenario.zone.capturing.reset();
  return scenario;
}

sim::World attack_world() {
  const sim::Map map = sim::maps::steppe();
  sim::World w = sim::World::from_map(map, 9);
  add(w, "You", casemate(), 0, player(), -38, -12, 0.2);
  for (std::size_t i = 0; i < std::min<std::size_t>(2, map.team_spawns[0].size()); ++i) {
    const sim::maps::Spawn& s = map.team_spawns[0][i];
    add(w, "Bot mate " + std::to_string(i + 1), casemate(), 0, hunter(), s.pos.x, s.pos.y, s.facing);
  }
  for (std::size_t i = 0; i < std::min<std::size_t>(3, map.team_spawns[1].size()); ++i) {
    const sim::maps::Spawn& s = map.team_spawns[1][i];
    add(w, "Defender " + std::to_string(i + 1), i == 0 ? casemate() : light_tank(), 1, hunter(), s.pos.x, s.pos.y, s.facing);
  }
  w.scenario = attack_on(map);
  host(w, 25.0);
  w.units[0] = sim::Unit("You", 0, player(), casemate(), sim::Pose{{-12, -14}, 0.5});
  host(w, 0.2);
  if (w.scenario) {
    w.scenario->zone.capturing = 0;
    w.scenario->zone.progress = 0.6;
  }
  return w;
}

}  // namespace pve_scenes


namespace pve_scenes {

sim::World rihour_fog_world() {
  const std::vector<sim::Map> maps = sim::maps::all();
  // The second of the stored maps (after the two built in code).
  const sim::Map& map = maps.at(3);
  sim::World w = sim::World::from_map(map, 11);
  add(w, "You", casemate(), 0, player(), -73.875, -73.875, 0.69);
  const double mates[7][3] = {{-5.875, -29.875, 1.18}, {-93.875, -93.875, 0.69}, {62.125, 62.125, -2.36},
                              {-81.875, -85.875, 0.71}, {-89.875, 98.125, 0.17},  {150.125, -53.875, 3.1},
                              {-73.875, -97.875, 1.62}};
  for (int i = 0; i < 7; ++i)
    add(w, "Mate " + std::to_string(i + 1), light_tank(), 0, dummy(), mates[i][0], mates[i][1], mates[i][2]);
  const double enemies[5][2] = {{94.125, 102.125}, {106.125, 110.125}, {20, -6}, {30.125, 170.125}, {-169.875, 38.125}};
  for (int i = 0; i < 5; ++i) add(w, "Enemy " + std::to_string(i + 1), light_tank(), 1, dummy(), enemies[i][0], enemies[i][1], 0);
  w.enable_fog(fog_settings());
  return w;
}

}  // namespace pve_scenes

namespace pve_scenes {

// The second career mission, "The square", on Rihour: the zone to take
// from three defenders. At its start the player stands at the first blue
// spawn in a corner of the street maze, the zone 216 m to the north-east
// and the defenders at the orange spawns beyond it, all off the view; with
// fog the defenders are not seen. Later the player has driven up to the
// square, two defenders in sight where the display's top centre and
// top-left plates would stand at 1024 x 640.
sim::World take_world(scenes::PveScene scene) {
  const std::optional<sim::Map> map = sim::maps::by_name("Rihour");
  if (!map) return fog_world();
  sim::World w = sim::World::from_map(*map, 13);
  if (scene == scenes::PveScene::PveUnder) {
    add(w, "You", casemate(), 0, player(), 20, -36, 1.57);
    add(w, "Defender 1", light_tank(), 1, dummy(), 20, -10, -1.57);
    add(w, "Defender 2", light_tank(), 1, dummy(), -11, -13, -0.8);
  } else {
    const sim::maps::Spawn& s = map->team_spawns[0].front();
    add(w, "You", casemate(), 0, player(), s.pos.x, s.pos.y, s.facing);
    for (std::size_t i = 0; i < std::min<std::size_t>(3, map->team_spawns[1].size()); ++i) {
      const sim::maps::Spawn& d = map->team_spawns[1][i];
      add(w, "Defender " + std::to_string(i + 1), light_tank(), 1, dummy(), d.pos.x, d.pos.y, d.facing);
    }
  }
  w.scenario = attack_on(*map);
  if (scene == scenes::PveScene::PveTakeFog) w.enable_fog(fog_settings());
  w.step();
  return w;
}

// The square under fog, the player just inside the zone's southern edge: a
// defender holds on at its far side where the player's side does not see
// it, so the rules count the zone contested; the side last saw a defender
// 25 s ago by the ring's northern edge, off the view.
sim::World contested_world() {
  sim::World w = take_world(scenes::PveScene::PveUnder);
  if (!w.scenario || w.units.size() < 3) return w;
  const sim::Zone z = w.scenario->zone;
  w.units[0].pose = sim::Pose{{z.pos.x, z.pos.y - z.radius + 8.0}, 1.57};
  w.units[1].pose = sim::Pose{{z.pos.x + 4.0, z.pos.y + z.radius - 4.0}, -1.57};
  w.units[2].pose = sim::Pose{{z.pos.x - 60.0, z.pos.y - 40.0}, 0.0};
  w.enable_fog(fog_settings());
  w.step();
  if (!w.scenario || !w.vision) return w;
  w.scenario->zone.present = {{0, 1}, {1, 1}};
  w.time = 40.0;
  for (sim::TeamVision& t : w.vision->teams)
    if (t.team == 0) {
      t.seen = {0};
      t.last_seen = {sim::Sighting{1, sim::Pose{{z.pos.x - 10.0, z.pos.y + z.radius + 12.0}, -1.2}, 15.0}};
    }
  return w;
}

sim::World battle_world(scenes::PveScene scene) {
  using P = scenes::PveScene;
  switch (scene) {
    case P::Fog: return fog_world();
    case P::PveWaves: return waves_world(false);
    case P::PveVictory: return waves_world(true);
    case P::PveAttack: return attack_world();
    case P::FogRihour: case P::FogRihourClose: return rihour_fog_world();
    case P::PveTake: case P::PveTakeFog: case P::PveUnder: return take_world(scene);
    case P::PveContested: return contested_world();
  }
  return fog_world();
}

}  // namespace pve_scenes

}  // namespace client
