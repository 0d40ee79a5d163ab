// The Missions page: the career's missions in a column on the left, and the
// one selected in the detail beside it with its objective, its reward, the
// designs the player may bring and the buttons that start it.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "client/career/career_ui.hpp"
#include "client/career/career_widgets.hpp"
#include "client/drawings/map_preview.hpp"
#include "net/career/career.hpp"
#include "sim/career/forces.hpp"
#include "sim/maps/map.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/roster/table.hpp"

namespace client::career_ui {

namespace w = widgets;

namespace {

// Scans in order and gives the first record with this id, or null when the career holds none. The
// pointer goes into `career.missions`, so it is good only while that vector is left unchanged.
const sim::MissionRecord* record_for_mission(const sim::Career& career, std::string_view id) {
  for (const sim::MissionRecord& r : career.missions)
    if (r.id == id) return &r;
  return nullptr;
}

// A record by itself is not a win: one with `wins` at 0 counts the same as no record.
bool is_won(const sim::Career& career, std::string_view id) {
  const sim::MissionRecord* r = record_for_mission(career, id);
  return r && r->wins > 0;
}

std::string_view drivers_word(sim::AiSkill skill) {
  switch (skill) {
    case sim::AiSkill::Easy: return "easy";
    case sim::AiSkill::Normal: return "normal";
    case sim::AiSkill::Hard: return "hard";
  }
  // Reached by a value that none of the cases names.
  return "easy";
}

std::string credits_text(double credits) { return fmt::format("{} cr", sim::cost::thousands(credits)); }

// A grid row: the left cell, then the right cell's content drawn by `right`,
// wrapped at the grid's right edge.
template <class F>
void objective_row(std::string_view left, F&& right) {
  // Needs an open table of two columns. The name is drawn before the wrap is pushed, so it stays
  // on one line and its fixed column takes that width.
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  w::text(left);
  ImGui::TableNextColumn();
  ImGui::PushTextWrapPos(0.0f);
  // A `return` inside the callable leaves only the callable, so the pop below still runs. The
  // Enemy row counts on this when it stops early.
  right();
  ImGui::PopTextWrapPos();
}

// The map's picture beside the objective grid, or under it on a window too
// narrow for both, 200 points square as the battle chooser draws it.
constexpr float preview_side = 200.0f;
constexpr float preview_gap = 16.0f;
// With the picture and the gap, the two stand side by side from 400 + 200 + 16 = 616 points of
// room upwards.
constexpr float narrowest_grid = 400.0f;

// What the map's picture shows, as the mission's kind fills it.
std::string_view where_text(const sim::MissionKind& kind) {
  if (std::holds_alternative<sim::MissionKind::Destroy>(kind.value))
    return "Your side starts at the blue dots, the enemy at the orange ones.";
  if (std::holds_alternative<sim::MissionKind::Take>(kind.value))
    return "Your side starts at the blue dots, the enemy at the orange ones; the ring is the zone to take.";
  if (std::holds_alternative<sim::MissionKind::Hold>(kind.value))
    return "Your side starts at the blue dots; the ring is the zone to hold.";
  // The kinds not tested above end here, `Boss` among them.
  return "Your side starts at the blue dots; the ring is the zone.";
}

}  // namespace

// ---- Texts ----------------------------------------------------------------------

bool needs_met(const sim::Mission& mission, const sim::Career& career) {
  // True for an empty list, so a mission that needs nothing is open from the start. A needed
  // mission without a record counts as not won.
  return std::all_of(mission.requires_.begin(), mission.requires_.end(),
                     [&](const std::string& id) { return is_won(career, id); });
}

// A win is looked at before the needs, so a mission once won shows as won even if its needs are
// not met. A record without a win falls through to the needs, as if there were no record.
Standing standing_of(const sim::Career& career, const sim::Mission& mission) {
  if (const sim::MissionRecord* r = record_for_mission(career, mission.id); r && r->wins > 0)
    return r->flawless ? Standing::WonNoLoss : Standing::Won;
  return needs_met(mission, career) ? Standing::Available : Standing::Locked;
}

Coloured standing_word(Standing standing) {
  switch (standing) {
    case Standing::Won: return {"won", colour::green};
    case Standing::WonNoLoss: return {"won without losing a vehicle", colour::green};
    case Standing::Locked: return {"locked", colour::grey};
    case Standing::Available: return {"available", colour::amber};
  }
  return {"available", colour::amber};
}

// Tier 4 gives "Tier 4"; 5 and everything above it share "The ladder".
std::string tier_header(std::uint32_t tier) { return tier <= 4 ? fmt::format("Tier {}", tier) : "The ladder"; }

// Keeps the number shown between 1 and 12: a cap of 0 reads as 1, and one of 20 as 12.
std::uint32_t shown_cap(std::uint32_t cap) { return std::clamp<std::uint32_t>(cap, 1, 12); }

// Built from the mission alone, with nothing of the career in it, which is why `mission_detail`
// can keep the result under the mission's id.
std::string enemy_text(const sim::Mission& mission) {
  const double budget = mission.budget;
  const std::uint32_t cap = shown_cap(mission.max_count);
  std::string enemy;
  if (const auto* hold = std::get_if<sim::MissionKind::Hold>(&mission.kind.value)) {
    const double later = hold->waves > 1 ? static_cast<double>(hold->waves - 1) : 0.0;
    // Each wave after the first adds a quarter of the budget. A budget of 1000 with 5 waves has 4
    // later ones, so the last is 1000 * (1 + 0.25 * 4) = 2000. With one wave or none, `later` is 0
    // and both figures come from the plain budget.
    const double last = std::round(budget * (1.0 + 0.25 * later));
    enemy = fmt::format("waves of {} rising to {}, at most {} at once", credits_text(budget), credits_text(last), cap);
  } else if (std::holds_alternative<sim::MissionKind::Boss>(mission.kind.value)) {
    // The battle brings the boss and the escorts the players' number gives
    // it, never a force bought from the money: an example drawn from that
    // would name vehicles the player never meets.
    enemy = "the Behemoth land battleship and its escorts";
  } else {
    // One name for each vehicle of the force, repeats kept, so two of a class are named twice. The
    // drivers' skill in each pair is not used; the text ends with the mission's own.
    std::vector<std::string_view> classes;
    for (const auto& [design, skill] : sim::career::missions::enemy_force(mission, 1, 0))
      classes.push_back(sim::roster::entry(design).class_name);
    // The defenders of a zone to take come back after each knock-out: the
    // cap is of those in the field at once. A force to destroy is never
    // replaced, so its cap is the whole of it.
    const bool replaced = std::holds_alternative<sim::MissionKind::Take>(mission.kind.value);
    // With a cap of 6, a mission to take a zone reads "at most 6 at once" and one to destroy a
    // force "at most 6".
    enemy = fmt::format("{} of vehicles, at most {}{} (for example: {})", credits_text(budget), cap,
                        replaced ? " at once" : "", fmt::join(classes, ", "));
  }
  return fmt::format("{}; {} drivers", enemy, drivers_word(mission.skill));
}

// Any earlier win lowers the reward shown, flawless or not. Dividing by 5.0 keeps the fraction for
// the rounding: a reward of 13 gives 2.6 and shows 3, where 12 gives 2.4 and shows 2.
std::string reward_text(const sim::Mission& mission, const sim::Career& career) {
  if (is_won(career, mission.id))
    return fmt::format("{} RP (won before: a fifth of {}), a quarter more without losing your vehicle",
                       static_cast<std::uint64_t>(std::round(mission.reward / 5.0)), mission.reward);
  return fmt::format("{} RP the first time, a quarter more without losing your vehicle", mission.reward);
}

// A needed id that the mission table does not know is shown as the id itself, so the player still
// sees that something is missing. No needs give an empty string; the page leaves the row out then.
std::string needs_text(const sim::Mission& mission, const sim::Career& career) {
  std::vector<std::string> names;
  for (const std::string& id : mission.requires_) {
    const auto needed = sim::career::missions::mission(id);
    if (!needed) names.push_back(id);
    else if (is_won(career, id)) names.push_back(fmt::format("{} (won)", needed->title));
    else names.push_back(needed->title);
  }
  return fmt::format("{}", fmt::join(names, ", "));
}

// Says whether to judge the designs in this frame: on request, when the focus comes back, or a
// second after the last time. It changes `state` as it answers, so a second call in the same frame
// would find the request already used up.
bool judge_now(CareerState& state, double time, bool focused) {
  bool judge = state.needs_judging;
  if (focused) {
    judge = judge || !state.was_focused;
    state.was_focused = true;
  } else {
    // Remembered so that the next focused call counts as a return and judges at once.
    state.was_focused = false;
  }
  // Any judging restarts the second: after one at 10.0 the next is due at 11.0, but if the focus
  // returns at 10.5 it is due at 11.5.
  if (time - state.judged_at >= 1.0) judge = true;
  if (judge) {
    state.needs_judging = false;
    state.judged_at = time;
  }
  return judge;
}

// ---- The page ---------------------------------------------------------------------

void missions_page(CareerState& state, const std::vector<sim::Mission>& missions, const sim::Career& career,
                   Action& action, const fonts::Faces& faces) {
  const w::Area body = w::body_area();
  constexpr float column = 330.0f;
  if (w::begin_area("##career_missions", {body.pos, ImVec2(column, body.size.y)})) {
    // A header is drawn where the tier differs from the mission's before, so the list has to come
    // grouped by tier: 1, 1, 2, 1 would show "Tier 1" twice. Starting at 0 gives the first mission
    // of tier 1 its header.
    std::uint32_t tier = 0;
    for (std::size_t i = 0; i < missions.size(); ++i) {
      const sim::Mission& m = missions[i];
      if (m.tier != tier) {
        tier = m.tier;
        // The toolkit adds its item spacing after the dummy, so that is taken off first: with a
        // spacing of 4 the dummy is 2 high and the gap grows by 6 in all.
        ImGui::Dummy(ImVec2(0, 6.0f - ImGui::GetStyle().ItemSpacing.y));
        w::strong(faces, tier_header(tier), 0.0f, &colour::grey);
      }
      const Standing standing = standing_of(career, m);
      const Coloured word = standing_word(standing);
      const std::string label = fmt::format("{}  {}", m.id, m.title);
      // Every row uses the label "##mission"; the index keeps their ids apart.
      ImGui::PushID(static_cast<int>(i));
      ImGui::PushStyleColor(ImGuiCol_Text, (standing == Standing::Locked ? colour::grey : colour::near_white).to_imgui());
      const bool is_selected = state.selected == m.id;
      const bool clicked = ImGui::Selectable("##mission", is_selected);
      w::note(m.id);
      // Read before any text is drawn, since the item rectangle is that of the last item and would
      // then be the label's.
      const float right = ImGui::GetItemRectMax().x;
      ImGui::SameLine(ImGui::GetItemRectMin().x - ImGui::GetWindowPos().x);
      w::text(label);
      ImGui::PopStyleColor();
      const float word_width = ImGui::CalcTextSize(word.text.c_str()).x;
      // Sets the word flush with the row's right edge. `SameLine` counts from the window's left
      // side, so the screen position is turned into an offset first: an edge at 320 and a word 60
      // wide start it at 260.
      ImGui::SameLine(right - ImGui::GetWindowPos().x - word_width);
      w::coloured(word.text, word.colour);
      ImGui::PopID();
      // The choices were judged for the mission selected before, so they go with it; the detail,
      // drawn next, finds them empty and asks for new ones. A click on the row already selected
      // keeps them.
      if (clicked && !is_selected) {
        state.selected = m.id;
        state.choices.clear();
      }
    }
  }
  // `End` stands outside the `if` because the toolkit wants it after every `Begin`, whatever that
  // returned.
  ImGui::End();

  if (w::begin_area("##career_detail", {ImVec2(body.pos.x + column, body.pos.y),
                                        ImVec2(std::max(0.0f, body.size.x - column), body.size.y)}))
    mission_detail(state, career, action, faces);
  ImGui::End();
}

void mission_detail(CareerState& state, const sim::Career& career, Action& action, const fonts::Faces& faces) {
  // Looked up anew each frame from the id. An id the table does not know is treated like no
  // selection. `m` below refers into this local, so it must not outlive the function.
  const std::optional<sim::Mission> found =
      state.selected ? sim::career::missions::mission(*state.selected) : std::nullopt;
  if (!found) {
    w::weak("Pick a mission on the left.");
    return;
  }
  const sim::Mission& m = *found;
  const Coloured word = standing_word(standing_of(career, m));
  {
    w::FontAt at(faces.heading, 24.0f);
    w::text(m.title);
  }
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  w::coloured(word.text, word.colour);
  {
    w::FontAt at(faces.italic ? faces.italic : faces.body, 0.0f);
    w::paragraph(m.briefing);
  }
  ImGui::Dummy(ImVec2(0, 8.0f - ImGui::GetStyle().ItemSpacing.y));

  // Where the zone and the spawns are, beside the objective where the
  // detail has room for both.
  const sim::Map* map = map_preview::builtin(m.map);
  const float room = ImGui::GetContentRegionAvail().x;
  // At 616 points of room the grid gets exactly 400 and the picture stands beside it; at 615 it
  // goes underneath.
  const bool beside = map && room - preview_side - preview_gap >= narrowest_grid;
  // Grouped so that the whole grid counts as one item, and the `SameLine` further down sets the
  // picture beside all of it, not beside its last row.
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(9, 3));
  if (ImGui::BeginTable("##objective", 2, ImGuiTableFlags_SizingFixedFit,
                        ImVec2(beside ? room - preview_side - preview_gap : 0.0f, 0.0f))) {
    // The texts take what the names leave of the detail's width, and wrap
    // in it on a narrow window.
    ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("text", ImGuiTableColumnFlags_WidthStretch);
    objective_row("Objective", [&] { w::text(m.kind.describe()); });
    objective_row("Map", [&] { w::text(m.map); });
    objective_row("Enemy", [&] {
      auto known = state.enemy_texts.find(m.id);
      // The text is made once for each mission and then kept. Until the stock is priced nothing is
      // stored, so the next frame tries again.
      if (known == state.enemy_texts.end() && !state.stock_priced()) {
        w::weak("Loading the enemy's vehicles...");
        return;
      }
      if (known == state.enemy_texts.end()) known = state.enemy_texts.emplace(m.id, enemy_text(m)).first;
      w::text(known->second);
    });
    // The empty name makes this row read on from the Enemy row. A `max_each` of 0 means no limit
    // and gives no row.
    if (m.max_each != 0) objective_row("", [&] { w::weak(fmt::format("none dearer than {}", credits_text(m.max_each))); });
    objective_row("Your side", [&] {
      w::strong(faces, "One life: one vehicle each, never replaced", 0.0f, &colour::amber);
      w::hover(
          "Lose your vehicle (or abandon it: R twice) and you watch the rest of the mission; it is lost when every "
          "player's vehicle is out of the fight");
    });
    objective_row("", [&] {
      w::weak("lose yours and you watch the others; the mission is lost when every vehicle is out of the fight");
    });
    if (m.time_limit_s != 0) objective_row("Time", [&] { w::text(fmt::format("{} minutes", m.time_limit_s / 60)); });
    objective_row("Reward", [&] { w::text(reward_text(m, career)); });
    if (!m.requires_.empty()) objective_row("Needs", [&] { w::text(needs_text(m, career)); });
    objective_row("With friends", [&] {
      w::weak("each brings their own career; the enemy grows: 1.6 times the money for two players, 2.2 for three");
    });
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::EndGroup();
  if (map) {
    if (beside) ImGui::SameLine(0.0f, preview_gap);
    else ImGui::Dummy(ImVec2(0, 8.0f - ImGui::GetStyle().ItemSpacing.y));
    ImGui::BeginGroup();
    mp_ui::map_preview(*map, net::mode_for(m.kind), 0, preview_side);
    // A wrap position counts from the window's left side, hence the cursor's x plus the picture's
    // width. `weak_paragraph` keeps a wrap already set, so the caption stays as wide as the
    // picture.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + preview_side);
    w::weak_paragraph(where_text(m.kind));
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
  }
  ImGui::Dummy(ImVec2(0, 10.0f - ImGui::GetStyle().ItemSpacing.y));
  // A locked mission stops here, before any `Judge` is asked for. The table, groups and style are
  // closed by now, so leaving is balanced.
  if (!needs_met(m, career)) {
    w::coloured("Win the missions it needs first.", colour::grey);
    return;
  }

  ImGui::Separator();
  w::strong(faces, "The design you bring");
  ImGui::SameLine();
  if (w::small_button("Check again")) action.value = Action::Judge{};
  w::hover("Judge the designs again (after saving one in the designer)");

  // `action` holds one value and the last one set wins. The timed `Judge` is set before the
  // buttons below are drawn, so that a click on one of them replaces it; set after them, it would
  // swallow a click that fell in the same frame.
  if (judge_now(state, ImGui::GetTime(), state.focused)) action.value = Action::Judge{};
  // Asks in every frame until the choices arrive, and leaves before the start buttons, which need
  // a chosen design.
  if (state.choices.empty()) {
    action.value = Action::Judge{};
    w::weak("Checking the designs...");
    return;
  }

  if (state.last_note) w::coloured(*state.last_note, colour::amber);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(6, 2));
  if (ImGui::BeginTable("##designs", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
    for (std::size_t i = 0; i < state.choices.size(); ++i) {
      const Choice& c = state.choices[i];
      const bool fits = c.admission.may_go();
      ImGui::PushID(static_cast<int>(i));
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      const std::string label = fmt::format("{} ({})", c.name, c.source);
      // Covers just the radio button and its label. Opening a refused design stays possible, as
      // that is how the player mends it.
      ImGui::BeginDisabled(!fits);
      ImGui::PushStyleColor(ImGuiCol_Text, (fits ? colour::near_white : colour::grey).to_imgui());
      // The label is the player's text: drawn beside an unlabelled radio button.
      if (ImGui::RadioButton("##choice", state.chosen == i)) state.chosen = i;
      // Noted under the visible label, since "##choice" would leave an empty name.
      w::note(label);
      ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
      w::text(label);
      ImGui::PopStyleColor();
      ImGui::EndDisabled();
      ImGui::TableNextColumn();
      if (ImGui::SmallButton("Open in the designer")) action.value = Action::Open{c.text};
      // The button reads the same in every row, so the design's label is added to tell the rows
      // apart for event scripts.
      w::note(fmt::format("Open in the designer:{}", label));
      w::hover("Edit it with this career's check in Problems");
      ImGui::TableNextColumn();
      if (const auto* go = std::get_if<Admission::MayGo>(&c.admission.value)) {
        w::coloured(credits_text(go->price), colour::green);
      } else {
        w::coloured(c.label, colour::red);
        // `std::get` throws on the wrong alternative, so this relies on an admission being either
        // `MayGo` or `Refused`; a third kind would need its own branch.
        w::hover(std::get<Admission::Refused>(c.admission.value).reason);
      }
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::Dummy(ImVec2(0, 10.0f - ImGui::GetStyle().ItemSpacing.y));

  // Asked after the table, so a radio button clicked in this frame already counts.
  const bool fit = state.chosen_fit() != nullptr;
  // In a friends' lobby: playing alone leaves it, and only its host sets
  // its mission. Both are said here, before the click.
  const bool in_lobby = state.in_game && !state.played_alone;
  // Disables Play alone by itself; the host button is drawn after `EndDisabled`. The hover text
  // does not show while the button is disabled, as the toolkit does not report a disabled item as
  // hovered.
  ImGui::BeginDisabled(!fit);
  if (w::button(faces, "Play alone", 18.0f, ImVec2(140, 34))) action.value = Action::PlayAlone{};
  ImGui::EndDisabled();
  if (in_lobby) w::hover("Leaves the lobby you are in and plays this mission on your own");
  // Outside a lobby anyone may host; inside one, a guest gets no second button and the paragraph
  // below says why.
  if (!in_lobby || state.lobby_host) {
    ImGui::SameLine();
    const char* host = in_lobby ? "Set the lobby to it" : "Host for friends";
    if (w::button(faces, host, 16.0f, ImVec2(160, 34))) action.value = Action::Host{};
    w::hover(in_lobby ? "The lobby you are host of plays this mission; everyone brings their own career"
                      : "Opens a lobby on this computer set to this mission; friends join with their own careers");
  }
  if (in_lobby)
    w::weak_paragraph(state.lobby_host ? "Play alone leaves your lobby (and stops its server); Set the lobby to it plays the "
                                  "mission there, with everyone in it."
                                : "Play alone leaves the lobby you are in. The lobby's host chooses the mission played "
                                  "there.");
  if (!fit)
    w::coloured("None of these designs fits this career yet: open one in the designer, or research what it needs.",
                colour::amber);
}

}  // namespace client::career_ui
