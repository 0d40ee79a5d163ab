#pragma once
// Doors and hatches: a unit's doors in their running state, the designer's
// fitted and unfitted doors, the door tool's preview, and how far a loader
// arm's boom reaches with the doors shut and open.

#include <array>
#include <span>
#include <string>
#include <vector>

#include "client/drawings/draw.hpp"
#include "client/editor/doors.hpp"

namespace sim {
struct BoomRay;
struct CompiledDoor;
struct Door;
struct LoaderArm;
struct MaterialTable;
struct Unit;
}  // namespace sim

namespace client::doors_draw {

using draw::Painter;
using draw::Point;
using draw::Rgba;
using draw::ScreenMap;
using draw::Stroke;

// The designer's highlight of a door.
struct DesignLook {
  bool selected = false;
  bool hovered = false;
  bool flagged = false;
  bool greyed = false;
  bool operator==(const DesignLook&) const = default;
};

// The door the door tool would cut at the wall under the pointer, as the
// editor works it out (doors::door_preview): drawn at its centre, its wall's
// thickness deep, its pocket on the side it slides to.
using DoorPreview = doors::DoorPreview;

// The door preview's label: "0.60 m: the crew fit", "0.40 m: machines only
// (crew need 0.45 m)", "0.90 m: does not fit".
std::string preview_text(const DoorPreview& preview);

// A door's tint: (255, 120, 90) for a hatch that only machines pass,
// (110, 220, 170) for a door the crew pass.
Rgba tint(const sim::CompiledDoor& door);

// Each point turned by the pose, moved, and shown through the map.
std::vector<Point> quad_points(const ScreenMap& map, const sim::Pose& pose, std::span<const sim::Vec2> points);
// A leaf from four corners (c1, c4 across the wall at one end, c2, c3 at
// the other), never under 5 points thick, filled and edged.
void draw_leaf(Painter& painter, const ScreenMap& map, const sim::Pose& pose, const std::array<sim::Vec2, 4>& corners,
               Rgba fill, Stroke stroke);
// A segment with a head at `to` when it is at least a point long.
void arrow(Painter& painter, Point from, Point to, Stroke stroke);
// The door's state ("open", "shut") written at size 11 to the right of its
// opening direction, its near edge 0.1 m (at least 3 points) past the
// doorway's side, which keeps 2.5 points either side of the wall's middle.
void draw_state_word(Painter& painter, const ScreenMap& map, const sim::CompiledDoor& door, Rgba colour,
                     std::string_view word);

void draw_unit_doors(Painter& painter, const ScreenMap& map, const sim::Unit& unit, float fade);
void draw_compiled_door(Painter& painter, const ScreenMap& map, const sim::MaterialTable& materials,
                        const sim::CompiledDoor& door, DesignLook look);
// A design door that fits no wall: a dashed red outline, yellow when it is
// selected and white under the pointer, with its name.
void draw_unfitted_door(Painter& painter, const ScreenMap& map, const sim::Door& door, DesignLook look);
void draw_door_preview(Painter& painter, const ScreenMap& map, const DoorPreview& preview, float fade);
// The reach of a valid arm's boom on every ray with the doors shut and
// open, before the arm itself; nothing at strength 0 or with fewer than 2 rays.
void draw_reach_profile(Painter& painter, const ScreenMap& map, const sim::LoaderArm& arm,
                        std::span<const sim::BoomRay> rays, float strength, bool greyed);

}  // namespace client::doors_draw
