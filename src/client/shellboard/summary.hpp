#pragma once
// The column of figures beside the drawing in the Drawing tab: what the
// shell weighs and what it is made of, how it penetrates, what it carries,
// the gun it is worked out for and what that gun makes of it, how the
// complete round stows and loads, its price and what the career allows of
// it. `summary_lines` works the column out as lines without a window (what
// the tests read); `summary` draws them in Dear ImGui. The gun menu and the
// rack resizes that repair the design around the round are here too.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/shellboard/board.hpp"
#include "client/shellboard/help.hpp"
#include "sim/core/function_ref.hpp"

struct ImFont;

namespace client {
class EditorState;
}
namespace sim {
struct Vehicle;
}

namespace client::shellboard {

// One line of the column.
struct SummaryLine {
  enum class Kind : std::uint8_t {
    Note,         // text in its size and colour
    Row,          // a grey label, the value and the change marker
    Heading,      // bold text
    Separator,
    MassBar,      // the mass's make-up as a bar; `parts` and `text` (the hover)
    GunMenu,      // the gun menu's closed button (`text`)
    RackButtons,  // the row of rack resize buttons (`Summary::rack_buttons`)
    Price,        // the bold price heading (`text`) with its marker, then `grid`
  };
  Kind kind = Kind::Note;
  std::string label;   // Row only
  std::string text;
  std::string marker;  // the change marker, empty for none
  float size = 12.5f;
  std::optional<painter::Rgba> colour;  // none: the theme's text colour
  HelpKey key = 255;                    // past the table: no hover text
  std::vector<std::pair<painter::Rgba, double>> parts;     // MassBar: colour and share of the width
  std::vector<std::pair<std::string, std::string>> grid;  // Price: each line's text and price
};

// One entry of the gun menu.
struct GunEntry {
  std::string label;
  GunPick pick;
};

struct Summary {
  std::vector<SummaryLine> lines;
  std::vector<GunEntry> guns;                // the gun menu's entries, top to bottom
  std::vector<CalloutButton> rack_buttons;
};

// The change marker: empty without a previous value or when the change
// reads as zero; else the sign ("+" or U+2212) and the size of the change
// as `size` writes it: a mass in the mass text its figure is shown in, so
// "6.35 kg" changes by "+2.19 kg", not "+2.185 kg".
std::string delta(double current, std::optional<double> previous, sim::FunctionRef<std::string(double)> size);
// The same with the size written with that many decimals and the unit.
std::string delta(double current, std::optional<double> previous, std::string_view unit, int decimals);
// "{} g" below 0.1 kg, "{:.3f} kg" below 1 kg, else "{:.2f} kg".
std::string charge_text(double kg);

// The gun menu's entries for the round: as on the range, each offered gun
// of the vehicle by its name, then the standard gun of the round's calibre.
std::vector<GunEntry> gun_entries(const sim::Vehicle& vehicle, std::span<const std::size_t> offered,
                                  const sim::ShellDesign& round);
// The design's guns whose calibre is the round's (within 0.5 mm), in gun order.
std::vector<std::size_t> offered_guns(const sim::Vehicle& vehicle, double calibre);

// The design's racks that cannot take the round, each with a resize or why
// none; kept in `draw` for the round and the editor's revision, and kept
// unchanged while a drag changes the round.
ResizeList rack_resizes(DrawUi& draw, const EditorState& editor, const sim::ShellDesign& round);
// One button per entry of the list (disabled where none exists), then,
// with two proposals or more, one that makes them all.
std::vector<CalloutButton> rack_buttons(const EditorState& editor, const ResizeList& list, std::string_view round);

// The racks that carry the round but cannot take it, as the canvas's
// callout on the charge with their resize buttons; none when every rack
// that carries it takes it.
std::optional<Callout> rack_callout(DrawUi& draw, const EditorState& editor, const sim::ShellDesign& round);

// The column for the round at `session.path`; no lines when the path cannot be followed.
Summary summary_lines(Session session, const sim::ShellDesign& round, const EditorState& editor,
                      const Setting& setting);
// Draws the column at the cursor of the current window; a gun chosen or a
// rack button pressed changes `session.draw`. Headings in `strong` when given.
void summary(Session session, const sim::ShellDesign& round, const EditorState& editor, const Setting& setting,
             ImFont* strong);

}  // namespace client::shellboard
