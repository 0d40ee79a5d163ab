#include "client/multiplayer/battle_chooser.hpp"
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

PriceLine price_line(const sim::Vehicle& vehicle, const sim::cost::PriceBreakdown& price, std::optional<std::uint32_t> budget) {
  double sum = -0.0;
  for (const sim::cost::PriceItem& item : price.items) sum += item.price;
  const std::string costs = fmt::format("Your design costs {} cr", sim::cost::thousands(sum));
  if (!budget) return {fmt::format("{}; no budget.", costs), PriceLine::Tone::Weak};
  std::optional<std::string> refusal = net::budget_refusal(price.items, budget);
  if (!refusal) refusal = net::stores_refusal(vehicle);
  if (refusal) return {fmt::format("Over the budget or short of stores: {}", *refusal), PriceLine::Tone::Refused};
  return {fmt::format("{}: it fits {}.", costs, sim::cost::budget_text(budget)), PriceLine::Tone::Fits};
}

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
    case net::Mode::FreeForAll:
    case net::Mode::Teams: break;
  }
  return "You start on the blue side. 10 minutes or 10 kills; knocked out, you get a new vehicle after 5 s. Hold Tab for "
         "the scores, Esc for the menu.";
}

const sim::Map* exact_map(const std::vector<sim::Map>& maps, std::string_view name) {
  for (const sim::Map& m : maps)
    if (m.name == name) return &m;
  return nullptr;
}

std::string start(Multiplayer& mp, const std::string& design_json) {
  const remembered::SkirmishSetup setup = mp.remembered.skirmish;
  auto started = mp.start_skirmish(setup, design_json);
  return started ? std::string("Skirmish started") : started.error();
}

}  // namespace battle_chooser

namespace map_preview {

using painter::Point;
using painter::Rgba;
using painter::Stroke;

namespace {

constexpr Rgba ground = Rgba::opaque(34, 40, 33);
constexpr Rgba border = Rgba::opaque(190, 90, 60);
constexpr Rgba water = Rgba::opaque(78, 118, 150);
constexpr Rgba zone = Rgba::opaque(230, 210, 120);
constexpr Rgba team_blue = Rgba::opaque(110, 180, 245);
constexpr Rgba team_orange = Rgba::opaque(245, 140, 105);
constexpr Rgba free_for_all = Rgba::opaque(240, 210, 90);
constexpr Rgba grey = Rgba::opaque(150, 156, 166);

Rgba colour_of(const sim::Obstacle& o) {
  if (o.water) return water;
  const auto& table = o.hull.table.materials;
  if (table.empty()) return grey;
  const std::size_t i = o.material.value < table.size() ? o.material.value : 0;
  const auto& c = table[i].color;
  return Rgba::opaque(c[0], c[1], c[2]);
}

void spawn_dots(painter::Painter& p, const sim::Map& map, Point at, float side, const std::vector<sim::maps::Spawn>& spawns,
                Rgba colour) {
  for (const sim::maps::Spawn& s : spawns) {
    const Point c = to_screen(map, at, side, s.pos.x, s.pos.y);
    p.disc(c, 4.0f, colour);
    // Facing counter-clockwise from east; the screen's y grows downward.
    const Point tip{c.x + 8.0f * static_cast<float>(std::cos(s.facing)), c.y - 8.0f * static_cast<float>(std::sin(s.facing))};
    p.line(c, tip, Stroke{1.5f, colour});
  }
}

}  // namespace

double scale(const sim::Map& map, float side) { return (side - 8.0) / (2.0 * map.half_size); }

Point to_screen(const sim::Map& map, Point at, float side, double x, double y) {
  const double s = scale(map, side);
  const double cx = at.x + side / 2.0;
  const double cy = at.y + side / 2.0;
  return {static_cast<float>(cx + x * s), static_cast<float>(cy - y * s)};
}

void paint(painter::Painter& p, Point at, const sim::Map& map, net::Mode mode, float side) {
  const Point far{at.x + side, at.y + side};
  p.fill_rect(at, far, 4.0f, ground);
  p.rect({at.x + 0.75f, at.y + 0.75f}, {far.x - 0.75f, far.y - 0.75f}, 4.0f, Stroke{1.5f, border});

  std::vector<Point> pts;
  for (const sim::Obstacle& o : map.obstacles) {
    const Rgba colour = colour_of(o);
    const std::vector<sim::Vec2> outline = o.outline();
    if (o.pieces.size() == 1) {
      pts.clear();
      for (const sim::Vec2& v : outline) pts.push_back(to_screen(map, at, side, v.x, v.y));
      p.fill_convex(pts, colour);
      p.polyline(pts, true, Stroke{1.0f, colour});
      continue;
    }
    pts.clear();
    std::vector<std::uint32_t> indices;
    for (const std::vector<sim::Vec2>& piece : o.world_pieces()) {
      const auto first = static_cast<std::uint32_t>(pts.size());
      for (const sim::Vec2& v : piece) pts.push_back(to_screen(map, at, side, v.x, v.y));
      for (std::size_t k = 1; k + 1 < piece.size(); ++k) {
        indices.push_back(first);
        indices.push_back(first + static_cast<std::uint32_t>(k));
        indices.push_back(first + static_cast<std::uint32_t>(k + 1));
      }
    }
    if (!indices.empty()) p.fill_mesh(pts, indices, colour);
    for (std::size_t k = 0; k < outline.size(); ++k) {
      const sim::Vec2& a = outline[k];
      const sim::Vec2& b = outline[(k + 1) % outline.size()];
      p.line(to_screen(map, at, side, a.x, a.y), to_screen(map, at, side, b.x, b.y), Stroke{1.0f, colour});
    }
  }

  switch (mode) {
    case net::Mode::WaveDefence:
    case net::Mode::AttackDefence:
    case net::Mode::BossBattle: {
      sim::Vec2 centre{};
      double radius = 20.0;
      if (!map.objectives.empty()) {
        centre = map.objectives.front().centre;
        radius = map.objectives.front().radius;
      }
      p.circle(to_screen(map, at, side, centre.x, centre.y), static_cast<float>(radius * scale(map, side)), Stroke{1.5f, zone});
      [[fallthrough]];
    }
    case net::Mode::Teams:
    case net::Mode::Sandbox:
      spawn_dots(p, map, at, side, map.team_spawns[0], team_blue);
      spawn_dots(p, map, at, side, map.team_spawns[1], team_orange);
      break;
    case net::Mode::FreeForAll: spawn_dots(p, map, at, side, map.ffa_spawns, free_for_all); break;
  }

  const std::string width = fmt::format("{} m", sim::shortest(2.0 * map.half_size));
  p.text({at.x + 6.0f, far.y - 4.0f}, {painter::Across::Left, painter::Down::Bottom}, 11.0f, grey, width);
}

}  // namespace map_preview

