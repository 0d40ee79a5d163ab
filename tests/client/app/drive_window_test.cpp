// The first test drive in a real window: the steps of the headless run
// (the Drive button, W held, the pointer ahead, a click that fires), then
// the drive paused with its shell in flight and photographed. The input is
// scripted through a headless shell, as in the canvas's window test; the
// picture is the window's.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "client/app/app.hpp"
#include "client/app/canvas.hpp"
#include "client/app/command_line.hpp"
#include "client/drive/drive_state.hpp"
#include "client/platform/glfw_shell.hpp"
#include "client/platform/picture.hpp"
#include "sim/world/world.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/app/drive_steps.hpp"

using namespace client;

namespace client::drive_window_test {

using sim::Vec2;

using Rgb = std::array<int, 3>;

Rgb colour_at(const picture::Picture& p, double x, double y) {
  const auto px = static_cast<std::size_t>(x), py = static_cast<std::size_t>(y);
  const std::size_t at = (py * p.width + px) * 4;
  return {p.rgba[at], p.rgba[at + 1], p.rgba[at + 2]};
}

// Whether a pixel within `reach` points of `at` is lighter than `level` in every channel.
bool light_near(const picture::Picture& p, Vec2 at, int reach, int level) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const Rgb c = colour_at(p, at.x + dx, at.y + dy);
      if (c[0] > level && c[1] > level && c[2] > level) return true;
    }
  return false;
}

TEST(DriveWindow, AShotInFlightOverTheProvingGround) {
  app_test::AppFrames frames;
  app::Screenshot size;
  size.size = std::pair{1360.0f, 820.0f};
  auto opened = GlfwShell::open(command_line::window_values(size));
  ASSERT_TRUE(opened) << opened.error();
  std::unique_ptr<GlfwShell> shell = std::move(*opened);
  app::TavroselApp& a = *frames.app;

  frames.frame();
  drive_steps::click_top_bar(frames, "Drive");
  ASSERT_EQ(a.mode, app::Mode::Drive);
  // The drive opens wide, on the enemy's range; the player zooms in close,
  // where a pixel of the hull is the hull's own colour.
  frames.frame();
  a.view.ppm = 22.0;
  const sim::Pose start = a.drive->world->units[0].pose;
  (void)drive_steps::drive_ahead(frames);
  ASSERT_TRUE(drive_steps::fire(frames));
  frames.tap(Key::P);
  ASSERT_TRUE(a.drive->paused);

  glfwSetCursorPos(shell->window(), 5.0, 5.0);
  std::optional<picture::Picture> taken;
  for (int i = 0; i < 4; ++i) {
    if (i == 3) shell->take_picture([&](const picture::Picture& p) { taken = p; });
    shell->request_repaint();
    shell->frame([&](Shell& s) { a.ui(s); });
  }
  ASSERT_TRUE(taken.has_value());
  const picture::Picture& p = *taken;
  if (const char* dir = std::getenv("TAVROSEL_TEST_PICTURES"))
    (void)picture::write(std::filesystem::path(dir) / "drive-shot.png", p);
  ASSERT_EQ(p.width, 1360u);

  // The side panel on the left, the world to its right.
  EXPECT_GT(a.canvas_rect.x0, 250.0f);
  const sim::Unit& you = a.drive->world->units[0];
  const auto screen = [&](Vec2 world) { return app::view::to_screen(a.view, world); };

  // The middle of the largest piece of the hull clear of the mounts: its
  // steel, or the friendly edge drawn over a thin wall, where the vehicle
  // now stands; and not there before it drove.
  const sim::Vehicle& v = you.vehicle;
  const client::Fill* best = nullptr;
  double best_area = 0;
  Vec2 best_centre;
  for (const client::Fill& f : a.editor.compiled.hull_fills) {
    const Vec2 c = (f.quad[0] + f.quad[1] + f.quad[2] + f.quad[3]) * 0.25;
    const double area = std::abs((f.quad[2].x - f.quad[0].x) * (f.quad[3].y - f.quad[1].y) -
                                 (f.quad[3].x - f.quad[1].x) * (f.quad[2].y - f.quad[0].y)) / 2;
    bool clear = true;
    for (const auto& m : v.mounts) clear = clear && std::hypot(c.x - m.pivot.x, c.y - m.pivot.y) > m.radius + 0.3;
    if (clear && area > best_area) best = &f, best_area = area, best_centre = c;
  }
  ASSERT_NE(best, nullptr);
  const auto& steel = v.hull.table.materials.at(best->material.value).color;
  const Rgb hull = colour_at(p, screen(you.pose.to_world(best_centre)).x, screen(you.pose.to_world(best_centre)).y);
  // The frames' times come from the clock, so the vehicle stands a
  // fraction of a pixel apart from run to run, and a thin wall's edge line
  // is smoothed over a pixel's width: a few levels off either colour.
  const auto near = [](const Rgb& a, const Rgb& b) {
    return std::abs(a[0] - b[0]) <= 8 && std::abs(a[1] - b[1]) <= 8 && std::abs(a[2] - b[2]) <= 8;
  };
  EXPECT_TRUE(near(hull, Rgb{steel[0], steel[1], steel[2]}) || near(hull, Rgb{150, 205, 235}))
      << hull[0] << " " << hull[1] << " " << hull[2];
  const Vec2 before = screen(start.to_world(best_centre));
  EXPECT_NE(colour_at(p, before.x, before.y), hull);

  // The shell in flight: a white tracer where it is.
  const sim::Flying* shell_of_yours = nullptr;
  for (const sim::Flying& s : a.drive->world->flying)
    if (s.shooter == 0) shell_of_yours = &s;
  ASSERT_NE(shell_of_yours, nullptr);
  const Vec2 t = screen(shell_of_yours->pos);
  const app::Rect& c = a.canvas_rect;
  ASSERT_TRUE(t.x > c.x0 + 4 && t.x < c.x1 - 4 && t.y > c.y0 + 4 && t.y < c.y1 - 4) << t.x << " " << t.y;
  EXPECT_TRUE(light_near(p, t, 3, 200));
  // Away from it and from the vehicle, nothing so light.
  const Vec2 away = screen(you.pose.to_world({0.0, 8.0}));
  EXPECT_FALSE(light_near(p, away, 3, 200));
}

}  // namespace client::drive_window_test
