// A skirmish on Crossroads in a real window: started from the Drive panel's
// battle chooser, driven ahead with the guns fired, and photographed, once
// plain and once with Tab held. The steps run through a headless shell;
// the pictures are the window's.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <array>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "client/app/app.hpp"
#include "client/app/command_line.hpp"
#include "client/drive/drive_state.hpp"
#include "client/multiplayer/battle_chooser.hpp"
#include "client/multiplayer/match_ui.hpp"
#include "client/platform/glfw_shell.hpp"
#include "client/platform/picture.hpp"
#include "net/client/session.hpp"
#include "sim/world/world.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/app/drive_steps.hpp"
#include "tests/wait_until.hpp"

namespace client::skirmish_window_test {

using Rgb = std::array<int, 3>;

Rgb pixel(const picture::Picture& p, float x, float y) {
  const std::size_t at = (static_cast<std::size_t>(y) * p.width + static_cast<std::size_t>(x)) * 4;
  return {p.rgba[at], p.rgba[at + 1], p.rgba[at + 2]};
}

// How many pixels of the box are lighter than `level` in every channel.
int light_pixels(const picture::Picture& p, float x0, float y0, float x1, float y1, int level) {
  int n = 0;
  for (float y = y0; y < y1; ++y)
    for (float x = x0; x < x1; ++x) {
      const Rgb c = pixel(p, x, y);
      n += c[0] > level && c[1] > level && c[2] > level;
    }
  return n;
}

TEST(SkirmishWindow, AMatchOnCrossroadsWithItsScores) {
  app_test::AppFrames f;
  app::Screenshot size;
  size.size = std::pair{1360.0f, 820.0f};
  auto opened = GlfwShell::open(command_line::window_values(size));
  ASSERT_TRUE(opened) << opened.error();
  std::unique_ptr<GlfwShell> shell = std::move(*opened);
  app::TavroselApp& a = *f.app;

  f.frame();
  drive_steps::click_top_bar(f, "Drive");
  a.mp.skirmish_chosen = true;
  a.mp.remembered.skirmish.map = "Crossroads";
  f.frame();
  ASSERT_EQ(battle_chooser::start(a.mp, a.editor.design.to_json()), "Skirmish started");
  (void)waiting::wait_until([&] {
    f.frame();
    return a.mp.view != nullptr;
  }, std::chrono::seconds(20));
  ASSERT_TRUE(a.mp.view);
  // Where the player's tank stands; none while it is not in the world copy yet.
  const auto position = [&]() -> std::optional<sim::Vec2> {
    if (!a.mp.client || !a.mp.client->session) return std::nullopt;
    const sim::World& w = a.mp.client->session->replica.world;
    const std::optional<std::size_t> mine = a.mp.client->my_unit();
    if (!mine || *mine >= w.units.size()) return std::nullopt;
    return w.units[*mine].pose.pos;
  };
  ASSERT_TRUE(waiting::wait_until([&] {
    f.frame();
    return position().has_value();
  }, std::chrono::seconds(20)));
  const sim::Vec2 from = *position();
  f.frame({PointerMove{1000.0f, 300.0f}, app_test::press(Key::W, {}, Key::W)});
  // Frames until the tank has driven a metre.
  EXPECT_TRUE(waiting::wait_until([&] {
    f.frame();
    const std::optional<sim::Vec2> now = position();
    return now && std::hypot(now->x - from.x, now->y - from.y) >= 1.0;
  }, std::chrono::seconds(20)));
  f.frame({app_test::release(Key::W, {}, Key::W), ButtonEvent{Button::Primary, true, {}}});
  for (int i = 0; i < 20; ++i) f.frame();
  f.frame({ButtonEvent{Button::Primary, false, {}}});

  a.mp.layout_note.reset();  // the keyboard notice is no part of these pictures
  glfwSetCursorPos(shell->window(), 1000.0, 300.0);
  const auto photograph = [&](const char* name) {
    std::optional<picture::Picture> taken;
    for (int i = 0; i < 4; ++i) {
      if (i == 3) shell->take_picture([&](const picture::Picture& p) { taken = p; });
      shell->request_repaint();
      shell->frame([&](Shell& s) { a.ui(s); });
    }
    if (taken)
      if (const char* dir = std::getenv("TAVROSEL_TEST_PICTURES"))
        (void)picture::write(std::filesystem::path(dir) / name, *taken);
    return taken;
  };
  const std::optional<picture::Picture> plain = photograph("skirmish.png");
  ASSERT_TRUE(plain);
  ASSERT_EQ(plain->width, 1360u);
  // The score line at the top centre, light text on its dark plate.
  EXPECT_GT(light_pixels(*plain, 530, 30, 830, 70, 200), 20);

  a.mp.scene_scoreboard = true;
  const std::optional<picture::Picture> scores = photograph("skirmish-scores.png");
  ASSERT_TRUE(scores);
  // The scoreboard's frame over the middle, where the plain view had the battle.
  EXPECT_GT(light_pixels(*scores, 480, 250, 880, 550, 200), light_pixels(*plain, 480, 250, 880, 550, 200));
  a.mp.scene_scoreboard = false;

  // The in-match menu, then the change-tank window over the battle.
  a.mp.menu_open = true;
  const std::optional<picture::Picture> menu = photograph("skirmish-menu.png");
  ASSERT_TRUE(menu);
  EXPECT_GT(light_pixels(*menu, 480, 200, 880, 600, 200), light_pixels(*plain, 480, 200, 880, 600, 200));
  mp_ui::open_change_tank(a.mp, a.editor.design, a.designs_dir);
  EXPECT_FALSE(a.mp.menu_open);
  const std::optional<picture::Picture> change = photograph("skirmish-change-tank.png");
  ASSERT_TRUE(change);
  EXPECT_GT(light_pixels(*change, 480, 250, 880, 550, 200), light_pixels(*plain, 480, 250, 880, 550, 200));
  a.mp.leave();
}

}  // namespace client::skirmish_window_test
