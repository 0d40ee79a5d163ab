#include "client/ammo/window.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/ammo/ammo_ui.hpp"
#include "client/ammo/fields.hpp"
#include "client/rounds/icon.hpp"
#include "client/ammo/rows.hpp"
#include "client/ammo/section.hpp"
#include "client/ammo/tree.hpp"
#include "client/ammo/library.hpp"
#include "client/ui/scroll_anchor.hpp"
#include "client/ui/widgets.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/journal.hpp"
#include "client/platform/painter.hpp"
#include "client/range/range.hpp"
#include "sim/design/design.hpp"
#include "client/shellboard/canvas.hpp"
#include "client/shellboard/column.hpp"
#include "client/shellboard/summary.hpp"
#include "client/editor/rack_fix.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "client/editor/units.hpp"
#include "sim/core/format.hpp"

namespace client::ammo {

namespace {

// One row of a two-column table of figures: its name and its value, each
// with its hover text (none when empty).
void figure_row(const char* name, const std::string& value, std::string_view name_tip = {},
                std::string_view value_tip = {}) {
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  // Two points in from the table's edge: a letter whose ink reaches left of
  // where it is set (the "J" of "Jet") is not cut there.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 2.0f);
  ImGui::TextUnformatted(name);
  if (!name_tip.empty()) ui::widgets::long_tooltip(name_tip);
  ImGui::TableSetColumnIndex(1);
  ui::widgets::wrapped_text(value);
  if (!value_tip.empty()) ui::widgets::long_tooltip(value_tip);
}

// A volume: "{:.0f} cm³" below 0.0001 m³, else "{:.2f} L".
std::string volume_text(double m3) {
  return m3 < 0.0001 ? fmt::format("{} cm³", sim::fixed(m3 * 1e6, 0))
                      : fmt::format("{} L", sim::fixed(m3 * 1000.0, 2));
}

using painter::Rgba;

constexpr Rgba problem_red = Rgba::opaque(255, 110, 110);
constexpr Rgba advice_amber = Rgba::opaque(235, 190, 90);
constexpr Rgba career_red = Rgba::opaque(255, 100, 100);
constexpr std::array<const char*, 4> window_body_names{"Solid shot", "Explosive", "Shaped charge", "Carrier"};

// Everything one frame of the window works with.
struct WindowFrame {
  AmmoUi& ui;
  range::RangeState& range;
  EditorState& editor;
  std::string& status;
  const fonts::Faces& faces;
};

// A button that leaves its place for event scripts; true when clicked.
bool aw_button(AmmoUi& ui, const char* label, std::string_view hover, bool enabled = true, bool small = false,
               float width = 0) {
  ImGui::BeginDisabled(!enabled);
  const bool clicked = small ? ImGui::SmallButton(label) : ImGui::Button(label, {width, 0});
  ImGui::EndDisabled();
  std::string_view name(label);
  note_item(ui, name.substr(0, name.find("##")));
  if (!hover.empty()) ui::widgets::long_tooltip(hover);
  return clicked && enabled;
}

void aw_coloured(Rgba colour, std::string_view text, bool wrap = true) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour.to_imgui());
  if (wrap) ui::widgets::wrapped_text(text);
  else ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

void aw_weak(std::string_view text) { ui::widgets::weak_text(text); }

void aw_strong(const fonts::Faces& faces, std::string_view text) {
  if (faces.strong) ImGui::PushFont(faces.strong);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (faces.strong) ImGui::PopFont();
}

std::string aw_mm(double metres) {
  const double mm = metres * 1000.0;
  return std::abs(mm - std::round(mm)) < 0.05 ? sim::fixed(mm, 0) : sim::fixed(mm, 1);
}

// The career's mark on a row of the library: a red bar at its left edge and
// the locks in its hover text.
void career_mark(const AmmoUi& ui, const sim::ShellDesign& round) {
  if (!ui.career) return;
  const std::vector<RoundLock> locks = round_locks(round, *ui.career);
  if (locks.empty()) return;
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  ImGui::GetWindowDrawList()->AddRectFilled(a, {a.x + 3, b.y}, career_red.to_imgui());
  std::vector<std::string> lines;
  for (const RoundLock& l : locks) lines.push_back(fmt::format("Career: {}", l.text));
  ui::widgets::long_tooltip(fmt::format("Career '{}': not allowed in this career yet.\n{}", ui.career->career.name,
                               fmt::join(lines, "\n")));
}

// One round of the library, checked against those guns; true when clicked.
bool round_row(AmmoUi& ui, const sim::ShellDesign& round, std::span<const sim::Gun> guns, bool selected, int id) {
  ImGui::PushID(id);
  const bool clicked = shell_row(round, guns, selected).clicked;
  ImGui::PopID();
  note_item(ui, fmt::format("row:{}", round.name));
  career_mark(ui, round);
  return clicked;
}

// The library column: toolbar, rename line, saved rounds that cannot be
// fired, then the list.
void library_column(WindowFrame& f, float height) {
  AmmoUi& ui = f.ui;
  range::RangeState& range = f.range;
  const std::vector<sim::ShellDesign> shells = f.editor.design.shells;
  const std::vector<sim::Gun> guns = guns_of(f.editor.compiled.vehicle);
  const bool design = is_design_shell(range, shells);
  ImGui::BeginChild("ammo_library", {228, height});
  aw_strong(f.faces, "Library");
  if (aw_button(ui, "New from this", "Start a new shell as a copy of the one being edited (not saved until you save it)"))
    new_from_this(ui, range, shells);
  ImGui::SameLine();
  if (aw_button(ui, "Duplicate", "Save a copy of this design shell under a new name", design))
    duplicate_shell(range, f.editor, f.status);
  if (aw_button(ui, "Rename", "Give this design shell another name (the racks that hold it follow)", design))
    ui.rename = range.shell.name;
  ImGui::SameLine();
  if (aw_button(ui, "Delete", "Take this shell out of the design (it stays in the editor)", design))
    delete_shell(range, f.editor, f.status);

  if (ui.rename) {
    std::array<char, 128> buffer{};
    ui.rename->copy(buffer.data(), buffer.size() - 1);
    ImGui::SetNextItemWidth(110);
    if (ImGui::InputText("##rename", buffer.data(), buffer.size())) *ui.rename = buffer.data();
    const bool entered = ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
                                                      ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)));
    std::string_view typed = *ui.rename;
    while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
    while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
    const bool taken = std::any_of(shells.begin(), shells.end(), [&](const sim::ShellDesign& s) {
      return s.name == typed && typed != range.shell.name;
    });
    const bool ok = !typed.empty() && !taken;
    ImGui::SameLine();
    const bool confirm = aw_button(ui, "OK", "Rename it", ok, true) || (entered && ok);
    ImGui::SameLine();
    const bool cancel = aw_button(ui, "Cancel", "Keep the old name", true, true);
    if (confirm) {
      rename_shell(range, f.editor, *ui.rename, f.status);
      ui.rename.reset();
    } else if (cancel) {
      ui.rename.reset();
    }
  }

  if (const std::vector<std::string>& notes = f.editor.design.shell_notes; !notes.empty()) {
    aw_coloured(advice_amber, fmt::format("This design's shells were converted from an older file (shells are now "
                                          "drawn by their dimensions). {} changed:", notes.size()));
    ImGui::SetWindowFontScale(12.0f / 14.0f);
    for (std::size_t i = 0; i < notes.size() && i < 6; ++i) aw_coloured(advice_amber, fmt::format("- {}", notes[i]));
    ImGui::SetWindowFontScale(1.0f);
    if (notes.size() > 6) aw_weak(fmt::format("and {} more", notes.size() - 6));
    if (aw_button(ui, "Accept", "Clear these notes: the converted shells are what the design carries from now on")) {
      sim::Blueprint copy = f.editor.design;
      copy.shell_notes.clear();
      f.editor.apply_edit(std::move(copy));
    }
  }
  std::size_t failing = 0;
  for (const sim::ShellDesign& s : shells) failing += s.is_valid_for(guns) ? 0 : 1;
  if (failing > 0) {
    aw_coloured(problem_red, fmt::format("{} saved {} cannot be fired, so the game leaves {} out of this design's "
                                         "ammunition.", failing, failing == 1 ? "shell" : "shells",
                                         failing == 1 ? "it" : "them"));
    if (aw_button(ui, failing == 1 ? "Fix it" : "Fix them all",
                  "Repair each one (the smallest changes that make it valid) and save it back into the design. One "
                  "undo step each."))
      fix_saved_shells(range, f.editor, f.status);
  }
  ImGui::Separator();
  ImGui::BeginChild("ammo_library_list", {0, std::max(ImGui::GetContentRegionAvail().y, 60.0f)});
  aw_strong(f.faces, "This design");
  if (shells.empty()) aw_weak("Nothing saved yet. Use 'Save to design' on the right.");
  for (std::size_t i = 0; i < shells.size(); ++i) {
    const bool selected = range.preset == range::RangeState::design_marker && range.shell.name == shells[i].name;
    if (round_row(ui, shells[i], guns, selected, static_cast<int>(i))) {
      range.open(shells[i], range::RangeState::design_marker);
      ui.follow(range.opened);
      ui.rename.reset();
    }
  }
  ImGui::Dummy({0, 6});
  aw_strong(f.faces, "Stock rounds");
  const std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
  for (const auto& [label, members] : group_by_calibre(stock)) {
    const bool holds = std::find(members.begin(), members.end(), range.preset) != members.end();
    ImGui::PushID("ammo_group");
    ImGui::PushID(label.c_str());
    ImGui::SetNextItemOpen(holds, ImGuiCond_Once);
    const bool open = ImGui::TreeNode("##group", "%s", fmt::format("{}  ({})", label, members.size()).c_str());
    ui::widgets::long_tooltip(fmt::format("The stock rounds of {}: click to show or hide them", label));
    if (open) {
      for (const std::size_t i : members) {
        if (round_row(ui, stock[i], {}, range.preset == i, static_cast<int>(1000 + i))) {
          range.select_preset(i);
          ui.follow(range.opened);
          ui.rename.reset();
        }
      }
      ImGui::TreePop();
    }
    ImGui::PopID();
    ImGui::PopID();
  }
  ImGui::EndChild();
  ImGui::EndChild();
}

