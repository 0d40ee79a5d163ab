/*
 * Draws the section where the player picks the proving ground or a skirmish, sets the skirmish up
 * and starts it. The widgets write straight into the remembered skirmish setup on `Multiplayer`,
 * and the price line, map preview, mode text and start button further down read that same setup,
 * so a change shows in the frame it is made. The helpers in `battle_chooser` work out texts and
 * lookups without drawing. A start goes ahead at once, is refused with a message in `status`, or
 * waits for the answer to a question that later frames keep asking.
 */
#include "client/multiplayer/battle_chooser.hpp"
#include "client/drawings/map_preview.hpp"
#include "client/ui/widgets.hpp"

#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/multiplayer/multiplayer.hpp"
#include "client/multiplayer/objective_settings.hpp"
#include "client/multiplayer/screens.hpp"
#include "client/multiplayer/screens_ui.hpp"
#include "client/platform/spots.hpp"
#include "net/admission/admission.hpp"
#include "sim/core/format.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/maps/builtin.hpp"
#include "sim/maps/map.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client {

namespace battle_chooser {

// Without a budget the line is `Weak` and neither refusal is looked up, so the stores are not
// mentioned either. With one, the first refusal found sets the text and the `Refused` tone, and
// only a design that passes both checks gets `Fits`.
PriceLine price_line(const sim::Vehicle& vehicle, const sim::cost::PriceBreakdown& price, std::optional<std::uint32_t> budget) {
  // Negative zero leaves whatever is added to it unchanged, even the sign of a zero. Items at 1000
  // and 250 sum to 1250; an empty list leaves -0.0.
  double sum = -0.0;
  for (const sim::cost::PriceItem& item : price.items) sum += item.price;
  const std::string costs = fmt::format("Your design costs {} cr", sim::cost::thousands(sum));
  if (!budget) return {fmt::format("{}; no budget.", costs), PriceLine::Tone::Weak};
  std::optional<std::string> refusal = net::budget_refusal(price.items, budget);
  // Asked only when the budget raises no objection, so a design failing both checks shows the
  // budget reason alone.
  if (!refusal) refusal = net::stores_refusal(vehicle);
  if (refusal) return {fmt::format("Over the budget or short of stores: {}", *refusal), PriceLine::Tone::Refused};
  return {fmt::format("{}: it fits {}.", costs, sim::cost::budget_text(budget)), PriceLine::Tone::Fits};
}

// `attack` matters only for `AttackDefence`. The times and counts are fixed words in these texts,
// not read from the setup. The view returned points at a string literal, so it stays valid.
std::string_view mode_description(net::Mode mode, bool attack) {
  switch (mode) {
    case net::Mode::WaveDefence:
      return "Hold the zone in the middle against waves of raiders. Out of the fight during a wave, you come back after "
             "5 s while the 3 shared lives last, otherwise when the wave is beaten. Hold Tab for the scores, Esc for the "
             "menu.";
    case net::Mode::AttackDefence:
      return attack ? "You start on the blue side and attack: take the zone in the middle within 8 minutes. Your side "
                      "comes back in waves every 20 s. Hold Tab for the scores, Esc for the menu."
                    : "You start on the blue side and defend the zone in the middle for 8 minutes. Out of the fight, you "
                      "come back after 25 s. Hold Tab for the scores, Esc for the menu.";
    case net::Mode::Sandbox:
      return "Try your designs: no time or score limit, a new vehicle a second after losing one. Press C to change tank "
             "at once (or edit in the designer and come back). Esc for the menu, where you end it.";
    case net::Mode::BossBattle:
      return "Everyone against the Behemoth land battleship: get round it, work on one end. Out of the fight, you come "
             "back after 5 s while the shared lives last. Hold Tab for the scores, Esc for the menu.";
    // Both share the text after the switch, which also answers for a value outside the enum.
    case net::Mode::FreeForAll:
    case net::Mode::Teams: break;
  }
  return "You start on the blue side. 10 minutes or 10 kills; knocked out, you get a new vehicle after 5 s. Hold Tab for "
         "the scores, Esc for the menu.";
}

// The name must match exactly, case included. The result points into `maps`, so it is valid only
// while that vector lives unchanged; null means no such map.
const sim::Map* exact_map(const std::vector<sim::Map>& maps, std::string_view name) {
  for (const sim::Map& m : maps)
    if (m.name == name) return &m;
  return nullptr;
}

std::string start(Multiplayer& mp, const std::string& design_json) {
  // A copy, so the setup handed over stays the same even if `mp.remembered` changes during the
  // call.
  const remembered::SkirmishSetup setup = mp.remembered.skirmish;
  auto started = mp.start_skirmish(setup, design_json);
  return started ? std::string("Skirmish started") : started.error();
}

}  // namespace battle_chooser


