// The Problems window driven as a player does: its Fix all button clicked
// on the screen through the headless shell.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/app/windows.hpp"
#include "client/editor/rack_fix.hpp"
#include "client/windows/problems.hpp"
#include "sim/design/samples.hpp"
#include "tests/client/app/app_fixtures.hpp"

namespace problems_click_test {

// The casemate with a round too big for its first rack and nothing in its second.
sim::Blueprint overloaded_casemate() {
  sim::Blueprint d = sim::samples::casemate_tank();
  d.racks[0].load = {sim::RackLoad("152 mm HE", 2)};
  d.racks[1].load.clear();
  return d;
}

TEST(ProblemsWindow, FixAllClickedOnTheScreenIsOneStep) {
  app_test::AppFrames f;
  client::app::TavroselApp& a = *f.app;
  a.replace_design(overloaded_casemate());
  f.frame();
  f.frame();
  ASSERT_FALSE(a.editor.compiled.vehicle.issues.empty());
  ASSERT_GE(client::windows::fixable_count(a.editor.design, a.editor.compiled.vehicle, *a.editor.rack_fixes()), 2u);
  const std::size_t steps = a.editor.undo_stack.size();

  // "Fix all (2)" is the first line of the window's body, at its left.
  const client::app::windows::Row* row = client::app::windows::row("problems");
  ASSERT_NE(row, nullptr);
  const auto place = client::app::windows::default_geometry(a.windows.canvas, row->top, row->bottom, row->right);
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", place[0] + 30.0f, place[1] + 38.0f));
  EXPECT_EQ(a.status.rfind("Fixed: ", 0), 0u) << a.status;
  EXPECT_EQ(a.editor.undo_stack.size(), steps + 1);
  EXPECT_EQ(client::windows::fixable_count(a.editor.design, a.editor.compiled.vehicle, *a.editor.rack_fixes()), 0u);
}

}  // namespace problems_click_test
