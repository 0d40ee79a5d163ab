#pragma once
// The "Grid and view" window: the grid step and snapping, the canvas's
// aids to a sense of scale, and the design's overall size against the
// multiplayer limit. It only sets switches; the canvas draws the aids.

#include <array>
#include <optional>
#include <string>

namespace sim {
struct Vehicle;
}

namespace client::windows {

struct Context;

// The "Grid and view" switches the tool strip shares (the scale figures'
// switch is the tools', whose placing turns it on).
struct ViewAids {
  bool rulers = true;
  bool design_box = true;  // the design's overall size
  bool limit_box = true;   // the largest design a multiplayer server accepts
  bool crew_floor = true;       // the crew floor, while the crew are being fitted
  bool turning_circle = false;  // the turning circle of a wheeled design, always
  bool dimensions = true;       // the sketch's dimensions and constraint icons
};

}  // namespace client::windows

namespace client::windows::view {

// The five grid steps, each "{} m" and whether it is the current step.
struct StepEntry {
  std::string label;
  double step = 0.0;
  bool selected = false;
  bool operator==(const StepEntry&) const = default;
};
std::array<StepEntry, 5> grid_steps(double current);

// "This design: {} x {} m (hull and tracks)", red when over the limit;
// none when there is nothing to measure.
struct SizeLine {
  std::string text;
  bool over = false;
  bool operator==(const SizeLine&) const = default;
};
std::optional<SizeLine> size_line(const sim::Vehicle& vehicle);

// "Largest allowed in multiplayer (20 x 20 m)".
std::string limit_label();

void view_body(Context& c);

}  // namespace client::windows::view
