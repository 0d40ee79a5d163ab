// The small designs the fittings operations' fuzz target edits: the
// samples' fittings (racks and their loads, tanks, bins, crew, arms and
// rails, doors, med bays, wheels, tracks, turrets whose guns turn as far as
// the walls let them) on hulls of straight walls, and the states other
// operations would have led to (rounds that do not fit their racks, a gun
// with no round, no racks, two drivers and an unknown round). Shared with
// the tests that hold the clear path plan to its plain computation on them.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/editor/samples.hpp"
#include "sim/armour/blueprint.hpp"
#include "sim/crew/turret_seats.hpp"
#include "sim/design/design.hpp"
#include "sim/armour/material.hpp"
#include "sim/design/samples.hpp"
#include "sim/core/angles.hpp"

namespace fuzz::fitting_designs {

using sim::Vec2;

inline constexpr sim::MaterialId steel{1};
inline constexpr double quarter_turn = sim::half_pi;

// The lines of a closed chain of corners.
inline void chain(std::vector<sim::StructLine>& lines, std::initializer_list<Vec2> corners) {
  const std::vector<Vec2> c(corners);
  for (std::size_t i = 0; i < c.size(); ++i) lines.push_back({c[i], c[(i + 1) % c.size()], 0});
}

inline sim::GunSlot gun_slot(double caliber, Vec2 offset) {
  return sim::GunSlot{sim::Gun{caliber, caliber * 48.0, caliber * 6.0, caliber * 4.5, sim::Feed{}}, offset, 0.0};
}

// A square ring of steel `half` from its pivot, walls 6 cm thick, with
// slots cut for its guns.
inline sim::Turret ring_turret(std::string name, double half, std::vector<sim::GunSlot> guns) {
  sim::Turret t;
  t.name = std::move(name);
  const double in = half - 0.06;
  chain(t.lines, {{-half, -half}, {half, -half}, {half, half}, {-half, half}});
  chain(t.lines, {{-in, -in}, {in, -in}, {in, in}, {-in, in}});
  t.paints.push_back({{-half + 0.03, 0.0}, steel});
  t.guns = std::move(guns);
  t.drive.power = 2000.0;
  (void)t.carve_gun_slots(sim::MaterialTable::standard());
  return t;
}

inline sim::Turret light_turret() {
  return ring_turret("light turret", 0.38, {gun_slot(0.037, {0.0, 0.0}), gun_slot(0.00792, {0.1, 0.18})});
}

// 37 mm rounds and machine gun belts in hull racks either side.
inline void stow_rounds(sim::Blueprint& d, double x, double y) {
  for (const double s : {1.0, -1.0}) {
    d.racks.push_back(sim::samples::rack(s > 0 ? "left 37 mm rack" : "right 37 mm rack", {x, y * s}, 0.3, 0.3,
                                         {{"37 mm AP", 60}}));
    d.racks.push_back(sim::samples::rack(s > 0 ? "left belt box" : "right belt box", {x + 0.5, (y + 0.1) * s}, 0.2,
                                         0.2, {{"7.92 mm ball", 1500}}));
  }
}

// The casemate drawn in straight walls: a hull 6 x 3 m, walls 5 cm, with a
// notch in its front in which a turret turns until its guns meet the
// notch's sides; the casemate's engine, tracks, fuel tanks, crew and scrap
// bins, and racks for its guns' rounds.
inline sim::Blueprint casemate() {
  sim::Blueprint d("casemate");
  chain(d.lines, {{-3.0, -1.5}, {3.0, -1.5}, {3.0, -0.75}, {1.55, -0.75}, {1.55, 0.75}, {3.0, 0.75}, {3.0, 1.5},
                  {-3.0, 1.5}});
  chain(d.lines, {{-2.95, -1.45}, {2.95, -1.45}, {2.95, -0.8}, {1.5, -0.8}, {1.5, 0.8}, {2.95, 0.8}, {2.95, 1.45},
                  {-2.95, 1.45}});
  d.paints.push_back({{-2.975, 0.0}, steel});
  d.mount_turret("main gun", 2.45, light_turret());
  d.engines.push_back({"diesel", {-2.0, 0.0}, 0.0, 150000.0});
  d.tracks.push_back({{-2.9, 1.75}, {2.9, 1.75}, 0.45});
  d.tracks.push_back({{-2.9, -1.75}, {2.9, -1.75}, 0.45});
  for (const double y : {1.1, -1.1}) d.tanks.push_back({y > 0 ? "left tank" : "right tank", {-2.0, y}, 0.0, 0.9, 0.3});
  stow_rounds(d, 0.2, 1.05);
  d.stations.push_back(sim::samples::station(sim::samples::driver(), {2.15, 1.2}));
  d.stations.push_back(sim::samples::station(sim::samples::gunner(0), {1.3, 0.25}));
  d.stations.push_back(sim::samples::station(sim::samples::loader(0, 0), {1.3, -0.35}));
  d.stations.push_back(sim::samples::station(sim::samples::commander(), {0.8, 0.5}));
  sim::samples::stow_scrap_pair(d, -2.75, 1.15, 0.3, quarter_turn);
  return d;
}

inline sim::LoaderArm arm(std::string name, Vec2 pos, double reach) {
  sim::LoaderArm a;
  a.name = std::move(name);
  a.pos = pos;
  a.reach = reach;
  return a;
}

// A port in the notch's back wall beside the gun, for an arm to load through.
inline void cut_port(sim::Blueprint& d) {
  const std::vector<std::vector<Vec2>> port = {{{1.45, -0.6}, {1.6, -0.6}, {1.6, -0.3}, {1.45, -0.3}}};
  (void)sim::blueprint::carve(d.lines, d.arcs, d.paints, port, d.materials);
}

inline sim::Blueprint arm_loaded() {
  sim::Blueprint d = casemate();
  d.name = "arm-loaded";
  cut_port(d);
  d.arms.push_back(arm("rammer", {1.2, -0.45}, 1.4));
  return d;
}

// Fed from one rear rack by a lift, a rail and a rammer.
inline sim::Blueprint rail_fed() {
  sim::Blueprint d = casemate();
  d.name = "rail-fed";
  cut_port(d);
  d.racks = {sim::samples::rack("rear rack", {-0.45, -1.05}, 0.5, 0.4, {{"37 mm AP", 80}, {"7.92 mm ball", 500}})};
  d.arms.push_back(arm("lift", {-0.45, -0.45}, 0.5));
  d.rails.push_back({"feed rail", {{-0.05, -0.45}, {0.95, -0.45}}, {}});
  d.arms.push_back(arm("rammer", {1.2, -0.45}, 1.4));
  return d;
}

// Rail-fed, with a bulkhead across the hull, a door for the crew and a hatch for the rail.
inline sim::Blueprint compartmented() {
  sim::Blueprint d = rail_fed();
  d.name = "compartmented";
  d.lines.push_back({{0.49, -1.45}, {0.49, 1.45}, 0});
  d.lines.push_back({{0.51, -1.45}, {0.51, 1.45}, 0});
  d.paints.push_back({{0.5, 0.0}, steel});
  d.add_door(sim::Door("bulkhead door", {0.5, 0.45}, quarter_turn, 0.65));
  d.add_door(sim::Door("rail hatch", {0.5, -0.45}, -quarter_turn, 0.4));
  return d;
}

inline sim::Blueprint with_med_bay() {
  sim::Blueprint d = casemate();
  d.name = "med bay";
  d.medbays.push_back({"med bay", {-0.3, 0.0}, 0.0, 1.6, 0.6});
  return d;
}

inline sim::Wheel wheel(Vec2 pos, double diameter, double width, bool driven, bool steered) {
  sim::Wheel w;
  w.pos = pos;
  w.diameter = diameter;
  w.width = width;
  w.driven = driven;
  w.steered = steered;
  return w;
}

// Two turrets ahead of the hull on eight skid-steered wheels, their crew in
// the turrets where they fit.
inline sim::Blueprint wheeled_carrier() {
  sim::Blueprint d = sim::samples::box_hull(6.0, 2.8, 0.025);
  d.name = "wheeled carrier";
  d.turrets.push_back(light_turret());
  d.mounts.push_back({"left turret", {3.5, 0.9}, 0.0, 0, false, sim::MountMode::Player});
  d.mounts.push_back({"right turret", {3.5, -0.9}, 0.0, 0, true, sim::MountMode::Player});
  d.engines.push_back({"diesel", {-1.8, 0.0}, 0.0, 110000.0});
  for (const double x : {2.2, 0.75, -0.75, -2.2}) d.add_wheel_pair(wheel({x, 1.6}, 1.1, 0.35, true, false));
  for (const double s : {1.0, -1.0}) d.tanks.push_back({s > 0 ? "left tank" : "right tank", {-1.8, 1.1 * s}, 0.0, 0.9, 0.3});
  stow_rounds(d, 0.5, 1.05);
  d.stations.push_back(sim::samples::station(sim::samples::driver(), {2.7, 0.0}));
  d.stations.push_back(sim::samples::station(sim::samples::gunner(0), {2.7, 1.0}));
  d.stations.push_back(sim::samples::station(sim::samples::gunner(1), {2.7, -1.0}));
  d.stations.push_back(sim::samples::station(sim::samples::loader(0, 0), {2.7, 0.6}));
  sim::samples::stow_scrap_pair(d, -2.8, 0.75, 0.3, quarter_turn);
  return sim::contents::crewed_turrets(std::move(d), false);
}

// Steered wheels in front, tracks behind, one turret.
inline sim::Blueprint half_track() {
  sim::Blueprint d = sim::samples::waisted_hull(5.6, 2.2, 1.4, 1.5, 0.015);
  d.name = "half-track";
  d.crew = 3;
  d.turrets.push_back(light_turret());
  d.mounts.push_back({"turret", {3.3, 0.0}, 0.0, 0, false, sim::MountMode::Player});
  d.engines.push_back({"petrol engine", {-2.0, 0.0}, 0.0, 80000.0});
  d.steering = sim::SteeringKind::Steered;
  d.add_wheel_pair(wheel({2.0, 1.25}, 0.9, 0.25, false, true));
  d.tracks.push_back({{-2.7, 1.3}, {0.5, 1.3}, 0.35});
  d.tracks.push_back({{-2.7, -1.3}, {0.5, -1.3}, 0.35});
  d.tanks.push_back({"fuel tank", {-2.0, 0.8}, 0.0, 0.8, 0.3});
  stow_rounds(d, -0.9, 0.75);
  // Long enough for all the scrap, in whole centimetres.
  const double length = std::ceil(std::max(d.scrap / 360.0, 0.05) * 100.0) / 100.0;
  d.scrap_bins.push_back({"scrap bin", {1.85, -0.4}, quarter_turn, std::nullopt, length, 0.3});
  return sim::contents::crewed_turrets(std::move(d), false);
}

// Designs with the problems the rack fixes answer (rounds that do not fit
// their racks, a gun with no round stowed, rounds with no rack at all) and
// the others the operations mend.
inline sim::Blueprint overloaded() {
  sim::Blueprint d = casemate();
  d.name = "overloaded";
  d.racks[0].load.push_back({"75 mm HE", 6});
  d.racks[2].load[0].count = 400;
  return d;
}

inline sim::Blueprint unfed_gun() {
  sim::Blueprint d = casemate();
  d.name = "unfed gun";
  d.turrets[0].guns.push_back(gun_slot(0.02, {0.1, -0.18}));
  (void)d.turrets[0].carve_gun_slots(d.materials);
  return d;
}

inline sim::Blueprint no_racks() {
  sim::Blueprint d = half_track();
  d.name = "no racks";
  d.racks.clear();
  return d;
}

// Two drivers, and a rack line of a round the design does not know.
inline sim::Blueprint muddled() {
  sim::Blueprint d = casemate();
  d.name = "muddled";
  d.stations.push_back(sim::samples::station(sim::samples::driver(), {2.15, -1.2}));
  d.racks[1].load.push_back({"90 mm HE", 4});
  return d;
}

inline std::vector<sim::Blueprint> designs() {
  return {client::blueprint(client::Sample::Plate), client::blueprint(client::Sample::BoxHull),
          client::blueprint(client::Sample::WedgeTank), casemate(), arm_loaded(), rail_fed(), compartmented(),
          with_med_bay(), wheeled_carrier(), half_track(), overloaded(), unfed_gun(), no_racks(), muddled()};
}

}  // namespace fuzz::fitting_designs
