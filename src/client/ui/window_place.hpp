#pragma once
// Where the game puts a window it places itself: when the window first
// opens, when it opens again, when a ready layout or a display of another
// size places it anew. One rule serves every such window (the designer's
// windows, the Help window, the Benchmark window); each says what it is
// offered and what it keeps clear of.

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

// Room for a window the player asked for, `wanted` tall from the top of
// `asked`: each of the windows `under` it (standing below its top, across
// its width, by their tops) that it would reach folds to its title bar
// (`title` tall) and stands under it, one under the other, above the foot
// of `room`. Gives how tall the asked window may stand, and sets the tops
// of those it moved (`tops`, one for each of `under`; none: left where it
// stands).
float make_room(const Rect& asked, float wanted, const std::vector<Rect>& under, float title, const Rect& room,
                std::vector<std::optional<float>>& tops);

// The area the rectangles cover of a window of that size at `at` (square
// points; overlaps of the rectangles with each other count twice).
double covered(const std::vector<Rect>& rects, Corner at, float width, float height);

}  // namespace client::ui
