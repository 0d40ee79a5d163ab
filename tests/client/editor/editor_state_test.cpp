// The editor's model of the design: commits, interactions, undo and redo,
// the rebuild's repairs and the scope frames.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "client/editor/editor_state.hpp"
#include "client/sketch/settling.hpp"
#include "client/editor/journal.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace client {
namespace {

using sim::Blueprint;
using sim::Vec2;

// The design with its first line moved by dx.
Blueprint moved_line(const Blueprint& d, double dx) {
  // Only the line's start moves, and on a copy, so a test can derive many versions from one
  // design, each offset measured from that design and not from the last version.
  Blueprint c = d;
  c.lines[0].a.x += dx;
  return c;
}

// The journal position and the revision are read after the editor is built, so the checks below
// see only what the commits do.
TEST(EditorCommit, UnchangedDesignMakesNoStepAndNoJournalLine) {
  EditorState e(test::square());
  const std::uint64_t rev = e.revision;
  const std::uint64_t notes = journal::position();
  EXPECT_FALSE(e.commit(e.design));
  // A design that normalises to the one there (ids left at 0) is unchanged too.
  Blueprint unnumbered = e.design;
  for (auto& l : unnumbered.lines) l.id = 0;
  EXPECT_FALSE(e.commit(unnumbered));
  EXPECT_TRUE(e.undo_stack.empty());
  EXPECT_EQ(journal::position(), notes);
  EXPECT_EQ(e.revision, rev);
}

TEST(EditorCommit, NonFiniteNumbersAreRefusedAsUnchanged) {
  EditorState e(test::square());
  // NaN differs even from itself, so comparing designs would take it for a change; commit has to
  // look for such numbers separately. With no drag open, apply_edit must refuse them as well.
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    Blueprint d = e.design;
    d.lines[0].a.x = bad;
    EXPECT_FALSE(e.commit(d));
    EXPECT_FALSE(e.apply_edit(d));
    Blueprint r = e.design;
    // The check reaches plain numbers of the design too, not just its geometry.
    r.scrap = bad;
    EXPECT_FALSE(e.commit(r));
  }
  EXPECT_TRUE(e.undo_stack.empty());
  EXPECT_TRUE(std::isfinite(e.design.lines[0].a.x));
}

TEST(EditorCommit, UndoKeepsAtMostTwoHundredSteps) {
  EditorState e(test::square());
  const Blueprint first = e.design;
  // Each version differs from the one before, so every commit is a step. The stack receives the
  // design being replaced: first, then +0.001 up to +0.200. That is 201 entries, one over the
  // limit, and the oldest is dropped.
  for (int i = 1; i <= 201; ++i) ASSERT_TRUE(e.commit(moved_line(first, 0.001 * i)));
  EXPECT_EQ(e.undo_stack.size(), 200u);
  // The first design left the history: the oldest kept is the first change.
  EXPECT_EQ(e.undo_stack.front().lines[0].a.x, first.lines[0].a.x + 0.001);
  // Undo returns false once its stack is empty, which ends the loop after 200 steps at the +0.001
  // design.
  while (e.undo()) {
  }
  EXPECT_EQ(e.redo_stack.size(), 200u);
  EXPECT_NE(e.design, first);
}

TEST(EditorCommit, CommitAfterUndoEmptiesRedo) {
  EditorState e(test::square());
  const Blueprint start = e.design;
  ASSERT_TRUE(e.commit(moved_line(start, 0.1)));
  ASSERT_TRUE(e.commit(moved_line(start, 0.2)));
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.redo_stack.size(), 1u);
  ASSERT_TRUE(e.redo());
  EXPECT_EQ(e.design.lines[0].a.x, start.lines[0].a.x + 0.2);
  ASSERT_TRUE(e.undo());
  // The undone design at +0.2 followed from +0.1. After a new commit it no longer follows from the
  // present design, so redo must not offer it.
  ASSERT_TRUE(e.commit(moved_line(start, 0.3)));
  EXPECT_TRUE(e.redo_stack.empty());
  EXPECT_FALSE(e.redo());
}

TEST(EditorInteraction, ADragIsOneStepRestoringTheStart) {
  EditorState e(test::square());
  const Blueprint start = e.design;
  // Setting drag_start opens the interaction. While it is set, apply_edit changes the design
  // without touching the history, and end_interaction then pushes the start as a single step.
  e.drag_start = e.design;
  for (int i = 1; i <= 50; ++i) EXPECT_TRUE(e.apply_edit(moved_line(start, 0.01 * i)));
  EXPECT_TRUE(e.undo_stack.empty());
  e.end_interaction();
  EXPECT_FALSE(e.drag_start);
  ASSERT_EQ(e.undo_stack.size(), 1u);
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.design, start);
}

