#pragma once
// Painting the drawing board through the painter: the small shared helpers
// (`hatch`, `inside`, `arrow`, `capitalised`), the round itself part by part
// in a fixed order (breech, carrier's room, case, body, cap, band, cavity
// with its blocks and the packed sub-munitions, fuse, outline), and the
// frame's lines, batch roses, labels and handles over it.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/rounds/ammo.hpp"
#include "client/platform/painter.hpp"
#include "client/shellboard/drag.hpp"
#include "client/shellboard/screen.hpp"

namespace client::shellboard {

using painter::Painter;
using painter::Rgba;

// Diagonal stripes 1 point wide rising to the right, cut at the rectangle.
// The canvas's background.
inline constexpr Rgba canvas_fill{24, 24, 24, 255};

void hatch(Painter& p, const Rect& rect, Rgba colour, float spacing);
// The inner outline of a shell between two stations, pulled in by 0.6
// points and no wider than `cap`: 11 points along the top, then 11 back
// along the bottom.
std::vector<Point> inside(View view, const sim::ShellDesign& shell, double from, double to, double cap);
// A filled arrow head 7 points long and 6 wide; nothing for a zero direction.
void arrow(Painter& p, Point tip, Point direction, Rgba colour);
// The first character in upper case (all of it where that is several).
std::string capitalised(std::string_view text);

// Counts of what one painting drew, for tests and the benchmark.
struct Painted {
  std::size_t copies = 0;  // packed sub-munitions, all batches
};

// The round, with the round's problems (to redden the wall, the fuse and a
// batch of the drawn shell).
Painted paint_drawing(Painter& p, const Drawing& drawing, const Screen& screen,
                      std::span<const ammo::Issue> problems);
// The breech's "bore: {}" under the lower bore line at the right, on a
// patch of the canvas's own colour: painted after the lines, so that no
// leader runs through its letters where a long round reaches under it.
void paint_bore_text(Painter& p, const Drawing& drawing, const Screen& screen, const Setting& setting);
void paint_lines(Painter& p, const Screen& screen);
void paint_roses(Painter& p, const Screen& screen);
void paint_labels(Painter& p, const Screen& screen);
// `dragged`: the value of the drag in progress; `hovered`: the handle under the pointer.
void paint_handles(Painter& p, const Screen& screen, const std::optional<Value>& dragged,
                   const std::optional<Value>& hovered, bool bound_root);

// How many copies of a batch's sub-munition are drawn in a block of this
// size (points), and at which shrink factor: at most 1500.
struct Packing {
  std::size_t rows = 0, columns = 0, shown = 0;
  float factor = 1;
};
Packing pack(float across, float along, float copy_across, float copy_along, std::uint64_t wanted);

}  // namespace client::shellboard
