#pragma once
// Shots of the munition benchmark at test plates standing alone in empty
// space, and the search for the thickest plate a round still gets through.
// The line of fire is the +x axis; plates are laid along it nearest first,
// plate i being target i of the shot. Everything here is a pure function
// of the round, the plates and the seed, so a search gives the same
// thickness on every machine.

#include <cstdint>
#include <span>
#include <vector>

#include "sim/armour/material.hpp"
#include "sim/ballistics/shot.hpp"
#include "sim/benchmark/stand.hpp"
#include "sim/core/function_ref.hpp"
#include "sim/shell/shell.hpp"

namespace sim::benchmark::munition {

inline constexpr MaterialId steel{1};

// A plate as a measurement asks for it, before it is laid on the line of
// fire: how thick, turned how far from square on, and of what.
struct PlateDescription {
  double thickness = 0.0;  // m
  double angle = 0.0;      // rad of attack, 0 square on
  MaterialId material = steel;
};

// A plate laid on the line of fire. `plate` (stand.hpp) names its first
// size the plate's width and the second its thickness: here the first runs
// along the angle of attack, through the plate, and the second across the
// line of fire, so the plate's own sizes are kept beside it under their
// meaning for a shot.
struct LaidPlate {
  Plate plate;
  double thickness = 0.0;  // through the plate, along its angle
  double width = 0.0;      // across it
};

// A steel slab `thickness` thick and `width` wide whose front face's centre
// stands at (distance, 0), its thickness along (cos angle, sin angle).
LaidPlate test_plate(double distance, double thickness, double angle, MaterialId material, double width);

// The plates in order: each 4 t / max(cos a, 0.05) + 8 m wide, the next one
// standing 0.5 m behind where the line of fire leaves it.
std::vector<LaidPlate> lay_plates(std::span<const PlateDescription> plates);

// Fires a copy of the round along +x at the plates, from 0.6 m in front of
// the nearest point a tilted plate reaches back to, with a battle shot's
// settings but the seed and a path of at most 60 m.
ShotResult fire_at(const Shell& shell, std::span<const LaidPlate> plates, std::uint64_t seed);
// fire_at of one plate.
ShotResult plate_shot(const Shell& shell, const PlateDescription& plate, std::uint64_t seed);

// Whether plate k of the shot was got through: a perforation of it by the
// round, its jet or a submunition past its middle, or a crater reaching its
// back face. Fragments and spall do not count.
bool got_through(const ShotResult& shot, const LaidPlate& plate, std::size_t k);
// Whether the round got through one plate.
bool through_plates(const Shell& shell, const PlateDescription& plate, std::uint64_t seed);
// Whether the round itself glances off a steel plate of that thickness at
// that angle of attack (degrees).
bool glances_off(const Shell& shell, double thickness, std::uint64_t seed, double angle_deg);
// Whether the round gets through a main plate t thick behind a 10 mm steel
// skirt standing 0.5 m in front of it, both square on.
bool spaced_through(const Shell& shell, std::uint64_t seed, double t);

// The thickest plate the test was seen to get through, within 0.5 % or
// 0.5 mm of its limit, and never above 20 m; 0 when it does not get through
// 0.5 mm. The guess starts the search (clamped to 2 mm .. 20 m; 1 m when
// not finite). At most 52 tries.
double limit(FunctionRef<bool(double)> test, double guess);

}  // namespace sim::benchmark::munition
