/*
 * Turns chat entries into coloured rows for the lobby panel, and maps the ways of opening or
 * leaving a text field onto the shared draft and flags in `mp.chat`.
 */
#include "client/multiplayer/chat_ui.hpp"

#include <fmt/format.h>

#include "client/multiplayer/multiplayer.hpp"

namespace client::chat_ui {

Row row_of(const ChatEntry& e) {
  if (e.system) return Row{true, {}, system_text, e.text};
  return Row{false, fmt::format("{}:", e.name), e.mine ? my_name : other_name, e.text};
}

std::vector<Row> panel_rows(const ChatLog& log) {
  std::vector<Row> out;
  out.reserve(log.entries.size());
  for (const ChatEntry& e : log.entries) out.push_back(row_of(e));
  return out;
}

bool Stick::follow(float scroll, float max, bool grew) {
  // Half a point of slack: the toolkit's scroll positions are fractional.
  const bool at_end = scroll >= max - 0.5f;
  // `stuck` still tells where the list stood before the new line made `max` larger. Updating it
  // here would read the grown list as scrolled away from its end.
  if (grew && stuck) return true;
  stuck = at_end;
  return false;
}

void panel_send(Multiplayer& mp, bool& refocus) {
  mp.send_chat();
  refocus = true;
}

void open_line(Multiplayer& mp) {
  mp.chat.open = true;
  mp.chat.focus = true;
}

void line_focus_lost(Multiplayer& mp, bool enter, bool escape) {
  if (enter) mp.send_chat();
  else if (!escape) mp.chat.open = false;
}

void cancel_line(Multiplayer& mp) {
  mp.chat.open = false;
  mp.chat.draft.clear();
}

}  // namespace client::chat_ui
