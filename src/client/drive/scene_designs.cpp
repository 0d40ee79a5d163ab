// The designs built for prepared scenes, and what the drive scenes do to a
// drive: run it as frames would, and aim every gun at the target hulk.
#include "client/drive/scene_designs.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <variant>

#include "client/drive/drive_state.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/world/world.hpp"

namespace client {

namespace crew_scenes {

// Rounds to the nearest whole step at 60 a second: 0.99 s is 59.4 and gives 59 calls of `advance`.
// Zero or a negative time gives none.
void run(DriveState& drive, double seconds) {
  const double frames = std::round(seconds * 60.0);
  for (double k = 0; k < frames; ++k) drive.advance(DriveState::tick_s);
}

// Sets the controls only; the shots come as the drive is advanced afterwards, as by `run`. The aim
// is the hulk's centre at the time of the call, and clearing it first keeps no earlier aim when no
// unit has that name, though the trigger is still held.
void shoot_at_hulk(DriveState& drive) {
  drive.aim.reset();
  for (const sim::Unit& u : drive.world->units)
    if (u.name == "Target hulk") {
      drive.aim = u.com();
      break;
    }
  drive.forward = drive.back = drive.left = drive.right = false;
  drive.fire = true;
  drive.fire_secondary = false;
}

sim::Blueprint walk_in_turret_tank() {
  constexpr double side = 1.3962634015954636;  // 80°
  constexpr double paint = 0.8377580409572781;  // 48°
  sim::Turret turret;
  turret.name = "walk-in turret";
  // These two short lines close the ends of the wall at 80° either side of straight ahead. The
  // arcs below start at -80° and sweep 160° to meet them, leaving the rear 200° open.
  for (const double a : {-side, side})
    turret.lines.push_back({sim::Vec2{std::cos(a), std::sin(a)} * 1.1, sim::Vec2{std::cos(a), std::sin(a)} * 1.15, 0});
  for (const double r : {1.1, 1.15}) turret.arcs.push_back({{0, 0}, r, -side, 2.792526803190927, 0});
  // Radius 1.125 lies midway between the arcs at 1.1 and 1.15, so each point falls inside the
  // wall.
  for (const double b : {paint, -paint}) turret.paints.push_back({sim::Vec2{std::cos(b), std::sin(b)} * 1.125, 1});
  sim::GunSlot slot;
  slot.gun.caliber = 0.075;
  slot.gun.barrel_length = 3.6;
  slot.gun.breech_length = 0.45;
  slot.gun.recoil_length = 0.3375;
  slot.gun.feed = sim::Feed{sim::Feed::Manual{}};
  turret.guns.push_back(slot);
  turret.drive.power = 2000.0;
  // Comes after the walls and the gun are in the turret, and before the turret is moved into the
  // blueprint.
  turret.carve_gun_slots(sim::MaterialTable::standard());

  sim::Blueprint b("walk-in turret tank");
  // The last point repeats the first, so nine points give eight lines and a closed outline: a wall
  // 6 cm thick along the sides and rear, open at the front.
  const sim::Vec2 hull[] = {{3, -2},     {-3, -2},  {-3, 2},      {3, 2},      {3, 1.94},
                            {-2.94, 1.94}, {-2.94, -1.94}, {3, -1.94}, {3, -2}};
  for (std::size_t i = 0; i + 1 < std::size(hull); ++i) b.lines.push_back({hull[i], hull[i + 1], 0});
  b.paints.push_back({{-2.97, 0}, 1});
  b.mount_turret("main gun", 1.6, std::move(turret));
  b.engines.push_back({"diesel", {-2.2, 0}, 0.0, 150000.0});
  b.tracks.push_back({{-3, 2.3}, {3, 2.3}, 0.5});
  b.tracks.push_back({{-3, -2.3}, {3, -2.3}, 0.5});
  b.tanks.push_back({"fuel", {-2.2, -1.45}, 0.0, 0.8, 0.3});
  sim::AmmoRack rack;
  rack.name = "hull rack";
  rack.pos = {-0.8, 1.4};
  rack.length = 0.9;
  rack.width = 0.5;
  rack.load = {{"75 mm AP", 20}, {"75 mm HE", 10}};
  b.racks.push_back(std::move(rack));
  b.crew = 4;
  // The gunner and loader stand within 1.1 m of the pivot, inside the turret's ring; the driver
  // and commander stand outside it.
  b.stations = {
      {sim::CrewRole{sim::CrewRole::Gunner{0}}, {1.85, 0.6}, std::nullopt},
      {sim::CrewRole{sim::CrewRole::Loader{0, 0}}, {1.25, -0.5}, std::nullopt},
      {sim::CrewRole{sim::CrewRole::Driver{}}, {-0.5, -1.2}, std::nullopt},
      {sim::CrewRole{sim::CrewRole::Commander{}}, {-0.3, -0.6}, std::nullopt},
  };
  return b;
}

}  // namespace crew_scenes

namespace turret_scenes {

// The twin gun carrier with its right-hand mount automatic and a loader for it.
sim::Blueprint auto_carrier() {
  sim::Blueprint b = sim::samples::twin_gun_carrier();
  if (b.mounts.size() > 1) b.mounts[1].mode = sim::MountMode::Automatic;
  b.crew = 5;
  sim::CrewStation loader;
  loader.role = {sim::CrewRole::Loader{1, 0}};
  loader.pos = {2.7, -0.6};
  b.stations.push_back(loader);
  return b;
}

sim::Blueprint contents_tank() {
  sim::Blueprint b = crew_scenes::walk_in_turret_tank();
  b.name = "turret with a ready rack";
  sim::AmmoRack rack;
  rack.name = "ready rack";
  const sim::Vec2 pivot = b.mounts.empty() ? sim::Vec2{} : b.mounts.front().pivot;
  // With the pivot at (1.6, 0) this is (1.95, -0.55) in the hull's coordinates.
  rack.pos = pivot + sim::Vec2{0.35, -0.55};
  rack.length = 0.7;
  rack.width = 0.3;
  rack.load = {{"75 mm AP", 8}};
  b.racks.push_back(std::move(rack));
  // The index is read after the push: the hull rack is 0, this one 1.
  b.set_owner(sim::Content::rack(b.racks.size() - 1), 0);
  for (std::size_t k = 0; k < b.stations.size(); ++k) {
    const auto& role = b.stations[k].role.value;
    if (std::holds_alternative<sim::CrewRole::Gunner>(role) || std::holds_alternative<sim::CrewRole::Loader>(role))
      b.set_owner(sim::Content::station(k), 0);
  }
  return b;
}

}  // namespace turret_scenes

}  // namespace client
