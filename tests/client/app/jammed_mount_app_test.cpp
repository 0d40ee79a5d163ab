// A turreted design made from a blank one as a player makes it: a hull of
// two rectangles with the ring between them painted, a mount in its middle
// and the first gun, then Fix all until no problem is left. The gun's
// barrel reaches over the front wall, so the fix leaves it in a slot of its
// own size: the Problems window must say why Test traverse does not turn it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/editor/rectangle.hpp"
#include "client/editor/services.hpp"
#include "client/windows/problems.hpp"
#include "sim/fittings/issue.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/client/app/app_fixtures.hpp"

namespace {

using sim::Vec2;

TEST(JammedMount, AGunCutFreeOnlyAtRestIsNamedAndTheTraverseTestLeavesIt) {
  app_test::AppFrames f;
  client::app::TavroselApp& a = *f.app;
  a.new_design();
  f.frame();
  for (const double half : {0.0, 0.05}) {
    client::RectangleRequest r;
    r.corners = {Vec2{-3.0 + half, -1.5 + half}, Vec2{3.0 - half, -1.5 + half}, Vec2{3.0 - half, 1.5 - half},
                 Vec2{-3.0 + half, 1.5 - half}};
    ASSERT_TRUE(a.editor.add_rectangle(r).has_value());
  }
  ASSERT_TRUE(a.editor.paint({-2.975, 0.0}, sim::MaterialId{1}));
  f.frame();
  f.run("0 place mount\n1 at 0 0\n2 press\n2 release\n3 mods\n");
  ASSERT_EQ(a.editor.design.mounts.size(), 1u);
  a.editor.add_gun(a.editor.design.mounts[0].turret);
  f.frame();
  ASSERT_EQ(a.editor.design.turrets[0].guns.size(), 1u);
  ASSERT_FALSE(a.editor.compiled.vehicle.issues.empty());  // the barrel lies across the front wall

  const std::string status = client::windows::fix_all(a.editor);
  EXPECT_EQ(status.rfind("Fixed: ", 0), 0u) << status;
  f.frame();
  const sim::Vehicle& v = a.editor.compiled.vehicle;
  EXPECT_TRUE(v.issues.empty());
  const auto named = std::find_if(v.warnings.begin(), v.warnings.end(), [](const sim::Issue& i) { return i.kind == 65; });
  ASSERT_NE(named, v.warnings.end());
  EXPECT_EQ(named->text.rfind(fmt::format("'{}' can hardly turn", a.editor.design.mounts[0].name), 0), 0u)
      << named->text;
  // The Mounts and guns window's traverse and the note give one total: the
  // true sum rounded once, not the two rounded sides added.
  const std::string turns = client::editor::describe_traverse(v.mounts[0].traverse);
  const std::size_t open = turns.rfind('('), close = turns.find("° total)");
  ASSERT_TRUE(open != std::string::npos && close != std::string::npos && open < close) << turns;
  const std::string total = turns.substr(open + 1, close - open - 1);
  EXPECT_NE(named->text.find(fmt::format("({} degrees in all)", total)), std::string::npos)
      << turns << " / " << named->text;

  // Test traverse with the pointer 90 degrees off: the gun stays where it rests.
  const double rest = a.editor.mount_states[0].angle;
  a.pick_tool(client::Tool::Traverse);
  for (int k = 0; k < 120; ++k) f.run("0 at 0 5\n");
  EXPECT_LT(std::fabs(a.editor.mount_states[0].angle - rest), 0.001);
}

}  // namespace