// The round's icon in a 30 by 30 box.
void round_icon(const sim::ShellDesign& round) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  painter::ImGuiPainter p(*ImGui::GetWindowDrawList());
  paint_icon(p, {at.x, at.y}, {at.x + 30, at.y + 30}, round);
  ImGui::Dummy({30, 30});
}

// The fix controls under one issue.
void fix_buttons(AmmoUi& ui, const Issue& issue, bool advice, std::size_t index, bool menu_open,
                 std::vector<FixCommand>& commands) {
  const auto& fixes = issue.problem.fixes;
  if (fixes.empty()) {
    aw_weak("Fix what is inside it first.");
    return;
  }
  const std::string first = fmt::format("Fix: {}", fixes.front().describe());
  if (aw_button(ui, first.c_str(), "The smallest change that makes this go away", true, true))
    commands.push_back({FixCommand::Kind::ApplyFix, advice, index, 0});
  if (fixes.size() < 2) return;
  ImGui::SameLine();
  if (aw_button(ui, "Other ways ▾", "Other changes that would put this right: a menu", true, true) || menu_open)
    ImGui::OpenPopup("other_ways");
  // Under the button, not where the pointer stands: a menu held open (or
  // opened by a key) would otherwise cover the round somewhere else.
  if (ImGui::IsPopupOpen("other_ways")) ImGui::SetNextWindowPos({ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y});
  if (ImGui::BeginPopup("other_ways")) {
    aw_weak("Other ways to fix it:");
    for (std::size_t k = 1; k < fixes.size(); ++k) {
      const std::string label = fmt::format("{}##way{}", fixes[k].describe(), k);
      if (aw_button(ui, label.c_str(), {})) {
        commands.push_back({FixCommand::Kind::ApplyFix, advice, index, k});
        ImGui::CloseCurrentPopup();
      }
    }
    ImGui::EndPopup();
  }
}

