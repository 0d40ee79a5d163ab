// The clipboard and pasting: summaries, a paste undone leaving the design
// as it was, a cut turret that keeps its twin, fresh ids and names, mirror
// copies, what a scope leaves out, and the roles and names of pasted parts.

#include <gtest/gtest.h>
#include <numbers>

#include "client/editor/editor_state.hpp"
#include "client/selection/clipboard.hpp"
#include "client/selection/paste.hpp"
#include "tests/client/editor/editor_fixtures.hpp"
#include "tests/client/sketch/sketch_fixtures.hpp"
#include "sim/core/angles.hpp"

namespace client {
namespace {

using sim::Blueprint;
using sim::Vec2;
using namespace sketch::test;

// The empty mount makes this a rack that no turret carries; the carried rack further down gives a
// mount index in that place.
sim::AmmoRack rack_at(std::string name, Vec2 at) { return {std::move(name), at, 0.0, std::nullopt, 0.5, 0.3, {}}; }

TEST(Clipboard, SummaryInWords) {
  Blueprint d = test::square(3.0);
  d.racks.push_back(rack_at("rack 1", {0.0, 1.0}));
  d.racks.push_back(rack_at("rack 2", {0.0, -1.0}));
  EditorState e(d);
  e.set_selection({Scope::hull(), {}, {0}, {}, {{SelPart::Kind::Rack, 0}, {SelPart::Kind::Rack, 1}}});
  EXPECT_EQ(e.copy_selection(), std::optional<std::string>{"1 line, 2 ammunition racks"});
  ASSERT_TRUE(e.clipboard);
  EXPECT_EQ(e.clipboard->racks.size(), 2u);
  // An empty clipboard still has words of its own, so the summary is never blank here.
  EXPECT_EQ(Clipboard{}.summary(), "nothing");
  EXPECT_TRUE(Clipboard{}.empty());
  // Nothing to copy keeps the clipboard.
  e.clear_selection();
  EXPECT_FALSE(e.copy_selection());
  EXPECT_EQ(e.clipboard->racks.size(), 2u);
}

TEST(Paste, CopyPasteAndUndoLeaveTheDesignAsItWas) {
  Blueprint d = test::square(1.0);
  d.engines.push_back({"engine 1", {0.2, 0.0}, 0.3, 150000.0});
  EditorState e(d);
  e.select_all();
  // The whole design is compared as file text, so whatever of the paste undo left behind in that
  // text would show.
  const std::string before = e.design.to_json();
  ASSERT_TRUE(e.copy_selection());
  // The clip's anchor is the point that lands on the target, so the copy moves by (3, 0.5). The
  // square from -1 to 1 then spans 2 to 4 in x and -0.5 to 1.5 in y, with its middle at (3, 0.5),
  // where the paint is looked up below.
  const auto report = e.paste_clip(*e.clipboard, e.clipboard->anchor + Vec2{3.0, 0.5});
  ASSERT_TRUE(report);
  // The three counts are pieces of armour, parts, and parts left out: four lines and one engine
  // here.
  EXPECT_EQ(*report, (PasteReport{4, 1, 0}));
  EXPECT_EQ(pasted_words(*report, false), "4 pieces of armour, 1 part");
  EXPECT_EQ(e.design.lines.size(), 8u);
  EXPECT_EQ(e.design.engines.size(), 2u);
  EXPECT_EQ(e.design.engines[1].name, "engine 2");
  // The pasted square is painted like the copied one, and is the selection.
  EXPECT_EQ(e.selection.lines, (std::vector<std::size_t>{4, 5, 6, 7}));
  EXPECT_EQ(e.selection.parts, (std::vector<SelPart>{{SelPart::Kind::Engine, 1}}));
  const sim::Hull& h = e.scope_hull();
  const sim::FaceId f = h.arrangement.locate({3.0, 0.5});
  // The face is checked before it is used as an index, so a point outside the known faces stops
  // the test rather than reading past the end.
  ASSERT_LT(f, h.face_material.size());
  EXPECT_EQ(h.face_material[f], test::steel);
  // Fresh ids.
  for (std::size_t i = 4; i < 8; ++i) EXPECT_GT(e.design.lines[i].id, 4u);
  // Lines, engine and paint go in as one step, so a single undo must take back the whole paste.
  EXPECT_EQ(e.undo_stack.size(), 1u);
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.design.to_json(), before);
}

TEST(Paste, ACutMirroredTurretKeepsItsTwin) {
  Blueprint d = test::with_mount({0.5, 1.0});
  // Both mounts use turret 0 and lie at y 1 and -1, the second marked as mirrored, which makes
  // them twins across the x axis.
  d.mounts.push_back({"mount 2", {0.5, -1.0}, 0.0, 0, true, sim::MountMode::Player});
  EditorState e(d);
  e.symmetry = true;
  e.set_selection({Scope::hull(), {}, {}, {}, {{SelPart::Kind::Mount, 0}}});
  ASSERT_TRUE(e.copy_selection());
  ASSERT_TRUE(e.delete_picked());
  ASSERT_TRUE(e.design.mounts.empty());  // the twin went with it
  // Only mount 0 was copied. Pasting at the clip's own anchor puts it back where it was, and
  // symmetry makes the twin again, which the report does not count.
  const auto report = e.paste_clip(*e.clipboard, e.clipboard->anchor);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->parts, 1u);
  ASSERT_EQ(e.design.mounts.size(), 2u);
  EXPECT_EQ(e.design.mounts[0].pivot, (Vec2{0.5, 1.0}));
  EXPECT_FALSE(e.design.mounts[0].mirrored);
  EXPECT_EQ(e.design.mounts[1].pivot, (Vec2{0.5, -1.0}));
  EXPECT_TRUE(e.design.mounts[1].mirrored);
  // The twins must share one turret index: an edit to the turret design then reaches both, and the
  // list of turrets does not grow.
  EXPECT_EQ(e.design.mounts[0].turret, e.design.mounts[1].turret);
  EXPECT_EQ(e.design.turrets.size(), 1u);
  EXPECT_EQ(e.find_twin(Picked::of(Picked::Kind::Mount, 0)), std::optional<Picked>{Picked::of(Picked::Kind::Mount, 1)});
}

