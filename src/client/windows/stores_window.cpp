// The "Fuel and ammunition" window drawn: the summary, the four store
// sections, the rack list with the selected rack's loadout, and the
// after-hit row of the firing range's side panel.
#include <algorithm>
#include <numeric>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "client/rounds/ammo.hpp"
#include "client/rounds/icon.hpp"
#include "client/windows/context.hpp"
#include "client/ui/widgets.hpp"
#include "client/drawings/aftermath.hpp"
#include "client/editor/costing.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/rack_fix.hpp"
#include "client/editor/units.hpp"
#include "client/windows/cost.hpp"
#include "client/windows/engines.hpp"
#include "client/windows/fix_search.hpp"
#include "client/windows/problems_window.hpp"
#include "client/windows/shared.hpp"
#include "client/windows/stores.hpp"
#include "sim/core/format.hpp"
#include "sim/world/world.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client::windows::stores {

namespace {

namespace widgets = ui::widgets;

// The text colour of the small price line under each loadout row.
constexpr widgets::Colour stores_grey{165, 165, 165};

// ImGui takes channels from 0 to 1, so the 8-bit ones are divided by 255; `a` is in that range
// already.
ImVec4 stores_colour(widgets::Colour c, float a = 1.0f) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, a); }

// Draws one row and tells whether it was clicked in this frame. The pushed id keeps rows with the
// same text apart, since ImGui would otherwise give two stores of one name the same identity. The
// colour is popped under the same test that pushed it, or the style stack would go out of balance.
bool stores_list_row(const StoreRow& row, int id) {
  ImGui::PushID(id);
  if (row.faulty) ImGui::PushStyleColor(ImGuiCol_Text, stores_colour(widgets::red));
  const bool clicked = ImGui::Selectable(row.text.c_str(), row.selected);
  if (row.faulty) ImGui::PopStyleColor();
  ImGui::PopID();
  return clicked;
}

// Lists the stores of one kind and selects the one clicked. The callers pass bases of 100, 200,
// 300 and 400, so a tank and a rack with the same name and index still get different ids. The rows
// are a copy made before the loop, so a click shows as the highlight from the next frame on.
void stores_rows(Context& c, StoreKind kind, int base) {
  const auto rows = store_rows(c.editor, kind);
  // Looked up by the number of the `StoreKind`, so the entries have to stand in the order of that
  // enum.
  static constexpr Picked::Kind picks[] = {Picked::Kind::Tank, Picked::Kind::Rack, Picked::Kind::MedBay,
                                           Picked::Kind::ScrapBin};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool row_clicked = stores_list_row(rows[i], base + static_cast<int>(i));
    if (row_clicked) {
      c.editor.select_picked(Picked::of(picks[static_cast<std::size_t>(kind)], i));
      c.tools.clear_pending();
    }
  }
}

// A selectable only as wide as its label; with a width of 0 it would take the whole line and leave
// no room for Delete beside it. The part after ## is not shown but counts towards the id, and so
// does the label, so the id changes when the label does.
bool stores_selectable(const char* label, const char* id, bool selected) {
  const std::string full = fmt::format("{}##{}", label, id);
  return ImGui::Selectable(full.c_str(), selected, 0, ImVec2(ImGui::CalcTextSize(label).x, 0.0f));
}

// Shows the pending state in its own label and highlight. The click goes to `toggle_add`, which
// flips the placement, so a second click calls it off.
void add_button(Context& c, StoreKind kind) {
  const bool pending = c.tools.placing_store == kind;
  const std::string label = pending ? std::string("Click the canvas...") : fmt::format("Add {}", store_word(kind));
  if (stores_selectable(label.c_str(), fmt::format("add{}", static_cast<int>(kind)).c_str(), pending))
    toggle_add(c, kind);
  widgets::tooltip(fmt::format("Then click where the {} goes", store_word(kind)));
}

// Has to be called straight after the item it should sit beside, because it measures from the last
// item's rectangle.
void delete_button(Context& c, StoreKind kind) {
  // Beside the item before it, or below it when the window is too narrow for both.
  const float width = ImGui::CalcTextSize("Delete").x + 2.0f * ImGui::GetStyle().FramePadding.x;
  // The content region's edge is relative to the window, while item rectangles are in screen
  // coordinates, so the window's position is added before the two are compared.
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  // With the last item ending at 200, a spacing of 8 and a button 50 wide, Delete stays on the
  // line when the right edge is at 258 or beyond.
  if (ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width <= right) ImGui::SameLine();
  // Read once before the button, so that BeginDisabled and the click below go by the same answer.
  // The status keeps its old text when `delete_store` returns none.
  const bool picked = picked_store(c.editor, kind).has_value();
  ImGui::BeginDisabled(!picked);
  if (ImGui::Button(fmt::format("Delete##store{}", static_cast<int>(kind)).c_str()))
    if (const auto s = delete_store(c.editor, kind)) c.status = *s;
  ImGui::EndDisabled();
}

bool stores_drag(const char* id, double& v, float speed, double lo, double hi, std::string_view suffix, int most) {
  return widgets::drag_number(id, v, speed, lo, hi, suffix, most);
}