namespace mp_ui {

namespace {

constexpr ImU32 fits_colour = IM_COL32(110, 220, 130, 255);
constexpr ImU32 refused_colour = IM_COL32(255, 110, 100, 255);
constexpr ImU32 grey_colour = IM_COL32(150, 156, 166, 255);

}  // namespace

// Call it before each entry of a list, with one `previous_place` kept across the calls: a run of
// neighbouring maps with the same place then gets a single heading.
void place_heading(std::string& previous_place, std::string_view map_name) {
  const std::optional<sim::Map> map = sim::maps::by_name(map_name);
  const std::string place = map ? map->place : std::string();
  if (!place.empty() && place != previous_place) {
    ImGui::PushStyleColor(ImGuiCol_Text, grey_colour);
    ImGui::TextUnformatted(place.c_str());
    ImGui::PopStyleColor();
  }
  // Stored even when empty, so a map without a place ends the run. Places A, none, A draw the
  // heading A twice.
  previous_place = place;
}

void battle_chooser(Multiplayer& mp, const sim::Vehicle* vehicle, const sim::cost::PriceBreakdown* price,
                    const std::string& design_json, std::string& status, ImFont* heading) {
  ui::widgets::heading_text("Battle", heading);
  // The explicit size keeps the selectable as wide as its label; by default it would fill the row
  // and leave no space for the second choice beside it.
  if (ImGui::Selectable("Proving ground", !mp.skirmish_chosen, 0, ImGui::CalcTextSize("Proving ground")))
    mp.skirmish_chosen = false;
  ui::widgets::tooltip("Targets, test plates and one enemy gun");
  ImGui::SameLine();
  if (ImGui::Selectable("Skirmish", mp.skirmish_chosen, 0, ImGui::CalcTextSize("Skirmish"))) mp.skirmish_chosen = true;
  ui::widgets::tooltip("A multiplayer map against bots that drive and fight");
  // Everything below, the stop question included, runs only while the skirmish is chosen.
  if (!mp.skirmish_chosen) return;

  remembered::SkirmishSetup& setup = mp.remembered.skirmish;
  const std::vector<sim::Map> maps = sim::maps::all();
  if (objective_settings::begin_grid("skirmish_grid")) {
    objective_settings::row("Map");
    if (ImGui::BeginCombo("##skirmish_map", setup.map.c_str())) {
      std::string previous;
      for (std::size_t i = 0; i < maps.size(); ++i) {
        place_heading(previous, maps[i].name);
        // The index keeps the widget IDs apart even if two maps carry the same name.
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(maps[i].name.c_str(), maps[i].name == setup.map)) setup.map = maps[i].name;
        ui::widgets::tooltip(maps[i].description);
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
    objective_settings::skirmish_settings(setup);
    objective_settings::row("Bot skill");
    // The order must follow the values of `sim::AiSkill`, since the index is cast to and from it:
    // picking "hard" stores 2.
    constexpr const char* words[] = {"easy", "normal", "hard"};
    for (int i = 0; i < 3; ++i) {
      if (i) ImGui::SameLine();
      ImGui::PushID(i);
      if (ImGui::Selectable(words[i], static_cast<int>(setup.skill) == i, 0, ImGui::CalcTextSize(words[i])))
        setup.skill = static_cast<sim::AiSkill>(i);
      ImGui::PopID();
    }
    objective_settings::row("Bots drive");
    const auto& kinds = objective_settings::bot_vehicle_names;
    const auto kind = static_cast<std::size_t>(setup.bot_vehicles);
    // A value beyond the list shows the first name instead of reading past the end. The setup
    // itself stays as it is until the player picks an entry.
    if (ImGui::BeginCombo("##skirmish_bot_vehicles", kinds[kind < kinds.size() ? kind : 0])) {
      for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (ImGui::Selectable(kinds[i], kind == i)) setup.bot_vehicles = static_cast<net::BotVehicles>(i);
        ui::widgets::tooltip(objective_settings::bot_vehicle_hints[i]);
      }
      ImGui::EndCombo();
    }
    objective_settings::end_grid();
  }

  // With either pointer null only the price line is left out; the rest of the section, the button
  // included, is still drawn.
  if (vehicle && price) {
    const battle_chooser::PriceLine line = battle_chooser::price_line(*vehicle, *price, setup.budget);
    ImGui::PushTextWrapPos(0.0f);
    if (line.tone == battle_chooser::PriceLine::Tone::Weak) {
      ImGui::TextDisabled("%s", line.text.c_str());
    } else {
      ImGui::PushStyleColor(ImGuiCol_Text, line.tone == battle_chooser::PriceLine::Tone::Fits ? fits_colour : refused_colour);
      ui::widgets::text_wrapped(line.text);
      ImGui::PopStyleColor();
    }
    ImGui::PopTextWrapPos();
  }
  // A remembered name that matches no map simply draws no preview. The side passed is 0 when
  // attacking and 1 when defending.
  if (const sim::Map* map = battle_chooser::exact_map(maps, setup.map)) map_preview(*map, setup.mode, setup.attack ? 0 : 1, 200.0f);
  const std::string_view about = battle_chooser::mode_description(setup.mode, setup.attack);
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::PushTextWrapPos(0.0f);
  ui::widgets::text_wrapped(about);
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  // The one button of the section, its text 16 points high.
  const float scale = ImGui::GetCurrentWindow()->FontWindowScale;
  // `GetFontSize` already includes the window's scale, so multiplying by `scale` takes it out
  // again. At scale 2 with a size of 40 the result is 0.8, and the unscaled 20 becomes 16. The old
  // scale is put back after the button.
  ImGui::SetWindowFontScale(16.0f / ImGui::GetFontSize() * scale);
  const bool start = ImGui::Button("Start the skirmish");
  spots::note("Start the skirmish");
  ImGui::SetWindowFontScale(scale);
  // A skirmish leaves the game this computer hosts: with friends in it the
  // design is judged first, then the host asked.
  if (start) {
    if (screens::players_left_behind(mp).empty()) status = battle_chooser::start(mp, design_json);
    else if (auto refused = skirmish_refusal(mp.remembered.skirmish, design_json)) status = std::move(*refused);
    else mp.stop_question = Stopping::Skirmish;
  }
  // Runs each frame after the button, so a question raised by the click can be asked in the same
  // pass. The start then uses the setup and design as they stand when the answer comes, and its
  // own error still reaches `status`.
  if (stop_question(mp, Stopping::Skirmish)) status = battle_chooser::start(mp, design_json);
}

}  // namespace mp_ui
}  // namespace client
