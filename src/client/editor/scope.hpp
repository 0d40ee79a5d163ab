#pragma once
// What the designer is editing and with what: the drawing tool the
// application holds, and the scope (the hull, or one turret design seen
// through the mount it is shown on).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace client {

// The drawing tools, in the order of the tool strip. Bug reports write their
// names ("tool {}, scope {}").
enum class Tool : std::uint8_t {
  Select,
  Line,
  Arc,
  Circle,
  Dimension,
  Erase,
  Paint,
  Track,
  Traverse,
  Rectangle,
  Scale,
  Door,
  Wheel,
  MedBay,
};

constexpr std::array<std::string_view, 14> names_of(Tool) {
  return {"Select", "Line",      "Arc",       "Circle", "Dimension", "Erase", "Paint",
          "Track",  "Traverse", "Rectangle", "Scale",  "Door",      "Wheel", "MedBay"};
}
std::string_view name_of(Tool tool);

// The hull, or turret design `turret` (an index into the design's turrets).
struct Scope {
  std::optional<std::size_t> turret;  // none: the hull

  static Scope hull() { return {}; }
  static Scope of_turret(std::size_t index) { return {index}; }
  bool is_hull() const { return !turret.has_value(); }

  // "Hull", or "Turret(2)".
  std::string text() const;

  bool operator==(const Scope&) const = default;
};

}  // namespace client
