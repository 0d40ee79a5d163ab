#pragma once
// The benchmark report window ("Benchmark") and the window of the pinned
// shot ("Shot"). Drawn by the application each frame on the UI thread; they
// keep nothing of their own beyond the fields of `BenchState`, and hand at
// most one request back, which the application carries out after the
// window is drawn.

#include <filesystem>
#include <optional>
#include <string>

#include "client/bench/state.hpp"
#include "client/platform/painter.hpp"

namespace client {
class Shell;
}  // namespace client

namespace client::bench::report {

// What the window asks of the application.
struct WindowRequest {
  std::optional<Level> start_tank;  // benchmark the edited design at this level
  std::optional<bool> set_auto;     // the automatic-run option's new value
};

// The window while `window_open` is set; its close button clears it. Copy
// puts the Markdown text on the shell's clipboard; Save writes it into the
// designs folder. It first opens below `top` (the top bar's foot, points).
WindowRequest window(BenchState& state, const std::filesystem::path& designs, Shell& shell, float top);

// Where the window first stands in the room a screen leaves it below its
// top bar (that room's top-left corner and size, in points): its top-left
// corner and size.
struct FirstPlace {
  float x = 0, y = 0, width = 0, height = 0;
};
FirstPlace first_place(float left, float top, float width, float height);

// Takes the finished previews in and shows the pinned shot's window; every
// frame, whether the report window is open or not. `to_front` brings the
// window to the front (a click has just pinned a shot).
void shot_window(BenchState& state, Shell& shell, bool to_front);

// What Copy and Save write: the Markdown text of the shown report and its
// design's name; none without a report to write.
struct ReportText {
  std::string name;
  std::string text;
};
std::optional<ReportText> shown_text(BenchState& state);
// Copy as text: the text on the clipboard, the status line.
void copy_report(BenchState& state, Shell& shell);
// Save report: the file beside the designs, the status line.
void save_shown_report(BenchState& state, const std::filesystem::path& designs);

// The colour the indicator's text is drawn in, in the report and the top bar.
painter::Rgba indicator_colour(Indicator::Kind k);

}  // namespace client::bench::report
