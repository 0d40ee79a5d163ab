// The top bar: the workplaces, the full-window screens, Help, Options and
// the Bug menu; the design's name, New, Save, Load, the benchmark and the
// samples, Undo and Redo, Fit view, and in the Design workplace the Windows
// menu and the problems and cost summaries.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "client/app/app.hpp"
#include "client/app/design_files.hpp"
#include "client/app/summaries.hpp"
#include "client/app/top_bar.hpp"
#include "client/ui/widgets.hpp"
#include "client/bugreport/request.hpp"
#include "client/editor/journal.hpp"
#include "client/platform/spots.hpp"
#include "sim/roster/table.hpp"

namespace client::app {

namespace {

void separator() {
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
}

// The name field's width: 150 points, less what the bar's items overran
// its width by last frame (a long benchmark indicator on a narrow window),
// down to 80. Measured as if the field had its full width, so that it
// settles instead of swinging between the two.
float name_field_width() {
  constexpr float full = 150.0f, least = 80.0f;
  const ImGuiWindow* bar = ImGui::GetCurrentWindow();
  ImGuiStorage& storage = *ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID("##name_width");
  const float last = storage.GetFloat(key, full);
  const float over = bar->ContentSize.x + (full - last) + 2.0f * ImGui::GetStyle().WindowPadding.x - bar->Size.x;
  const float width = std::clamp(full - std::max(over, 0.0f), least, full);
  storage.SetFloat(key, width);
  return width;
}

}  // namespace

void TavroselApp::top_bar() {
  ImGui::AlignTextToFramePadding();
  top_bar::Facts facts;
  facts.mode = mode;
  facts.connected = mp.client.has_value();
  facts.in_match = mp.client && mp.client->session != nullptr;
  facts.skirmish = mp.skirmish;
  if (career.current) facts.career = career.current->name;
  const auto items = top_bar::first_controls(facts);
  for (const top_bar::Item& item : items) {
    if (item.control != items.front().control) ImGui::SameLine();
    if (top_bar_item(item)) top_bar_click(item.control);
  }
  separator();

  // While driving, the design's controls are shown greyed and do nothing.
  const bool driving = mode == Mode::Drive;
  ImGui::BeginDisabled(driving);

  ImGui::TextUnformatted("Name");
  ImGui::SameLine();
  // Renaming is no change of the design: no undo step, no journal line.
  std::string name = editor.design.name;
  ImGui::SetNextItemWidth(name_field_width());
  if (ImGui::InputText("##name", &name)) editor.set_name(std::move(name));
  ImGui::SameLine();
  if (ImGui::Button("New")) new_design();
  ImGui::SameLine();
  if (ImGui::Button("Save")) save_design();
  ui::widgets::tooltip("Save to designs/<name>.json");
  ImGui::SameLine();
  if (ImGui::Button("Load")) ImGui::OpenPopup("load_menu");
  if (ImGui::BeginPopup("load_menu")) {
    const auto entries = editor::list_designs(designs_dir);
    if (entries.empty()) {
      const std::string empty = design_files::no_designs_text(designs_dir);
      ImGui::TextDisabled("%s", empty.c_str());
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (ui::widgets::text_item(entries[i].name, static_cast<int>(i))) {
        load_design(entries[i]);
        ImGui::CloseCurrentPopup();
      }
    }
    ImGui::EndPopup();
  }
  ImGui::SameLine();
  bench_button();
  ImGui::SameLine();
  if (ImGui::Button("Samples")) ImGui::OpenPopup("samples_menu");
  spots::note("Samples");
  if (ImGui::BeginPopup("samples_menu")) {
    // The plain samples, then the stock vehicles with their long
    // descriptions as the hover text.
    const std::vector<Sample> samples = menu_samples();
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const Sample s = samples[i];
      const std::string text = label(s);
      const bool chosen = ui::widgets::text_item(text, static_cast<int>(i));
      spots::note(text);
      if (const auto* stock = std::get_if<sim::StockDesign>(&s.value))
        ui::widgets::tooltip(std::string(sim::roster::entry(*stock).long_description).c_str());
      if (chosen) {
        load_sample(s);
        ++tutorial.samples_loaded;
        ImGui::CloseCurrentPopup();
      }
    }
    ImGui::EndPopup();
  }
  separator();
  ImGui::BeginDisabled(editor.undo_stack.empty());
  if (ImGui::Button("Undo")) undo();
  ImGui::EndDisabled();
  ui::widgets::tooltip("Ctrl+Z");
  ImGui::SameLine();
  ImGui::BeginDisabled(editor.redo_stack.empty());
  if (ImGui::Button("Redo")) redo();
  ImGui::EndDisabled();
  ui::widgets::tooltip("Ctrl+Y");
  separator();
  if (ImGui::Button("Fit view")) fit_view_requested = true;
  ui::widgets::tooltip("F");
  ImGui::EndDisabled();
  if (mode != Mode::Design) return;