// The name, position, angle and size rows of a store; true when one changed.
bool place_fields(StorePlace& s, const char* id) {
  // ImGui returns false when the table is clipped out of view. EndTable must not be called then,
  // and no field can have changed.
  if (!ImGui::BeginTable(id, 2)) return false;
  ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed, 84.0f);
  ImGui::TableSetupColumn("##value", ImGuiTableColumnFlags_WidthStretch);
  bool changed = false;
  ui::widgets::grid_label("Name");
  ImGui::SetNextItemWidth(140.0f);
  // `|=` evaluates its right side even when `changed` is already true. A short-circuiting `||`
  // would leave out the fields below the changed one for that frame.
  changed |= ImGui::InputText("##store_name", &s.name);
  ui::widgets::grid_label("Position x");
  changed |= stores_drag("##store_x", s.pos.x, 0.01f, 0, 0, " m", 3);
  ui::widgets::grid_label("Position y");
  changed |= stores_drag("##store_y", s.pos.y, 0.01f, 0, 0, " m", 3);
  ui::widgets::grid_label("Angle");
  changed |= stores_drag("##store_angle", s.degrees, 0.5f, 0, 0, "°", 2);
  ui::widgets::grid_label("Length");
  changed |= stores_drag("##store_length", s.length, 0.01f, 0.05, 10.0, " m", 3);
  ui::widgets::grid_label("Width");
  changed |= stores_drag("##store_width", s.width, 0.01f, 0.05, 10.0, " m", 3);
  ImGui::EndTable();
  return changed;
}

// The size panel's lines and the grid of the picked store; its edit goes
// in. False when the store has no place to show (a bin on a turret that is
// gone), and so no grid.
bool store_grid(Context& c, StoreKind kind, std::size_t i) {
  engines::size_panel_lines(c.editor);
  // A fresh copy of the stored values in each frame. The fields edit this copy, and the design
  // sees the result only through `edit_store`, which also deals with the carrier and the mirror
  // twin.
  auto place = store_place(c.editor.design, kind, i);
  if (!place) return false;
  if (place_fields(*place, fmt::format("##store_fields{}", static_cast<int>(kind)).c_str()))
    edit_store(c.editor, kind, i, *place);
  return true;
}

