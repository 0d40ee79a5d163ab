#pragma once
// The vocabulary every way of sizing a part shares: which dimensions a part
// has, the two forms of size handle, the hint for a part that has no size,
// and what a proposed size would spoil. Which selected part can be sized is
// EditorState::sizable.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/selection/moving.hpp"
#include "client/selection/part_kind.hpp"
#include "client/selection/picked.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/issue.hpp"

namespace client {

enum class SizeDim : std::uint8_t {
  Length,        // a box's size along its angle; a wheel's diameter
  Width,         // across; a wheel's tyre width
  Power,         // an engine's
  Calibre,       // a gun slot's caliber,
  BarrelLength,  // barrel_length,
  BreechLength,  // breech_length
  RecoilLength,  // and recoil_length
};

// "length", "width", "power", "calibre", "barrel length", "breech length", "recoil length".
std::string_view name_of(SizeDim dim);

// A handle of a box (sides sx and sy, each -1, 0 or +1: corners have both
// non-zero, edge middles one), or an end handle k: 0 an engine's front, 1
// its back, 2 a gun's muzzle end, 3 its breech end, 4 the end of its
// recoil, 5 its calibre handle.
struct SizeHandle {
  enum class Kind : std::uint8_t { Box, End };
  Kind kind = Kind::Box;
  std::int8_t sx = 0;  // Box
  std::int8_t sy = 0;  // Box
  std::uint8_t k = 0;  // End

  static SizeHandle box(std::int8_t sx, std::int8_t sy) { return {Kind::Box, sx, sy, 0}; }
  static SizeHandle end(std::uint8_t k) { return {Kind::End, 0, 0, k}; }

  bool operator==(const SizeHandle&) const = default;
};

// The drag handle of a size handle.
Handle handle_of(const SizeHandle& h);

// The dimension an end handle changes, and its name ("power", "barrel length", ...).
SizeDim dim_of_end(std::uint8_t k);
std::string_view end_name(std::uint8_t k);

// The sentence shown for a part without size handles; empty for the kinds that have them.
std::string_view size_hint(Picked::Kind kind);

// A design problem reduced for comparison: its subject, its sentence with
// every number masked as one "#", and its check.
struct IssueKey {
  sim::Subject subject;
  std::string text;
  std::uint8_t kind = 0;

  static IssueKey of(const sim::Issue& issue);
  static std::vector<IssueKey> all(std::span<const sim::Issue> issues);

  bool operator==(const IssueKey&) const = default;
};

// What one proposed size would bring.
struct Trouble {
  std::vector<IssueKey> added;      // warnings it adds over the start
  std::optional<std::string> hard;  // a limit, placement trouble or new problem that stops it
  std::optional<std::string> text;  // the added warnings in one sentence

  bool operator==(const Trouble&) const = default;
};

// One figure of a part while it is sized: a key name ("mass", "rounds of
// 'AP'", ...), what is shown and the number behind it.
struct SizeFigure {
  std::string name;
  std::string text;
  double value = 0.0;

  bool operator==(const SizeFigure&) const = default;
};

// Where the handles of the sizable part stand, for a view of `s` points
// per metre. Handles never stand nearer than 84 points to the part's
// middle: a part drawn smaller shows them on a box enlarged to hold them.
struct SizeHandles {
  struct Label {
    sim::Vec2 at;         // hull frame
    sim::Vec2 direction;  // unit: the way the label reads outward
    SizeDim dim = SizeDim::Length;
    std::string_view name;
    bool operator==(const Label&) const = default;
  };
  std::optional<SizeBox> size_box;   // the true box (box kinds)
  std::optional<SizeBox> shown_box;  // the box the handles stand on (box kinds)
  Picked picked;
  std::vector<std::pair<SizeHandle, sim::Vec2>> handles;  // hull frame
  std::vector<Label> labels;
  sim::Vec2 axis_u, axis_v;  // the part's two unit axes
  double radius = 0.0;       // half the side of a drawn handle, m
  bool enlarged = false;     // the handles stand farther out than the part's size

  bool operator==(const SizeHandles&) const = default;
};

// A gun slot seen from the hull: its offset, barrel axis and side axis
// through its mount at rest (mirrored with the mount), and its sizes.
struct GunFrame {
  sim::Vec2 origin, axis, side;
  double caliber = 0.0, barrel_length = 0.0, breech_length = 0.0, recoil_length = 0.0;