TEST(Paste, AtItsOwnAnchorNothingOfTheDrawingRepeats) {
  Blueprint d = test::square(1.0);
  d.engines.push_back({"engine 1", {0.2, 0.0}, 0.0, 150000.0});
  EditorState e(d);
  e.select_all();
  const auto clip = e.clip_of_selection();
  ASSERT_TRUE(clip);
  // With no shift each line would fall on itself, so no piece is added. The engine is not held
  // back that way: it is pasted on the same spot under the next name.
  const auto report = e.paste_clip(*clip, clip->anchor);
  ASSERT_TRUE(report);
  EXPECT_EQ(*report, (PasteReport{0, 1, 0}));
  EXPECT_EQ(e.design.lines.size(), 4u);
  EXPECT_EQ(e.design.engines[1].name, "engine 2");
}

TEST(Paste, ShortLinesAndArcsAreSkipped) {
  EditorState e(Blueprint("empty"));
  Clipboard clip;
  // The two lengths stand on either side of the shortest line kept: 0.00004 is dropped and 0.00006
  // pasted.
  clip.lines = {line({0, 0}, {0.00004, 0}, 1), line({0, 0}, {0.00006, 0}, 2)};
  // The first arc is dropped for its radius of 0.0009. The second has radius 1 but turns only
  // 0.0009 radians, so it is dropped for its length.
  clip.arcs = {arc({5, 5}, 0.0009, 0.0, 1.0, 3), arc({5, 5}, 1.0, 0.0, 0.0009, 4)};
  const auto report = e.paste_clip(clip, {});
  ASSERT_TRUE(report);
  EXPECT_EQ(report->pieces, 1u);
  ASSERT_EQ(e.design.lines.size(), 1u);
  EXPECT_EQ(e.design.lines[0].b, (Vec2{0.00006, 0}));
  // A full circle where a half circle is: pasted.
  Blueprint half("half");
  // The half circle has the same centre, radius and start as the circle pasted on it, so a repeat
  // cannot be told by those three alone.
  half.arcs = {arc({0, 0}, 1.0, 0.0, std::numbers::pi, 1)};
  EditorState h(half);
  Clipboard circle;
  circle.arcs = {arc({0, 0}, 1.0, 0.0, sim::two_pi, 7)};
  EXPECT_EQ(h.paste_clip(circle, {})->pieces, 1u);
  EXPECT_FALSE(h.paste_clip(circle, {}));  // a second time it repeats
}

