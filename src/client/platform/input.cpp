#include "client/platform/input.hpp"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

namespace client {
namespace {

constexpr std::array<std::string_view, key_count> names{
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "\u2212", "=", "+", ".", ",", ";", "'", "/", "\\", "[", "]", "`",
    "Space", "Enter", "Esc", "Tab", "Backspace", "Ins", "Del", "Home", "End", "PgUp", "PgDn",
    "\u25B2", "\u25BC", "\u25C0", "\u25B6",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};

std::string utf8_of(std::uint32_t c) {
  std::string s;
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

}  // namespace

std::string_view key_name(Key key) {
  const auto i = static_cast<std::size_t>(key);
  return i < names.size() ? names[i] : std::string_view("?");
}

std::optional<Key> key_from_text(std::string_view text) {
  if (text.size() != 1) return std::nullopt;
  const char c = text.front();
  if (c >= 'a' && c <= 'z') return static_cast<Key>(c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<Key>(c - 'A');
  if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
  switch (c) {
    case '-': return Key::Minus;
    case '=': return Key::Equals;
    case '+': return Key::Plus;
    case '.': return Key::Period;
    case ',': return Key::Comma;
    case ';': return Key::Semicolon;
    case '\'': return Key::Quote;
    case '/': return Key::Slash;
    case '\\': return Key::Backslash;
    case '[': return Key::OpenBracket;
    case ']': return Key::CloseBracket;
    case '`': return Key::Backtick;
    case ' ': return Key::Space;
    default: return std::nullopt;
  }
}

InputLayer::InputLayer(std::function<void(const Forward&)> to_toolkit) : to_toolkit_(std::move(to_toolkit)) {}

void InputLayer::key(const KeyEvent& e, const RawKey& raw) { queue_.push_back({e, raw}); }

void InputLayer::modifier_key(const RawKey& raw, Modifiers after) {
  if (raw.action == 2) return;
  queue_.push_back({ModifiersEvent{after}, raw});
}

void InputLayer::toolkit_only(const Forward& raw) { queue_.push_back({std::nullopt, raw}); }

void InputLayer::text(std::uint32_t codepoint) { queue_.push_back({TextEvent{utf8_of(codepoint)}, RawChar{codepoint}}); }

void InputLayer::focus(bool focused) { queue_.push_back({FocusEvent{focused}, RawFocus{focused}}); }

void InputLayer::pointer_move(float x, float y) { queue_.push_back({PointerMove{x, y}, RawCursor{x, y}}); }

void InputLayer::button(Button button, bool down, Modifiers mods, const RawButton& raw) {
  queue_.push_back({ButtonEvent{button, down, mods}, raw});
}

void InputLayer::wheel(float dx, float dy, Modifiers mods) {
  queue_.push_back({WheelEvent{dx, dy, mods}, RawScroll{dx, dy}});
}

void InputLayer::modifiers(Modifiers mods) { queue_.push_back({ModifiersEvent{mods}, RawModifiers{mods}}); }

void InputLayer::pointer_entered(bool entered) {
  if (entered) queue_.push_back({std::nullopt, RawEnter{true}});
  else queue_.push_back({PointerLeft{}, RawEnter{false}});
}

void InputLayer::feed(const InputEvent& event, int native) {
  if (const auto* k = std::get_if<KeyEvent>(&event)) {
    key(*k, RawKey{native, 0, !k->down ? 0 : k->repeat ? 2 : 1, 0});
  } else if (const auto* t = std::get_if<TextEvent>(&event)) {
    for (std::size_t i = 0; i < t->text.size();) {
      const unsigned char c = static_cast<unsigned char>(t->text[i]);
      const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
      for (std::size_t j = 1; j < n && i + j < t->text.size(); ++j)
        cp = (cp << 6) | (static_cast<unsigned char>(t->text[i + j]) & 0x3F);
      text(cp);
      i += n;
    }
  } else if (const auto* f = std::get_if<FocusEvent>(&event)) {
    focus(f->focused);
  } else if (const auto* m = std::get_if<PointerMove>(&event)) {
    pointer_move(m->x, m->y);
  } else if (const auto* b = std::get_if<ButtonEvent>(&event)) {
    button(b->button, b->down, b->mods, RawButton{static_cast<int>(b->button), b->down ? 1 : 0, 0});
  } else if (const auto* w = std::get_if<WheelEvent>(&event)) {
    wheel(w->dx, w->dy, w->mods);
  } else if (const auto* mods = std::get_if<ModifiersEvent>(&event)) {
    modifiers(mods->mods);
  } else if (std::holds_alternative<PointerLeft>(event)) {
    pointer_entered(false);
  }
}

namespace {

// How the toolkit reads a key by its code: as an editing key of its text
// fields (arrows, Backspace, Enter, Escape, Tab and the like, and Ctrl+A, C,
// V, X, Y, Z), which it acts on once a frame from its key state, or not as
// a key at all (letters without Ctrl, digits, Space: their text is what
// counts). Without a toolkit every key counts as read.
bool toolkit_acts_on(int native, Modifiers mods) {
  if (ImGui::GetCurrentContext() == nullptr) return true;
  const ImGuiIO& io = ImGui::GetIO();
  for (int i = 0; i < ImGuiKey_COUNT; ++i) {
    if (io.KeyMap[i] != native) continue;
    if (i == ImGuiKey_Space) return false;
    const bool shortcut_letter = i == ImGuiKey_A || i == ImGuiKey_C || i == ImGuiKey_V || i == ImGuiKey_X ||
                                 i == ImGuiKey_Y || i == ImGuiKey_Z;
    return !shortcut_letter || mods.ctrl || mods.command;
  }
  return false;
}

bool ignores_text(Modifiers mods) { return mods.ctrl && !mods.alt; }

// A key that moves the toolkit's keyboard focus: Tab to the next field,
// Enter and Escape out of a field (and, in the game's own chats, Enter into
// one).
bool moves_focus(int native) {
  if (ImGui::GetCurrentContext() == nullptr) return false;
  const ImGuiIO& io = ImGui::GetIO();
  for (const ImGuiKey k : {ImGuiKey_Tab, ImGuiKey_Enter, ImGuiKey_KeyPadEnter, ImGuiKey_Escape})
    if (io.KeyMap[k] == native) return true;
  return false;
}

// The toolkit has a change of its keyboard focus still to make at its next
// frame start: a Tab or a `SetKeyboardFocusHere` waiting to land, or an
// item to activate. The field it lands on is set up in that frame and drops
// the frame's characters (a field activated by the keyboard does).
bool focus_pending() {
  if (ImGui::GetCurrentContext() == nullptr) return false;
  const ImGuiContext& g = *GImGui;
  const bool tabbing = g.NavMoveSubmitted && (g.NavMoveFlags & (ImGuiNavMoveFlags_Tabbing | ImGuiNavMoveFlags_FocusApi));
  return tabbing || g.NavNextActivateId != 0;
}

// A key press or a character: what a field being activated would drop, or
// what the game would read as its own keys while a field is opening.
bool types(const Forward* raw, bool modifier_key) {
  if (!raw) return false;
  if (std::holds_alternative<RawChar>(*raw)) return true;
  const auto* k = std::get_if<RawKey>(raw);
  return k && k->action != 0 && !modifier_key;
}

std::array<bool, 4> changed(const Modifiers& a, const Modifiers& b) {
  return {a.shift != b.shift, a.ctrl != b.ctrl, a.alt != b.alt, a.command != b.command};
}

}  // namespace

// What the toolkit was handed in the frame being started.
struct InputLayer::Batch {
  std::size_t handed = 0;
  std::vector<int> keys;                  // keys the toolkit acts on that changed (shell codes)
  std::array<bool, 8> buttons{};          // buttons that changed (shell numbers)
  std::array<bool, 4> mods{};             // modifiers that changed: shift, ctrl, alt, command
  std::optional<std::pair<float, float>> pointer_at_start;
  bool button_changed = false;
  bool pressed = false;                   // a key or a button went down (auto-repeats too)
  bool typed = false;                     // a character
  std::optional<std::size_t> editing;     // the editing key's press, in `frame_typed_`
  std::optional<std::size_t> follows;     // the press the next text directly follows, in `frame_typed_`
  bool settling = false;                  // the toolkit's keyboard focus is still moving: no typing in this frame
  bool focus_moved = false;               // a button changed or a focus-moving key went down
};

bool InputLayer::merges(const Queued& q, const Batch& b) const {
  const Forward* raw = q.raw ? &*q.raw : nullptr;
  const bool modifier_key = q.event && std::holds_alternative<ModifiersEvent>(*q.event);
  // A click or a focus-moving key activates a field in the frame that takes
  // it (a drag field opens for typing on its release), and the field drops
  // the characters of that frame; a key typed then would reach the game
  // while no field has the keyboard. Typing waits for a later frame.
  if ((b.settling || b.focus_moved) && types(raw, modifier_key)) return true;
  if (const auto* k = raw ? std::get_if<RawKey>(raw) : nullptr) {
    // The toolkit samples a key once a frame: a second change of it in one
    // frame would cancel the first.
    // (Of a key it does not act on, only the text counts: its changes may
    // merge, so that typing is not held to a key a frame.)
    const bool acts = modifier_key || toolkit_acts_on(k->native, toolkit_mods_);
    if (acts && std::find(b.keys.begin(), b.keys.end(), k->native) != b.keys.end()) return true;
    // A text field acts on one editing key a frame.
    if (k->action != 0 && !modifier_key && b.editing && acts) return true;
  }
  if (q.event) {
    if (const auto* m = std::get_if<ModifiersEvent>(&*q.event); m && !(m->mods == toolkit_mods_)) {
      // The modifiers are read once a frame, for every key and click of it:
      // a change after a press waits for the press to be read with the
      // modifiers it was made with; and typed text is dropped by a text
      // field in a frame that reads Ctrl down.
      const auto c = changed(m->mods, toolkit_mods_);
      for (std::size_t i = 0; i < c.size(); ++i)
        if (c[i] && b.mods[i]) return true;
      if (b.pressed) return true;
      if (b.typed && ignores_text(m->mods)) return true;
    }
    if (std::holds_alternative<TextEvent>(*q.event)) {
      if (ignores_text(toolkit_mods_)) return true;
      // A text field reads the frame's text before its keys: text after an
      // editing key (not the key's own) waits for the key to be acted on.
      if (b.editing && b.follows != b.editing) return true;
    }
  }
  if (const auto* btn = raw ? std::get_if<RawButton>(raw) : nullptr) {
    if (btn->button >= 0 && btn->button < static_cast<int>(b.buttons.size()) &&
        b.buttons[static_cast<std::size_t>(btn->button)])
      return true;
    // A press or a release is taken where the toolkit last saw the pointer,
    // with the hover of that frame: the pointer's move reaches it a frame
    // before the click.
    if (pointer_.at != b.pointer_at_start) return true;
  }
  if (raw && b.button_changed) {
    std::optional<std::pair<float, float>> to = pointer_.at;
    if (const auto* c = std::get_if<RawCursor>(raw)) to = std::pair{c->x, c->y};
    if (const auto* e = std::get_if<RawEnter>(raw); e && !e->entered) to.reset();
    // Moves after a click wait for the frame that takes the click.
    if (to != pointer_.at) return true;
  }
  return false;
}

void InputLayer::hand(const Queued& q, Batch& b) {
  ++b.handed;
  const std::optional<std::size_t> follows = std::exchange(b.follows, std::nullopt);
  bool forward = q.raw.has_value();
  if (q.event) {
    frame_.push_back(*q.event);
    if (const auto* k = std::get_if<KeyEvent>(&*q.event)) mods_ = k->mods;
    if (const auto* btn = std::get_if<ButtonEvent>(&*q.event)) mods_ = btn->mods;
    if (const auto* w = std::get_if<WheelEvent>(&*q.event)) mods_ = w->mods;
    if (const auto* m = std::get_if<ModifiersEvent>(&*q.event)) {
      const auto c = changed(m->mods, toolkit_mods_);
      for (std::size_t i = 0; i < c.size(); ++i) b.mods[i] = b.mods[i] || c[i];
      mods_ = toolkit_mods_ = m->mods;
    }
    if (std::holds_alternative<TextEvent>(*q.event)) {
      b.typed = true;
      // Text belongs to the key press it directly follows; a press hidden
      // from the toolkit hides its text too.
      if (follows) {
        Typed& t = frame_typed_[*follows];
        ++t.texts;
        b.follows = follows;
        if (known(t.native) && hidden_[static_cast<std::size_t>(t.native)]) forward = false;
        else ++t.chars;
      }
      if (forward) ++chars_;
    }
  }
  if (const auto* k = q.raw ? std::get_if<RawKey>(&*q.raw) : nullptr) {
    const bool modifier_key = q.event && std::holds_alternative<ModifiersEvent>(*q.event);
    const bool acts = modifier_key || toolkit_acts_on(k->native, toolkit_mods_);
    if (acts) b.keys.push_back(k->native);
    if (k->action == 1 && !modifier_key && moves_focus(k->native)) b.focus_moved = moved_focus_ = true;
    const auto n = static_cast<std::size_t>(known(k->native) ? k->native : 0);
    if (k->action != 0) {
      b.pressed = true;
      if (q.event && std::holds_alternative<KeyEvent>(*q.event)) {
        frame_typed_.push_back({frame_.size() - 1, k->native, 0, 0, chars_});
        b.follows = frame_typed_.size() - 1;
        if (acts) b.editing = frame_typed_.size() - 1;
      }
      if (known(k->native)) {
        if (hidden_[n]) forward = false;  // consumed and still held
        else {
          if (k->action == 2 && held_[n]) repeated_[n] = true;
          held_[n] = true;
        }
      }
    } else if (known(k->native)) {
      hidden_[n] = false;
      held_[n] = false;
      repeated_[n] = false;
    }
  }
  if (const auto* btn = q.raw ? std::get_if<RawButton>(&*q.raw) : nullptr) {
    b.button_changed = true;
    b.focus_moved = true;
    if (btn->action != 0) b.pressed = true;
    if (btn->button >= 0 && btn->button < static_cast<int>(b.buttons.size()))
      b.buttons[static_cast<std::size_t>(btn->button)] = true;
    if (btn->button >= 0 && btn->button < static_cast<int>(button_count))
      pointer_.down[static_cast<std::size_t>(btn->button)] = btn->action != 0;
  }
  if (const auto* c = q.raw ? std::get_if<RawCursor>(&*q.raw) : nullptr) pointer_.at = std::pair{c->x, c->y};
  if (const auto* e = q.raw ? std::get_if<RawEnter>(&*q.raw) : nullptr; e && !e->entered) pointer_.at.reset();
  if (const auto* f = q.raw ? std::get_if<RawFocus>(&*q.raw) : nullptr; f && !f->focused) {
    // The toolkit lets go of every key when the window loses the keyboard,
    // a consumed one too.
    held_.fill(false);
    hidden_.fill(false);
    repeated_.fill(false);
  }
  if (forward) to_toolkit_(*q.raw);
}

void InputLayer::begin_frame() {
  frame_.clear();
  frame_typed_.clear();
  chars_ = 0;
  repeated_.fill(false);
  Batch b;
  b.pointer_at_start = pointer_.at;
  // After a focus-moving key the toolkit moves its focus in the next frame
  // (a Tab lands then, and the game's chat asks for its field then) and
  // activates the field at the frame start after a request: typing waits
  // through those frames, a few at most, so that a lost request holds no
  // key for good.
  const bool settle = std::exchange(moved_focus_, false) || focus_pending();
  settled_ = settle ? settled_ + 1 : 0;
  b.settling = settle && settled_ <= max_settling_frames;
  while (!queue_.empty()) {
    const Queued& front = queue_.front();
    if (b.handed > 0 ? merges(front, b) : b.settling && types(front.raw ? &*front.raw : nullptr,
                                                               front.event && std::holds_alternative<ModifiersEvent>(*front.event)))
      break;
    const Queued q = std::move(queue_.front());
    queue_.pop_front();
    hand(q, b);
  }
  if (ImGui::GetCurrentContext() == nullptr) return;
  // Key repeat comes from the queue, one a frame, never from the length of
  // frames: the toolkit's own timer is stopped (no repeat rate; a key held
  // reads as held past the repeat delay), and a key auto-repeated in this
  // frame reads as crossing the delay once.
  ImGuiIO& io = ImGui::GetIO();
  io.KeyRepeatRate = 0.0f;
  const float delay = io.KeyRepeatDelay;
  const float step = io.DeltaTime > 0.0f ? io.DeltaTime : 1e-3f;
  for (std::size_t n = 0; n < held_.size() && n < static_cast<std::size_t>(IM_ARRAYSIZE(io.KeysDown)); ++n) {
    if (!held_[n] || !io.KeysDown[n] || io.KeysDownDuration[n] < 0.0f) continue;  // up, hidden or just pressed
    io.KeysDownDuration[n] = repeated_[n] ? delay - step * 0.5f : std::max(io.KeysDownDuration[n], delay);
  }
}

bool InputLayer::consume_key(Key key, Modifiers mods) {
  for (std::size_t i = 0; i < frame_.size(); ++i) {
    const auto* k = std::get_if<KeyEvent>(&frame_[i]);
    if (!k || !k->down || k->key != key || !(k->mods == mods)) continue;
    auto typed = std::find_if(frame_typed_.begin(), frame_typed_.end(), [&](const Typed& t) { return t.event == i; });
    std::size_t removed = 1;
    if (typed != frame_typed_.end()) {
      hide_from_toolkit(*typed);
      removed += typed->texts;
      const Typed gone = *typed;
      frame_typed_.erase(typed);
      for (Typed& t : frame_typed_) {
        if (t.event > i) t.event -= removed;
        if (t.queue_at > gone.queue_at) t.queue_at -= gone.chars;
      }
    }
    frame_.erase(frame_.begin() + static_cast<std::ptrdiff_t>(i),
                 frame_.begin() + static_cast<std::ptrdiff_t>(i + removed));
    return true;
  }
  return false;
}

void InputLayer::hide_from_toolkit(const Typed& t) {
  if (ImGui::GetCurrentContext() == nullptr) return;
  ImGuiIO& io = ImGui::GetIO();
  if (known(t.native)) {
    const auto n = static_cast<std::size_t>(t.native);
    // Still held: nothing later in this frame or after sees it down.
    hidden_[n] = held_[n];
    io.KeysDown[n] = false;
    io.KeysDownDuration[n] = -1.0f;
  }
  auto& queue = io.InputQueueCharacters;
  const std::size_t from = t.queue_at;
  const std::size_t n = t.chars;
  if (n > 0 && from + n <= static_cast<std::size_t>(queue.Size))
    queue.erase(queue.Data + from, queue.Data + from + n);
}

bool no_modifiers(const Modifiers& m) { return !m.shift && !m.ctrl && !m.alt && !m.command; }

std::size_t counted(std::span<const InputEvent> events, Key key) {
  std::size_t n = 0;
  for (const InputEvent& e : events)
    if (const auto* k = std::get_if<KeyEvent>(&e); k && k->down && k->key == key) ++n;
  return n;
}

}  // namespace client
