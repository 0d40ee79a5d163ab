#pragma once
// Ready-made designs built in code, number for number the same on every
// call: hulls, a turret, complete vehicles, and the helpers that stow scrap
// and cut the casemate's loading port.

#include "sim/design/design.hpp"
#include "sim/fittings/station.hpp"

namespace sim::samples {

// An L × W rectangle with walls t thick, painted steel.
Blueprint box_hull(double length, double width, double wall);
// A hull W wide behind x = step and F wide ahead of it, walls t thick.
Blueprint waisted_hull(double length, double width, double step, double front_width, double wall);
// A bare wedge-nosed hull.
Blueprint wedge_tank();
// An open ring shield with a 37 mm gun and a 7.92 mm machine gun.
Turret light_turret();
// A casemate with a notched front in which a 75 mm gun shield turns.
Blueprint casemate_tank();
// Opens the wall of the casemate's turret notch behind the gun, on its -y side.
void cut_loading_port(Blueprint& design);
// The casemate tank fed from one rear rack by a lift, a rail and a rammer.
Blueprint rail_casemate();

// Appends "scrap bin" at (x, y) in the hull, w wide, long enough for all the scrap.
void stow_scrap(Blueprint& design, double x, double y, double width);
// Appends "left scrap bin" at (x, y), angle a, and "right scrap bin" at
// (x, -y), angle -a, each long enough for half the scrap.
void stow_scrap_pair(Blueprint& design, double x, double y, double width, double angle);

// Whole centimetres, at least 0.05 m: a bin w wide holding this much scrap
// at 1500 kg per cubic metre, filled to 80 % of its 0.8 m height.
double scrap_bin_length(double scrap_kg, double width);

// The pieces the sample designs are assembled from: a rack with its load, a
// crew station and its roles.
AmmoRack rack(std::string name, Vec2 pos, double length, double width, std::vector<RackLoad> load);
CrewStation station(CrewRole role, Vec2 pos);
CrewRole driver();
CrewRole commander();
CrewRole gunner(std::uint32_t mount);
CrewRole loader(std::uint32_t mount, std::uint32_t gun);

}  // namespace sim::samples
