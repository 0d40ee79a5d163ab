// The canvas tools in a real window: a hull drawn with the Line tool and
// painted, a placed part selected with its gizmo and size handles, and a
// resize held in the middle of its drag, each checked by its pixels. The
// input is scripted through the input layer of a headless shell (a real
// window's back end reads the pointer's buttons from the system, which a
// test cannot hold down); the pictures are the window's.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "client/app/app.hpp"
#include "client/app/command_line.hpp"
#include "client/platform/glfw_shell.hpp"
#include "client/platform/picture.hpp"
#include "client/workplace/script.hpp"
#include "tests/client/app/app_fixtures.hpp"

using namespace client;
using sim::Vec2;

namespace {

using Rgb = std::array<int, 3>;

Rgb colour_at(const picture::Picture& p, double x, double y) {
  const auto px = static_cast<std::size_t>(x), py = static_cast<std::size_t>(y);
  const std::size_t at = (py * p.width + px) * 4;
  return {p.rgba[at], p.rgba[at + 1], p.rgba[at + 2]};
}

bool near(const Rgb& a, const Rgb& b, int tolerance) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(a[k] - b[k]) > tolerance) return false;
  return true;
}

// Whether a pixel within `reach` points of (x, y) has the colour.
bool seen_near(const picture::Picture& p, Vec2 at, const Rgb& colour, int reach, int tolerance) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx)
      if (near(colour_at(p, at.x + dx, at.y + dy), colour, tolerance)) return true;
  return false;
}

struct Window {
  app_test::AppFrames frames;
  std::unique_ptr<GlfwShell> shell;

  Window() {
    app::Screenshot size;
    size.size = std::pair{1360.0f, 820.0f};
    auto opened = GlfwShell::open(command_line::window_values(size));
    if (opened) shell = std::move(*opened);
  }
  app::TavroselApp& a() { return *frames.app; }

  void run(std::string_view text) { frames.run(text); }
  // A few frames in the window, the pointer parked over the top bar, and
  // the last one's picture.
  picture::Picture picture() {
    glfwSetCursorPos(shell->window(), 5.0, 5.0);
    std::optional<picture::Picture> taken;
    for (int i = 0; i < 4; ++i) {
      if (i == 3) shell->take_picture([&](const picture::Picture& p) { taken = p; });
      shell->request_repaint();
      shell->frame([&](Shell& s) { a().ui(s); });
    }
    EXPECT_TRUE(taken.has_value());
    if (const char* dir = std::getenv("TAVROSEL_TEST_PICTURES"); dir && taken) {
      static int n = 0;
      (void)picture::write( std::filesystem::path(dir) / fmt::format("canvas-{}.png", n++), *taken);
    }
    return taken.value_or(picture::Picture{});
  }
  Vec2 screen(Vec2 world) { return workplace::to_screen(a().view, world); }
};

std::string drag(Vec2 a, Vec2 b) {
  return fmt::format("0 at {} {}\n1 press\n2 at {} {}\n3 release\n4 mods\n", a.x, a.y, b.x, b.y);
}

}  // namespace

