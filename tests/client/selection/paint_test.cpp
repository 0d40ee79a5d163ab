// The selection's repair, its plan, carrying paint over, and the sketch's references.

#include <gtest/gtest.h>

#include "client/editor/editor_state.hpp"
#include "client/selection/paint.hpp"
#include "client/selection/plan.hpp"
#include "client/sketch/sketch.hpp"
#include "tests/client/editor/editor_fixtures.hpp"
#include "sim/core/angles.hpp"

namespace client {
namespace {

using sim::Blueprint;
using sim::Vec2;

// The repair works in place on the editor's selection and judges each entry by index against the
// scope the selection names, so a stale index must never reach code that looks it up.
TEST(Selection, RepairDropsWhatIsGone) {
  EditorState e(test::square());
  // Line indices 1 and 3 exist in the four-walled square, while 4 is one past the end; with no
  // arcs or engines in the design, even index 0 is out of range for those.
  e.selection = Selection{Scope::hull(), {{5.0, 5.0}}, {1, 3, 4}, {0}, {{SelPart::Kind::Engine, 0}}};
  e.fix_armour_selection();
  EXPECT_EQ(e.selection.lines, (std::vector<std::size_t>{1, 3}));
  EXPECT_TRUE(e.selection.arcs.empty());
  EXPECT_TRUE(e.selection.parts.empty());
  EXPECT_EQ(e.selection.nodes.size(), 1u);  // nodes are left alone
  e.selection = Selection{Scope::of_turret(3), {}, {0}, {}, {}};
  e.fix_armour_selection();
  EXPECT_TRUE(e.selection.empty());
  EXPECT_TRUE(e.selection.scope.is_hull());
}

TEST(Selection, PlanWithSymmetry) {
  Blueprint d("plan");
  d.lines = {{{0, 1}, {1, 1}, 0}, {{0, -1}, {1, -1}, 0}};
  EditorState e(d);
  e.symmetry = true;
  // At 0.5 mm off the centre line the node still counts as beside it, so the plan holds two
  // points: the node and its mirrored partner.
  e.selection = Selection{Scope::hull(), {{1.0, 0.0005}}, {}, {}, {}};
  auto plan = e.selection_plan();
  ASSERT_TRUE(plan);
  EXPECT_FALSE(plan->touches_axis);
  ASSERT_EQ(plan->points.size(), 2u);
  EXPECT_EQ(plan->points[1].second, Motion::Mirrored);
  // At 0.4 mm the node counts as on the axis, which puts the limit between the two values. The
  // plan is worked out afresh from the selection on each call.
  e.selection.nodes = {{1.0, 0.0004}};
  EXPECT_TRUE(e.selection_plan()->touches_axis);
  // A line and its mirror image: both halves of a pair, so it only slides.
  e.selection = Selection{Scope::hull(), {}, {0, 1}, {}, {}};
  // Both lines lie 1 m from the axis, so here the flag comes from the selection being its own
  // mirror image, not from closeness.
  EXPECT_TRUE(e.selection_plan()->touches_axis);
  e.symmetry = false;
  EXPECT_FALSE(e.selection_plan()->touches_axis);
  // The selection is still the hull's while the editor's scope names a turret, and no plan is
  // given.
  e.scope = Scope::of_turret(0);
  EXPECT_FALSE(e.selection_plan());
}

TEST(TransferPaint, ANewLineAcrossAFaceLeavesBothHalvesPainted) {
  const Blueprint before = test::square();
  const sim::Hull old = sim::blueprint::compile_shape(before.lines, before.arcs, before.paints, before.materials.materials);
  std::vector<sim::StructLine> lines = before.lines;
  // The cut at x = 0.5 splits the one painted face in two, but only one half holds the old mark;
  // the other needs a new mark, placed beyond x = 0.5 in the old face's material.
  lines.push_back({{0.5, -1}, {0.5, 1}, 0});
  const auto marks = select::transfer_paint(select::sources_of(old), lines, {}, before.paints);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0], before.paints[0]);  // the old mark still fits its half
  EXPECT_EQ(marks[1].material, test::steel);
  EXPECT_GT(marks[1].at.x, 0.5);
  // Without sources nothing covers the faces, so the old marks passed in do not survive on their
  // own.
  EXPECT_TRUE(select::transfer_paint({}, lines, {}, before.paints).empty());
}

TEST(TransferPaint, PaintedSourcesWinEqualCover) {
  // Two sources over one face: one unpainted, one painted, equal areas.
  const std::vector<sim::StructLine> lines{{{0, 0}, {1, 0}, 0}, {{1, 0}, {1, 1}, 0}, {{1, 1}, {0, 1}, 0}, {{0, 1}, {0, 0}, 0}};
  const sim::Quad q{Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}};
  // The unpainted source comes first, so a tie settled by order alone would leave the face bare.
  // With no old marks to reuse, the new one lands at the middle of the unit square.
  const std::vector<select::Source> sources{{{q}, sim::MaterialId{0}, 1}, {{q}, sim::MaterialId{3}, 0}};
  const auto marks = select::transfer_paint(sources, lines, {}, {});
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].material, sim::MaterialId{3});
  EXPECT_EQ(marks[0].at, (Vec2{0.5, 0.5}));
}

