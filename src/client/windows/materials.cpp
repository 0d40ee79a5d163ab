/*
 * Works out what each armour material is worth against steel and shows it as a paint list, a
 * details table and a comparison window. All numbers come from figures(); list_rows, details and
 * compare_rows turn them into text without drawing, and materials_body and compare_window draw
 * that text with ImGui. A material is known throughout by its index in the design's table, where 0
 * is the empty one, and the chosen index lives in the tools' paint_material. The body's button and
 * the comparison window share one flag, materials_compare.
 */
#include "client/windows/materials.hpp"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>
#include <imgui.h>

#include "client/windows/context.hpp"
#include "client/ui/widgets.hpp"
#include "sim/armour/material.hpp"
#include "sim/core/format.hpp"
#include "sim/core/minmax.hpp"
#include "sim/vehicle/price.hpp"

namespace client::windows::materials {

namespace {

// Steel's specific energy over its density: the protection per kilogram
// every other material is measured against.
constexpr double steel_energy = 4.5e9;
// 4.5e9 J/m³ divided by 7850 kg/m³, in J/kg. It is written out as a number, so it has to be
// changed together with steel_energy.
constexpr double steel_per_kg = 573248.4076433121;

// These lines explain the comparison's columns by name, so a column renamed in compare_header
// needs its new name here too.
const char* const compare_notes[] = {
    "Prices: credits per kilogram, and per litre of the region (density times price). Protection per cr: what a "
    "credit buys against steel's.",
    "Density: weight per volume.  Resistance: energy a shell spends pushing through it.",
    "Steel worth: steel that 100 mm of it equals.  Per tonne: protection for the same weight, in times steel.",
    "Glances: angle from square-on beyond which an AP shell bounces off.  Spall: share thrown inside when it breaks "
    "through.",
};

}  // namespace

Figures figures(const sim::Material& m) {
  Figures f;
  f.resistance = m.specific_energy / 1e9;
  // Thickness of steel with the same resistance as 100 mm of the material: 2.25e9 J/m³ gives 50
  // mm.
  f.steel_worth = m.specific_energy / steel_energy * 100.0;
  // A material of 2.25e9 J/m³ and 2700 kg/m³ has about 833,333 J/kg, so 1.45 times steel. Zero
  // density gives 0 instead of a division by zero.
  f.per_tonne = m.density > 0.0 ? (m.specific_energy / m.density) / steel_per_kg : 0.0;
  // A factor of 1 gives 68 degrees. A factor of 0, or a negative one counted as 0, would give 90
  // and is held at 89; from about 4.1 upwards the result stays at 0.
  f.glance = std::clamp(90.0 - 22.0 * std::max(m.ricochet_factor, 0.0), 0.0, 89.0);
  f.spall = m.spall_fraction * 100.0;
  // One square metre 0.01 m thick: 7850 kg/m³ gives 78.5 kg.
  f.plate = m.density * 0.01;
  // Prices are looked up by the material's name; one without a price counts as 5 credits per
  // kilogram.
  f.price_kg = sim::cost::material_price(m.name).value_or(5.0);
  // A litre is a thousandth of a cubic metre: 5 cr/kg at 7850 kg/m³ makes 39.25 cr.
  f.price_litre = f.price_kg * m.density / 1000.0;
  // A price of zero gives 0 here, not an infinite value.
  f.per_credit = f.price_kg > 0.0 ? f.per_tonne / f.price_kg : 0.0;
  return f;
}

// Row i is material i, with none skipped or sorted; materials_body relies on this when it passes
// the clicked row's number to pick().
std::vector<ListRow> list_rows(const sim::MaterialTable& table, std::size_t paint, bool painting) {
  std::vector<ListRow> out;
  for (std::size_t i = 0; i < table.materials.size(); ++i) {
    const sim::Material& m = table.materials[i];
    ListRow row{m.name, m.color, {}, painting && paint == i};
    if (i == 0) {
      // The empty material gets a fixed near-black swatch in place of its table colour, and a hint
      // in place of figures.
      row.colour = {18, 20, 24};
      row.hover = "Clears a region";
    } else {
      const Figures f = figures(m);
      row.hover = fmt::format("{} kg/m³   {} GJ/m³   {}", sim::fixed(m.density, 0), sim::fixed(f.resistance, 2),
                              fmt::format("{} cr/kg, {} cr/litre", sim::fixed(f.price_kg, 1),
                                          sim::fixed(f.price_litre, 2)));
    }
    out.push_back(std::move(row));
  }
  return out;
}

std::optional<Details> details(const sim::MaterialTable& table, std::size_t paint) {
  // With no materials there is not even an entry 0 to fall back on below.
  if (table.materials.empty()) return std::nullopt;
  const std::size_t i = paint < table.materials.size() ? paint : 0;
  const sim::Material& m = table.materials[i];
  Details d;
  d.name = m.name;
  // Open space has no figures worth showing, so the rows stay empty and the drawing code chooses
  // by whether open_space is set.
  if (paint == 0) {
    d.open_space = "Open space: clears a region.";
    return d;
  }
  const Figures f = figures(m);
  d.rows = {
      {"Density", fmt::format("{} kg/m³", sim::fixed(m.density, 0))},
      {"Resistance", fmt::format("{} GJ/m³", sim::fixed(f.resistance, 2))},
      {"Worth", fmt::format("{} mm of steel per 100 mm", sim::fixed(f.steel_worth, 0))},
      {"Per tonne", fmt::format("{} x steel", sim::fixed(f.per_tonne, 2))},
      {"Glancing", fmt::format("AP shell glances beyond {}°", sim::fixed(f.glance, 0))},
      {"Spall", fmt::format("{}% thrown inside", sim::fixed(f.spall, 0))},
      {"Plate weight", fmt::format("{} kg/m² per 10 mm", sim::fixed(f.plate, 1))},
      {"Price", fmt::format("{} cr/kg, {} cr/litre", sim::fixed(f.price_kg, 1), sim::fixed(f.price_litre, 2))},
  };
  return d;
}

std::array<std::string, 10> compare_header() {
  return {"Material", "Density", "Resistance", "Steel worth", "Per tonne",
          "Glances",  "Spall",   "cr/kg",      "cr/litre",    "Protection per cr"};
}

std::vector<std::pair<std::array<std::uint8_t, 3>, std::array<std::string, 10>>> compare_rows(
    const sim::MaterialTable& table) {
  std::vector<std::pair<std::array<std::uint8_t, 3>, std::array<std::string, 10>>> out;
  // Starting at 1 leaves out the empty material, so the first row is material 1; an empty table
  // gives no rows.
  for (std::size_t i = 1; i < table.materials.size(); ++i) {
    const sim::Material& m = table.materials[i];
    const Figures f = figures(m);
    // The cells stand in the order of compare_header. Both are arrays of ten, and a cell left out
    // at the end would become an empty text without a compile error.
    out.push_back({m.color,
                   {m.name, fmt::format("{} kg/m³", sim::fixed(m.density, 0)),
                    fmt::format("{} GJ/m³", sim::fixed(f.resistance, 2)),
                    fmt::format("{} mm", sim::fixed(f.steel_worth, 0)), fmt::format("{} x", sim::fixed(f.per_tonne, 2)),
                    fmt::format("{}°", sim::fixed(f.glance, 0)), fmt::format("{}%", sim::fixed(f.spall, 0)),
                    sim::fixed(f.price_kg, 1), sim::fixed(f.price_litre, 2),
                    fmt::format("{} x", sim::fixed(f.per_credit, 2))}});
  }
  return out;
}

void pick(Context& c, std::size_t index) {
  pick_tool(c, Tool::Paint);
  // The id is made from 16 bits, so the index must be below 65536; a larger one would wrap round
  // to another material.
  c.tools.paint_material = sim::MaterialId(static_cast<std::uint16_t>(index));
}

// ---- Drawing ---------------------------------------------------------------------------

namespace {

// A 16-point square of the colour, outlined in grey.
void material_swatch(std::array<std::uint8_t, 3> c) {
  // The position is read before Dummy, which moves the cursor on. Dummy is what reserves the room,
  // since shapes put in the draw list take up none in the layout.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(16.0f, 16.0f));
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 to(at.x + 16.0f, at.y + 16.0f);
  draw->AddRectFilled(at, to, IM_COL32(c[0], c[1], c[2], 255), 2.0f);
  draw->AddRect(at, to, IM_COL32(110, 110, 110, 255), 2.0f, 0, 1.0f);
}

}  // namespace

void materials_body(Context& c) {
  const sim::MaterialTable& table = c.editor.design.materials;
  const std::size_t paint = c.tools.paint_material.value;
  const std::vector<ListRow> rows = list_rows(table, paint, c.tool == Tool::Paint);
  // The click is kept until the loop is over, so all rows of a frame show the same selection and
  // the new mark appears in the next one.
  std::optional<std::size_t> clicked;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The row number keeps ImGui's ids apart even when two materials share a name.
    ImGui::PushID(static_cast<int>(i));
    material_swatch(rows[i].colour);
    ImGui::SameLine();
    if (ImGui::Selectable(rows[i].name.c_str(), rows[i].selected)) clicked = i;
    ui::widgets::tooltip(rows[i].hover);
    ImGui::PopID();
  }
  if (clicked) pick(c, *clicked);
  ui::widgets::weak_text("Click a material, then click closed regions on the canvas to fill them.");
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  // Reads the paint material afresh, so the details already follow a click made in this frame,
  // unlike the list above.
  if (const auto d = details(table, c.tools.paint_material.value)) {
    if (d->open_space) {
      ui::widgets::weak_text(*d->open_space);
    } else {
      ui::widgets::strong_text(d->name, c.faces.strong);
      if (ImGui::BeginTable("##material_details", 2)) {
        float label_width = 0.0f;
        // The label column is as wide as its longest label plus 4 points; the value column takes
        // the rest and wraps its text.
        for (const auto& row : d->rows) label_width = std::max(label_width, ImGui::CalcTextSize(row.first.c_str()).x);
        ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed, label_width + 4.0f);
        ImGui::TableSetupColumn("##value", ImGuiTableColumnFlags_WidthStretch);
        for (const auto& [label, value] : d->rows) {
          ImGui::TableNextRow();
          ImGui::TableNextColumn();
          ImGui::TextUnformatted(label.c_str());
          ImGui::TableNextColumn();
          ui::widgets::wrapped_text(value);
        }
        ImGui::EndTable();
      }
    }
  }
  if (ImGui::Button("Compare all")) c.own.materials_compare = true;
  ui::widgets::tooltip("A table of every material side by side");
}

