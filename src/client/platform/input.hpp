#pragma once
// The client's own input: one ordered queue of the window's key, text and
// pointer events, handed to the frame and to the toolkit a batch a frame.
//
// Dear ImGui 1.86 keeps only the state of each key and button at the start
// of a frame: two changes of one key between two frames reach it as one,
// it reads a frame's typed characters before its keys and acts on one
// editing key a frame, it reads the modifiers once a frame, and it takes a
// press where the pointer is at the frame, with the hover of the frame
// before. So the window shell hands every raw event to this layer, which
// queues it; each frame start hands the frame (and the toolkit's back end)
// the queued events up to the first one that would merge with one handed
// in that frame, and the rest wait, in order, for the next frame. Nothing
// is dropped or doubled, and the frame's own readers see exactly what the
// toolkit got, in the same order. A key the frame consumes is hidden from
// ImGui for the rest of the frame and until it is released, with the text
// it typed.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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

  // From the window shell's callbacks, in the order they come; each is
  // queued until a frame takes it.
  void key(const KeyEvent& e, const RawKey& raw);
  void text(std::uint32_t codepoint);
  void focus(bool focused);
  void pointer_move(float x, float y);
  void button(Button button, bool down, Modifiers mods, const RawButton& raw);
  void wheel(float dx, float dy, Modifiers mods);
  void modifiers(Modifiers mods);
  // A modifier key (Shift, Ctrl, Alt, Super) going down or up as the window
  // reports it, with the modifiers held after it: the toolkit hears of the
  // key, the frame of the modifiers. Auto-repeats of a modifier key change
  // nothing and are not queued.
  void modifier_key(const RawKey& raw, Modifiers after);
  // A key or a button the game has no name for: the toolkit alone hears of
  // it, in its place in the queue.
  void toolkit_only(const Forward& raw);
  // The pointer entered the window (passed on only) or left it.
  void pointer_entered(bool entered);

  // Any event, as the shell would have reported it; keys get `native` as
  // their code. For shells without callbacks of their own (headless).
  void feed(const InputEvent& event, int native = -1);

  // Starts a frame, after the toolkit's back end has begun its own frame
  // and before the toolkit's frame begins: hands the toolkit, in order, the
  // queued events up to the first that would merge with one already handed
  // in this frame, and makes them this frame's events.
  void begin_frame();

  // Events still wait in the queue: the next frame is due at once, not when
  // the next input comes.
  bool backlog() const { return !queue_.empty(); }

  // This frame's events, in order.
  std::span<const InputEvent> events() const { return frame_; }
  // The modifiers held after this frame's last event, as the toolkit reads
  // them this frame.
  Modifiers current_modifiers() const { return mods_; }

  // The pointer as the toolkit has been handed it: where it is (none: out
  // of the window) and the buttons held. A back end that reads the pointer
  // itself at its frame start has it put back to this.
  struct Pointer {
    std::optional<std::pair<float, float>> at;
    std::array<bool, button_count> down{};
  };
  const Pointer& toolkit_pointer() const { return pointer_; }

  // Removes this frame's first press of `key` (auto-repeats included) with
  // exactly these modifiers, and hides it from the toolkit with the text it
  // typed. Gives whether there was one.
  bool consume_key(Key key, Modifiers mods);

 private:
  struct Queued {
    std::optional<InputEvent> event;  // what the frame reads; none: the toolkit's alone
    std::optional<Forward> raw;       // what the toolkit gets; none: the frame's alone
  };
  struct Typed {
    std::size_t event;    // index of the key press in this frame's events
    int native;           // the shell's key code, -1 when none
    std::size_t texts;    // text events that follow it
    std::size_t chars;    // of those, the characters passed on to the toolkit
    std::size_t queue_at; // where the first of them stands in the toolkit's queue
  };
  struct Batch;
  bool merges(const Queued& q, const Batch& b) const;
  void hand(const Queued& q, Batch& b);
  void hide_from_toolkit(const Typed& t);
  bool known(int native) const { return native >= 0 && native < static_cast<int>(hidden_.size()); }

  std::function<void(const Forward&)> to_toolkit_;
  std::deque<Queued> queue_;
  std::vector<InputEvent> frame_;
  std::vector<Typed> frame_typed_;
  Modifiers mods_;                   // after this frame's last event
  Modifiers toolkit_mods_;           // as the toolkit reads them
  Pointer pointer_;
  std::array<bool, 512> hidden_{};   // native keys the toolkit must not see held
  std::array<bool, 512> held_{};     // native keys the toolkit was handed down
  std::array<bool, 512> repeated_{}; // of those, auto-repeated in this frame
  std::size_t chars_ = 0;            // characters handed to the toolkit this frame
  bool moved_focus_ = false;         // this frame was handed a focus-moving key
  int settled_ = 0;                  // frames in a row that held typing back
  static constexpr int max_settling_frames = 3;
};

}  // namespace client
