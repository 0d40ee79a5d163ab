// The top bar: the workplaces, the full-window screens, Help, Options and
// the Bug menu; the design's name, New, Save, Load, the benchmark and the
// samples, Undo and Redo, Fit view, and in the Design workplace the Windows
// menu and the problems and cost summaries.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <string>
#include <utility>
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
#include "client/multiplayer/menu.hpp"
#include "client/ui/options_ui.hpp"
#include "client/ui/widgets.hpp"
#include "client/bench/state.hpp"
#include "client/ui/requests.hpp"
#include "client/editor/journal.hpp"
#include "client/platform/spots.hpp"
#include "client/windows/cost.hpp"
#include "client/windows/problems_window.hpp"
#include "sim/automation/automation.hpp"
#include "sim/crew/layout.hpp"
#include "sim/roster/table.hpp"

namespace client::app {

namespace {

void separator() {
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
}

float text_width(const ImFont* font, std::string_view text) {
  return font->CalcTextSizeA(font->FontSize * font->Scale, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
}

// Where the bar's drop-down `id` stands under the point: as far left as
// keeps its last width inside the display.
ImVec2 menu_place(ImVec2 under, const char* id) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiID popup = ImGui::GetID(id);
  float width = 0.0f;
  for (const ImGuiPopupData& p : g.OpenPopupStack)
    if (p.PopupId == popup && p.Window) width = p.Window->Size.x;
  const ImGuiViewport& view = *ImGui::GetMainViewport();
  const float right = view.WorkPos.x + view.WorkSize.x;
  return ImVec2(std::max(view.WorkPos.x, std::min(under.x, right - width)), under.y);
}

// The bar's row: the room inside the panel across the window.
float row_width() { return ImGui::GetMainViewport()->WorkSize.x - 2.0f * ImGui::GetStyle().WindowPadding.x; }

// The name field: 150 points, wider for a name that would not show whole
// in it, up to twice that; a longer name shows whole on hover.
constexpr float name_field_least = 150.0f, name_field_most = 300.0f;
float name_field_width(std::string_view name) {
  const float needed = text_width(ImGui::GetFont(), name) + 2.0f * ImGui::GetStyle().FramePadding.x + 1.0f;
  return std::clamp(needed, name_field_least, name_field_most);
}

}  // namespace

std::vector<float> TavroselApp::top_bar_groups() {
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImFont* plain = ImGui::GetFont();
  const ImFont* strong = faces.strong ? faces.strong : plain;
  const float gap = style.ItemSpacing.x;
  const auto button = [&](std::string_view label) {
    return text_width(plain, label.substr(0, label.find("##"))) + 2.0f * style.FramePadding.x;
  };
  const auto framed = [&](const ImFont* font, std::string_view text) {
    return text_width(font, text) + 2.0f * style.FramePadding.x;
  };
  std::vector<float> groups;
  float first = 0;
  for (const top_bar::Item& item : top_bar::first_controls(top_bar_facts())) {
    if (first > 0) first += gap;
    first += item.kind == top_bar::Kind::Selectable ? top_bar_room(item) : button(item.label);
  }
  groups.push_back(first);
  float design = text_width(plain, "Name") + gap + name_field_width(editor.design.name);
  for (const char* b : {"New", "Save", "Load", "Benchmark"}) design += gap + button(b);
  design += gap + bench_indicator_width();  // kept whether it shows or not
  design += gap + button("Samples");
  groups.push_back(design);
  groups.push_back(button("Undo") + gap + button("Redo"));
  groups.push_back(button("Fit view"));
  if (mode == Mode::Design) {
    float last = button("Windows") + gap + framed(plain, problems_summary().text);
    if (price.breakdown) last += gap + framed(strong, cost_summary().text);
    groups.push_back(last);
  }
  return groups;
}

std::size_t TavroselApp::top_bar_rows() {
  // A separator is a line between two items' spacings.
  return top_bar::row_starts(top_bar_groups(), 2.0f * ImGui::GetStyle().ItemSpacing.x, row_width()).size();
}

top_bar::Facts TavroselApp::top_bar_facts() const {
  top_bar::Facts facts;
  facts.mode = mode;
  facts.connected = mp.client.has_value();
  facts.in_match = mp.client && mp.client->session != nullptr;
  facts.solo = menu::solo_game(mp);
  if (career.current) facts.career = career.current->name;
  return facts;
}

summaries::Text TavroselApp::problems_summary() {
  windows::Asked asked;
  const windows::Tally t = windows::tally(designer_context(asked));
  return summaries::problems(t.problems, t.notes, t.updating);
}

std::size_t TavroselApp::problem_count() {
  windows::Asked asked;
  return windows::tally(designer_context(asked)).problems;
}

Target TavroselApp::cost_target() {
  windows::Asked asked;
  return windows::cost_target(designer_context(asked));
}

summaries::Text TavroselApp::cost_summary() {
  return summaries::cost_label(price.total, windows::budget_of(cost_target()));
}

void TavroselApp::top_bar() {
  // Groups of controls between separators; a row too short for them all
  // goes on below, the design's controls from the second row on.
  const std::vector<std::size_t> starts =
      top_bar::row_starts(top_bar_groups(), 2.0f * ImGui::GetStyle().ItemSpacing.x, row_width());
  std::size_t group = 0;
  const auto next_group = [&] {
    ++group;
    if (std::find(starts.begin(), starts.end(), group) == starts.end()) {
      separator();
    } else {
      // The last item ended its row: the next starts the row below.
      ImGui::AlignTextToFramePadding();
    }
  };
  ImGui::AlignTextToFramePadding();
  const auto items = top_bar::first_controls(top_bar_facts());
  for (const top_bar::Item& item : items) {
    if (item.control != items.front().control) ImGui::SameLine();
    if (top_bar_item(item)) top_bar_click(item.control);
  }
  next_group();

  // While driving, the design's controls are shown greyed and do nothing.
  const bool driving = mode == Mode::Drive;
  ImGui::BeginDisabled(driving);

  ImGui::TextUnformatted("Name");
  ImGui::SameLine();
  // Renaming is no change of the design: no undo step, no journal line.
  std::string name = editor.design.name;
  const float field = name_field_width(name);
  ImGui::SetNextItemWidth(field);
  if (ImGui::InputText("##name", &name)) editor.set_name(std::move(name));
  spots::note("Name field");
  if (field == name_field_most && !ImGui::IsItemActive()) ui::widgets::tooltip(editor.design.name);
  ImGui::SameLine();
  if (ImGui::Button("New")) new_design();
  spots::note("New");
  ImGui::SameLine();
  if (ImGui::Button("Save")) save_design();
  spots::note("Save");
  ui::widgets::tooltip("Save to designs/<name>.json");
  ImGui::SameLine();
  if (ImGui::Button("Load")) ImGui::OpenPopup("load_menu");
  spots::note("Load");
  if (ImGui::BeginPopup("load_menu")) {
    const auto entries = editor::list_designs(designs_dir);
    if (entries.empty()) {
      const std::string empty = design_files::no_designs_text(designs_dir);
      ImGui::TextDisabled("%s", empty.c_str());
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const bool chosen = ui::widgets::text_item(entries[i].name, static_cast<int>(i));
      spots::note(entries[i].name);
      if (chosen) {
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
  next_group();
  ImGui::BeginDisabled(editor.undo_stack.empty());
  if (ImGui::Button("Undo")) undo();
  spots::note("Undo");
  ImGui::EndDisabled();
  ui::widgets::tooltip("Ctrl+Z");
  ImGui::SameLine();
  ImGui::BeginDisabled(editor.redo_stack.empty());
  if (ImGui::Button("Redo")) redo();
  spots::note("Redo");
  ImGui::EndDisabled();
  ui::widgets::tooltip("Ctrl+Y");
  next_group();
  if (ImGui::Button("Fit view")) fit_view();
  spots::note("Fit view");
  ui::widgets::tooltip("F");
  ImGui::EndDisabled();
  if (mode != Mode::Design) return;

  next_group();
  // The request stands until the menu has stayed open for a whole frame: a
  // window appearing later in a frame takes the focus and closes a popup.
  if (ImGui::Button("Windows")) ImGui::OpenPopup("windows_menu");
  spots::note("Windows");
  const ImVec2 under(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y);
  ui::widgets::tooltip("Show or hide the designer's windows; ready layouts");
  if (designer.windows.open_menu) {
    if (ImGui::IsPopupOpen("windows_menu")) designer.windows.open_menu = false;
    else ImGui::OpenPopup("windows_menu");
  }
  // The open menu hangs under its button, inside the display, also when the
  // bar lays its rows out anew (a smaller window) or the menu grows.
  if (ImGui::IsPopupOpen("windows_menu")) ImGui::SetNextWindowPos(menu_place(under, "windows_menu"));
  ImGui::SetNextWindowBgAlpha(1.0f);  // over the designer windows: theirs must not show through
  if (ImGui::BeginPopup("windows_menu")) {
    windows_menu();
    ImGui::EndPopup();
  }

  ImGui::SameLine();
  const summaries::Text problems = problems_summary();
  ImGui::PushStyleColor(ImGuiCol_Text, problems.colour.to_imgui());
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
  const bool open_problems = ui::widgets::text_button(problems.text, "problems_summary");
  spots::note("Problems summary");
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  ui::widgets::tooltip("Open the Problems window");
  if (open_problems) {
    designer.windows.show("problems");
    ++tutorial.problems_opened;
  }

  if (price.breakdown) {
    ImGui::SameLine();
    const double total = price.total;
    const Target target = cost_target();
    const summaries::Text cost = cost_summary();
    if (faces.strong) ImGui::PushFont(faces.strong);
    ImGui::PushStyleColor(ImGuiCol_Text, cost.colour.to_imgui());
    const bool open_cost = ui::widgets::text_button(cost.text, "cost_summary");
    spots::note("Cost summary");
    ImGui::PopStyleColor();
    if (faces.strong) ImGui::PopFont();
    ui::widgets::tooltip(summaries::cost_tooltip(total, target).c_str());
    if (open_cost) {
      designer.windows.show("cost");
      ++tutorial.cost_opened;
    }
  }
}

// ---- The first controls ----------------------------------------------------------------

namespace top_bar {

namespace {

// A control whose label takes no other forms.
Item item(Control control, Kind kind, std::string label, std::string_view tooltip = {}, bool lit = false,
          bool amber = false) {
  Item i;
  i.control = control;
  i.kind = kind;
  i.label = std::move(label);
  i.tooltip = tooltip;
  i.lit = lit;
  i.amber = amber;
  return i;
}

}  // namespace

std::array<Item, first_count> first_controls(const Facts& facts) {
  using K = Kind;
  const std::string multiplayer = !facts.connected ? "Multiplayer"
                                  : !facts.in_match ? "Multiplayer (connected)"
                                  : facts.solo      ? fmt::format("Back to the {}", *facts.solo)
                                                    : "Back to the match";
  constexpr std::string_view career_head = "Career: ";
  std::array<Item, first_count> items = {
      item(Control::Design, K::Selectable, "Design", {}, facts.mode == Mode::Design),
      item(Control::Range, K::Selectable, "Firing range", {}, facts.mode == Mode::Range),
      item(Control::Drive, K::Selectable, "Drive", "Drive this design in the proving ground", facts.mode == Mode::Drive),
      item(Control::Multiplayer, K::Selectable, multiplayer, "Play with friends over the network", false,
           facts.connected && facts.in_match),
      item(Control::Replays, K::Selectable, "Replays", "Watch recorded matches again"),
      item(Control::Career, K::Selectable, facts.career ? fmt::format("{}{}", career_head, *facts.career) : "Career",
           "Missions of rising difficulty and a research tree, alone or with friends"),
      item(Control::Help, K::Button, "Help", "The tutorial and the list of keys"),
      item(Control::Options, K::Button, "Options", options_ui::window_hover()),
      item(Control::Bug, K::Menu, "Bug"),
  };
  Item& mp = items[static_cast<std::size_t>(Control::Multiplayer)];
  mp.forms = {{"Multiplayer"}, {"Multiplayer (connected)"}, {"Back to the skirmish", true},
              {"Back to the mission", true}, {"Back to the match", true}};
  Item& career = items[static_cast<std::size_t>(Control::Career)];
  career.forms = {{"Career"}, {std::string(career_head), false, true}};
  if (facts.career) career.name_at = career_head.size();
  return items;
}

std::string_view name(Control control) {
  static constexpr std::array<std::string_view, first_count> names = {
      "Design", "Firing range", "Drive", "Multiplayer", "Replays", "Career", "Help", "Options", "Bug"};
  return names[static_cast<std::size_t>(control)];
}

std::vector<std::size_t> row_starts(std::span<const float> groups, float gap, float width) {
  std::vector<std::size_t> starts{0};
  if (groups.empty()) return starts;
  float all = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) all += (i > 0 ? gap : 0.0f) + groups[i];
  if (all <= width) return starts;
  float row = 0;
  for (std::size_t i = 1; i < groups.size(); ++i) {
    if (i == 1 || row + gap + groups[i] > width) {
      starts.push_back(i);
      row = groups[i];
    } else {
      row += gap + groups[i];
    }
  }
  return starts;
}

}  // namespace top_bar

float TavroselApp::top_bar_room(const top_bar::Item& item) const {
  const ImFont* plain = ImGui::GetFont();
  const ImFont* strong = faces.strong ? faces.strong : plain;
  const float name = top_bar::name_room * ImGui::GetFontSize();
  if (item.forms.empty()) return text_width(item.amber ? strong : plain, item.label);
  float room = 0;
  for (const top_bar::Form& f : item.forms)
    room = std::max(room, text_width(f.strong ? strong : plain, f.text) + (f.named ? name : 0.0f));
  return room;
}

bool TavroselApp::top_bar_item(const top_bar::Item& item) {
  bool clicked = false;
  bool shortened = false;
  switch (item.kind) {
    case top_bar::Kind::Selectable: {
      const float room = top_bar_room(item);
      if (item.amber) {
        if (faces.strong) ImGui::PushFont(faces.strong);
        ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 210, 110, 255));
      }
      // The label may hold the player's text (a career's name): drawn as it
      // stands, where a selectable would draw its own label, and shortened
      // to the room kept for it.
      const std::string shown = item.name_at == std::string::npos ? item.label : ui::widgets::fitted_text(item.label, room);
      shortened = shown != item.label;
      const ImVec2 size(room, ImGui::GetTextLineHeight());
      ImGui::PushID(static_cast<int>(item.control));
      clicked = ImGui::Selectable("##top_bar_choice", item.lit, 0, size);
      ImGui::PopID();
      const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
      const ImVec2 at = ImGui::GetItemRectMin();
      ImGui::GetWindowDrawList()->AddText(
          ImVec2(at.x + std::floor(spacing.x * 0.5f), at.y + std::floor(spacing.y * 0.5f)),
          ImGui::GetColorU32(ImGuiCol_Text), shown.c_str());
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
  // A shortened name shows whole over the hover text.
  if (shortened) ui::widgets::tooltip(fmt::format("{}\n{}", item.label, item.tooltip));
  else if (!item.tooltip.empty()) ui::widgets::tooltip(item.tooltip);
  if (item.kind == top_bar::Kind::Menu) {
    if (clicked) ImGui::OpenPopup("bug_menu");
    if (ImGui::BeginPopup("bug_menu")) {
      // The glue begins the report in the next frame, the menu gone from it.
      if (ImGui::Button("Report a bug... (F8)")) {
        ui::REPORT_REQUESTED = true;
        ImGui::CloseCurrentPopup();
      }
      ui::widgets::tooltip(options_ui::report_hover(
          "Save a screenshot, the design and its history, what you did and your description", mp.remembered.options.report_sending));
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
    // The button opens the window and, pressed again, closes it.
    case C::Options: mp.options_open = !mp.options_open; break;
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
  filed_design = editor.design;
  // The Career screen looks at the saved designs again at once.
  career.needs_judging = true;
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
  status = with_way_back(line, replace_design(std::move(*design)));
}

}  // namespace client::app
