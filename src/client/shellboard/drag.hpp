#pragma once
// Dimension drags and their limits: reading and writing one `Value` of the
// shell at a path, the hard range of each value with the sentence for each
// end, soft limits (points inside the hard range past which the round would
// get a problem it has not now, found by probing when a drag begins, and the
// gun's chamber and the racks), and the drag itself, which turns pointer
// movement into a stepped, snapped and limited value.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/shellboard/screen.hpp"
#include "sim/shell/shell_fix.hpp"

namespace client::shellboard {

std::optional<double> get(const sim::ShellDesign& root, std::span<const std::size_t> path, Value value);
// Does nothing when the value does not exist on the shell at the path.
void set(sim::ShellDesign& root, std::span<const std::size_t> path, Value value, double x);

struct HardRange {
  Limit low, high;
};
// None only when the path does not resolve.
std::optional<HardRange> hard_range(const sim::ShellDesign& root, std::span<const std::size_t> path, Value value,
                                    const Setting& setting);

// What identifies a problem or advisory without its sentence and fixes.
struct ProblemKey {
  std::vector<std::size_t> path;
  std::optional<std::size_t> batch;
  sim::Rule rule = sim::Rule::CalibreOutOfRange;
  bool operator==(const ProblemKey&) const = default;
};
// The keys of the design's problems for the guns, then of its advisories.
std::vector<ProblemKey> problem_keys(const sim::ShellDesign& design, std::span<const sim::Gun> guns);

// The limits past which the round would get a problem it has not now, probed
// from the current value up then down; then the chamber's and the racks'.
std::vector<Limit> soft_limits(const sim::ShellDesign& root, std::span<const std::size_t> path, Value value,
                               const Setting& setting, const HardRange& range);

// The drawing's screen mapping: the base's screen point and points per metre.
struct View {
  Point origin;
  float scale = 1;
  bool operator==(const View&) const = default;
};

// The result of one drag update.
struct Dragged {
  sim::ShellDesign design;       // the drag's start with the new value
  std::optional<std::string> note;  // the sentence of the limit that stopped it
  double stopped_at = 0.0;
  bool hard = false;
  double value = 0.0;
};

// One drag in progress. Every update starts again from `start`, so moving
// back undoes any overshoot; the soft limits are found once, at the start.
struct Drag {
  sim::ShellDesign start;
  Path path;
  Value value;
  Limit low, high;
  std::vector<Limit> soft;
  Grab grab;
  double from = 0.0;
  Point origin;
  View view;

  static std::optional<Drag> begin(const sim::ShellDesign& root, std::span<const std::size_t> path,
                                   const Handle& handle, Point origin, const Setting& setting, View view);
  // `free` (Shift) drops the snapping; `coarse` (Ctrl) takes five times the step.
  Dragged update(float x, float y, bool free, bool coarse) const;
};

// "{} g" below 0.1 kg, three decimals below 1 kg, else two: "{} kg".
std::string kg3(double kg);
// Millimetres: whole from 20 mm up, else one decimal, trimmed.
std::string mm_text(double metres);
// Trailing zeros of a decimal text removed, then a trailing point.
std::string trim(std::string_view number);

}  // namespace client::shellboard
