// A status line that stays true: a line that names a part goes once the
// part is edited in its fields, and Undo and Redo say what they changed.
// Placed and undone as a player does it; the fields' edits through the
// functions the fields call, inside the interaction a field opens.
#include "tests/client/app/app_fixtures.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "client/editor/journal.hpp"
#include "client/windows/automation.hpp"
#include "client/windows/stores.hpp"
#include "sim/core/angles.hpp"
#include "sim/core/format.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"

namespace client::app {
namespace status_truth_app_test {

namespace stores = client::windows::stores;

TEST(StatusTruthApp, APlacementLineGoesWhenItsPartIsMovedOrRenamed) {
  struct Case {
    const char* what;
    double x;           // the med bay's x typed in its field
    const char* name;   // its name typed in its field
  };
  const Case cases[] = {{"moved", -0.5, nullptr}, {"renamed", 0.0, "sick bay"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app_test::AppFrames f;
    TavroselApp& a = *f.app;
    a.load_sample(Sample::BoxHull);
    f.frame();
    f.run("0 place medbay\n1 mods\n");
    f.run("0 at 0 0\n1 press\n2 release\n3 mods\n4 mods\n");
    ASSERT_EQ(a.editor.design.medbays.size(), 1u) << a.status;
    const std::string placed = a.status;
    ASSERT_EQ(placed.rfind("Med bay 'med bay", 0), 0u) << placed;
    // An edit to another part leaves the line true.
    sim::Blueprint other = a.editor.design;
    other.scrap += 10.0;
    ASSERT_TRUE(a.editor.commit(std::move(other)));
    f.frame();
    f.frame();
    EXPECT_EQ(a.status, placed);
    auto place = stores::store_place(a.editor.design, StoreKind::MedBay, 0);
    ASSERT_TRUE(place);
    if (c.name) place->name = c.name;
    else place->pos.x = c.x;
    ASSERT_TRUE(stores::edit_store(a.editor, StoreKind::MedBay, 0, *place));
    f.frame();
    a.editor.end_interaction();
    f.frame();
    EXPECT_NE(a.status.find(c.name ? c.name : "selected"), std::string::npos) << a.status;
    EXPECT_NE(a.status, placed);
  }
}

TEST(StatusTruthApp, ALoaderArmsLineGoesWhenItIsRenamed) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  a.load_sample(Sample::BoxHull);
  f.frame();
  a.designer.automation_panel.placing_arm = true;
  f.run("0 at 0 0\n1 press\n2 release\n3 mods\n4 mods\n");
  ASSERT_EQ(a.editor.design.arms.size(), 1u) << a.status;
  const std::string placed = a.status;
  ASSERT_EQ(placed.rfind("Loader arm '", 0), 0u) << placed;
  windows::automation_window::rename_arm(a.editor, 0, "lifter");
  f.frame();
  a.editor.end_interaction();
  f.frame();
  // The selection's line, which names the arm as it is now.
  EXPECT_EQ(a.status.find("'arm 1'"), std::string::npos) << a.status;
  EXPECT_NE(a.status.find("'lifter'"), std::string::npos) << a.status;
}

TEST(StatusTruthApp, UndoAndRedoSayWhatTheyChanged) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  spots::record(true);
  f.frame();
  ASSERT_FALSE(a.editor.design.racks.empty());
  const double was = a.editor.design.racks[0].length;
  sim::Blueprint longer = a.editor.design;
  longer.racks[0].length = was + 0.25;
  ASSERT_TRUE(a.editor.commit(std::move(longer)));
  f.frame();
  // The rack is said by its name, its length as the field rounds it.
  const std::string rack = "rack '" + a.editor.design.racks[0].name + "'";
  ASSERT_NE(rack, "rack ''");
  f.click("Undo");
  EXPECT_EQ(a.status, fmt::format("Undo: {} / length {} \u2192 {}", rack, sim::up_to(was + 0.25, 3), sim::up_to(was, 3)));
  EXPECT_EQ(a.editor.design.racks[0].length, was);
  f.click("Redo");
  EXPECT_EQ(a.status, fmt::format("Redo: {} / length {} \u2192 {}", rack, sim::up_to(was, 3), sim::up_to(was + 0.25, 3)));
  // The journal has the same words under its label.
  EXPECT_NE(journal::text().rfind(fmt::format("redo: {} / length {}", rack, sim::up_to(was, 3))), std::string::npos);
  spots::record(false);
}

// A part turned twice with R and the turns undone with Ctrl+Z: the status
// says the angle in degrees, as the Angle field reads it, not the radians
// the design stores; the journal's line says the same.
TEST(StatusTruthApp, UndoSaysAnAngleInDegrees) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  ASSERT_FALSE(a.editor.design.engines.empty());
  if (a.editor.design.engines[0].angle != 0.0) {
    sim::Blueprint square = a.editor.design;
    square.engines[0].angle = 0.0;
    ASSERT_TRUE(a.editor.commit(std::move(square)));
  }
  Selection engine_only;
  engine_only.scope = a.editor.scope;
  engine_only.parts = {SelPart{SelPart::Kind::Engine, 0}};
  a.editor.set_selection(engine_only);
  f.frame();
  f.tap(Key::R);
  f.tap(Key::R);
  ASSERT_NEAR(std::abs(a.editor.design.engines[0].angle), sim::two_pi / 2.0, 1e-9) << a.status;
  const Modifiers ctrl{false, true, false, false};
  f.tap(Key::Z, ctrl);
  f.tap(Key::Z, ctrl);
  const std::string engine = "engine '" + a.editor.design.engines[0].name + "'";
  EXPECT_NEAR(a.editor.design.engines[0].angle, 0.0, 1e-12);
  // The status line says the step in the words the turn was said with; the
  // journal keeps the change in its own.
  EXPECT_EQ(a.status, "Undo: Turned 90°");
  EXPECT_TRUE(journal::text().ends_with("undo: " + engine + " / angle 90° \u2192 0°\n")) << journal::text();
  f.tap(Key::Z, Modifiers{true, true, false, false});
  EXPECT_EQ(a.status, "Redo: Turned 90°");
  // A step nothing named says its change in the journal's words.
  sim::Blueprint moved = a.editor.design;
  moved.engines[0].angle = 0.0;
  ASSERT_TRUE(a.editor.commit(std::move(moved)));
  f.tap(Key::Z, ctrl);
  EXPECT_EQ(a.status, "Undo: " + engine + " / angle 0° \u2192 90°");
}

