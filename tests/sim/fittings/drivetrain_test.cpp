/*
 * Checks engines and tracks: the outline worked out from a few design numbers, the order in which
 * validation reports faults, and the JSON form. Outline corners are compared one by one, so their
 * order counts as well as the shape.
 */
#include "sim/fittings/drivetrain.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "sim/core/json.hpp"
#include "sim/core/angles.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {

double dist(Vec2 a, Vec2 b) { return geom::length(a - b); }

TEST(EngineOutline, BlockGrowsWithPower) {
  // A power that is zero, negative or not a number gives the smallest block, 0.8 by 0.5 m. The
  // areas are 0.4, 1.0 and 2.2 m² at 0, 100 and 300 kW, with sides in the ratio 1.6 to 1.
  struct Case {
    double power, length, width;
  } cases[] = {{0.0, 0.8, 0.5}, {-5.0, 0.8, 0.5}, {nan, 0.8, 0.5}, {100000.0, 1.2649, 0.7906}, {300000.0, 1.8762, 1.1726}};
  for (const Case& c : cases) {
    const auto o = Engine{"e", {}, 0.0, c.power}.outline();
    EXPECT_NEAR(dist(o[0], o[1]), c.length, 1e-4) << c.power;
    EXPECT_NEAR(dist(o[1], o[2]), c.width, 1e-4) << c.power;
  }
  // Corner 0 starts at (-0.6325, -0.3953) from the centre; a quarter turn makes that (0.3953,
  // -0.6325), and the centre adds 1 to x.
  const auto turned = Engine{"e", {1.0, 0.0}, sim::half_pi, 100000.0}.outline();
  EXPECT_NEAR(turned[0].x, 1.3953, 1e-4);
  EXPECT_NEAR(turned[0].y, -0.6325, 1e-4);
  EXPECT_NEAR(turned[1].x, 1.3953, 1e-4);
  EXPECT_NEAR(turned[1].y, 0.6325, 1e-4);
}

TEST(EngineValidate, PowerBeforePosition) {
  // The first engine has both faults, and the power is the one reported.
  const std::pair<Engine, std::string> cases[] = {
      {{"e", {nan, 0.0}, 0.0, 0.0}, "engine power must be a positive number"},
      {{"e", {}, 0.0, inf}, "engine power must be a positive number"},
      {{"e", {}, inf, 300000.0}, "engine position is not a number"},
      {{"e", {}, 0.0, 300000.0}, ""},
  };
  for (const auto& [e, sentence] : cases) {
    const auto r = e.validate();
    EXPECT_EQ(r ? std::string() : r.error(), sentence);
  }
}

TEST(TrackOutline, RectangleAlongTheRun) {
  // The first two corners lie to the right of the run from a to b, half the width away.
  const auto o = Track{{0.0, 0.0}, {0.0, 2.0}, 0.4}.outline();
  const Vec2 want[] = {{0.2, 0.0}, {0.2, 2.0}, {-0.2, 2.0}, {-0.2, 0.0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(o[i].x, want[i].x, 1e-12);
    EXPECT_NEAR(o[i].y, want[i].y, 1e-12);
  }
  // A track of no length has no direction of its own, so it is laid out as if it ran along +x, and
  // the corners coincide in pairs.
  const auto point = Track{{1.0, 1.0}, {1.0, 1.0}, 0.4}.outline();
  EXPECT_EQ(point[0], (Vec2{1.0, 0.8}));
  EXPECT_EQ(point[1], (Vec2{1.0, 0.8}));
  EXPECT_EQ(point[2], (Vec2{1.0, 1.2}));
  EXPECT_EQ(point[3], (Vec2{1.0, 1.2}));
}

TEST(TrackValidate, GeometryThenLengthThenWidth) {
  // The limits themselves pass, and a track with two faults reports the earlier check.
  const std::pair<Track, std::string> cases[] = {
      {{{0, 0}, {0.2, 0}, 0.05}, ""},
      {{{0, 0}, {0.19, 0}, 0.01}, "a track must be at least 200 mm long"},
      {{{0, 0}, {1, 0}, 0.049}, "a track must be at least 50 mm wide"},
      {{{0, nan}, {1, 0}, 0.049}, "track geometry is not a number"},
  };
  for (const auto& [t, sentence] : cases) {
    const auto r = t.validate();
    EXPECT_EQ(r ? std::string() : r.error(), sentence);
  }
}

TEST(DrivetrainJson, EveryKeyRequired) {
  const Engine e{"V8", {1.0, 0.5}, 0.0, 300000.0};
  EXPECT_EQ(json::to_string(e), R"({"name":"V8","pos":{"x":1.0,"y":0.5},"angle":0.0,"power":300000.0})");
  EXPECT_EQ(json::from_str<Engine>(json::to_string(e)), e);
  // A plain array is read too, with values in the order of the written keys.
  EXPECT_EQ(json::from_str<Engine>(R"(["V8",{"x":1,"y":0.5},0,300000])"), e);
  EXPECT_NE(json::from_str<Engine>(R"({"name":"V8","pos":{"x":1,"y":0.5},"angle":0})").error().find("missing field `power`"),
            std::string::npos);
  const Track t{{0, 0}, {1, 0}, 0.4};
  EXPECT_EQ(json::to_string(t), R"({"a":{"x":0.0,"y":0.0},"b":{"x":1.0,"y":0.0},"width":0.4})");
  EXPECT_NE(json::from_str<Track>(R"({"a":{"x":0,"y":0},"b":{"x":1,"y":0}})").error().find("missing field `width`"),
            std::string::npos);
}

}  // namespace
}  // namespace sim
