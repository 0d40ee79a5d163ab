// The round icon painted into a recording painter: its size in its box,
// the fuse badge and the carrier's dots.
#include "client/rounds/icon.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "client/platform/recording_painter.hpp"

namespace ammo_icon_test {

using client::painter::Point;
using client::painter::Primitive;
using client::painter::RecordingPainter;
using client::painter::Shape;

std::vector<Primitive> painted(Point min, Point max, std::uint8_t body, std::uint8_t fuse) {
  RecordingPainter p;
  client::ammo::paint_icon(p, min, max, body, fuse);
  return p.primitives;
}

TEST(RoundIcon, SizeBadgeAndBox) {
  const std::vector<Primitive> icon = painted({0, 0}, {20, 20}, 1, 1);
  ASSERT_FALSE(icon.empty());
  const Primitive& body = icon.front();
  ASSERT_EQ(body.shape, Shape::FillConvex);
  const auto [left, right] = std::ranges::minmax(body.points, {}, &Point::x);
  const auto [top, bottom] = std::ranges::minmax(body.points, {}, &Point::y);
  EXPECT_NEAR(right.x - left.x, 8.4f, 1e-4f);
  EXPECT_NEAR(bottom.y - top.y, 18.0f, 1e-4f);
  // The badge: a red disc of radius 3.4 at (6.2, 6.6) from the centre, outlined.
  const auto badge = std::ranges::find_if(icon, [](const Primitive& x) {
    return x.shape == Shape::Disc && x.colour == client::painter::Rgba::opaque(255, 80, 70);
  });
  ASSERT_NE(badge, icon.end());
  EXPECT_NEAR(badge->radius, 3.4f, 1e-4f);
  EXPECT_NEAR(badge->points[0].x, 16.2f, 1e-4f);
  EXPECT_NEAR(badge->points[0].y, 16.6f, 1e-4f);
  // A box wider than tall paints the icon of its height at the same centre.
  EXPECT_EQ(painted({-10, 0}, {30, 20}, 1, 1), icon);
  // No fuse: no badge (no circle outlined in the badge's dark grey).
  for (const Primitive& x : painted({0, 0}, {20, 20}, 0, 0)) EXPECT_NE(x.shape, Shape::Circle);
}

TEST(RoundIcon, KindsAndFuses) {
  // The carrier's five dots keep a radius of 1 point in a small box.
  const std::vector<Primitive> small = painted({0, 0}, {8, 8}, 3, 0);
  EXPECT_EQ(std::ranges::count_if(small, [](const Primitive& x) { return x.shape == Shape::Disc; }), 5);
  for (const Primitive& x : small)
    if (x.shape == Shape::Disc) {
      EXPECT_EQ(x.radius, 1.0f);
    }
  // Each fuse paints a badge of its own; the timed one has two hands.
  std::vector<std::vector<Primitive>> fuses;
  for (std::uint8_t f = 1; f <= 4; ++f) fuses.push_back(painted({0, 0}, {20, 20}, 2, f));
  for (std::size_t a = 0; a < fuses.size(); ++a)
    for (std::size_t b = a + 1; b < fuses.size(); ++b) EXPECT_NE(fuses[a], fuses[b]);
  const std::size_t plain = painted({0, 0}, {20, 20}, 2, 1).size();
  EXPECT_EQ(fuses[2].size(), plain + 2);
  // The explosive's nose and star lie on the body.
  EXPECT_GT(painted({0, 0}, {20, 20}, 1, 0).size(), painted({0, 0}, {20, 20}, 0, 0).size());
}

}  // namespace ammo_icon_test
