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

// Where a window opens, first or again: from its remembered place
// (`remembered`), or its default place when it has none, and, while one of
// the open windows already stands there (its corner within 2 points of it),
// one `step` further down and in from its side of the canvas, as often as it
// takes; its bottom stays where it was and it keeps at least 120 points of
// height (past that it stays where the last step left it). So a window
// opened over another at the same place leaves that one's title bar and
// side showing. `steps` is how many steps it took.
struct Opening {
  std::array<float, 4> place{};
  int steps = 0;
};
Opening opening_place(const Rect& canvas, const Row& row, const std::optional<std::array<float, 4>>& remembered,
                      std::span<const std::array<float, 4>> standing, float step);
// The default place of the row on this canvas taken `steps` steps down and
// in, as far as `opening_place` would take it: where a window that opened
// at its default place stands on another canvas.
std::array<float, 4> stepped_place(const Rect& canvas, const Row& row, int steps, float step);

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
  // Each window drawn at the last pass (not saved): the place the pass gave
  // it, or the player's once they moved it or changed its width, and, while
  // it stands where it opened without a remembered place, the steps that
  // took it clear of the others (it follows the canvas when that changes).
  struct Standing {
    std::array<float, 4> place{};
    std::optional<int> steps;
  };
  std::map<std::string, Standing, std::less<>> standing;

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
};

// After a drawn window, while no pointer button is held: remembers its place
// (rounded to whole points) when it has none yet, moved or changed width by
// more than 2 points, or was folded or unfolded; a folded window that had a
// place keeps it and only its fold is noted. Gives whether the memory changed.
bool remember_geometry(window_layout::WindowLayout& layout, std::string_view id, const std::array<float, 4>& rect,
                       bool collapsed);
// After a drawn window standing at `rect` of its own, while no pointer
// button is held: once it departs from the place it was given (moved more
// than 2 points, or its width changed by more than 2), the place is the
// player's: remembered (`remember_geometry`) and kept as where it stands.
// Otherwise only its fold is remembered: a place the pass chose is found
// again by the pass, on whatever canvas. Gives whether the memory changed.
bool remember_standing(window_layout::WindowLayout& layout, std::string_view id, DesignerWindows::Standing& standing,
                       const std::array<float, 4>& rect, bool collapsed);


}  // namespace client::windows
