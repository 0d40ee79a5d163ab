/*
 * Turns the compiled design into rows of text and draws them as a two-column grid, with the crew
 * and scrap fields between the two groups of rows. `summary_body` builds a new view on each call,
 * so nothing is kept here between calls. A changed field goes through `set_crew` or `set_scrap`,
 * which limit the value, and then `summary_edit`, which hands a whole new design to the editor.
 * The view is built before the fields are drawn, so rows under a field changed in the same call
 * still show the figures from before that edit.
 */
#include "client/windows/summary.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "client/windows/context.hpp"
#include "client/ui/widgets.hpp"
#include "client/editor/automation.hpp"
#include "client/editor/costing.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/units.hpp"
#include "client/drawings/moving_off.hpp"
#include "client/windows/cost.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/core/format.hpp"

namespace client::windows {

namespace {

constexpr std::string_view crew_hover = "Crew repair damage in the field: more hands, faster work. Each person adds mass.";

}  // namespace

SummaryView summary_view(const EditorState& editor, std::optional<double> price, std::optional<std::uint32_t> budget) {
  const Compiled& c = editor.compiled;
  const sim::Vehicle& v = c.vehicle;
  SummaryView view;
  view.head.push_back({"Lines / arcs", "", fmt::format("{} / {}", c.line_count, c.arc_count)});
  view.head.push_back({"Regions", "", fmt::format("{} ({} painted)", c.face_count, c.painted_faces)});
  view.head.push_back({"Mass", "Armour taken to be 2 m tall", units::mass_text(c.mass)});
  // The budget matters only when there is a price: without one the row is left out, and nothing is
  // judged against the budget.
  if (price) {
    std::string value = fmt::format("{} cr", sim::cost::thousands(*price));
    bool over = false;
    if (budget) {
      const auto [standing, is_over] = costing::standing(*price, budget);
      value = fmt::format("{} ({})", value, standing);
      over = is_over;
    }
    view.head.push_back({"Price", "What the design costs, its loadout included (the Cost window says what of)",
                         std::move(value), over});
  }

  const std::size_t engines = c.engine_count;
  // With no engine the power is forced to 0 whatever `power_kw` holds, and the plural covers 0 as
  // well: "0 engines", "1 engine", "2 engines".
  view.tail.push_back({"Engine power", "",
                       fmt::format("{} kW ({} engine{})", sim::fixed(engines == 0 ? 0.0 : c.power_kw, 0), engines,
                                   engines == 1 ? "" : "s")});
  if (!v.arms.empty() || !v.rails.empty()) {
    // `totals.second` is divided by 1000 to give kW, so 12000 reads as 12 kW.
    const auto totals = automation::machinery_totals(v);
    view.tail.push_back({"Arms and rails",
                         "Loader arms and rails: their mass is in the design's; they draw engine power only while "
                         "they move.",
                         fmt::format("{}, {} kW moving", units::mass_text(totals.first),
                                     sim::fixed(totals.second / 1000.0, 0))});
  }
  std::string ppt = "-";
  if (c.power_per_tonne) ppt = fmt::format("{} kW/t", sim::fixed(engines == 0 ? 0.0 : *c.power_per_tonne, 1));
  view.tail.push_back({"Power / weight", "", ppt});
  // The test is for a speed above 0, so zero, a negative number and NaN all show "-".
  view.tail.push_back(
      {"Top speed", "",
       c.top_speed_kmh > 0.0 ? fmt::format("{} km/h", sim::fixed(c.top_speed_kmh, 0)) : std::string("-")});
  view.tail.push_back({"Ground pressure", "",
                       c.ground_pressure ? fmt::format("{} kPa",
                                                       sim::fixed(*c.ground_pressure, 0)) : std::string("-")});
  view.tail.push_back({"Centre of mass", "",
                       c.centre ? fmt::format("{}, {} m", sim::fixed(c.centre->x, 2),
                                              sim::fixed(c.centre->y, 2)) : std::string("-")});

  view.cannot_move = moving_off::reasons(v);

  // The bins are read from the design itself, while the rows above come from its compiled form.
  for (const sim::ScrapBin& bin : editor.design.scrap_bins)
    view.scrap_capacity += bin.scrap_capacity();
  // Kept apart from the capacity: bins that hold 0 kg in all give a scrap limit of 0, but no bins
  // at all give 2000.
  view.has_bins = !editor.design.scrap_bins.empty();
  return view;
}

std::string scrap_hover(const SummaryView& view) {
  if (view.has_bins)
    return fmt::format("Scrap is what the crew repair with: this much fills the scrap bins, which hold {} kg. It "
                       "adds mass, kilogram for kilogram.",
                       sim::grouped(view.scrap_capacity, 0));
  return "Scrap is what the crew repair with. It adds mass, kilogram for kilogram. It needs a scrap bin (Fuel and "
         "ammunition): without one it is free, and in a match with a budget there is none.";
}

// Bins holding 350 kg give 350, bins holding 2600 give 2000. `set_scrap` knows only the 2000, so
// the bins' limit acts through the field.
double scrap_limit(const SummaryView& view) {
  return view.has_bins ? std::min(view.scrap_capacity, 2000.0) : 2000.0;
}

namespace {

bool summary_edit(EditorState& editor, sim::Blueprint next) {
  // Must come before `apply_edit`, while `editor.design` is still the design before the change.
  // Later edits of the same drag find it set and leave it, so it keeps the state the drag began
  // from.
  if (!editor.drag_start) editor.drag_start = editor.design;
  return editor.apply_edit(std::move(next));
}

}  // namespace

bool set_crew(EditorState& editor, int crew) {
  sim::Blueprint next = editor.design;
  // Clamped while still signed: -3 becomes 0, where a direct cast would wrap to a huge count that
  // clamps to 40.
  next.crew = static_cast<std::uint32_t>(std::clamp(crew, 0, 40));
  // Compared after clamping, so asking for 55 with 40 aboard changes nothing and starts no drag.
  if (next.crew == editor.design.crew) return false;
  return summary_edit(editor, std::move(next));
}

bool set_scrap(EditorState& editor, double kg) {
  sim::Blueprint next = editor.design;
  // Finiteness is tested first, so infinity gives 0 and not 2000; -5 gives 0 and 2600 gives 2000.
  next.scrap = std::isfinite(kg) ? std::min(std::max(kg, 0.0), 2000.0) : 0.0;
  if (next.scrap == editor.design.scrap) return false;
  return summary_edit(editor, std::move(next));
}

namespace {

namespace w = ui::widgets;

void summary_cell(const SummaryRow& row) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::TextUnformatted(row.label.c_str());
  if (!row.hover.empty()) w::tooltip(row.hover);
  ImGui::TableNextColumn();
  // A long value (the price with its standing) wraps in its column.
  w::coloured_text(row.value, row.red ? w::red : w::Colour{});
}

}  // namespace

