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

}  // namespace problems_count_app_test