void problem_row(AmmoUi& ui, const sim::ShellDesign& round, const Issue& issue, bool advice, std::size_t index,
                 bool open_ways, std::vector<FixCommand>& commands) {
  ImGui::PushID(advice ? 1 : 0);
  ImGui::PushID(static_cast<int>(index));
  const Rgba colour = advice ? advice_amber : problem_red;
  const std::string text = issue_text(round, issue, advice);
  ImGui::PushStyleColor(ImGuiCol_Text, colour.to_imgui());
  ImGui::SetWindowFontScale(12.0f / 14.0f);
  ui::widgets::wrapped_text(text);
  ImGui::SetWindowFontScale(1.0f);
  ImGui::PopStyleColor();
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  ui::widgets::long_tooltip("Select where this is");
  if (ImGui::IsItemClicked()) ui.path = issue.path;
  ImGui::Indent(14);
  fix_buttons(ui, issue, advice, index, open_ways, commands);
  ImGui::Unindent(14);
  ImGui::PopID();
  ImGui::PopID();
}

// The summary column of the Fields tab.
void summary_column(WindowFrame& f, const sim::ShellDesign& round, const NamedGun& gun,
                    std::span<const std::pair<Path, std::string>> first_problems,
                    std::span<const Issue> issues, std::vector<FixCommand>& commands) {
  AmmoUi& ui = f.ui;
  const sim::ShellDesign* node = shell_at(round, ui.path);
  if (!node) return;
  aw_strong(f.faces, fmt::format("Selected: {}", node->name));
  // The selected part cut open, to scale on a dark plate.
  {
    const float width = std::max(ImGui::GetContentRegionAvail().x, 60.0f);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    painter::ImGuiPainter p(*ImGui::GetWindowDrawList(), ImGui::GetFont());
    section_strip(p, {at.x, at.y}, width, *node);
    ImGui::Dummy({width, 130});
    note_drawing(ui);
  }
  // A carrier's room problem is shown under its volume bar instead.
  const auto room_issue = [&](const Issue& issue) {
    return issue.problem.path == ui.path && issue.problem.text.find("the TNT that throws it need") != std::string::npos;
  };
  for (const auto& [p, text] : first_problems)
    if (p == ui.path &&
        std::none_of(issues.begin(), issues.end(), [&](const Issue& i) { return room_issue(i) && i.problem.text == text; }))
      aw_coloured(problem_red, text);
  const sim::Derived d = node->derive();
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(10, 3));
  if (ImGui::BeginTable("node_numbers", 2)) {
    ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
    using shellboard::help_text;
    const auto both = [](const char* name, const std::string& value, shellboard::HelpKey key) {
      figure_row(name, value, help_text(key), help_text(key));
    };
    both("Mass",
         fmt::format("{} ({} steel{})", mass_text(d.mass), mass_text(d.steel_kg),
                     d.fuse_kg > 0 ? fmt::format(", {} fuse", mass_text(d.fuse_kg)) : std::string()),
         55);
    if (node->nose != sim::Nose::Ball && !std::holds_alternative<sim::Body::Solid>(node->body.value))
      both("Hollow",
           fmt::format("{} % of its volume ({} of {})", sim::fixed(d.hollow * 100.0, 0), volume_text(d.cavity_volume),
                                 volume_text(d.volume)),
           57);
    const bool shaped = std::holds_alternative<sim::Body::ShapedCharge>(node->body.value);
    if (d.tnt_kg > 0)
      both(shaped ? "Charge" : "TNT",
           fmt::format("{} ({} % of the mass)", mass_text(d.tnt_kg),
                       sim::fixed(d.tnt_kg * 100.0 / std::max(d.mass, 1e-12), 0)),
           shaped ? 60 : 59);
    if (d.fragments) both("Fragments",
                          fmt::format("{} at {} m/s", d.fragments->pieces, sim::fixed(d.fragments->speed, 0)), 61);
    if (shaped)
      both("Jet", fmt::format("{} mm of steel ({} calibres), whatever the speed",
                              sim::fixed(d.jet_calibres * node->caliber * 1000.0, 0), sim::fixed(d.jet_calibres, 2)),
           62);
    both("Penetrator quality",
         fmt::format("{} (ricochet beyond {}°)", sim::fixed(d.quality, 2), sim::fixed(d.glance_deg, 0)), 58);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  if (std::holds_alternative<sim::Body::Carrier>(node->body.value)) {
    const double room = (d.cavity_volume - d.fuse_volume) * 1000.0;
    const double tnt = d.throwing_tnt_kg / 1650.0 * 1000.0;
    const double subs = d.used_volume * 1000.0 - tnt;
    const double casing = d.steel_kg + d.fuse_kg;
    const std::uint32_t pieces = d.casing ? d.casing->pieces : 0;
    aw_weak(fmt::format("Cavity: {} L beside the fuse; sub-munitions {} L ({}), throwing TNT {} ({} L); "
                        "casing {} in {} pieces.", sim::fixed(room, 2), sim::fixed(subs, 2), mass_text(d.payload_kg),
                        mass_text(d.throwing_tnt_kg),
                        sim::fixed(tnt, 3), mass_text(casing), pieces));
    const float bw = std::min(ImGui::GetContentRegionAvail().x, 320.0f);
    const ImVec2 a = ImGui::GetCursorScreenPos();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(a, {a.x + bw, a.y + 14}, Rgba::opaque(40, 40, 40).to_imgui(), 2);
    const double total = std::max({room, subs + tnt, 1e-12});
    const float s1 = static_cast<float>(std::clamp(subs / total, 0.0, 1.0));
    const float s2 = static_cast<float>(std::clamp((subs + tnt) / total, 0.0, 1.0));
    const float sr = static_cast<float>(std::clamp(room / total, 0.0, 1.0));
    const bool over = subs + tnt > room + 1e-9;
    draw->AddRectFilled(a, {a.x + bw * s1, a.y + 14}, (over ? problem_red : Rgba::opaque(200, 110, 255)).to_imgui());
    draw->AddRectFilled({a.x + bw * s1, a.y}, {a.x + bw * s2, a.y + 14}, Rgba::opaque(255, 140, 40).to_imgui());
    draw->AddLine({a.x + bw * sr, a.y - 2}, {a.x + bw * sr, a.y + 16}, IM_COL32_WHITE, 2);
    ImGui::Dummy({bw, 14});
    ui::widgets::long_tooltip(fmt::format("Sub-munitions {} L (packed) | throwing TNT {} L | room beside the fuse "
                                 "{} L (the white mark)", sim::fixed(subs, 2), sim::fixed(tnt, 3),
                                 sim::fixed(room, 2)));
    for (std::size_t k = 0; k < issues.size(); ++k)
      if (room_issue(issues[k])) {
        ImGui::Dummy({0, 2});
        aw_coloured(problem_red, issues[k].problem.text);
        ImGui::PushID("room_fix");
        fix_buttons(ui, issues[k], false, k, false, commands);
        ImGui::PopID();
      }
    const std::uint64_t nesting = node->nesting();
    aw_weak(fmt::format("Carries {} sub-munitions, {} {} deep. The TNT throws each batch and its share of the casing "
                        "(the casing's pieces fly at the throw speed).", node->submunition_count(), nesting,
                        nesting == 1 ? "level" : "levels"));
  }
  ImGui::Separator();
  aw_strong(f.faces, fmt::format("The round: {}", round.name));
  const sim::Stowed stowed = round.stowed();
  const Fired fired = fired_from(round, gun.gun);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(10, 3));
  if (ImGui::BeginTable("round_numbers", 2)) {
    ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
    using shellboard::help_text;
    figure_row("Gunpowder",
               fmt::format("{} in a case of {} calibres ({} mm)", mass_text(stowed.gunpowder_kg),
                           sim::fixed(round.charge_calibres, 2), aw_mm(round.charge_calibres * round.caliber)),
               help_text(70));
    figure_row("Complete round",
               fmt::format("{} mm long, {} (shell, gunpowder, {} of brass)", aw_mm(stowed.length),
                           mass_text(stowed.mass), mass_text(stowed.brass_kg)),
               help_text(76));
    const auto [loading_label, loading_value] = loading_row(loading_in(round, gun.gun));
    figure_row(loading_label.c_str(), loading_value, help_text(77));
    figure_row("Velocity", fmt::format("{} m/s from {}", sim::fixed(fired.velocity, 0), gun.name),
               fmt::format("{}\nFrom {}: barrel L/{}, chamber {} calibres ({}).", help_text(69), gun.name,
                           sim::fixed(gun.gun.barrel_length / std::max(gun.gun.caliber, 1e-9), 0),
                           sim::fixed(fired.chamber_calibres, 2),
                           mass_text(fired.capacity_kg)));
    figure_row("More gunpowder",
               fmt::format("+10 % powder → {} % velocity", sim::signed_reading(fired.more_powder_gain, 1)),
               help_text(75),
               "The returns diminish: velocity grows with less than the square root of the charge, and a bigger "
               "charge needs a bigger chamber, which gets less of the gas's work.");
    figure_row("Muzzle energy", units::energy(fired.energy), help_text(72));
    const std::string_view basis = penetration_basis(round);
    figure_row("Penetration of steel",
               fmt::format("{} mm (square on, at the muzzle{}{})", sim::fixed(fired.penetration * 1000.0, 0),
                           basis.empty() ? "" : ", ", basis),
               help_text(73));
    figure_row("Sub-munitions",
               fmt::format("{} ({} of {} levels deep)", round.submunition_count(), round.nesting(), 3), help_text(63));
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  if (ui.path.empty() && !fired.fits)
    aw_coloured(advice_amber, fmt::format("Its charge ({} calibres) is longer than the chamber of {} ({}): that "
                                          "gun cannot load it.", sim::fixed(round.charge_calibres, 2), gun.name,
                                          sim::fixed(fired.chamber_calibres, 2)));
  const sim::Vehicle& vehicle = f.editor.compiled.vehicle;
  std::vector<std::string> loading;
  for (std::size_t g = 0; g < vehicle.guns.size(); ++g) {
    const sim::Gun& vg = vehicle.guns[g].gun;
    if (std::abs(vg.caliber - round.caliber) <= 0.0005 && chamber_calibres(vg) + 1e-9 >= round.charge_calibres)
      loading.push_back(vehicle.gun_name(g));
  }
  ImGui::Dummy({0, 4});
  if (!loading.empty()) {
    ImGui::SetWindowFontScale(12.5f / 14.0f);
    ui::widgets::wrapped_text(fmt::format("Loads in: {}", fmt::join(loading, ", ")));
    ImGui::SetWindowFontScale(1.0f);
  } else
    aw_weak(fmt::format("No gun of this design loads it (a {} mm gun with a chamber of at least {} calibres).",
                        aw_mm(round.caliber), sim::fixed(round.charge_calibres, 2)));
  ImGui::Separator();
  const sim::cost::RoundPrice price = round_price_of(round, true);
  aw_strong(f.faces, fmt::format("Price: {} a round", cr_text(price.total)));
  ImGui::SameLine();
  ImGui::TextDisabled("(from its dimensions and contents)");
  ui::widgets::long_tooltip("Steel, TNT, copper, gunpowder and brass by the kilogram, and each part (body, fuse, cap, "
                        "liner, carrier, batch) at a fixed price: clever small shells are dear.");
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(14, 1));
  if (ImGui::BeginTable("price_items", 2)) {
    ImGui::SetWindowFontScale(12.5f / 14.0f);
    for (const sim::cost::RoundItem& item : price.items) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ImGui::TextUnformatted(item.label.c_str());
      ImGui::TableSetColumnIndex(1);
      ImGui::TextUnformatted(cr_text(item.price).c_str());
    }
    ImGui::SetWindowFontScale(1.0f);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  if (!ui.path.empty())
    aw_weak(fmt::format("{}: {} each as carried (no cartridge).", node->name, cr_text(round_price_of(*node, false).total)));
  aw_weak(fmt::format("100 rounds: {}.", cr_text(100.0 * price.total)));
}

