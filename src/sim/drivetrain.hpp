#pragma once
// Engines and tracks. So far only the one-material shape that fittings,
// engines, tracks and block obstacles are made of.

#include <span>

#include "sim/blueprint.hpp"
#include "sim/geom.hpp"
#include "sim/material.hpp"

namespace sim::drivetrain {

// The shape of a closed convex outline (corners in order, the first not
// repeated) whose inside is `material`, a row of the fittings material table,
// which the shape carries. The paint point is the mean of the corners, which
// lies inside every convex outline; a material of 11 or above, or no corners,
// leaves the shape empty.
Hull block_hull(std::span<const Vec2> corners, MaterialId material);

}  // namespace sim::drivetrain