  separator();
  // The request stands until the menu has stayed open for a whole frame: a
  // window appearing later in a frame takes the focus and closes a popup.
  if (ImGui::Button("Windows")) ImGui::OpenPopup("windows_menu");
  ui::widgets::tooltip("Show or hide the designer's windows; ready layouts");
  if (windows.open_menu) {
    if (ImGui::IsPopupOpen("windows_menu")) {
      windows.open_menu = false;
    } else {
      ImGui::OpenPopup("windows_menu");
      ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y));
    }
  }
  ImGui::SetNextWindowBgAlpha(1.0f);  // over the designer windows: theirs must not show through
  if (ImGui::BeginPopup("windows_menu")) {
    windows_menu();
    ImGui::EndPopup();
  }

  ImGui::SameLine();
  // Problems and notes of the server's admission, a career, the crew layout
  // and the automation join these counts with their parts.
  const auto& vehicle = editor.compiled.vehicle;
  const summaries::Text problems =
      summaries::problems(vehicle.issues.size() + career_locks().size(), vehicle.warnings.size());
  ImGui::PushStyleColor(ImGuiCol_Text, problems.colour.to_imgui());
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
  const bool open_problems = ui::widgets::text_button(problems.text, "problems_summary");
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  ui::widgets::tooltip("Open the Problems window");
  if (open_problems) windows.show("problems");

  if (price.breakdown) {
    ImGui::SameLine();
    const double total = price.total;
    const std::optional<std::uint32_t> budget = mp.remembered.design_budget;
    const summaries::Text cost = summaries::cost_label(total, budget);
    if (faces.strong) ImGui::PushFont(faces.strong);
    ImGui::PushStyleColor(ImGuiCol_Text, cost.colour.to_imgui());
    const bool open_cost = ui::widgets::text_button(cost.text, "cost_summary");
    ImGui::PopStyleColor();
    if (faces.strong) ImGui::PopFont();
    ui::widgets::tooltip(summaries::cost_tooltip(total, budget).c_str());
    if (open_cost) windows.show("cost");
  }
}

// ---- The first controls ----------------------------------------------------------------

namespace top_bar {

std::array<Item, first_count> first_controls(const Facts& facts) {
  using K = Kind;
  const std::string multiplayer = !facts.connected ? "Multiplayer"
                                  : !facts.in_match ? "Multiplayer (connected)"
                                  : facts.skirmish  ? "Back to the skirmish"
                                                    : "Back to the match";
  return {{
      {Control::Design, K::Selectable, "Design", {}, facts.mode == Mode::Design},
      {Control::Range, K::Selectable, "Firing range", {}, facts.mode == Mode::Range},
      {Control::Drive, K::Selectable, "Drive", "Drive this design in the proving ground", facts.mode == Mode::Drive},
      {Control::Multiplayer, K::Selectable, multiplayer, "Play with friends over the network", false,
       facts.connected && facts.in_match},
      {Control::Replays, K::Selectable, "Replays", "Watch recorded matches again"},
      {Control::Career, K::Selectable, facts.career ? fmt::format("Career: {}", *facts.career) : "Career",
       "Missions of rising difficulty and a research tree, alone or with friends"},
      {Control::Help, K::Button, "Help", "The tutorial and the list of keys"},
      {Control::Options, K::Button, "Options",
       "Keyboard layout, how the view follows the mouse, names over bots, replays"},
      {Control::Bug, K::Menu, "Bug", {}},
  }};
}

std::string_view name(Control control) {
  static constexpr std::array<std::string_view, first_count> names = {
      "Design", "Firing range", "Drive", "Multiplayer", "Replays", "Career", "Help", "Options", "Bug"};
  return names[static_cast<std::size_t>(control)];
}

}  // namespace top_bar

