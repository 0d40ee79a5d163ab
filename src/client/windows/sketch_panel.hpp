#pragma once
// The Sketch window: how far the drawing of the scope being edited is
// pinned down, the switch for the sketch's marks on the canvas, the
// constraints that fit the selection, the offset of selected lines, and the
// lists of constraints, dimensions and parameters with their boxes.

#include <cstdint>
#include <string>
#include <string_view>

namespace sim {
struct Measure;
struct Sketch;
}  // namespace sim

namespace client {
struct SketchInfo;
}

namespace client::windows {

struct Context;

// The window's body, once a frame while it is shown.
void sketch_body(Context& c);

// The state line and its tone.
struct SketchState {
  enum class Tone : std::uint8_t { Weak, Plain, Conflict, Defined };
  std::string text;
  Tone tone = Tone::Weak;
  bool operator==(const SketchState&) const = default;
};
SketchState sketch_state(const sim::Sketch& sketch, const SketchInfo& info);

// "Length", "Distance", "Across (x)", "Up (y)", "From the axis", "To a
// line", "Angle", "Radius", "Diameter".
std::string_view measure_word(const sim::Measure& measure);

}  // namespace client::windows
