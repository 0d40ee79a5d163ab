#pragma once
// Keyboard layouts and key bindings. Driving keys are bound by position, so
// they stay under the same fingers on every keyboard; mnemonic keys by the
// letter typed. Keys are named as printed on the player's keyboard.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/platform/input.hpp"

namespace client::keys {

enum class Layout : std::uint8_t { Azerty, Qwerty, Qwertz };
constexpr std::array<std::string_view, 3> names_of(Layout) { return {"Azerty", "Qwerty", "Qwertz"}; }
// The names the switch notice uses: "AZERTY", "QWERTY", "QWERTZ".
std::string_view upper_name(Layout layout);

// The label printed, under `layout`, on the key at the position `key` has on
// a US QWERTY keyboard.
std::string printed(Layout layout, Key key);
// The layouts (in enumeration order) under which the key at `physical`
// prints the display name of `logical`.
std::vector<Layout> consistent_with(Key physical, Key logical);

enum class Action : std::uint8_t {
  Forward, Back, Left, Right, NextShell, Restart, Pause, ChangeTank, Slower, Faster, Hud, DoorTool, WheelTool,
  MedbayTool, AutoTurrets, HoldFire, CrewPriorities,
};
inline constexpr std::size_t action_count = 17;
// Help texts write these in braces: "{forward}".
std::string_view action_name(Action action);
std::optional<Action> action_by_name(std::string_view name);

struct Binding {
  Action action;
  bool by_letter;  // true: matches the logical key; false: the physical key
  Key key;
};
extern const std::array<Binding, 18> BINDINGS;

// The name of the action's key: its first row's key, by its own name when
// bound by letter, else as printed under the layout.
std::string label(Action action, Layout layout);

// The current layout for code far from the options (help texts anywhere).
// Written with release ordering on the UI thread; any value but 1 or 2 reads
// as Azerty.
extern std::atomic<std::uint8_t> LAYOUT;
Layout current_layout();
void set_layout(Layout layout);

// The keyboard state of the current frame.
struct KeyInput {
  std::vector<Key> pressed_by_position;  // physical keys that went down this frame, in order
  std::vector<Key> pressed_by_letter;    // the same for logical keys
  std::vector<Layout> layout_candidates; // layouts consistent with this frame's last letter press
  std::set<Key> held_by_position;
  std::set<Key> held_by_letter;

  bool held(Action action) const;
  bool pressed(Action action) const;  // auto-repeats never count
};

// One frame's key reading: empties the pressed lists and candidates, keeps
// what is held, and goes through the frame's events in order.
void read_frame(KeyInput& input, std::span<const InputEvent> events);

// The record kept with the current ImGui context under "tavrosel_key_input",
// so that it lives from frame to frame as long as the context: a copy, or an
// empty record before the first reading.
KeyInput input();
// Reads this frame's events into the kept record and gives a copy of it.
KeyInput read_frame(std::span<const InputEvent> events);

// The layouts (in enumeration order) under which every letter key types the
// letter the system's layout makes it type, as `typed_at` tells it of each
// US place: what a player's keyboard is before any key is pressed. Empty
// when nothing is told, or when no layout fits (a layout none of the three
// is, such as Dvorak).
std::vector<Layout> layouts_typing(const std::function<std::optional<Key>(Key)>& typed_at);

// The layout to switch to after a frame's reading: with detection on, some
// candidates and the current layout not among them, the first candidate.
std::optional<Layout> switch_to(const KeyInput& input, Layout current, bool detect_layout);
// The toast shown after an automatic switch.
std::string switch_notice(Layout layout);

}  // namespace client::keys
