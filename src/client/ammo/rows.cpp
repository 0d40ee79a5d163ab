/*
 * Turns a round into list rows, the picker built from them and the summary block of the range's
 * panel. `row_look` settles the texts and colours, `shell_row` paints them over one invisible
 * button and reports the pointer, and `shell_picker` makes a clicked row the range's round.
 * Nothing is kept here between frames: the round is asked for its problems again each time. The
 * picker applies its choice once its list has ended, so whatever is drawn after it in that frame
 * shows the new round.
 */
#include "client/ammo/rows.hpp"

#include <algorithm>
#include <variant>

#include <fmt/format.h>
#include <imgui.h>

#include "client/rounds/ammo.hpp"
#include "client/rounds/icon.hpp"
#include "client/ui/widgets.hpp"
#include "client/platform/spots.hpp"
#include "client/range/range.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "client/editor/units.hpp"
#include "sim/core/format.hpp"

namespace client::ammo {

namespace {

using painter::Rgba;

// Red marks a round that cannot be fired, in its row and on the panel; amber marks a valid one
// whose charge is too long for the gun shown.
constexpr Rgba rows_red = Rgba::opaque(255, 110, 110);
constexpr Rgba rows_amber = Rgba::opaque(235, 190, 90);
constexpr Rgba rows_grey = Rgba::opaque(150, 150, 150);

void rows_weak(const char* text) { ui::widgets::weak_text(text); }

void rows_coloured(Rgba colour, const std::string& text) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour.to_imgui());
  ui::widgets::wrapped_text(text);
  ImGui::PopStyleColor();
}

}  // namespace

// Only the first problem is shown. It takes the price's place on the right, and its red goes
// before the white of a selected row, so a selected row with a problem keeps a red name.
RowLook row_look(const sim::ShellDesign& round, std::span<const sim::Gun> guns, bool selected) {
  RowLook look;
  const std::vector<sim::Problem> problems = round.problems_for(guns);
  if (!problems.empty()) look.problem = problems.front().text;
  if (look.problem) {
    look.name_colour = rows_red;
    look.right = fmt::format("{} mm", calibre_text(round.caliber));
    look.tooltip = fmt::format("{}\n\nCannot be fired: {}\nOpen it in the ammunition editor to fix it.", summary(round),
                               *look.problem);
  } else {
    if (selected) look.name_colour = Rgba::opaque(255, 255, 255);
    // The tooltip reuses this text, so the row and its tooltip name the same price.
    look.right = cr_text(round_price_of(round, true).total);
    look.tooltip = fmt::format("{}\n{} a round", summary(round), look.right);
  }
  return look;
}

// The button takes the row's space and its clicks; what is visible is then painted over its
// rectangle through the draw list, which moves no cursor. The button's id is the same for every
// row, so without an id pushed around it two rows would clash.
RowResponse shell_row(const sim::ShellDesign& round, std::span<const sim::Gun> guns, bool selected) {
  const RowLook look = row_look(round, guns, selected);
  const ImVec2 a = ImGui::GetCursorScreenPos();
  const float w = std::max(ImGui::GetContentRegionAvail().x, 120.0f), h = 24.0f;
  const bool clicked = ImGui::InvisibleButton("##shell_row", {w, h});
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 b{a.x + w, a.y + h};
  ImDrawList* draw = ImGui::GetWindowDrawList();
  if (selected) draw->AddRectFilled(a, b, ImGui::GetColorU32(ImGuiCol_Header), 3);
  else if (hovered) draw->AddRectFilled(a, b, ImGui::GetColorU32(ImGuiCol_FrameBgHovered), 3);
  painter::ImGuiPainter p(*draw);
  const float mid = a.y + h / 2;
  paint_icon(p, {a.x + 4, mid - 10}, {a.x + 24, mid + 10}, round);

  ImFont* font = ImGui::GetFont();
  const ImU32 name_colour = look.name_colour ? look.name_colour->to_imgui() : ImGui::GetColorU32(ImGuiCol_Text);
  const std::string& name = round.name;
  // A width limit of 1e9 and a wrap width of 0 measure the name on one line, uncut.
  const float name_w = font->CalcTextSizeA(14, 1e9f, 0, name.c_str()).x;
  // In a row 250 wide without a problem the name gets 168: it starts at 28 and ends by 196, which
  // leaves 54 for the price and its margin.
  const float room = w - (look.problem ? 100.0f : 82.0f);
  const ImVec2 name_at{a.x + 28, mid - 7};
  if (name_w > room) {
    // Shortened with "…" where the price leaves too little room (a list
    // narrowed by its scroll bar), rather than cut inside a letter.
    const std::string fitted = ui::widgets::fitted_text(*font, 14, name, b.x - 52 - name_at.x);
    draw->AddText(font, 14, name_at, name_colour, fitted.c_str());
  } else {
    draw->AddText(font, 14, name_at, name_colour, name.c_str());
  }
  const float right_w = font->CalcTextSizeA(12, 1e9f, 0, look.right.c_str()).x;
  // Placed by its measured width, so that prices of different lengths all end 6 points from the
  // right edge.
  draw->AddText(font, 12, {b.x - 6 - right_w, mid - 6}, rows_grey.to_imgui(), look.right.c_str());
  if (look.problem) {
    const ImVec2 dot{b.x - 52, mid};
    draw->AddCircleFilled(dot, 7, rows_red.to_imgui());
    const float bang = font->CalcTextSizeA(11, 1e9f, 0, "!").x;
    draw->AddText(font, 11, {dot.x - bang / 2, dot.y - 5.5f}, Rgba::opaque(20, 20, 20).to_imgui(), "!");
  }
  if (hovered) {
    ImGui::BeginTooltip();
    ui::widgets::tooltip_paragraph(look.tooltip, false);
    ImGui::EndTooltip();
  }
  return {clicked, hovered};
}

