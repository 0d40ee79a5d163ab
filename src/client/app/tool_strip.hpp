#pragma once
// The tool strip along the left edge of the Design workplace: a square icon
// button per drawing tool, then the switches that change how every tool
// works, and the hint line under the canvas that repeats the active tool's
// help. The icons are painted, not pictures.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <imgui.h>

#include "client/editor/tool.hpp"
#include "client/platform/painter.hpp"

namespace client::app::tool_strip {

struct ToolRow {
  std::string_view label;
  Tool tool;
  std::string_view key;  // the key's label, fixed whatever the layout; empty for none
};
// The fourteen tools in strip order (not the order of `Tool`).
const std::array<ToolRow, 14>& tools();
const ToolRow& row_of(Tool tool);
// The tool's help sentence, shown in its tooltip and in the hint line.
std::string_view help(Tool tool);
// "{} ({})\n{}" with the label, the key and the help; "{}\n{}" without a key.
std::string tooltip(const ToolRow& row);

// The switches' icons after the fourteen tools' own.
inline constexpr std::uint8_t symmetry_icon = 14, snap_icon = 15, crew_floor_icon = 16, figures_icon = 17,
                              size_limit_icon = 18;
inline constexpr std::uint8_t icon_count = 19;
inline constexpr float button_size = 34.0f, icon_inset = 6.0f;

// Paints icon `icon` into the square from `min`, `size` points wide, in `ink`.
void paint_icon(ImDrawList& draw, ImVec2 min, float size, std::uint8_t icon, painter::Rgba ink, ImFont* font);
// A square button (34 by 34 points unless `side` is smaller, centred in
// the strip's column) with the icon, lit or not, its label as its name and
// the tooltip on hover; true on a click.
bool icon_button(std::uint8_t icon, bool lit, std::string_view label, std::string_view tooltip,
                 float side = button_size);
// The side of the strip's buttons that shows every one of them in a strip
// `height` points high (34 where they fit, never below 20).
float fitting_side(float height, float spacing, float frame_height);

}  // namespace client::app::tool_strip
