#pragma once
// Wheels and steering: the wheel as a design draws it, how a wheeled design
// steers, the room a wheel takes and sweeps, its check, its readable label,
// and the running state a battle unit keeps for each wheel.

#include <array>
#include <cstddef>
#include <span>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>
#include <numbers>

#include "sim/core/describe.hpp"
#include "sim/fittings/steering.hpp"
#include "sim/core/result.hpp"
#include "sim/fittings/component.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

using Outline = std::array<Vec2, 4>;

struct Wheel {
  std::string name;       // the player's name for it, the label when set; empty when none
  Vec2 pos;               // centre of the footprint, design frame, m
  double angle = 0.0;     // rolling direction, rad
  double diameter = 0.0;  // m; the footprint's length along the rolling direction
  double width = 0.0;     // m; across it
  bool driven = true;     // the engines drive it
  bool steered = false;   // turns with Steered steering
  double lock = 0.6108652381980153;  // largest steering angle either way, rad (35 degrees)

  static constexpr std::string_view type_name = "Wheel";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("name", &Wheel::name).omit_empty(),
                   J::field("pos", &Wheel::pos),
                   J::field("angle", &Wheel::angle).default_(),
                   J::field("diameter", &Wheel::diameter),
                   J::field("width", &Wheel::width),
                   J::field("driven", &Wheel::driven).default_(),
                   J::field("steered", &Wheel::steered).default_(),
                   J::field("lock", &Wheel::lock).default_());
  }

  static constexpr double max_lock = std::numbers::pi / 3.0 + 1e-9;  // 60 degrees and 1e-9

  // max(diameter, 0) × max(width, 0), m²
  double size() const;
  // Load rating at full pressure, kg: 8000 × size.
  double rating_kg() const { return 8000.0 * size(); }
  // 450 × size, kg
  double mass() const { return 450.0 * size(); }
  // 0.2 × diameter² × width, m³
  double air_volume() const { return 0.2 * (diameter * diameter) * width; }

  // The footprint turned by angle + extra_angle and moved to pos.
  Outline outline(double extra_angle) const;
  // At rest; for a steered wheel also at +lock and at -lock.
  std::vector<Outline> swept_outlines() const;
  Result<void> validate() const;

  bool operator==(const Wheel&) const = default;
};

// A battle unit's running state of one wheel.
struct WheelState {
  Component part;              // a broken wheel is destroyed until changed
  double pressure = 1.0;       // fraction of full
  double holes = 0.0;          // m² of holes in the tyre
  std::uint32_t punctures = 0; // hits that holed it
  double steer = 0.0;          // steering angle added to the wheel's angle, rad

  static constexpr std::string_view type_name = "WheelState";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("part", &WheelState::part), J::field("pressure", &WheelState::pressure),
                   J::field("holes", &WheelState::holes), J::field("punctures", &WheelState::punctures),
                   J::field("steer", &WheelState::steer));
  }

  // How much of a full tyre's spring the wheel keeps: 0.3 on the rim, up to 1.
  double stiffness() const;

  bool operator==(const WheelState&) const = default;
};

namespace wheels {

// One label per wheel, in list order: its name, or its side and its place
// front to rear among the wheels on that side ("left front wheel").
std::vector<std::string> wheel_labels(std::span<const Wheel> wheels);

// Appends the wheel and its mirror image across the long axis; the index of the first.
std::size_t add_wheel_pair(std::vector<Wheel>& wheels, const Wheel& wheel);

}  // namespace wheels

TAVROSEL_JSON_DECLARE(Wheel);
TAVROSEL_JSON_DECLARE(WheelState);

}  // namespace sim
