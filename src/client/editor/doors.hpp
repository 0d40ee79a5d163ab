#pragma once
// Doors in the hull's walls: where a door of a width would go at a point of
// a wall (the door tool's preview), its mirror twin's preview, fresh door
// names, and what a compartment holds in words. Sliding and removing doors,
// the selected door, med bays and wheels are EditorState's (doors.cpp,
// medbay.cpp, wheels.cpp).

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "sim/armour/material.hpp"
#include "sim/geom/geom.hpp"

namespace sim {
struct Blueprint;
struct Door;
struct Hull;
struct Vehicle;
}  // namespace sim

namespace client::doors {

// Whether the crew pass a door this wide (at least 0.449999999 m); a
// narrower one is a hatch for machines.
bool passable(double width);

// What a door would be at a point of a wall.
struct DoorPreview {
  std::optional<std::string> problem;  // why the door does not fit here
  sim::Vec2 centre;                    // on the wall's middle
  double angle = 0.0;                  // the wall's direction, rad
  double width = 0.0;                  // as asked, m
  double thickness = 0.0;              // of the wall there, m
  sim::Vec2 slide{1.0, 0.0};           // unit: the way the door slides open, towards its pocket
  double widest = 0.0;                 // the widest door this stretch of wall takes, 0 to 2 m
  sim::MaterialId material;            // the wall's
  bool fits = false;                   // no problem
  bool passable = false;               // the crew fit through it

  bool operator==(const DoorPreview&) const = default;
};

// The door of width `width` at the wall nearest the point (within 0.15 m
// when the point is in the open), centred in the wall's thickness and, on a
// wall along an axis with `snap` and a grid step above 0, on the grid; none
// without a wall there.
std::optional<DoorPreview> door_preview(const sim::Hull& hull, sim::Vec2 point, double width, bool snap,
                                        double grid_step);
// The preview of the mirror twin about y = 0; none on the centre line. A
// twin whose opening or pocket would overlap the door's does not fit.
std::optional<DoorPreview> twin_preview(const DoorPreview& preview);
// "door {}" for a passable door, else "hatch {}", numbered from count + 1.
std::string fresh_door_name(std::span<const sim::Door> doors, std::size_t count, bool passable);
// What stands in face `face` of the hull: the crew by role, engines, racks,
// fuel tanks and loader arms, or "an empty compartment ({} m²)".
std::string compartment_words(const sim::Vehicle& vehicle, const sim::Blueprint& design, std::size_t face);

}  // namespace client::doors
