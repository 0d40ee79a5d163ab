// Dimensions and parameters: the value text and label a new dimension gets
// in the hull and in a turret, typed values with units and formulas, the
// refusals, parameters named and renamed through every formula, and the
// sketch information kept per revision and scope.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/editor/editor_state.hpp"
#include "client/sketch/editing.hpp"
#include "client/sketch/sketch_info.hpp"
#include "tests/client/sketch/sketch_fixtures.hpp"

namespace client {
namespace sketch_dimensions_test {

using sim::Blueprint;
using sim::Measure;
using sim::Vec2;

// A hull of two lines meeting at 30 degrees at the origin, 2.5 m long, and a
// turret with one line 0.1234567 m long, shown on a mirrored mount.
Blueprint hull_and_turret() {
  Blueprint d("dims");
  d.lines = {{{0, 0}, {2.5, 0}, 1}, {{0, 0}, {0.8660254037844387, 0.5}, 2}};
  sim::Turret t;
  t.name = "small";
  // This line reuses id 1 from the hull. Ids are looked up within a scope, so the same Length{1}
  // measures 2.5 m in the hull and 0.1234567 m here.
  t.lines = {{{0, 0}, {0.1234567, 0}, 1}};
  d.turrets.push_back(t);
  d.mounts.push_back({"mount 1", {1, 1}, 0.0, 0, true, sim::MountMode::Player});
  return d;
}

// Scope chooses the turret's own sketch, while the mount supplies the pivot (1, 1) and the
// mirroring through which a pointer position is brought into the turret's drawing.
EditorState in_turret() {
  EditorState e(hull_and_turret());
  e.scope = Scope::of_turret(0);
  e.mount = 0;
  return e;
}

TEST(SketchDimensions, ANewDimensionIsWrittenInTheScopesUnits) {
  EditorState hull(hull_and_turret());
  // The result is the new dimension's index, which dimension_label and set_dimension_value take
  // later; the second argument is the pointer position that places the label.
  ASSERT_EQ(hull.add_dimension({Measure::Length{1}}, {1, 1}).value(), 0u);
  EXPECT_EQ(hull.scope_sketch().dimensions[0].value, "2.5");
  EXPECT_EQ(hull.dimension_label(0), "2.5 m");
  ASSERT_EQ(hull.add_dimension({Measure::Angle{1, 2, false, false}}, {1, 0.2}).value(), 1u);
  EXPECT_EQ(hull.scope_sketch().dimensions[1].value, "30");
  EXPECT_EQ(hull.dimension_label(1), "30\u00B0");
  // A different label position does not make it a new dimension: the measure alone decides what is
  // a duplicate.
  EXPECT_EQ(hull.add_dimension({Measure::Length{1}}, {0, 0}).error(), "That dimension is already there");
  EXPECT_EQ(hull.add_dimension({Measure::Length{9}}, {0, 0}).error(), "Nothing to measure there");
  // An index past the end gives an empty label rather than an error.
  EXPECT_EQ(hull.dimension_label(7), "");

  EditorState turret = in_turret();
  ASSERT_TRUE(turret.add_dimension({Measure::Length{1}}, {1.06, 0.9}));
  const sim::Dimension& d = turret.scope_sketch().dimensions[0];
  // 0.1234567 m is 123.4567 mm: the stored value keeps two decimals and the label shows one, so
  // the two texts differ.
  EXPECT_EQ(d.value, "123.46 mm");
  EXPECT_EQ(turret.dimension_label(0), "123.5 mm");
  // The pointer (0.06, -0.1) from the pivot, mirrored: 0.1 above the line's middle.
  EXPECT_NEAR(d.label.x, 0.06 - 0.1234567 / 2, 1e-12);
  EXPECT_NEAR(d.label.y, 0.1, 1e-12);
}

TEST(SketchDimensions, AMeasureTheSketchFixesAlreadyIsRefused) {
  EditorState e(hull_and_turret());
  e.selection = Selection{Scope::hull(), {}, {0}, {}, {}};
  // Fixing the line pins both its ends, which already determines its length; a length dimension is
  // then refused even though its value would agree.
  ASSERT_TRUE(e.constrain(ConstraintKind::Fix));
  const std::size_t steps = e.undo_stack.size();
  EXPECT_EQ(e.add_dimension({Measure::Length{1}}, {1, 1}).error(),
            "That is already set by the other constraints and dimensions");
  EXPECT_EQ(e.undo_stack.size(), steps);
}

TEST(SketchDimensions, TypedValuesTakeTheScopesUnitsAndFormulas) {
  EditorState turret = in_turret();
  ASSERT_TRUE(turret.add_dimension({Measure::Length{1}}, {1, 1}));
  // The spaces are dropped and the bare number takes the turret's unit, so 120 is stored as "120
  // mm" and the line is solved to 0.12 m.
  ASSERT_TRUE(turret.set_dimension_value(0, " 120 "));
  EXPECT_EQ(turret.scope_sketch().dimensions[0].value, "120 mm");
  EXPECT_NEAR(sim::geom::length(turret.design.turrets[0].lines[0].b - turret.design.turrets[0].lines[0].a), 0.12,
              1e-9);
  EXPECT_EQ(turret.set_dimension_value(3, "1").error(), "No such dimension");
  EXPECT_EQ(turret.set_dimension_value(0, "0").error(), "must be more than zero");
  // Held at both ends, the line cannot grow.
  turret.selection = Selection{Scope::of_turret(0), {}, {0}, {}, {}};
  ASSERT_TRUE(turret.constrain(ConstraintKind::Fix));
  const Blueprint held = turret.design;
  // The bare 5 is read as 5 mm, but the pinned ends hold the line at 120 mm, so the solve fails
  // and the whole design must stay as it was.
  EXPECT_EQ(turret.set_dimension_value(0, "5").error(),
            "Cannot make it 5 mm: the other constraints and dimensions do not allow it");
  EXPECT_EQ(turret.design, held);

  EditorState hull(hull_and_turret());
  ASSERT_TRUE(hull.add_dimension({Measure::Angle{1, 2, false, false}}, {1, 0.2}));
  // A bare number for an angle is stored as typed, with no unit added.
  ASSERT_TRUE(hull.set_dimension_value(0, "120"));
  EXPECT_EQ(hull.scope_sketch().dimensions[0].value, "120");
  ASSERT_TRUE(hull.add_dimension({Measure::Length{1}}, {1, 1}));
  const std::size_t p = hull.add_parameter();
  ASSERT_TRUE(hull.set_parameter(p, "w", "1.5"));
  // A formula is stored as typed, without a unit; the label shows its result, 2 * 1.5 = 3 m,
  // behind "fx:".
  ASSERT_TRUE(hull.set_dimension_value(1, "2 * w"));
  EXPECT_EQ(hull.scope_sketch().dimensions[1].value, "2 * w");
  EXPECT_EQ(hull.dimension_label(1), "fx: 3 m");
  // Renaming goes through every formula; the line follows a new value.
  ASSERT_TRUE(hull.set_parameter(p, "width", "2"));
  EXPECT_EQ(hull.scope_sketch().dimensions[1].value, "2 * width");
  EXPECT_NEAR(sim::geom::length(hull.design.lines[0].b - hull.design.lines[0].a), 4.0, 1e-9);
  const std::size_t steps = hull.undo_stack.size();
  // The rename, the new value, the rewritten formula and the re-solved line are one step, so a
  // single undo restores all of them and the length returns to 2 * 1.5 = 3 m.
  ASSERT_TRUE(hull.undo());
  EXPECT_EQ(hull.design.parameters[0].name, "w");
  EXPECT_EQ(hull.scope_sketch().dimensions[1].value, "2 * w");
  EXPECT_NEAR(sim::geom::length(hull.design.lines[0].b - hull.design.lines[0].a), 3.0, 1e-9);
  EXPECT_EQ(hull.undo_stack.size(), steps - 1);
}

TEST(SketchDimensions, ParametersAreNamedOnce) {
  EditorState e(hull_and_turret());
  ASSERT_EQ(e.add_parameter(), 0u);
  EXPECT_EQ(e.design.parameters[0], (sim::Parameter{"p1", "1"}));
  // With p1 and p3 taken, the next name is p4: the gap at p2 is not filled.
  e.design.parameters = {{"p1", "1"}, {"p3", "2"}};
  EXPECT_EQ(e.design.parameters[e.add_parameter()].name, "p4");
  // The first three are made of letters alone and are still refused, so matching the pattern in
  // the message is not enough.
  for (const char* bad : {"mm", "pi", "sin", "2w", "w-2", ""})
    EXPECT_EQ(e.set_parameter(0, bad, "1").error(),
              fmt::format("'{}' cannot be a name: use letters, digits and _, starting with a letter", bad));
  // Case counts, so "Mm" passes where "mm" does not. Each pass renames parameter 0, leaving it as
  // "w_2" for the clash checked next.
  for (const char* good : {"Mm", "_w", "w_2"}) EXPECT_TRUE(e.set_parameter(0, good, "1")) << good;
  EXPECT_EQ(e.set_parameter(1, "w_2", "1").error(), "There is already a parameter called w_2");
  EXPECT_EQ(e.set_parameter(1, "q", " ").error(), "Give it a value");
  EXPECT_EQ(e.set_parameter(5, "q", "1").error(), "No such parameter");
}

TEST(SketchDimensions, TheSketchInfoIsKeptPerRevisionAndScope) {
  EditorState e(hull_and_turret());
  const auto first = e.sketch_info();
  // With no edit or scope change between the two calls, the same kept info is expected back.
  EXPECT_EQ(e.sketch_info(), first);
  e.scope = Scope::of_turret(0);
  const auto turret = e.sketch_info();
  EXPECT_NE(turret, first);
  // Going back to the hull first leaves the added dimension as the only reason for the info to
  // differ from the first one.
  e.scope = Scope::hull();
  ASSERT_TRUE(e.add_dimension({Measure::Length{1}}, {1, 1}));
  const auto after = e.sketch_info();
  EXPECT_NE(after, first);
  ASSERT_EQ(after->dimension_results.size(), 1u);
  EXPECT_DOUBLE_EQ(after->dimension_results[0].value(), 2.5);
}

}  // namespace sketch_dimensions_test
}  // namespace client
