#pragma once
// The heads-up display's geometry: the density chosen by the player (key H
// or `--hud`), the form a piece is shown in, where it stacks, the request
// each piece makes, and the layout that gives every piece a form and a
// rectangle once a frame, keeping the pieces inside their zones, off the
// middle of the screen and off each other.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/settings/options.hpp"

namespace client::hud_layout {

// The density the player chooses (`Density`) is a stored choice:
// settings/options.hpp.

// The form a piece is shown in; a smaller number is a smaller form. A
// piece is only ever painted in `Small`, `Medium` or `Full`.
enum class Form : std::uint8_t { Hidden, Small, Medium, Full };

// Where a piece stacks. `Top`, `BelowTop` and `Centre` share one column
// under the top edge, in that order; only `Centre` may cover the middle.
enum class Anchor : std::uint8_t { TopLeft, TopRight, Top, Centre, BelowTop, Bottom, BottomLeft, BottomRight };

// A rectangle on the screen in points, y growing downward.
struct Rect {
  float left = 0, top = 0, right = 0, bottom = 0;
  float width() const { return right - left; }
  float height() const { return bottom - top; }
  bool contains(float x, float y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  bool operator==(const Rect&) const = default;
};

// The rectangle of a hidden piece: left and top +infinity, right and bottom -infinity.
Rect empty_rect();

struct Size {
  float w = 0, h = 0;
  bool operator==(const Size&) const = default;
};

// One piece's layout request.
struct Want {
  std::string name;                           // unique in a frame
  std::vector<std::pair<Form, Size>> options;  // at most one per form
  Form max = Form::Full;
  Anchor anchor = Anchor::TopLeft;
  std::uint8_t priority = 0;  // the higher, the longer it keeps its size
  // Room kept where it stands for what is drawn there anyway (the map
  // scale): it never moves off the units the layout keeps clear.
  bool fixed = false;
  // A piece the player must always see (the objective plate): never
  // hidden. In its smallest form, where it can neither step aside nor
  // shrink, it stands where its stack puts it, over the units and the
  // ring, and the lesser pieces in its way give way; the corner pieces
  // move past it as past a more important one.
  bool kept = false;
  // Adds an option, replacing an earlier one of the same form.
  void offer(Form form, Size size);
  // The first option of the form, or none.
  const Size* option(Form form) const;
  bool operator==(const Want&) const = default;
};

struct Placed {
  std::string name;
  Rect rect;
  Form form = Form::Hidden;
  bool operator==(const Placed&) const = default;
};

// The middle of that screen, which only `Centre` pieces may cover.
Rect keep_out(const Rect& screen);
// The zone the pieces of an anchor must stay inside on that screen.
Rect zone(const Rect& screen, Anchor anchor);
// Its width on a screen that wide (the height changes none).
float zone_width(float screen_width, Anchor anchor);

// Every want placed, in the wants' order. The wants come sorted by their
// pieces' order keys, which decides the stacking within an anchor and
// breaks ties between equal priorities. No piece but a fixed room stands on
// a rectangle of `clear` (the units on the map a player must see: the one
// followed, the enemies in sight): a piece at a corner moves along its
// stack past each, as it does past a more important piece at the top or
// bottom centre; a piece of a centred stack moves aside within its zone;
// one that cannot is shrunk like a piece that has no room; a kept piece is
// never hidden. Quadratic in the wants; each pass lowers one piece by one
// form.
std::vector<Placed> layout(const Rect& screen, std::span<const Want> wants, std::span<const Rect> clear = {});

}  // namespace client::hud_layout
