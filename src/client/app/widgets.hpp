#pragma once
// Small widgets of the application's bars and menus. Texts that come from
// the player (design and file names) are drawn as they stand: never read as
// format strings, and a "##" in them is shown, not taken for an id.

#include <string>
#include <string_view>

namespace client::app::widgets {

// A flat choice that is drawn lit while selected; true when clicked.
bool lit_button(const char* label, bool lit);
// A menu entry showing `text` as it stands.
bool text_item(std::string_view text, int id);
// A button showing `text` as it stands, under the id `id`.
bool text_button(std::string_view text, const char* id);
// What a typed-value row saw this frame.
struct TypedRow {
  bool lost = false;   // the field gave up the keyboard
  bool enter = false;  // Enter was pressed
  bool tab = false;    // Tab was pressed
  bool set = false;    // the "Set" button was clicked
};
// A caption, a 110-point text field under `id` (given the keyboard once when
// `focus` is set, which it then clears) and a "Set" button, on one line.
TypedRow typed_row(std::string_view caption, const char* id, std::string& text, bool& focus);

// Shows `text` as a tooltip while the last item is hovered, disabled or not.
void tooltip(std::string_view text);

}  // namespace client::app::widgets
