#pragma once
// Fuel tanks and scrap bins: boxes on a design's floor, 0.8 m high, with the
// fuel and scrap they hold and the masses the compiler counts for them.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "sim/core/describe.hpp"
#include "sim/geom/geom.hpp"
#include "sim/fittings/issue.hpp"

namespace sim {

struct AmmoRack;

// A fuel tank; it always stands in the hull.
struct FuelTank {
  std::string name;     // "fuel tank '{}'" in design problems
  Vec2 pos;             // centre in the hull frame, m
  double angle = 0.0;   // direction of the length axis, rad
  double length = 0.0;  // m
  double width = 0.0;   // m

  static constexpr std::string_view type_name = "FuelTank";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("name", &FuelTank::name), J::field("pos", &FuelTank::pos),
                   J::field("angle", &FuelTank::angle).default_(),
                   J::field("length", &FuelTank::length), J::field("width", &FuelTank::width));
  }

  std::array<Vec2, 4> outline() const;
  // Litres: the 0.8 m box filled to 95 %.
  double fuel_capacity() const;
  // Kilograms of the empty tank: 15 plus 0.12 per litre it holds.
  double empty_mass() const;

  bool operator==(const FuelTank&) const = default;
};

// A scrap bin, in the hull or (with a mount) drawn in a turret's frame.
struct ScrapBin {
  std::string name;                  // "scrap bin '{}'" in design problems
  Vec2 pos;                          // centre, m
  double angle = 0.0;                // rad
  std::optional<std::size_t> mount;  // mount whose turret carries it; none in the hull
  double length = 0.0;               // m
  double width = 0.0;                // m

  static constexpr std::string_view type_name = "ScrapBin";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("name", &ScrapBin::name),     J::field("pos", &ScrapBin::pos),
                   J::field("angle", &ScrapBin::angle).default_(),
                   J::field("mount", &ScrapBin::mount).omit_none(),
                   J::field("length", &ScrapBin::length), J::field("width", &ScrapBin::width));
  }

  std::array<Vec2, 4> outline() const;
  // Kilograms: the 0.8 m box full of scrap at 1500 kg/m³.
  double scrap_capacity() const;
  // Kilograms of the bin itself, without the scrap in it.
  double empty_mass() const;

  bool operator==(const ScrapBin&) const = default;
};

namespace stores {

inline constexpr double height = 0.8;               // every tank, rack and bin, m
inline constexpr double fuel_density = 0.84;        // kg per litre

// The corners of a box centred on pos along angle: (-l,-w), (l,-w), (l,w), (-l,w).
std::array<Vec2, 4> box_outline(Vec2 pos, double angle, double length, double width);

// Kilograms of the design's scrap each bin holds: every bin filled to the
// same fraction of its capacity, none when the scrap is not a finite
// positive number or the bins hold nothing.
std::vector<double> spread_scrap(std::span<const ScrapBin> bins, double scrap);

// One store the compiler checks for room: what it is and its outline as placed.
struct PlacedStore {
  Subject subject;
  std::array<Vec2, 4> outline{};

  bool operator==(const PlacedStore&) const = default;
};

// Every tank, then every rack, then every bin (as placed in the hull frame)
// that passes the shape test, in list order within each kind.
std::vector<PlacedStore> compile_stores(std::span<const FuelTank> tanks, std::span<const AmmoRack> racks,
                                        std::span<const ScrapBin> bins);

// Kilograms of an empty rack of this size.
double empty_rack_mass(double length, double width);

}  // namespace stores

TAVROSEL_JSON_DECLARE(FuelTank);
TAVROSEL_JSON_DECLARE(ScrapBin);

}  // namespace sim
