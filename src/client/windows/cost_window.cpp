// The Cost window's drawing: the head row, the budget bar, the target line
// or preset row, the kind bar, the dearest items and every kind's lines.
#include <algorithm>
#include <array>

#include <fmt/format.h>
#include <imgui.h>

#include "client/platform/painter.hpp"
#include "client/windows/context.hpp"
#include "client/ui/widgets.hpp"
#include "client/editor/costing.hpp"
#include "client/windows/cost.hpp"
#include "net/protocol/settings.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/core/format.hpp"

namespace client::windows {

namespace {

namespace w = ui::widgets;

// Looked up by the numeric value of sim::cost::Group, so the rows follow that enum's order: a kind
// added or moved there needs its colour added or moved here too.
constexpr std::array<w::Colour, 12> cost_group_colours{{
    {140, 150, 165}, {105, 115, 130}, {120, 220, 140}, {80, 165, 105}, {240, 160, 80},  {200, 130, 70},
    {230, 205, 90},  {170, 140, 220}, {220, 110, 110}, {100, 190, 230}, {235, 225, 200}, {120, 110, 100},
}};

ImU32 group_colour(sim::cost::Group g) {
  const w::Colour c = cost_group_colours[static_cast<std::size_t>(g)];
  return IM_COL32(c.r, c.g, c.b, 255);
}

// Fills the bar by the share of the budget spent: 15000 of 20000 gives 0.75, so 240 pixels of 320.
// Past the budget the share stays at 1 and only the colour tells. A budget of 0 counts as fully
// used, which also avoids dividing by zero.
void cost_budget_bar(double total, std::uint32_t budget, bool over) {
  const float width = std::min(ImGui::GetContentRegionAvail().x, 320.0f);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The position is read before this, since Dummy reserves the space and moves the cursor on; the
  // draw list calls after it take no room in the layout.
  ImGui::Dummy(ImVec2(width, 8.0f));
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRectFilled(at, ImVec2(at.x + width, at.y + 8.0f), IM_COL32(45, 45, 45, 255), 3.0f);
  const double share = budget == 0 ? 1.0 : std::clamp(total / budget, 0.0, 1.0);
  // The green is given premultiplied at alpha 204; ImGui takes it straight.
  const ImU32 fill = over ? IM_COL32(255, 100, 100, 255) : painter::Rgba{88, 176, 104, 204}.to_imgui();
  if (share > 0.0)
    draw.AddRectFilled(at, ImVec2(at.x + static_cast<float>(share) * width, at.y + 8.0f), fill, 3.0f);
}

// The result is gathered in `next`, which starts as the present budget, so set_design_budget gets
// the same value back in a frame where nothing is touched.
void cost_preset_row(Context& c, std::optional<std::uint32_t> budget) {
  w::FlowRow row;
  row.place(ImGui::CalcTextSize("Target:").x);
  ImGui::TextUnformatted("Target:");
  const std::size_t selected = selected_preset(budget);
  std::optional<std::uint32_t> next = budget;
  bool custom_clicked = false;
  for (std::size_t i = 0; i < preset_names.size(); ++i) {
    const std::string label(preset_names[i]);
    row.place(ImGui::CalcTextSize(label.c_str()).x);
    if (w::lit_button(label.c_str(), selected == i)) {
      next = preset_click(i, budget);
      custom_clicked = i == 4 && selected != 4;
    }
    w::tooltip(net::budget::hint(static_cast<net::BudgetPreset>(i)));
  }
  // Place 4 among the presets is the one with a figure of the player's own. `selected` still holds
  // the state before a click, so the field appears from the next frame, and only if there is a
  // budget to put in it.
  if (selected == 4 && !custom_clicked && budget) {
    row.place(110.0f);
    ImGui::SetNextItemWidth(110.0f);
    // A copy in the type that ImGuiDataType_U32 names, as DragScalar reads and writes through
    // untyped pointers; the limits must be of that type too. AlwaysClamp holds a typed figure to
    // them as well, not only a dragged one.
    std::uint32_t value = *budget;
    const std::uint32_t least = net::budget::least, most = net::budget::most;
    if (ImGui::DragScalar("##custom_budget", ImGuiDataType_U32, &value, 250.0f, &least, &most, "%u cr",
                          ImGuiSliderFlags_AlwaysClamp))
      next = value;
  }
  set_design_budget(c, next);
}

// A name as it stands (never a format or an id), clickable, in that colour.
bool cost_item_name(std::string_view name, ImU32 colour, int id) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 size = ImGui::CalcTextSize(name.data(), name.data() + name.size());
  ImGui::PushID(id);
  // ImGui does not accept an invisible button of zero width, so an empty name still gets one
  // pixel. The caller's id tells apart rows that share the "##item" label.
  const bool clicked = ImGui::InvisibleButton("##item", ImVec2(std::max(size.x, 1.0f), size.y));
  ImGui::PopID();
  // Painted over the button through the draw list, which adds no item: the button stays the last
  // item, the one a hover test made next asks about.
  ImGui::GetWindowDrawList()->AddText(at, colour, name.data(), name.data() + name.size());
  return clicked;
}

// Lays the kinds side by side by share: 2500 of 10000 takes 80 of 320 pixels. The widths come from
// the exact sums, the credits in the hover text from the figures in `shown`.
void cost_kind_bar(const std::vector<std::pair<sim::cost::Group, double>>& groups, double total,
                   const costing::ShownCredits& shown) {
  const float width = std::min(ImGui::GetContentRegionAvail().x, 320.0f);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(width, 18.0f));
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  const bool hovered = ImGui::IsItemHovered();
  std::string hover;
  float x = at.x;
  for (const auto& [group, sum] : groups) {
    const double share = sum / std::max(total, 1e-9);
    const float right = std::min(x + static_cast<float>(share) * width, at.x + width);
    draw.AddRectFilled(ImVec2(x, at.y), ImVec2(right, at.y + 18.0f), group_colour(group));
    // Both edges count, so where two segments meet the later one wins; the text is kept and shown
    // once after the loop.
    if (hovered && pointer.x >= x && pointer.x <= right && pointer.y >= at.y && pointer.y <= at.y + 18.0f)
      hover = fmt::format("{}: {} cr ({} %)", sim::cost::label(group), sim::grouped(shown.of(group)),
                          sim::fixed(share * 100.0, 0));
    x = right;
  }
  draw.AddRect(at, ImVec2(at.x + width, at.y + 18.0f), IM_COL32(90, 90, 90, 255), 2.0f, 0, 1.0f);
  if (!hover.empty()) {
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(hover.c_str());
    ImGui::EndTooltip();
  }
}

}  // namespace

