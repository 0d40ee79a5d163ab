#pragma once
// The texts of the status bar: where the pointer is and which armour lies
// under it, and the design's overall size.

#include <optional>
#include <string>
#include <string_view>

#include "client/editor/limits.hpp"
#include "sim/geom/geom.hpp"

namespace client::app::status_text {

// "x {:8.3} m   y {:8.3} m   {}" with the material's name, or
// "x        - m   y        - m" without a point.
std::string pointer(std::optional<sim::Vec2> at, std::string_view material);
// "Size {:.2} x {:.2} m", length by width.
std::string size(const limits::SizeLimits& s);
// The tooltip of the size: the reason it is too big, or what it measures.
std::string size_tooltip(const limits::SizeLimits& s);

}  // namespace client::app::status_text
