#pragma once
// The Design summary window: the figures that describe the design being
// edited, in a grid of label and value, with its crew and scrap editable,
// and two lines under it when the design cannot move.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace client {
class EditorState;
}

namespace client::windows {

struct Context;

// One row of the grid: the label, its hover text (may be empty), the value
// and whether the value is drawn red.
struct SummaryRow {
  std::string label;
  std::string hover;
  std::string value;
  bool red = false;
  bool operator==(const SummaryRow&) const = default;
};

// The grid's rows but Crew and Scrap (their fields stand between Price and
// Engine power): the price row only with a price, against the budget that
// applies when there is one.
struct SummaryView {
  std::vector<SummaryRow> head;  // lines, regions, mass, price
  std::vector<SummaryRow> tail;  // engine power to centre of mass
  std::vector<std::string> cannot_move;  // "cannot move: no engine", "cannot move: no tracks"
  double scrap_capacity = 0.0;           // kg the scrap bins hold
  bool has_bins = false;
};
SummaryView summary_view(const EditorState& editor, std::optional<double> price, std::optional<std::uint32_t> budget);

// The scrap field's hover text and its upper limit.
std::string scrap_hover(const SummaryView& view);
double scrap_limit(const SummaryView& view);

// The edits: crew held at 40, scrap within 0 to 2000 kg (0 for a number that
// is not finite), each through the editor's drag, one undo step per interaction.
bool set_crew(EditorState& editor, int crew);
bool set_scrap(EditorState& editor, double kg);

// The window's body.
void summary_body(Context& c);

}  // namespace client::windows
