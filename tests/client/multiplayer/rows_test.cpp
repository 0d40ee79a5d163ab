// The objective rows and the battle chooser drawn in headless frames: the
// minute fields write their minutes back as they are drawn, and the
// chooser's section draws every mode's rows and its map picture.

#include <gtest/gtest.h>

#include <imgui.h>

#include "client/multiplayer/battle_chooser.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/multiplayer/objective_settings.hpp"
#include "client/platform/shell.hpp"
#include "tests/client/platform/drawn_text.hpp"

namespace client {
namespace rows_test {

void in_window(HeadlessShell& shell, const std::function<void()>& draw) {
  shell.pass(1.0f / 60.0f, [&](Shell&) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 800));
    ImGui::Begin("rows");
    draw();
    ImGui::End();
  });
}

TEST(Rows, MinuteFieldsWriteBackWhenDrawn) {
  HeadlessShell shell(800, 900);
  std::uint32_t take_it = 0, limit = 90;
  in_window(shell, [&] {
    if (objective_settings::begin_grid("grid")) {
      objective_settings::minutes_row("Time to take it", "##take", take_it, 1, 60, {}, 8);
      objective_settings::minutes_row("Time limit", "##limit", limit, 0, 180, "0 for none");
      objective_settings::end_grid();
    }
  });
  EXPECT_EQ(take_it, 480u);
  EXPECT_EQ(limit, 60u);
}

// A check box's words wrap at the window's edge beside it, and a click on
// them ticks it as a click on the box does.
TEST(Rows, ACheckBoxsWordsWrapBesideItAndTickIt) {
  HeadlessShell shell(800, 900);
  bool fog = false;
  int changes = 0;
  ImVec2 words_min, words_max;
  double time = 0.0;
  const auto pass = [&](std::vector<InputEvent> events) {
    shell.pass(time, 1.0f / 60, events, [&](Shell&) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(200, 300));
      ImGui::Begin("narrow", nullptr, ImGuiWindowFlags_NoDecoration);
      if (objective_settings::begin_grid("grid")) {
        objective_settings::row("Fog of war");
        if (objective_settings::check_box("fog", "each side sees only what its vehicles see", fog)) ++changes;
        words_min = ImGui::GetItemRectMin();
        words_max = ImGui::GetItemRectMax();
        objective_settings::end_grid();
      }
      ImGui::End();
    });
    time += 1.0 / 60;
  };
  pass({});
  pass({});
  EXPECT_LE(words_max.x, 200.0f);
  EXPECT_GT(words_max.y - words_min.y, 2 * ImGui::GetTextLineHeight());  // on three lines or more
  pass({PointerMove{words_max.x - 4, words_max.y - 4}, ButtonEvent{Button::Primary, true, {}}});
  pass({ButtonEvent{Button::Primary, false, {}}});
  EXPECT_TRUE(fog);
  EXPECT_EQ(changes, 1);
}

TEST(Rows, BattleChooserDrawsEveryMode) {
  HeadlessShell shell(800, 900);
  Multiplayer mp(remembered::Remembered{}, {}, true);
  std::string status;
  in_window(shell, [&] { mp_ui::battle_chooser(mp, nullptr, nullptr, "", status); });
  mp.skirmish_chosen = true;
  for (net::Mode m : {net::Mode::Teams, net::Mode::FreeForAll, net::Mode::WaveDefence, net::Mode::AttackDefence,
                      net::Mode::Sandbox, net::Mode::BossBattle}) {
    mp.remembered.skirmish.mode = m;
    int vertices = 0;
    shell.pass(1.0f / 60.0f, [&](Shell&) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(400, 800));
      ImGui::Begin("rows");
      const int before = ImGui::GetWindowDrawList()->VtxBuffer.Size;
      mp_ui::battle_chooser(mp, nullptr, nullptr, "", status);
      vertices = ImGui::GetWindowDrawList()->VtxBuffer.Size - before;
      ImGui::End();
    });
    EXPECT_GT(vertices, 1000) << static_cast<int>(m);  // the rows and the map's picture
  }
  EXPECT_TRUE(status.empty());
  // A start with a design the skirmish refuses says why in the status text.
  status = battle_chooser::start(mp, "not a design");
  EXPECT_TRUE(status.starts_with("This design cannot fight: ")) << status;
  EXPECT_FALSE(mp.client);
}

// The skirmish's "Bots drive" list tells what each entry puts the bots in,
// as the lobby's list does.
TEST(Rows, BotsDriveEntriesSayWhatTheBotsDrive) {
  HeadlessShell shell(800, 900);
  Multiplayer mp(remembered::Remembered{}, {}, true);
  mp.skirmish_chosen = true;
  std::string status;
  double time = 0.0;
  const auto pass = [&](std::vector<InputEvent> events) {
    shell.pass(time, 1.0f / 60, events, [&](Shell&) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(400, 800));
      ImGui::Begin("rows");
      mp_ui::battle_chooser(mp, nullptr, nullptr, "", status);
      ImGui::End();
    });
    time += 1.0 / 60;
  };
  pass({});
  pass({});
  const std::optional<drawn_text::Run> shown = drawn_text::find("stock");
  ASSERT_TRUE(shown);
  // The row's label and the box's text read as one run: the box ends it.
  pass({PointerMove{shown->x1 - 4, (shown->y0 + shown->y1) / 2}, ButtonEvent{Button::Primary, true, {}}});
  pass({ButtonEvent{Button::Primary, false, {}}});
  while (shell.input().backlog()) pass({});  // the press waits a frame for the move
  pass({});  // the list measures itself before it shows
  for (std::size_t i = 0; i < objective_settings::bot_vehicle_names.size(); ++i) {
    // The list's entry, drawn after the box that shows the current one.
    std::optional<drawn_text::Run> entry;
    for (const drawn_text::Run& r : drawn_text::runs())
      if (r.text == objective_settings::bot_vehicle_names[i]) entry = r;
    ASSERT_TRUE(entry) << i;
    pass({PointerMove{entry->x0 + 2, (entry->y0 + entry->y1) / 2}});
    pass({});
    EXPECT_TRUE(drawn_text::find(objective_settings::bot_vehicle_hints[i])) << objective_settings::bot_vehicle_hints[i];
  }
  EXPECT_EQ(mp.remembered.skirmish.bot_vehicles, net::BotVehicles{});  // hovering chooses nothing
}

}  // namespace rows_test
}  // namespace client
