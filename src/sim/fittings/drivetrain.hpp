#pragma once
// Engines and tracks: the running gear as a design draws it, their outlines
// and checks, and the one-material shape that fittings, engines, tracks and
// block obstacles are made of.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

#include "sim/armour/blueprint.hpp"
#include "sim/armour/material.hpp"
#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

// An engine block in the hull; its size follows from its power.
struct Engine {
  std::string name;    // "engine '{}'" in texts
  Vec2 pos;            // centre of the block in the hull frame, m
  double angle = 0.0;  // direction of the block's long side, rad
  double power = 0.0;  // W; shown in kW

  static constexpr std::string_view type_name = "Engine";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("name", &Engine::name), J::field("pos", &Engine::pos),
                   J::field("angle", &Engine::angle), J::field("power", &Engine::power));
  }

  // The block's corners in the hull frame: 0.4 m² plus 0.006 m² per kW, its
  // long side 1.6 times its short one.
  std::array<Vec2, 4> outline() const;
  // The first thing wrong with the engine, as a sentence.
  Result<void> validate() const;

  bool operator==(const Engine&) const = default;
};

// A straight run of track from a to b.
struct Track {
  Vec2 a;              // one end in the hull frame, m
  Vec2 b;              // the other end, m
  double width = 0.0;  // across the run, m

  static constexpr std::string_view type_name = "Track";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("a", &Track::a), J::field("b", &Track::b), J::field("width", &Track::width));
  }

  // The rectangle along the run, centred on its middle; the first corner at
  // the a end on the right of the run looking from a to b.
  std::array<Vec2, 4> outline() const;
  Result<void> validate() const;

  // |b - a|, m
  double length() const;
  // max(width, 0) × length, m²
  double contact_area() const;

  bool operator==(const Track&) const = default;
};

namespace drivetrain {

// The shape of a closed convex outline (corners in order, the first not
// repeated) whose inside is `material`, a row of the fittings material table,
// which the shape carries. The paint point is the mean of the corners, which
// lies inside every convex outline; a material of 11 or above, or no corners,
// leaves the shape empty.
Hull block_hull(std::span<const Vec2> corners, MaterialId material);

}  // namespace drivetrain

TAVROSEL_JSON_DECLARE(Engine);
TAVROSEL_JSON_DECLARE(Track);

}  // namespace sim