// One row per rack resize button; a press of an enabled one queues its resizes.
void rack_rows(AmmoUi& ui, std::span<const shellboard::CalloutButton> buttons) {
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const auto* resize = std::get_if<shellboard::CalloutAct::Resize>(&buttons[i].act.value);
    if (aw_button(ui, buttons[i].label.c_str(), buttons[i].hover, buttons[i].enabled, true) && resize &&
        !resize->resizes.empty())
      ui.draw.pending_resizes = resize->resizes;
    ImGui::PopID();
  }
}

// The racks of the design that stow the round under its name and could not
// hold it as it stands: those that cannot take it at all (with their
// resizes) and those that take it, but not as many as they stow.
struct RackLines {
  shellboard::ResizeList stowing;
  std::vector<std::string> names;  // of the racks in `stowing`, quoted
  std::vector<Overfull> overfull;
  bool as_it_stands = false;  // the racks stow the round as it stands
};

RackLines rack_lines(WindowFrame& f, const sim::ShellDesign& round) {
  RackLines out;
  const std::vector<sim::AmmoRack>& racks = f.editor.design.racks;
  for (auto& entry : shellboard::rack_resizes(f.ui.draw, f.editor, round)) {
    const std::size_t r = entry.first;
    if (r >= racks.size() || std::ranges::none_of(racks[r].load, [&](const sim::RackLoad& load) {
          return load.shell == round.name && load.count > 0;
        }))
      continue;
    out.names.push_back(fmt::format("'{}'", racks[r].name));
    out.stowing.push_back(std::move(entry));
  }
  // A round that only shares a saved shell's name is saved under another.
  const std::vector<sim::ShellDesign>& shells = f.editor.design.shells;
  const bool lands = is_design_shell(f.range, shells) ||
                     std::ranges::none_of(shells, [&](const sim::ShellDesign& s) { return s.name == round.name; });
  if (lands) {
    out.overfull = overfull_racks(f.editor, round);
    out.as_it_stands = stowed_as_it_stands(f.editor.design, round);
  }
  return out;
}