// Works the figures out anew in each frame from the design and its compiled vehicle. The guns,
// notes and rounds by name are drawn outside the table's `if`, so they appear even when the table
// itself is clipped.
void summary_section(Context& c) {
  const EditorState& e = c.editor;
  const Summary s = summary(e.design, e.compiled.vehicle);
  if (ImGui::BeginTable("##stores_summary", 2)) {
    ImGui::TableSetupColumn("##k", ImGuiTableColumnFlags_WidthFixed, 84.0f);
    ImGui::TableSetupColumn("##v", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted("Fuel");
    ImGui::TableNextColumn();
    if (s.fuel) widgets::wrapped_text(*s.fuel);
    else widgets::coloured_text("unlimited (no tank)", widgets::amber);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted("Endurance");
    widgets::tooltip("How long the fuel lasts with the engines at full power the whole time");
    ImGui::TableNextColumn();
    if (s.endurance_finite) widgets::wrapped_text(s.endurance);
    else widgets::weak_text(s.endurance);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted("Rounds");
    ImGui::TableNextColumn();
    if (s.rounds) widgets::wrapped_text(*s.rounds);
    else widgets::coloured_text("unlimited (no rack)", widgets::amber);
    ImGui::EndTable();
  }
  for (const Summary::GunLine& g : s.guns) {
    if (g.amber) widgets::coloured_text(g.text, widgets::amber);
    else widgets::wrapped_text(g.text);
  }
  for (const std::string& n : s.notes) widgets::coloured_text(n, widgets::amber);
  // Leaves before the style variable is pushed, so the push and the pop below stay paired.
  if (s.by_name.empty()) return;
  // Entries 4 points apart, each followed by three spaces: the spaces are
  // the gap to the next entry, so an entry ends a line without them.
  const float gap = 4.0f + ImGui::CalcTextSize("   ").x;
  // Only the horizontal spacing is replaced; the vertical one is passed through as it was.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(gap, ImGui::GetStyle().ItemSpacing.y));
  widgets::FlowRow row;
  for (const auto& [name, count] : s.by_name) {
    const std::string label = rounds_entry(name, count);
    // A name that resolves to no design is still listed, as text without an icon.
    const auto design = e.design.resolve_design(name);
    // The row is told the entry's whole width before any of it is drawn. The 18 is the icon's 14
    // plus the gap of 4 after it: a label 100 wide with an icon asks for 118.
    row.place((design ? 18.0f : 0.0f) + ImGui::CalcTextSize(label.c_str()).x);
    if (design) {
      const ImVec2 at = ImGui::GetCursorScreenPos();
      painter::ImGuiPainter p(*ImGui::GetWindowDrawList());
      ammo::paint_icon(p, {at.x, at.y + 1}, {at.x + 14, at.y + 15}, *design);
      // The icon goes straight into the draw list, which does not move ImGui's cursor. The dummy
      // item takes up its space, so the label lands beside the icon and not on top of it.
      ImGui::Dummy({14, 14});
      // The gap of 4 is given outright, because the pushed item spacing would put the wide gap
      // between entries here too.
      ImGui::SameLine(0.0f, 4.0f);
    }
    ImGui::TextUnformatted(label.c_str());
  }
  ImGui::PopStyleVar();
}

// Draws the tank list, its buttons, and the fields of the picked tank with the figures that follow
// from its capacity.
void tank_section(Context& c) {
  ImGui::Dummy({0, 6});
  widgets::strong_text("Fuel tanks", c.faces.strong);
  stores_rows(c, StoreKind::Tank, 100);
  add_button(c, StoreKind::Tank);
  delete_button(c, StoreKind::Tank);
  if (c.tools.placing_store == StoreKind::Tank)
    widgets::weak_text("Click on the canvas to place the tank (inside the hull, clear of armour and engines). Esc cancels.");
  const auto i = picked_store(c.editor, StoreKind::Tank);
  if (!i) return;
  store_grid(c, StoreKind::Tank, *i);
  // Checked again because the grid above may have changed the design. The reference below is taken
  // after that edit, so the capacity shown already follows the new size.
  if (*i >= c.editor.design.tanks.size()) return;
  const sim::FuelTank& t = c.editor.design.tanks[*i];
  const double l = t.fuel_capacity();
  // The empty tank weighs 0.12 kg for each litre it can hold plus 15 kg, and the fuel 0.84 kg a
  // litre. A tank of 500 L is 75 kg empty and 75 + 420 = 495 kg full.
  widgets::weak_text(fmt::format("Holds {} L of diesel. Mass {} empty, {} full.", sim::grouped(l, 0),
                                 units::mass_text(0.12 * l + 15.0), units::mass_text(0.84 * l + 0.12 * l + 15.0)));
  widgets::weak_text("Burns if a hit sets it alight; leaks through its holes until repaired.");
}

// The fixes offered for line `shell` of rack i.
std::vector<RackFix> line_fixes(const EditorState& e, const RackFixes* fixes, std::size_t rack, std::string_view shell) {
  // `fixes->problems` runs in step with the vehicle's issues: entry k holds the fixes for issue k.
  // The matching fixes come out in the order of the issues.
  std::vector<RackFix> out;
  const std::vector<sim::Issue>& issues = e.compiled.vehicle.issues;
  // A null `fixes` ends the loop at once and gives an empty list. The second bound covers fixes
  // known for fewer problems than there are issues.
  for (std::size_t k = 0; k < issues.size() && fixes && k < fixes->problems.size(); ++k) {
    const auto* s = std::get_if<sim::Subject::Rack>(&issues[k].subject.value);
    if (!s || s->index != rack) continue;
    for (const RackFix& f : fixes->problems[k]) {
      // Points at the round the fix is about, whichever of the five kinds it is. A fix of another
      // kind leaves it null and is left out, since it cannot be tied to a load line.
      const std::string* round = nullptr;
      if (const auto* g = std::get_if<RackFix::Grow>(&f.value)) round = &g->shell;
      else if (const auto* t = std::get_if<RackFix::TakeOut>(&f.value)) round = &t->shell;
      else if (const auto* m = std::get_if<RackFix::Move>(&f.value)) round = &m->shell;
      else if (const auto* p = std::get_if<RackFix::Stow>(&f.value)) round = &p->shell;
      else if (const auto* r = std::get_if<RackFix::Resize>(&f.value)) round = &r->resize.shell;
      if (round && *round == shell) out.push_back(f);
    }
  }
  return out;
}

// Names of up to 11 characters come back whole; longer ones keep their first 10 and gain an
// ellipsis, so the result is at most 11 characters. "7.92 mm ball" has 12 and becomes "7.92 mm
// ba…".
std::string short_name(const std::string& name) {
  // Counted in characters, not bytes.
  std::size_t chars = 0, cut = 0;
  // In UTF-8 a byte of the form 10xxxxxx continues a character, so only the other bytes are
  // counted. Cutting at a plain byte count could split a character in two.
  for (std::size_t b = 0; b < name.size(); ++b)
    if ((static_cast<unsigned char>(name[b]) & 0xC0) != 0x80) {
      // The byte offset where the eleventh character starts, which is where the first ten end. For
      // a name of exactly 11 characters it is set but not used.
      if (chars == 10) cut = b;
      ++chars;
    }
  return chars > 11 ? name.substr(0, cut) + "…" : name;
}

// The colour of a round's share in the fill bar, by the kind of its warhead. A round the design
// cannot resolve stays grey.
painter::Rgba load_segment_colour(const EditorState& e, std::string_view shell) {
  const auto s = e.design.resolve_shell(shell);
  widgets::Colour c{160, 160, 160};
  if (s) {
    static constexpr widgets::Colour kinds[] = {{168, 178, 192}, {196, 190, 70}, {90, 196, 220}, {186, 128, 226}};
    // The index is the warhead variant's alternative, so the four colours above have to follow the
    // order of those alternatives. The bound keeps the grey for an index past the table.
    const std::size_t k = s->warhead.value.index();
    if (k < 4) c = kinds[k];
  }
  // Takes each channel down to 85 %, so 160 becomes 136. The alpha of 217 is 85 % of 255 as well.
  const auto dim = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * 0.85)); };
  return painter::Rgba{dim(c.r), dim(c.g), dim(c.b), 217};
}

