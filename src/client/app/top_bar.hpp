#pragma once
// The controls at the left of the top bar, the ones every workplace shows
// enabled: the three workplaces, the full-window screens, Help, Options and
// the Bug menu. What each is called, how it is drawn and what its hover
// says are worked out here from the application's state, so that the bar's
// order and texts are tested without a window; the drawing and the clicks
// are `TavroselApp::top_bar`.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace client::app {
enum class Mode : std::uint8_t;
}

namespace client::app::top_bar {

// Flat, like a choice that can be lit; a framed button; a button that opens
// a menu.
enum class Kind : std::uint8_t { Selectable, Button, Menu };
enum class Control : std::uint8_t { Design, Range, Drive, Multiplayer, Replays, Career, Help, Options, Bug };

// A label a control shows in some state, whether it is drawn strong, and
// whether the player's text follows it (a career's name, given `name_room`).
struct Form {
  std::string text;
  bool strong = false;
  bool named = false;
  bool operator==(const Form&) const = default;
};

// The room kept for the player's text a label ends with (a career's name),
// in heights of the bar's font; a longer one is shortened to it.
inline constexpr float name_room = 7.0f;

struct Item {
  Control control = Control::Design;
  Kind kind = Kind::Selectable;
  std::string label;
  std::string_view tooltip;  // empty: none
  bool lit = false;
  bool amber = false;  // strong text in amber: the way back to a running match
  // Every label the control shows in any state: it keeps the room of the
  // widest, so that no control after it moves when its label changes (a
  // connection made, a match begun, a career taken up). Empty: its label
  // never changes.
  std::vector<Form> forms;
  // Where the player's text in the label begins (a career's name), which
  // has `name_room` and no more; npos: none.
  std::size_t name_at = std::string::npos;
  bool operator==(const Item&) const = default;
};

// What those controls read of the application.
struct Facts {
  Mode mode{};  // the workplace shown
  bool connected = false;  // a client connection
  bool in_match = false;   // and its match runs
  // The game played alone on this computer's server ("skirmish", or
  // "mission" for a career mission played alone); none with others.
  std::optional<std::string> solo;
  std::optional<std::string> career;  // the name of the career in use
};

inline constexpr std::size_t first_count = 9;
// Left to right.
std::array<Item, first_count> first_controls(const Facts& facts);
// The name a control keeps whatever its label says ("Multiplayer" also
// when it reads "Back to the match"): what a test aims at.
std::string_view name(Control control);

// Where the bar's rows begin, as the index of each row's first group: the
// groups are the controls between the separators, left to right (the
// first: the workplaces, the screens, Help, Options and Bug), `gap` the
// room a separator takes between two groups, `width` a row's. All on one
// row when they fit; else the first group alone on the first row and the
// design's controls from the second on, each group on the row before it
// unless it would run past the row's end.
std::vector<std::size_t> row_starts(std::span<const float> groups, float gap, float width);

}  // namespace client::app::top_bar
