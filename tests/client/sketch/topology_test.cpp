// The sketch's unknowns: welding piece ends into points, the numbering, the
// values and the lookups of points, lines and circles.

#include <gtest/gtest.h>

#include "client/sketch/topology.hpp"
#include "tests/client/sketch/sketch_fixtures.hpp"
#include "sim/core/angles.hpp"

namespace client::sketch {
namespace {

using namespace test;

Topology of(const std::vector<sim::StructLine>& lines, const std::vector<sim::StructArc>& arcs,
            const sim::Sketch& sketch = {}) {
  return Topology::build({lines, arcs}, sketch);
}

TEST(SketchTopology, EndsWithinATenthOfAMillimetreWeld) {
  struct Case {
    double gap;
    bool welded;
  };
  for (const Case c : {Case{0.00009, true}, Case{0.0001, true}, Case{0.00011, false}}) {
    const std::vector<sim::StructLine> lines{line({-1, 0}, {0, 0}, 1), line({c.gap, 0}, {1, 0}, 2)};
    const Topology t = of(lines, {});
    EXPECT_EQ(t.line_ends[0][1] == t.line_ends[1][0], c.welded) << c.gap;
    EXPECT_EQ(t.point_count(), c.welded ? 3u : 4u);
    EXPECT_EQ(t.count, 2 * t.point_count());
  }
  // A line shorter than the weld distance is one point.
  const Topology short_line = of({line({0, 0}, {0.00005, 0}, 1)}, {});
  EXPECT_EQ(short_line.point_count(), 1u);
  EXPECT_EQ(short_line.owners(0).size(), 2u);
}

TEST(SketchTopology, TheFirstPointInScanOrderWinsAndPointsNeverMove) {
  // The new end lies 0.09 mm from a point in the column to its left and
  // 0.04 mm from one in its own column: the left column is searched first.
  const std::vector<sim::StructLine> lines{line({0.00012, 0}, {0.00012, 1}, 1), line({0.00025, 0}, {0.00025, -1}, 2),
                                           line({0.00021, 0}, {5, 5}, 3)};
  const Topology t = of(lines, {});
  EXPECT_EQ(t.line_ends[2][0], t.line_ends[0][0]);
  EXPECT_NE(t.line_ends[2][0], t.line_ends[1][0]);

  // Ends at 0, 0.08 and 0.16 mm: the third is compared with the first end's
  // position and starts a point of its own.
  const std::vector<sim::StructLine> run{line({0, 0}, {0, 1}, 1), line({0.00008, 0}, {0, -1}, 2),
                                         line({0.00016, 0}, {1, -1}, 3)};
  const Topology r = of(run, {});
  EXPECT_EQ(r.line_ends[0][0], r.line_ends[1][0]);
  EXPECT_NE(r.line_ends[2][0], r.line_ends[0][0]);
  const std::vector<double> v = r.values({run, {}});
  EXPECT_EQ(v[2 * r.line_ends[1][0]], 0.0);  // the shared point sits at the first end
}

TEST(SketchTopology, FullCirclesHaveNoEnds) {
  const std::vector<sim::StructArc> arcs{arc({0, 0}, 1.0, 0.0, sim::whole_circle_from, 1),
                                         arc({5, 0}, 1.0, 0.0, 6.2831853, 2)};
  sim::Sketch named;
  named.dimensions.push_back(dimension({Measure::Radius{1}}, "1"));
  named.dimensions.push_back(dimension({Measure::Radius{2}}, "1"));
  const Topology t = of({}, arcs, named);
  EXPECT_FALSE(t.arc_ends[0]);
  ASSERT_TRUE(t.arc_ends[1]);
  EXPECT_EQ((*t.arc_ends[1])[0], (*t.arc_ends[1])[1]);  // just under a turn: its end welds to its start
  EXPECT_FALSE(t.point(PointRef::start(1)));
  EXPECT_TRUE(t.point(PointRef::start(2)));
  // A dimension names both arcs: centres for both, a radius for the circle.
  EXPECT_EQ(t.centre[0], 2u);
  EXPECT_EQ(t.radius[0], 4u);
  EXPECT_EQ(t.centre[1], 5u);
  EXPECT_FALSE(t.radius[1]);
  EXPECT_EQ(t.count, 7u);
  const std::vector<double> v = t.values({{}, arcs});
  EXPECT_EQ(v[2], 0.0);
  EXPECT_EQ(v[4], 1.0);
  EXPECT_EQ(v[5], 5.0);
  const auto circle = t.circle(1);
  ASSERT_TRUE(circle);
  EXPECT_FALSE(circle->through);
  EXPECT_TRUE(t.circle(2)->through);
  EXPECT_DOUBLE_EQ(circle_radius_now(t, 2, v), 1.0);
}

TEST(SketchTopology, LookupsThatDoNotResolve) {
  const std::vector<sim::StructLine> lines{line({0, 0}, {1, 0}, 7), line({0, 1}, {1, 1}, 9)};
  const std::vector<sim::StructArc> arcs{arc({3, 0}, 1.0, 0.0, 1.0, 9), arc({6, 0}, 1.0, 0.0, 1.0, 8)};
  const Topology t = of(lines, arcs);  // the sketch names no arc
  EXPECT_FALSE(t.point(PointRef::centre(8)));  // not named
  EXPECT_FALSE(t.point(PointRef::centre(7)));  // a line
  EXPECT_FALSE(t.point(PointRef::start(0)));
  EXPECT_FALSE(t.line(LineRef::line(8)));
  EXPECT_FALSE(t.circle(8));
  EXPECT_FALSE(t.ends(0));
  EXPECT_EQ(t.point(PointRef::origin())->at(0), Slot::fixed(0.0));
  EXPECT_EQ(t.line(LineRef::y_axis())->at(3), Slot::fixed(1.0));
  // Id 9 is held by a line and an arc: the line's.
  EXPECT_EQ(t.piece(9), (Piece{Piece::Kind::Line, 1}));
  EXPECT_EQ(t.piece(8), (Piece{Piece::Kind::Arc, 1}));
  const auto l = t.line(LineRef::line(9));
  ASSERT_TRUE(l);
  EXPECT_EQ((*l)[0], Slot::unknown(2 * t.line_ends[1][0]));
}

TEST(SketchTopology, AnEmptyScope) {
  const Topology t = of({}, {});
  EXPECT_EQ(t.count, 0u);
  EXPECT_EQ(t.point_count(), 0u);
  EXPECT_TRUE(t.values({{}, {}}).empty());
  EXPECT_THROW((void)t.values({std::vector<sim::StructLine>{line({0, 0}, {1, 0}, 1)}, {}}), sim::Panic);
}

}  // namespace
}  // namespace client::sketch
