/*
 * Turns one pass of script events into the pointer facts and keys that the shared tool code
 * expects, and lets that code change the editor. Tool and placement requests act while the events
 * are gathered; the wheel zoom, design_keys, design_pointer, the mounts' turning and the closing
 * of drags then follow in that order. The mouse position, the held primary button and the
 * modifiers last from pass to pass, while presses, releases and wheel travel start afresh. A
 * wrapper around each pass hands the resulting status line to the undo steps made in it.
 */
#include "client/workplace/headless.hpp"

#include <algorithm>
#include <cmath>

#include "client/workplace/overlays.hpp"

namespace client::workplace {

using sim::Vec2;

namespace {

constexpr Modifiers no_mods{};
// Modifiers compare as a whole, so Ctrl+Shift+Z matches ctrl_shift and not ctrl; undo and redo
// rely on that.
constexpr Modifiers ctrl{false, true, false, false};
constexpr Modifiers ctrl_shift{true, true, false, false};

bool plain(const Modifiers& m) { return m == no_mods; }

// Leaves 60 points free on each side and takes the tighter of the two scales; the floors keep a
// tiny canvas or a flat design from giving a zero or infinite scale. Bounds (0, 0) to (10, 6) on
// 1120 by 720 points give 1000 / 10 = 600 / 6 = 100 points per unit, ox 60 and oy 660. The middle
// is added for oy because screen y grows downward.
View fitted(const EditorState& e, double width, double height) {
  const auto [lo, hi] = e.bounds().value_or(std::pair{Vec2{-5, -3}, Vec2{5, 3}});
  const double uw = std::max(width - 120.0, 10.0), uh = std::max(height - 120.0, 10.0);
  const double bw = std::max(hi.x - lo.x, 0.001), bh = std::max(hi.y - lo.y, 0.001);
  View v;
  v.ppm = std::clamp(std::min(uw / bw, uh / bh), 0.5, 200000.0);
  v.ox = width / 2.0 - (lo.x + hi.x) / 2.0 * v.ppm;
  v.oy = height / 2.0 + (lo.y + hi.y) / 2.0 * v.ppm;
  return v;
}

// The pass's input, from which keys are taken as the frame consumes them.
struct Frame {
  std::vector<InputEvent> events;

