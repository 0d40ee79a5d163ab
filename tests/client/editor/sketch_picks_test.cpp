// Picking sketch pieces under the pointer and the measure the Dimension
// tool proposes for its picks and the pointer.

#include <gtest/gtest.h>

#include "client/editor/editor_state.hpp"
#include "client/sketch/editing.hpp"
#include "sim/core/angles.hpp"

namespace client {
namespace sketch_picks_test {

using sim::Blueprint;
using sim::Measure;
using sim::PointRef;
using sim::Vec2;
using P = SketchPick;

// A slanted line 1 from (0, 0) to (2, 1), a level line 2, a plumb line 3,
// lines 4 and 5 crossing at (10, 0) along +x and +y, a full circle 6 and a
// partial arc 7.
Blueprint drawing() {
  Blueprint d("picks");
  d.lines = {{{0, 0}, {2, 1}, 1},     {{0, 5}, {3, 5}, 2},   {{6, 0}, {6, 3}, 3},
             {{10, 0}, {12, 0}, 4},   {{10, 0}, {10, 2}, 5}};
  d.arcs = {{{20, 0}, 1, 0, sim::two_pi, 6}, {{20, 5}, 1, 0, 1, 7}};
  return d;
}

TEST(SketchPicks, PointsBeforeTheOriginBeforePiecesBeforeTheAxis) {
  const EditorState e(drawing());
  struct Case {
    Vec2 at;
    std::optional<P> pick;
  };
  const std::vector<Case> cases{
      {{0.05, 0.01}, P::of_point(PointRef::start(1))},  // a line's end on the origin: the end wins
      {{10.05, 0.01}, P::of_point(PointRef::start(4))},  // shared corner: the line stored first
      {{21, 0}, P::arc(6)},                              // a full circle's rim is the arc
      {{20.05, 0}, P::of_point(PointRef::centre(6))},
      {{1.5, 5.05}, P::line(2)},
      {{15, 0.08}, P::axis()},
      {{15, 3}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(e.pick_sketch(c.at, 0.1), c.pick) << c.at.x << ", " << c.at.y;

  // The origin needs to be nearer than a piece's end by more than 1e-12.
  Blueprint off("off");
  off.lines = {{{0.08, 0}, {1, 0}, 1}};
  const EditorState o(off);
  EXPECT_EQ(o.pick_sketch({0.04, 0}, 0.1), P::of_point(PointRef::start(1)));
  EXPECT_EQ(o.pick_sketch({-0.01, 0}, 0.1), P::of_point(PointRef::origin()));
}

TEST(SketchPicks, ProposalsFollowThePicksAndThePointer) {
  const EditorState e(drawing());
  const Measure length{Measure::Length{1}};
  const Measure across{Measure::HorizontalDistance{PointRef::start(1), PointRef::end(1)}};
  const Measure up{Measure::VerticalDistance{PointRef::start(1), PointRef::end(1)}};
  const auto angle = [](bool fa, bool fb) { return Measure{Measure::Angle{4, 5, fa, fb}}; };
  struct Case {
    std::vector<P> picks;
    Vec2 at;
    std::optional<Measure> proposal;
  };
  const std::vector<Case> cases{
      {{P::line(1)}, {1, 3}, across},  {{P::line(1)}, {1, -1}, across}, {{P::line(1)}, {4, 0.5}, up},
      {{P::line(1)}, {4, 3}, length},  {{P::line(1)}, {4, -1}, length}, {{P::line(1)}, {1, 0.5}, length},
      {{P::line(2)}, {1, 9}, Measure{Measure::Length{2}}},
      {{P::arc(6)}, {0, 0}, Measure{Measure::Diameter{6}}},
      {{P::arc(7)}, {0, 0}, Measure{Measure::Radius{7}}},
      {{P::of_point(PointRef::start(3)), P::of_point(PointRef::end(3))}, {9, 1},
       Measure{Measure::Distance{PointRef::start(3), PointRef::end(3)}}},
      {{P::of_point(PointRef::end(2)), P::axis()}, {0, 0},
       Measure{Measure::PointLine{PointRef::end(2), sim::LineRef::x_axis()}}},
      {{P::line(4), P::line(5)}, {11, 1}, angle(false, false)},
      {{P::line(4), P::line(5)}, {9, -1}, angle(true, true)},
      {{P::line(4), P::line(5)}, {11, -1}, angle(false, true)},
      {{P::line(2), P::axis()}, {0, 0}, std::nullopt},
      {{P::line(1), P::line(2), P::line(3)}, {0, 0}, std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(e.propose_dimension(cases[i].picks, cases[i].at), cases[i].proposal) << "case " << i;
  // Parallel lines: the distance from the second's start to the first.
  Blueprint d = drawing();
  d.lines.push_back({{0, 7}, {3, 7}, 8});
  const EditorState two(d);
  EXPECT_EQ(two.propose_dimension(std::vector{P::line(2), P::line(8)}, {0, 0}),
            (Measure{Measure::PointLine{PointRef::start(8), sim::LineRef::line(2)}}));
}

}  // namespace sketch_picks_test
}  // namespace client