TEST(SketchPrune, InvalidAndRepeatedItemsGo) {
  const std::vector<sim::StructLine> lines{{{0, 0}, {1, 0}, 1}, {{1, 0}, {1, 1}, 2}};
  // Arc 4 stops about 7e-9 rad short of a full turn, which is enough for it to keep its ends.
  const std::vector<sim::StructArc> arcs{{{0, 0}, 1.0, 0.0, sim::two_pi, 3}, {{0, 0}, 1.0, 0.0, 6.28318530, 4}};
  const sketch::ScopePieces s{lines, arcs};
  using sim::Constraint;
  using sim::LineRef;
  using sim::PointRef;
  EXPECT_FALSE(sketch::point_valid(s, PointRef::start(3)));  // a full circle has no ends
  EXPECT_TRUE(sketch::point_valid(s, PointRef::start(4)));
  EXPECT_TRUE(sketch::point_valid(s, PointRef::centre(3)));
  EXPECT_FALSE(sketch::point_valid(s, PointRef::centre(1)));
  EXPECT_FALSE(sketch::constraint_valid(s, {Constraint::Horizontal{PointRef::origin(), PointRef::origin()}}));
  EXPECT_TRUE(sketch::constraint_valid(s, {Constraint::Horizontal{PointRef::start(1), PointRef::end(1)}}));
  // Validity is about references, not whether the constraint can hold: two different axes pass
  // although they can never be parallel, while an axis paired with itself fails.
  EXPECT_TRUE(sketch::constraint_valid(s, {Constraint::Parallel{LineRef::x_axis(), LineRef::y_axis()}}));
  EXPECT_FALSE(sketch::constraint_valid(s, {Constraint::Parallel{LineRef::x_axis(), LineRef::x_axis()}}));
  // A line's own end is on it already, so this constraint is refused; the distance measure between
  // the same two further down is accepted.
  EXPECT_FALSE(sketch::constraint_valid(s, {Constraint::OnLine{PointRef::start(1), LineRef::line(1)}}));
  EXPECT_TRUE(sketch::constraint_valid(s, {Constraint::OnLine{PointRef::start(1), LineRef::x_axis()}}));
  EXPECT_FALSE(sketch::constraint_valid(s, {Constraint::OnCircle{PointRef::centre(3), 3}}));
  EXPECT_TRUE(sketch::constraint_valid(s, {Constraint::OnCircle{PointRef::origin(), 3}}));
  EXPECT_FALSE(sketch::constraint_valid(s, {Constraint::Fix{PointRef::start(1), {std::nan(""), 0.0}}}));
  EXPECT_TRUE(sketch::measure_valid(s, {sim::Measure::PointLine{PointRef::end(1), LineRef::line(1)}}));
  EXPECT_TRUE(sketch::measure_valid(s, {sim::Measure::Radius{3}}));

  sim::Sketch sk;
  sk.constraints = {{Constraint::Horizontal{PointRef::start(1), PointRef::end(1)}},
                    {Constraint::Horizontal{PointRef::start(1), PointRef::end(1)}},
                    {Constraint::Horizontal{PointRef::end(1), PointRef::start(1)}},
                    {Constraint::EqualLength{1, 9}}};
  sk.dimensions = {{sim::Measure{sim::Measure::Length{1}}, "1", {}}, {sim::Measure{sim::Measure::Length{1}}, "2", {}},
                   {sim::Measure{sim::Measure::Length{7}}, "3", {}}};
  sketch::prune(s, sk);
  EXPECT_EQ(sk.constraints.size(), 2u);  // (a, b) and (b, a) are different constraints
  ASSERT_EQ(sk.dimensions.size(), 1u);
  EXPECT_EQ(sk.dimensions[0].value, "1");
}

TEST(DedupeMarks, TheLastMarkOfAFaceSurvives) {
  const Blueprint d = test::square();
  const auto arr = sim::blueprint::build_arrangement(d.lines, d.arcs);
  // The marks at (0, 0) and (0.5, 0) share the square's face, and the two at (5, 5) and (6, 6)
  // both lie outside it and count as sharing one too. Each pair keeps its later mark, leaving
  // materials 2 and 4 in their input order.
  const std::vector<sim::PaintMark> marks{{{0, 0}, sim::MaterialId{1}}, {{5, 5}, sim::MaterialId{3}},
                                          {{0.5, 0}, sim::MaterialId{2}}, {{6, 6}, sim::MaterialId{4}}};
  const auto kept = select::dedupe_marks(marks, arr);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].material, sim::MaterialId{2});
  EXPECT_EQ(kept[1].material, sim::MaterialId{4});
}

}  // namespace
}  // namespace client
