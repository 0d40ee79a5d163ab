#pragma once
// How the workplace reads its keys from a frame's input: counted (key-down
// events, auto-repeats included, left in place), consumed (taken out, so that
// nothing drawn later sees them) or as a bound action. "No modifiers" is the
// modifier state now, not the event's. Command is Ctrl here.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "client/editor/tool.hpp"
#include "client/platform/input.hpp"
#include "client/platform/keys.hpp"

namespace client::app::shortcuts {

// The input layer's own readings, under the names the workplace's code uses.
using client::counted;
using client::no_modifiers;

// The window the player last pressed a button in, when it stands in front
// of the workplace and takes keys (its root window's id; 0: the canvas, a
// fixed panel around it, a window that takes no keys such as the
// tutorial's Help, or no window), from the one noted before and this
// frame's presses. A window that takes the toolkit's focus by appearing (the
// Inspector when Ctrl+A selects) is not one the player chose.
unsigned pressed_window(unsigned before);
// The keyboard is the workplace's: the window last clicked in is none in
// front of it, or is no longer shown, and no popup is open. A window in
// front of the design (Options, a designer window) clicked last keeps the
// keys that take the design's parts away (Ctrl+A, Delete, Backspace,
// Shift+Delete) from the canvas, even when no field of it is typed into.
bool workplace_has_keyboard(unsigned pressed);

// The tool strip's keys: V with no modifiers; Delete, or Backspace when
// Delete was not pressed; the four arrows (any modifiers).
struct StripKeys {
  bool v = false, del = false, left = false, right = false, up = false, down = false;
};
StripKeys strip_keys(std::span<const InputEvent> events, const Modifiers& held);

// The keys of the Design workplace read before any acts. Undo and redo are
// consumed: redo is Command+Shift+Z or, failing that, Command+Y; undo
// Command+Z.
struct Keys {
  bool redo = false, undo = false;
  bool escape = false;
  bool symmetry = false;  // M, no modifiers
  bool fit = false;       // F, no modifiers
  StripKeys strip;
};
Keys read(InputLayer& input);

// The Select tool's keys, read only while they may act: R turns (+90
// degrees, -90 with Shift; not with Command or Alt); Command+A, D, C, X and
// V are consumed whenever this runs. Copy, cut and paste are also the
// platform's own commands: Ctrl+Insert copies, Shift+Delete cuts and
// Shift+Insert pastes, noted before anything is consumed.
struct SelectionKeys {
  std::optional<double> turn;  // degrees, anticlockwise
  bool select_all = false, duplicate = false, copy = false, cut = false, paste = false;
};
SelectionKeys selection_keys(InputLayer& input);

// The tool a key picks, the last of the frame's in the table's order: D, C,
// B with no modifiers, Shift+S; then, with no modifier held, the door, wheel
// and med bay tools by their bindings, with their status lines.
struct ToolPick {
  Tool tool = Tool::Select;
  std::string_view status;  // empty: the status stays
};
std::optional<ToolPick> tool_pick(std::span<const InputEvent> events, const Modifiers& held,
                                  const keys::KeyInput& keys);

}  // namespace client::app::shortcuts