bool TavroselApp::top_bar_item(const top_bar::Item& item) {
  bool clicked = false;
  switch (item.kind) {
    case top_bar::Kind::Selectable: {
      if (item.amber) {
        if (faces.strong) ImGui::PushFont(faces.strong);
        ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 210, 110, 255));
      }
      // The label may hold the player's text (a career's name): drawn as it
      // stands, where a selectable would draw its own label.
      const ImVec2 size = ImGui::CalcTextSize(item.label.c_str(), nullptr, false);
      ImGui::PushID(static_cast<int>(item.control));
      clicked = ImGui::Selectable("##top_bar_choice", item.lit, 0, size);
      ImGui::PopID();
      const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
      const ImVec2 at = ImGui::GetItemRectMin();
      ImGui::GetWindowDrawList()->AddText(
          ImVec2(at.x + std::floor(spacing.x * 0.5f), at.y + std::floor(spacing.y * 0.5f)),
          ImGui::GetColorU32(ImGuiCol_Text), item.label.c_str());
      if (item.amber) {
        ImGui::PopStyleColor();
        if (faces.strong) ImGui::PopFont();
      }
      break;
    }
    case top_bar::Kind::Button:
    case top_bar::Kind::Menu: clicked = ImGui::Button(item.label.c_str()); break;
  }
  spots::note(top_bar::name(item.control));
  if (!item.tooltip.empty()) ui::widgets::tooltip(item.tooltip);
  if (item.kind == top_bar::Kind::Menu) {
    if (clicked) ImGui::OpenPopup("bug_menu");
    if (ImGui::BeginPopup("bug_menu")) {
      // The glue, later in this frame, begins the report as F8 does.
      if (ImGui::Button("Report a bug... (F8)")) {
        bug_report::REQUESTED = true;
        ImGui::CloseCurrentPopup();
      }
      ui::widgets::tooltip("Save a screenshot, the design and its history, what you did and your description in a folder to send");
      if (ImGui::Button("Open bug report...")) {
        show_open_report();
        ImGui::CloseCurrentPopup();
      }
      ui::widgets::tooltip("Load a bug report's design and step through its history");
      ImGui::EndPopup();
    }
    return false;
  }
  return clicked;
}

void TavroselApp::top_bar_click(top_bar::Control control) {
  using C = top_bar::Control;
  switch (control) {
    case C::Design: mode = Mode::Design; break;
    case C::Range: mode = Mode::Range; break;
    case C::Drive:
      if (mode != Mode::Drive) enter_drive();
      break;
    // The frame shows the screen from the next frame on.
    case C::Multiplayer: mp.showing = true; break;
    case C::Replays: mp.replays_request = true; break;
    case C::Career: open_career_screen(); break;
    case C::Help: tutorial.help(); break;
    case C::Options: mp.options_open = true; break;
    case C::Bug: break;
  }
}

void TavroselApp::save_design() {
  const auto path = editor::design_path(designs_dir, editor.design.name);
  journal::note(fmt::format("saved design '{}' to {}", editor.design.name, path.string()));
  const auto saved = design_files::save(designs_dir, editor.design);
  if (!saved) {
    status = fmt::format("Save failed: {}", saved.error());
    return;
  }
  status = fmt::format("Saved {}", saved->string());
}

void TavroselApp::load_design(const editor::DesignEntry& entry) {
  journal::note(fmt::format("opened design '{}'", entry.name));
  auto design = design_files::load(designs_dir, entry);
  if (!design) {
    status = fmt::format("Load failed: {}", design.error());
    return;
  }
  const std::string line = design_files::loaded_status(designs_dir / entry.file, *design);
  replace_design(std::move(*design));
  status = line;
}

}  // namespace client::app
