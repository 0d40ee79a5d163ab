#pragma once
// The designer's floating windows over the canvas: their fixed table, the
// three ready layouts, what is kept of them between frames
// (`DesignerWindows`), and the pure steps of the frame's windows pass (the
// default places, remembering where the player put a window). The pass
// itself, the Windows menu and saving the layout are the application's.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/settings/window_layout.hpp"
#include "client/ui/rect.hpp"
#include "client/ui/scroll_anchor.hpp"
#include "client/ui/window_place.hpp"

namespace client::windows {

using ui::Rect;

struct Context;

// One window's row. `body` fills it; a window whose body is not yet built
// is never shown, though its memory and the layouts still count it.
struct Row {
  std::string_view id;
  std::string_view title;
  float top = 0, bottom = 1;  // fractions of the canvas height, when nothing is remembered
  bool right = false;         // stands at the canvas's right edge
  bool open_at_first = false;
  void (*body)(Context&) = nullptr;
};

// The thirteen rows in the order of the Windows menu and of drawing.
const std::array<Row, 13>& table();
// The row of an id (exactly as written), or none.
const Row* row(std::string_view id);

struct PresetWindow {
  std::string_view id;
  float top = 0, bottom = 1;
  bool right = false;
};
struct Preset {
  std::string_view name;
  std::string_view description;
  std::vector<PresetWindow> windows;
};
// "Standard", "Drawing", "Fitting out".
const std::array<Preset, 3>& presets();

// Where a window of this row stands by default on the canvas: [x, y, w, h].
std::array<float, 4> default_geometry(const Rect& canvas, float top, float bottom, bool right);

// The least scroll area of a window's body, in points.
inline constexpr float least_body = 80.0f;
// The heights the placing works with, from the toolkit's style.
struct Bars {
  float title = 0;  // a title bar's height, and 4 points under it
  float frame = 0;  // a window's height besides its body's: its title bar and margins
  // The least a window is tall: it stops short of what stands under it.
  float least() const { return frame + least_body; }
};

// A window's own place on the canvas: between two fractions of the
// canvas's height, in the column at its left or right edge (a row of the
// table, or a window of a ready layout).
struct Slot {
  float top = 0, bottom = 1;
  bool right = false;
  bool operator==(const Slot&) const = default;
};
Slot slot_of(const Row& row);

// Where the game opens a window of `slot` on `canvas` while the `standing`
// windows ([x, y, w, h] each) stand there, judged `height` tall: of these
// offers, through `ui::place_window` (`again` outright where it covers no
// title bar with its least height), the first that covers no title bar
// (a strip `bars.title` high at a window's top) with its least height,
// then the least of the
// windows: `again` (where it stood on this very canvas before), its own
// place, `before` (where it stood, taken to this canvas), the canvas's top
// and the room under each window of its column,
// the same in the other column, and last a title bar under the top of
// each window of its column. So it never hides a window where there is
// room for it, and keeps off the design between the columns (the view
// fits the design between them). It comes back at its own place as the
// slot gives it, at `again` or `before` as that, elsewhere as wide as its
// column and reaching the canvas's foot.
std::array<float, 4> opening_place(const Rect& canvas, const Slot& slot, const std::optional<std::array<float, 4>>& again,
                                   const std::optional<std::array<float, 4>>& before, float height,
                                   std::span<const std::array<float, 4>> standing, const Bars& bars);

// A place on canvas `from` taken to canvas `to`: as far from the side of
// the canvas it stands nearer, at the same fraction of the canvas's height.
std::array<float, 4> followed(const std::array<float, 4>& place, const Rect& from, const Rect& to);

// The height of a window's scroll area for a body height: as tall as what
// it held last frame (`content`; unknown before its first drawing), and at
// most the body height less 48 points, never less than 80. So a window
// shows the whole of what it holds when there is room, and scrolls only
// what there is no room for.
float scroll_area_height(float body, std::optional<float> content);

// How tall a window at `place` ([x, y, w, h]) may be before it runs over
// the nearest of the `others` that stands below its top and across its
// width, keeping 6 points from it; none when nothing stands there.
std::optional<float> room_below(const std::array<float, 4>& place, std::span<const std::array<float, 4>> others);

// The scroll area of a window the game placed, `area` tall where nothing
// stops it, stopped by the `room` under it (`room_below`): a window
// standing under it keeps its title in sight whatever that leaves of this
// one's body, down to a single point (the title bar and margins, `frame`,
// always show: where the room is less than those, the pass draws the lower
// window in front).
float stopped_area(float area, std::optional<float> room, float frame);

struct DesignerWindows {
  std::optional<std::uint8_t> preset_pending;  // set by prepared scenes; applied once the canvas settles
  std::vector<std::string> auto_opened;        // opened because they fit the edit, not by the player
  std::vector<std::string> raise;              // brought to the front at the next drawing
  window_layout::WindowLayout layout;          // saved as "designer_windows"
  window_layout::WindowLayout saved;           // the copy last compared with the settings file
  std::uint64_t generation = 0;                // part of every window's identity
  std::optional<std::string> context;          // what `context_window` gave last frame
  Rect canvas, previous_canvas;
  bool remember = true;    // the layout is saved at all (not in screenshot runs)
  bool open_menu = false;  // a one-shot request to open the Windows menu
  // Set by prepared scenes: a window's body scrolled to this offset (points),
  // asked again for a few frames while its content is first laid out.
  struct Scroll {
    std::string id;
    float y = 0.0f;
    int frames = 8;
  };
  std::optional<Scroll> scroll;
  // How tall each window's body was last frame, in points (not saved).
  std::map<std::string, float, std::less<>> body_content;
  // The row each open window's body holds in place (not saved).
  std::map<std::string, ui::ScrollAnchor, std::less<>> anchors;
  // Each window drawn at the last pass (not saved): where it stands, and,
  // while the game placed it, the slot it opened for (none once it stands
  // where the player put it: moved, or opened at the place remembered).
  // The game's windows are laid out again in the order they opened when
  // the canvas changes size or place.
  struct Standing {
    std::array<float, 4> place{};
    std::optional<Slot> slot;
    std::uint64_t order = 0;
    // Where the game put it on the last few canvases it stood on, the
    // latest last: a display grown back lays it out where it stood there.
    std::vector<std::pair<Rect, std::array<float, 4>>> seen;
  };
  std::map<std::string, Standing, std::less<>> standing;
  std::uint64_t opened = 0;  // windows opened so far: the next one's order
  Rect laid;                 // the canvas the places of `standing` are for
  // The windows a ready layout placed, with the layout's slots: laid out
  // again by those, and the memory keeps where they stand (not saved).
  std::map<std::string, Slot, std::less<>> layout_slots;

