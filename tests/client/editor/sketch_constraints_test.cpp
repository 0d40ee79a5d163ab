// Constraints from the selection: the records each kind makes of the
// selected corners, lines and arcs, its refusal sentence, and adding them
// as one undo step (or refusing what is there, implied or contradicted).

#include <gtest/gtest.h>

#include "client/editor/editor_state.hpp"
#include "client/sketch/editing.hpp"
#include "tests/client/sketch/sketch_fixtures.hpp"
#include "sim/core/angles.hpp"

namespace client {
namespace sketch_constraints_test {

using sim::Blueprint;
using sim::Constraint;
using sim::LineRef;
using sim::PointRef;
using sim::Vec2;
using K = ConstraintKind;

// Lines 1 to 4 (ids as numbered) and arcs 5 (a full circle), 6 (a partial
// arc) and 7 (a full circle); line 2 starts where line 1 ends, line 4 is
// line 3's mirror image drawn the other way.
Blueprint pieces() {
  Blueprint d("pieces");
  d.lines = {{{0, 0}, {2, 0}, 1}, {{2, 0}, {2, 1}, 2}, {{0, 1}, {2, 1.5}, 3}, {{2, -1.5}, {0, -1}, 4}};
  d.arcs = {{{5, 0}, 1, 0, sim::two_pi, 5}, {{5, 3}, 1, 0, 1, 6}, {{5, -3}, 1, 0, sim::two_pi, 7}};
  return d;
}

EditorState selecting(std::vector<Vec2> nodes, std::vector<std::size_t> lines, std::vector<std::size_t> arcs) {
  EditorState e(pieces());
  e.selection = Selection{Scope::hull(), std::move(nodes), std::move(lines), std::move(arcs), {}};
  return e;
}

TEST(SketchConstraints, EachKindMakesItsRecords) {
  const LineRef x = LineRef::x_axis();
  const auto fix = [](PointRef p, Vec2 at) { return Constraint{Constraint::Fix{p, at}}; };
  const auto sym = [](PointRef a, PointRef b, LineRef axis) { return Constraint{Constraint::Symmetric{a, b, axis}}; };
  struct Case {
    const char* why;
    K kind;
    std::vector<Vec2> nodes;
    std::vector<std::size_t> lines, arcs;
    std::vector<Constraint> made;
  };
  const std::vector<Case> cases{
      {"a corner shared by two lines is the end of the first stored", K::Coincident, {{2.00005, 0}, {0, 1}}, {}, {},
       {{Constraint::Coincident{PointRef::end(1), PointRef::start(3)}}}},
      {"lines win over corners for Horizontal", K::Horizontal, {{0, 0}, {0, 1}, {2, 1.5}}, {0, 2}, {},
       {{Constraint::Horizontal{PointRef::start(1), PointRef::end(1)}},
        {Constraint::Horizontal{PointRef::start(3), PointRef::end(3)}}}},
      {"equal lengths only with a single arc", K::Equal, {}, {0, 1}, {0}, {{Constraint::EqualLength{1, 2}}}},
      {"equal radii only with a single line", K::Equal, {}, {0}, {0, 1}, {{Constraint::EqualRadius{5, 6}}}},
      {"corners on a circle", K::Coincident, {{0, 0}, {2, 1}, {0, 1}}, {}, {1},
       {{Constraint::OnCircle{PointRef::start(1), 6}},
        {Constraint::OnCircle{PointRef::end(2), 6}},
        {Constraint::OnCircle{PointRef::start(3), 6}}}},
      {"a full circle fixes only its centre", K::Fix, {}, {}, {0}, {fix(PointRef::centre(5), {5, 0})}},
      {"a line fixes both ends", K::Fix, {}, {0}, {}, {fix(PointRef::start(1), {0, 0}), fix(PointRef::end(1), {2, 0})}},
      {"the third line is the axis", K::Symmetric, {}, {0, 2, 1}, {},
       {sym(PointRef::start(1), PointRef::end(3), LineRef::line(2)),
        sym(PointRef::end(1), PointRef::start(3), LineRef::line(2))}},
      {"lines drawn opposite ways pair start with end", K::Symmetric, {}, {2, 3}, {},
       {sym(PointRef::start(3), PointRef::end(4), x), sym(PointRef::end(3), PointRef::start(4), x)}},
      {"mirrored full circles share a radius", K::Symmetric, {}, {}, {0, 2},
       {sym(PointRef::centre(5), PointRef::centre(7), x), {Constraint::EqualRadius{5, 7}}}},
      {"corners and a line onto the axis", K::OnAxis, {{0, 1}}, {0}, {},
       {{Constraint::OnLine{PointRef::start(3), x}},
        {Constraint::OnLine{PointRef::start(1), x}},
        {Constraint::OnLine{PointRef::end(1), x}}}},
  };
  for (const Case& c : cases) {
    const EditorState e = selecting(c.nodes, c.lines, c.arcs);
    const auto made = e.constraints_for_selection(c.kind);
    ASSERT_TRUE(made) << c.why << ": " << made.error();
    EXPECT_EQ(*made, c.made) << c.why;
  }
}

TEST(SketchConstraints, ASelectionThatFitsNoRowIsRefusedWithTheHint) {
  struct Case {
    K kind;
    std::vector<Vec2> nodes;
    std::vector<std::size_t> lines, arcs;
    const char* sentence;
  };
  const std::vector<Case> cases{
      {K::Perpendicular, {}, {0, 1, 2}, {}, "Perpendicular: select two lines: square to each other"},
      {K::Parallel, {}, {0}, {}, "Parallel: select two or more lines"},
      {K::Coincident, {{0, 0}, {9, 9}}, {}, {}, "Coincident: select two or more corners (made one), or corners and a "
                                                "line or arc (put on it)"},  // a corner on nothing is dropped
      {K::Coincident, {{0, 0}, {2, 1}}, {}, {0, 1}, "Coincident: select two or more corners (made one), or corners "
                                                    "and a line or arc (put on it)"},
      {K::Symmetric, {}, {0, 1, 2, 3}, {}, "Symmetric: select two corners, lines or arcs, mirror images across the "
                                           "axis (or across a third line selected last)"},
      {K::Symmetric, {{0, 0}}, {0, 1}, {}, "Symmetric: select two corners, lines or arcs, mirror images across the "
                                           "axis (or across a third line selected last)"},
  };
  for (const Case& c : cases) {
    const auto made = selecting(c.nodes, c.lines, c.arcs).constraints_for_selection(c.kind);
    ASSERT_FALSE(made) << c.sentence;
    EXPECT_EQ(made.error(), c.sentence);
  }
  // A hull selection says nothing while a turret is edited.
  Blueprint d = pieces();
  d.turrets.push_back({});
  EditorState e(d);
  e.selection = Selection{Scope::hull(), {}, {0}, {}, {}};
  e.scope = Scope::of_turret(0);
  EXPECT_EQ(e.constraints_for_selection(K::Horizontal).error(),
            "Horizontal: select lines, or two or more corners: made level");
}

TEST(SketchConstraints, ConstrainingIsOneUndoStepOrARefusal) {
  EditorState e = selecting({}, {2}, {});
  const Blueprint before = e.design;
  const std::size_t steps = e.undo_stack.size();
  ASSERT_EQ(e.constrain(K::Horizontal).value(), "Horizontal constraint added");
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  EXPECT_NEAR(e.design.lines[2].a.y, e.design.lines[2].b.y, 1e-9);  // solved level
  EXPECT_EQ(e.constrain(K::Horizontal).error(), "That is already there");

  // Undo brings back the sketch and the drawing together.
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.design.lines, before.lines);
  EXPECT_EQ(e.design.sketch, before.sketch);

