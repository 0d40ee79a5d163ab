#pragma once
// The report window's small drawing helpers over Dear ImGui, shared by its
// tabs: labels in the window's text styles (every text drawn as it stands,
// never as a format string), rows of buttons that wrap, striped grids, the
// share cells and key/value rows. Used on the UI thread inside the window.

#include <optional>
#include <string_view>

#include <imgui.h>

#include "client/bench/report/figures.hpp"
#include "client/platform/fonts.hpp"

namespace client::bench::report::draw {

// The faces of the frame being drawn (set by the window).
extern thread_local const fonts::Faces* FACES;

void label(std::string_view text);
void coloured(std::string_view text, Rgba colour);
void strong(std::string_view text);
void heading(std::string_view text);
void weak(std::string_view text);
// A label that wraps at the available width, or within a width, at breaks
// that split no figure.
void wrapped(std::string_view text, Rgba colour);
void wrapped_in(std::string_view text, float width);
void wrapped_in(std::string_view text, Rgba colour, float width);
// A grey explanation line in the small style, wrapping.
void how(std::string_view text);
// The hover text of the last item.
void hover(std::string_view text);
void gap(float points);

// A row of items that starts a new line when the next would not fit.
class Row {
 public:
  Row();
  // Places the next item of this width (same line when it fits).
  void next(float width);
  // A button's width for its text.
  static float button_width(std::string_view text);

 private:
  float right_;
  bool first_ = true;
};

// A button (or a selectable shown lit) showing `text` under the id; true
// when clicked. Disabled ones never click.
bool button(Row& row, std::string_view text, const char* id, bool enabled = true);
bool choice(Row& row, std::string_view text, const char* id, bool selected);
void row_label(Row& row, std::string_view text, Rgba colour);
void row_separator(Row& row);

// A striped grid: BeginTable with these columns and cell spacing, as wide
// as the window, or wider when its columns need it (its tab then scrolls
// sideways): no column is cut.
bool begin_grid(const char* id, int columns, float spacing_x, float spacing_y);
void end_grid();
void cell();  // the next column of the row

// A share as a coloured cell with its hover text.
void share(const sb::Share& share);
// One row of a key/value grid: the key plain, the value strong.
void kv(std::string_view key, std::string_view value);

// Asks for another frame within these seconds (0: at once), for a picture
// that plays or is being made; the window hands the soonest to the shell.
void ask_frame(double seconds);
// The soonest frame asked for since the last call, and forgets it.
std::optional<double> take_frame();

}  // namespace client::bench::report::draw
