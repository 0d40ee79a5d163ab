// Moving, turning and flipping a multi-selection: a box selection dragged
// as one undo step with its paint, and the reason a settle refuses a move.

#include <gtest/gtest.h>

#include "client/editor/editor_state.hpp"
#include "client/editor/samples.hpp"
#include "client/selection/clean.hpp"
#include "client/sketch/settling.hpp"
#include "tests/client/editor/editor_fixtures.hpp"
#include "tests/client/sketch/sketch_fixtures.hpp"

namespace client {
namespace {

using sim::Blueprint;
using sim::Vec2;
using namespace sketch::test;

// The material of the compiled hull's face at p.
sim::MaterialId material_at(const EditorState& e, Vec2 p) {
  const sim::Hull& h = e.scope_hull();
  const sim::FaceId f = h.arrangement.locate(p);
  return f < h.face_material.size() ? h.face_material[f] : sim::MaterialId{0};
}

TEST(SelectionDrag, ABoxOverTheCasemateDraggedHalfAMetreIsOneStepAndThePaintFollows) {
  EditorState e(blueprint(Sample::CasemateTank));
  const Blueprint before = e.design;
  // Every face's centre and material before.
  std::vector<std::pair<Vec2, sim::MaterialId>> faces;
  const sim::Hull& old = e.scope_hull();
  for (std::size_t f = 1; f < old.arrangement.faces.size(); ++f) {
    const auto quads = old.arrangement.fill_quads(f);
    if (quads.empty() || f >= old.face_material.size()) continue;
    const sim::Quad& q = quads.front();
    faces.emplace_back((((q[0] + q[1]) + q[2]) + q[3]) * 0.25, old.face_material[f]);
  }
  ASSERT_FALSE(faces.empty());
  ASSERT_TRUE(std::any_of(faces.begin(), faces.end(), [](const auto& f) { return f.second != sim::MaterialId{0}; }));

  ASSERT_GT(e.select_in_rect({-20.0, -20.0}, {20.0, 20.0}, false), 3u);
  const std::size_t lines = e.selection.lines.size();
  ASSERT_EQ(lines, before.lines.size());
  const std::size_t steps = e.undo_stack.size();
  const Vec2 grab = before.lines[0].a;
  ASSERT_TRUE(e.is_selected_at(grab, 0.05));
  ASSERT_TRUE(e.grab_selection(grab));
  EXPECT_TRUE(e.dragging());
  for (int k = 1; k <= 5; ++k) e.drag_move(grab + Vec2{0.1 * k, 0.0}, false);
  EXPECT_EQ(e.undo_stack.size(), steps);  // the steps are not undo steps
  e.end_move();
  EXPECT_FALSE(e.sel_drag);
  EXPECT_FALSE(e.drag_start);
  ASSERT_EQ(e.undo_stack.size(), steps + 1);
  ASSERT_EQ(e.design.lines.size(), before.lines.size());
  for (std::size_t i = 0; i < before.lines.size(); ++i) {
    EXPECT_NEAR(e.design.lines[i].a.x, before.lines[i].a.x + 0.5, 1e-9);
    EXPECT_NEAR(e.design.lines[i].b.y, before.lines[i].b.y, 1e-9);
  }
  for (std::size_t i = 0; i < before.engines.size(); ++i)
    EXPECT_NEAR(e.design.engines[i].pos.x, before.engines[i].pos.x + 0.5, 1e-9);
  for (const auto& [centre, material] : faces) EXPECT_EQ(material_at(e, centre + Vec2{0.5, 0.0}), material);
  EXPECT_EQ(e.selection.lines.size(), lines);  // still selected
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.design.to_json(), before.to_json());
}

TEST(SelectionDrag, CancelPutsTheStartBack) {
  EditorState e(test::square(1.0));
  e.select_in_rect({-2, -2}, {2, 2}, false);
  ASSERT_TRUE(e.grab_selection({1, 1}));
  e.drag_move({1.7, 1.3}, true);
  EXPECT_NE(e.design.lines[0].a, (Vec2{-1, -1}));
  EXPECT_TRUE(e.cancel_move());
  EXPECT_EQ(e.design.lines[0].a, (Vec2{-1, -1}));
  EXPECT_FALSE(e.sel_drag);
  EXPECT_TRUE(e.undo_stack.empty());
}

TEST(SelectionMove, ARefusedSettleSaysWhatWouldNoLongerHold) {
  // A square whose sketch cannot hold (its corner fixed in two places): a
  // settled drawing snaps back, so only a sketch that fails refuses, and
  // the note names what fails: the two fixes, after the rectangle's four.
  Blueprint d("fixed");
  sketch::test::rectangle(d.lines, d.sketch, -1, -1, 1, 1, 1);
  d.sketch.constraints.push_back({Constraint::Fix{PointRef::start(1), {-1, -1}}});
  d.sketch.constraints.push_back({Constraint::Fix{PointRef::start(1), {-1.5, -1}}});
  EditorState e(d);
  e.select_in_rect({-2, -2}, {2, 2}, false);
  ASSERT_EQ(e.selection.lines.size(), 4u);
  EXPECT_FALSE(e.nudge_selection(1, 0));
  ASSERT_TRUE(e.pending_note);
  EXPECT_EQ(*e.pending_note, "Not moved: the sketch's constraint 5 (fixed), constraint 6 (fixed) would no longer hold");
  EXPECT_EQ(e.design.lines[0].a, (Vec2{-1, -1}));
  e.pending_note.reset();
  // A flip is refused for the same reason, and says so.
  EXPECT_FALSE(e.flip_selection(true));
  ASSERT_TRUE(e.pending_note);
  EXPECT_EQ(e.pending_note->rfind("Not moved: the sketch's", 0), 0u);
}

TEST(SelectionMove, NudgeTurnAndFlipAreOneStepEach) {
  EditorState e(test::square(1.0));
  e.select_in_rect({-2, -2}, {2, 2}, false);
  ASSERT_TRUE(e.nudge_selection(2, -1));
  EXPECT_NEAR(e.design.lines[0].a.x, -0.8, 1e-12);
  EXPECT_NEAR(e.design.lines[0].a.y, -1.1, 1e-12);
  ASSERT_TRUE(e.turn_selection_by(90.0));
  ASSERT_TRUE(e.flip_selection(false));
  EXPECT_EQ(e.undo_stack.size(), 3u);
  // The paint stays inside the square.
  EXPECT_EQ(material_at(e, {0.2, -0.1}), test::steel);
}

}  // namespace
}  // namespace client