// The racks that stow the round but cannot take it: their resize buttons
// and what is wrong; then the racks that take it, but not as many as they
// stow, so the player knows before saving it. Under a round's problems they
// have a heading of their own, so that the problems' heading counts only
// the lines under it.
void rack_block(WindowFrame& f, const sim::ShellDesign& round, const RackLines& lines, bool own_heading) {
  if (own_heading)
    if (const std::string heading = racks_heading(lines.stowing.size(), lines.overfull.size()); !heading.empty())
      aw_coloured(problem_red, heading);
  if (!lines.stowing.empty()) rack_rows(f.ui, shellboard::rack_buttons(f.editor, lines.stowing, round.name));
  ImGui::SetWindowFontScale(12.0f / 14.0f);
  if (!lines.stowing.empty()) {
    const bool one = lines.names.size() == 1;
    aw_coloured(problem_red, fmt::format("The design stows this round in {} {}, which {} not take it ({} mm long).",
                                         one ? "rack" : "racks", fmt::join(lines.names, ", "), one ? "does" : "do",
                                         aw_mm(round.stowed().length)));
  }
  for (const Overfull& o : lines.overfull)
    aw_coloured(problem_red, overfull_text(f.editor.design, o, lines.as_it_stands));
  ImGui::SetWindowFontScale(1.0f);
}

// The header: icon, title block, buttons. The buttons keep their places
// while the round is saved, changed or fixed: they stand at the right edge,
// the save button as wide as its longer label, so that a click lands where
// the button stood. The title block wraps in the room left of them (a long
// origin, "..., cannot be fired yet", pushed them past a small window's
// edge); only a room narrower than its least pushes them on.
void header_row(WindowFrame& f, const sim::ShellDesign& round, bool valid, const NamedGun& drawn) {
  AmmoUi& ui = f.ui;
  range::RangeState& range = f.range;
  const bool design = is_design_shell(range, f.editor.design.shells);
  const ImGuiStyle& style = ImGui::GetStyle();
  const auto button_width = [&](const char* label) { return ImGui::CalcTextSize(label).x + 2 * style.FramePadding.x; };
  const float save_width = std::max(button_width("Save to design"), button_width("Update in design"));
  const float buttons_width =
      button_width("Remove from design") + button_width("Benchmark this round") + save_width + 2 * style.ItemSpacing.x;
  const float buttons_x = ImGui::GetWindowContentRegionMax().x - buttons_width;
  round_icon(round);
  ImGui::SameLine();
  const float title_x = ImGui::GetCursorPosX();
  constexpr float least_title = 160.0f;
  ImGui::BeginGroup();
  ImGui::PushTextWrapPos(title_x + std::max(buttons_x - style.ItemSpacing.x - title_x, least_title));
  if (f.faces.strong) ImGui::PushFont(f.faces.strong);
  ImGui::SetWindowFontScale(16.0f / 14.0f);
  ui::widgets::text_wrapped(round.name);
  ImGui::SetWindowFontScale(1.0f);
  if (f.faces.strong) ImGui::PopFont();
  const std::string_view body_name = window_body_names[std::min<std::size_t>(round.body.value.index(), 3)];
  const std::string origin = fmt::format("{} - {}", body_name, origin_text(range, f.editor.design.shells, valid));
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ui::widgets::text_wrapped(origin);
  ImGui::PopStyleColor();
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  const float title_width = ImGui::GetItemRectSize().x;
  ImGui::SameLine();
  ImGui::SetCursorPosX(std::max(title_x + title_width + style.ItemSpacing.x, buttons_x));
  ImGui::BeginGroup();
  if (aw_button(ui, "Remove from design", "Take this shell out of the design's ammunition (it stays here, not saved)",
                design))
    delete_shell(range, f.editor, f.status);
  ImGui::SameLine();
  if (aw_button(ui, "Benchmark this round",
                fmt::format("Put this round through the munition benchmark, fired from the {}: plates, behind the "
                            "armour, blast, a panel of stock vehicles, handling, against the stock rounds of its "
                            "calibre",
                            drawn.name),
                valid))
    ui.bench_request = std::pair{round, drawn.gun};
  ImGui::SameLine();
  if (aw_button(ui, design ? "Update in design" : "Save to design",
                "Keep this shell with the vehicle: it shows up in the shell lists here and when driving, and is saved "
                "in the design file.", valid, false, save_width))
    save_to_design(range, f.editor, f.status);
  ImGui::EndGroup();
}

