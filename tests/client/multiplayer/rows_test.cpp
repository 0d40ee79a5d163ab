// The objective rows and the battle chooser drawn in headless frames: the
// minute fields write their minutes back as they are drawn, and the
// chooser's section draws every mode's rows and its map picture.

#include <gtest/gtest.h>

#include <imgui.h>

#include "client/multiplayer/battle_chooser.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/multiplayer/objective_settings.hpp"
#include "client/platform/shell.hpp"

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

}  // namespace rows_test
}  // namespace client
