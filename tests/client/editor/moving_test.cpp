// Dragging parts by the gizmo's handles, cancelling, turning and nudging.

#include <gtest/gtest.h>

#include "client/editor/editor_state.hpp"
#include "tests/client/editor/editor_fixtures.hpp"
#include "sim/core/angles.hpp"

namespace client {
namespace {

using sim::Blueprint;
using sim::Vec2;

constexpr double degree = sim::degree;

// The engine starts at angle 0, so after a turn its angle is the turn itself.
Blueprint with_engine(Vec2 at) {
  Blueprint d = test::square(3.0);
  d.engines.push_back({"engine 1", at, 0.0, 150000.0});
  return d;
}

// The pointer moves by (1.234, 0.4), but the x arrow drops the y part and the grid rounds x to
// 1.2. drag_move returns whether it wrote to the design, so repeating a move that rounds to the
// same place gives false.
TEST(Drag, TheXArrowMovesOnlyXOnTheGrid) {
  EditorState e(with_engine({0.0, 0.5}));
  ASSERT_TRUE(e.select_picked(Picked::of(Picked::Kind::Engine, 0)));
  ASSERT_TRUE(e.begin_move(Handle::of(Handle::Kind::AxisX), {0.0, 0.5}));
  EXPECT_TRUE(e.drag_start);
  EXPECT_TRUE(e.drag_move({1.234, 0.9}, true));
  EXPECT_NEAR(e.design.engines[0].pos.x, 1.2, 1e-12);
  EXPECT_EQ(e.design.engines[0].pos.y, 0.5);
  EXPECT_FALSE(e.drag_move({1.234, 0.9}, true));  // the same step writes nothing
  EXPECT_TRUE(e.drag_move({1.234, 0.9}, false));  // Alt: no rounding
  EXPECT_NEAR(e.design.engines[0].pos.x, 1.234, 1e-12);
  // Moves during the drag leave the undo stack alone; end_move adds a single step for the whole
  // drag, and undoing it goes back to the start.
  EXPECT_TRUE(e.undo_stack.empty());
  EXPECT_EQ(e.dragging(), Handle::of(Handle::Kind::AxisX));
  e.end_move();
  EXPECT_FALSE(e.part_drag);
  EXPECT_FALSE(e.drag_start);
  ASSERT_EQ(e.undo_stack.size(), 1u);
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.design.engines[0].pos, (Vec2{0.0, 0.5}));
}

TEST(Drag, TurningKeepsGrowingPastTheBackAndSnapsToFiveDegrees) {
  EditorState e(with_engine({0.0, 0.0}));
  e.select_picked(Picked::of(Picked::Kind::Engine, 0));
  ASSERT_TRUE(e.begin_move(Handle::of(Handle::Kind::Ring), {1.0, 0.0}));
  // Eight moves of 0.45 radians add up to 3.6, more than half a turn. Each move is small enough
  // for its direction to be clear, which lets the total grow past pi instead of jumping to the
  // other side.
  for (int k = 1; k <= 8; ++k) e.drag_move(Vec2::from_angle(k * 0.45), false);
  EXPECT_NEAR(e.part_drag->turned, 3.6, 1e-9);
  EXPECT_NEAR(e.design.engines[0].angle, wrap_angle(3.6), 1e-9);
  // The total keeps growing, but the angle in the design stays from -pi up to but not including
  // pi: 3.6 is stored as about -2.68.
  EXPECT_GE(e.design.engines[0].angle, -pi);
  EXPECT_LT(e.design.engines[0].angle, pi);
  // 0.5 radians is 28.65 degrees, and the nearest step of five is 30.
  e.drag_move(Vec2::from_angle(0.5), true);
  EXPECT_NEAR(e.design.engines[0].angle, 30.0 * degree, 1e-12);
  e.end_move();
  EXPECT_EQ(e.undo_stack.size(), 1u);
}

// The turn is given as seen on screen. The mirrored mount flips the gun's own frame, so 90 degrees
// on screen is stored as -90.
TEST(Drag, AGunOnAMirroredMountTurnsTheOtherWay) {
  EditorState e(test::with_mount({0.0, 0.0}, true));
  ASSERT_TRUE(e.select_picked(Picked::gun(0, 0)));
  EXPECT_TRUE(e.turn_selected(90.0));
  EXPECT_NEAR(e.design.turrets[0].guns[0].angle, -pi / 2, 1e-12);
  EXPECT_EQ(e.undo_stack.size(), 1u);
}

TEST(Drag, SymmetryWritesTheTwinAndPartsOnTheAxisSlide) {
  Blueprint d = with_engine({0.0, 1.0});
  d.engines.push_back({"engine 2", {0.0, -1.0}, 0.0, 150000.0});
  d.engines.push_back({"engine 3", {-2.0, 0.0}, 0.0, 150000.0});
  EditorState e(d);
  e.symmetry = true;
  // With the grid off the positions follow the pointer exactly, though the moves still ask for
  // snapping.
  e.grid_snap = false;
  e.select_picked(Picked::of(Picked::Kind::Engine, 0));
  ASSERT_TRUE(e.begin_move(Handle::of(Handle::Kind::Centre), {0.0, 1.0}));
  // The twin is settled when the drag begins, and each move then writes the mirrored place: (0.5,
  // 1.2) for this engine gives (0.5, -1.2) for the other. Both belong to one undo step.
  ASSERT_TRUE(e.part_drag->twin);
  e.drag_move({0.5, 1.2}, true);
  EXPECT_EQ(e.design.engines[1].pos, (Vec2{0.5, -1.2}));
  e.end_move();
  EXPECT_EQ(e.undo_stack.size(), 1u);

  e.select_picked(Picked::of(Picked::Kind::Engine, 2));
  ASSERT_TRUE(e.begin_move(Handle::of(Handle::Kind::Centre), {-2.0, 0.0}));
  // Engine 3 stands on the axis, where symmetry lets it move only along x, so the 0.7 in y is
  // dropped.
  e.drag_move({-1.5, 0.7}, true);
  EXPECT_EQ(e.design.engines[2].pos, (Vec2{-1.5, 0.0}));
  e.end_move();
}

TEST(Drag, DoorsSlideAlongTheirWallRailsAndTracksKeepTheirShape) {
  Blueprint d = test::square(3.0);
  d.doors.push_back(sim::Door("door", {0.0, 3.0}, 0.0, 0.6));
  d.tracks.push_back({{-1.0, 1.0}, {1.0, 1.0}, 0.3});
  d.rails.push_back({"rail 1", {{0.0, -1.0}, {1.0, -1.0}, {1.0, -2.0}}, {}});
  EditorState e(d);
  e.grid_snap = false;
  e.select_picked(Picked::of(Picked::Kind::Door, 0));
  ASSERT_TRUE(e.begin_move(Handle::of(Handle::Kind::Centre), {0.0, 3.0}));
  // The wall runs along x at this door, so of the move (0.4, -0.5) only the 0.4 is used and the
  // door stays in its wall.
  e.drag_move({0.4, 2.5}, true);
  EXPECT_EQ(e.design.doors[0].pos, (Vec2{0.4, 3.0}));
  e.end_move();

  e.select_picked(Picked::of(Picked::Kind::Track, 0));
  ASSERT_TRUE(e.begin_move(Handle::of(Handle::Kind::Centre), {0.0, 1.0}));
  // Both ends shift by the same (0.5, 0.5), which keeps the length and direction of the track.
  e.drag_move({0.5, 1.5}, true);
  EXPECT_EQ(e.design.tracks[0].a, (Vec2{-0.5, 1.5}));
  EXPECT_EQ(e.design.tracks[0].b, (Vec2{1.5, 1.5}));
  e.end_move();

  e.select_picked(Picked::of(Picked::Kind::Rail, 0));
  // Starting the drag at the rail's own anchor makes the offset added below exactly the distance
  // its points move.
  const Vec2 mean = *e.part_anchor_hull(Picked::of(Picked::Kind::Rail, 0));
  ASSERT_TRUE(e.begin_move(Handle::of(Handle::Kind::Centre), mean));
  e.drag_move(mean + Vec2{0.5, 0.0}, true);
  EXPECT_NEAR(e.design.rails[0].points[0].x, 0.5, 1e-12);
  EXPECT_NEAR(e.design.rails[0].points[2].y, -2.0, 1e-12);
  e.end_move();
  // Three drags of three different parts make three undo steps.
  EXPECT_EQ(e.undo_stack.size(), 3u);
}

// The carrying mount is decided by where the rack ends up. At (1.5, 0.2) the rack lies wholly
// inside the turret, so it becomes part of mount 0, and the move and the change of mount are
// undone as one step.
TEST(Drag, ARackDraggedIntoATurretIsCarriedByIt) {
  Blueprint d = test::with_big_turret({1.5, 0.0}, 1.0);
  d.racks.push_back(sim::samples::rack("rack 1", {-2.0, 0.0}, 0.3, 0.3, {}));
  EditorState e(d);
  e.grid_snap = false;
  e.select_picked(Picked::of(Picked::Kind::Rack, 0));
  ASSERT_TRUE(e.begin_move(Handle::of(Handle::Kind::Centre), {-2.0, 0.0}));
  e.drag_move({1.5, 0.2}, true);
  e.end_move();
  EXPECT_EQ(e.design.racks[0].mount, std::optional<std::size_t>(0));
  ASSERT_TRUE(e.pending_note);
  EXPECT_NE(e.pending_note->find("is now carried by turret 'big mount'"), std::string::npos);
  EXPECT_EQ(e.undo_stack.size(), 1u);

  // Half in and half out is refused: the design from the start of the drag returns.
  e.pending_note.reset();
  e.select_picked(Picked::of(Picked::Kind::Rack, 0));
  ASSERT_TRUE(e.begin_move(Handle::of(Handle::Kind::Centre), {1.5, 0.2}));
  // The rack now spans x from 2.35 to 2.65, across the turret's edge at 2.5.
  e.drag_move({2.5, 0.2}, true);
  e.end_move();
  ASSERT_TRUE(e.pending_note);
  // Searching backwards from position 0 can only match at the very start, so this checks that the
  // note begins with these words.
  EXPECT_EQ(e.pending_note->rfind("Not moved: ", 0), 0u);
  // A refused drag adds no undo step, and the rack is still carried by the mount it had.
  EXPECT_EQ(e.undo_stack.size(), 1u);
  EXPECT_EQ(e.design.racks[0].mount, std::optional<std::size_t>(0));
}

TEST(Cancel, TheStartReturnsTheNameStays) {
  EditorState e(with_engine({0.0, 0.0}));
  e.select_picked(Picked::of(Picked::Kind::Engine, 0));
  // With no drag under way there is nothing to cancel, and the call says so.
  EXPECT_FALSE(e.cancel_move());
  ASSERT_TRUE(e.begin_move(Handle::of(Handle::Kind::Centre), {0.0, 0.0}));
  e.drag_move({1.0, 1.0}, false);
  // The name is changed in the middle of the drag, so putting back the whole starting design would
  // lose it. Cancelling has to keep the new name while returning the engine.
  e.set_name("renamed");
  EXPECT_TRUE(e.cancel_move());
  EXPECT_EQ(e.design.engines[0].pos, (Vec2{0.0, 0.0}));
  EXPECT_EQ(e.design.name, "renamed");
  EXPECT_FALSE(e.drag_start);
  EXPECT_FALSE(e.part_drag);
  EXPECT_TRUE(e.undo_stack.empty());
  // Neither the cancelled drag nor the new name has left a step to undo.
  EXPECT_FALSE(e.undo());
}

// A cancelled part drag rebuilds what is derived from the design it puts
// back and leaves the mounts at the angles they are shown at.
TEST(Cancel, APartDragKeepsTheMountsWhereTheyStand) {
  Blueprint d = test::with_mount({1.0, 0.0});
  d.engines.push_back({"engine 1", {-1.5, 0.0}, 0.0, 150000.0});
  EditorState e(d);
  ASSERT_EQ(e.mount_states.size(), 1u);
  e.select_picked(Picked::of(Picked::Kind::Engine, 0));
  ASSERT_TRUE(e.begin_move(Handle::of(Handle::Kind::Centre), {-1.5, 0.0}));
  ASSERT_TRUE(e.drag_move({-1.5, 1.0}, false));
  ASSERT_EQ(e.compiled.vehicle.engines.size(), 1u);
  // Taken after the move, so the check below shows that cancelling counts as a further change,
  // although the design is back to an earlier state.
  const std::uint64_t revision = e.revision;
  e.mount_states[0].angle = 0.7;  // as the traverse test turns it
  EXPECT_TRUE(e.cancel_move());
  EXPECT_EQ(e.design.engines[0].pos, (Vec2{-1.5, 0.0}));
  EXPECT_GT(e.revision, revision);
  // The compiled vehicle must follow the design back, or it would still hold the engine at (-1.5,
  // 1).
  EXPECT_EQ(e.compiled.vehicle.engines[0].pos, (Vec2{-1.5, 0.0}));
  // Rebuilding must not reset the mount to its rest angle.
  EXPECT_EQ(e.mount_states[0].angle, 0.7);
  EXPECT_TRUE(e.undo_stack.empty());
}

TEST(TurnAndNudge, OneStepEach) {
  EditorState e(with_engine({0.0, 0.0}));
  e.select_picked(Picked::of(Picked::Kind::Engine, 0));
  ASSERT_TRUE(e.turn_selected(90.0));
  EXPECT_NEAR(e.design.engines[0].angle, pi / 2, 1e-12);
  Blueprint d = e.design;
  // From 170 degrees a turn of 20 passes the back: 190 is stored as -170.
  d.engines[0].angle = 170.0 * degree;
  ASSERT_TRUE(e.commit(d));
  ASSERT_TRUE(e.turn_selected(20.0));
  EXPECT_NEAR(e.design.engines[0].angle, -170.0 * degree, 1e-12);
  // The commit above made a step of its own, so the count is taken afresh before the nudge.
  const std::size_t steps = e.undo_stack.size();
  ASSERT_TRUE(e.nudge(1, 0));
  EXPECT_NEAR(e.design.engines[0].pos.x, 0.1, 1e-12);
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  // A nudge moves by whole grid steps, so a step of zero leaves no distance to move and the call
  // is refused.
  e.grid_step = 0.0;
  EXPECT_FALSE(e.nudge(1, 0));

  // A track has no direction to turn.
  Blueprint t = test::square(3.0);
  t.tracks.push_back({{-1.0, 1.0}, {1.0, 1.0}, 0.3});
  EditorState f(t);
  f.select_picked(Picked::of(Picked::Kind::Track, 0));
  EXPECT_FALSE(f.turn_selected(10.0));
  EXPECT_TRUE(f.undo_stack.empty());
}

// With symmetry on, a part on the centre line may not leave it, so a nudge in y is refused and
// adds no undo step.
TEST(TurnAndNudge, OnTheAxisWithSymmetryYStays) {
  EditorState e(with_engine({0.0, 0.0}));
  e.symmetry = true;
  e.select_picked(Picked::of(Picked::Kind::Engine, 0));
  EXPECT_FALSE(e.nudge(0, 1));
  EXPECT_TRUE(e.undo_stack.empty());
}

TEST(Gizmo, HandlesAndTheirOrder) {
  EditorState e(with_engine({0.0, 0.0}));
  // Nothing is selected yet, so there is no gizmo and no handle to hit.
  EXPECT_FALSE(e.gizmo(100.0));
  EXPECT_FALSE(e.hit_handle({0.0, 0.0}, 100.0));
  e.select_picked(Picked::of(Picked::Kind::Engine, 0));
  const auto g = e.gizmo(100.0);
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->turns);
  EXPECT_NEAR(g->knob.x, 0.45, 1e-12);
  EXPECT_NEAR(g->arrow_length, 0.6, 1e-12);
  // The knob at 0.45 lies within the arrow's length of 0.6, so the ring has to be tried before the
  // x arrow or it could never be grabbed.
  EXPECT_EQ(e.hit_handle(g->knob, 100.0), Handle::of(Handle::Kind::Ring));  // the knob lies on the x arrow too
  EXPECT_EQ(e.hit_handle({0.05, 0.05}, 100.0), Handle::of(Handle::Kind::Centre));
  EXPECT_EQ(e.hit_handle({0.3, 0.03}, 100.0), Handle::of(Handle::Kind::AxisX));
  EXPECT_EQ(e.hit_handle({0.03, 0.5}, 100.0), Handle::of(Handle::Kind::AxisY));
  // This point is about 0.57 from the centre and clear of both arrows and the knob.
  EXPECT_FALSE(e.hit_handle({0.4, 0.4}, 100.0));

