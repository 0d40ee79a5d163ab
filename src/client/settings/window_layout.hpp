#pragma once
// What the designer windows remember: open, folded, where they stand.
// Stored in the settings file under "designer_windows".

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "sim/core/describe.hpp"

namespace client::window_layout {

struct WinMemory {
  bool open = false;
  bool collapsed = false;  // folded to its title bar
  // Left, top, width, height in screen points; none until a preset placed
  // the window or the player moved or sized it. While collapsed the size is
  // the one it had open.
  std::optional<std::array<float, 4>> rect;
  std::optional<float> cap;  // the height a preset gave it; limits its scrolling content

  static constexpr std::string_view type_name = "WinMemory";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(
        J::field("open", &WinMemory::open).default_(),
        J::field("collapsed", &WinMemory::collapsed).default_(),
        J::field("rect", &WinMemory::rect).default_(),
        J::field("cap", &WinMemory::cap).default_());
  }
  bool operator==(const WinMemory&) const = default;
};

// Per window id, ordered by the id's bytes. Only windows ever opened,
// closed, moved or placed by a preset have a memory.
struct WindowLayout {
  std::map<std::string, WinMemory, std::less<>> windows;

  // The id's memory, made with the defaults when there is none, with `open` set.
  WinMemory& set_open(std::string_view id, bool open);
  bool collapsed(std::string_view id) const;
  // Forgets everything, then one memory per pair; a repeated id keeps its last value.
  void reset(std::span<const std::pair<std::string, bool>> open);

  static constexpr std::string_view type_name = "WindowLayout";
  // {"windows": {id: memory, ...}}, or [ {id: memory, ...} ].
  void write_json(sim::json::Writer& w) const;
  static sim::json::Status read_json(sim::json::Source& s, WindowLayout& out);
  bool operator==(const WindowLayout&) const = default;
};

}  // namespace client::window_layout

TAVROSEL_JSON_DECLARE(client::window_layout::WinMemory);
TAVROSEL_JSON_DECLARE(client::window_layout::WindowLayout);
