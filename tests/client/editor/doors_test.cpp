// Doors: where the door tool would cut one (and why not), the mirror twin's
// preview, fresh names, what a compartment holds, and sliding a door.

#include "client/editor/doors.hpp"

#include <gtest/gtest.h>

#include "sim/design/design.hpp"
#include "sim/design/samples.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace client {
namespace {

using sim::Vec2;

// The box's wall is 0.2 m thick and runs from 2.8 to 3.0, so a door in it is centred on x = 2.9. A
// point near no wall gives no preview, while a wall where the door cannot go gives one that
// carries the problem.
TEST(DoorPreview, AtAWallAndWhyNot) {
  const EditorState e(test::open_box(3.0, 0.2));
  const sim::Hull& hull = e.compiled.vehicle.hull;
  const auto door = doors::door_preview(hull, {2.9, 0.5}, 0.6, false, 0.0);
  ASSERT_TRUE(door);
  EXPECT_TRUE(door->fits) << door->problem.value_or("");
  EXPECT_TRUE(door->passable);
  EXPECT_NEAR(door->thickness, 0.2, 1e-6);
  EXPECT_NEAR(door->centre.x, 2.9, 1e-6);
  EXPECT_GT(door->widest, 1.5);
  // The same door from the floor, 0.1 m off the wall, and on the grid.
  const auto near = doors::door_preview(hull, {2.7, 0.53}, 0.6, true, 0.25);
  ASSERT_TRUE(near);
  EXPECT_NEAR(near->centre.x, 2.9, 1e-6);
  // The grid is 0.25 m, so 0.53 along the wall snaps to 0.5. Across the wall the door sits on its
  // middle, not on the grid.
  EXPECT_NEAR(near->centre.y, 0.5, 1e-6);
  EXPECT_FALSE(doors::door_preview(hull, {0.0, 0.0}, 0.6, false, 0.0));  // in the open

  const auto hatch = doors::door_preview(hull, {2.9, 0.5}, 0.4, false, 0.0);
  ASSERT_TRUE(hatch);
  // Fitting and being passable are separate: a 0.4 m opening can be cut but is too narrow to walk
  // through.
  EXPECT_TRUE(hatch->fits);
  EXPECT_FALSE(hatch->passable);
  const auto slit = doors::door_preview(hull, {2.9, 0.5}, 0.15, false, 0.0);
  ASSERT_TRUE(slit);
  EXPECT_EQ(slit->problem, "a door must be wider than the wall is thick (200 mm)");
  const auto wide = doors::door_preview(hull, {2.9, 0.5}, 2.0, false, 0.0);
  ASSERT_TRUE(wide);
  ASSERT_TRUE(wide->problem);
  // The wall must hold the opening and the pocket it slides into, each as wide as the door: 2 ×
  // 2.00 m = 4.00 m.
  EXPECT_TRUE(wide->problem->starts_with("not enough straight wall: a 2.00 m door needs 4.00 m")) << *wide->problem;

  const EditorState thick(test::open_box(3.0, 0.4));
  // A 0.4 m wall runs from 2.6 to 3.0, so its middle is at 2.8.
  const auto deep = doors::door_preview(thick.compiled.vehicle.hull, {2.8, 0.5}, 0.6, false, 0.0);
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->problem, "the wall is 400 mm thick here: doors go in walls up to 300 mm");
}

