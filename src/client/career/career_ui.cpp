// The career screen's frame, its top bar and the Careers page.
#include "client/career/career_ui.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "client/career/career_widgets.hpp"
#include "client/ui/widgets.hpp"
#include "sim/career/research.hpp"
#include "sim/core/utf8.hpp"
#include "sim/vehicle/price.hpp"

namespace client::career_ui {

namespace w = widgets;

namespace {

void bar_separator() {
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
}

// A page button of the bar, drawn selected while its page is shown.
bool page_button(const char* label, bool lit) {
  const bool clicked = ImGui::Selectable(label, lit, 0, ImGui::CalcTextSize(label));
  w::note(label);
  return clicked;
}

// Widens the last item, a text of the bar, to the width `widest` takes in
// the face it was drawn in: a figure that narrows (points spent, a budget
// researched) leaves the rest of its slot empty, so that the page buttons
// after it stay where they stood. A wider one takes what it needs.
void keep_slot(ImFont* face, std::string_view widest) {
  if (face) ImGui::PushFont(face);
  const float want = ImGui::CalcTextSize(widest.data(), widest.data() + widest.size()).x;
  if (face) ImGui::PopFont();
  const float drawn = ImGui::GetItemRectSize().x;
  if (want <= drawn) return;
  ImGui::SameLine(0.0f, 0.0f);
  ImGui::Dummy(ImVec2(want - drawn, 1.0f));
}

// The same figure with every digit a zero and at least `digits` of them:
// the bar's fonts give every digit one width.
std::string zeroed(std::string text, std::size_t digits) {
  std::size_t n = 0;
  for (char& c : text)
    if (c >= '0' && c <= '9') {
      c = '0';
      ++n;
    }
  if (n < digits) {
    const std::size_t first = text.find('0');
    text.insert(first == std::string::npos ? 0 : first, digits - n, '0');
  }
  return text;
}

float round_to_32nd(float x) { return std::round(x * 32.0f) / 32.0f; }

// The name field keeps at most a career name's characters, however they
// arrive (typed or pasted).
int cut_to_name_length(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag != ImGuiInputTextFlags_CallbackEdit) return 0;
  const std::string_view typed(data->Buf, static_cast<std::size_t>(data->BufTextLen));
  std::size_t chars = 0, i = 0;
  while (i < typed.size() && chars < sim::Career::max_name) {
    const auto cp = sim::utf8::next_code_point(typed, i);
    i += cp ? cp->second : 1;
    ++chars;
  }
  if (i < typed.size()) data->DeleteChars(static_cast<int>(i), static_cast<int>(typed.size() - i));
  return 0;
}

}  // namespace

// ---- Texts --------------------------------------------------------------------

std::string budget_text(const sim::Career& career) {
  return fmt::format("budget {} cr",
                     sim::cost::thousands(static_cast<double>(sim::Research::from_bought(career.bought).budget)));
}

std::string record_text(const sim::Career& career) {
  const auto won = static_cast<std::size_t>(
      std::count_if(career.missions.begin(), career.missions.end(), [](const sim::MissionRecord& r) { return r.wins > 0; }));
  return fmt::format("{} mission{} won, {} researched", won, won == 1 ? "" : "s", career.bought.size());
}

std::string new_career_text() {
  return fmt::format(
      "A new career starts with {} cr for a design, guns up to 40 mm, one mount, three crew and 80 kW of engines; "
      "two starter designs fit.",
      sim::cost::thousands(14000));
}

// ---- The screen ------------------------------------------------------------------

Action show(CareerState& state, const fonts::Faces& faces) {
  Action action;
  if (w::begin_area("##career_top", w::top_area(), ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse))
    top_bar(state, action, faces);
  ImGui::End();

  const w::Area body = w::body_area();
  switch (state.page) {
    case Page::Careers:
      if (w::begin_area("##career_list", body)) list_page(state, faces);
      ImGui::End();
      break;
    case Page::Missions:
      if (state.current) {
        const sim::Career career = *state.current;
        const std::vector<sim::Mission> missions = sim::career::missions::list_for(career.missions);
        missions_page(state, missions, career, action, faces);
      }
      break;
    case Page::Research:
      if (w::begin_area("##career_research", body, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse))
        research_page(state, faces);
      ImGui::End();
      break;
    case Page::LastResult:
      if (w::begin_area("##career_result", body)) result_page(state.outcome, state.page, faces);
      ImGui::End();
      break;
  }
  return action;
}

