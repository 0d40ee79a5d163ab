#pragma once
// The geometry of one laid-out frame of the drawing board (`Screen`): the
// callout boxes with what each edits, the dimension and leader lines, the
// drag handles, the batch roses, the carrier blocks, the anchor points of
// the drawing's parts, the scale bar and the bounds. `place` builds it
// (place.hpp); the canvas keeps the last one for the next frame's pointer
// tests, which are the queries here. Screen points, y growing downward.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/platform/painter.hpp"
#include "client/shellboard/drawing.hpp"

namespace client::shellboard {

using painter::Point;

struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool contains(Point p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  Point centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
  bool operator==(const Rect&) const = default;
};

// The part of the drawing a callout or a problem points at.
struct Anchor {
  enum class Kind : std::uint8_t { Body, Nose, Wall, Cavity, Fuse, Standoff, Charge, Calibre, Payload, Batch };
  Kind kind = Kind::Body;
  std::size_t batch = 0;  // Batch only
  bool operator==(const Anchor& o) const { return kind == o.kind && (kind != Kind::Batch || batch == o.batch); }
};

// A label that opens a drop-down.
enum class Choice : std::uint8_t { Nose, Fuse, Liner };

// What a callout box is about: a value it edits, a note, or a choice.
struct Key {
  enum class Kind : std::uint8_t { Value, Note, Choice };
  Kind kind = Kind::Note;
  Value value;                    // Kind::Value
  Choice choice = Choice::Nose;   // Kind::Choice

  static Key of(Value v) { return {Kind::Value, v, Choice::Nose}; }
  static Key note() { return {}; }
  static Key of(Choice c) { return {Kind::Choice, {}, c}; }
  bool operator==(const Key& o) const {
    if (kind != o.kind) return false;
    if (kind == Kind::Value) return value == o.value;
    return kind != Kind::Choice || choice == o.choice;
  }
};

struct Label {
  Key key;
  std::string text;
  Rect rect;
  bool fixed = false;  // only informs; painted grey
};

struct Line {
  Point from, to;
  bool arrows = false;  // an arrow head at each end
  bool faint = false;   // painted grey
  bool dashed = false;
};

// How pointer movement turns into a value.
struct Grab {
  enum class Mode : std::uint8_t { Along, Scale, Turn, Fan };
  Mode mode = Mode::Along;
  // Along: points per unit, dx, dy. Scale: dx, dy. Turn and Fan: the centre.
  float a = 0, b = 0, c = 0;
  double direction = 0.0;  // Fan: the fan's direction, degrees
};

struct Handle {
  Value value;
  Grab grab;
  Point at;
  float radius = 9;  // pick radius, points
};

struct Rose {
  std::size_t batch = 0;
  Point centre, tip, foot;
  double direction = 0.0;  // degrees, 0 ahead, 90 left
  double spread = 0.0;     // degrees
  float radius = 0;
  bool mirrored = false;
};

struct Screen {
  std::vector<Label> labels;   // in placement order
  std::vector<Line> lines;
  std::vector<Handle> handles;
  std::vector<Rose> roses;
  std::vector<std::pair<std::size_t, Rect>> blocks;  // each carrier batch inside the cavity
  std::vector<std::pair<Anchor, Point>> anchors;
  Point scale_at;
  float scale_length = 0;
  std::string scale_text;
  Rect area;
  Rect bounds;
  Point origin;
  float scale = 1;         // points per metre
  float text_right = 0;    // right edge for callout boxes

  // The batch of the first small rose (one without its own handles) within
  // its radius + 6 points.
  std::optional<std::size_t> small_rose_at(float x, float y) const;
  // The first label of that key (any note matches the first note).
  const Label* label(const Key& key) const;
  std::optional<std::size_t> block_at(float x, float y) const;
  // The nearest handle whose circle holds the point; the earlier on a tie.
  std::optional<Handle> handle_at(float x, float y) const;
  std::optional<Point> anchor(const Anchor& a) const;
};

}  // namespace client::shellboard
