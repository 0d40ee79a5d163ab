/*
 * Turns match settings into words and choices, and draws them as rows of a two-column ImGui table
 * whose widgets edit the caller's values in place. The conversions come first and draw nothing;
 * the rows below call them every frame to show a value and to turn a choice back into one. No
 * choice is stored beside its value: zero waves mean endless, an absent budget means no cap, and
 * the preset shown is worked out again from the number. A grid needs a successful begin_grid, then
 * a row before the widgets that belong to it, then end_grid.
 */
#include "client/multiplayer/objective_settings.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/ui/widgets.hpp"

#include "sim/vehicle/price.hpp"

namespace client::objective_settings {

std::string_view mode_name(net::Mode mode) {
  switch (mode) {
    case net::Mode::FreeForAll: return "Free-for-all";
    case net::Mode::Teams: return "Two teams";
    case net::Mode::WaveDefence: return "Wave defence";
    case net::Mode::AttackDefence: return "Attack and defence";
    case net::Mode::Sandbox: return "Sandbox (try designs)";
    case net::Mode::BossBattle: return "Boss battle";
  }
  // Reached only by a value outside the enumerators, such as one cast from a number. The switch
  // has no default, so compilers that warn about unhandled enumerators will point here when a mode
  // is added.
  return "Two teams";
}

std::string_view mode_hint(net::Mode mode) {
  switch (mode) {
    case net::Mode::FreeForAll: return "Everyone against everyone";
    case net::Mode::Teams: return "Team 1 against team 2: the most kills wins";
    case net::Mode::WaveDefence: return "Everyone together holds the zone against waves of computer-driven raiders";
    case net::Mode::AttackDefence: return "One team must take the zone in time, the other must stop it";
    case net::Mode::Sandbox:
      return "For trying designs together: no time or score limit, change tank at will (key C), target dummies, anyone "
             "can end it";
    case net::Mode::BossBattle:
      return "Everyone together against one boss: a land battleship with many turrets; a shared pool of lives";
  }
  // An empty hint is harmless to the rows: hover draws no tooltip for it.
  return "";
}

std::string_view preset_name(net::BudgetPreset preset) {
  switch (preset) {
    case net::BudgetPreset::Light: return "Light";
    case net::BudgetPreset::Medium: return "Medium";
    case net::BudgetPreset::Heavy: return "Heavy";
    case net::BudgetPreset::Unlimited: return "Unlimited";
    case net::BudgetPreset::Custom: return "Custom";
  }
  return "Custom";
}

std::string preset_entry(net::BudgetPreset preset) {
  const auto i = static_cast<std::size_t>(preset);
  // The enumerator's value doubles as the index into the caps, so their order must match. A preset
  // past the end of the caps has no price and shows its name alone.
  if (i < net::budget::caps.size()) return fmt::format("{} ({} cr)", preset_name(preset), sim::cost::thousands(net::budget::caps[i]));
  return std::string(preset_name(preset));
}

// Choosing the preset already in effect keeps the budget, so opening the list and picking "Custom"
// again does not lose a typed cap. Otherwise the result is the chosen preset's own cap, or none
// for Unlimited.
std::optional<std::uint32_t> choose_preset(std::optional<std::uint32_t> budget, net::BudgetPreset chosen) {
  if (chosen == net::budget::preset_of(budget)) {
    // A typed cap below the field's range (from a file or a peer) would
    // show as the field's least while the budget said less: choosing
    // "Custom" again raises it to what the field shows.
    if (chosen == net::BudgetPreset::Custom && budget && *budget < net::budget::least) return net::budget::least;
    return budget;
  }
  switch (chosen) {
    case net::BudgetPreset::Light:
    case net::BudgetPreset::Medium:
    case net::BudgetPreset::Heavy: return net::budget::caps[static_cast<std::size_t>(chosen)];
    case net::BudgetPreset::Unlimited: return std::nullopt;
    case net::BudgetPreset::Custom: {
      // A custom cap starts from the budget in effect, or from the second preset's cap when there
      // was no limit, and never below the least allowed.
      std::uint32_t cap = std::max(budget.value_or(net::budget::caps[1]), net::budget::least);
      // preset_of has only the number to go by, so a custom cap equal to a preset's would read
      // back as that preset. Coming from Unlimited, for example, the cap becomes the second
      // preset's plus 5000.
      if (std::find(net::budget::caps.begin(), net::budget::caps.end(), cap) != net::budget::caps.end()) cap += 5000;
      return cap;
    }
  }
  return budget;
}

// Zero is how endless is stored. The earlier count is lost when endless is ticked, so unticking
// starts again from 10.
std::uint32_t endless_waves(bool endless) { return endless ? 0 : 10; }

// Whole minutes, rounded down: 150 s shows as 2. A caller for whom 0 s stands for some other
// length passes the minutes to show for it in zero_shows.
int shown_minutes(std::uint32_t seconds, std::optional<int> zero_shows) {
  if (seconds == 0 && zero_shows) return *zero_shows;
  // A limit under a minute reads one minute: shown as 0 it would be written
  // back as no limit at all, and the match would never end by time.
  if (seconds > 0 && seconds < 60) return 1;
  return static_cast<int>(seconds / 60);
}

// Clamped before the conversion to unsigned, so a negative entry cannot turn into a huge limit as
// long as least is not negative. With a range of 1 to 30, 45 minutes are written as 1800 s.
std::uint32_t minutes_written(int minutes, int least, int most) {
  return static_cast<std::uint32_t>(std::clamp(minutes, least, most)) * 60u;
}

BossLives boss_lives_choice(std::optional<std::uint32_t> lives) {
  if (!lives) return BossLives::Auto;
  return *lives == 0 ? BossLives::None : BossLives::Number;
}

// Choosing the current kind again keeps the count, so 12 lives stay 12. A fresh "A number" starts
// at 5; it could not start at 0, which boss_lives_choice reads as no respawns.
std::optional<std::uint32_t> choose_boss_lives(std::optional<std::uint32_t> lives, BossLives chosen) {
  if (chosen == boss_lives_choice(lives)) return lives;
  switch (chosen) {
    case BossLives::Auto: return std::nullopt;
    case BossLives::None: return 0u;
    case BossLives::Number: return 5u;
  }
  return lives;
}

std::string_view boss_lives_name(BossLives choice) {
  switch (choice) {
    case BossLives::Auto: return "Auto (scales with players)";
    case BossLives::None: return "No respawns";
    case BossLives::Number: return "A number";
  }
  return "";
}

// ---- Rows ----

namespace {

// Asks about the item submitted last, so it must directly follow the widget or text it explains.
void hover(std::string_view hint) {
  if (!hint.empty() && ImGui::IsItemHovered()) {
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(hint.data(), hint.data() + hint.size());
    ImGui::EndTooltip();
  }
}

// A number field over an unsigned count, kept within the range.
void count_field(const char* id, std::uint32_t& value, int least, int most, std::string_view hint = {},
                 const char* format = "%d") {
  // Limited while still unsigned, so a huge count cannot turn negative in the cast. Only the copy
  // is limited: a stored 500 in a field up to 99 shows 99, and stays 500 until the player edits
  // it.
  int v = static_cast<int>(std::min<std::uint32_t>(value, static_cast<std::uint32_t>(most)));
  ImGui::SetNextItemWidth(110.0f);
  if (ImGui::DragInt(id, &v, 0.1f, least, most, format, ImGuiSliderFlags_AlwaysClamp))
    value = static_cast<std::uint32_t>(std::clamp(v, least, most));
  hover(hint);
}

// E's values must be 0, 1 and 2 in the order of the words, since the index is compared with the
// value and cast back to it.
template <class E>
void word_choice(E& value) {
  constexpr const char* words[] = {"easy", "normal", "hard"};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) ImGui::SameLine();
    ImGui::PushID(i);
    // The explicit size keeps each word as narrow as its text; a Selectable without one takes the
    // remaining width and leaves no room for the next word beside it.
    if (ImGui::Selectable(words[i], static_cast<int>(value) == i, 0, ImGui::CalcTextSize(words[i])))
      value = static_cast<E>(i);
    ImGui::PopID();
  }
}

}  // namespace