TEST(CanvasWindow, AHullAPartWithItsGizmoAndAResizeInProgress) {
  Window w;
  ASSERT_TRUE(w.shell) << "no window";
  w.a().new_design();
  w.frames.frame();
  w.run("0 tool Line\n");
  const Vec2 corners[] = {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}};
  for (int i = 0; i < 4; ++i) w.run(drag(corners[i], corners[(i + 1) % 4]));
  w.run("0 tool Paint\n0 at 0.5 0.5\n1 press\n1 release\n2 mods\n3 tool Select\n3 at 0 -3\n");
  ASSERT_EQ(w.a().editor.compiled.painted_faces, 1u);

  // The drawn hull: its painted face in the material's colour, its lines light.
  {
    const picture::Picture p = w.picture();
    ASSERT_GT(p.width, 0u);
    const auto& steel = w.a().editor.compiled.vehicle.hull.table.materials.at(1).color;
    EXPECT_EQ(colour_at(p, w.screen({-1.2, 0.6}).x, w.screen({-1.2, 0.6}).y), (Rgb{steel[0], steel[1], steel[2]}));
    // (The design box's dashes lie over the lines: between them the lines show.)
    EXPECT_TRUE(seen_near(p, w.screen({-1.0, -1.0}), Rgb{225, 230, 238}, 7, 40));
    EXPECT_TRUE(seen_near(p, w.screen({2.0, 0.3}), Rgb{225, 230, 238}, 7, 40));
    // The centre of mass's cross, in amber.
    const Vec2 c = w.screen(*w.a().editor.compiled.centre);
    EXPECT_TRUE(seen_near(p, {c.x + 9, c.y}, Rgb{255, 200, 60}, 1, 40));
  }

  // A fuel tank placed by a click is selected: the gizmo's red and green
  // arrows, and its size handles.
  w.run("0 place tank\n0 at 1 0\n1 press\n1 release\n2 mods\n3 at 0 -3\n");
  ASSERT_EQ(w.a().editor.design.tanks.size(), 1u);
  ASSERT_EQ(w.a().editor.picked(), Picked::of(Picked::Kind::Tank, 0));
  const auto handles = w.a().editor.size_handles(w.a().view.ppm);
  ASSERT_TRUE(handles.has_value());
  const auto edge = std::ranges::find_if(handles->handles, [](const auto& h) { return h.first == SizeHandle::box(1, 0); });
  ASSERT_NE(edge, handles->handles.end());
  {
    const picture::Picture p = w.picture();
    const Vec2 o = w.screen({1.0, 0.0});
    EXPECT_TRUE(seen_near(p, {o.x + 30, o.y}, Rgb{235, 70, 70}, 1, 30));
    EXPECT_TRUE(seen_near(p, {o.x, o.y - 30}, Rgb{90, 210, 90}, 1, 30));
    const Vec2 h = w.screen(edge->second);
    EXPECT_EQ(colour_at(p, h.x, h.y), (Rgb{235, 235, 235}));
    EXPECT_FALSE(w.a().chips.empty());
  }

  // The edge handle dragged out by 0.5 m and held there.
  const Vec2 from = edge->second, to = edge->second + Vec2{0.5, 0.0};
  const Vec2 fs = w.screen(from), ts = w.screen(to);
  w.run(fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 move {} {}\n", fs.x, fs.y, (fs.x + ts.x) / 2, fs.y, ts.x,
                    ts.y));
  ASSERT_TRUE(w.a().editor.resize_drag.has_value());
  const double length = w.a().editor.design.tanks[0].length;
  EXPECT_NEAR(length, 1.4, 0.011);
  w.a().scene_pointer = to;
  w.a().scene_holds_drag = true;
  {
    const picture::Picture p = w.picture();
    ASSERT_TRUE(w.a().editor.resize_drag.has_value());
    EXPECT_EQ(w.a().editor.design.tanks[0].length, length);
    const auto now = w.a().editor.size_handles(w.a().view.ppm);
    ASSERT_TRUE(now.has_value());
    const auto grabbed =
        std::ranges::find_if(now->handles, [](const auto& h) { return h.first == SizeHandle::box(1, 0); });
    ASSERT_NE(grabbed, now->handles.end());
    const Vec2 h = w.screen(grabbed->second);
    EXPECT_EQ(colour_at(p, h.x, h.y), (Rgb{255, 235, 100}));  // the dragged handle is hot
    // The note's dark box beside the handle.
    const Rgb dark = colour_at(p, h.x + 60, h.y - 10);
    EXPECT_LT(dark[0] + dark[1] + dark[2], 60) << dark[0] << " " << dark[1] << " " << dark[2];
  }
  // Let go: one step, the tank as long as it was dragged.
  w.a().scene_holds_drag = false;
  w.a().scene_pointer.reset();
  const std::size_t steps = w.a().editor.undo_stack.size();
  w.run("0 release\n1 mods\n");
  EXPECT_FALSE(w.a().editor.resize_drag.has_value());
  EXPECT_EQ(w.a().editor.undo_stack.size(), steps + 1);
}
