#pragma once
// The drawing tool the application holds.

#include <array>
#include <cstddef>
#include <cstdint>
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

// The status a placing tool's key sets when it picks the tool ("Wheel tool:
// click where the wheel goes"), empty for the other tools. It says what the
// tool waits for, so it leaves with the tool (`windows::pick_tool`).
std::string_view picked_status(Tool tool);
// What a tool says of a click that made nothing, telling how it is used
// ("No track: drag to draw a run"): a hint of the tool's own, which goes
// with the tool as its picked line does. Empty for the other tools.
std::string_view tool_hint_status(Tool tool);

}  // namespace client
