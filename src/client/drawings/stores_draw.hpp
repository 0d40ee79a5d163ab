#pragma once
// What a vehicle carries and what happens to it: fuel tanks with their
// level, racks with the rounds in them, scrap bins with their load, the fires
// burning in a unit, the flash of a burst, and in the designer the mark of a
// rack or bin that rides in a turret.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "client/drawings/draw.hpp"

namespace sim {
struct AmmoRack;
struct Fire;
struct FuelTank;
struct ScrapBin;
struct Shell;
}  // namespace sim

namespace client::stores_draw {

using draw::Painter;
using draw::Point;
using draw::Rgba;
using draw::ScreenMap;
using draw::Stroke;

struct StoreLook {
  float fade = 1.0f;
  bool selected = false;
  bool flagged = false;
  bool greyed = false;
  bool destroyed = false;  // dark red body, dimmed contents and a cross
  bool leaking = false;    // a fuel tank losing fuel: a pulsing glow and a dashed outline
  bool warning = false;    // a pulsing edge (a cook-off under way in a rack)
  bool labelled = false;   // may carry its text label

  // The stroke of the store's edge for its base colour at `time` seconds.
  Stroke edge(std::array<std::uint8_t, 3> base, double time) const;
  bool operator==(const StoreLook&) const = default;
};

// One kind of round in a rack: the share of the rack's room it takes.
struct RackShare {
  const sim::Shell* shell = nullptr;  // never null when drawn
  double share = 0.0;
};

// The most round symbols a rack shows; past that, a fill bar.
inline constexpr std::size_t max_symbols = 600;

void draw_tank(Painter& painter, const ScreenMap& map, const sim::FuelTank& tank, const sim::Pose& pose, double fill,
               double litres, const StoreLook& look, double time);
void draw_scrap_bin(Painter& painter, const ScreenMap& map, const sim::ScrapBin& bin, const sim::Pose& pose, double kg,
                    const StoreLook& look, double time);
// The rack where it stands, in the frame the pose places.
void draw_rack(Painter& painter, const ScreenMap& map, const sim::AmmoRack& rack, const sim::Pose& pose,
               std::span<const RackShare> shares, std::uint32_t rounds, const StoreLook& look, double time);
void draw_fires(Painter& painter, const ScreenMap& map, std::span<const sim::Fire> fires, const sim::Pose& pose,
                double time);
// The flash of a burst `age` seconds ago; nothing from 0.7 s on.
void draw_flash(Painter& painter, const ScreenMap& map, sim::Vec2 pos, double age);
// The two diagonals of a wrecked store's box at its own pose on the plane.
void cross(Painter& painter, const ScreenMap& map, const sim::Pose& pose, double hl, double hw, float fade,
           bool greyed);

// The designer's mark of a rack or bin riding in a turret, after the store
// itself, with its four corners on the screen: a dashed ring when its mount
// is the picked one, and always a small turret badge. Nothing for a store
// of the hull.
void turret_mark(Painter& painter, std::optional<std::size_t> store_mount, std::optional<std::size_t> picked_mount,
                 const std::array<Point, 4>& corners);

// How the rounds of a rack are laid: the slots along or across it.
struct RackSlots {
  std::size_t columns = 0;
  std::size_t rows = 0;
  bool along = true;  // the rounds lie along the rack's length
  std::size_t count() const { return columns * rows; }
};
RackSlots rack_slots(double length, double width, double round_length, double diameter);

}  // namespace client::stores_draw