// The problem heading, then Undo, Redo and the tab switch at the right
// edge, Undo and Redo keeping their places while they are not shown, so
// that the tabs and the buttons stay put when a fix makes the round valid
// or Undo comes: a second click lands where the first did. A valid round
// is "ready to fire" in green only while saving it leaves every rack that
// stows it able to hold it; otherwise the heading says, in the red of the
// rack lines under it, what the save would do.
void heading_row(WindowFrame& f, std::size_t problems, const RackLines& racks, std::vector<FixCommand>& commands) {
  AmmoUi& ui = f.ui;
  const ImGuiStyle& style = ImGui::GetStyle();
  const auto button_width = [&](const char* label) { return ImGui::CalcTextSize(label).x + 2 * style.FramePadding.x; };
  ImGui::AlignTextToFramePadding();  // the row is as high with its buttons as without
  if (problems > 0) {
    aw_coloured(problem_red, fmt::format("{} {} to put right before this can fire:", problems,
                                         problems == 1 ? "problem" : "problems"), false);
    ImGui::SameLine();
    if (aw_button(ui, "Fix everything",
                  "Apply the first choice for every problem, innermost shells first, until the shell is valid"))
      commands.push_back({FixCommand::Kind::FixEverything, false, 0, 0});
  } else {
    const bool holds = racks.stowing.empty() && racks.overfull.empty();
    aw_coloured(holds ? Rgba::opaque(120, 210, 130) : problem_red,
                valid_heading(racks.stowing.size(), racks.overfull.size()), false);
  }
  constexpr float tabs_gap = 24;
  const float tail_width = button_width("Undo") + button_width("Redo") + ImGui::CalcTextSize("Fields").x +
                           ImGui::CalcTextSize("Drawing").x + 2 * style.ItemSpacing.x + tabs_gap;
  const auto slot = [&](const char* label, std::string_view hover, bool shown, FixCommand::Kind kind) {
    if (!shown) {
      ImGui::Dummy({button_width(label), ImGui::GetFrameHeight()});
    } else if (aw_button(ui, label, hover)) {
      commands.push_back({kind, false, 0, 0});
    }
  };
  ImGui::SameLine();
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - tail_width));
  slot("Undo", "Take back the last fix, drag or change to the tree (Ctrl+Z)", ui.history.current(ui.history.undo),
       FixCommand::Kind::UndoStep);
  ImGui::SameLine();
  slot("Redo", "Put back what Undo took back (Ctrl+Y)", ui.history.current(ui.history.redo),
       FixCommand::Kind::RedoStep);
  ImGui::SameLine(0, tabs_gap);
  if (ImGui::Selectable("Fields", ui.fields_tab, 0, ImGui::CalcTextSize("Fields"))) ui.fields_tab = true;
  note_item(ui, "tab:Fields");
  ui::widgets::long_tooltip("The shell as a list of fields, as before the drawing");
  ImGui::SameLine();
  if (ImGui::Selectable("Drawing", !ui.fields_tab, 0, ImGui::CalcTextSize("Drawing"))) ui.fields_tab = false;
  note_item(ui, "tab:Drawing");
  ui::widgets::long_tooltip("The shell drawn to scale: drag its dimensions, click a number to type it");
}

// What the career this design is checked against allows of the round, with
// the locks' buttons; a pressed one is carried out at once.
void career_block(WindowFrame& f, const sim::ShellDesign& round, std::span<const Issue> problems,
                  std::span<const Issue> advice) {
  AmmoUi& ui = f.ui;
  if (!ui.career) return;
  const CareerLink link = *ui.career;
  const std::vector<RoundLock> locks = round_locks(round, link);
  const char* about = "What the career this design is checked against allows of this round, and what its research adds.";
  std::optional<shellboard::CalloutAct> act;
  if (!locks.empty()) {
    aw_coloured(career_red, fmt::format("Career '{}': not allowed in this career yet.", link.career.name));
    ui::widgets::long_tooltip(about);
    for (std::size_t l = 0; l < locks.size(); ++l) {
      ImGui::PushID(static_cast<int>(l));
      ImGui::Dummy({14, 0});
      ImGui::SameLine();
      const std::vector<shellboard::CalloutButton> buttons = shellboard::lock_buttons(locks[l], link);
      for (std::size_t k = 0; k < buttons.size(); ++k) {
        ImGui::PushID(static_cast<int>(k));
        if (aw_button(ui, buttons[k].label.c_str(), buttons[k].hover, buttons[k].enabled, true)) act = buttons[k].act;
        ImGui::PopID();
        ImGui::SameLine();
      }
      ImGui::SetWindowFontScale(12.0f / 14.0f);
      aw_coloured(career_red, fmt::format("Career: {}", locks[l].text));
      ImGui::SetWindowFontScale(1.0f);
      ImGui::PopID();
    }
  } else {
    ImGui::SetWindowFontScale(12.0f / 14.0f);
    aw_coloured(Rgba::opaque(150, 150, 150), fmt::format("Career '{}': this round is allowed.", link.career.name));
    ImGui::SetWindowFontScale(1.0f);
    ui::widgets::long_tooltip(about);
  }
  if (act) {
    const shellboard::Setting plain = shellboard::Setting::standard(round.caliber);
    shellboard::Board board{ui.session(), f.range, plain, f.status};
    shellboard::apply_act(board, *act, problems, advice);
  }
}

