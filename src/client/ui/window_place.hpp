#pragma once
// Where the game puts a window it places itself: when the window first
// opens, when it opens again, when a ready layout or a display of another
// size places it anew. One rule serves every such window (the designer's
// windows, the Help window, the Benchmark window); each says what it is
// offered and what it keeps clear of.

#include <cstdint>
#include <optional>
#include <vector>

#include "client/ui/rect.hpp"

namespace client::ui {

// A window's top-left corner, in screen points.
struct Corner {
  float x = 0, y = 0;
  bool operator==(const Corner&) const = default;
};

// What a window keeps clear of: rectangles, and how far down from its top
// the window counts over them (a window that stops short of what stands
// under it counts only its least height; none: all of it).
struct Keep {
  std::vector<Rect> rects;
  std::optional<float> reach;
};

struct Placing {
  Rect room;                    // where the window may stand (never over the top bar)
  float width = 0, height = 0;  // the size it is judged at
  std::vector<Corner> offers;   // the places it may take, the one it is meant for first
  // What it keeps clear of, the most needed first: a place that covers less
  // of an earlier one is taken whatever it covers of the later ones.
  std::vector<Keep> clear;
};

// The corner moved into the room as far as the window's size allows (to
// the room's top left where the window is the larger).
Corner inside(const Rect& room, float width, float height, Corner at);

// Of the offers, each moved into the room, the one that covers least of
// the first list of `clear`, then of the next, and so on; of equal ones
// the first offered. Without offers, the room's top left.
Corner place_window(const Placing& placing);

// One window of a column the game lays out (`stack_column`), by its top.
struct Stacking {
  float want = 0;      // as tall as it shows all it holds
  float readable = 0;  // as tall as it shows a readable body
  std::uint64_t used = 0;  // when the player last asked for or used it (0: never)
  bool kept_folded = false;  // folded by the player: it stays a title bar
  bool operator==(const Stacking&) const = default;
};
struct Stacked {
  float top = 0, height = 0;
  bool folded = false;
};
// The windows of one column, in the order they stand, laid one under
// another from `top` to `foot`, 6 points apart: every one at least a
// title bar (`title` tall); then, the latest used first, each that still
// finds room for a readable body opens, and folds where it does not, so
// the windows used longest ago fold first; the latest used always opens,
// shorter where even it does not fit. The room left over lets the open
// ones grow towards all they hold, the highest first: as at the first
// placement, where none was used yet, so that a column laid out again
// after a window opened, or on another display, or on a display grown
// back, shares its room as it did then (the summary at the top shows all
// it holds before a long Problems list under it grows).
std::vector<Stacked> stack_column(const std::vector<Stacking>& column, float title, float top, float foot);

// The area the rectangles cover of a window of that size at `at` (square
// points; overlaps of the rectangles with each other count twice).
double covered(const std::vector<Rect>& rects, Corner at, float width, float height);

}  // namespace client::ui