void shell_picker(range::RangeState& range, std::span<const sim::ShellDesign> design_rounds,
                  std::span<const sim::Gun> guns) {
  const std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
  const bool design = range.preset == range::RangeState::design_marker;
  const std::string shown = design ? fmt::format("{} (design)", range.shell.name) : range.shell.name;
  // A click is only remembered here and carried out after the list. Changing the range's round
  // inside the loops would compare later rows of the frame with another round than the earlier
  // ones.
  std::optional<std::size_t> chosen_stock, chosen_design;
  ImGui::SetNextItemWidth(250);
  const bool listed = ImGui::BeginCombo("##shell_preset", shown.c_str());
  if (!listed) spots::note("Shell list");
  if (listed) {
    if (!design_rounds.empty()) {
      rows_weak("Ammunition of this design");
      for (std::size_t i = 0; i < design_rounds.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        // Selected needs the design marker as well as the name, so a stock round of the same name
        // does not light this row.
        if (shell_row(design_rounds[i], guns, design && range.shell.name == design_rounds[i].name).clicked) {
          chosen_design = i;
          ImGui::CloseCurrentPopup();
        }
        ImGui::PopID();
      }
      ImGui::Separator();
    }
    for (const auto& [label, members] : group_by_calibre(stock)) {
      rows_weak(label.c_str());
      for (const std::size_t i : members) {
        // The offset keeps these ids apart from the design's rows, which count from 0 in the same
        // popup: design round 3 has id 3, stock round 3 has 100003.
        ImGui::PushID(static_cast<int>(100000 + i));
        const bool clicked = shell_row(stock[i], {}, range.preset == i).clicked;
        spots::note(stock[i].name);
        if (clicked) {
          chosen_stock = i;
          ImGui::CloseCurrentPopup();
        }
        ImGui::PopID();
      }
    }
    // Belongs to a BeginCombo that returned true; ImGui does not allow it for a closed list.
    ImGui::EndCombo();
  }
  if (chosen_stock) range.select_preset(*chosen_stock);
  if (chosen_design) range.open(design_rounds[*chosen_design], range::RangeState::design_marker);
}

// The round is checked without guns first, and only one without problems is asked what a gun makes
// of it, so an invalid round shows no velocity or penetration.
void panel_summary(range::RangeState& range, const sim::Vehicle& vehicle, bool& window_open, const fonts::Faces& faces) {
  const sim::ShellDesign& round = range.shell;
  {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    painter::ImGuiPainter p(*ImGui::GetWindowDrawList());
    paint_icon(p, {at.x, at.y}, {at.x + 22, at.y + 22}, round);
    // Painting the icon takes no room in the layout; the dummy reserves its square, and the name
    // is then lowered to the square's middle.
    ImGui::Dummy({22, 22});
    ImGui::SameLine();
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (22 - ImGui::GetTextLineHeight()) / 2);
    // Without a strong face the name keeps the current font. Push and pop test the same pointer,
    // so they stay paired.
    if (faces.strong) ImGui::PushFont(faces.strong);
    ImGui::TextUnformatted(round.name.c_str());
    if (faces.strong) ImGui::PopFont();
  }
  rows_weak(summary(round).c_str());
  const std::vector<sim::Problem> problems = round.problems_for({});
  if (!problems.empty()) {
    rows_coloured(rows_red, fmt::format("Invalid: {}", problems.front().text));
  } else {
    std::optional<std::size_t> preferred;
    // The mounted gun is only a preference handed to `gun_for`, along with the calibre; with
    // another gun source it stays empty.
    if (const auto* m = std::get_if<range::GunSource::Mounted>(&range.gun.value)) preferred = m->gun;
    const NamedGun gun = gun_for(vehicle, round.caliber, preferred);
    const Fired fired = fired_from(round, gun.gun);
    ui::widgets::wrapped_text(
        fmt::format("From {}: {} m/s, {}", gun.name, sim::grouped(fired.velocity, 0), units::energy(fired.energy)));
    const std::string_view basis = penetration_basis(round);
    // The penetration is in metres: 0.1234 shows as "123 mm". An empty basis drops its comma too.
    ui::widgets::wrapped_text(fmt::format("Penetration of steel at the muzzle: {} mm{}{}",
                                          sim::fixed(fired.penetration * 1000.0, 0), basis.empty() ? "" : ", ", basis));
    if (!fired.fits)
      rows_coloured(rows_amber, fmt::format("Its charge is longer than this gun's chamber ({} calibres)",
                                            sim::fixed(fired.chamber_calibres, 2)));
  }
  const bool toggled =
      ui::widgets::lit_button(window_open ? "Close the ammunition editor" : "Edit ammunition...", window_open);
  spots::note("Edit ammunition...");
  // Flipped after the button is drawn, so its label and its lighting agree within the frame.
  if (toggled) window_open = !window_open;
  ui::widgets::long_tooltip("Shell library, tree of sub-munitions and every dimension of the shell");
  ImGui::Separator();
}

}  // namespace client::ammo
