// Offsetting selected lines: the distance read for the scope, closed loops
// inward whichever way they were drawn, mitred corners, refusals, and the
// constraints, dimensions and paint the copy brings.

#include <gtest/gtest.h>

#include "client/editor/editor_state.hpp"
#include "tests/client/editor/editor_fixtures.hpp"
#include "tests/client/sketch/sketch_fixtures.hpp"

namespace client {
namespace {

using sim::Blueprint;
using sim::Vec2;
using namespace sketch::test;

// Drives offset_selection on small drawings and reads back the copied lines, the selection, the
// sketch and the undo stack. Each test builds a Blueprint, hands it to an EditorState, selects
// lines, types a distance, then checks the design. The helper below folds a success message and an
// error into one string, so a single comparison covers both outcomes.
std::string said(const sim::Result<std::string>& r) { return r ? *r : r.error(); }

TEST(Offset, ASquareInwardEitherWayItWasDrawn) {
  for (const bool reversed : {false, true}) {
    Blueprint d = test::square(1.0);
    // Swapping the ends of every line reverses the loop's winding. Inward must not depend on it:
    // both passes expect corners at 0.9.
    if (reversed)
      for (sim::StructLine& l : d.lines) std::swap(l.a, l.b);
    EditorState e(d);
    e.select_all();
    EXPECT_EQ(said(e.offset_selection(" 0.1 ")), "4 lines offset by 0.1 m");
    ASSERT_EQ(e.design.lines.size(), 8u);
    // The copy is appended after the four originals, so it holds indices 4 to 7. Taking absolute
    // values lets one check cover all four corners.
    for (std::size_t i = 4; i < 8; ++i) {
      EXPECT_NEAR(std::fabs(e.design.lines[i].a.x), 0.9, 1e-9);
      EXPECT_NEAR(std::fabs(e.design.lines[i].a.y), 0.9, 1e-9);
    }
    EXPECT_EQ(e.selection.lines, (std::vector<std::size_t>{4, 5, 6, 7}));
    EXPECT_EQ(e.design.sketch.constraints.size(), 4u);
    ASSERT_EQ(e.design.sketch.dimensions.size(), 4u);
    EXPECT_EQ(e.design.sketch.dimensions[0].value, "0.1");
    EXPECT_EQ(e.undo_stack.size(), 1u);
    // The ring between them and the inner square keep the steel.
    const sim::Hull& h = e.scope_hull();
    EXPECT_EQ(h.face_material[h.arrangement.locate({0.0, 0.95})], test::steel);
    EXPECT_EQ(h.face_material[h.arrangement.locate({0.0, 0.0})], test::steel);
  }
}

TEST(Offset, OutwardAndAnOpenCornerMitred) {
  EditorState e(test::square(1.0));
  e.select_all();
  ASSERT_TRUE(e.offset_selection("-0.1"));
  // A negative distance goes outward, from -1 to -1.1, while the dimension stores the distance
  // without its sign.
  EXPECT_NEAR(e.design.lines[4].a.x, -1.1, 1e-9);
  EXPECT_EQ(e.design.sketch.dimensions[0].value, "0.1");

  Blueprint ell("ell");
  ell.lines = {line({0, 0}, {2, 0}, 1), line({2, 0}, {2, 2}, 2)};
  EditorState f(ell);
  f.select_all();
  EXPECT_EQ(said(f.offset_selection("0.5")), "2 lines offset by 0.5 m");
  // Left of the direction: inside the L's bend, meeting at (1.5, 0.5).
  EXPECT_EQ(f.design.lines[2].a, (Vec2{0, 0.5}));
  EXPECT_NEAR(f.design.lines[2].b.x, 1.5, 1e-12);
  EXPECT_NEAR(f.design.lines[2].b.y, 0.5, 1e-12);
  EXPECT_EQ(f.design.lines[3].a, f.design.lines[2].b);
}

TEST(Offset, RefusalsChangeNothing) {
  EditorState e(test::square(0.05));
  EXPECT_EQ(said(e.offset_selection("0.01")), "Offset: select the lines to copy");
  e.select_all();
  EXPECT_EQ(said(e.offset_selection("0")), "The distance must be more than zero");
  // The square's corners lie 0.05 m from its centre, so this offset would shrink the copy to a
  // point.
  EXPECT_EQ(said(e.offset_selection("0.05")), "Offset: 0.05 m is too far for these lines");
  EXPECT_FALSE(e.offset_selection("apples"));
  EXPECT_TRUE(e.undo_stack.empty());
  EXPECT_EQ(e.design.lines.size(), 4u);
}

TEST(Offset, InATurretABareNumberIsMillimetres) {
  Blueprint d = test::with_mount({0.0, 0.0});
  EditorState e(d);
  e.scope = Scope::of_turret(0);
  e.mount = 0;
  e.select_all();
  // Narrows the selection to the first line, so the turret ends with its four lines and one copy.
  e.set_selection({e.scope, {}, {0}, {}, {}});
  EXPECT_EQ(said(e.offset_selection("20")), "1 line offset by 20 mm");
  const sim::Turret& t = e.design.turrets[0];
  ASSERT_EQ(t.lines.size(), 5u);
  EXPECT_NEAR(t.lines[4].a.y, -0.48, 1e-9);
  ASSERT_EQ(t.sketch.dimensions.size(), 1u);
  EXPECT_EQ(t.sketch.dimensions[0].value, "20 mm");
}

}  // namespace
}  // namespace client