namespace mp_ui {

namespace {

constexpr ImU32 fits_colour = IM_COL32(110, 220, 130, 255);
constexpr ImU32 refused_colour = IM_COL32(255, 110, 100, 255);
constexpr ImU32 grey_colour = IM_COL32(150, 156, 166, 255);

}  // namespace

void place_heading(std::string& previous_place, std::string_view map_name) {
  const std::optional<sim::Map> map = sim::maps::by_name(map_name);
  const std::string place = map ? map->place : std::string();
  if (!place.empty() && place != previous_place) {
    ImGui::PushStyleColor(ImGuiCol_Text, grey_colour);
    ImGui::TextUnformatted(place.c_str());
    ImGui::PopStyleColor();
  }
  previous_place = place;
}

void map_preview(const sim::Map& map, net::Mode mode, float side) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(side, side));
  painter::ImGuiPainter p(*ImGui::GetWindowDrawList());
  map_preview::paint(p, {at.x, at.y}, map, mode, side);
  if (!map.attribution.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, grey_colour);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + side);
    ui::widgets::text_wrapped(fmt::format("Map data {}", map.attribution));
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
  }
}

void battle_chooser(Multiplayer& mp, const sim::Vehicle* vehicle, const sim::cost::PriceBreakdown* price,
                    const std::string& design_json, std::string& status, ImFont* heading) {
  ui::widgets::heading_text("Battle", heading);
  if (ImGui::Selectable("Proving ground", !mp.skirmish_chosen, 0, ImGui::CalcTextSize("Proving ground")))
    mp.skirmish_chosen = false;
  ui::widgets::tooltip("Targets, test plates and one enemy gun");
  ImGui::SameLine();
  if (ImGui::Selectable("Skirmish", mp.skirmish_chosen, 0, ImGui::CalcTextSize("Skirmish"))) mp.skirmish_chosen = true;
  ui::widgets::tooltip("A multiplayer map against bots that drive and fight");
  if (!mp.skirmish_chosen) return;

  remembered::SkirmishSetup& setup = mp.remembered.skirmish;
  const std::vector<sim::Map> maps = sim::maps::all();
  if (objective_settings::begin_grid("skirmish_grid")) {
    objective_settings::row("Map");
    if (ImGui::BeginCombo("##skirmish_map", setup.map.c_str())) {
      std::string previous;
      for (std::size_t i = 0; i < maps.size(); ++i) {
        place_heading(previous, maps[i].name);
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(maps[i].name.c_str(), maps[i].name == setup.map)) setup.map = maps[i].name;
        ui::widgets::tooltip(maps[i].description);
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
    objective_settings::skirmish_settings(setup);
    objective_settings::row("Bot skill");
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
    if (ImGui::BeginCombo("##skirmish_bot_vehicles", kinds[kind < kinds.size() ? kind : 0])) {
      for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (ImGui::Selectable(kinds[i], kind == i)) setup.bot_vehicles = static_cast<net::BotVehicles>(i);
        ui::widgets::tooltip(objective_settings::bot_vehicle_hints[i]);
      }
      ImGui::EndCombo();
    }
    objective_settings::end_grid();
  }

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
  if (const sim::Map* map = battle_chooser::exact_map(maps, setup.map)) map_preview(*map, setup.mode, 200.0f);
  const std::string_view about = battle_chooser::mode_description(setup.mode, setup.attack);
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::PushTextWrapPos(0.0f);
  ui::widgets::text_wrapped(about);
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  // The one button of the section, its text 16 points high.
  const float scale = ImGui::GetCurrentWindow()->FontWindowScale;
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
  if (stop_question(mp, Stopping::Skirmish)) status = battle_chooser::start(mp, design_json);
}

}  // namespace mp_ui
}  // namespace client
