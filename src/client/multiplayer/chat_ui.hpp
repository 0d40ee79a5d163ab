#pragma once
// The chat's two places, the lobby's chat panel and the in-match chat line,
// as state and handlers: what the panel lists, and what each way of leaving
// the text field does with the line being typed. Both edit the one draft of
// the multiplayer state's chat log.

#include <string>
#include <vector>

#include "client/multiplayer/match_texts.hpp"
#include "client/platform/painter.hpp"

namespace client {

class Multiplayer;

namespace chat_ui {

inline constexpr painter::Rgba my_name = painter::Rgba::opaque(255, 235, 150);
inline constexpr painter::Rgba other_name = painter::Rgba::opaque(160, 200, 255);
inline constexpr painter::Rgba system_text = painter::Rgba::opaque(150, 156, 166);

// One row of the panel's list: a system line in grey italics, or "{}:"
// with the author's name in bold and the text.
struct Row {
  bool system = false;
  std::string name;  // "{}:", empty for a system line
  painter::Rgba name_colour;
  std::string text;
  bool operator==(const Row&) const = default;
};
// The row of one entry; the system line's colour is in `name_colour`.
Row row_of(const ChatEntry& entry);
// Every entry in order; an empty log shows "Nothing said yet." instead.
std::vector<Row> panel_rows(const ChatLog& log);
inline constexpr const char* nothing_said = "Nothing said yet.";

// The panel's list keeps to its end while the player has it scrolled there:
// a line that arrives then scrolls it to show the newest.
struct Stick {
  bool stuck = true;
  // After a frame of the list at `scroll` out of `max`: whether to scroll
  // to the end now.
  bool follow(float scroll, float max, bool grew);
};

// The panel's Send button, or Enter in its field: sends and asks for the
// field's keyboard focus again.
void panel_send(Multiplayer& mp, bool& refocus);
// Enter in the in-match view: opens the chat line with the keyboard focus.
void open_line(Multiplayer& mp);
// The chat line lost the keyboard focus: Enter sends (and closes it), Esc is
// the in-match view's to handle, anything else (a click elsewhere) closes
// the line and keeps the text for the next time.
void line_focus_lost(Multiplayer& mp, bool enter, bool escape);
// Esc in the in-match view while the line is open: closes it and empties
// the draft.
void cancel_line(Multiplayer& mp);

}  // namespace chat_ui
}  // namespace client
