#pragma once
// The client's own input: ordered key, text and pointer events per frame.
//
// Dear ImGui 1.86 keeps only the state of each key and button at the start
// of a frame, so a key pressed and released between two frames, the order
// of keys, text and clicks, auto-repeats and the physical key beside the
// letter it types are lost to it. The window shell hands every raw event to
// this layer first; the layer records it and passes it on to ImGui's own
// back end, holding back the release of a tap or a click shorter than a
// frame until ImGui has seen the key or button down once. A key the frame
// consumes is hidden from ImGui for the rest of the frame and until it is
// released, with the text it typed.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace client {

// Keys by their meaning; the physical key of an event is named after the key
// at that position on a US QWERTY keyboard.
enum class Key : std::uint8_t {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Minus, Equals, Plus, Period, Comma, Semicolon, Quote, Slash, Backslash, OpenBracket, CloseBracket, Backtick,
  Space, Enter, Escape, Tab, Backspace, Insert, Delete, Home, End, PageUp, PageDown,
  ArrowUp, ArrowDown, ArrowLeft, ArrowRight,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
inline constexpr std::size_t key_count = static_cast<std::size_t>(Key::F12) + 1;

// The short name shown for a key: the letter, the digit, "=", "+", the
// minus sign U+2212, arrows as triangles.
std::string_view key_name(Key key);
// The key whose typed text this is ("a" and "A" give A, "-" Minus); none for
// text no key here types.
std::optional<Key> key_from_text(std::string_view text);

struct Modifiers {
  bool shift = false, ctrl = false, alt = false, command = false;
  bool operator==(const Modifiers&) const = default;
};

struct KeyEvent {
  Key key{};                      // what the active system layout produces
  std::optional<Key> physical;    // where it sits, when the platform says
  bool down = false;
  bool repeat = false;            // an auto-repeat of a held key
  Modifiers mods;
  bool operator==(const KeyEvent&) const = default;
};
struct TextEvent {
  std::string text;  // UTF-8
  bool operator==(const TextEvent&) const = default;
};
struct FocusEvent {
  bool focused = false;
  bool operator==(const FocusEvent&) const = default;
};

// The pointer, in points from the window's top left.
enum class Button : std::uint8_t { Primary, Secondary, Middle };
inline constexpr std::size_t button_count = 3;

struct PointerMove {
  float x = 0, y = 0;
  bool operator==(const PointerMove&) const = default;
};
struct ButtonEvent {
  Button button = Button::Primary;
  bool down = false;
  Modifiers mods;
  bool operator==(const ButtonEvent&) const = default;
};
// The points of vertical scrolling one wheel notch makes.
inline constexpr double points_per_notch = 40.0;

// Wheel or touchpad scrolling, in notches (positive: up, and right).
struct WheelEvent {
  float dx = 0, dy = 0;
  Modifiers mods;
  bool operator==(const WheelEvent&) const = default;
};
// A modifier key went down or up: the modifiers held from now on.
struct ModifiersEvent {
  Modifiers mods;
  bool operator==(const ModifiersEvent&) const = default;
};
// The pointer left the window.
struct PointerLeft {
  bool operator==(const PointerLeft&) const = default;
};

using InputEvent =
    std::variant<KeyEvent, TextEvent, FocusEvent, PointerMove, ButtonEvent, WheelEvent, ModifiersEvent, PointerLeft>;

// No modifier held in `m`: for a key read with the modifier state now, not
// the event's.
bool no_modifiers(const Modifiers& m);
// The key-down events of `key` among the events, auto-repeats included.
std::size_t counted(std::span<const InputEvent> events, Key key);

// What the layer passes on to the toolkit's back end: a raw key with the
// shell's own code (-1 when the shell has none), a character, focus, and the
// pointer's events.
struct RawKey {
  int native = -1, scancode = 0, action = 0, mods = 0;  // action: 0 release, 1 press, 2 repeat
};
struct RawChar {
  std::uint32_t codepoint = 0;
};
struct RawFocus {
  bool focused = false;
};
struct RawCursor {
  float x = 0, y = 0;
};
struct RawButton {
  int button = 0, action = 0, mods = 0;  // the shell's button number; action 0 release, 1 press
};
struct RawScroll {
  float dx = 0, dy = 0;
};
struct RawModifiers {
  Modifiers mods;
};
struct RawEnter {
  bool entered = false;
};
using Forward = std::variant<RawKey, RawChar, RawFocus, RawCursor, RawButton, RawScroll, RawModifiers, RawEnter>;

class InputLayer {
 public:
  explicit InputLayer(std::function<void(const Forward&)> to_toolkit);

  // From the window shell's callbacks, in the order they come.
  void key(const KeyEvent& e, const RawKey& raw);
  void text(std::uint32_t codepoint);
  void focus(bool focused);
  void pointer_move(float x, float y);
  void button(Button button, bool down, Modifiers mods, const RawButton& raw);
  void wheel(float dx, float dy, Modifiers mods);
  void modifiers(Modifiers mods);
  // A modifier key (Shift, Ctrl, Alt, Super) as the window reports it, for
  // the toolkit alone: its release waits with the releases held back for
  // the toolkit, so that a chord tapped within one frame (Ctrl+A in a text
  // field) is seen with its modifier down.
  void modifier_key(const RawKey& raw);
  // The pointer entered the window (passed on only) or left it.
  void pointer_entered(bool entered);

  // Any event, as the shell would have reported it; keys get `native` as
  // their code. For shells without callbacks of their own (headless).
  void feed(const InputEvent& event, int native = -1);

  // Starts a frame, before the toolkit's frame begins: the events since the
  // last call become this frame's, and releases held back for the toolkit
  // are passed on.
  void begin_frame();

  // Releases held back for the toolkit wait for the next frame's start:
  // that frame is due at once, not when the next input comes.
  bool releases_waiting() const { return !release_next_.empty() || !buttons_release_next_.empty(); }

  // This frame's events, in order.
  std::span<const InputEvent> events() const { return frame_; }
  // The modifiers held after the last event the layer heard of.
  Modifiers current_modifiers() const { return mods_; }

  // Removes this frame's first press of `key` (auto-repeats included) with
  // exactly these modifiers, and hides it from the toolkit with the text it
  // typed. Gives whether there was one.
  bool consume_key(Key key, Modifiers mods);

 private:
  struct Typed {
    std::size_t event;   // index of the key press in this frame's events
    int native;          // the shell's key code, -1 when none
    std::size_t texts;   // text events that follow it
    std::size_t chars;   // of those, the characters passed on to the toolkit
    std::size_t queue_at; // where the first of them stands in the toolkit's queue
  };
  void hide_from_toolkit(const Typed& t);

  std::function<void(const Forward&)> to_toolkit_;
  std::vector<InputEvent> pending_, frame_;
  std::vector<Typed> pending_typed_, frame_typed_;
  std::vector<RawKey> held_back_, release_next_;  // releases of taps shorter than a frame
  std::vector<int> pressed_since_frame_;           // native keys passed on down since begin_frame
  std::vector<RawButton> buttons_held_back_, buttons_release_next_;  // releases of clicks shorter than a frame
  std::array<bool, button_count> button_pressed_since_frame_{};
  Modifiers mods_;
  std::array<bool, 512> hidden_{};                 // native keys the toolkit must not see held
  std::array<bool, 512> held_{};                   // native keys down after the last event
  std::size_t chars_since_frame_ = 0;
};

}  // namespace client
