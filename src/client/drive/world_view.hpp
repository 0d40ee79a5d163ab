#pragma once
// The battle world of a drive painted into a rectangle of the window, as
// one team sees it or whole: the map and its grid, the capture zone, the
// fog of war, the obstacles, the units with their crew and names, the hit
// marks, fires and flashes, the places of enemies no longer seen, the shots'
// damage and traces, the shells in flight, the shown vehicle's aids (its
// automatic mounts' targets, its gun lines, the aim cross), and pointers at
// the view's edge to what the player must find off it (pointers.hpp).
//
// Drive mode's canvas, the multiplayer match view and replay playback each
// call `draw_world` once per frame with the drive state they hold; it reads
// the state and changes nothing but the fog's cache (fog_ui.hpp).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "client/drawings/draw.hpp"
#include "client/ui/hud_layout.hpp"

namespace client {
class DriveState;
}
namespace sim {
struct Unit;
struct Vec2;
}

namespace client::drive_ui {

// Where the world lies on the screen: the screen point of the world origin
// and points per metre; world y grows upward, screen y downward.
using WorldToScreen = draw::ScreenMap;
using ScreenRect = hud_layout::Rect;

void draw_world(painter::Painter& painter, const ScreenRect& rect, const WorldToScreen& view, const DriveState& drive);

// ---- The rules the layers share, for the tests and the views ----

// The grid's step in metres at `scale` points per metre: from 5 m, times 2,
// 5, 2, ... until lines are 22 points apart (at most 64 times).
double grid_step(double scale);
// How opaque a shot record of this age (s) is drawn: whole to 3 s, gone at 8 s.
float shot_fade(double age);
// The box on the screen of a unit as drawn: its outline and its guns out
// to their muzzles, as its mounts stand.
ScreenRect unit_screen_box(const sim::Unit& unit, const WorldToScreen& view);
// The word beside the aim cross while a gun the player lays cannot reach
// the aim: which mounts' arcs it lies outside ("outside the arc of 'bow
// gun'"), and, when none of those guns reaches it and the hull can turn
// (an engine runs), ": turn the hull". None while every one can, nor on a
// knocked-out vehicle.
std::optional<std::string> arc_note(const sim::Unit& unit, sim::Vec2 aim);
// A straight colour at an opacity (0 to 1), premultiplied, each channel rounded.
painter::Rgba colour_at(std::uint8_t r, std::uint8_t g, std::uint8_t b, double opacity);
// How opaque a unit is drawn: whole, or 45 % knocked out, fading to 22.5 %
// over the last 5 s before its wreck is cleared.
float unit_opacity(bool knocked_out, std::optional<double> clears_at, double time);

}  // namespace client::drive_ui