TEST(Paste, TheMirrorCopyIsNeitherSelectedNorCounted) {
  EditorState e(Blueprint("empty"));
  e.symmetry = true;
  Clipboard clip;
  clip.lines = {line({1, 0}, {2, 0}, 1)};
  // The clip's anchor is left at the origin, so the target is itself the shift: (1, 0) lands at
  // (1, 0.5) and its mirror copy at (1, -0.5). The main copy comes first in the list, and only it
  // is selected.
  const auto report = e.paste_clip(clip, {0.0, 0.5});
  ASSERT_TRUE(report);
  EXPECT_EQ(report->pieces, 1u);
  ASSERT_EQ(e.design.lines.size(), 2u);
  EXPECT_EQ(e.design.lines[0].a, (Vec2{1, 0.5}));
  EXPECT_EQ(e.design.lines[1].a, (Vec2{1, -0.5}));
  EXPECT_EQ(e.selection.lines, (std::vector<std::size_t>{0}));
  // On the axis the mirror repeats the main copy.
  EXPECT_EQ(e.paste_clip(clip, {0.0, 0.0})->pieces, 1u);
  EXPECT_EQ(e.design.lines.size(), 3u);
  // An arc's mirror runs counter-clockwise from its mirrored end.
  Clipboard bend;
  bend.arcs = {arc({0, 1}, 1.0, 0.0, sim::half_pi, 1)};
  EditorState f(Blueprint("empty"));
  f.symmetry = true;
  ASSERT_TRUE(f.paste_clip(bend, {}));
  ASSERT_EQ(f.design.arcs.size(), 2u);
  EXPECT_NEAR(f.design.arcs[1].center.y, -1.0, 1e-12);
  // Mirroring turns the angles 0 to a quarter turn into 0 to minus a quarter turn. Counted
  // counter-clockwise that arc begins at minus a quarter turn, not at 0.
  EXPECT_NEAR(f.design.arcs[1].start, -sim::half_pi, 1e-12);
}

TEST(Paste, ConstraintsComeAlongOnlyWithAllTheirPieces) {
  Blueprint d("sketched");
  sketch::test::rectangle(d.lines, d.sketch, -1, -1, 1, 1, 1);
  // A dimension names its line by id, not by its place in the list.
  d.sketch.dimensions.push_back(dimension({Measure::Length{1}}, "2"));
  EditorState e(d);
  e.select_all();
  const auto clip = e.clip_of_selection();
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->constraints.size(), 4u);
  EXPECT_EQ(clip->dimensions.size(), 1u);
  ASSERT_TRUE(e.paste_clip(*clip, clip->anchor + Vec2{5, 0}));
  EXPECT_EQ(e.design.sketch.constraints.size(), 8u);
  ASSERT_EQ(e.design.sketch.dimensions.size(), 2u);
  const auto& copied = std::get<Measure::Length>(e.design.sketch.dimensions[1].measure.value);
  // The copied dimension has to follow the copied line. Had it kept id 1 it would measure the
  // first rectangle a second time and leave the new one free.
  EXPECT_EQ(copied.line, e.design.lines[4].id);
  EXPECT_LT(worst_residual(e.design), 1e-9);
}

