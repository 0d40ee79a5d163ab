// The way back from a turret's design to the hull, as a player finds it
// through whole frames of the headless shell: a Wheel tool click while a
// turret is edited places nothing and says where wheels go and how to get
// back; Escape, once nothing is left to drop, goes back to the hull.
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "tests/client/app/app_fixtures.hpp"

namespace turret_way_back_app_test {

using client::Key;
using client::Tool;

struct Desk : app_test::AppFrames {
  client::EditorState& editor() { return app->editor; }
  void click_at(sim::Vec2 at) { run(fmt::format("0 at {} {}\n1 press\n1 release\n2 mods\n", at.x, at.y)); }
  // The casemate's turret picked on the canvas with the Select tool: its
  // design is the one edited.
  void edit_the_turret() {
    run("0 tool Select\n");
    click_at(editor().design.mounts[0].pivot);
    ASSERT_FALSE(editor().scope.is_hull());
  }
  // A point on the hull, off the turret: the front of the hull's left side.
  sim::Vec2 on_the_hull() const { return {-2.5, 1.6}; }
};

// W picks the Wheel tool over the turret's design; a click on the hull
// there places no wheel and the status says wheels go on the hull and how
// to get back; Escape goes back, and the same click places the wheel.
TEST(TurretWayBack, AWheelClickWhileATurretIsEditedSaysTheWayBackAndEscapeTakesIt) {
  Desk d;
  d.frame();
  d.edit_the_turret();
  d.tap(Key::W);
  ASSERT_EQ(d.app->tool, Tool::Wheel);
  const std::size_t wheels = d.editor().design.wheels.size();
  const std::size_t steps = d.editor().undo_stack.size();
  d.click_at(d.on_the_hull());
  EXPECT_EQ(d.editor().design.wheels.size(), wheels);
  EXPECT_EQ(d.editor().undo_stack.size(), steps);
  EXPECT_EQ(d.app->status, "Wheels go on the hull: Esc, or Hull in Mounts and guns, goes back to it");
  d.tap(Key::Escape);
  EXPECT_TRUE(d.editor().scope.is_hull());
  EXPECT_EQ(d.app->status, "Editing the hull");
  EXPECT_EQ(d.app->tool, Tool::Wheel);
  d.click_at(d.on_the_hull());
  EXPECT_GT(d.editor().design.wheels.size(), wheels);
}

// Escape drops what waits first, one thing a press, and leaves the turret's
// design only once nothing is left; over the hull it leaves nothing.
TEST(TurretWayBack, EscapeLeavesATurretOnlyWithNothingLeftToDrop) {
  struct Case {
    const char* what;
    bool turret;                  // a turret's design is edited
    void (*wait)(Desk&);          // what waits when Escape comes
    int presses_to_the_hull;      // Escapes until the hull is edited; 0: it stays as it was
  };
  const Case cases[] = {
      {"the Wheel tool, nothing waiting", true, [](Desk& d) { d.run("0 tool Wheel\n"); }, 1},
      {"a line begun", true,
       [](Desk& d) {
         d.run("0 tool Line\n");
         d.run("0 at 0.2 0.2\n1 press\n");
       },
       2},
      {"Mount again waiting for its click", true,
       [](Desk& d) {
         d.run("0 tool Wheel\n");
         d.app->tools.placing_mount = true;
         d.app->tools.mount_design = d.editor().design.mounts[0].turret;
       },
       2},
      {"the Select tool: the mount picked is dropped with its turret", true, [](Desk&) {}, 1},
      {"the hull edited already", false, [](Desk& d) { d.run("0 tool Wheel\n"); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desk d;
    d.frame();
    if (c.turret) d.edit_the_turret();
    c.wait(d);
    const std::string before = d.app->status;
    int presses = 0;
    while (!d.editor().scope.is_hull() && presses < 3) {
      d.tap(Key::Escape);
      ++presses;
    }
    EXPECT_EQ(presses, c.presses_to_the_hull);
    if (!c.turret) {
      d.tap(Key::Escape);
      EXPECT_NE(d.app->status, "Editing the hull");
    }
    EXPECT_FALSE(d.app->tools.holds_input());
  }
}

// Escape over a turret's picked mount drops the pick and the turret's
// design with it, and says so: the next circle goes into the hull, as the
// status line said it would.
TEST(TurretWayBack, EscapeOffATurretsPickSaysTheHullIsEditedAgain) {
  {
    Desk d;
    d.frame();
    d.edit_the_turret();
    const std::size_t turret_circles = d.editor().design.turrets[0].arcs.size();
    const std::size_t hull_circles = d.editor().design.arcs.size();
    d.tap(Key::Escape);
    EXPECT_TRUE(d.editor().scope.is_hull());
    EXPECT_EQ(d.app->status, "Nothing selected: editing the hull again");
    d.run("0 tool Circle\n0 at -2 0\n1 press\n2 at -1.8 0\n3 release\n4 mods\n");
    EXPECT_EQ(d.editor().design.arcs.size(), hull_circles + 1) << d.app->status;
    EXPECT_EQ(d.editor().design.turrets[0].arcs.size(), turret_circles);
  }
  // Over the hull, Escape says only that nothing is selected.
  Desk d;
  d.frame();
  d.run("0 tool Select\n");
  d.click_at(d.editor().design.engines.at(0).pos);
  ASSERT_TRUE(d.editor().picked());
  d.tap(Key::Escape);
  EXPECT_EQ(d.app->status, "Nothing selected");
}

}  // namespace turret_way_back_app_test