TEST(DoorPreview, TheMirrorTwin) {
  const EditorState e(test::open_box(3.0, 0.2));
  const auto door = doors::door_preview(e.compiled.vehicle.hull, {2.9, 1.5}, 0.6, false, 0.0);
  ASSERT_TRUE(door && door->fits);
  const auto twin = doors::twin_preview(*door);
  ASSERT_TRUE(twin);
  EXPECT_TRUE(twin->fits);
  // The twin is mirrored in the x axis: y changes sign for the place and for the direction of
  // sliding.
  EXPECT_EQ(twin->centre, (Vec2{door->centre.x, -door->centre.y}));
  EXPECT_EQ(twin->slide, (Vec2{door->slide.x, -door->slide.y}));
  // A door with its pocket across the centre line meets its own twin.
  doors::DoorPreview across = *door;
  // The 0.6 m door now reaches from y = -0.1 to 0.5 and slides towards negative y. Its twin would
  // cover -0.5 to 0.1, so the two overlap.
  across.centre = {2.9, 0.2};
  across.slide = {0.0, -1.0};
  const auto crossed = doors::twin_preview(across);
  ASSERT_TRUE(crossed);
  EXPECT_FALSE(crossed->fits);
  EXPECT_EQ(crossed->problem, "its mirror twin would overlap it: no twin is placed");
  across.centre.y = 0.0;
  // A door centred on the axis is its own mirror image. It has no twin at all, which is different
  // from a twin that does not fit.
  EXPECT_FALSE(doors::twin_preview(across));
}

TEST(Doors, NamesCompartmentsAndSliding) {
  std::vector<sim::Door> list{sim::Door("door 1", {2.9, 1.0}, pi / 2, 0.6), sim::Door("door 3", {2.9, -1.0}, pi / 2, 0.6)};
  // Doors 1 and 3 are taken. Given 1, the answer is door 2; given 2, number 3 is taken for a door,
  // so it is door 4, while hatch 3 is still free because the two kinds have separate names.
  EXPECT_EQ(doors::fresh_door_name(list, 1, true), "door 2");
  EXPECT_EQ(doors::fresh_door_name(list, 2, true), "door 4");
  EXPECT_EQ(doors::fresh_door_name(list, 2, false), "hatch 3");
  // The limit of 0.45 m itself counts as passable.
  EXPECT_TRUE(doors::passable(0.45));
  EXPECT_FALSE(doors::passable(0.44));

  // With stations of its own (here one outside) the design's crew counts,
  // not the automatic layout's.
  sim::Blueprint d = test::open_box(3.0, 0.2);
  d.stations = {sim::samples::station(sim::samples::driver(), {10.0, 10.0})};
  const EditorState empty(d);
  // The face is looked up once and used again below for a design with the same lines.
  const sim::FaceId floor = empty.compiled.vehicle.hull.arrangement.locate({0.0, 0.0});
  // The floor inside the walls is 5.6 m × 5.6 m = 31.36 m², shown as 31.4.
  EXPECT_EQ(doors::compartment_words(empty.compiled.vehicle, empty.design, floor), "an empty compartment (31.4 m\u00B2)");
  d.stations = {sim::samples::station(sim::samples::driver(), {1.0, 1.0})};
  sim::AmmoRack rack;
  rack.name = "rack 1";
  rack.pos = {-1.0, 0.0};
  rack.length = 0.7;
  rack.width = 0.6;
  d.racks.push_back(rack);
  d.doors = list;
  EditorState e(d);
  EXPECT_EQ(doors::compartment_words(e.compiled.vehicle, e.design, floor), "the driver and 'rack 1'");

  e.symmetry = true;
  const std::size_t steps = e.undo_stack.size();
  // With symmetry on, the twin slides the mirrored way: the door goes from 1.0 to 1.2, its twin
  // from -1.0 to -1.2, in one undo step.
  e.slide_door(0, 0.2);
  EXPECT_NEAR(e.design.doors[0].pos.y, 1.2, 1e-12);
  EXPECT_NEAR(e.design.doors[1].pos.y, -1.2, 1e-12);
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  // There is no door 5, so nothing moves and no step is added.
  e.slide_door(5, 0.2);
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  // Sliding a door by its index does not select it.
  EXPECT_FALSE(e.selected_door());
  ASSERT_TRUE(e.select_picked(Picked::of(Picked::Kind::Door, 1)));
  EXPECT_EQ(e.selected_door(), std::optional<std::size_t>(1));
}

}  // namespace
}  // namespace client
