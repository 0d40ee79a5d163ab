// A battle opens wide enough to show an enemy as far off as its guns fight
// from, on the small display and the usual one, whichever way it starts:
// the first career mission played alone, and a test drive. The player's
// own zoom from then on is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/platform/spots.hpp"
#include "net/client/client.hpp"
#include "net/client/session.hpp"
#include "sim/world/world.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/app/drive_steps.hpp"

namespace client::app {
namespace opening_zoom_app_test {

using Clock = std::chrono::steady_clock;

struct Frames : app_test::AppFrames {
  explicit Frames(Size size) : AppFrames(size) { spots::record(true); }
  ~Frames() { spots::record(false); }
};

constexpr app_test::AppFrames::Size sizes[] = {{1360, 820}, {1024, 640}};

// Whether a vehicle `reach` metres off the view's centre in any direction
// stands inside the rectangle at that zoom.
bool shows(ImVec2 min, ImVec2 max, double zoom, double reach) {
  const double half = std::min(max.x - min.x, max.y - min.y) / 2.0;
  return reach * zoom <= half;
}

// How far the farthest corner of the largest enemy (of team 1) lies from
// its centre: the room it takes beyond its distance.
double enemy_size(const sim::World& w) {
  double r = 0;
  for (const sim::Unit& u : w.units)
    if (u.team == 1)
      for (const sim::Vec2& c : u.vehicle.outline) r = std::max(r, std::hypot(c.x, c.y));
  EXPECT_GT(r, 0.0) << "no enemy";
  return r;
}

TEST(OpeningZoom, TheFirstMissionOpensOnTheScoutCarsRangeAndKeepsThePlayersZoom) {
  for (const auto size : sizes) {
    SCOPED_TRACE(fmt::format("{} x {}", size.width, size.height));
    Frames f(size);
    f.frame();
    f.click("Career");
    const auto field = spots::find("new career name");
    ASSERT_TRUE(field);
    f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 text Ace\n4 key Enter\n5 mods\n", field->centre().x,
                      field->centre().y));
    ASSERT_TRUE(f.app->career.current);
    for (int i = 0; i < 5 && f.app->career.choices.empty(); ++i) f.frame();
    ASSERT_NE(f.app->career.chosen_fit(), nullptr);
    f.click("Play alone");
    ASSERT_TRUE(f.app->mp.client) << f.app->career.message.value_or("");
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!(f.app->mp.view && spots::find("match view")) && Clock::now() < deadline) {
      f.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(f.app->mp.view) << "the match never showed";
    f.frame();
    const auto panel = spots::find("match view");
    ASSERT_TRUE(panel);
    // The first mission's scout car fires its 20 mm within 45 m.
    const double reach = 45.0 + enemy_size(*f.app->mp.view->world);
    const double opened = f.app->mp.zoom;
    EXPECT_TRUE(shows(panel->min, panel->max, opened, reach)) << opened;
    EXPECT_FALSE(shows(panel->min, panel->max, opened * 1.5, reach)) << opened << ": wider than it must be";

    // The wheel over the view zooms in, and the zoom the player chose stays.
    const ImVec2 c = panel->centre();
    f.run(fmt::format("0 move {} {}\n1 wheel 3\n", c.x, c.y));
    const double chosen = f.app->mp.zoom;
    EXPECT_GT(chosen, opened);
    for (int i = 0; i < 30; ++i) f.frame();
    EXPECT_EQ(f.app->mp.zoom, chosen);
  }
}

// The test drive's proving ground: the enemy casemate's crew fight at the
// middle skill's 65 m.
TEST(OpeningZoom, ATestDriveOpensOnTheEnemyCasematesRange) {
  for (const auto size : sizes) {
    SCOPED_TRACE(fmt::format("{} x {}", size.width, size.height));
    Frames f(size);
    f.frame();
    drive_steps::click_top_bar(f, "Drive");
    ASSERT_EQ(f.app->mode, Mode::Drive);
    f.frame();
    const Rect& r = f.app->canvas_rect;
    ASSERT_TRUE(f.app->drive);
    const double reach = 65.0 + enemy_size(*f.app->drive->world);
    const double opened = f.app->view.ppm;
    EXPECT_TRUE(shows({r.x0, r.y0}, {r.x1, r.y1}, opened, reach)) << opened;
    EXPECT_FALSE(shows({r.x0, r.y0}, {r.x1, r.y1}, opened * 1.5, reach)) << opened;
    // Zoomed in and driven on, the drive keeps the player's zoom.
    const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
    f.run(fmt::format("0 move {} {}\n1 wheel 2\n", cx, cy));
    const double chosen = f.app->view.ppm;
    EXPECT_GT(chosen, opened);
    for (int i = 0; i < 30; ++i) f.frame();
    EXPECT_EQ(f.app->view.ppm, chosen);
  }
}

}  // namespace opening_zoom_app_test
}  // namespace client::app