  // Looks without taking: the press stays in the list for design_pointer, and the event's own
  // modifiers are not compared.
  bool counted(Key key) const {
    return std::ranges::any_of(events, [&](const InputEvent& e) {
      const auto* k = std::get_if<KeyEvent>(&e);
      return k && k->down && k->key == key;
    });
  }
  // Takes out one press, the first whose modifiers match exactly; a second press of the same chord
  // stays in the list.
  bool consume(Key key, Modifiers mods) {
    const auto it = std::ranges::find_if(events, [&](const InputEvent& e) {
      const auto* k = std::get_if<KeyEvent>(&e);
      return k && k->down && k->key == key && k->mods == mods;
    });
    if (it == events.end()) return false;
    events.erase(it);
    return true;
  }
};

}  // namespace

HeadlessDesign::HeadlessDesign(sim::Blueprint design, double width, double height)
    : editor(std::move(design)), width_(width), height_(height) {
  view = fitted(editor, width, height);
}

void HeadlessDesign::run(const Script& script) {
  for (const std::vector<ScriptEvent>& p : script.passes) pass(p);
}

void HeadlessDesign::pass(std::span<const ScriptEvent> script_events) {
  // Both values must be read before the events run. The count marks where this pass's steps begin,
  // and the comparison tells fresh words from a line left by an earlier pass.
  const std::string said = status;
  const std::uint64_t steps = editor.steps_made;
  pass_events(script_events);
  editor.name_steps(steps, status, status != said);
}

void HeadlessDesign::pass_events(std::span<const ScriptEvent> script_events) {
  Frame frame;
  bool pressed = false, released = false, secondary = false;
  double wheel = 0.0;
  for (const ScriptEvent& se : script_events) {
    if (const auto* choice = std::get_if<ToolChoice>(&se)) {
      // The drag is cancelled while the old tool is still set. Choosing the tool already in use
      // skips this but still drops whatever waits to be placed.
      if (choice->tool != tool) cancel_scale_drag(editor, tools);
      tool = choice->tool;
      tools.placing_store.reset();
      tools.placing_station.reset();
      tools.placing_engine = tools.placing_mount = tools.figure_placing = false;
      tools.mount_design.reset();
      continue;
    }
    if (const auto* place = std::get_if<PlaceRequest>(&se)) {
      switch (place->what) {
        case PlaceRequest::What::Engine: tools.placing_engine = true; break;
        case PlaceRequest::What::Mount: tools.placing_mount = true; break;
        // The remaining requests become store kinds by number, so their values in
        // PlaceRequest::What have to agree with StoreKind.
        default: tools.placing_store = static_cast<StoreKind>(static_cast<std::uint8_t>(place->what)); break;
      }
      continue;
    }
    // Conversion uses the view from before this pass's zoom, since the wheel is summed here and
    // applied after the loop.
    const auto input = as_input(se, view);
    if (!input) continue;
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, PointerMove>) {
            mouse_ = {e.x, e.y};
            mouse_known_ = true;
          } else if constexpr (std::is_same_v<E, PointerLeft>) {
            mouse_known_ = false;
          } else if constexpr (std::is_same_v<E, ButtonEvent>) {
            if (e.button == Button::Primary) {
              (e.down ? pressed : released) = true;
              // The edges add up over the pass while the held state keeps the last event: a press
              // and release together leave both edges set and the button up.
              primary_down_ = e.down;
            } else if (e.button == Button::Secondary && e.down) {
              secondary = true;
            }
          } else if constexpr (std::is_same_v<E, KeyEvent>) {
            // The last modifiers of the pass hold for all of it: a plain D followed by a Ctrl
            // change no longer passes the plain(mods_) tests below.
            mods_ = e.mods;
          } else if constexpr (std::is_same_v<E, ModifiersEvent>) {
            mods_ = e.mods;
          } else if constexpr (std::is_same_v<E, WheelEvent>) {
            wheel += e.dy;
          }
        },
        *input);
    frame.events.push_back(*input);
  }

  const bool hovered =
      mouse_known_ && mouse_.x >= 0.0 && mouse_.y >= 0.0 && mouse_.x <= width_ && mouse_.y <= height_;
  if (hovered && wheel != 0.0) {
    const double factor = std::exp(0.003 * 40.0 * wheel);
    const double ppm = std::clamp(view.ppm * factor, 0.5, 200000.0);
    // The ratio is taken after the clamp, so the view doesn't slide once the zoom reaches a limit.
    // The point under the mouse stays put: with the mouse at 300, ox 100 and the scale going from
    // 100 to 200, ox becomes -100 and the mouse still reads 2.
    const double r = ppm / view.ppm;
    view.ox = mouse_.x - (mouse_.x - view.ox) * r;
    view.oy = mouse_.y + (view.oy - mouse_.y) * r;
    view.ppm = ppm;
  }

  // The workplace's keys first, as the application reads them before the canvas.
  DesignKeys keys;
  // With a rectangle's first corner set, the other shortcuts are not read here, and their presses
  // stay in the list for design_pointer.
  if (tool == Tool::Rectangle && tools.rect.first) {
    keys.escape = frame.counted(Key::Escape);
  } else {
    keys.redo = frame.consume(Key::Z, ctrl_shift) || frame.consume(Key::Y, ctrl);
    keys.undo = frame.consume(Key::Z, ctrl);
    keys.select_all = frame.consume(Key::A, ctrl);
    keys.escape = frame.counted(Key::Escape);
    keys.symmetry = frame.counted(Key::M) && plain(mods_);
    keys.select_tool = frame.counted(Key::V) && plain(mods_);
    keys.del = frame.counted(Key::Delete) || frame.counted(Key::Backspace);
    keys.left = frame.counted(Key::ArrowLeft);
    keys.right = frame.counted(Key::ArrowRight);
    keys.up = frame.counted(Key::ArrowUp);
    keys.down = frame.counted(Key::ArrowDown);
    if (frame.counted(Key::R) && plain(mods_)) keys.turn = 90.0;
    else if (frame.counted(Key::R) && mods_ == Modifiers{true, false, false, false}) keys.turn = -90.0;
    // Later matches overwrite earlier ones, so D and B in one pass choose Rectangle.
    if (plain(mods_) && frame.counted(Key::D)) keys.tool = Tool::Dimension;
    if (plain(mods_) && frame.counted(Key::C)) keys.tool = Tool::Circle;
    if (plain(mods_) && frame.counted(Key::B)) keys.tool = Tool::Rectangle;
    if (mods_ == Modifiers{true, false, false, false} && frame.counted(Key::S)) keys.tool = Tool::Scale;
    keys.copy = frame.consume(Key::C, ctrl);
    keys.cut = frame.consume(Key::X, ctrl);
    keys.paste = frame.consume(Key::V, ctrl);
    keys.duplicate = frame.consume(Key::D, ctrl);
    if (plain(mods_)) keys.constrain = constraint_key([&](Key key) { return frame.counted(key); });
    if (mouse_known_ && mouse_.x >= 0.0 && mouse_.y >= 0.0 && mouse_.x <= width_ && mouse_.y <= height_)
      keys.pointer = to_world(view, mouse_);
  }
  const Tool before = tool;
  const Desk desk{editor, status, tool, tools};
  tool = design_keys(desk, keys, [&](bool redo) { step_history(desk, redo); }).tool;
  // A tool key ends a placement even when its tool is the one in use.
  if (keys.select_tool || keys.tool || tool != before) {
    // Pressing the key of the current tool keeps its pending work; a real change drops that work
    // as well.
    if (tool != before) {
      cancel_scale_drag(editor, tools);
      tools.clear_pending();
    }
    tools.placing_store.reset();
    tools.placing_station.reset();
    tools.placing_engine = tools.placing_mount = tools.figure_placing = false;
    tools.mount_design.reset();
  }

  Pointer p;
  if (mouse_known_) {
    // World and screen positions are filled in off the canvas too, so a drag can go on past its
    // edge; hover and the clicks need the canvas.
    p.world = to_world(view, mouse_);
    p.screen = mouse_;
  }
  if (hovered) p.hover = p.world;
  p.hovered = hovered;
  p.pressed = pressed;
  p.released = released;
  // A click within one pass holds the button down for it, as the toolkit does.
  p.down = primary_down_ || (pressed && released);
  p.clicked = pressed && hovered;
  p.secondary_clicked = secondary && hovered;
  p.ppm = view.ppm;
  p.alt = mods_.alt;
  p.shift = mods_.shift;
  p.command = mods_.ctrl || mods_.command;

  std::optional<SizeDim> label;
  if (tool == Tool::Select && !tools.placing() && hovered)
    if (const auto handles = editor.size_handles(view.ppm))
      for (const SizeHandles::Label& l : handles->labels) {
        const auto text = size_label_text(editor, l);
        if (!text) continue;
        const double w = label_char_width * static_cast<double>(text->size()) + 10.0, h = 17.0 + 4.0;
        const Vec2 at = to_screen(view, l.at);
        const Vec2 c = label_centre(at, to_screen(view, l.at + l.direction) - at, w, h);
        // The loop runs on after a hit, so where boxes overlap the last label wins.
        if (std::fabs(mouse_.x - c.x) <= w / 2 && std::fabs(mouse_.y - c.y) <= h / 2) label = l.dim;
      }

  // The typing is read from a copy: taking a key out changes the frame's list.
  const std::vector<InputEvent> typed = frame.events;
  const auto consume = [&](Key k) { return frame.consume(k, no_mods); };
  design_pointer({editor, status, tool, tools}, p, Typing{typed, consume}, label);
  // Script time is counted in passes: sixty of them turn the mounts by one second.
  turn_mounts(editor, 1.0 / 60.0);
  // A drag let go of anywhere ends as one step, and so does one the canvas
  // no longer serves (the tool changed under it).
  if ((editor.drag_start || editor.dragging()) && !p.down) editor.end_move();
  // A pending note replaces what the pass wrote to the status line, and does so before pass()
  // compares it, so the note can name the steps.
  if (editor.pending_note) {
    status = std::move(*editor.pending_note);
    editor.pending_note.reset();
  }
}

}  // namespace client::workplace
