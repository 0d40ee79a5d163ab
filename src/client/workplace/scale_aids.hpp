#pragma once
// The rulers' arithmetic: which ticks a ruler carries at a zoom, a tick's
// label, and an outline moved to a place. Draws nothing.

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
// Each point moved by the offset.
std::vector<sim::Vec2> shifted(const std::vector<sim::Vec2>& points, sim::Vec2 offset);

}  // namespace client::scale_aids
