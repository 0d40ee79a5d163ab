/*
 * Turns one frame's input into small structs of requests for the workplace, and tells whether the
 * workplace has the keyboard at all. `pressed_window` carries a window id from one frame to the
 * next, and `workplace_has_keyboard` judges that id against the toolkit's windows. The key readers
 * either count events and leave them in place or consume them, so the order of calls matters: a
 * key one reader consumes is gone for the next.
 */
#include "client/app/shortcut_keys.hpp"

#include <utility>

#include <imgui.h>
#include <imgui_internal.h>

namespace client::app::shortcuts {

namespace {

// The fixed panels (the canvas, the bars and the tool strip) never come to
// the front; every window that stands over them does.
bool in_front(const ImGuiWindow* w) { return w && !(w->Flags & ImGuiWindowFlags_NoBringToFrontOnFocus); }

}  // namespace

unsigned pressed_window(unsigned before) {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g) return before;
  const ImGuiIO& io = g->IO;
  // Without a new press of the left, right or middle button the earlier id stands, so merely
  // moving the pointer over another window changes nothing.
  if (!io.MouseClicked[0] && !io.MouseClicked[1] && !io.MouseClicked[2]) return before;
  // The root window is taken so that a press in a child region counts for the window that holds
  // it.
  const ImGuiWindow* under = g->HoveredWindow ? g->HoveredWindow->RootWindow : nullptr;
  // A window that takes no keys (the tutorial's Help, whose steps ask for
  // the workplace's keys) leaves the keyboard to the workplace.
  return in_front(under) && !(under->Flags & ImGuiWindowFlags_NoNavInputs) ? under->ID : 0;
}

bool workplace_has_keyboard(unsigned pressed) {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g) return true;
  if (!g->OpenPopupStack.empty()) return false;
  if (pressed == 0) return true;
  const ImGuiWindow* w = ImGui::FindWindowByID(pressed);
  // `Active` tells of this frame and `WasActive` of the last, so a window not yet drawn in this
  // frame still counts as shown. Once it is closed or hidden the workplace has the keyboard again,
  // even though its id is still the one noted.
  return !w || !(w->Active || w->WasActive) || w->Hidden;
}

StripKeys strip_keys(std::span<const InputEvent> events, const Modifiers& held) {
  StripKeys s;
  s.v = counted(events, Key::V) > 0 && no_modifiers(held);
  s.del = counted(events, Key::Delete) > 0 || counted(events, Key::Backspace) > 0;
  s.left = counted(events, Key::ArrowLeft) > 0;
  s.right = counted(events, Key::ArrowRight) > 0;
  s.up = counted(events, Key::ArrowUp) > 0;
  s.down = counted(events, Key::ArrowDown) > 0;
  return s;
}

Keys read(InputLayer& input) {
  Keys k;
  constexpr Modifiers command{false, true, false, false};
  constexpr Modifiers command_shift{true, true, false, false};
  // Redo asks for its shifted Z before undo asks for the plain one, so Command+Shift+Z is already
  // claimed when undo looks. Command+Y is tried only when that fails.
  k.redo = input.consume_key(Key::Z, command_shift);
  if (!k.redo) k.redo = input.consume_key(Key::Y, command);
  k.undo = input.consume_key(Key::Z, command);
  const auto events = input.events();
  const Modifiers held = input.current_modifiers();
  k.escape = counted(events, Key::Escape) > 0;
  k.symmetry = counted(events, Key::M) > 0 && no_modifiers(held);
  k.fit = counted(events, Key::F) > 0 && no_modifiers(held);
  k.strip = strip_keys(events, held);
  return k;
}

SelectionKeys selection_keys(InputLayer& input) {
  SelectionKeys s;
  const Modifiers held = input.current_modifiers();
  // The count is only compared with zero, so several R events in one frame still give a single
  // turn.
  if (counted(input.events(), Key::R) > 0 && !held.ctrl && !held.command && !held.alt)
    s.turn = held.shift ? -90.0 : 90.0;
  // The platform's commands, as the editing keys of every program on the
  // desktop have them beside Command+C, X and V.
  bool copy = false, cut = false, paste = false;
  for (const InputEvent& e : input.events()) {
    const auto* k = std::get_if<KeyEvent>(&e);
    if (!k || !k->down) continue;
    // These chords go by the modifiers stored in the event and must match exactly:
    // Ctrl+Shift+Insert is neither a copy nor a paste.
    const Modifiers& m = k->mods;
    const bool only_shift = m == Modifiers{true, false, false, false};
    const bool only_command = m == Modifiers{false, true, false, false} || m == Modifiers{false, false, false, true};
    if (k->key == Key::Insert && only_command) copy = true;
    if (k->key == Key::Insert && only_shift) paste = true;
    if (k->key == Key::Delete && only_shift) cut = true;
  }
  constexpr Modifiers command{false, true, false, false};
  s.select_all = input.consume_key(Key::A, command);
  s.duplicate = input.consume_key(Key::D, command);
  // The consuming call stands first in each `||` so that it runs in any case; after an Insert
  // chord, the other order would skip it and leave Command+C in the input.
  s.copy = input.consume_key(Key::C, command) || copy;
  s.cut = input.consume_key(Key::X, command) || cut;
  s.paste = input.consume_key(Key::V, command) || paste;
  return s;
}

std::optional<ToolPick> tool_pick(std::span<const InputEvent> events, const Modifiers& held,
                                  const keys::KeyInput& keys) {
  std::optional<ToolPick> pick;
  const bool plain = no_modifiers(held);
  // Each match overwrites the one before, so the order of these lines decides and not the order of
  // pressing: B and then D within one frame still picks the rectangle.
  if (plain && counted(events, Key::D) > 0) pick = ToolPick{Tool::Dimension, {}};
  if (plain && counted(events, Key::C) > 0) pick = ToolPick{Tool::Circle, {}};
  if (plain && counted(events, Key::B) > 0) pick = ToolPick{Tool::Rectangle, {}};
  if (held.shift && !held.ctrl && !held.alt && !held.command && counted(events, Key::S) > 0)
    pick = ToolPick{Tool::Scale, {}};
  if (plain) {
    for (const auto& [action, tool] : {std::pair{keys::Action::DoorTool, Tool::Door},
                                       std::pair{keys::Action::WheelTool, Tool::Wheel},
                                       std::pair{keys::Action::MedbayTool, Tool::MedBay}})
      if (keys.pressed(action)) pick = ToolPick{tool, picked_status(tool)};
  }
  return pick;
}

}  // namespace client::app::shortcuts
