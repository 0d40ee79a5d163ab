#pragma once
// A mount's range of motion on the designer's canvas: the arc round its
// pivot drawn clear of the turret, a handle at each end, which handle lies
// under the pointer, and the angle beside a handle.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "client/drawings/draw.hpp"
#include "client/editor/motion.hpp"

namespace client::motion_draw {

// How far a mount may turn from its rest angle to each side, as the editor
// holds it (EditorState::motion_range). A full circle is half a turn each way.
using MotionRange = client::MotionRange;

// The radius of the arc round the mount's pivot, clear of what turns with it.
double arc_radius(const EditorState& editor, std::size_t mount);
// The two handles (end 0 at rest − cw, end 1 at rest + ccw), design frame;
// none for a mount that is not there. A full circle's two stand together,
// half a turn from rest, so that the player can grab one to narrow it.
std::optional<std::array<sim::Vec2, 2>> handles(const EditorState& editor, std::size_t mount, MotionRange range);
// The handle within 11 points of the pointer (metres), the nearer one, end 1 on a tie.
std::optional<std::uint8_t> handle_at(const EditorState& editor, const draw::ScreenMap& map, std::size_t mount,
                                      MotionRange range, sim::Vec2 pointer);
// An angle (radians) in whole degrees: "45°", "118°". The handles' labels
// and the status line of a handle's drag both write it so: a player reads
// one figure, never a shortest decimal such as 117.85677002253885.
std::string degrees_text(double angle);
// degrees_text on a plate, left-bottom 10 points right of and above the point.
void angle_label(draw::Painter& painter, const draw::ScreenMap& map, sim::Vec2 point, double angle);

}  // namespace client::motion_draw
