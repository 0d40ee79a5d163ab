/*
 * Turns a tool into the texts shown for it: its name, looked up by the enum's value, and status
 * lines that are empty for tools with nothing to say.
 */
#include "client/editor/tool.hpp"

namespace client {

// The enum value is the index, so names_of must keep the enum's order.
std::string_view name_of(Tool tool) { return names_of(Tool{})[static_cast<std::size_t>(tool)]; }

std::string_view picked_status(Tool tool) {
  switch (tool) {
    case Tool::Door: return "Door tool: point at a straight wall; the mouse wheel sets the width";
    case Tool::Wheel: return "Wheel tool: click where the wheel goes";
    case Tool::MedBay: return "Med bay tool: click where the bay goes";
    default: return {};
  }
}

std::string_view tool_hint_status(Tool tool) {
  if (tool == Tool::Track) return "No track: drag to draw a run";
  return {};
}

}  // namespace client