// The problems list, the problems first, then the advisories.
void problems_list(AmmoUi& ui, const sim::ShellDesign& round, std::span<const Issue> problems,
                   std::span<const Issue> advice, std::vector<FixCommand>& commands) {
  bool ways = ui.fix_menu;
  for (std::size_t i = 0; i < problems.size(); ++i) {
    const bool mine = ways && problems[i].problem.fixes.size() > 1;
    if (mine) ways = false;
    problem_row(ui, round, problems[i], false, i, mine, commands);
  }
  for (std::size_t i = 0; i < advice.size(); ++i) problem_row(ui, round, advice[i], true, i, false, commands);
}

// What is said of the round under its heading row (the career's word, the
// racks' lines, the problems and advisories) in one scroll area of one
// height whatever it holds: 150 points on the Fields tab, an eighth of the
// display (60 to 150) on the Drawing tab. The tree and the tab under it
// then stand still while an edit changes what is said (a field's edit
// that adds or clears a problem moved the Name field under the pointer),
// and the row under the pointer stays where it is when a line comes or
// goes above it.
void notes_band(WindowFrame& f, const sim::ShellDesign& round, std::span<const Issue> problems,
                std::span<const Issue> advice, const RackLines& racks, std::vector<FixCommand>& commands) {
  AmmoUi& ui = f.ui;
  const float tall = ui.fields_tab ? 150.0f : std::clamp(ImGui::GetIO().DisplaySize.y / 8.0f, 60.0f, 150.0f);
  ImGui::BeginChild("ammo_notes", {0, tall});
  career_block(f, round, problems, advice);
  // A valid round's heading is the racks' heading; a round with problems
  // has its problems under their heading, then the racks under theirs.
  if (problems.empty()) {
    rack_block(f, round, racks, false);
    problems_list(ui, round, problems, advice, commands);
  } else {
    problems_list(ui, round, problems, advice, commands);
    rack_block(f, round, racks, true);
  }
  const ImGuiWindow& band = *ImGui::GetCurrentWindow();
  const bool over = ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows);
  if (const auto scroll = ui::hold_row(ui.notes_anchor, band, band.DC.CursorMaxPos.y - band.DC.CursorStartPos.y,
                                       over ? std::optional<float>(ImGui::GetIO().MousePos.y) : std::nullopt))
    ImGui::SetScrollY(*scroll);
  ImGui::EndChild();
}

// The Fields tab: the field editor beside the summary column.
void fields_tab(WindowFrame& f, const sim::ShellDesign& round, const NamedGun& drawn,
                std::span<const std::pair<Path, std::string>> first_problems, std::span<const Issue> problems,
                std::span<const Issue> advice, std::span<const sim::Gun> guns) {
  AmmoUi& ui = f.ui;
  const float h = std::max(ImGui::GetContentRegionAvail().y - 4, 160.0f);
  // A field edit is one undo step once no control of the column holds it
  // any more: the round is kept before the column while none does.
  if (!ui.fields_before) ui.fields_before = round;
  ImGui::BeginChild("ammo_fields", {360, h});
  ImGui::PushID(static_cast<int>(ui.path.size()));
  for (const std::size_t i : ui.path) ImGui::PushID(static_cast<int>(i));
  fields(ui, f.range.shell, drawn, f.faces);
  for (std::size_t k = 0; k < ui.path.size(); ++k) ImGui::PopID();
  ImGui::PopID();
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const bool held = g.ActiveId != 0 && g.ActiveIdWindow == ImGui::GetCurrentWindow();
  ImGui::EndChild();
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  if (!held && ui.fields_before) {
    if (*ui.fields_before != round) {
      ui.history.remember(*ui.fields_before, ui.path);
      journal::note_shell_change("", *ui.fields_before, round);
    }
    ui.fields_before.reset();
  }
  ImGui::SameLine();
  ImGui::BeginChild("ammo_summary", {0, h});
  if (ui.summary_scroll) ImGui::SetScrollY(*ui.summary_scroll);
  std::vector<FixCommand> tab_commands;
  summary_column(f, round, drawn, first_problems, problems, tab_commands);
  ImGui::EndChild();
  run_fix_commands(ui, f.range.shell, problems, advice, guns, tab_commands, f.status);
}

// The Drawing tab: the drawing board beside its summary, or above it in a
// narrow window.
void drawing_tab(WindowFrame& f, const NamedGun& drawn) {
  AmmoUi& ui = f.ui;
  range::RangeState& range = f.range;
  ui.fields_before.reset();
  const shellboard::Setting setting = drawing_setting(ui, range, f.editor, drawn);
  shellboard::Board board{ui.session(), range, setting, f.status, &f.editor};
  const float W = ImGui::GetContentRegionAvail().x;
  const float hD = std::max(ImGui::GetContentRegionAvail().y - 4, 260.0f);
  const ImU32 stroke = ImGui::GetColorU32(ImGuiCol_Separator);
  if (W >= 720.0f) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::BeginChild("shell_draw_wide", {W - 302.0f, hD});
    shellboard::drawing_column(board, hD);
    ImGui::EndChild();
    note_drawing(ui);
    const float x = at.x + W - 302.0f + 6.0f;
    ImGui::GetWindowDrawList()->AddLine({x, at.y}, {x, at.y + hD}, stroke);
    ImGui::SameLine(0, 12);
    ImGui::BeginChild("shell_draw_view", {290.0f, hD});
    shellboard::summary(ui.session(), range.shell, f.editor, setting, f.faces.strong);
    ImGui::EndChild();
  } else {
    const float hc = std::max(0.66f * hD, std::min(hD - 60.0f, 360.0f));
    ImGui::BeginChild("shell_draw_column", {W, hc});
    shellboard::drawing_column(board, hc);
    ImGui::EndChild();
    note_drawing(ui);
    // The line 4 points below the column, the view from 8 points below it.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float bottom = at.y - ImGui::GetStyle().ItemSpacing.y;
    ImGui::GetWindowDrawList()->AddLine({at.x, bottom + 4.0f}, {at.x + W, bottom + 4.0f}, stroke);
    ImGui::SetCursorScreenPos({at.x, bottom + 8.0f});
    ImGui::BeginChild("shell_draw_narrow", {W, std::max(hD - hc - 8.0f, 40.0f)});
    shellboard::summary(ui.session(), range.shell, f.editor, setting, f.faces.strong);
    ImGui::EndChild();
  }
}