TEST(Paste, WhatTheScopeCannotHoldIsLeftOut) {
  Blueprint d = test::with_mount({0.0, 0.0}, false, 2);
  EditorState e(d);
  e.scope = Scope::of_turret(0);
  e.mount = 0;
  e.select_all();
  const auto guns = e.clip_of_selection();
  ASSERT_TRUE(guns);
  EXPECT_EQ(guns->summary(), "4 lines, 2 guns");
  // Scope and mount change together: the mount is set while a turret is edited and cleared for the
  // hull.
  e.scope = Scope::hull();
  e.mount.reset();
  e.clear_selection();
  const auto in_hull = e.paste_clip(*guns, guns->anchor + Vec2{1.0, 1.0});
  ASSERT_TRUE(in_hull);
  EXPECT_EQ(*in_hull, (PasteReport{4, 0, 2}));
  EXPECT_EQ(pasted_words(*in_hull, false), "4 pieces of armour, 2 parts left out (a gun belongs in a turret design)");

  Clipboard parts;
  parts.engines.push_back({"engine 1", {0, 0}, 0.0, 1.0});
  parts.racks.push_back(rack_at("rack 1", {0, 0}));
  parts.racks.push_back(rack_at("rack 2", {0, 0.5}));
  e.scope = Scope::of_turret(0);
  e.mount = 0;
  const std::size_t steps = e.undo_stack.size();
  const auto in_turret = e.paste_clip(parts, {});
  ASSERT_TRUE(in_turret);
  // Nothing was pasted, yet there is a report, because it has parts left out to tell of. A paste
  // that merely repeats the drawing gives none.
  EXPECT_EQ(*in_turret, (PasteReport{0, 0, 3}));
  EXPECT_EQ(pasted_words(*in_turret, true), "3 parts left out (engines, tracks and mounts belong on the hull)");
  EXPECT_EQ(e.undo_stack.size(), steps);  // nothing committed
  // Guns into the turret, with their twins off the axis.
  e.symmetry = true;
  Clipboard two;
  two.guns = {guns->guns[0], guns->guns[1]};
  two.anchor = {0.0, 0.0};
  const auto placed = e.paste_clip(two, {0.0, 0.4});
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->parts, 2u);
  // The turret had two guns; two pasted and their two twins make six, while the report counts only
  // the two.
  EXPECT_EQ(e.design.turrets[0].guns.size(), 6u);
}

TEST(Paste, FreshNamesRolesAndTwins) {
  Blueprint d = test::square(3.0);
  d.engines.push_back({"engine 1", {-2, 0}, 0.0, 1.0});
  // The gap at 2 is deliberate: the pasted engine becomes "engine 4", one past the highest number,
  // and does not fill the gap.
  d.engines.push_back({"engine 3", {-2, 1}, 0.0, 1.0});
  d.stations.push_back({{sim::CrewRole::Driver{}}, {2.0, 1.0}, std::nullopt});
  d.wheels.push_back({"front", {1, 2}, 0.0, 0.6, 0.3});
  EditorState e(d);
  Clipboard clip;
  clip.engines.push_back({"engine 1", {0, 1}, 0.0, 1.0});
  clip.stations.push_back({{sim::CrewRole::Driver{}}, {1.0, 1.0}, std::nullopt});
  clip.doors.push_back(sim::Door("x", {0.5, 2.0}, 0.0, 0.45));
  // The last number decides the name given: 0.45 makes a door and 0.44 a hatch, whatever the clip
  // called them.
  clip.doors.push_back(sim::Door("y", {0.5, 2.5}, 0.0, 0.44));
  clip.wheels.push_back({"front", {1, -2}, 0.0, 0.6, 0.3});
  clip.wheels.push_back({"back", {-1, -2}, 0.0, 0.6, 0.3});
  e.symmetry = true;
  const auto report = e.paste_clip(clip, {});
  ASSERT_TRUE(report);
  // One engine, one station, two doors and two wheels; the twins that symmetry adds are not
  // counted.
  EXPECT_EQ(report->parts, 6u);
  ASSERT_EQ(e.design.engines.size(), 4u);
  EXPECT_EQ(e.design.engines[2].name, "engine 4");
  EXPECT_EQ(e.design.engines[3].pos, (Vec2{0, -1}));  // its twin
  // A second driver is a spare; a driver has no mirror twin.
  ASSERT_EQ(e.design.stations.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<sim::CrewRole::Spare>(e.design.stations[1].role.value));
  ASSERT_GE(e.design.doors.size(), 2u);
  // A search from the back limited to position 0 can match only at the start, so this asks whether
  // the name begins with the word.
  EXPECT_EQ(e.design.doors[0].name.rfind("door ", 0), 0u);
  EXPECT_EQ(e.design.doors[1].name.rfind("hatch ", 0), 0u);
  // Wheels are not numbered: "front" is taken, so the pasted wheel loses its name, while "back" is
  // free and stays.
  EXPECT_EQ(e.design.wheels[1].name, "");
  EXPECT_EQ(e.design.wheels[2].name, "back");
}

