#pragma once
// The hit preview as a piece of the heads-up display ("hit-preview"): each
// frame the drive's preview takes in the world's new hit reports, and the
// picture shown, if any, offers the layout three forms (the panel with full
// captions, with short ones, one line of text). The piece stays four
// seconds after its slow motion has played and fades out in 0.7 s; its
// chips pin one hit or show another target's picture, a click elsewhere on
// it plays every hit again.
//
// What the toolkit says of the frame (its clock, the pointer, a press of the
// primary button) is read from the toolkit, or from `INPUT` when that is set
// (tests and pictures without a window).

#include <optional>

#include "client/hud/hud_frame.hpp"
#include "client/platform/painter.hpp"

namespace client {
class DriveState;
}

namespace client::hit_preview {

struct PanelInput {
  double now = 0.0;                     // the toolkit's clock, s
  std::optional<painter::Point> hover;  // where the pointer rests, when known
  std::optional<painter::Point> press;  // where the primary button went down this frame
};

// Stands in for the toolkit's input while set.
extern thread_local std::optional<PanelInput> INPUT;
// Set when the panel's play wants the next frame at once; whoever owns the
// window asks for it and clears the flag.
extern thread_local bool REPAINT;

// `INPUT` when set, else the toolkit's (nothing without a toolkit context).
PanelInput panel_input();

// Takes the world's new hit reports into the drive's preview: the hits the
// shown unit landed on others.
void update(const DriveState& drive);

// The piece of this frame, after `update`; none when the density is Off,
// no picture is shown or it has faded out. `screen` is the display's
// rectangle.
std::optional<hud::Piece> piece(painter::Painter& painter, const DriveState& drive, hud::Density density,
                                const hud::Rect& screen);

}  // namespace client::hit_preview