void cost_body(Context& c) {
  if (!c.price.breakdown) {
    w::weak_text("Pricing the design...");
    return;
  }
  const sim::cost::PriceBreakdown breakdown = *c.price.breakdown;
  const double total = breakdown.total();
  const Target target = cost_target(c);
  const std::optional<std::uint32_t> budget = budget_of(target);
  const auto [standing, over] = costing::standing(total, budget);

  // The head row.
  ImFont* big = c.faces.heading ? c.faces.heading : c.faces.strong;
  ImGui::PushStyleColor(ImGuiCol_Text, over ? IM_COL32(255, 100, 100, 255) : IM_COL32(255, 255, 255, 255));
  if (big) ImGui::PushFont(big);
  // The total at 22 points: the bold face scaled from its own size.
  ImGui::SetWindowFontScale(22.0f / ImGui::GetFont()->FontSize);
  ImGui::Text("%s cr", sim::cost::thousands(total).c_str());
  // The scale stays with the window until it is set again, so without this everything below would
  // be drawn at the head row's size.
  ImGui::SetWindowFontScale(1.0f);
  if (big) ImGui::PopFont();
  ImGui::PopStyleColor();
  if (budget) {
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    w::coloured_text(standing, over ? w::red : w::green);
    cost_budget_bar(total, *budget, over);
  }

  // The target.
  if (std::holds_alternative<Target::Lobby>(target.value)) {
    w::wrapped_text("Target: " + target.text());
    w::weak_text("Set by the host of the lobby you are in.");
  } else if (std::holds_alternative<Target::Career>(target.value)) {
    w::wrapped_text("Target: " + target.text());
    w::weak_text("Set by the research of the career the designer checks against (Career screen).");
  } else {
    // Only this branch lets the player change the budget here; a lobby's or a career's target is
    // just shown.
    cost_preset_row(c, budget);
    w::weak_text("What you aim at; a lobby's host sets the budget of a match.");
  }
  ImGui::Dummy(ImVec2(0.0f, 6.0f));

  const std::vector<std::pair<sim::cost::Group, double>> groups = breakdown.by_group();
  // Every figure below adds up to the one above it: the kinds to the
  // total, each kind's items to the kind, their shares to 100 %.
  const costing::ShownCredits shown = costing::shown_credits(breakdown.items);
  std::vector<double> shares;
  for (const auto& [group, sum] : groups) shares.push_back(sum / std::max(total, 1e-9) * 100.0);
  // Rounded one by one, three equal shares would read 33 % each and 99 together, so the parts are
  // worked out against a sum of 100. With no kinds, or a total that is not above zero, the sum
  // asked for is 0. Without a result the list below uses the plain share.
  const auto percents = sim::parts_of_total(shares, groups.empty() || !(total > 0.0) ? 0.0 : 100.0, 0);
  cost_kind_bar(groups, total, shown);
  ImGui::Dummy(ImVec2(0.0f, 4.0f));

  // The dearest items.
  w::strong_text("Most expensive items", c.faces.strong);
  const std::vector<const sim::cost::PriceItem*> top = breakdown.top(6);
  const sim::cost::PriceItem* clicked = nullptr;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(10.0f, 2.0f));
  if (ImGui::BeginTable("cost_top", 2)) {
    ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("price", ImGuiTableColumnFlags_WidthFixed);
    for (std::size_t i = 0; i < top.size(); ++i) {
      const sim::cost::PriceItem& item = *top[i];
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      // Only noted here: selecting works on the editor and may change the tool, so it waits until
      // the table is closed and the style popped.
      if (cost_item_name(item.name, group_colour(item.group), static_cast<int>(i))) clicked = &item;
      w::tooltip(item_part(c.editor, item) ? fmt::format("{}: click to select it", item.detail) : item.detail);
      ImGui::TableNextColumn();
      // The item's place in the whole breakdown, not in this short list: row 0 here may be number
      // 7 there, and shown.items is indexed by the latter. It relies on `top` pointing into
      // breakdown.items.
      const std::size_t at = static_cast<std::size_t>(&item - breakdown.items.data());
      ImGui::Text("%s cr", sim::grouped(shown.items[at]).c_str());
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  if (clicked && select_item(c.editor, *clicked, c.status)) pick_tool(c, Tool::Select);
  ImGui::Dummy(ImVec2(0.0f, 4.0f));

  // Every kind's lines.
  w::strong_text("By kind of part", c.faces.strong);
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const auto& [group, sum] = groups[k];
    const std::string_view name = sim::cost::label(group);
    // The parts are in the order of `groups`, as `shares` was filled from it. A part of 37 becomes
    // 0.37, the same scale as the plain share.
    const double share = percents ? static_cast<double>(percents->parts[k]) / 100.0 : sum / std::max(total, 1e-9);
    const std::string title = group_title(name, static_cast<double>(shown.of(group)), share);
    if (c.faces.monospace) ImGui::PushFont(c.faces.monospace);
    // The columns stay columns: the title's letters shrink until the line
    // fits beside the swatch and the arrow (the arrow shrinks with them).
    constexpr float swatch = 10.0f, gap = 4.0f, pad = 2.0f;
    const float room = ImGui::GetContentRegionAvail().x - swatch - gap - 3.0f * pad - 2.0f;
    // Measured at scale 1 in the font just pushed, with one font size added for the arrow. With
    // 278 pixels of room, a title of 320 and a font of 16, the scale is 278 / 336, about 0.83.
    // Below 0.7 it shrinks no further.
    const float scale = std::clamp(room / (ImGui::CalcTextSize(title.c_str()).x + ImGui::GetFontSize()), 0.7f, 1.0f);
    ImGui::SetWindowFontScale(scale);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Taken after the scale is set, since GetFontSize includes it: the swatch is centred on the
    // height of the header to come.
    const float line = ImGui::GetFontSize() + 2.0f * ImGui::GetStyle().FramePadding.y;
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(at.x, at.y + 0.5f * line - 0.5f * swatch),
                                              ImVec2(at.x + swatch, at.y + 0.5f * line + 0.5f * swatch),
                                              group_colour(group), 2.0f);
    ImGui::Dummy(ImVec2(swatch, line));
    ImGui::SameLine(0.0f, gap);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(pad, ImGui::GetStyle().FramePadding.y));
    ImGui::PushID("cost_group");
    // Known by its kind alone ("###"): with the price in its identity, a
    // new price (an edit, a load) closed it, and the window scrolled back.
    const bool open = ImGui::CollapsingHeader(fmt::format("{}###{}", title, name).c_str());
    ImGui::PopID();
    ImGui::PopStyleVar();
    ImGui::SetWindowFontScale(1.0f);
    if (c.faces.monospace) ImGui::PopFont();
    if (!open) continue;
    std::vector<const sim::cost::PriceItem*> lines;
    for (const sim::cost::PriceItem& item : breakdown.items)
      if (item.group == group) lines.push_back(&item);
    const auto shown_of = [&](const sim::cost::PriceItem* item) {
      return shown.items[static_cast<std::size_t>(item - breakdown.items.data())];
    };
    // Dearest first, items of one price in the breakdown's order. strong_order ranks even NaN,
    // which a plain comparison would not, so the sort gets a consistent order.
    std::ranges::stable_sort(lines, [](const auto* a, const auto* b) {
      return std::strong_order(a->price, b->price) > 0;
    });
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(10.0f, 2.0f));
    ImGui::PushID("cost_lines");
    if (ImGui::BeginTable(std::string(name).c_str(), 3)) {
      for (const sim::cost::PriceItem* item : lines) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(item->name.c_str());
        ImGui::TableNextColumn();
        w::weak_text(item->detail);
        ImGui::TableNextColumn();
        ImGui::Text("%s cr", sim::grouped(shown_of(item)).c_str());
      }
      ImGui::EndTable();
    }
    ImGui::PopID();
    ImGui::PopStyleVar();
  }

  if (!breakdown.notes.empty()) {
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    // Brings the notes to 12 pixels whatever the base size: 0.75 for a font of 16. The scale must
    // be 1 at this point, as GetFontSize includes it.
    ImGui::SetWindowFontScale(12.0f / ImGui::GetFontSize());
    for (const std::string& note : breakdown.notes) w::weak_text(fmt::format("Note: {}", note));
    ImGui::SetWindowFontScale(1.0f);
  }
  w::weak_text("Hover over a part or a region of armour to see its own price.");
}

}  // namespace client::windows
