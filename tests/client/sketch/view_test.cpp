// Dimension shapes: witness lines, dimension lines and arcs, arrowheads and
// where the value box goes, for each kind of measure.

#include <cmath>

#include <gtest/gtest.h>
#include <numbers>

#include "client/sketch/view.hpp"
#include "tests/client/sketch/sketch_fixtures.hpp"
#include "sim/core/angles.hpp"

namespace client::sketch {
namespace view_test {

using namespace sketch::test;

constexpr double px = 0.01;  // one screen point: 1 cm

struct Scene {
  std::vector<sim::StructLine> lines;
  std::vector<sim::StructArc> arcs;
  ScopePieces pieces() const { return {lines, arcs}; }
};

TEST(DimensionShapes, LinearDimensions) {
  const Scene s{{line({0, 0}, {2, 0}, 1), line({1, 1}, {1, 1}, 2), line({0, 1}, {2, 1}, 3)}, {}};
  // On the line itself: no witness lines, two arrows outwards, the label in the middle.
  const auto flat = view::dimension_shape(s.pieces(), {{Measure::Length{1}}, "2", {0, 0}}, px);
  ASSERT_TRUE(flat);
  ASSERT_EQ(flat->segments.size(), 1u);
  ASSERT_EQ(flat->arrows.size(), 2u);
  EXPECT_EQ(flat->arrows[0], (view::Arrow{{0, 0}, {-1, 0}}));
  EXPECT_EQ(flat->arrows[1], (view::Arrow{{2, 0}, {1, 0}}));
  EXPECT_EQ(flat->label_at, (Vec2{1, 0}));
  // Lifted 0.5 and slid past the end: two witness lines and a leader.
  const auto lifted = view::dimension_shape(s.pieces(), {{Measure::Length{1}}, "2", {1.5, 0.5}}, px);
  ASSERT_EQ(lifted->segments.size(), 4u);
  EXPECT_NEAR(lifted->segments[0].first.y, 0.03, 1e-12);
  EXPECT_NEAR(lifted->segments[0].second.y, 0.56, 1e-12);
  EXPECT_EQ(lifted->label_at, (Vec2{2.5, 0.5}));
  EXPECT_EQ(lifted->segments[3], (std::pair{Vec2{2, 0.5}, Vec2{2.5, 0.5}}));
  // A zero-length line: no arrows.
  EXPECT_TRUE(view::dimension_shape(s.pieces(), {{Measure::Length{2}}, "1", {}}, px)->arrows.empty());
  // A horizontal distance whose second point lies left of the first slides the other way.
  const auto back = view::dimension_shape(
      s.pieces(), {{Measure::HorizontalDistance{PointRef::end(3), PointRef::start(3)}}, "2", {0.5, 0}}, px);
  EXPECT_EQ(back->label_at, (Vec2{0.5, 1}));
  // Pieces gone: no shape.
  EXPECT_FALSE(view::dimension_shape(s.pieces(), {{Measure::Length{9}}, "2", {}}, px));
}

TEST(DimensionShapes, AnglesAndRadii) {
  const auto at_angle = [](double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    return Scene{{line({0, 0}, {1, 0}, 1), line({0, 0}, {std::cos(a), std::sin(a)}, 2)}, {}};
  };
  for (const auto& [degrees, pieces] : std::vector<std::pair<double, std::size_t>>{{90, 24}, {179, 48}, {15, 4}, {3, 4}}) {
    const Scene s = at_angle(degrees);
    const auto shape = view::dimension_shape(s.pieces(), {{Measure::Angle{1, 2, false, false}}, "", {0.5, 0}}, px);
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->polylines.size(), 1u);
    EXPECT_EQ(shape->polylines[0].size(), pieces + 1) << degrees;
  }
  // Parallel lines: only a label, at the midpoints' middle plus the offset.
  const Scene parallel{{line({0, 0}, {2, 0}, 1), line({0, 1}, {2, 1}, 2)}, {}};
  const auto flat = view::dimension_shape(parallel.pieces(), {{Measure::Angle{1, 2, false, false}}, "", {0.1, 0}}, px);
  ASSERT_TRUE(flat);
  EXPECT_TRUE(flat->segments.empty() && flat->arrows.empty() && flat->polylines.empty());
  EXPECT_EQ(flat->label_at, (Vec2{1.1, 0.5}));

  const Scene round{{}, {arc({0, 0}, 1, 0, sim::two_pi, 1), arc({5, 0}, 1, 0, sim::half_pi, 2)}};
  // A label dragged inside the circle still stands 24 points outside it.
  const auto inside = view::dimension_shape(round.pieces(), {{Measure::Radius{1}}, "", {0.1, 0}}, px);
  EXPECT_NEAR(inside->label_at.x, 1.24, 1e-12);
  // Outside a partial arc's span: the arc's middle direction.
  const auto middle = view::dimension_shape(round.pieces(), {{Measure::Diameter{2}}, "", {-2, 0}}, px);
  EXPECT_NEAR(middle->arrows.back().direction.x, std::cos((std::numbers::pi / 4.0)), 1e-12);
  EXPECT_EQ(middle->arrows.size(), 2u);
}

}  // namespace view_test
}  // namespace client::sketch
