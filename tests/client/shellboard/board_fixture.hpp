#pragma once
// A drawing board over a range round, without a window: the canvas's state,
// the range, a standard gun and the status line, with a text measure of 7
// points a character.

#include <string>
#include <string_view>

#include "client/ammo/ammo_ui.hpp"
#include "client/platform/recording_painter.hpp"
#include "client/range/range.hpp"
#include "client/shellboard/canvas.hpp"

namespace shellboard_fixture {

using namespace client::shellboard;

inline constexpr auto measure_text = [](std::string_view text) {
  return Point{7.0f * static_cast<float>(text.size()) + 10, 17};
};

struct Board {
  client::ammo::AmmoUi ammo;
  client::range::RangeState range;
  Setting setting = Setting::standard(0.075);
  std::string status = "The ammunition editor's drawing";
  client::shellboard::Board board{ammo.session(), range, setting, status};
  client::painter::RecordingPainter painter;

  explicit Board(sim::ShellDesign round) { range.shell = std::move(round); }

  Frame frame(const Pointer& pointer = {}, Rect rect = {0, 0, 1000, 620}) {
    painter.primitives.clear();
    return canvas_frame(board, painter, measure_text, rect, pointer);
  }
};

inline sim::ShellDesign stock(std::string_view name) { return sim::shell_model::stock_round(name).value(); }

}  // namespace shellboard_fixture
