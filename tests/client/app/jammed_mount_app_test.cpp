// A turreted design made from a blank one as a player makes it: a hull of
// two rectangles with the ring between them painted, a mount in its middle
// and the first gun. The gun's barrel reaches over the front wall, so the
// rest fix leaves it in a slot of its own size: a problem that says why
// Test traverse does not turn it, and whose own Fix moves the mount clear
// of the hull, after which Test traverse turns it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/editor/rectangle.hpp"
#include "client/editor/services.hpp"
#include "client/editor/units.hpp"
#include "client/windows/problems.hpp"
#include "sim/fittings/issue.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/client/app/app_fixtures.hpp"

namespace {

using sim::Vec2;

std::optional<std::size_t> row_of(const sim::Vehicle& v, std::uint8_t kind) {
  for (std::size_t i = 0; i < v.issues.size(); ++i)
    if (v.issues[i].kind == kind) return i;
  return std::nullopt;
}

TEST(JammedMount, AGunCutFreeOnlyAtRestIsAProblemWhoseFixMovesItClear) {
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
  const sim::Blueprint drawn = a.editor.design;
  const auto at_rest = row_of(a.editor.compiled.vehicle, client::windows::issue_kind::mount_at_rest);
  ASSERT_TRUE(at_rest);  // the barrel lies across the front wall

  // The rest fix, as the row's Fix makes it.
  std::string status = client::windows::cut_away(a.editor, *at_rest);
  EXPECT_EQ(status.rfind("Fixed: the armour under 'mount 1' at rest was cut away, but it turns only ", 0), 0u)
      << status;
  f.frame();
  const sim::Vehicle& v = a.editor.compiled.vehicle;
  ASSERT_EQ(v.issues.size(), 1u);
  EXPECT_EQ(std::ranges::count_if(v.warnings, [](const sim::Issue& i) { return i.kind == sim::issue::hardly_turns; }), 0);
  const sim::Issue held = v.issues.front();
  EXPECT_EQ(held.kind, sim::issue::hardly_turns);
  EXPECT_EQ(held.text.rfind(fmt::format("'{}' can hardly turn", a.editor.design.mounts[0].name), 0), 0u) << held.text;
  // The Mounts and guns window's traverse and the problem give one total:
  // the true sum rounded once, not the two rounded sides added.
  const std::string turns = client::editor::describe_traverse(v.mounts[0].traverse);
  const std::size_t open = turns.rfind('('), close = turns.find("° total)");
  ASSERT_TRUE(open != std::string::npos && close != std::string::npos && open < close) << turns;
  const std::string total = turns.substr(open + 1, close - open - 1);
  EXPECT_NE(held.text.find(fmt::format("({} degrees in all)", total)), std::string::npos)
      << turns << " / " << held.text;
  ASSERT_TRUE(a.editor.can_fix_issue(0));

  // Test traverse with the pointer 90 degrees off: the gun stays where it rests.
  const double rest = a.editor.mount_states[0].angle;
  a.pick_tool(client::Tool::Traverse);
  for (int k = 0; k < 120; ++k) f.run("0 at 0 5\n");
  EXPECT_LT(std::fabs(a.editor.mount_states[0].angle - rest), 0.001);

  // Its Fix moves the mount forward, clear of the hull, nothing cut: no
  // problem is left and the gun turns to the pointer a quarter turn off.
  const std::vector<sim::StructLine> lines = a.editor.design.lines;
  status = client::windows::cut_away(a.editor, 0);
  f.frame();
  const sim::Vec2 pivot = a.editor.design.mounts[0].pivot;
  EXPECT_GT(pivot.x, 3.0);
  EXPECT_EQ(pivot.y, 0.0);
  EXPECT_EQ(a.editor.design.lines, lines);
  EXPECT_EQ(status, fmt::format("Fixed: 'mount 1' moved {} forward, clear of the hull; it turns {}",
                                client::units::format_length(pivot.x),
                                client::editor::describe_traverse(a.editor.compiled.vehicle.mounts[0].traverse)));
  EXPECT_TRUE(a.editor.compiled.vehicle.issues.empty());
  for (int k = 0; k < 240; ++k) f.run(fmt::format("0 at {} 5\n", pivot.x));
  EXPECT_NEAR(a.editor.mount_states[0].angle - rest, std::numbers::pi / 2, 0.02);

  // Fix all from the drawing makes both repairs in one undo step.
  a.replace_design(drawn);
  f.frame();
  status = client::windows::fix_all(a.editor);
  EXPECT_EQ(status.rfind("Fixed: ", 0), 0u) << status;
  EXPECT_TRUE(a.editor.compiled.vehicle.issues.empty());
}

}  // namespace
