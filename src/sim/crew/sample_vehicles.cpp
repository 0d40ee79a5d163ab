/*
 * Builds three designs by hand: a hull comes first, then turrets, mounts, fittings and stations
 * are pushed onto it in hull coordinates, with x to the front and y to the left. Stations name
 * their mounts by index, so the order in which mounts are pushed matters. Each design ends in
 * contents::crewed_turrets, which must come last: it compiles the finished design to find the
 * turret floors, and may move gunners and loaders from the hull places written here.
 */
#include "sim/crew/sample_vehicles.hpp"

#include <fmt/format.h>
#include <numbers>

#include "sim/crew/turret_seats.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"

namespace sim::samples {

namespace {

// The length follows from the scrap and the width, so a caller must set the design's scrap before
// it makes the bin.
ScrapBin bin(Vec2 pos, double angle, double width, double scrap) {
  ScrapBin b;
  b.name = "scrap bin";
  b.pos = pos;
  b.angle = angle;
  b.width = width;
  b.length = scrap_bin_length(scrap, width);
  return b;
}


// Every mount made here carries turret 0, so the design needs a turret pushed for it; the twin gun
// carrier hangs the same one on both of its mounts.
Mount mount(std::string name, Vec2 pivot, bool mirrored) {
  Mount m;
  m.name = std::move(name);
  m.pivot = pivot;
  m.rest_angle = 0.0;
  m.turret = 0;
  m.mirrored = mirrored;
  m.mode = MountMode::Player;
  return m;
}

}  // namespace

Blueprint light_tank() {
  Blueprint d = box_hull(5.0, 2.6, 0.03);
  d.name = "light tank";
  d.turrets.push_back(light_turret());
  d.mounts.push_back(mount("turret", {3.2, 0.0}, false));
  d.engines.push_back(Engine{"petrol engine", {-1.5, 0.0}, 0.0, 90000.0});
  d.tracks.push_back(Track{{-2.4, 1.55}, {2.4, 1.55}, 0.4});
  d.tracks.push_back(Track{{-2.4, -1.55}, {2.4, -1.55}, 0.4});
  d.tanks.push_back(FuelTank{"fuel tank", {-1.5, 0.95}, 0.0, 0.8, 0.3});
  d.racks.push_back(rack("37 mm rack", {-0.3, 0.85}, 0.3, 0.3, {{"37 mm AP", 60}}));
  d.racks.push_back(rack("belt box", {-0.3, -0.85}, 0.2, 0.2, {{"7.92 mm ball", 1500}}));
  d.scrap_bins.push_back(bin({-2.15, -1.1}, 0.0, 0.3, d.scrap));
  d.stations.push_back(station(gunner(0), {2.0, 0.65}));
  d.stations.push_back(station(driver(), {2.0, -0.65}));
  d.stations.push_back(station(loader(0, 0), {0.65, 0.6}));
  d.stations.push_back(station(commander(), {0.65, -0.65}));
  return contents::crewed_turrets(std::move(d), false);
}

Blueprint armoured_car() {
  Blueprint d = waisted_hull(4.6, 2.0, 0.8, 1.3, 0.012);
  d.name = "armoured car";
  d.crew = 3;
  d.scrap = 120.0;
  d.turrets.push_back(light_turret());
  d.mounts.push_back(mount("turret", {2.95, 0.0}, false));
  d.engines.push_back(Engine{"petrol engine", {-1.4, 0.0}, 0.0, 50000.0});
  d.steering = SteeringKind::Steered;
  Wheel front;
  front.pos = {1.45, 1.12};
  front.diameter = 1.0;
  front.width = 0.3;
  front.lock = 0.6108652381980153;
  front.driven = true;
  front.steered = true;
  wheels::add_wheel_pair(d.wheels, front);
  // The rear wheel starts as a copy, so diameter, width, lock and drive carry over from the front
  // one; a change to those above reaches both axles.
  Wheel rear = front;
  rear.pos = {-1.45, 1.17};
  rear.steered = false;
  wheels::add_wheel_pair(d.wheels, rear);
  d.tanks.push_back(FuelTank{"fuel tank", {-1.4, 0.7}, 0.0, 0.8, 0.25});
  d.racks.push_back(rack("37 mm rack", {0.3, 0.7}, 0.3, 0.3, {{"37 mm AP", 50}}));
  d.racks.push_back(rack("belt box", {0.3, -0.7}, 0.2, 0.2, {{"7.92 mm ball", 1500}}));
  d.scrap_bins.push_back(bin({-1.4, -0.85}, std::numbers::pi / 2.0, 0.5, d.scrap));
  d.stations.push_back(station(gunner(0), {1.4, 0.5}));
  d.stations.push_back(station(driver(), {1.4, -0.5}));
  d.stations.push_back(station(commander(), {-0.3, 0.0}));
  return contents::crewed_turrets(std::move(d), false);
}

Blueprint twin_gun_carrier() {
  Blueprint d = box_hull(6.0, 3.0, 0.05);
  d.name = "twin gun carrier";
  d.turrets.push_back(light_turret());
  d.mounts.push_back(mount("left turret", {3.7, 0.9}, false));
  d.mounts.push_back(mount("right turret", {3.7, -0.9}, true));
  d.engines.push_back(Engine{"diesel", {-1.8, 0.0}, 0.0, 120000.0});
  d.tracks.push_back(Track{{-2.9, 1.75}, {2.9, 1.75}, 0.45});
  d.tracks.push_back(Track{{-2.9, -1.75}, {2.9, -1.75}, 0.45});
  // s mirrors each pair across the middle line: the left tank lies at y = 1.05, the right one at
  // -1.05.
  for (const auto& [side, s] : {std::pair{"left", 1.0}, std::pair{"right", -1.0}}) {
    d.tanks.push_back(FuelTank{fmt::format("{} tank", side), {-1.8, 1.05 * s}, 0.0, 0.9, 0.3});
    d.racks.push_back(rack(fmt::format("{} 37 mm rack", side), {0.5, s}, 0.3, 0.3, {{"37 mm AP", 90}}));
    d.racks.push_back(rack(fmt::format("{} belt box", side), {1.0, 1.1 * s}, 0.2, 0.2, {{"7.92 mm ball", 2000}}));
  }
  d.stations.push_back(station(driver(), {1.35, -0.7}));
  d.stations.push_back(station(gunner(0), {2.75, 0.75}));
  d.stations.push_back(station(gunner(1), {2.75, -0.75}));
  // The loader serves the left turret's gun; the right turret gets a gunner but no loader station.
  d.stations.push_back(station(loader(0, 0), {1.35, 0.75}));
  stow_scrap_pair(d, -2.65, 1.3, 0.3, 0.0);
  return contents::crewed_turrets(std::move(d), false);
}

}  // namespace sim::samples
