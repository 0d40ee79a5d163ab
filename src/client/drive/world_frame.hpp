#pragma once
// What the world view's layers work out once a frame and share: the
// transform, the viewing team and own side, which units are seen, and the
// clocks. Only the world view's sources include this.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "client/drive/drive_state.hpp"
#include "client/drive/world_view.hpp"
#include "sim/world/world.hpp"

namespace client::drive_ui {

struct WorldFrame {
  const DriveState& drive;
  const sim::World& world;
  WorldToScreen view;
  ScreenRect rect;
  std::optional<std::uint8_t> team;   // the viewing team; none sees everything
  std::uint8_t own_side = 0;          // friends' team
  std::optional<std::size_t> shown;   // the shown unit, when it is a unit of the world
  bool fog_on = false;                // the world has fog and there is a viewing team
  std::vector<std::uint8_t> visible;  // per unit: not cleared and seen by the viewing team
  std::vector<std::uint8_t> whole;    // per unit: visible and known inside out (its stores, crew, engines)
  double t = 0.0;                     // world time, s
  double shot_time = 0.0;             // world time and the time not yet stepped

  WorldFrame(const DriveState& drive, const ScreenRect& rect, const WorldToScreen& view);

  painter::Point at(sim::Vec2 p) const { return view.to_screen(p); }
  bool friendly(const sim::Unit& u) const { return u.team == own_side; }
  // The unit's body centre in the world, and how far its box reaches from
  // its origin.
  static sim::Vec2 body_centre(const sim::Unit& u);
  static double reach(const sim::Unit& u);
};

// The unit layer (layer 8), the crew layer (13) and the label layer (14).
void draw_units(painter::Painter& painter, const WorldFrame& frame);
void draw_crew(painter::Painter& painter, const WorldFrame& frame);
void draw_labels(painter::Painter& painter, const WorldFrame& frame);

}  // namespace client::drive_ui