// A line one workplace said is not shown on another: a shot's line on the
// range goes when the player walks back to the designer without a word of
// its own, and the designer's own line goes on the range; what the move
// itself says (a drive that cannot move) stays.
TEST(StatusTruthApp, AWorkplaceShowsNoLineAnotherSaid) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  client::spots::record(true);
  f.frame();
  f.click("Firing range");
  ASSERT_EQ(a.mode, Mode::Range);
  EXPECT_EQ(a.status, "") << "the designer's line stayed on the range";
  f.run("0 move 700 500\n1 key Space\n");
  f.frame();
  ASSERT_FALSE(a.range.shots.empty());
  ASSERT_FALSE(a.status.empty());
  f.click("Design");
  ASSERT_EQ(a.mode, Mode::Design);
  EXPECT_EQ(a.status, "") << "the range's line stayed on the designer";
  // The move's own words stay: a drive without an engine says so.
  sim::Blueprint bare = a.editor.design;
  bare.engines.clear();
  ASSERT_TRUE(a.editor.commit(std::move(bare)));
  f.click("Drive");
  EXPECT_EQ(a.mode, Mode::Drive);
  EXPECT_EQ(a.status, "Driving, but cannot move: no engine");
  client::spots::record(false);
}

}  // namespace status_truth_app_test
}  // namespace client::app