bool begin_grid(const char* id) {
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5.0f, 3.0f));
  const bool open = ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit);
  // The caller skips end_grid when the table did not open, so the padding pushed above has to be
  // taken back here to keep the style stack balanced.
  if (!open) ImGui::PopStyleVar();
  return open;
}

void end_grid() {
  ImGui::EndTable();
  ImGui::PopStyleVar();
}

// Leaves the cursor in the second column, so whatever the caller draws next becomes the row's
// field.
void row(std::string_view label, std::string_view hint) {
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(label.data(), label.data() + label.size());
  hover(hint);
  ImGui::TableSetColumnIndex(1);
}

// Returns true when either the box or its words were clicked. The id keeps boxes apart, as each
// uses the same "##box" label inside.
bool check_box(const char* id, std::string_view words, bool& value) {
  ImGui::PushID(id);
  bool changed = ImGui::Checkbox("##box", &value);
  ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
  // The group makes the wrapped words one item, so the click test below covers every line of them.
  // The box lies outside it, so one click cannot toggle the value twice.
  ImGui::BeginGroup();
  ImGui::AlignTextToFramePadding();
  // The window's edge, not the column's: a grid's column is as wide as
  // what it holds.
  ImGui::PushTextWrapPos(ImGui::GetWindowContentRegionMax().x);
  ui::widgets::text_wrapped(words);
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  if (ImGui::IsItemClicked()) {
    value = !value;
    changed = true;
  }
  ImGui::PopID();
  return changed;
}

