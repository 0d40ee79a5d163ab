#pragma once
// The convex outline of a set of points: walking grids are built with it to
// tell open vehicles, and the compiler outlines vehicles with it.

#include <span>
#include <vector>

#include "sim/geom/geom.hpp"

namespace sim::nav {

// The convex hull of the finite points, counter-clockwise from the least
// point (by x, then y), without collinear corners (turns within 1e-12 are
// dropped) and without a closing repeat; empty when they span no area.
std::vector<Vec2> convex_hull(std::span<const Vec2> points);

}  // namespace sim::nav
