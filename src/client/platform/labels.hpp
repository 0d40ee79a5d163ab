#pragma once
// Labels on a canvas, set apart so that each stays readable: the one rule
// the designer's canvas, the range's and the drive view's follow.
//
// A drawing hands each label (the point it names, where it would stand,
// its text and how much it matters) to the board of the painter it paints
// through (`put`). Once the canvas is drawn the board places them, the most
// important first: each where it was asked when that spot is free; else at
// the nearest free spot around it, the way it leans from what it names
// tried first, with a thin leader back to that point; else nowhere until the
// pointer rests on what it names, when it takes its asked spot and the
// others make way. A free spot lies wholly inside the board's area (the
// canvas, less its rulers) and on no placed label and no box kept clear (a
// station disc, the gizmo, a window standing over the canvas, the scale bar,
// a text painted at once through the painter). A label written in its part
// ("150 kW" in the engine) never leaves the part's box, and a label whose
// point lies outside the area names nothing shown and is left out.
//
// Without a board a label is painted at once where it was asked, on its
// plate: the same look, unplaced.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/platform/painter.hpp"

namespace client::labels {

using painter::Anchor;
using painter::Painter;
using painter::Point;
using painter::Rgba;
using painter::Stroke;

// A box on the screen, in points, y growing downward.
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  Point centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
  // Sharing more than an edge.
  bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool contains(Point p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
  bool holds(const Box& o) const { return o.x0 >= x0 && o.x1 <= x1 && o.y0 >= y0 && o.y1 <= y1; }
  Box grown(float by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
  bool operator==(const Box&) const = default;
};

// The box of `size` whose `anchor` point is at `at`.
Box box_at(Point at, Anchor anchor, Point size);
// The smallest box holding every point; an empty span gives an empty box at (0, 0).
Box bounds(std::span<const Point> points);

// The dark rounded plate under a label's text.
struct Plate {
  Rgba fill{0, 0, 0, 190};
  std::optional<Stroke> edge{};
  float margin = 3.0f;  // points round the text
  float rounding = 3.0f;
  bool operator==(const Plate&) const = default;
};

// How much each kind of label matters on the canvases: what the player is
// doing takes its room first.
namespace priority {
inline constexpr int note = 100;      // beside the pointer: a tool's figures, a drag's note, a price
inline constexpr int selection = 80;  // the selection's summary beside the gizmo
inline constexpr int in_part = 60;    // written in its part: "150 kW", "205 L"
inline constexpr int name = 50;       // a mount's, a unit's, an arm's or a rail's name
inline constexpr int mark = 40;       // what a mark is: "CoM", "ZONE"
inline constexpr int aid = 20;        // the size aids: the design's box, the figures
}  // namespace priority

struct Label {
  std::string text;  // its lines split at line feeds
  float size = 12.0f;
  Rgba colour{220, 226, 236, 255};
  Point anchor;  // the point it names: a moved label's leader runs from here
  Point at;      // where it is asked to stand: its text's `side` point here
  Anchor side;
  int priority = 0;  // higher takes its room first; ties keep the order given
  std::optional<Plate> plate{};
  std::optional<Box> room{};  // the part it is written in: it stays within
};

// What the rule is given of a label: its box as asked (text and plate).
struct Want {
  Point anchor;
  Box asked;
  int priority = 0;
  std::optional<Box> room;
};

enum class Fate : std::uint8_t {
  Asked,   // where it was asked, pulled inside the area if it stood across its edge
  Moved,   // elsewhere, with a leader to its point
  Hidden,  // no room: shown while the pointer rests on its point
};

struct Placed {
  Box box;  // where it stands (the asked box when hidden)
  Fate fate = Fate::Hidden;
  bool operator==(const Placed&) const = default;
};

// The rule: one place per want, in the order given. `first` is placed
// before all others (the hidden label the pointer rests on); it takes its
// asked spot if no free one is found.
std::vector<Placed> place(std::span<const Want> wants, const Box& area, std::span<const Box> clear,
                          std::optional<std::size_t> first = std::nullopt);

// The hidden label the pointer rests on: within its asked box or 8 points
// of its point.
std::optional<std::size_t> pointed(std::span<const Want> wants, std::span<const Placed> placed, Point pointer);

// The labels of one canvas frame.
class Board {
 public:
  explicit Board(Box area) : area_(area) {}

  void add(Label label) { labels_.push_back(std::move(label)); }
  void keep_clear(Box box) { clear_.push_back(box); }
  // A box that stands over the canvas (a plate of the heads-up display):
  // kept clear, and no mark's letter is painted under it.
  void cover(Box box) {
    clear_.push_back(box);
    covers_.push_back(box);
  }
  // A plate of the display the player must always see: nothing is drawn
  // over it, not even a pointer that found no free spot.
  void hold(Box box) { holds_.push_back(box); }
  // A drawing that must show over the display's plates (a pointer the
  // player must see that found no free spot): painted as the board
  // paints, before its labels.
  void on_top(std::function<void(Painter&)> paint) { on_top_.push_back(std::move(paint)); }
  const Box& area() const { return area_; }
  std::span<const Box> covers() const { return covers_; }
  std::span<const Box> holds() const { return holds_; }
  std::span<const Label> labels() const { return labels_; }
  std::span<const Box> kept_clear() const { return clear_; }

  // Where each label stands, measured through the painter, the pointer
  // showing the hidden label it rests on.
  std::vector<Placed> lay_out(Painter& painter, std::optional<Point> pointer) const;
  // Laid out and painted; the board is empty after.
  void paint(Painter& painter, std::optional<Point> pointer);

 private:
  Box area_;
  std::vector<Label> labels_;
  std::vector<Box> clear_;
  std::vector<Box> covers_;
  std::vector<Box> holds_;
  std::vector<std::function<void(Painter&)>> on_top_;
};

// The box a label's text and plate take, asked where it was.
Box asked_box(Painter& painter, const Label& label);
// A label on the painter's board, or painted at once where asked.
void put(Painter& painter, Label label);
// A box the board's labels keep off; nothing without a board.
void keep_clear(Painter& painter, Box box);
// Whether a text in that box would show whole on the canvas: inside the
// board's area and under none of its covers, and always without a board. A
// mark's letter partly over the canvas's edge reads as another letter, and
// under a plate of the display it lies under the plate's own text: it is
// left out instead.
bool shows_whole(Painter& painter, const Box& box);
// A label painted in its box: the plate, the leader from its point when it
// was moved, the text.
void paint_label(Painter& painter, const Label& label, const Box& box, bool leader);

}  // namespace client::labels
