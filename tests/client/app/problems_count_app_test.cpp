// The count of problems and notes the top bar and the Problems window's
// heading read is the count of the rows that window lists, whatever other
// window is open or shut: counted here from the text the window draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/app/summaries.hpp"
#include "client/platform/spots.hpp"
#include "client/windows/problems.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"

using namespace client;
using namespace client::app;
using app_test::AppFrames;

namespace problems_count_app_test {

// Whether the run is drawn inside the window.
bool inside(const drawn_text::Run& r, const ImGuiWindow& w) {
  return r.x0 >= w.Pos.x && r.x1 <= w.Pos.x + w.Size.x && r.y0 >= w.Pos.y && r.y1 <= w.Pos.y + w.Size.y;
}

// The "Worth knowing" rows drawn inside the window: each begins with a dash.
std::size_t note_rows(const ImGuiWindow& w) {
  std::size_t n = 0;
  for (const drawn_text::Run& r : drawn_text::runs())
    if (r.text.starts_with("- ") && inside(r, w)) ++n;
  return n;
}

// The casemate tank with a bulkhead that walls the commander in with the
// engine: the crew layout has notes, the compiler has none of its own.
// With the Crew window shut (its floor is not drawn), and then open, the
// top bar and the heading count the rows the window lists.
TEST(ProblemsCount, TheTopBarAndTheHeadingCountTheRowsTheWindowLists) {
  AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  EditorState& e = a.editor;
  e.add_line({-0.55, -1.45}, {-0.55, 1.45});
  e.add_line({-0.5, -1.45}, {-0.5, 1.45});
  e.paint({-0.525, 0}, sim::MaterialId(1));
  e.move_station(3, {-1.1, 0.55});
  ASSERT_TRUE(e.compiled.vehicle.issues.empty()) << e.compiled.vehicle.issues[0].text;
  // Tall enough that none of its rows is scrolled out of sight.
  a.designer.windows.layout.windows["problems"].rect = {{300.0f, 60.0f, 700.0f, 700.0f}};
  a.designer.windows.show("problems");
  for (const bool crew_open : {false, true}) {
    if (crew_open) a.designer.windows.show("crew");
    for (int i = 0; i < 4; ++i) f.frame();
    ASSERT_EQ(a.designer.windows.is_open("crew"), crew_open);
    const ImGuiWindow* shown = app_test::designer_body("problems");
    ASSERT_NE(shown, nullptr);
    const std::size_t rows = note_rows(*shown);
    ASSERT_GT(rows, 0u) << "the crew layout has notes";
    const std::string words = fmt::format("No problems, {} note{}", rows, rows == 1 ? "" : "s");
    EXPECT_EQ(a.problems_summary().text, words) << (crew_open ? "crew window open" : "crew window shut");
    bool heading = false;
    for (const drawn_text::Run& r : drawn_text::runs()) heading = heading || (r.text == words && inside(r, *shown));
    EXPECT_TRUE(heading) << words;
  }
}

// The problem rows drawn inside the window: the server's refusal, and one
// "{subject}: {text}" (after its fix buttons) a problem of the design.
std::size_t problem_rows(const TavroselApp& a, const ImGuiWindow& w) {
  std::size_t n = 0;
  for (const drawn_text::Run& r : drawn_text::runs())
    if (r.text.starts_with("Multiplayer servers would refuse it: ") && inside(r, w)) ++n;
  for (const sim::Issue& issue : a.editor.compiled.vehicle.issues) {
    const std::string head = fmt::format("{}: ", windows::subject_name(a.editor.design, issue.subject));
    for (const drawn_text::Run& r : drawn_text::runs())
      if (r.text.find(head) != std::string::npos && inside(r, w)) {
        ++n;
        break;
      }
  }
  return n;
}

// The summary's words for the rows listed.
std::string words_for(std::size_t problems, std::size_t notes) {
  const auto of = [](std::size_t n, const char* one) { return fmt::format("{} {}{}", n, one, n == 1 ? "" : "s"); };
  if (problems > 0 && notes > 0) return fmt::format("{}, {}", of(problems, "problem"), of(notes, "note"));
  if (problems > 0) return of(problems, "problem");
  if (notes > 0) return fmt::format("No problems, {}", of(notes, "note"));
  return "No problems";
}

// The Problems window tall enough that none of its rows is scrolled out
// of sight, open, and a few frames drawn.
const ImGuiWindow* problems_shown(AppFrames& f) {
  TavroselApp& a = *f.app;
  a.designer.windows.layout.windows["problems"].rect = {{300.0f, 60.0f, 760.0f, 780.0f}};
  a.designer.windows.show("problems");
  for (int i = 0; i < 4; ++i) f.frame();
  return app_test::designer_body("problems");
}

// Design > New: an empty page has no walls, so no station is walled in, and
// the top bar counts the rows the window lists.
TEST(ProblemsCount, ANewDesignWallsNobodyInAndCountsWhatItLists) {
  AppFrames f;
  TavroselApp& a = *f.app;
  spots::record(true);
  f.click("New");
  ASSERT_TRUE(a.editor.design.lines.empty());
  const ImGuiWindow* shown = problems_shown(f);
  ASSERT_NE(shown, nullptr);
  for (const drawn_text::Run& r : drawn_text::runs())
    EXPECT_EQ(r.text.find("walled in"), std::string::npos) << r.text;
  const std::size_t problems = problem_rows(a, *shown);
  EXPECT_GE(problems, a.editor.compiled.vehicle.issues.size());
  // The player's budget note (an empty page has no rack) is listed and counted.
  EXPECT_GT(note_rows(*shown), 0u);
  EXPECT_EQ(a.problems_summary().text, words_for(problems, note_rows(*shown)));
  spots::record(false);
}

// A design over the player's own budget keeps its budget note while a
// problem comes (an engine put over the hull's wall), and the count holds it.
TEST(ProblemsCount, TheBudgetNoteStaysBesideAProblem) {
  AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  a.mp.remembered.design_budget = 1000;
  for (const bool problem : {false, true}) {
    if (problem) {
      EditorState& e = a.editor;
      ASSERT_FALSE(e.design.lines.empty());
      e.add_engine(e.design.lines.front().a);
      ASSERT_FALSE(e.compiled.vehicle.issues.empty());
    }
    const ImGuiWindow* shown = problems_shown(f);
    ASSERT_NE(shown, nullptr);
    bool budget = false;
    for (const drawn_text::Run& r : drawn_text::runs())
      budget = budget || (r.text.starts_with("- Budget 1,000 cr: ") && inside(r, *shown));
    EXPECT_TRUE(budget) << (problem ? "with a problem" : "without");
    EXPECT_EQ(a.problems_summary().text, words_for(problem_rows(a, *shown), note_rows(*shown)))
        << (problem ? "with a problem" : "without");
  }
}

}  // namespace problems_count_app_test
