#include "client/platform/input.hpp"

#include <algorithm>

#include <imgui.h>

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

void InputLayer::key(const KeyEvent& e, const RawKey& raw) {
  pending_.push_back(e);
  mods_ = e.mods;
  const bool known = raw.native >= 0 && raw.native < static_cast<int>(hidden_.size());
  if (known) held_[raw.native] = e.down;
  if (e.down) {
    pending_typed_.push_back({pending_.size() - 1, raw.native, 0, 0, chars_since_frame_});
    if (known && hidden_[raw.native]) return;  // consumed and still held
    // Pressed again before a held-back release reached the toolkit: it only
    // samples the key once a frame, so for it the key simply stays down.
    auto same = [&](const RawKey& r) { return r.native == raw.native; };
    std::erase_if(held_back_, same);
    std::erase_if(release_next_, same);
    if (known && !e.repeat) pressed_since_frame_.push_back(raw.native);
    to_toolkit_(raw);
    return;
  }
  if (known) {
    const bool was_hidden = hidden_[raw.native];
    hidden_[raw.native] = false;
    // A tap that began after the toolkit last looked: it sees the key down
    // for one frame before it sees it up.
    if (!was_hidden && std::find(pressed_since_frame_.begin(), pressed_since_frame_.end(), raw.native) !=
                           pressed_since_frame_.end()) {
      held_back_.push_back(raw);
      return;
    }
  }
  to_toolkit_(raw);
}

void InputLayer::modifier_key(const RawKey& raw) {
  auto same = [&](const RawKey& r) { return r.native == raw.native; };
  if (raw.action != 0) {
    std::erase_if(held_back_, same);
    std::erase_if(release_next_, same);
    if (raw.action == 1) pressed_since_frame_.push_back(raw.native);
    to_toolkit_(raw);
    return;
  }
  // Released before the toolkit saw it down, or before it saw down a key
  // pressed with it (which may be let go before or after it): it goes up
  // with the releases held back, in the frame after the toolkit saw the
  // chord.
  if (!pressed_since_frame_.empty() || !held_back_.empty()) {
    held_back_.push_back(raw);
    return;
  }
  to_toolkit_(raw);
}

void InputLayer::text(std::uint32_t codepoint) {
  // Text belongs to the key press it directly follows; a press hidden from
  // the toolkit hides its text too.
  const bool follows_press = !pending_typed_.empty() &&
                             pending_typed_.back().event + pending_typed_.back().texts + 1 == pending_.size();
  pending_.push_back(TextEvent{utf8_of(codepoint)});
  if (follows_press) {
    Typed& t = pending_typed_.back();
    ++t.texts;
    if (t.native >= 0 && t.native < static_cast<int>(hidden_.size()) && hidden_[t.native]) return;
    ++t.chars;
  }
  to_toolkit_(RawChar{codepoint});
  ++chars_since_frame_;
}

void InputLayer::focus(bool focused) {
  pending_.push_back(FocusEvent{focused});
  to_toolkit_(RawFocus{focused});
}

void InputLayer::pointer_move(float x, float y) {
  pending_.push_back(PointerMove{x, y});
  to_toolkit_(RawCursor{x, y});
}

void InputLayer::button(Button button, bool down, Modifiers mods, const RawButton& raw) {
  pending_.push_back(ButtonEvent{button, down, mods});
  mods_ = mods;
  const auto b = static_cast<std::size_t>(button);
  auto same = [&](const RawButton& r) { return r.button == raw.button; };
  if (down) {
    // Pressed again before a held-back release reached the toolkit: for it
    // the button simply stays down.
    std::erase_if(buttons_held_back_, same);
    std::erase_if(buttons_release_next_, same);
    button_pressed_since_frame_[b] = true;
    to_toolkit_(raw);
    return;
  }
  // A click that began after the toolkit last looked: it sees the button
  // down for one frame before it sees it up.
  if (button_pressed_since_frame_[b]) {
    buttons_held_back_.push_back(raw);
    return;
  }
  to_toolkit_(raw);
}

void InputLayer::wheel(float dx, float dy, Modifiers mods) {
  pending_.push_back(WheelEvent{dx, dy, mods});
  mods_ = mods;
  to_toolkit_(RawScroll{dx, dy});
}

void InputLayer::modifiers(Modifiers mods) {
  pending_.push_back(ModifiersEvent{mods});
  mods_ = mods;
  to_toolkit_(RawModifiers{mods});
}

void InputLayer::pointer_entered(bool entered) {
  if (!entered) pending_.push_back(PointerLeft{});
  to_toolkit_(RawEnter{entered});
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

void InputLayer::begin_frame() {
  for (const RawKey& raw : release_next_) to_toolkit_(raw);
  release_next_ = std::move(held_back_);
  held_back_.clear();
  for (const RawButton& raw : buttons_release_next_) to_toolkit_(raw);
  buttons_release_next_ = std::move(buttons_held_back_);
  buttons_held_back_.clear();
  button_pressed_since_frame_.fill(false);
  frame_ = std::move(pending_);
  pending_.clear();
  frame_typed_ = std::move(pending_typed_);
  pending_typed_.clear();
  pressed_since_frame_.clear();
  chars_since_frame_ = 0;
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
  if (t.native >= 0 && t.native < static_cast<int>(hidden_.size())) {
    // Still held: nothing later in this frame or after sees it down.
    hidden_[t.native] = held_[t.native];
    io.KeysDown[t.native] = false;
    io.KeysDownDuration[t.native] = -1.0f;
    // Its release is passed on as it comes; a held-back one is not needed.
    std::erase_if(release_next_, [&](const RawKey& r) { return r.native == t.native; });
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