void top_bar(CareerState& state, Action& action, const fonts::Faces& faces) {
  ImGui::AlignTextToFramePadding();
  const char* back = state.in_game ? "Back to the game" : "Back to the designer";
  if (ImGui::Button(back)) action.value = Action::Back{};
  w::note(back);
  bar_separator();
  w::strong(faces, "Career", 16.0f);

  if (state.current) {
    const sim::Career& career = *state.current;
    bar_separator();
    w::strong(faces, career.name, 0.0f, &colour::gold);
    ImGui::SameLine();
    // The points and the budget keep a slot of five and six figures, and
    // "Last result" its room while it is absent: a click on "Careers"
    // landed on "Last result" once a mission had ended, and the buttons
    // moved as points were spent.
    const std::string points = fmt::format("{} RP", career.points);
    w::strong(faces, points);
    w::hover("Research points to spend");
    keep_slot(w::face_for(faces, true, 0.0f), zeroed(points, 5));
    ImGui::SameLine();
    const std::string budget = budget_text(career);
    w::text(budget);
    w::hover("What a design may cost in this career's missions");
    keep_slot(w::face_for(faces, false, 0.0f), zeroed(budget, 6));
    bar_separator();
    if (page_button("Missions", state.page == Page::Missions)) state.page = Page::Missions;
    ImGui::SameLine();
    if (page_button("Research", state.page == Page::Research)) state.page = Page::Research;
    ImGui::SameLine();
    if (state.outcome) {
      if (page_button("Last result", state.page == Page::LastResult)) state.page = Page::LastResult;
    } else {
      ImGui::Dummy(ImGui::CalcTextSize("Last result"));
    }
    ImGui::SameLine();
    const bool careers = page_button("Careers", state.page == Page::Careers);
    w::hover("Choose another career or start a new one");
    if (careers) {
      state.refresh_list();
      state.page = Page::Careers;
    }
    bar_separator();
    ImGui::Checkbox("Designer checks against it", &state.checks);
    w::note("Designer checks against it");
    w::hover("The designer's Problems list says what this career has not researched, and its Cost window aims at the "
             "career's budget");
  }

  // News is of the moment (a mission left, a node researched): it goes
  // after a while, as a notice does, rather than stand beside a screen the
  // player has moved on from.
  if (state.message && !state.message_is_error) {
    const double now = ImGui::GetTime();
    if (!state.news_shown || state.news_shown->first != *state.message) state.news_shown.emplace(*state.message, now);
    if (now - state.news_shown->second >= CareerState::news_lasts) {
      state.message.reset();
      state.news_shown.reset();
    }
  } else {
    state.news_shown.reset();
  }
  if (state.message) {
    // At the bar's right end; where the room left of it is too short, the
    // sentence is shortened to it and shows whole on hover.
    ImGui::SameLine();
    const float room = ImGui::GetWindowContentRegionMax().x - ImGui::GetCursorPosX();
    const std::string shown = ui::widgets::fitted_text(*state.message, room);
    const float width = ImGui::CalcTextSize(shown.c_str()).x;
    ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - width);
    w::coloured(shown, state.message_is_error ? colour::red : colour::green);
    if (shown != *state.message) w::hover(*state.message);
  }
}

// ---- The Careers page ----------------------------------------------------------

