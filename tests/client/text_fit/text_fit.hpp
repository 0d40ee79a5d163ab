#pragma once
// The text-fit check: does every text a frame shows fit where it stands?
//
// Every text is recorded as it enters a draw list (`ImDrawList::AddText`:
// the toolkit's every text path — plain and wrapped text, clipped labels of
// buttons, selectables and tree nodes, input fields — and the client's
// painter go through it) with its font, size, place, wrap width and the
// rectangles it is clipped to. The draw list's vertices cannot serve: the
// font drops the glyphs wholly outside the clip rectangle and the scissor
// cuts the one across its edge, so a cut text leaves no trace there.
//
// The recording exists only in the programs that link this library (the
// scene runner and its tests): they are linked with the linker's `--wrap`
// of the two `AddText` overloads, so every call to them, from the toolkit's
// archive and the client's libraries alike, passes through here first.
// The game itself is linked without it and neither records nor tests a
// flag.
//
// Each text's lines are then laid out again with the font's own advance,
// glyph boxes and word wrapping, as the font draws them, and judged:
//   - cut: the ink of a text that shows crosses its clip rectangle (a
//     window's, a column's, a child's, a widget's frame or the display's
//     edge). A text the client shortened with its ellipsis ("…") fits and
//     is not cut; the toolkit's own shortening (table headers, tabs) draws
//     the kept part only, which fits too.
//     A label partly shown at a canvas's edge is cut whatever its anchor:
//     the player reads the part ("1" of "11 m"), and a drawing can leave out
//     or pull in a label it cannot show whole.
//   - scrolled: the same, but every edge crossed is the edge of a window
//     that shows a scroll bar along it — the row of a list half scrolled
//     into view. Reported, never failing. Where a window the player can
//     move (a dialog, not a panel laid out from the display) reaches the
//     display's edge, that edge is the display's: a dialog as tall as the
//     display that scrolls its buttons out of view is cut there, and so
//     are its texts wholly past that edge.
//   - broken: a line break of a wrapped text inside a word (the toolkit
//     breaks after . , ; ! ? " and inside a word too long for the line:
//     "(0." / "27 L/s)", "192.168.1." / "23."), or at a space inside a
//     figure: between a number and its unit, beside an operator between
//     numbers ("5.3 ±" / "1.8"), inside brackets that hold only figures
//     ("(1.30," / "-0.35)").
//   - covered and overlap: two texts of one draw list whose visible ink
//     lies on each other, or a text of the foreground list (drawn over
//     every window: the frame-time read-out) and a text of a window under
//     it. Covered (failing) when both are labels the player needs; overlap
//     (reported) otherwise. See `needed`.
//   - shortened: a text that ends in the ellipsis, as the client's
//     `hud_plate::clip_text` leaves a text too long for its box. A cut on
//     purpose and never failing; listed so that a shortening that hides
//     what the player needs ("bringing…") can be found.
//   - number: a figure a number text would never write (`raw_number`): a
//     double's own digits ("17.893813899999973 t") or a zero with a sign
//     ("-0.0 t", "(-4.00, -0.00)"). Failing: every number a player reads
//     goes through the number texts, with its unit's decimals.
// Not judged: texts that do not show at all (wholly outside their clip
// rectangle, but for the rest of such a dialog), the text of the input
// field being typed in (it scrolls with the caret), and texts moved after
// drawing (turned labels), whose drawn vertices no longer lie where the
// font put them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace client::text_fit {

// One text as it was drawn.
struct Run {
  std::string text;
  const ImFont* font = nullptr;
  float size = 0;
  ImVec2 pos{};
  ImU32 colour = 0;
  float wrap_width = 0;             // 0: no wrapping
  ImVec4 clip{};                    // the draw list's clip rectangle at the call
  std::optional<ImVec4> fine_clip;  // the caller's own rectangle (a widget's frame)
  const ImDrawList* list = nullptr;
  int first_vertex = 0, end_vertex = 0;  // the vertices the call added
  bool editing = false;                  // the text of the input field being typed in
  int column = -1;                       // the table column it was drawn in, if any
};

// Recording, on the thread that draws. `start` forgets what came before.
void start();
void stop();
bool recording();
std::vector<Run> take();  // what was recorded since `start` or the last `take`

// The window a draw list belongs to, and the windows that hold it.
struct Edge {
  ImVec4 clip{};  // the window's visible content rectangle
  bool scroll_x = false, scroll_y = false;  // a scroll bar shows along that axis
  bool movable = false;                     // the player can move it: not a panel of the layout
};
struct Layer {
  const ImDrawList* list = nullptr;
  std::string name;         // the window's name
  std::vector<Edge> edges;  // the window first, then the windows that hold it
};

// What one frame showed.
struct Frame {
  ImVec4 display{};  // the display's rectangle
  const ImDrawList* foreground = nullptr;  // the list drawn over every window
  std::vector<Layer> layers;
  std::vector<Run> runs;  // only the runs into these layers' lists
};

// The frame the current context has just rendered: the runs whose draw
// lists are in its draw data (a window laid out but hidden this frame, as a
// new auto-fit window is, shows nothing), each list named after its window.
Frame capture(std::vector<Run> runs);

enum class Kind : std::uint8_t { Cut, Broken, Covered, Scrolled, Overlap, Shortened, Number };
inline constexpr int kind_count = 7;
std::string_view kind_name(Kind kind);
// Cut, broken, covered and number texts fail a check; the others are reported.
bool fails(Kind kind);

// The first figure of `text` that no number text writes: seven or more
// decimals, or a zero with a minus sign ("-0", "-0.00", or with U+2212)
// that is not part of a word or of a figure before it ("2-0" is a score).
std::optional<std::string> raw_number(std::string_view text);

struct Finding {
  Kind kind = Kind::Cut;
  std::string text;   // the text; for a break "before" / "after"
  std::string other;  // the other text of an overlap
  std::string where;  // the window, and the column
  ImVec4 rect{};      // the text's ink
  ImVec4 clip{};      // the rectangle it was held to; for an overlap the other's ink
  std::string side;   // the edges crossed ("right", "top bottom"); what the text's first bad break splits
};

// The layout of a run's lines, as its font draws them.
struct Line {
  std::size_t begin = 0, end = 0;  // the line's bytes in the text
  std::size_t next = 0;            // where the next line starts
  bool wrapped = false;            // ended by the wrap, not by a line feed or the text's end
  bool inked = false;              // any glyph with ink
  ImVec4 ink{};                    // the glyphs' boxes
};
std::vector<Line> lay_out(const Run& run);

// The breaks of a wrapped text are judged by `text_wrap::bad_break`
// (client/platform/text_wrap.hpp), the rule the client wraps by.

// A label the player needs: at least half opaque and with a letter or a
// digit in it. Faded texts (a toast going, a dimmed watermark) and marks
// (arrows, crosses, bullets) are not.
bool needed(const Run& run);

std::vector<Finding> check(const Frame& frame);

// One line for a finding: `text-fit SCENE: KIND "TEXT" in WHERE at
// (x0,y0)-(x1,y1) clip (...) [side]`.
std::string describe(std::string_view scene, const Finding& finding);

}  // namespace client::text_fit