TEST(EditorInteraction, ADragBackToTheStartOrOnlyRenamedMakesNoStep) {
  EditorState e(test::square());
  const Blueprint start = e.design;
  e.drag_start = e.design;
  EXPECT_TRUE(e.apply_edit(moved_line(start, 0.5)));
  // Whether a drag becomes a step depends on its start and end only, so the way out and back
  // leaves no trace.
  EXPECT_TRUE(e.apply_edit(start));
  e.end_interaction();
  EXPECT_TRUE(e.undo_stack.empty());

  e.drag_start = e.design;
  // The name is left out of that comparison, but the new name itself stays.
  e.set_name("renamed while dragging");
  e.end_interaction();
  EXPECT_TRUE(e.undo_stack.empty());
  EXPECT_EQ(e.design.name, "renamed while dragging");
}

TEST(EditorInteraction, ApplyEditOutsideAnInteractionCommits) {
  EditorState e(test::square());
  EXPECT_TRUE(e.apply_edit(moved_line(e.design, 0.1)));
  EXPECT_EQ(e.undo_stack.size(), 1u);
}

TEST(EditorUndo, TheNameIsNeverUndone) {
  EditorState e(test::square());
  const Blueprint start = e.design;
  ASSERT_TRUE(e.commit(moved_line(start, 0.1)));
  // Renaming neither advances the revision nor makes a step. The undo below therefore takes back
  // the moved line, and the current name is carried onto the older design.
  const std::uint64_t rev = e.revision;
  e.set_name("Warden");
  EXPECT_EQ(e.revision, rev);
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.design.name, "Warden");
  EXPECT_EQ(e.design.lines[0].a.x, start.lines[0].a.x);
  ASSERT_TRUE(e.redo());
  EXPECT_EQ(e.design.name, "Warden");
}

TEST(EditorUndo, NewDesignAndSamplesAreUndoable) {
  EditorState e(test::square());
  const Blueprint start = e.design;
  // Replacing the whole design goes through the same history as an edit, so one undo brings the
  // old lines back.
  e.new_design();
  EXPECT_EQ(e.design.name, "untitled");
  EXPECT_TRUE(e.design.lines.empty());
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.design.lines, start.lines);
  e.load_sample(Sample::WedgeTank);
  EXPECT_EQ(e.design.name, "wedge tank");
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.design.lines, start.lines);
}

// A replacement is another design: its undo brings back the name of the
// design it replaced and its redo the replacement's (as the player last
// named it); the undo of an edit keeps the name. Only the steps that cross
// from one design to another change the lineage.
TEST(EditorUndo, AReplacementUndoneBringsBackTheNameItHad) {
  EditorState e(test::square());
  e.set_name("mine");
  const Blueprint start = e.design;
  const std::uint64_t lineage = e.lineage;
  e.load_sample(Sample::WedgeTank);
  e.set_name("wedge, renamed");
  ASSERT_TRUE(e.commit(moved_line(e.design, 0.1)));
  // Loading the sample raised the lineage by one; the edit after it did not.
  EXPECT_EQ(e.lineage, lineage + 1);
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.design.name, "wedge, renamed");
  EXPECT_EQ(e.lineage, lineage + 1);
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.design, start);
  // The count goes up on undo as well and does not return to its earlier value, so a number once
  // used is not given to a different state of the editor. Crossing back by redo makes it +3.
  EXPECT_EQ(e.lineage, lineage + 2);
  ASSERT_TRUE(e.redo());
  EXPECT_EQ(e.design.name, "wedge, renamed");
  EXPECT_EQ(e.lineage, lineage + 3);
  // This redo replays the edit inside the sample, so the name stays as it is.
  ASSERT_TRUE(e.redo());
  EXPECT_EQ(e.design.name, "wedge, renamed");
}

TEST(EditorUndo, UndoEmptiesTheSelectionAndClosesTheInteraction) {
  EditorState e(test::square());
  e.selection.lines = {0};
  e.drag_start = e.design;
  // With drag_start set this is part of the drag, so the history is still empty when undo is
  // called. Undo has to end the interaction first to have a step to take back.
  ASSERT_TRUE(e.apply_edit(moved_line(e.design, 0.2)));
  ASSERT_TRUE(e.undo());  // the drag became a step first, then it was undone
  EXPECT_TRUE(e.selection.empty());
  EXPECT_FALSE(e.drag_start);
  EXPECT_EQ(e.redo_stack.size(), 1u);
  EXPECT_FALSE(e.redo_stack.empty());
  // Nothing to undo: still nothing happens.
  EXPECT_FALSE(e.undo());
}

TEST(EditorRebuild, ScopeFollowsTheMountsOfItsTurret) {
  Blueprint d = test::with_mount({1.0, 0.0});
  d.mounts.push_back({"mount 2", {-1.0, 0.0}, 0.0, 0, false, sim::MountMode::Player});
  EditorState e(d);
  e.scope = Scope::of_turret(0);
  e.mount = 0;
  Blueprint without_first = e.design;
  without_first.mounts.erase(without_first.mounts.begin());
  // Both mounts carry turret 0. With the first erased, "mount 2" moves down to index 0, so the
  // scope and the mount index still hold.
  ASSERT_TRUE(e.commit(without_first));
  EXPECT_EQ(e.scope, Scope::of_turret(0));
  EXPECT_EQ(e.mount, std::optional<std::size_t>(0));

  Blueprint none = e.design;
  none.mounts.clear();
  // No mount carries the turret any more, so there is no frame to edit it in, and the scope falls
  // back to the hull.
  ASSERT_TRUE(e.commit(none));
  EXPECT_TRUE(e.scope.is_hull());
  EXPECT_FALSE(e.mount);
}

