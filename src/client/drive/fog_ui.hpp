#pragma once
// The fog of war in the world view: every part of the map the viewing team
// cannot see is darkened, leaving clear what its living vehicles see past
// the obstacles and the circle round each that they hear. Each viewer's
// view is kept between frames and computed again only when it moved; the
// views are turned into a coverage raster with smoothed edges, uploaded as
// one texture and drawn with flat fog round it.
//
// The cache behind it belongs to the calling thread (the UI thread) and
// lives for the whole run.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "client/drawings/draw.hpp"
#include "client/drive/world_view.hpp"

namespace client {
class DriveState;
}

namespace client::fog_ui {

// The fog step of the world view, between the map and the obstacles.
void draw_fog(painter::Painter& painter, const drive_ui::ScreenRect& rect, const drive_ui::WorldToScreen& view,
              const DriveState& drive);

// The wound marks of the units the viewing team sees (every uncleared one
// without a viewing team), in unit order.
std::vector<draw::WoundMark> wound_marks(const DriveState& drive);

// Metres per raster cell at `scale` points per metre: a power of two near
// four points, within 0.125 to 2 m.
double cell_size(double scale);

// Coverage cells of a raster, each row summed from left to right to give
// how much of each cell the polygons cover. Two spare cells a row take what
// spills past the right edge.
struct Raster {
  std::vector<float> cells;  // row by row, `stride` a row
  std::uint32_t width = 0, height = 0, stride = 0;

  // Adds the signed coverage of the closed polygon (points in cell
  // coordinates, x right and y down) to the cells, exactly by area.
  void polygon(std::span<const std::array<float, 2>> points);
};

// What the last fog step did, for tests and measurements.
struct Report {
  std::size_t views = 0;       // kept
  std::size_t computed = 0;    // views computed in the step
  bool rebuilt = false;        // the raster and texture were made again
  bool occluders_built = false;
  double cell = 0.0;           // the mask's metres per cell
  std::uint32_t width = 0, height = 0;  // the mask's cells
  std::array<double, 4> bounds{};       // the mask's world rectangle: min x, min y, max x, max y
};
const Report& last_report();
// Empties the calling thread's cache (its texture is dropped, not released).
void reset_cache();

}  // namespace client::fog_ui