  // The window the player asked for last (from the Windows menu, the top
  // bar's counts, a window's own request), which opens if folded; when the
  // player last asked for or used each window (clicked, typed or scrolled
  // in it, unfolded it), by `use_clock`; the windows the game folded to make
  // room, which open again when their column is next laid out with room
  // for them; and whether the
  // next `make_room` lays every window out afresh (after a display change,
  // at the start), folds the player made included.
  std::optional<std::string> asked;
  bool asked_now = false;  // asked for since the last pass: it opens if folded
  std::map<std::string, std::uint64_t, std::less<>> used;
  std::uint64_t use_clock = 0;
  std::vector<std::string> folded_for_room;
  bool refit = true;

  // The memory's `open`, or the row's default (false for an unknown id).
  bool is_open(std::string_view id) const;
  // Open and not collapsed.
  bool showing(std::string_view id) const;
  // Opens the window at the player's request: never closed again by the edit.
  void show(std::string_view id);
  void close(std::string_view id);
  // Preset 0 to 2; any other number does nothing.
  void apply_preset(std::size_t n);
  // Every window back to its first state: only the standard three open.
  void reset_layout();

  // The places below are judged for a window as tall as it was last drawn
  // (what its body held, its title bar and margins), at most
  // two fifths of the canvas's height and at least 160 points: room to
  // show it, or its head; a window never drawn is judged at that most.
  float judged_height(std::string_view id, const Bars& bars) const;
  // What a standing window covers: its place, as tall as what its body
  // holds (not as the window under it may cut it).
  std::array<float, 4> covers(std::string_view id, const Bars& bars) const;
  // Places a window of this row that opens now on `canvas`: at the place
  // the memory keeps for it (the player's) unless another open window
  // stands there (its corner within 2 points), else where the game opens
  // it (`opening_place`); a ready layout's window at the layout's slot.
  // Gives the place.
  std::array<float, 4> open_window(const Row& row, const Bars& bars);
  // Whether a window of this row waits a frame before it opens: a window
  // not yet drawn (what its body holds unknown) stands over its own place,
  // and where it goes depends on how tall that one turns out.
  bool waits(const Row& row) const;
  // The height of a standing window's scroll area where nothing stops it:
  // what its body holds (all the room to the canvas's foot before its first
  // drawing), at most the canvas's height.
  float unstopped_area(std::string_view id, const Bars& bars) const;
  // The player asked for or used the window now: of the windows, it is the
  // last the game folds, and no longer one the game opened.
  void use(std::string_view id);
  // The game opened the window for the edit (a tool, a pending placement):
  // it counts as the one used last and as asked for (it opens with its
  // body), yet stays one the game opened, closed when the edit moves on.
  void opened_for(std::string_view id);
  // Once the windows stand, the one rule of the room: in each column the
  // windows the game placed stand one under another (`ui::stack_column`),
  // each with a readable body where the room allows; where it does not,
  // the one used longest ago folds first; the window the player asked for
  // or used last never folds. A window the player folded stays folded, but
  // for a display change, after which every window is laid out afresh. A
  // column is laid out only when what stands in it changes (a window opens,
  // closes, leaves it, folds or unfolds, or is asked for; the display
  // changes), then for the few frames its windows take to show what they
  // hold (`settle_frames`); between those, a window's top never moves, and
  // one that holds more than its room scrolls. Gives the ids to fold, to
  // open and moved.
  struct Room {
    std::vector<std::string> fold, unfold, moved;
  };
  // What each column (left, right) was last laid out from.
  struct LaidColumn {
    std::vector<std::string> ids;  // by their tops
    std::vector<bool> folds;       // each folded or not, after the lay
    std::vector<ui::Stacking> inputs;
    int settling = 0;  // frames left in which a change of what they hold lays it out again
    // After a window closed or left the column: how many at its top stood
    // above it, kept where and as they stood while it settles.
    std::size_t held = 0;
  };
  static constexpr int settle_frames = 4;
  std::array<LaidColumn, 2> laid_columns;
  Room make_room(const Bars& bars);
  // Takes the game's windows along to `canvas` (`followed`), each in its
  // column and order, for `make_room` to share the columns out afresh; a
  // layout's window remembers where the layout put it on this canvas (as
  // before, where it stood on it before); the player's stay where they
  // are. Gives the ids it placed.
  std::vector<std::string> lay_out_again(const Bars& bars);
  // After a drawn window standing at `rect` of its own, while no pointer
  // button is held: once it departs from the place it was given (moved
  // more than 2 points, or its width changed by more than 2), the place is
  // the player's: remembered (`remember_geometry`) and kept as where it
  // stands. Otherwise only its fold is remembered: a place the game chose
  // is found again by the game, on whatever canvas. Gives whether the
  // memory changed.
  bool remember_standing(std::string_view id, const std::array<float, 4>& rect, bool collapsed);
};

// After a drawn window, while no pointer button is held: remembers its place
// (rounded to whole points) when it has none yet, moved or changed width by
// more than 2 points, or was folded or unfolded; a folded window that had a
// place keeps it and only its fold is noted. Gives whether the memory changed.
bool remember_geometry(window_layout::WindowLayout& layout, std::string_view id, const std::array<float, 4>& rect,
                       bool collapsed);

}  // namespace client::windows