// Call between two items, with the full width of the one to come. If the last item ends at 200,
// the spacing is 8 and the next needs 90, it stays on the line when the content's right edge is at
// 298 or beyond; otherwise it falls to the next line.
void beside_or_below(float width) {
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  if (ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width <= right) ImGui::SameLine();
}

void waves_rows(std::uint32_t& waves, sim::Difficulty& difficulty) {
  row("Waves");
  if (waves > 0) {
    count_field("##waves", waves, 1, 99);
    const ImGuiStyle& style = ImGui::GetStyle();
    // The width of the checkbox drawn next: its square box, the inner gap and its text.
    beside_or_below(ImGui::GetFrameHeight() + style.ItemInnerSpacing.x + ImGui::CalcTextSize("endless").x);
  }
  // Read after the count field, which cannot write 0 because its least is 1; only the checkbox
  // makes the waves endless.
  bool endless = waves == 0;
  if (ImGui::Checkbox("endless", &endless)) waves = endless_waves(endless);
  row("Difficulty");
  ImGui::PushID("difficulty");
  word_choice(difficulty);
  ImGui::PopID();
}

void budget_row(const char* id, std::optional<std::uint32_t>& budget) {
  row("Budget", "Most each vehicle may cost, its loadout included (the Cost window of the designer prices a design)");
  ImGui::PushID(id);
  const net::BudgetPreset current = net::budget::preset_of(budget);
  ImGui::SetNextItemWidth(110.0f);
  const std::string shown(preset_name(current));
  // The id scopes the row already; the combo box shows no label of its own.
  if (ImGui::BeginCombo("##preset", shown.c_str())) {
    // Covers the enumerators with values 0 to 4; a preset added to the enum needs this bound
    // raised to appear in the list.
    for (int i = 0; i < 5; ++i) {
      const auto preset = static_cast<net::BudgetPreset>(i);
      const std::string entry = preset_entry(preset);
      if (ImGui::Selectable(entry.c_str(), preset == current)) budget = choose_preset(budget, preset);
      hover(net::budget::hint(preset));
    }
    ImGui::EndCombo();
  }
  // Worked out again because the list may just have changed the budget; the cap beside it then
  // matches the new choice in the same frame.
  const net::BudgetPreset now = net::budget::preset_of(budget);
  if (now == net::BudgetPreset::Custom && budget) {
    ImGui::SameLine();
    int cap = static_cast<int>(std::min<std::uint32_t>(*budget, net::budget::most));
    ImGui::SetNextItemWidth(110.0f);
    if (ImGui::DragInt("##custom", &cap, 250.0f, static_cast<int>(net::budget::least), static_cast<int>(net::budget::most),
                       "%d cr", ImGuiSliderFlags_AlwaysClamp))
      budget = static_cast<std::uint32_t>(cap);
  } else if (now != net::BudgetPreset::Unlimited && budget) {
    ImGui::SameLine();
    const std::string cap = fmt::format("{} cr", sim::cost::thousands(*budget));
    ImGui::TextDisabled("%s", cap.c_str());
  }
  ImGui::PopID();
}