  // A door's arrows lie along and across its wall, and it offers no knob.
  Blueprint d = test::square(3.0);
  // The wall runs along y here, so the gizmo's x axis points along +y.
  d.doors.push_back(sim::Door("door", {3.0, 0.0}, pi / 2, 0.6));
  EditorState f(d);
  f.select_picked(Picked::of(Picked::Kind::Door, 0));
  const auto dg = f.gizmo(100.0);
  ASSERT_TRUE(dg);
  EXPECT_FALSE(dg->turns);
  EXPECT_NEAR(dg->x_axis.y, 1.0, 1e-12);
  // This is as far out as the knob of a part that turns, and the ring must not answer there.
  EXPECT_NE(f.hit_handle(dg->origin + Vec2{0.45, 0.0}, 100.0), Handle::of(Handle::Kind::Ring));
}

TEST(Gizmo, AGunOnAMirroredMountShowsItsBarrelAsSeen) {
  Blueprint d = test::with_mount({0.0, 0.0}, true);
  d.turrets[0].guns[0].angle = 0.5;
  EditorState e(d);
  e.select_picked(Picked::gun(0, 0));
  const auto g = e.gizmo(100.0);
  ASSERT_TRUE(g);
  // The mirrored mount flips the gizmo's y axis, so a barrel at +0.5 radians is seen below the x
  // axis, with its knob at y = -0.45 sin 0.5, about -0.22.
  EXPECT_NEAR(g->y_axis.y, -1.0, 1e-12);
  EXPECT_NEAR(g->knob.y, -0.45 * std::sin(0.5), 1e-9);
}

}  // namespace
}  // namespace client
