// Positions and current values of sketch references, and pruning.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "client/sketch/sketch.hpp"
#include "client/sketch/topology.hpp"
#include "sim/core/json.hpp"
#include "tests/client/sketch/sketch_fixtures.hpp"

namespace client::sketch {
namespace {

using namespace test;
using std::numbers::pi;

TEST(SketchReferences, PositionsOfPoints) {
  const std::vector<sim::StructLine> lines{line({0, 0}, {3, 4}, 1)};
  const std::vector<sim::StructArc> arcs{arc({5, 0}, 2, 0, 2 * pi, 2), arc({0, 5}, 1, 0, 6.28318530, 3)};
  const ScopePieces s{lines, arcs};
  EXPECT_EQ(point_pos(s, PointRef::origin()), (Vec2{0, 0}));
  EXPECT_EQ(point_pos(s, PointRef::end(1)), (Vec2{3, 4}));
  EXPECT_FALSE(point_pos(s, PointRef::centre(1)));
  EXPECT_FALSE(point_pos(s, PointRef::start(0)));
  // The end of a full circle lies on its start.
  const auto start = point_pos(s, PointRef::start(2)), end = point_pos(s, PointRef::end(2));
  ASSERT_TRUE(start && end);
  EXPECT_NEAR(sim::geom::length(*start - *end), 0.0, 1e-12);
  EXPECT_EQ(point_pos(s, PointRef::centre(2)), (Vec2{5, 0}));
  // Just under the threshold an arc still has ends.
  EXPECT_TRUE(point_valid(s, PointRef::end(3)));
  EXPECT_FALSE(point_valid(s, PointRef::end(2)));
  EXPECT_EQ(line_pos(s, LineRef::y_axis())->second, (Vec2{0, 1}));
  EXPECT_FALSE(line_pos(s, LineRef::line(2)));
}

TEST(SketchReferences, CurrentValuesOfMeasures) {
  const std::vector<sim::StructLine> lines{line({0, 0}, {3, 4}, 1), line({5, 1}, {2, 1}, 2), line({6, 0}, {9, 4}, 5),
                                           line({1, 1}, {1, 1}, 6)};
  const std::vector<sim::StructArc> arcs{arc({5, 0}, 2, 0, 1.5, 3), arc({-5, 0}, 0.5, 0, 7, 4)};
  const ScopePieces s{lines, arcs};
  struct Case {
    Measure m;
    double value;
  };
  const Case cases[] = {
      {{Measure::Length{1}}, 5.0},
      {{Measure::Distance{PointRef::start(1), PointRef::start(2)}}, std::sqrt(26.0)},
      {{Measure::HorizontalDistance{PointRef::start(2), PointRef::end(2)}}, 3.0},
      {{Measure::VerticalDistance{PointRef::end(2), PointRef::end(1)}}, 3.0},
      {{Measure::PointLine{PointRef::end(2), LineRef::x_axis()}}, 1.0},
      {{Measure::PointLine{PointRef::end(1), LineRef::line(1)}}, 0.0},  // its own end
      {{Measure::Angle{1, 5, false, false}}, 0.0},                      // parallel, same way
      {{Measure::Angle{1, 5, true, false}}, pi},                        // opposite
      {{Measure::Angle{1, 2, false, false}}, pi - std::atan2(4.0, 3.0)},
      {{Measure::Radius{3}}, 2.0},
      {{Measure::Diameter{4}}, 1.0},
  };
  for (const Case& c : cases) {
    const auto v = measure(s, c.m);
    ASSERT_TRUE(v) << sim::json::to_string(c.m);
    EXPECT_NEAR(*v, c.value, 1e-12) << sim::json::to_string(c.m);
  }
  // Coincident points measure 1e-12 m, the regularised length.
  EXPECT_EQ(measure(s, {Measure::Length{6}}), 1e-12);
  EXPECT_FALSE(measure(s, {Measure::Length{3}}));
  EXPECT_FALSE(measure(s, {Measure::Radius{1}}));
}

TEST(SketchReferences, PruningKeepsTheFirstOfEachAndDropsWhatNamesNothing) {
  const std::vector<sim::StructLine> lines{line({0, 0}, {1, 0}, 1), line({1, 0}, {1, 1}, 2)};
  sim::Sketch sk;
  sk.constraints.push_back({Constraint::OnLine{PointRef::start(1), LineRef::line(1)}});
  sk.constraints.push_back({Constraint::OnLine{PointRef::start(1), LineRef::x_axis()}});
  sk.constraints.push_back({Constraint::Vertical{PointRef::start(2), PointRef::end(2)}});
  sk.constraints.push_back({Constraint::Vertical{PointRef::start(2), PointRef::end(3)}});  // a deleted line
  sk.dimensions.push_back(dimension({Measure::PointLine{PointRef::end(1), LineRef::line(1)}}, "0"));
  sk.dimensions.push_back(dimension({Measure::Length{2}}, "1"));
  sk.dimensions.push_back(dimension({Measure::Length{2}}, "2"));
  prune({lines, {}}, sk);
  ASSERT_EQ(sk.constraints.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<Constraint::OnLine>(sk.constraints[0].value));
  EXPECT_TRUE(std::holds_alternative<Constraint::Vertical>(sk.constraints[1].value));
  ASSERT_EQ(sk.dimensions.size(), 2u);
  EXPECT_EQ(sk.dimensions[1].value, "1");
}

// An arc rebuilt on moved ends lands its ends there and keeps its bulge:
// its radius scales with the chord and its sweep stays.
TEST(StretchArc, EndsLandOnTheNewPoints) {
  struct Case {
    const char* what;
    sim::StructArc arc;
    Vec2 new_start, new_end;
    Vec2 centre;
    double radius;
  };
  const Case cases[] = {
      {"scaled about the centre", arc({0, 0}, 1, 0, pi / 2, 1), {2, 0}, {0, 2}, {0, 0}, 2},
      {"turned a quarter", arc({0, 0}, 1, 0, pi / 2, 1), {0, 1}, {-1, 0}, {0, 0}, 1},
      {"moved along", arc({1, 1}, 1, 0, pi, 1), {3, 0}, {1, 0}, {2, 0}, 1},
      {"half turned", arc({1, 1}, 1, 0, pi, 1), {0, 1}, {2, 1}, {1, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const sim::StructArc out = stretch_arc(c.arc, c.new_start, c.new_end);
    EXPECT_NEAR(sim::geom::length(out.center - c.centre), 0.0, 1e-12);
    EXPECT_NEAR(out.radius, c.radius, 1e-12);
    EXPECT_NEAR(sim::geom::length(arc_start(out) - c.new_start), 0.0, 1e-12);
    EXPECT_NEAR(sim::geom::length(arc_end(out) - c.new_end), 0.0, 1e-12);
    EXPECT_EQ(out.sweep, c.arc.sweep);
    EXPECT_EQ(out.id, c.arc.id);
  }
  // Both ends on one point: the arc shrinks to that point.
  const sim::StructArc point = stretch_arc(arc({1, 1}, 1, 0, pi, 1), {4, 4}, {4, 4});
  EXPECT_EQ(point.center, (Vec2{4, 4}));
  EXPECT_EQ(point.radius, 0.0);
}

// A full circle, or an arc of no sweep, has no chord to turn about: it is
// moved by the new start less its start, its start angle brought into
// (-π, π], and the new end is not looked at.
TEST(StretchArc, EndsThatMeetOnlyMove) {
  for (const sim::StructArc& a : {arc({1, 2}, 1, 7.0, 2 * pi, 3), arc({1, 2}, 0.5, -4.0, 0.0, 4)}) {
    const Vec2 by{3, -1};
    const sim::StructArc out = stretch_arc(a, arc_start(a) + by, {9, 9});
    EXPECT_NEAR(sim::geom::length(out.center - (a.center + by)), 0.0, 1e-12);
    EXPECT_NEAR(out.start, std::remainder(a.start, 2 * pi), 1e-12);
    EXPECT_GT(out.start, -pi);
    EXPECT_LE(out.start, pi);
    EXPECT_EQ(out.radius, a.radius);
    EXPECT_EQ(out.sweep, a.sweep);
  }
}

}  // namespace
}  // namespace client::sketch