void minutes_row(std::string_view label, const char* id, std::uint32_t& seconds, int least, int most,
                 std::string_view hint, std::optional<int> zero_shows) {
  row(label);
  int minutes = std::clamp(shown_minutes(seconds, zero_shows), least, most);
  ImGui::SetNextItemWidth(110.0f);
  ImGui::DragInt(id, &minutes, 0.1f, least, most, "%d min", ImGuiSliderFlags_AlwaysClamp);
  hover(hint);
  // Written back every frame, edited or not, so drawing the row already rounds and clamps the
  // limit: with a range of 1 to 30, 90 s shows as 1 minute and becomes 60 s. A 0 with zero_shows
  // of 30 becomes 1800 s.
  seconds = minutes_written(minutes, least, most);
}

void skirmish_settings(remembered::SkirmishSetup& setup) {
  row("Mode");
  ImGui::SetNextItemWidth(170.0f);
  const std::string shown(mode_name(setup.mode));
  if (ImGui::BeginCombo("##skirmish_mode", shown.c_str())) {
    for (net::Mode m : skirmish_modes) {
      const std::string name(mode_name(m));
      if (ImGui::Selectable(name.c_str(), m == setup.mode)) setup.mode = m;
      hover(mode_hint(m));
    }
    ImGui::EndCombo();
  }
  row("Fog of war");
  check_box("skirmish_fog", "see only what your side sees", setup.fog);
  // Comes after the mode list, so a newly chosen mode shows its own rows at once. Fields shared
  // between modes, such as the difficulty of wave defence and the boss battle, carry over when the
  // mode changes.
  switch (setup.mode) {
    case net::Mode::WaveDefence: waves_rows(setup.waves, setup.difficulty); break;
    case net::Mode::AttackDefence:
      row("You");
      if (ImGui::Selectable("attack", setup.attack, 0, ImGui::CalcTextSize("attack"))) setup.attack = true;
      ImGui::SameLine();
      if (ImGui::Selectable("defend", !setup.attack, 0, ImGui::CalcTextSize("defend"))) setup.attack = false;
      row("Enemies");
      count_field("##enemies", setup.enemies, 1, 8);
      break;
    case net::Mode::Sandbox:
      row("Target dummies");
      count_field("##dummies", setup.dummies, 0, 12);
      row("Enemy bots");
      // The sandbox keeps its own enemy count because it allows 0, while the other modes with an
      // enemies row need at least 1.
      count_field("##sandbox_enemies", setup.sandbox_enemies, 0, 8, "0 for none: only the targets");
      break;
    case net::Mode::BossBattle:
      row("Boss driver");
      ImGui::PushID("boss_driver");
      word_choice(setup.difficulty);
      ImGui::PopID();
      break;
    case net::Mode::FreeForAll:
    case net::Mode::Teams:
      row("Enemies");
      count_field("##enemies", setup.enemies, 1, 8);
      break;
  }
  row("Team-mates");
  count_field("##team_mates", setup.team_mates, 0, 7, "Bots on your side");
  budget_row("skirmish_budget", setup.budget);
}

}  // namespace client::objective_settings