// Draws the rack as a bar at most 260 wide, with one coloured stretch for each load line in the
// order of the rows, then the border and the text on top.
void fill_bar(const EditorState& e, const RackFigures& f) {
  const float w = std::min(ImGui::GetContentRegionAvail().x, 260.0f), h = 16.0f;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  painter::ImGuiPainter p(draw);
  p.fill_rect({at.x, at.y}, {at.x + w, at.y + h}, 3.0f, painter::Rgba{45, 45, 45, 255});
  float x = at.x;
  for (const RackRow& r : f.rows) {
    // The share is capped at 1, so an infinite or oversized one still gives a finite width.
    const float seg = static_cast<float>(std::min(r.share, 1.0)) * w;
    // Written as `!(seg > 0)` so that a share that is not a number is skipped along with zero.
    // Once the bar is full, the remaining rows draw nothing.
    if (!(seg > 0.0f) || x >= at.x + w) continue;
    // Cuts the stretch at the bar's end. In a bar 260 wide, shares of 0.7 and 0.5 take 182 and
    // then only 78 of the 130 asked for.
    const float end = std::min(x + seg, at.x + w);
    p.fill_rect({x, at.y}, {end, at.y + h}, 2.0f, load_segment_colour(e, r.shell));
    x = end;
  }
  // The small margin keeps a rack filled exactly to the brim from turning red when the sum of its
  // shares comes out a hair above 1. An infinite fill is red too.
  const painter::Rgba edge = f.fill > 1.000000001 ? painter::Rgba{255, 100, 100, 255} : painter::Rgba{110, 110, 110, 255};
  p.rect({at.x, at.y}, {at.x + w, at.y + h}, 3.0f, painter::Stroke{1.0f, edge});
  const std::string text = fill_text(f);
  const painter::Point size = p.text_size(11.0f, text);
  p.text({at.x + (w - size.x) / 2, at.y + (h - size.y) / 2}, painter::Anchor{}, 11.0f,
         painter::Rgba{255, 255, 255, 255}, text);
  ImGui::Dummy({w, h});
}

// Measures the money left in rounds of the rack's first load line. Says nothing without a budget,
// for an empty rack, or when that first round does not resolve.
void budget_line(Context& c, const sim::AmmoRack& rack) {
  const auto budget = budget_of(cost_target(c));
  if (!budget || rack.load.empty()) return;
  const auto design = c.editor.design.resolve_design(rack.load.front().shell);
  if (!design) return;
  // The total is rounded to whole credits before the subtraction. With a budget of 50,000 and a
  // total of 48,250.4 there are 1,750 left, and at 120 a round that gives 14 more.
  const double left = static_cast<double>(*budget) - std::round(c.price.total);
  const double each = ammo::round_price_of(*design, true).total;
  const std::string of = sim::cost::budget_text(*budget);
  // Exactly nothing left is not over budget and reads as room for 0 more. The test on `each` below
  // keeps a free round from being divided by.
  if (left < 0.0) widgets::coloured_text(fmt::format("{} cr over {}.", sim::cost::thousands(-left), of), widgets::red);
  else if (each > 0.0)
    widgets::weak_text(fmt::format("{} cr left under {}: room in the budget for {} more {} (if there is room in a "
                                   "rack).",
                                   sim::cost::thousands(left), of, sim::fixed(std::floor(left / each), 0),
                                   design->name));
}

// The loadout's two lists, by ids of their own.
ImGuiID loadout_list_id(bool fill) { return ImHashStr(fill ? "##loadout_fill_with" : "##loadout_add_round"); }

