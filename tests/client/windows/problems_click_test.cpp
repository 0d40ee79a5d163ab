// The Problems window driven as a player does: its Fix all button clicked
// on the screen through the headless shell.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/windows/table.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/samples.hpp"
#include "client/editor/rack_fix.hpp"
#include "client/windows/cost.hpp"
#include "client/windows/problems.hpp"
#include "client/windows/problems_window.hpp"
#include "sim/automation/automation.hpp"
#include "sim/career/research.hpp"
#include "sim/crew/layout.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include "tests/wait_until.hpp"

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
  a.designer.fix_search.synchronous = false;  // Fix all on its thread, as the game runs it
  a.replace_design(overloaded_casemate());
  f.frame();
  f.frame();
  ASSERT_FALSE(a.editor.compiled.vehicle.issues.empty());
  ASSERT_GE(client::windows::fixable_count(a.editor, *a.editor.rack_fixes()), 2u);
  const std::size_t steps = a.editor.undo_stack.size();

  // "Fix all (2)" is the first line of the window's body, at its left,
  // where the window stands once its column is shared out.
  for (int i = 0; i < 6; ++i) f.frame();
  const auto stands = a.designer.windows.standing.find("problems");
  ASSERT_NE(stands, a.designer.windows.standing.end());
  const auto place = stands->second.place;
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", place[0] + 30.0f, place[1] + 38.0f));
  // Fix all works on the fix search's thread; the frames go on until it lands.
  (void)waiting::wait_until([&] {
    f.frame();
    return !a.designer.fix_search.busy();
  });
  EXPECT_EQ(a.status.rfind("Fixed: ", 0), 0u) << a.status;
  EXPECT_EQ(a.editor.undo_stack.size(), steps + 1);
  EXPECT_EQ(client::windows::fixable_count(a.editor, *a.editor.rack_fixes()), 0u);
}

}  // namespace problems_click_test

namespace problems_click_test {

TEST(ProblemsWindow, TheServersCheckAndTheBudgetThatApplies) {
  app_test::AppFrames f;
  client::app::TavroselApp& a = *f.app;
  client::windows::Asked asked;
  const client::windows::Context c = a.designer_context(asked);  // references: it follows the application
  // Longer than a server accepts, and nothing else wrong with it.
  a.replace_design(sim::samples::box_hull(22.0, 3.0, 0.05));
  f.frame();
  ASSERT_TRUE(a.editor.compiled.vehicle.issues.empty());
  const std::optional<std::string> refusal = client::windows::server_refusal(c);
  ASSERT_TRUE(refusal);
  EXPECT_FALSE(refusal->empty());
  a.replace_design(sim::samples::casemate_tank());
  f.frame();
  EXPECT_EQ(client::windows::server_refusal(c), std::nullopt);

  // The player's own budget, then the career's while the designer checks against one.
  a.mp.remembered.design_budget = 20000;
  EXPECT_EQ(client::windows::budget_of(client::windows::cost_target(c)), std::optional<std::uint32_t>(20000));
  sim::Career career;
  career.name = "test career";
  a.career.current = career;
  a.career.checks = true;
  const client::Target target = client::windows::cost_target(c);
  EXPECT_TRUE(std::holds_alternative<client::Target::Career>(target.value));
  EXPECT_EQ(client::windows::budget_of(target), std::optional<std::uint32_t>(sim::Research::from_bought({}).budget));
  f.frame();  // the window draws the career's rows
}

}  // namespace problems_click_test

namespace problems_click_test {

TEST(ProblemsWindow, EitherOkClearsEveryLoadNote) {
  app_test::AppFrames f;
  client::app::TavroselApp& a = *f.app;
  sim::Blueprint d = sim::samples::casemate_tank();
  d.load_notes = {"rack 'left rack': 3 rounds of '37 mm AP' dropped", "rack 'right rack': loads merged"};
  a.replace_design(std::move(d));
  f.frame();
  f.frame();
  ASSERT_TRUE(a.editor.compiled.vehicle.issues.empty());
  ASSERT_EQ(a.editor.design.load_notes.size(), 2u);
  f.frame();
  ASSERT_EQ(a.editor.design.load_notes.size(), 2u);  // shown, not cleared, until clicked
  const std::size_t steps = a.editor.undo_stack.size();
  // Below "No problems" and the "Worth knowing" heading: the first note's "OK".
  const client::windows::Row* row = client::windows::row("problems");
  const auto place = client::windows::default_geometry(a.designer.windows.canvas, row->top, row->bottom, row->right);
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", place[0] + 18.0f, place[1] + 76.0f));
  EXPECT_TRUE(a.editor.design.load_notes.empty());
  EXPECT_EQ(a.editor.undo_stack.size(), steps);  // the notes are no edit
}

}  // namespace problems_click_test