void summary_body(Context& c) {
  std::optional<double> price;
  // The total is passed on only when a breakdown exists; otherwise `price` stays empty and the
  // grid has no price row.
  if (c.price.breakdown) price = c.price.total;
  const SummaryView view = summary_view(c.editor, price, budget_of(cost_target(c)));
  if (ImGui::BeginTable("summary_grid", 2)) {
    ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
    for (const SummaryRow& row : view.head) summary_cell(row);

    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted("Crew");
    w::tooltip(crew_hover);
    ImGui::TableNextColumn();
    // Limited before the cast, so a design with more than 40 shows 40 here; the design itself is
    // untouched until the field changes.
    int crew = static_cast<int>(std::min<std::uint32_t>(c.editor.design.crew, 40));
    // A width of -1 fills the column to its right edge. It holds for the next item only, so the
    // scrap field sets it again.
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::DragInt("##crew", &crew, 0.1f, 0, 40, "%d", ImGuiSliderFlags_AlwaysClamp)) set_crew(c.editor, crew);
    w::tooltip(crew_hover);

    const std::string hover = scrap_hover(view);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted("Scrap");
    w::tooltip(hover);
    ImGui::TableNextColumn();
    double scrap = c.editor.design.scrap;
    const double least = 0.0, most = scrap_limit(view);
    ImGui::SetNextItemWidth(-1.0f);
    if (w::drag_double("##scrap", scrap, 1.0f, &least, &most, "%.0f kg", ImGuiSliderFlags_AlwaysClamp))
      set_scrap(c.editor, scrap);
    w::tooltip(hover);

    for (const SummaryRow& row : view.tail) summary_cell(row);
    // Called only when `BeginTable` returned true, as ImGui requires.
    ImGui::EndTable();
  }
  // Outside the table's block, so the reasons are drawn even when the grid is not.
  for (const std::string& line : view.cannot_move) w::coloured_text(line, w::red);
}

}  // namespace client::windows
