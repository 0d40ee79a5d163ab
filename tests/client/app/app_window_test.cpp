// The game's window in a screenshot run: the picture's size and what its
// pixels show, the line it prints, and a picture that cannot be written.
#include "client/app/run.hpp"
#include "client/scenes/staging.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include "client/app/app.hpp"
#include "client/app/canvas.hpp"
#include "client/app/command_line.hpp"
#include "client/platform/glfw_shell.hpp"
#include "tests/client/platform/png_read.hpp"

using namespace client;
namespace fs = std::filesystem;

namespace {

// The process id in the name keeps test processes running at the same time off each other's
// pictures. Only the path is built here; each test removes the file it wrote.
fs::path temp_file(std::string_view name) {
  return fs::temp_directory_path() / ("tavrosel-app-window-" + std::to_string(::getpid()) + "-" + std::string(name));
}

// Pixels lie row by row from the top, four bytes each, and the alpha byte is left out. Fractions
// are cut off: in a picture 1360 wide, (700.9, 20.5) reads pixel (700, 20), whose bytes start at
// (20 * 1360 + 700) * 4 = 111600. The point must lie inside the picture, as nothing here checks
// it.
std::array<std::uint8_t, 3> rgb(const picture::Picture& p, double x, double y) {
  const auto px = static_cast<std::size_t>(x), py = static_cast<std::size_t>(y);
  const std::size_t at = (py * p.width + px) * 4;
  return {p.rgba[at], p.rgba[at + 1], p.rgba[at + 2]};
}

}  // namespace

TEST(AppWindow, ScreenshotOfTheDesignWorkplace) {
  const fs::path file = temp_file("design.png");
  app::Screenshot shot;
  shot.file = file;
  shot.scene = scenes::Scene::parse("design");
  auto shell = GlfwShell::open(command_line::window_values(shot));
  ASSERT_TRUE(shell) << shell.error();
  app::TavroselApp a(shot, {}, scenes::stage);
  // Capturing starts before the run because the line is printed during it.
  testing::internal::CaptureStdout();
  (*shell)->run([&](Shell& s) { a.ui(s); });
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "screenshot saved to " + file.string() + "\n");
  EXPECT_FALSE(a.screenshot->failed->load());
  const auto p = read_png(file);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 1360u);
  EXPECT_EQ(p->height, 820u);

  const std::array<std::uint8_t, 3> background{18, 20, 24};
  const app::Rect& canvas = a.canvas_rect;
  ASSERT_TRUE(canvas.proper());
  // The top bar stands above the canvas, in colours of its own: two rows
  // at this width.
  EXPECT_LT(canvas.y0, 64);
  EXPECT_NE(rgb(*p, 700, canvas.y0 / 2), background);

  // Between two grid lines, beyond the design: the canvas's background.
  const double step = app::view::grid_step(a.editor.grid_step, a.view.ppm);
  const sim::Vec2 corner = app::view::to_world(a.view, {canvas.x1 - 30.0, canvas.y1 - 30.0});
  // Rounding down to a grid line and adding half a step gives the middle of a cell, the farthest
  // point from its lines. With a step of 0.5, x = 3.3 becomes (6 + 0.5) * 0.5 = 3.25.
  const sim::Vec2 between{(std::floor(corner.x / step) + 0.5) * step, (std::floor(corner.y / step) + 0.5) * step};
  const sim::Vec2 empty = app::view::to_screen(a.view, between);
  EXPECT_EQ(rgb(*p, empty.x, empty.y), background);

  // The middle of the largest painted piece of the hull away from the
  // turrets and the lines: the steel's colour.
  const auto& vehicle = a.editor.compiled.vehicle;
  const client::Fill* best = nullptr;
  double best_area = 0;
  sim::Vec2 best_centre;
  for (const client::Fill& f : a.editor.compiled.hull_fills) {
    const sim::Vec2 c = (f.quad[0] + f.quad[1] + f.quad[2] + f.quad[3]) * 0.25;
    // Half the cross product of the diagonals, made positive so the corners' winding does not
    // matter. A 2 by 1 rectangle gives |2 * 1 - (-2) * 1| / 2 = 2.
    const double area = std::abs((f.quad[2].x - f.quad[0].x) * (f.quad[3].y - f.quad[1].y) -
                                 (f.quad[3].x - f.quad[1].x) * (f.quad[2].y - f.quad[0].y)) / 2;
    bool clear = true;
    // One mount too near rules the piece out; the extra 0.2 keeps its centre off the turret's rim.
    for (const auto& m : vehicle.mounts) clear = clear && std::hypot(c.x - m.pivot.x, c.y - m.pivot.y) > m.radius + 0.2;
    // A piece without area never beats the starting 0, so best stays null when nothing qualifies,
    // and the check after the loop stops the test before it is dereferenced.
    if (clear && area > best_area) best = &f, best_area = area, best_centre = c;
  }
  ASSERT_NE(best, nullptr);
  const auto& steel = vehicle.hull.table.materials.at(best->material.value).color;
  const sim::Vec2 at = app::view::to_screen(a.view, best_centre);
  const auto seen = rgb(*p, at.x, at.y);
  // The match is exact, so anything blended over this pixel would fail it.
  EXPECT_EQ(seen, (std::array<std::uint8_t, 3>{steel[0], steel[1], steel[2]}));
  EXPECT_EQ(vehicle.hull.table.materials.at(best->material.value).name, "steel");
  fs::remove(file);
}

TEST(AppWindow, SizeAndAPictureThatCannotBeWritten) {
  const fs::path small = temp_file("small.png");
  testing::internal::CaptureStdout();
  EXPECT_EQ(app::run(std::vector<std::string>{"--screenshot", small.string(), "--size", "1024x640"}, scenes::stage), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "screenshot saved to " + small.string() + "\n");
  const auto p = read_png(small);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 1024u);
  EXPECT_EQ(p->height, 640u);
  fs::remove(small);

  const fs::path jpg = temp_file("picture.jpg");
  testing::internal::CaptureStderr();
  // The failure must reach the caller as exit code 1 as well as on stderr, and leave no file
  // behind.
  EXPECT_EQ(app::run(std::vector<std::string>{"--screenshot", jpg.string()}, scenes::stage), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(err.starts_with("error: cannot save screenshot to " + jpg.string() + ": ")) << err;
  EXPECT_FALSE(fs::exists(jpg));
}