// The editing area, top to bottom: the header, the heading row, the
// career's word, the racks' lines, the problems, the tree and the tab.
void editing_area(WindowFrame& f) {
  AmmoUi& ui = f.ui;
  range::RangeState& range = f.range;
  sim::ShellDesign& round = range.shell;
  ui.path = clamp_path(round, ui.path);
  const std::vector<sim::Gun> guns = guns_of(f.editor.compiled.vehicle);
  const bool valid = round.is_valid_for(guns);
  std::optional<std::size_t> preferred;
  if (const auto* m = std::get_if<range::GunSource::Mounted>(&range.gun.value)) preferred = m->gun;
  const NamedGun drawn = gun_for(f.editor.compiled.vehicle, round.caliber, preferred);

  header_row(f, round, valid, drawn);
  const std::vector<Issue> problems = to_issues(round.problems_for(guns));
  const std::vector<Issue> advice = to_issues(round.advisories());
  const std::vector<std::pair<Path, std::string>> first_problems = ammo::problems(round, problems);
  const RackLines racks = rack_lines(f, round);
  std::vector<FixCommand> commands;
  heading_row(f, problems.size(), racks, commands);
  notes_band(f, round, problems, advice, racks, commands);

  ImGui::Separator();
  std::vector<Action> actions;
  tree_toolbar(ui, round, f.faces, actions);
  {
    const ImGuiWindow* area = ImGui::GetCurrentWindow();
    const ImGuiWindow* whole = area->ParentWindow ? area->ParentWindow : area;
    ui.header = {area->Pos.x, whole->Pos.y, area->Pos.x + area->Size.x, ImGui::GetCursorScreenPos().y};
  }
  {
    // At most 150 points (96 on the Drawing tab); as high as the rows need
    // below that.
    const float most = ui.fields_tab ? 150.0f : 96.0f;
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    ImGui::BeginChild("ammo_tree", {0, tree_pane_height(rows(round, ui.folded).size(), 24.0f + spacing, spacing, most,
                                                        ImGui::GetContentRegionAvail().y)});
    tree_rows(ui, round, first_problems, actions);
    ImGui::EndChild();
  }
  ImGui::Separator();
  run_actions(ui, round, actions);
  run_fix_commands(ui, round, problems, advice, guns, commands, f.status);
  ui.path = clamp_path(round, ui.path);

  if (ui.fields_tab) fields_tab(f, round, drawn, first_problems, problems, advice, guns);
  else drawing_tab(f, drawn);
  resize_racks(ui, f.editor, f.status);
}
}  // namespace

void resize_racks(AmmoUi& ui, EditorState& editor, std::string& status) {
  if (!ui.draw.pending_resizes) return;
  const std::vector<RackResize> resizes = std::move(*ui.draw.pending_resizes);
  ui.draw.pending_resizes.reset();
  sim::Blueprint copy = editor.design;
  std::vector<std::string> names;
  bool changed = false;
  for (const RackResize& z : resizes) {
    if (z.rack >= copy.racks.size()) continue;
    names.push_back(fmt::format("'{}'", copy.racks[z.rack].name));
    changed = RackFix{RackFix::Resize{z}, {}}.apply(copy) || changed;
  }
  if (!changed || !editor.commit(std::move(copy))) return;
  status = fmt::format("Resized {} {} to take the round", names.size() == 1 ? "rack" : "racks", fmt::join(names, ", "));
}

void note_drawing(AmmoUi& ui) {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  ui.drawing = {a.x, a.y, b.x, b.y};
}

void note_item(AmmoUi& ui, std::string_view label) {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  ui.buttons.push_back({std::string(label), {a.x, a.y, b.x, b.y}});
}

void ammo_window(AmmoUi& ui, range::RangeState& range, EditorState& editor, std::string& status,
                 const fonts::Faces& faces, float top, std::optional<float> foot) {
  if (!ui.open) return;
  ui.follow(range.opened);
  ui.follow_design(editor.lineage);
  ui.buttons.clear();
  ui.drawing = {0, 0, 0, 0};
  const ImVec2 screen = ImGui::GetIO().DisplaySize;
  // The room between the top bar and the status bar: a window over the
  // bar's second row hid the controls there from the pointer, and one over
  // the status bar the line that says what a button did ("Shell saved with
  // the design: ...") and the notices that stand there.
  const float below = std::clamp(top, 0.0f, screen.y);
  const float room = std::clamp(foot.value_or(screen.y), below, screen.y) - below;
  // Never larger than the room it is opened in, which may be smaller than
  // the window's least size.
  const ImVec2 size{std::min(std::clamp(screen.x - 320.0f, 1120.0f, 1500.0f), screen.x),
                    std::min(std::clamp(screen.y - 70.0f, 760.0f, 960.0f), room)};
  // At (298, 44), or below the top bar where it reaches lower, moved left
  // and up (not over the bar) as far as needed to show it whole.
  ImGui::SetNextWindowPos({std::max(0.0f, std::min(298.0f, screen.x - size.x)),
                           std::max(below, std::min(std::max(44.0f, below), below + room - size.y))},
                          ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(size, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints({std::min(880.0f, screen.x), std::min(760.0f, room)}, {100000, 100000});
  bool open = true;
  // The window stands over the range: nothing behind it reads through it
  // (its menus and hover texts are opaque everywhere).
  ImGui::SetNextWindowBgAlpha(1.0f);
  if (ImGui::Begin("Ammunition", &open, ImGuiWindowFlags_NoCollapse)) {
    WindowFrame f{ui, range, editor, status, faces};
    const float height = std::max(ImGui::GetContentRegionAvail().y, 300.0f);
    library_column(f, height);
    ImGui::SameLine();
    ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    ImGui::SameLine();
    ImGui::BeginChild("ammo_editing", {0, height});
    editing_area(f);
    ImGui::EndChild();
  }
  ImGui::End();
  ui.open = ui.open && open;
  if (!ui.open) ui.header = ui.drawing = {0, 0, 0, 0};
}

}  // namespace client::ammo