  bool operator==(const GunFrame&) const = default;
};

// The keys a resize drag reads: metres per screen point (0 never drags
// past a held warning), Alt (about the centre), Shift (no rounding), Ctrl
// (a corner keeps the box's proportions).
struct DragKeys {
  double point_size = 0.0;
  bool about_centre = false;
  bool free = false;
  bool keep_proportions = false;

  bool operator==(const DragKeys&) const = default;
};

// A resize drag in progress. Every step edits a copy of `start_design`, so
// nothing accumulates over a long drag.
struct ResizeDrag {
  using State = std::array<double, 4>;  // box: centre x, centre y, length, width; end: value, 0, 0, 0

  std::optional<State> last_proposal;
  Picked picked;
  std::optional<Picked> twin;
  sim::Blueprint start_design;
  std::vector<IssueKey> start_problems, start_warnings;
  std::vector<std::size_t> fed_guns;  // a rack's: the guns whose autoloader draws from it
  std::vector<SizeFigure> start_figures;
  std::vector<IssueKey> accepted;     // warnings dragged past in this drag
  std::optional<std::string> stop_note;
  bool stopped = false;               // stop_note is a hard stop, not a hold
  std::optional<std::string> past_note;
  bool gauge = false;                 // an end-handle drag
  SizeHandle handle;
  SizeBox start_box;                  // box drag
  double start_value = 0.0;           // end-handle drag: the value at the start,
  sim::Vec2 direction;                //   the way the pointer's motion counts,
  double factor = 1.0;                //   value per metre of motion,
  sim::Vec2 origin;                   //   the engine's position or the gun's origin,
  double angle = 0.0;                 //   and angle,
  double start_side = 0.0;            //   an engine's length at the start (0 for a gun)
  sim::Vec2 pointer_start;
  State applied{};
  // Troubles already judged in this drag, by state and Alt: the bisection
  // and the rounding meet the same states again, and a state's trouble
  // does not change while the drag lasts.
  std::vector<std::pair<std::pair<State, bool>, Trouble>> judged;

  bool operator==(const ResizeDrag&) const = default;
};

// What the canvas and the size panel show while a resize drag lasts.
struct ResizeView {
  struct Line {
    std::string now;
    std::string_view name;
    std::string start;
    bool operator==(const Line&) const = default;
  };
  Picked picked;
  std::vector<Line> lines;
  std::vector<std::pair<SizeFigure, std::optional<double>>> figures;  // with the start value of the same name
  std::optional<std::string> stop_note;
  bool stopped = false;
  std::optional<std::string> past_note;
  SizeHandle handle;

  bool operator==(const ResizeView&) const = default;
};

namespace resize {

// The hard limits of end-handle values: a refusal sentence, or none.
std::optional<std::string> gauge_range(std::uint8_t k, double value);
// A copy of the design in which the part has the box and its twin the mirror image.
sim::Blueprint with_box(const sim::Blueprint& design, const Picked& part, const std::optional<Picked>& twin,
                        const SizeBox& box);
// A copy of the design with end handle k's value set on the part and its
// twin; an engine keeps the end opposite the dragged one in place unless
// `about_centre` (its start pose and start length given).
sim::Blueprint with_gauge(const sim::Blueprint& design, const Picked& part, const std::optional<Picked>& twin,
                          std::uint8_t k, double value, sim::Pose engine_start, double start_side, bool about_centre);
// The end handle of the part whose dimension is `dim`: engine 0, gun 2 to 5.
std::optional<std::uint8_t> end_for(Picked::Kind kind, SizeDim dim);
// What moving or sizing the part from `start` to `next` would do to its
// place, in a sentence about `name`: leaving the hull's open floor, no
// longer fitting its turret, reaching into one; none when nothing.
std::optional<std::string> placement_trouble(const sim::Hull& hull, const sim::Blueprint& next,
                                             const sim::Blueprint& start, const Picked& part, std::string_view name);
// The new warnings' sentence: one alone, "{}; and {}", or "{}; and {} (and {} more)".
std::optional<std::string> warning_text(std::span<const sim::Issue* const> added);

}  // namespace resize

}  // namespace client
