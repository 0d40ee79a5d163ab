#pragma once
// The Inspector window: what the active drawing tool does (the arc tool's
// steps and its arc by numbers, the rectangle tool's options), and for the
// other tools the selection with its corner position, turning, flipping,
// the clipboard and scaling. The numbers it edits belong to the
// application (`InspectorState`) and keep their values while it is closed.

#include <cstddef>
#include <optional>
#include <string>

#include "sim/geom/geom.hpp"

namespace sim {
struct StructArc;
}
namespace client {
class EditorState;
}

namespace client::windows {

struct Context;

// An arc typed by numbers: its centre and radius in the scope's frame (m),
// and, unless it is a full circle, the angles it runs between (degrees,
// counter-clockwise from From to To).
struct ArcNumbers {
  double x = 0.0, y = 0.0;
  double radius = 0.5;
  bool full = true;
  double from = 0.0, to = 90.0;
};

struct InspectorState {
  ArcNumbers arc;
  double turn_angle = 15.0;  // degrees, anticlockwise
};

// "Add" may be clicked: every number finite (From and To even for a full
// circle) and the radius at least 0.001 m.
bool arc_numbers_valid(const ArcNumbers& n);
// The arc the numbers describe (id 0); none when they are not valid. Equal
// From and To give a full circle.
std::optional<sim::StructArc> arc_of(const ArcNumbers& n);
// The numbers of an arc drawn on the canvas, so that "Add" draws it again.
ArcNumbers numbers_of(const sim::StructArc& arc);
// "{} mm" below 0.9995 m, "{:.3f} m" below 100 m, else "{:.0f} m".
std::string radius_text(double radius);
// Adds the typed arc as one step: "Arc added (radius {})", or why not.
std::string add_typed_arc(EditorState& editor, const ArcNumbers& n);

// The arc tool's step after that many clicks.
std::string arc_step_text(std::size_t clicks);

// The selection's single corner of the scope being edited, if it is one
// (scope frame).
std::optional<sim::Vec2> single_corner(const EditorState& editor);
// Moves that corner to `to` (scope frame) as a step of the open
// interaction, the selection following it; false when the motion is
// refused, not finite or the sketch cannot hold it.
bool move_corner(EditorState& editor, sim::Vec2 to);

// The window's body.
void inspector_body(Context& c);

}  // namespace client::windows
