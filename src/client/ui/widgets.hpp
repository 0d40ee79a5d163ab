#pragma once
// Small widgets of the application's bars and menus. Texts that come from
// the player (design and file names) are drawn as they stand: never read as
// format strings, and a "##" in them is shown, not taken for an id.

#include <cstdint>
#include <string>
#include <string_view>

struct ImFont;

namespace client::ui::widgets {

// A flat choice that is drawn lit while selected; true when clicked.
bool lit_button(const char* label, bool lit);
// A button that cannot be pressed while `refusal` says why: it is then
// drawn grey with dimmed text, and its hover text is the refusal; otherwise
// it is an ordinary button whose hover text is `hint`. True when pressed.
bool refusable_button(const char* label, std::string_view refusal, std::string_view hint);
// A menu entry showing `text` as it stands.
bool text_item(std::string_view text, int id);
// A selectable row of a list showing `text` as it stands, wrapped at the
// window's edge, red when `flagged`; true when clicked. With `fit` it is
// only as wide as its (wrapped) text, so that an item may stand beside it.
bool list_row(std::string_view text, bool selected, bool flagged, int id, bool fit = false);
// A button showing `text` as it stands, under the id `id`; at least
// `width` wide (its text at the left), so that a text that changes can
// keep the button one size.
bool text_button(std::string_view text, const char* id, float width = 0.0f);
// What a typed-value row saw this frame.
struct TypedRow {
  bool lost = false;   // the field gave up the keyboard
  bool enter = false;  // Enter was pressed
  bool tab = false;    // Tab was pressed
  bool set = false;    // the "Set" button was clicked
};
// A caption, a 110-point text field under `id` (given the keyboard once when
// `focus` is set, which it then clears) and a "Set" button, on one line.
// Enter and Tab both take the keyboard from the field.
TypedRow typed_row(std::string_view caption, const char* id, std::string& text, bool& focus);
// The floating window of a typed box under `id`, its top-left corner at
// `at` unless that would put part of it off the display (then moved in as
// far as it must), drawn above the designer windows without taking their
// focus. Ends with ImGui::End() whatever it returns, as ImGui::Begin does.
bool begin_typed_box(const char* id, float x, float y);
// A typed box's line under its row (an error or the hint), wrapped at 300 points.
void typed_line(std::string_view text);

// `text` when it fits `width` points in the current font; else its longest
// start that fits with "…" after it (trailing blanks dropped), or "…" alone.
std::string fitted_text(std::string_view text, float width);
// The same in that face at that size.
std::string fitted_text(const ImFont& font, float size, std::string_view text, float width);

// Shows `text` as a tooltip while the last item is hovered, disabled or
// not, by the one rule of every tooltip (`show_tooltip`).
void tooltip(std::string_view text);
// The same; the name the help texts' tooltips were written with.
void long_tooltip(std::string_view text);
// A tooltip of `text` now, its hover decided by the caller. Every tooltip's
// rule: a text up to 60 times the font size wide stays one line, a wider
// one is wrapped within 30 times it, never inside a figure, and neither is
// wider than the display leaves, so that the toolkit, which keeps a tooltip
// that fits inside the display, never lets one run off the screen.
void show_tooltip(std::string_view text);
// Every hover text this frame drew (ours and the toolkit's) left out of its
// picture: called once the frame's last window is drawn.
void hide_hover_texts();
// A text inside a tooltip the caller has begun, wrapped by that rule (when
// `always`, within 30 times the font size whatever its width).
void tooltip_paragraph(std::string_view text, bool always = true);

// Starts a row of a two-column table: `text` as its label, then the second
// column with the next item stretched across it.
void grid_label(const char* text);

// ---- The designer windows' texts ----
// An opaque colour of text.
struct Colour {
  std::uint8_t r = 255, g = 255, b = 255;
};
inline constexpr Colour red{255, 100, 100}, green{110, 220, 130}, amber{235, 190, 90};

// Text that wraps at the window's (or the column's) edge, never inside a
// figure (client/platform/text_wrap.hpp); the designer's and the screens'
// wrapped texts go through it rather than the toolkit's own wrap.
void wrapped_text(std::string_view text);
// Text that wraps where `ImGui::TextWrapped` would (at the wrap position
// pushed with `PushTextWrapPos`, else at the window's or the column's
// edge), never inside a figure.
void text_wrapped(std::string_view text);
// `ImGui::Begin` (flags `ImGuiWindowFlags`) of a window that stands over
// others, its background opaque: what lies under it does not read through
// its text. Ended with `ImGui::End` as ever.
bool begin_over(const char* name, bool* open, int flags);
// Dimmed text that wraps at the window's edge.
void weak_text(std::string_view text);
// Text in that colour, wrapping; true when clicked.
bool coloured_text(std::string_view text, Colour colour);
// Bold text, and the larger bold of headings (plain text when the face is missing).
void strong_text(std::string_view text, ImFont* strong);
void heading_text(std::string_view text, ImFont* heading);

// One row of items, left to right, that goes on below when the next item
// does not fit beside the last one.
class FlowRow {
 public:
  // Places the cursor for an item `width` points wide.
  void place(float width);
  // A small button; drawn faded and never clicked when not enabled.
  bool button(std::string_view label, const char* id, std::string_view hover, bool enabled = true);
  // The row's closing text, wrapping at the window's edge; true when clicked.
  bool text(std::string_view text, Colour colour, std::string_view hover = {});

 private:
  bool first_ = true;
};

// The display format of a number field showing at most `most` decimals (as
// many as the value needs) and the suffix, '%' written safely: "%.2f m".
std::string decimals_format(double value, int most, std::string_view suffix);
// The toolkit's dragged and slid fields of a double (`flags` its slider
// flags), through which every number field of the client goes: a zero, or
// a negative value that rounds to zero at the decimals shown, reads "0.00",
// never "-0.00". True when the player changed the value.
bool drag_double(const char* id, double& value, float speed, const double* min, const double* max, const char* format,
                 int flags = 0);
bool slider_double(const char* id, double& value, double min, double max, const char* format, int flags = 0);
// A dragged number field of at most `most` decimals, held within [min, max]
// when min < max; true when the value changed.
bool drag_number(const char* id, double& value, float speed, double min, double max, std::string_view suffix,
                 int most);

}  // namespace client::ui::widgets
