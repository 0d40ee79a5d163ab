#pragma once
// A dimension drawn the way a draughtsman draws one: witness lines from the
// measured points, a dimension line or arc with arrowheads, and where its
// value box goes; all in the scope's own coordinates, nothing painted.
// Lengths on the screen stay the same at every zoom: `px` is one screen
// point in metres.

#include <optional>
#include <utility>
#include <vector>

#include "client/sketch/sketch.hpp"

namespace client::sketch::view {

struct Arrow {
  sim::Vec2 tip;
  sim::Vec2 direction;  // unit, the way the head points
  bool operator==(const Arrow&) const = default;
};

struct DimShape {
  std::vector<std::pair<sim::Vec2, sim::Vec2>> segments;  // witness lines, dimension lines, leaders
  std::vector<std::vector<sim::Vec2>> polylines;          // an angle's arc
  std::vector<Arrow> arrows;
  sim::Vec2 label_at;  // the centre of the value box
};

// Between which two points the dimension is drawn.
std::optional<std::pair<sim::Vec2, sim::Vec2>> measured_points(ScopePieces pieces, const sim::Measure& measure);
// Where the two lines of an angle meet; none for parallel lines and other kinds.
std::optional<sim::Vec2> vertex(ScopePieces pieces, const sim::Measure& measure);
// The point the label offset is measured from.
std::optional<sim::Vec2> anchor(ScopePieces pieces, const sim::Measure& measure);
std::optional<DimShape> dimension_shape(ScopePieces pieces, const sim::Dimension& dimension, double px);

}  // namespace client::sketch::view
