#pragma once
// The tank report's tab bodies and what they share: the headline table,
// the Summary, Mobility, Firepower and Repair bodies, the resistance rose
// with its weak spots, the resistance table, the shot inset and the line
// chart. The painted parts (rose, chart, inset) go through the painter, so
// that their geometry and colours are tested without a window.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/bench/report/figures.hpp"
#include "client/bench/state.hpp"
#include "client/platform/painter.hpp"

namespace client::bench::report {

using painter::Point;

// The headline table under its id, with the previous report's headlines
// (the Last run column) when given.
void headlines(const char* id, std::span<const sb::Headline> now, const std::vector<sb::Headline>* previous);

void tank_summary(const TankReport& report, const std::vector<sb::Headline>* previous);
// The Summary's line under its heading: the level, the seed, the design's
// own rounds and the stock designs it is rated against ("none" when it has
// none; while the run goes on, that they come when it ends, as they are
// run last).
std::string tank_how(const TankReport& report);
void mobility(const TankReport& report);
void firepower(const TankReport& report);
void repair(const TankReport& report);
void rose_tab(const TankReport& report, BenchState& state);
void resistance_table(const TankReport& report, BenchState& state);
void weak_spots(const TankReport& report, BenchState& state);

// The "Count:" row.
void view_selector(View& view);

// Whether the kept report is of the design as it was: its design and the
// edited one differ, or a report is kept without its design.
bool design_changed(const BenchState& state);

// The shot inset into a rectangle of the painter (Part of the rose's
// figures box and the table's pop-up).
void shot_inset(painter::Painter& p, Point min, Point max, BenchState& state, const TankReport& report,
                const ShotKey& key);
// The height under which the inset cannot show its lines and the least
// picture whole.
float shot_inset_least_height();

// ---- The resistance rose's geometry, colours and hit test ----

struct RoseGeometry {
  Point centre;
  float outer = 0, hole = 0, ring = 0;  // radii: outer, hole, ring width
  double half_wedge = 0;                // degrees
  std::size_t rings = 1;
  // Where a point at this angle (degrees, 0 up, 90 left) and radius lies.
  Point at(double angle_deg, double radius) const;
  // The inner and outer radius of ring i.
  std::pair<double, double> ring_span(std::size_t i) const;
};
RoseGeometry rose_geometry(Point top_left, float size, std::size_t rounds, std::size_t bearings);
// The height of the rose's area for a rose of this size: the rose's, or
// more when the figures box and the shot inset beside it need it.
float rose_area_height(float rose);

// A wedge's colour: its fill, and whether it is hatched.
struct WedgeLook {
  Rgba fill;
  bool hatched = false;
};
WedgeLook wedge_look(const sb::ResistCell* cell, const BenchState& state, std::uint32_t crew);

// The wedge (ring, bearing index) under a point; none between rings.
std::optional<std::pair<std::size_t, std::size_t>> wedge_at(const RoseGeometry& g, std::span<const double> bearings,
                                                           Point pointer);

// Paints the rose: vehicle, wedges, the weak spot held or hovered, the
// shown wedge's outline and the bearing labels.
void paint_rose(painter::Painter& p, const RoseGeometry& g, const TankReport& report, const BenchState& state,
                std::optional<std::pair<std::size_t, std::size_t>> shown);

// ---- The line chart ----

struct Series {
  std::string name;
  Rgba colour;
  std::vector<std::pair<double, double>> points;  // x, y in mm
};
// The y top of the chart's scale for the largest y (m = y × 1.1).
double chart_top(double largest_y);
// Paints a chart of exactly width × 190 points at `min`, reading out the
// point nearest the pointer (when the pointer is over the chart).
void paint_line_chart(painter::Painter& p, Point min, float width, std::string_view x_unit,
                      std::span<const Series, 2> series, std::optional<Point> pointer);
// The chart at the current place of the layout.
void line_chart(float width, std::string_view x_unit, std::span<const Series, 2> series);

}  // namespace client::bench::report