// Draws the picked rack's loadout from figures taken at the start. The widgets only note what they
// want in `request`, and `load_request` carries it out after everything is drawn, so the rows,
// choices and offers stay in step with the design throughout the frame. The buttons that apply a
// fix are the exception: they change the design on the spot, and the function then returns. If two
// widgets ask in one frame, the later one counts.
void loadout_editor(Context& c, std::size_t i) {
  EditorState& e = c.editor;
  const auto figures = rack_figures(e.design, e.compiled.vehicle, i);
  // None means the index is past the racks, so this test also guards the indexing in the next
  // line.
  if (!figures) return;
  const sim::AmmoRack rack = e.design.racks[i];
  const std::vector<RoundChoice> choices = round_choices(e.design, e.compiled.vehicle);
  widgets::strong_text("Loadout", c.faces.strong);
  if (figures->autoloader) {
    widgets::coloured_text("An autoloader rack: half the rounds of a hand-served rack this size: the mechanism that "
                           "presents the rounds takes the room.",
                           widgets::amber);
    widgets::tooltip("An autoloader draws from this rack (it turns with the gun, within 1.5 m of its breech), so it "
                     "holds 50 % of the rounds a rack this size holds served by hand.");
  }
  fill_bar(e, *figures);
  widgets::weak_text(fmt::format("Mass {} empty, {} loaded.", units::mass_text(figures->empty_mass),
                                 units::mass_text(figures->loaded_mass)));
  // Written from the root namespace because a plain `stores::` in here would mean this namespace,
  // client::windows::stores.
  const auto twin = ::client::stores::store_twin(e.design, StoreKind::Rack, i);
  if (e.symmetry && twin) widgets::weak_text("Symmetry: its mirror rack is loaded the same.");
  std::optional<LoadRequest> request;
  const auto label_of = [](const RoundChoice& choice) {
    return choice.fired ? choice.name : fmt::format("{} (no gun fires it)", choice.name);
  };
  // The rows' boxes line up: the round's as wide as the longest shortened
  // name needs (at least 90 points), the count's as the largest count.
  const ImGuiStyle& style = ImGui::GetStyle();
  float round_width = 90.0f, count_width = 0.0f;
  // The top of a row's count drag: the larger of what is loaded and what the rack would hold
  // alone. An overfull row with 60 loaded and room for 56 gets 60, so the clamp does not cut its
  // rounds unasked. The 1 keeps the range from shrinking to nothing, and the cap of 2^30 keeps the
  // value within an int.
  const auto count_top = [](const RackRow& r) {
    return static_cast<int>(std::min<std::uint32_t>(std::max({r.count, r.alone.value_or(0), 1u}), 1u << 30));
  };
  for (const RackRow& r : figures->rows) {
    const float name = ImGui::CalcTextSize(short_name(r.shell).c_str()).x;
    // The combo box needs its text, the padding and the square arrow button, which is as wide as a
    // frame is high.
    round_width = std::max(round_width, std::ceil(name + 1.0f) + style.FramePadding.x + ImGui::GetFrameHeight());
    count_width = std::max(count_width, ImGui::CalcTextSize(std::to_string(count_top(r)).c_str()).x);
  }
  // A count 21 wide with a padding of 4 on each side gives 21 + 8 + 12 = 41. The result stays
  // between 36 and 60, whatever the largest count is.
  count_width = std::clamp(std::ceil(count_width) + 2.0f * style.FramePadding.x + 12.0f, 36.0f, 60.0f);
  // The rounds' true credits, row by row and in all, shown so that the rows
  // add up to the rack's rounds, and those and the shelving to the rack.
  std::vector<double> row_prices;
  // Gives one price for each row in the same order, so that index j below means the same row in
  // both lists. A round that does not resolve counts as 0.
  for (const RackRow& r : figures->rows) {
    const auto design = e.design.resolve_design(r.shell);
    row_prices.push_back(design ? ammo::round_price_of(*design, true).total * r.count : 0.0);
  }
  const double rounds_total = std::accumulate(row_prices.begin(), row_prices.end(), 0.0);
  const double shelving = figures->shelving_price;
  // The rack's credits as the Cost window shows its items and the canvas
  // its price; the shelving and the rounds shown add up to them.
  const auto rack_price = c.price.breakdown
                              ? costing::part_price(e, c.price.breakdown->items, Picked::of(Picked::Kind::Rack, i))
                              : std::nullopt;
  // False without a price breakdown, or when the breakdown has no price for this rack.
  const bool rack_line = rack_price.has_value();
  // The order matters: part 0 is the shelving and part 1 the rounds wherever `rack_shown` is read
  // below. With 100.4 and 250.4 the total of 350.8 shows as 351, while rounding each part by
  // itself would give 100 + 250 = 350.
  const double rack_parts[] = {shelving, rounds_total};
  // Credits round half away from zero (`thousands`): the totals are given
  // rounded so, and the parts follow them.
  const auto rack_shown = rack_line ? sim::parts_of_total(rack_parts, rack_price->second, 0) : std::nullopt;
  // The rows are fitted to the rounds figure of the rack's line when there is one, and otherwise
  // to their own rounded sum.
  const auto rows_shown = sim::parts_of_total(
      row_prices, rack_shown ? static_cast<double>(rack_shown->parts[1]) : std::round(rounds_total), 0);
  // Falls back to rounding the price by itself when no fitted parts are to be had.
  const auto credits = [](const std::optional<sim::PartsOfTotal>& shown, std::size_t k, double price) {
    return shown ? sim::grouped(shown->parts[k]) : sim::cost::thousands(price);
  };
  for (std::size_t j = 0; j < figures->rows.size(); ++j) {
    const RackRow& r = figures->rows[j];
    // Rack and row together make the id, so row 3 of rack 2 is 2003. The widgets below have the
    // same labels in each row, and a drag or an open list must not pass to another row or rack.
    ImGui::PushID(static_cast<int>(i * 1000 + j));
    const auto design = e.design.resolve_design(r.shell);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    if (design) {
      painter::ImGuiPainter p(*ImGui::GetWindowDrawList());
      ammo::paint_icon(p, {at.x, at.y + 2}, {at.x + 16, at.y + 18}, *design);
      ImGui::Dummy({16, 16});
    } else {
      widgets::coloured_text("?", widgets::red);
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(round_width);
    // Applies to the next window opened, which is the combo's list: any width, at most 400 high,
    // then it scrolls.
    ImGui::SetNextWindowSizeConstraints({0, 0}, {FLT_MAX, 400.0f});
    if (ImGui::BeginCombo("##round", short_name(r.shell).c_str())) {
      for (std::size_t k = 0; k < choices.size(); ++k) {
        ImGui::PushID(static_cast<int>(k));
        // Picking the round the row already has makes no request, so it does not cost a step that
        // changes nothing.
        if (ImGui::Selectable(label_of(choices[k]).c_str(), choices[k].name == r.shell) && choices[k].name != r.shell)
          request = LoadRequest{LoadRequest::Round{j, choices[k].name}};
        ImGui::PopID();
      }
      ImGui::EndCombo();
    } else {
      // Shown only while the list is closed. It gives the full name, since the box may show a
      // shortened one.
      widgets::tooltip(r.shell);
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(count_width);
    // ImGui drags an int while the count is unsigned, so the value is capped before the cast.
    int count = static_cast<int>(std::min<std::uint32_t>(r.count, 1u << 30));
    const int top = count_top(r);
    // A speed of 0.2 means five pixels of mouse travel for each round. The comparison with
    // `r.count` drops a report that leaves the count as it was.
    if (ImGui::DragInt("##count", &count, 0.2f, 0, top, "%d", ImGuiSliderFlags_AlwaysClamp) &&
        static_cast<std::uint32_t>(count) != r.count)
      request = LoadRequest{LoadRequest::Count{j, static_cast<std::uint32_t>(std::max(count, 0))}};
    widgets::tooltip(fmt::format("Rounds of {}", r.shell));
    ImGui::SameLine();
    // The red /0 in the other branch stands for two cases: a round the design no longer knows,
    // which has no figure, and one that does not fit the rack at all, whose figure is 0.
    if (r.alone && *r.alone != 0) {
      widgets::weak_text(fmt::format("/{}", *r.alone));
      widgets::tooltip(fmt::format("The rack would hold {} of these alone", *r.alone));
    } else {
      ImGui::PushStyleColor(ImGuiCol_Text, stores_colour(widgets::red));
      ImGui::TextUnformatted("/0");
      ImGui::PopStyleColor();
    }
    ImGui::SameLine();
    if (ImGui::SmallButton("x")) request = LoadRequest{LoadRequest::TakeOut{j}};
    widgets::tooltip("Take this row out");
    if (design) {
      const double each = ammo::round_price_of(*design, true).total;
      ImGui::PushStyleColor(ImGuiCol_Text, stores_colour(stores_grey));
      // The scale is relative to the current font size, so the line comes out 12 high: with a font
      // of 16 it is 0.75. It is set back to 1 right after, or the rest of the window would shrink
      // too.
      ImGui::SetWindowFontScale(12.0f / ImGui::GetFontSize());
      ImGui::TextUnformatted(fmt::format("      {} a round, {} cr for {}", ammo::cr_text(each),
                                         credits(rows_shown, j, row_prices[j]), r.count)
                                 .c_str());
      ImGui::SetWindowFontScale(1.0f);
      ImGui::PopStyleColor();
    }
    // Decides the colour of the note: amber when the round can lie in this rack, red when it
    // cannot or is unknown.
    const bool fits = r.alone && *r.alone != 0;
    if (r.note) widgets::coloured_text(fmt::format("   {}", *r.note), fits ? widgets::amber : widgets::red);
    // Only for a known round that does not fit. One without a figure has no size to look for a fix
    // by.
    if (r.alone && *r.alone == 0) {
      // The offers known so far; the Problems window says when more are coming.
      const KnownOffers known = c.own.fix_search.offers(e);
      const std::vector<RackFix> offers = line_fixes(e, known.fixes.get(), i, r.shell);
      if (!offers.empty()) {
        ImGui::Indent(12.0f);
        widgets::FlowRow row;
        const bool applied = rack_fix_buttons(c, offers, row);
        ImGui::Unindent(12.0f);
        // The design has just changed, so the figures, rows and prices taken above no longer
        // describe it. The rest is left to the next frame, along with any request noted by an
        // earlier row. The id is popped first to keep ImGui's stack balanced.
        if (applied) {
          ImGui::PopID();
          return;
        }
      }
    }
    ImGui::PopID();
  }
  if (figures->rows.empty()) widgets::coloured_text("Empty: add rounds, or fill it with one kind.", widgets::amber);
  if (rack_line) {
    // Whole credits, as the Cost window writes a part's price.
    widgets::wrapped_text(fmt::format("This rack: {} cr (shelving {} cr, rounds {} cr)",
                                      sim::cost::thousands(rack_price->second), credits(rack_shown, 0, shelving),
                                      credits(rack_shown, 1, rounds_total)));
    // `rack_line` holds only when there is a breakdown, so the pointer can be read here. The
    // credits come from the same items as the rack's own price.
    const costing::ShownCredits shown = costing::shown_credits(c.price.breakdown->items);
    widgets::weak_text(fmt::format("Every round of the design: {} cr of its {} cr.",
                                   sim::grouped(shown.of(sim::cost::Group::Ammunition)), sim::grouped(shown.total)));
    budget_line(c, rack);
  }
  if (figures->note) widgets::coloured_text(*figures->note, widgets::red);
  constexpr ImGuiWindowFlags list_flags =
      ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings;
  // Takes a finished id instead of a label, so opening and drawing the list agree on it without
  // depending on the id stack at either place.
  if (ImGui::SmallButton("Add round")) ImGui::OpenPopupEx(loadout_list_id(false));
  widgets::tooltip("A new row with as many as there is room for");
  ImGui::SameLine();
  const std::vector<FillOffer> offers = fill_offers(e, i, choices);
  // The reason doubles as the switch: while there is one, the button is disabled and the hover
  // text gives it.
  const std::optional<std::string> refusal = fill_refusal(*figures, offers);
  ImGui::BeginDisabled(refusal.has_value());
  if (ImGui::SmallButton("Fill with...") && !refusal) ImGui::OpenPopupEx(loadout_list_id(true));
  ImGui::EndDisabled();
  widgets::tooltip(refusal ? *refusal : "Fill the room left with one kind of round");
  ImGui::SameLine();
  ImGui::BeginDisabled(rack.load.empty());
  if (ImGui::SmallButton("Empty")) request = LoadRequest{LoadRequest::Empty{}};
  ImGui::EndDisabled();
  // True only while the list is open, and EndPopup belongs to that case alone. This list offers
  // every choice, including rounds no gun fires, which the label points out.
  if (ImGui::BeginPopupEx(loadout_list_id(false), list_flags)) {
    for (std::size_t k = 0; k < choices.size(); ++k) {
      ImGui::PushID(static_cast<int>(k));
      if (ImGui::Button(label_of(choices[k]).c_str())) {
        request = LoadRequest{LoadRequest::Add{choices[k].name}};
        ImGui::CloseCurrentPopup();
      }
      ImGui::PopID();
    }
    ImGui::EndPopup();
  }
  if (ImGui::BeginPopupEx(loadout_list_id(true), list_flags)) {
    for (std::size_t k = 0; k < offers.size(); ++k) {
      ImGui::PushID(static_cast<int>(k));
      // A round without room stays in the list, greyed out with its (+0), so it can be seen that
      // it was considered.
      ImGui::BeginDisabled(offers[k].room == 0);
      if (ImGui::Button(fmt::format("{}  (+{})", offers[k].name, offers[k].room).c_str())) {
        request = LoadRequest{LoadRequest::Fill{offers[k].name}};
        ImGui::CloseCurrentPopup();
      }
      ImGui::EndDisabled();
      ImGui::PopID();
    }
    ImGui::EndPopup();
  }
  // The status changes only when there is a sentence to show; a count being dragged gives none and
  // leaves the old text.
  if (request)
    if (const auto s = load_request(e, i, *request)) c.status = *s;
}

// Draws the racks' list and buttons, then the picked rack's fields, its carrier and its loadout.
void rack_list(Context& c) {
  widgets::strong_text("Ammunition racks", c.faces.strong);
  stores_rows(c, StoreKind::Rack, 200);
  add_button(c, StoreKind::Rack);
  delete_button(c, StoreKind::Rack);
  if (c.tools.placing_store == StoreKind::Rack)
    widgets::weak_text("Click on the canvas to place the rack, then load it below. Esc cancels.");
  const auto i = picked_store(c.editor, StoreKind::Rack);
  if (!i) return;
  // The result is not looked at, unlike for a scrap bin: a rack without a place to show still gets
  // its loadout below.
  store_grid(c, StoreKind::Rack, *i);
  crew_panel::carried_line(c.editor.design, crew_panel::Carried::Rack, *i);
  ImGui::Dummy({0, 4});
  // The fields above may have changed the design, so the index is checked again before the loadout
  // is drawn.
  if (*i < c.editor.design.racks.size()) loadout_editor(c, *i);
}

// Med bays are placed with a canvas tool of their own and not through `placing_store`, so this
// section has a tool button where the others have Add.
void medbay_section(Context& c) {
  widgets::strong_text("Med bays", c.faces.strong);
  stores_rows(c, StoreKind::MedBay, 300);
  const bool held = c.tool == Tool::MedBay;
  if (stores_selectable(held ? "Med bay tool: click the canvas..." : "Med bay tool (U)", "medbay_tool", held))
    toggle_medbay_tool(c);
  widgets::tooltip("Click to place a med bay (with symmetry, a pair). The crew treat their wounded and bring back "
                   "their dead there; size and turn it in Fuel and ammunition.");
  delete_button(c, StoreKind::MedBay);
  const sim::Blueprint& d = c.editor.design;
  if (d.medbays.empty())
    widgets::weak_text("Optional. Where the crew patch up their wounded and bring back their dead: a patient and "
                       "someone to attend him, a minute from nothing to full health.");
  const auto i = picked_store(c.editor, StoreKind::MedBay);
  if (!i) return;
  store_grid(c, StoreKind::MedBay, *i);
  if (*i >= c.editor.design.medbays.size()) return;
  const sim::MedBay& m = c.editor.design.medbays[*i];
  // A negative length or width counts as 0, which leaves only the fixed parts of the mass and
  // price below.
  const double area = std::max(m.length, 0.0) * std::max(m.width, 0.0);
  // A bay of 2 m by 1 m has an area of 2: its mass is 40 x 2 + 20 = 100 and its price 100 x 2 +
  // 1000 = 1,200 cr.
  widgets::weak_text(fmt::format("Mass {}. Price {}. Treats one patient at a time: with someone well attending, "
                                 "nothing to full health in 60 s; the dead are carried here and brought back.",
                                 units::mass_text(40.0 * area + 20.0), sim::cost::thousands(100.0 * area + 1000.0) + " cr"));
  widgets::weak_text("A shell can wreck it: it treats nobody until the crew repair it.");
}

// Draws the bins and the one scrap figure that the whole design shares, which can be set with or
// without a bin.
void scrap_section(Context& c) {
  ImGui::Dummy({0, 6});
  widgets::strong_text("Scrap bins", c.faces.strong);
  stores_rows(c, StoreKind::ScrapBin, 400);
  add_button(c, StoreKind::ScrapBin);
  delete_button(c, StoreKind::ScrapBin);
  if (c.tools.placing_store == StoreKind::ScrapBin)
    widgets::weak_text("Click on the canvas to place the bin (inside the hull, clear of armour, engines and other "
                       "stores). Esc cancels.");
  EditorState& e = c.editor;
  double held = 0.0;
  for (const sim::ScrapBin& b : e.design.scrap_bins) held += b.scrap_capacity();
  // The drag goes up to what all the bins hold together, but not past 2000 kg. Without a bin the
  // full 2000 kg can be set.
  const double limit = e.design.scrap_bins.empty() ? 2000.0 : std::min(held, 2000.0);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Scrap aboard");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(120.0f);
  double scrap = e.design.scrap;
  // Bins with no floor hold nothing, and the tiny upper limit then keeps the range from being
  // empty. The drag works on a local copy, and `set_scrap` puts it into the design.
  if (stores_drag("##scrap", scrap, 1.0f, 0.0, limit > 0.0 ? limit : 1e-9, " kg", 0)) set_scrap(e, scrap);
  const std::string packs = "Scrap packs at 1.5 t a cubic metre, 0.8 m deep: a bin holds 1.2 t for each square metre of floor.";
  // The design may ask for more scrap than its bins hold, for instance after a bin was made
  // smaller. The line then shows what they can carry: 1,500 kg set with room for 1,200 reads as
  // 1,200.
  if (e.design.scrap_bins.empty())
    widgets::weak_text(fmt::format("No bin: the scrap is free for now, and in a match with a budget there is none. {}", packs));
  else
    widgets::weak_text(fmt::format("The bins hold {} kg and carry {} kg. {}", sim::grouped(held, 0),
                                   sim::grouped(std::min(e.design.scrap, held), 0), packs));
  const auto i = picked_store(e, StoreKind::ScrapBin);
  if (!i) return;
  // Without a place there is no grid, and the carrier and the figures below are left out with it.
  if (!store_grid(c, StoreKind::ScrapBin, *i)) return;
  crew_panel::carried_line(c.editor.design, crew_panel::Carried::ScrapBin, *i);
  if (*i >= e.design.scrap_bins.size()) return;
  // Taken after the fields were drawn, so the figures follow a size changed in this frame.
  const sim::ScrapBin& b = e.design.scrap_bins[*i];
  const double area = std::max(b.length, 0.0) * std::max(b.width, 0.0);
  // A bin with 1.5 square metres of floor weighs 30 x 1.5 + 10 = 55 empty and costs 100 x 1.5 + 40
  // = 190 cr.
  widgets::weak_text(fmt::format("Holds {} kg of scrap. Mass {} empty. Price {}.", sim::grouped(b.scrap_capacity(), 0),
                                 units::mass_text(30.0 * area + 10.0), sim::cost::thousands(100.0 * area + 40.0) + " cr"));
  widgets::weak_text("A hit scatters some of what it holds; a wrecked bin's scrap cannot be reached until it is "
                     "repaired, which needs no scrap.");
}

}  // namespace

// The pause is flipped here at once, but a click on Restock is only reported, because the caller
// may still be reading the world that `restock` resets.
bool aftermath_row(aftermath::Aftermath& after) {
  widgets::FlowRow row;
  // Before there is a world the time reads 0.0.
  const std::string time =
      fmt::format("{} s after the first hit", sim::fixed(after.world ? after.world->time : 0.0, 1));
  row.place(ImGui::CalcTextSize(time.c_str()).x);
  ImGui::TextUnformatted(time.c_str());
  if (row.button(after.paused ? "Resume" : "Pause", "##after_pause", {})) after.paused = !after.paused;
  return row.button("Restock", "##after_restock", "Full tanks and racks, nothing burning, damage forgotten");
}

void restock(std::string& status, aftermath::Aftermath& after) {
  after.reset();
  status = "Tanks and racks restocked";
}

// Draws the whole window from top to bottom. The pending store is settled before any section, so
// the Add buttons and canvas hints do not show a placement that has just been given up.
void stores_body(Context& c) {
  // A pending mount or engine placement wins over a pending store.
  if (c.tools.placing_mount || c.tools.placing_engine) c.tools.placing_store.reset();
  summary_section(c);
  tank_section(c);
  ImGui::Dummy({0, 6});
  rack_list(c);
  ImGui::Dummy({0, 6});
  medbay_section(c);
  scrap_section(c);
}

}  // namespace client::windows::stores
