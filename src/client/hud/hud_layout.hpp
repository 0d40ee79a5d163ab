#pragma once
// The heads-up display's density, chosen by the player (key H) or by `--hud`,
// the form a piece is shown in, and the rectangle the layout gives it.

#include <array>
#include <cstdint>
#include <string_view>

namespace client::hud_layout {

enum class Density : std::uint8_t { Compact, Full, Off };
constexpr std::array<std::string_view, 3> names_of(Density) { return {"Compact", "Full", "Off"}; }

// The form a piece is shown in; a smaller number is a smaller form. A
// piece is only ever painted in `Small`, `Medium` or `Full`.
enum class Form : std::uint8_t { Hidden, Small, Medium, Full };

// A rectangle on the screen in points, y growing downward.
struct Rect {
  float left = 0, top = 0, right = 0, bottom = 0;
  float width() const { return right - left; }
  float height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

}  // namespace client::hud_layout