TEST(EditorRebuild, InvalidIndexesAreCleared) {
  Blueprint d = test::with_mount({1.0, 0.0}, false, 2);
  d.rails.push_back({"rail 1", {{0, 0}, {1, 0}, {1, 1}}, {}});
  EditorState e(d);
  e.scope = Scope::of_turret(0);
  e.mount = 0;
  // This is the second of two guns. Once the last is removed only index 0 is valid, so the choice
  // is cleared.
  e.gun = 1;
  Blueprint one_gun = e.design;
  one_gun.turrets[0].guns.pop_back();
  ASSERT_TRUE(e.commit(one_gun));
  EXPECT_FALSE(e.gun);

  e.scope = Scope::hull();
  e.mount.reset();
  e.part = std::pair{FittingKind::Rail, std::size_t{0}};
  // This is the third of the rail's three points. Removing it leaves the rail itself valid, so the
  // part stays chosen and only the point is cleared.
  e.rail_point = 2;
  Blueprint shorter = e.design;
  shorter.rails[0].points.pop_back();
  ASSERT_TRUE(e.commit(shorter));
  EXPECT_TRUE(e.part);
  EXPECT_FALSE(e.rail_point);
}

TEST(EditorScope, ScopeFramesRoundTrip) {
  for (const bool mirrored : {false, true}) {
    Blueprint d = test::with_mount({1.0, 0.5}, mirrored);
    // A turned mount with its pivot off the origin makes the round trip cover the shift, the
    // rotation and, on the second pass, the mirroring. An error in the order of any of them would
    // show.
    d.mounts[0].rest_angle = 0.7;
    EditorState e(d);
    e.scope = Scope::of_turret(0);
    e.mount = 0;
    const Vec2 p{2.3, -1.1};
    const Vec2 q = e.scope_to_hull(e.to_scope(p));
    EXPECT_NEAR(q.x, p.x, 1e-12);
    EXPECT_NEAR(q.y, p.y, 1e-12);
  }
  // Above the pivot on the canvas is below the turret's axis on a mirrored mount.
  EditorState m(test::with_mount({1.0, 0.0}, true));
  m.scope = Scope::of_turret(0);
  m.mount = 0;
  EXPECT_LT(m.to_scope({1.0, 0.5}).y, 0.0);
  EXPECT_EQ(Scope::of_turret(2).text(), "Turret(2)");
  EXPECT_EQ(Scope::hull().text(), "Hull");
  EXPECT_EQ(name_of(Tool::MedBay), "MedBay");
}

TEST(EditorScope, EditTurretIsADragStepOrAStep) {
  EditorState e(test::with_mount({1.0, 0.0}));
  EXPECT_TRUE(e.edit_turret(0, [](sim::Turret& t) { t.drive.power = 3000.0; }));
  EXPECT_EQ(e.undo_stack.size(), 1u);
  // There is only turret 0, so index 5 is refused instead of being read out of range.
  EXPECT_FALSE(e.edit_turret(5, [](sim::Turret& t) { t.drive.power = 1.0; }));
}

TEST(Sketching, NormaliseGivesUniqueIdsAndPrunes) {
  Blueprint d = test::square();
  // The first holder of a repeated id keeps it, so the constraints on 5 still mean this line. The
  // others get numbers above the highest in use: 6 for the repeat, 7 for the 0, while the unique 2
  // stays. Arcs share the numbering with lines, so the arc's 5 is taken as well and becomes 8.
  d.lines[0].id = 5;
  d.lines[1].id = 5;
  d.lines[2].id = 0;
  d.lines[3].id = 2;
  d.arcs.push_back({{0, 0}, 0.5, 0.0, 1.0, 5});
  d.sketch.constraints.push_back({sim::Constraint::Horizontal{sim::PointRef::start(5), sim::PointRef::end(5)}});
  d.sketch.constraints.push_back({sim::Constraint::Horizontal{sim::PointRef::start(5), sim::PointRef::end(5)}});
  d.sketch.constraints.push_back({sim::Constraint::Parallel{sim::LineRef::line(99), sim::LineRef::x_axis()}});
  sketching::normalize(d);
  EXPECT_EQ(d.lines[0].id, 5u);
  EXPECT_EQ(d.lines[1].id, 6u);
  EXPECT_EQ(d.lines[2].id, 7u);
  EXPECT_EQ(d.lines[3].id, 2u);
  EXPECT_EQ(d.arcs[0].id, 8u);
  // The repeat and the reference to a missing line are dropped.
  EXPECT_EQ(d.sketch.constraints.size(), 1u);
}

}  // namespace
}  // namespace client
