#pragma once
// Loading machinery as a compiled vehicle holds it: loader arms and rails.
// So far only the records the vehicle keeps; their checks, reach, layout and
// running state come with the loader automation itself.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/geom.hpp"

namespace sim {

enum class ArmClass : std::uint8_t { Light, Medium, Heavy, Crane };
constexpr std::array<std::string_view, 4> names_of(ArmClass) { return {"light", "medium", "heavy", "crane"}; }

// A boom on a pedestal bolted to the hull floor, hull frame.
struct LoaderArm {
  std::string name;                  // texts name it "arm '{}'"
  Vec2 pos;                          // the pivot, centre of the pedestal, m
  double reach = 0.0;                // boom length from the pivot to the hand, m
  ArmClass class_ = ArmClass::Light;
  double facing = 0.0;               // bearing of the middle of its working sector, rad
  double arc = 6.283185307179586;    // width of the sector, rad; 2π less 1e-9 or more is a full circle

  bool operator==(const LoaderArm&) const = default;
};

// A path along the hull floor on which a cart runs, hull frame.
struct Rail {
  std::string name;
  std::vector<Vec2> points;  // the polyline, first end first, m
  std::vector<double> stops; // halts besides the two ends, distances along the polyline, m, any order

  bool operator==(const Rail&) const = default;
};

// A rail that passed its checks, with its stops in order.
struct CompiledRail {
  Rail rail;
  std::vector<double> stop_distances;  // 0, the inner stops ascending, the length; a stop is named by its index here
  double length = 0.0;                 // of the polyline, m

  bool operator==(const CompiledRail&) const = default;
};

// The validated layout of arms and rails chaining racks to breeches; built
// by the loader automation once per compiled vehicle and kept in its cache.
struct AutomationLayout;

}  // namespace sim