void compare_window(Context& c) {
  // The window exists only while the flag is set; the button in materials_body sets it.
  if (!c.own.materials_compare) return;
  // The table as this frame began: a change made inside it shows next frame.
  const sim::MaterialTable table = c.editor.design.materials;
  const auto rows = compare_rows(table);
  const auto header = compare_header();
  // Applies only when the window first appears, so it stays where the user drags it. It starts 40
  // points inside the canvas corner, or at (60, 60) while the canvas has no proper area.
  ImGui::SetNextWindowPos(ImVec2(c.canvas.proper() ? c.canvas.x0 + 40.0f : 60.0f,
                                 c.canvas.proper() ? c.canvas.y0 + 40.0f : 60.0f),
                          ImGuiCond_FirstUseEver);
  bool open = true;
  if (ImGui::Begin("Armour materials", &open, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(7.0f, 2.0f));
    // Eleven columns: the swatch and the ten texts. A new column must be added here as well as in
    // the two arrays.
    if (ImGui::BeginTable("##materials_compare", 11, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
      ImGui::TableNextRow();
      // An empty heading cell above the swatches, which keeps each title over its own column.
      ImGui::TableNextColumn();
      for (const std::string& h : header) {
        ImGui::TableNextColumn();
        ui::widgets::strong_text(h, c.faces.strong);
      }
      for (const auto& [colour, cells] : rows) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        material_swatch(colour);
        for (const std::string& cell : cells) {
          ImGui::TableNextColumn();
          ImGui::TextUnformatted(cell.c_str());
        }
      }
      ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    for (const char* note : compare_notes) ui::widgets::weak_text(note);
  }
  // ImGui wants End after every Begin, even one that returned false for a collapsed window,
  // whereas EndTable belongs only to a BeginTable that returned true.
  ImGui::End();
  // ImGui clears `open` when the close button is clicked; passing that on to the flag keeps the
  // window shut from the next frame.
  if (!open) c.own.materials_compare = false;
}

}  // namespace client::windows::materials
