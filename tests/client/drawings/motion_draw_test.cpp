// A mount's motion handles: where they stand, which the pointer picks, the
// arc's radius and the angle label.
#include "client/drawings/motion_draw.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "client/editor/editor_state.hpp"
#include "client/editor/samples.hpp"
#include "client/platform/recording_painter.hpp"

namespace client::motion_draw_test {

using draw::ScreenMap;
using motion_draw::MotionRange;
using painter::RecordingPainter;
using sim::Vec2;

constexpr double pi = std::numbers::pi;

struct MotionDraw : ::testing::Test {
  EditorState e{blueprint(sim::StockDesign::LightTank)};
  const ScreenMap map{{400, 300}, 100};
  void SetUp() override {
    ASSERT_FALSE(e.design.mounts.empty());
    ASSERT_FALSE(e.compiled.vehicle.mounts.empty());
  }
  Vec2 world(draw::Point s) const { return {(s.x - map.origin.x) / map.scale, -(s.y - map.origin.y) / map.scale}; }
  // The point a points from end 0 and b from end 1, on one side of them.
  Vec2 between(const std::array<Vec2, 2>& ends, double a, double b) const {
    const draw::Point e0 = map.to_screen(ends[0]), e1 = map.to_screen(ends[1]);
    const double dx = e1.x - e0.x, dy = e1.y - e0.y, c = std::hypot(dx, dy);
    const double x = (a * a - b * b + c * c) / (2 * c), y = std::sqrt(a * a - x * x);
    const double ux = dx / c, uy = dy / c;
    return world({static_cast<float>(e0.x + ux * x - uy * y), static_cast<float>(e0.y + uy * x + ux * y)});
  }
};

// A mount that turns all round shows both handles, together half a turn
// from rest; a mount that is not there has none.
TEST_F(MotionDraw, AFullTurnPutsBothHandlesHalfATurnFromRest) {
  const auto ends = motion_draw::handles(e, 0, {pi, pi});
  ASSERT_TRUE(ends.has_value());
  const sim::Mount& m = e.design.mounts[0];
  const double r = motion_draw::arc_radius(e, 0);
  for (const Vec2& end : *ends) {
    EXPECT_NEAR(end.x, m.pivot.x - r * std::cos(m.rest_angle), 1e-12);
    EXPECT_NEAR(end.y, m.pivot.y - r * std::sin(m.rest_angle), 1e-12);
  }
  EXPECT_EQ(motion_draw::handle_at(e, map, 0, {pi, pi}, (*ends)[0]), std::optional<std::uint8_t>{1});
  EXPECT_FALSE(motion_draw::handle_at(e, map, 0, {pi, pi}, m.pivot).has_value());
  EXPECT_FALSE(motion_draw::handles(e, e.design.mounts.size(), {0.1, 0.1}).has_value());
}

TEST_F(MotionDraw, ANilRangePutsBothHandlesOnTheRestAngleAndPicksEndOne) {
  const auto ends = motion_draw::handles(e, 0, {0, 0});
  ASSERT_TRUE(ends.has_value());
  EXPECT_NEAR((*ends)[0].x, (*ends)[1].x, 1e-12);
  EXPECT_NEAR((*ends)[0].y, (*ends)[1].y, 1e-12);
  const sim::Mount& m = e.design.mounts[0];
  const double r = motion_draw::arc_radius(e, 0);
  EXPECT_NEAR((*ends)[0].x, m.pivot.x + r * std::cos(m.rest_angle), 1e-12);
  EXPECT_EQ(motion_draw::handle_at(e, map, 0, {0, 0}, (*ends)[0]), std::optional<std::uint8_t>{1});
}

TEST_F(MotionDraw, EndZeroClockwiseEndOneCounterClockwise) {
  const auto ends = motion_draw::handles(e, 0, {0.5, 0.25});
  ASSERT_TRUE(ends.has_value());
  const sim::Mount& m = e.design.mounts[0];
  const double r = motion_draw::arc_radius(e, 0);
  EXPECT_NEAR((*ends)[0].y, m.pivot.y + r * std::sin(m.rest_angle - 0.5), 1e-12);
  EXPECT_NEAR((*ends)[1].y, m.pivot.y + r * std::sin(m.rest_angle + 0.25), 1e-12);
}

// (An exact tie is the nil range's, above.)
TEST_F(MotionDraw, TheNearerHandleWithinElevenPointsWins) {
  // Ends 15 points apart on the arc.
  const double r = motion_draw::arc_radius(e, 0) * map.scale;
  const double turn = 2 * std::asin(15 / (2 * r));
  const MotionRange range{turn, 0};
  const auto ends = motion_draw::handles(e, 0, range);
  ASSERT_TRUE(ends.has_value());
  EXPECT_EQ(motion_draw::handle_at(e, map, 0, range, between(*ends, 10.99, 12)), std::optional<std::uint8_t>{0});
  EXPECT_EQ(motion_draw::handle_at(e, map, 0, range, between(*ends, 12, 10.99)), std::optional<std::uint8_t>{1});
  EXPECT_FALSE(motion_draw::handle_at(e, map, 0, range, between(*ends, 11.5, 12)).has_value());
}

TEST_F(MotionDraw, TheArcClearsTheRotorOrIsNearlyHalfAMetreWithout) {
  const double r = motion_draw::arc_radius(e, 0);
  EXPECT_GE(r, 1.08 * 0.3 + 0.15 - 1e-12);
  // A turret with nothing on it: no rotor outline at all.
  sim::Blueprint bare = e.design;
  for (sim::Turret& t : bare.turrets) t = sim::Turret{};
  e.design = bare;
  EXPECT_DOUBLE_EQ(motion_draw::arc_radius(e, 0), 0.474);
}

// Whole degrees, which a player reads at a glance: a dragged handle's
// room of 117.85677002253885° is labelled 118°.
TEST(MotionDrawLabel, DegreesBesideTheHandle) {
  const struct {
    double radians;
    const char* text;
  } cases[] = {{pi, "180°"},
               {pi / 4, "45°"},
               {0.7854, "45°"},
               {117.85677002253885 / 180 * pi, "118°"},
               {0.014274767732526901 / 180 * pi, "0°"},
               {0.0, "0°"}};
  for (const auto& c : cases) {
    RecordingPainter p;
    motion_draw::angle_label(p, {{0, 0}, 100}, {1, 1}, c.radians);
    EXPECT_EQ(p.texts(), std::vector<std::string>{c.text}) << c.radians;
    const painter::Primitive& text = *p.of(painter::Shape::Text).front();
    EXPECT_EQ(text.colour, (painter::Rgba{120, 200, 255, 255}));
  }
}

}  // namespace client::motion_draw_test