  // Two lines held level already hold parallel.
  EditorState level = selecting({}, {0, 2}, {});
  ASSERT_EQ(level.constrain(K::Horizontal).value(), "2 horizontal constraints added");
  const Blueprint held = level.design;
  EXPECT_EQ(level.constrain(K::Parallel).error(), "That already holds: the other constraints say so");
  EXPECT_EQ(level.design, held);

  // Ends fixed at different heights cannot be made level: the fixes are named.
  EditorState fixed = selecting({}, {2}, {});
  ASSERT_TRUE(fixed.constrain(K::Fix));
  EXPECT_EQ(fixed.constrain(K::Horizontal).error(),
            "Cannot add: it contradicts constraint 1 (fixed), constraint 2 (fixed)");
}

TEST(SketchConstraints, TheRectangleToolsSketchIsSolved) {
  // Typed sizes that differ from the corners drawn: the sides follow them.
  EditorState e{Blueprint("empty")};
  RectangleRequest r;
  r.corners = {Vec2{0, 0}, {3, 0}, {3, 1.5}, {0, 1.5}};
  r.typed = std::pair{std::string("2"), std::string("1")};
  ASSERT_EQ(e.add_rectangle(r).value(), "Rectangle added (3 x 1.5 m), dimensioned");
  ASSERT_EQ(e.design.lines.size(), 4u);
  EXPECT_NEAR(sim::geom::length(e.design.lines[0].b - e.design.lines[0].a), 2.0, 1e-9);
  EXPECT_NEAR(sim::geom::length(e.design.lines[1].b - e.design.lines[1].a), 1.0, 1e-9);
  EXPECT_LT(sketch::test::worst_residual(e.design), 1e-9);
}

// An Equal that the sketch cannot hold names the items in conflict with
// it, not every item the failed solve left off ("horizontal, vertical,
// horizontal, dimension 1, dimension 2"): a dimensioned rectangle's two
// sides made equal conflict with its two dimensions alone, each of which,
// taken away, lets the Equal hold.
TEST(SketchConstraints, AConflictNamesTheItemsInConflict) {
  EditorState e{Blueprint("empty")};
  RectangleRequest r;
  r.corners = {Vec2{0, 0}, {3, 0}, {3, 1.5}, {0, 1.5}};
  r.typed = std::pair{std::string("2"), std::string("1")};
  ASSERT_TRUE(e.add_rectangle(r));
  ASSERT_EQ(e.design.sketch.dimensions.size(), 2u);
  ASSERT_GE(e.design.sketch.constraints.size(), 3u);
  const Blueprint before = e.design;
  const std::size_t steps = e.undo_stack.size();
  e.selection = Selection{Scope::hull(), {}, {0, 1}, {}, {}};
  const sim::Result<std::string> refused = e.constrain(K::Equal);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Cannot add: it contradicts dimension 1, dimension 2");
  EXPECT_EQ(e.design, before);
  EXPECT_EQ(e.undo_stack.size(), steps);
  for (std::size_t d = 0; d < 2; ++d) {
    Blueprint less = before;
    less.sketch.dimensions.erase(less.sketch.dimensions.begin() + static_cast<std::ptrdiff_t>(d));
    EditorState without(less);
    without.selection = Selection{Scope::hull(), {}, {0, 1}, {}, {}};
    EXPECT_TRUE(without.constrain(K::Equal)) << "without dimension " << d + 1;
  }
}

}  // namespace sketch_constraints_test
}  // namespace client
