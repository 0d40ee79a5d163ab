#pragma once
// The rulers' arithmetic: which ticks a ruler carries at a zoom, a tick's
// label, an outline moved to a place, and the reference figures drawn at
// true size beside the design. Draws nothing.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/geom/geom.hpp"

namespace client::scale_aids {

struct RulerTicks {
  double major = 1.0;                         // m: the spacing of the labelled ticks
  std::vector<std::pair<double, bool>> ticks;  // position (m) and whether major, increasing
};

// The ticks between `from` and `to` (metres along the ruler) at `scale`
// points per metre: majors at the first of 1, 2, 5 times a power of ten
// that covers 60 points, minors a fifth (a quarter after a 2) of that;
// none past 5001 ticks, or for a ruler without length.
RulerTicks ruler_ticks(double from, double to, double scale);
// "0", "{} mm" below majors of 0.1 m, "{} m" with one decimal below 1 m, else whole metres.
std::string ruler_label(double t, double major);
// Where a major tick's label of `length` points begins along its ruler,
// the tick at `at` (points along the ruler, growing the way the labels are
// read): 3 points past the tick, pulled back to end by the ruler's end
// `to`; none when it would then begin before `from` (the end of the label
// before it, or the ruler's start), so that a label shows whole or not at
// all.
std::optional<double> ruler_label_start(double at, double length, double from, double to);
// Each point moved by the offset.
std::vector<sim::Vec2> shifted(const std::vector<sim::Vec2>& points, sim::Vec2 offset);

// A reference figure in world metres: closed outlines, straight segments,
// circles (centre, radius) and its label.
struct Figure {
  std::vector<std::vector<sim::Vec2>> outlines;
  std::vector<std::pair<sim::Vec2, sim::Vec2>> segments;
  std::vector<std::pair<sim::Vec2, double>> circles;
  std::string label;
  sim::Vec2 label_at;
};
// The row of figures hanging below `anchor` (every top edge at its y or
// lower), left to right: a person from above, a standing person, a small
// car and a medium tank.
std::vector<Figure> reference_figures(sim::Vec2 anchor);

}  // namespace client::scale_aids