TEST(Paste, ACarriedRackNamedLikeOneThereTakesTheNextNumber) {
  Blueprint d = test::with_big_turret({1.0, 0.0}, 0.6);
  // The 0 after the angle is the mount index, so this rack rides on mount 0 and is copied with it.
  d.racks.push_back({"rack 2", {0.1, 0.2}, 0.2, 0, 0.4, 0.2, {}});
  EditorState e(d);
  e.set_selection({Scope::hull(), {}, {}, {}, {{SelPart::Kind::Mount, 0}}});
  const auto clip = e.clip_of_selection();
  ASSERT_TRUE(clip);
  // The rack carried by the mount is in the clip but not in the words.
  EXPECT_EQ(clip->summary(), "1 mount");
  ASSERT_TRUE(e.paste_clip(*clip, clip->anchor + Vec2{-2.0, 1.5}));
  ASSERT_EQ(e.design.racks.size(), 2u);
  EXPECT_EQ(e.design.racks[1].name, "rack 3");
  // The copy must point at the pasted mount, index 1; with the old index it would ride on the
  // first one.
  EXPECT_EQ(e.design.racks[1].mount, std::optional<std::size_t>{1});
  EXPECT_EQ(e.design.turrets.size(), 1u);  // the turret of that name is used
  // The mirror copy's mount and rack are mirrored.
  e.symmetry = true;
  ASSERT_TRUE(e.paste_clip(*clip, clip->anchor + Vec2{-2.0, -2.0}));
  ASSERT_EQ(e.design.mounts.size(), 4u);
  EXPECT_TRUE(e.design.mounts[3].mirrored);
  // A carried rack's place is relative to its mount, so the paste's shift does not show in it. The
  // mirror copy only changes signs: y 0.2 and angle 0.2 both become -0.2.
  EXPECT_NEAR(e.design.racks.back().pos.y, -0.2, 1e-12);
  EXPECT_NEAR(e.design.racks.back().angle, -0.2, 1e-12);
}

TEST(Paste, OneEngineEndsAsThePickAndADragRefusesAPaste) {
  EditorState e(test::square(3.0));
  Clipboard clip;
  clip.engines.push_back({"engine 1", {0, 1}, 0.0, 1.0});
  ASSERT_TRUE(e.paste_clip(clip, {}));
  // A lone pasted part becomes the single pick, not a selection of one, so the selection stays
  // empty.
  EXPECT_TRUE(e.selection.empty());
  EXPECT_TRUE(e.part);
  e.select_all();
  ASSERT_TRUE(e.grab_selection({0.0, 1.0}));
  const std::size_t steps = e.undo_stack.size();
  // While the drag is held the paste gives no report and adds no undo step; the drag has to be
  // ended afterwards.
  EXPECT_FALSE(e.paste_clip(clip, {}));
  EXPECT_EQ(e.undo_stack.size(), steps);
  e.end_move();
}

TEST(Duplicate, OneSmallStepAway) {
  EditorState e(test::square(1.0));
  e.select_all();
  e.grid_step = 0.05;
  ASSERT_TRUE(e.duplicate_selection());
  // One grid step right and one down: the corner (-1, -1) goes to (-0.95, -1.05).
  EXPECT_NEAR(e.design.lines[4].a.x, -0.95, 1e-12);
  EXPECT_NEAR(e.design.lines[4].a.y, -1.05, 1e-12);
  EXPECT_FALSE(e.clipboard);
  e.grid_step = 0.25;
  ASSERT_TRUE(e.duplicate_selection());
  // The first copy is now the selection, so this one starts from -0.95. It moves by 0.1, not by
  // the grid's 0.25, and so ends at -0.85.
  EXPECT_NEAR(e.design.lines[8].a.x, -0.85, 1e-12);
  e.clear_selection();
  EXPECT_FALSE(e.duplicate_selection());
}

}  // namespace
}  // namespace client
