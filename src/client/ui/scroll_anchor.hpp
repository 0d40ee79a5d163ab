#pragma once
// Keeps a row of a scrolled area where it stands while what the area holds
// changes above it (a section of the window opening or closing, a line
// added to a list higher up): the row under the pointer, or, with the
// pointer elsewhere, the row at the top of the view. A scroll kept
// as an offset in points let every row below the change move under the
// pointer, and the next click landed on the row that came there.
//
// The rows are found again by their text: the runs of glyphs the area drew
// (its draw list), each by what it reads and where across it starts. No
// body has to name its rows, and a row whose own text changed is passed
// over for the nearest one that did not.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <imgui.h>

struct ImGuiWindow;

namespace client::ui {

// One run of text an area drew: glyphs one after another on one line.
struct TextRun {
  float y = 0;             // its glyphs' top, from the area's top (points)
  std::uint64_t key = 0;   // what it reads and where across it starts
  bool operator==(const TextRun&) const = default;
};

// The runs of text of a draw list, `origin` the area's top left on the
// screen (the runs are measured from it).
std::vector<TextRun> text_runs(const ImDrawList& list, ImVec2 origin);

// How far the row nearest to `at` (from the area's top) moved between two
// frames' runs: of the runs of `before` nearest to `at`, the first that
// reads so once in both frames gives the distance; none when no run does.
std::optional<float> moved_by(std::span<const TextRun> before, std::span<const TextRun> now, float at);

// What an area keeps of its last frame to hold its row.
struct ScrollAnchor {
  std::vector<TextRun> runs;  // the runs it drew, measured with `scroll`
  float scroll = 0;           // the scroll they were drawn at, or asked for after them
  float at = 0;               // the height of the row it holds, from the area's top
  float content = 0;          // how tall what it held was
  float width = 0;            // how wide the area was (rows wrapped anew hold no row)
  bool held = false;          // a row was held (the view was scrolled)
};

// Once the area drew this frame (`window` the scroll area, before it
// ends, `content` the height of what it holds): the scroll that keeps the
// row the anchor held where it stood, when what it holds moved and the
// player did not scroll meanwhile (the scroll is the one the anchor left);
// then the anchor holds this frame's row. When no row in sight is found
// again (what came or went above was taller than the view), the rows are
// taken to have moved by as much as the area's content grew or shrank.
// `pointer` is the pointer's height on the screen while it stands over
// the area. Gives the scroll to ask for, if it is another.
std::optional<float> hold_row(ScrollAnchor& anchor, const ImGuiWindow& window, float content,
                              std::optional<float> pointer);

}  // namespace client::ui