void list_page(CareerState& state, const fonts::Faces& faces) {
  const float avail = ImGui::GetContentRegionAvail().x;
  const float column = std::clamp(avail - 32.0f, 0.0f, 640.0f);
  const float beside = std::max(16.0f, round_to_32nd((avail - column) * 0.5f));
  const float left = ImGui::GetCursorPosX();
  ImGui::Dummy(ImVec2(0, 24.0f - ImGui::GetStyle().ItemSpacing.y));

  // The header, centred in the column.
  auto centred = [&](float width) { ImGui::SetCursorPosX(left + std::max(0.0f, (avail - width) * 0.5f)); };
  {
    w::FontAt at(faces.heading, 26.0f);
    centred(ImGui::CalcTextSize("Career").x);
    w::text("Career");
  }
  ImGui::Dummy(ImVec2(0, 4.0f - ImGui::GetStyle().ItemSpacing.y));
  ImGui::SetCursorPosX(left + beside);
  ImGui::PushTextWrapPos(left + beside + column);
  w::text(
      "Missions of rising difficulty, alone or with friends. Each win earns research points; research raises your "
      "design budget, unlocks parts (bigger guns, more mounts, a med bay, better armour...) and improves what you "
      "have.");
  ImGui::PopTextWrapPos();
  constexpr std::string_view unlocked = "Everything outside a career stays fully unlocked.";
  centred(ImGui::CalcTextSize(unlocked.data(), unlocked.data() + unlocked.size()).x);
  w::weak(unlocked);
  ImGui::Dummy(ImVec2(0, 14.0f - ImGui::GetStyle().ItemSpacing.y));

  ImGui::Indent(beside);
  ImGui::PushTextWrapPos(left + beside + column);
  w::strong(faces, "Your careers");
  if (state.list.empty()) w::weak(fmt::format("None yet in {}/", state.folder.string()));

  std::optional<std::string> picked;
  if (!state.list.empty()) {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(8, 4));
    if (ImGui::BeginTable("##careers", 5, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit, ImVec2(column, 0))) {
      for (std::size_t i = 0; i < state.list.size(); ++i) {
        const Listed& entry = state.list[i];
        ImGui::PushID(static_cast<int>(i));
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        if (!entry.career) {
          w::text(entry.name);
          ImGui::TableNextColumn();
          w::coloured("cannot be read", colour::red);
          w::hover(entry.career.error());
          w::note(fmt::format("cannot be read:{}", entry.name));
          ImGui::PopID();
          continue;
        }
        const sim::Career& career = *entry.career;
        const bool current = state.is_current(entry);
        w::strong(faces, career.name, 0.0f, current ? &colour::gold : &colour::near_white);
        ImGui::TableNextColumn();
        w::text(fmt::format("{} RP", career.points));
        ImGui::TableNextColumn();
        w::text(budget_text(career));
        ImGui::TableNextColumn();
        w::text(record_text(career));
        ImGui::TableNextColumn();
        const char* label = current ? "Continue" : "Play";
        if (ImGui::Button(label)) picked = entry.name;
        w::note(fmt::format("{}:{}", label, entry.name));
        ImGui::PopID();
      }
      ImGui::EndTable();
    }
    ImGui::PopStyleVar();
  }
  if (picked) state.pick(*picked);

  ImGui::Dummy(ImVec2(0, 14.0f - ImGui::GetStyle().ItemSpacing.y));
  // A separator across the column only.
  const ImVec2 rule = ImGui::GetCursorScreenPos();
  ImGui::GetWindowDrawList()->AddLine(rule, ImVec2(rule.x + column, rule.y), ImGui::GetColorU32(ImGuiCol_Separator));
  ImGui::Dummy(ImVec2(column, 1.0f));
  ImGui::Dummy(ImVec2(0, 6.0f - ImGui::GetStyle().ItemSpacing.y));
  w::strong(faces, "A new career");
  ImGui::SetNextItemWidth(260.0f);
  const bool entered = ImGui::InputTextWithHint("##new_career", "its name", &state.new_name,
                                                ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackEdit,
                                                cut_to_name_length);
  w::note("new career name");
  ImGui::SameLine();
  const bool start = w::button(faces, "Start a new career");
  if (entered || start) state.start_new();
  w::weak_paragraph(new_career_text());
  ImGui::PopTextWrapPos();
  ImGui::Unindent(beside);
}

}  // namespace client::career_ui