namespace problems_click_test {

// The casemate with a bulkhead that cuts the commander off, and a loader arm
// in a corner of the engine room with nothing to reach.
sim::Blueprint walled_casemate_with_an_idle_arm() {
  client::EditorState e(sim::samples::casemate_tank());
  e.add_line({-0.55, -1.45}, {-0.55, 1.45});
  e.add_line({-0.5, -1.45}, {-0.5, 1.45});
  e.paint({-0.525, 0}, sim::MaterialId(1));
  e.move_station(3, {-1.1, 0.55});
  sim::Blueprint d = e.design;
  sim::LoaderArm arm;
  arm.name = "idle";
  arm.pos = {-1.6, -1.0};
  arm.reach = 0.5;
  d.arms.push_back(arm);
  return d;
}

// While the crew and automation layouts of a change are being built (a
// drag holds them back, as a slow build would), the Worth knowing list
// keeps their rows from the layouts that exist.
TEST(ProblemsWindow, CrewAndAutomationRowsStayWhileTheirLayoutsAreBuilt) {
  app_test::AppFrames f;
  client::app::TavroselApp& a = *f.app;
  a.replace_design(walled_casemate_with_an_idle_arm());
  // Problems alone in the right column, tall enough for its whole list
  // with no budget set (whose note would list among the rows too).
  a.designer.windows.close("summary");
  a.mp.remembered.design_budget = std::nullopt;
  f.frame();
  f.frame();
  const sim::CrewLayout* crew = a.editor.compiled.vehicle.crew_layout_cache->ready();
  const sim::AutomationLayout* machines = a.editor.compiled.vehicle.automation_cache->ready();
  ASSERT_TRUE(crew && machines);
  ASSERT_FALSE(crew->warnings.empty());
  ASSERT_FALSE(machines->warnings.empty());
  const std::string crew_row = "- Crew: " + crew->warnings[0].issue.text;
  const std::string machine_row = "- Automation: " + machines->warnings[0].text;
  const auto listed = [&](const std::string& text) {
    return drawn_text::find_glyphs(drawn_text::frame_glyphs(), text).has_value();
  };
  ASSERT_TRUE(listed(crew_row)) << crew_row;
  ASSERT_TRUE(listed(machine_row)) << machine_row;

  // A change held open: the layouts of its revision are not built meanwhile.
  a.scene_holds_drag = true;
  a.editor.drag_start = a.editor.design;
  sim::Blueprint moved = a.editor.design;
  moved.engines[0].pos.x += 0.01;
  ASSERT_TRUE(a.editor.apply_edit(std::move(moved)));
  f.frame();
  f.frame();
  ASSERT_EQ(a.editor.compiled.vehicle.crew_layout_cache->ready(), nullptr);
  ASSERT_EQ(a.editor.compiled.vehicle.automation_cache->ready(), nullptr);
  EXPECT_TRUE(listed(crew_row)) << crew_row;
  EXPECT_TRUE(listed(machine_row)) << machine_row;
}

// Another design in place (a sample, or the undo that brings the design
// before back) lists nothing of the one it replaced while its own layouts
// are being built: rows kept from the design before would point at its
// places.
TEST(ProblemsWindow, AReplacedDesignsCrewAndAutomationRowsGoWithIt) {
  const std::vector<std::pair<const char*, std::function<void(client::app::TavroselApp&)>>> replacements{
      {"a sample", [](client::app::TavroselApp& a) { a.load_sample(client::Sample::WedgeTank); }},
      {"the undo of the design's own loading", [](client::app::TavroselApp& a) { a.undo(); }},
  };
  for (const auto& [what, replace] : replacements) {
    SCOPED_TRACE(what);
    app_test::AppFrames f;
    client::app::TavroselApp& a = *f.app;
    a.replace_design(walled_casemate_with_an_idle_arm());
    a.designer.windows.close("summary");
    a.mp.remembered.design_budget = std::nullopt;
    f.frame();
    f.frame();
    const sim::CrewLayout* crew = a.editor.compiled.vehicle.crew_layout_cache->ready();
    const sim::AutomationLayout* machines = a.editor.compiled.vehicle.automation_cache->ready();
    ASSERT_TRUE(crew && machines && !crew->warnings.empty() && !machines->warnings.empty());
    const std::vector<std::string> rows{"- Crew: " + crew->warnings[0].issue.text,
                                        "- Automation: " + machines->warnings[0].text};
    const auto listed = [](const std::string& text) {
      return drawn_text::find_glyphs(drawn_text::frame_glyphs(), text).has_value();
    };
    for (const std::string& row : rows) ASSERT_TRUE(listed(row)) << row;

    replace(a);
    // Its layouts held back, as a slow build would: a change held open.
    a.scene_holds_drag = true;
    a.editor.drag_start = a.editor.design;
    f.frame();
    f.frame();
    ASSERT_EQ(a.editor.compiled.vehicle.crew_layout_cache->ready(), nullptr);
    for (const std::string& row : rows) EXPECT_FALSE(listed(row)) << row;
  }
}

}  // namespace problems_click_test

