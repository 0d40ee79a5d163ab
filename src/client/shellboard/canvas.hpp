#pragma once
// The drawing canvas without a window: one frame of the Drawing tab's
// picture from the pointer facts the toolkit gathered. It lays the drawing
// out, paints it through the painter, hit-tests the pointer against what it
// painted, runs drags, label clicks, rose and block clicks and the callout
// buttons, and commits every change of the range's round as one undo step.
// What needs the toolkit's own widgets (the choice menus, the typed box, the
// hover text and the cursor) is left in the frame's result for the thin
// toolkit layer (canvas_ui.hpp), which answers through `choose` and
// `typed_outcome`.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/rounds/ammo.hpp"
#include "client/shellboard/board.hpp"
#include "client/shellboard/help.hpp"
#include "client/shellboard/place.hpp"

namespace client {
class EditorState;
}
namespace client::range {
struct RangeState;
}

namespace client::shellboard {

// What the canvas works on, owned by the application.
struct Board {
  Session session;
  range::RangeState& range;
  const Setting& setting;
  std::string& status;
  const EditorState* editor = nullptr;  // the design, for its racks' callout; none: no rack callout
};

// The pointer on the canvas this frame, in the canvas's own coordinates.
struct Pointer {
  std::optional<Point> at;     // while over the canvas, or while a drag holds it
  bool hovered = false;        // over the canvas and nothing above it
  bool pressed = false;        // a primary press on the canvas this frame
  std::optional<Point> press;  // where it was pressed, when known
  bool down = false;           // the primary button is held
  bool released = false;       // a primary release this frame
  bool clicked = false;        // a primary click on the canvas this frame
  bool shift = false, ctrl = false;
  bool escape = false;         // Escape pressed this frame
};

enum class Cursor : std::uint8_t { Arrow, Text, Hand, ResizeAcross, ResizeUpDown, Grab, Grabbing };

// A callout button laid out in a box.
struct PlacedButton {
  Rect rect;
  CalloutButton button;
};

// The typed box's place at its label.
struct BoxPlace {
  Point at;            // its top-left corner; with `above`, its bottom-left
  bool above = false;  // the label lies above the axis
};

struct Frame {
  std::optional<std::string> tooltip;
  Cursor cursor = Cursor::Arrow;
  std::optional<Choice> menu_toggled;  // a choice label clicked this frame
  std::vector<std::pair<Choice, Rect>> choice_labels;  // where each choice label is, for its menu
  std::optional<BoxPlace> box;         // the typed box is open here
  std::vector<Callout> callouts;
  std::vector<PlacedButton> buttons;
  Fitted fitted;                       // the layout used (empty when nothing could be drawn)
  bool drawn = false;                  // the drawing could be built
  std::size_t copies = 0;              // packed sub-munitions painted
};

// One frame of the canvas within `rect`. `measure` gives a callout text's
// box (its laid-out size plus 10 and 4 points).
Frame canvas_frame(Board& board, painter::Painter& p, Measure measure, const Rect& rect, const Pointer& pointer);

// The callouts of the round drawn at `drawn`: problems and advisories hung
// on their parts, then the career's locks.
std::vector<Callout> gather(const sim::ShellDesign& round, std::span<const std::size_t> drawn,
                            std::span<const ammo::Issue> problems, std::span<const ammo::Issue> advisories,
                            const std::optional<ammo::CareerLink>& career);
// Carries a callout button's act out on the round.
void apply_act(Board& board, const CalloutAct& act, std::span<const ammo::Issue> problems,
               std::span<const ammo::Issue> advisories);

// One entry of a choice menu.
struct MenuEntry {
  std::string label;
  std::string hover;
  bool selected = false;
  bool enabled = true;
  bool locked = false;  // written in the career's lock colour
};
struct Menu {
  std::vector<MenuEntry> entries;
  std::string footer;  // a text below the entries; may be empty
};
Menu menu(const Board& board, Choice choice);
// The entry chosen: the round changed at the drawn shell, one undo step.
void choose(Board& board, Choice choice, std::size_t entry);

// What the typed box answered this frame.
enum class BoxAnswer : std::uint8_t { Open, Commit, CommitNext, Cancel };
void typed_outcome(Board& board, BoxAnswer answer);
// "Length", "Calibre", ... and the typing hint of a value.
std::string value_name(Value::Kind kind);
std::string_view typing_hint(Value::Kind kind);
HelpKey help_key(Value::Kind kind);

// A callout button's label as painted in a button `room` points wide: at
// 12 points, or in a smaller face down to 8 points when it is wider; past
// that its longest start that fits with "…" after it, and the whole label
// then shows on hover.
struct ButtonLabel {
  std::string text;
  float size = 12;
  bool shortened = false;
};
ButtonLabel button_label(painter::Painter& p, std::string_view label, float room);

// The note beside a handle: the text wrapped at 340 points, 13 high, in a
// dark box just right of and above the anchor, kept inside the area. Where
// that box would lie on one of `labels`, it moves up or down to the nearest
// place inside the area where it lies on none (it stays when there is no
// such place). The box it took.
Rect drag_note(painter::Painter& p, Point anchor, std::string_view text, painter::Rgba colour, const Rect& area,
               std::span<const Label> labels = {});
// The text broken at spaces into lines that fit the width at that size,
// never where the break would split a figure ("75" / "mm") when the line
// has an earlier blank that splits none.
std::vector<std::string> wrap(painter::Painter& p, std::string_view text, float width, float size);

}  // namespace client::shellboard
