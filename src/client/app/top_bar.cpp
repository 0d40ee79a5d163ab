// The top bar: the workplace, the Options window, the design's name, New,
// Save, Load, the benchmark and the samples, Undo and Redo, Fit view, and in the Design
// workplace the Windows menu and the problems and cost summaries.
#include <algorithm>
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
#include "client/app/widgets.hpp"
#include "client/bugreport/request.hpp"
#include "client/editor/journal.hpp"
#include "client/platform/spots.hpp"
#include "client/replays/replays_ui.hpp"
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
  // A workplace button also leaves the multiplayer screen.
  const bool away = multiplayer_shown();
  if (widgets::lit_button("Design", !away && mode == Mode::Design)) {
    mode = Mode::Design;
    mp.showing = false;
  }
  ImGui::SameLine();
  const bool to_range = widgets::lit_button("Firing range", !away && mode == Mode::Range);
  spots::note("Firing range");
  if (to_range) {
    mode = Mode::Range;
    mp.showing = false;
  }
  ImGui::SameLine();
  if (widgets::lit_button("Drive", !away && mode == Mode::Drive)) {
    mp.showing = false;
    if (mode != Mode::Drive) enter_drive();
  }
  widgets::tooltip("Drive this design in the proving ground");
  ImGui::SameLine();
  const std::string career_label = career.current ? fmt::format("Career: {}", career.current->name) : "Career";
  {
    // The career's name is the player's text: drawn as it stands, where a
    // selectable draws its own label.
    const ImVec2 size = ImGui::CalcTextSize(career_label.c_str(), nullptr, false);
    const bool clicked = ImGui::Selectable("##career_screen", false, 0, size);
    spots::note("Career");
    const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
    const ImVec2 at = ImGui::GetItemRectMin();
    ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + std::floor(spacing.x * 0.5f), at.y + std::floor(spacing.y * 0.5f)),
                                        ImGui::GetColorU32(ImGuiCol_Text), career_label.c_str());
    if (clicked) open_career_screen();
  }
  widgets::tooltip("Missions of rising difficulty and a research tree, alone or with friends");
  ImGui::SameLine();
  // The multiplayer window: the connect screen, or back to the game this
  // computer takes part in.
  {
    const bool match = mp.client && mp.client->session != nullptr;
    const std::string label = !mp.client ? "Multiplayer"
                              : !match   ? "Multiplayer (connected)"
                              : mp.skirmish ? "Back to the skirmish"
                                            : "Back to the match";
    if (match) {
      if (faces.strong) ImGui::PushFont(faces.strong);
      ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 210, 110, 255));
    }
    if (widgets::lit_button(label.c_str(), multiplayer_shown())) mp.showing = true;
    if (match) {
      ImGui::PopStyleColor();
      if (faces.strong) ImGui::PopFont();
    }
    widgets::tooltip(mp.client ? "The game you are in" : "Join a game by its address, or host one on this computer");
    ImGui::SameLine();
  }
  if (ImGui::Button("Replays")) replays_ui->show_list(mp.replays_dir());
  spots::note("Replays");
  widgets::tooltip("Every recorded match: watch it again, verify it, keep it");
  ImGui::SameLine();
  if (ImGui::Button("Options")) mp.options_open = true;
  widgets::tooltip("Keyboard layout, how the view follows the mouse, names over bots, replays");
  ImGui::SameLine();
  if (ImGui::Button("Help")) tutorial.help();
  spots::note("Help");
  widgets::tooltip("The tutorial and the list of keys");
  ImGui::SameLine();
  if (ImGui::Button("Bug")) ImGui::OpenPopup("bug_menu");
  if (ImGui::BeginPopup("bug_menu")) {
    // The glue, later in this frame, begins the report as F8 does.
    if (ImGui::Button("Report a bug... (F8)")) {
      bug_report::REQUESTED = true;
      ImGui::CloseCurrentPopup();
    }
    widgets::tooltip("Save a screenshot, the design and its history, what you did and your description in a folder to send");
    if (ImGui::Button("Open bug report...")) {
      show_open_report();
      ImGui::CloseCurrentPopup();
    }
    widgets::tooltip("Load a bug report's design and step through its history");
    ImGui::EndPopup();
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
  widgets::tooltip("Save to designs/<name>.json");
  ImGui::SameLine();
  if (ImGui::Button("Load")) ImGui::OpenPopup("load_menu");
  if (ImGui::BeginPopup("load_menu")) {
    const auto entries = editor::list_designs(designs_dir);
    if (entries.empty()) {
      const std::string empty = design_files::no_designs_text(designs_dir);
      ImGui::TextDisabled("%s", empty.c_str());
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (widgets::text_item(entries[i].name, static_cast<int>(i))) {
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
      const bool chosen = widgets::text_item(text, static_cast<int>(i));
      spots::note(text);
      if (const auto* stock = std::get_if<sim::StockDesign>(&s.value))
        widgets::tooltip(std::string(sim::roster::entry(*stock).long_description).c_str());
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
  widgets::tooltip("Ctrl+Z");
  ImGui::SameLine();
  ImGui::BeginDisabled(editor.redo_stack.empty());
  if (ImGui::Button("Redo")) redo();
  ImGui::EndDisabled();
  widgets::tooltip("Ctrl+Y");
  separator();
  if (ImGui::Button("Fit view")) fit_view_requested = true;
  widgets::tooltip("F");
  ImGui::EndDisabled();
  if (mode != Mode::Design) return;

  separator();
  // The request stands until the menu has stayed open for a whole frame: a
  // window appearing later in a frame takes the focus and closes a popup.
  if (ImGui::Button("Windows")) ImGui::OpenPopup("windows_menu");
  widgets::tooltip("Show or hide the designer's windows; ready layouts");
  if (windows.open_menu) {
    if (ImGui::IsPopupOpen("windows_menu")) {
      windows.open_menu = false;
    } else {
      ImGui::OpenPopup("windows_menu");
      ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y));
    }
  }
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
  const bool open_problems = widgets::text_button(problems.text, "problems_summary");
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  widgets::tooltip("Open the Problems window");
  if (open_problems) windows.show("problems");

  if (price.breakdown) {
    ImGui::SameLine();
    const double total = price.total;
    const std::optional<std::uint32_t> budget = mp.remembered.design_budget;
    const summaries::Text cost = summaries::cost_label(total, budget);
    if (faces.strong) ImGui::PushFont(faces.strong);
    ImGui::PushStyleColor(ImGuiCol_Text, cost.colour.to_imgui());
    const bool open_cost = widgets::text_button(cost.text, "cost_summary");
    ImGui::PopStyleColor();
    if (faces.strong) ImGui::PopFont();
    widgets::tooltip(summaries::cost_tooltip(total, budget).c_str());
    if (open_cost) windows.show("cost");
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