namespace problems_click_test {

// The casemate with a circle drawn in its armour as 2400 short lines, as a
// turret ring's cut once came out: a file more than a server admits.
sim::Blueprint many_lines() {
  sim::Blueprint d = sim::samples::casemate_tank();
  d.name = "many lines";
  constexpr int n = 2400;
  for (int k = 0; k < n; ++k) {
    const double a = 2.0 * 3.141592653589793 * k / n, b = 2.0 * 3.141592653589793 * (k + 1) / n;
    d.lines.push_back({{-1.0 + 0.3 * std::cos(a), 0.3 * std::sin(a)}, {-1.0 + 0.3 * std::cos(b), 0.3 * std::sin(b)}, 0});
  }
  return d;
}

// The size of the design file against what a server admits, in the
// Problems window, counted in the top bar's tally whatever else is wrong,
// and worded with the file's size rounded up to the kilobyte.
TEST(ProblemsWindow, AFileTooBigToSendToAServerIsAProblem) {
  app_test::AppFrames f;
  client::app::TavroselApp& a = *f.app;
  client::windows::Asked asked;
  const client::windows::Context c = a.designer_context(asked);
  a.designer.windows.show("problems");
  a.replace_design(sim::samples::casemate_tank());
  f.frame();
  EXPECT_EQ(client::windows::size_problem(c), std::nullopt);
  const std::size_t fine = client::windows::tally(c).problems;
  f.frame();
  EXPECT_FALSE(drawn_text::find_glyphs(drawn_text::frame_glyphs(), "too big to send").has_value());

  a.replace_design(many_lines());
  f.frame();
  const std::size_t bytes = a.editor.design.to_json().size();
  ASSERT_GT(bytes, std::size_t{256} * 1024);
  const std::string said = fmt::format("too big to send to a server: {} kB of 256 kB", (bytes + 1023) / 1024);
  EXPECT_EQ(client::windows::size_problem(c), said);
  EXPECT_EQ(client::windows::tally(c).problems, a.editor.compiled.vehicle.issues.size() + 1);
  EXPECT_EQ(client::windows::server_refusal(c), std::nullopt);  // said once, by the row of its own
  f.frame();
  EXPECT_TRUE(drawn_text::find_glyphs(drawn_text::frame_glyphs(), said).has_value());

  // The lines gone again, the row goes.
  a.replace_design(sim::samples::casemate_tank());
  f.frame();
  f.frame();
  EXPECT_EQ(client::windows::size_problem(c), std::nullopt);
  EXPECT_EQ(client::windows::tally(c).problems, fine);
}

}  // namespace problems_click_test
