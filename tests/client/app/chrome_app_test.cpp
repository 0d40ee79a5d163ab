// The window's chrome as a player meets it, through whole frames of the
// application: the top bar's first controls in their order, what the
// pointer resting on each says and where a click leads; the multiplayer
// window's own bar with its way to the Replays screen; the tool strip's
// crew floor hover; the display key in Drive; and the performance line's
// tick figure while driving.
#include "tests/client/app/app_fixtures.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/ui/perf.hpp"
#include "client/app/top_bar.hpp"
#include "client/drive/drive_state.hpp"
#include "client/platform/spots.hpp"
#include "client/replays/replays_ui.hpp"
#include "sim/career/career.hpp"
#include "tests/client/app/drive_steps.hpp"
#include "tests/client/platform/drawn_text.hpp"

namespace client::app {
namespace chrome_app_test {

struct ChromeFrames : app_test::AppFrames {
  ChromeFrames() { spots::record(true); }
  ~ChromeFrames() { spots::record(false); }

  std::optional<spots::Spot> spot(std::string_view label) {
    frame();
    const auto found = spots::find(label);
    EXPECT_TRUE(found) << "no control " << label;
    return found;
  }
  void click(std::string_view label) {
    const auto s = spot(label);
    if (!s) return;
    const ImVec2 p = s->centre();
    run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", p.x, p.y));
  }
  // What the pointer resting on the control shows.
  std::string tip_over(std::string_view label) {
    const auto s = spot(label);
    if (!s) return {};
    frame({PointerMove{s->centre().x, s->centre().y}});
    frame();
    return spots::last_tip().value_or("");
  }
  // The labels in the order they stand from left to right on their row.
  std::vector<std::string> left_to_right(std::initializer_list<std::string_view> labels) {
    frame();
    std::vector<spots::Spot> found;
    for (std::string_view l : labels)
      if (const auto s = spots::find(l)) found.push_back(*s);
    std::sort(found.begin(), found.end(), [](const spots::Spot& a, const spots::Spot& b) { return a.min.x < b.min.x; });
    std::vector<std::string> out;
    for (const spots::Spot& s : found) out.push_back(s.label);
    return out;
  }
};

std::vector<std::string> strings(std::initializer_list<std::string_view> labels) {
  return {labels.begin(), labels.end()};
}

TEST(TopBar, FirstControlsReadAsTheStateSays) {
  using top_bar::Kind;
  top_bar::Facts range;
  range.mode = Mode::Range;
  const auto items = top_bar::first_controls(range);
  std::vector<std::string> labels;
  for (const top_bar::Item& i : items) labels.push_back(i.label);
  EXPECT_EQ(labels, strings({"Design", "Firing range", "Drive", "Multiplayer", "Replays", "Career", "Help", "Options",
                             "Bug"}));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Kind kind = i < 6 ? Kind::Selectable : i < 8 ? Kind::Button : Kind::Menu;
    EXPECT_EQ(items[i].kind, kind) << items[i].label;
    EXPECT_EQ(items[i].lit, i == 1) << items[i].label;  // lit: the workplace shown; the screens never
  }
  EXPECT_EQ(items[3].tooltip, "Play with friends over the network");
  EXPECT_EQ(items[4].tooltip, "Watch recorded matches again");
  EXPECT_EQ(items[5].tooltip, "Missions of rising difficulty and a research tree, alone or with friends");
  EXPECT_EQ(items[6].tooltip, "The tutorial and the list of keys");
  EXPECT_TRUE(items[0].tooltip.empty() && items[1].tooltip.empty() && items[8].tooltip.empty());

  // The fourth and the sixth follow the connection and the career in use;
  // their hovers stay, and only the way back to a match is amber.
  struct Case {
    bool connected, in_match;
    const char* solo;    // the game played alone; null: one with others
    const char* career;  // in use; null: none
    const char* fourth;
    bool amber;
    const char* sixth;
  };
  const Case cases[] = {
      {false, false, nullptr, nullptr, "Multiplayer", false, "Career"},
      {true, false, nullptr, nullptr, "Multiplayer (connected)", false, "Career"},
      {true, true, "skirmish", nullptr, "Back to the skirmish", true, "Career"},
      {true, true, "mission", "Ace", "Back to the mission", true, "Career: Ace"},
      {true, true, nullptr, "Ace", "Back to the match", true, "Career: Ace"},
  };
  for (const Case& c : cases) {
    top_bar::Facts facts;
    facts.connected = c.connected;
    facts.in_match = c.in_match;
    if (c.solo) facts.solo = c.solo;
    if (c.career) facts.career = c.career;
    const auto got = top_bar::first_controls(facts);
    EXPECT_EQ(got[3].label, c.fourth);
    EXPECT_EQ(got[3].amber, c.amber) << c.fourth;
    EXPECT_FALSE(got[3].lit || got[4].lit || got[5].lit);
    EXPECT_EQ(got[3].tooltip, "Play with friends over the network");
    EXPECT_EQ(got[5].label, c.sixth);
  }
}

TEST(TopBar, OrderHoversAndWhereTheScreensOpen) {
  ChromeFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  EXPECT_EQ(f.left_to_right({"Bug", "Options", "Help", "Career", "Replays", "Multiplayer", "Drive", "Firing range",
                             "Design"}),
            strings({"Design", "Firing range", "Drive", "Multiplayer", "Replays", "Career", "Help", "Options", "Bug"}));
  EXPECT_EQ(f.tip_over("Multiplayer"), "Play with friends over the network");
  EXPECT_EQ(f.tip_over("Replays"), "Watch recorded matches again");

  // Replays opens on the list of the replays folder; its bar leads back.
  f.click("Replays");
  ASSERT_TRUE(a.replays_ui->open);
  EXPECT_FALSE(a.replays_ui->playback);
  EXPECT_EQ(a.replays_ui->library.dir, a.mp.replays_dir());
  EXPECT_FALSE(a.mp.replays_request);
  f.click("Back to the designer");
  EXPECT_FALSE(a.replays_ui->open);

  // The multiplayer window's own bar: back, the title, then Replays, Help
  // and the bug report; its Replays covers the window, which stays open
  // underneath.
  f.click("Multiplayer");
  ASSERT_TRUE(a.multiplayer_shown());
  EXPECT_EQ(f.left_to_right({"Report bug", "Help", "Replays", "window title", "Back to the designer"}),
            strings({"Back to the designer", "window title", "Replays", "Help", "Report bug"}));
  EXPECT_EQ(f.tip_over("Replays"), "Watch recorded matches again");
  f.click("Replays");
  ASSERT_TRUE(a.replays_ui->open);
  EXPECT_TRUE(a.multiplayer_shown());
  f.click("Back to Multiplayer");
  EXPECT_FALSE(a.replays_ui->open);
  EXPECT_TRUE(a.multiplayer_shown());
}

TEST(TopBar, RowsHoldTheGroupsBetweenSeparators) {
  struct Case {
    const char* what;
    std::vector<float> groups;
    float width;
    std::vector<std::size_t> starts;
  };
  const Case cases[] = {
      {"all fit on one row", {100, 200, 50}, 500, {0}},
      {"exactly full", {100, 200, 50}, 350 + 2 * 10, {0}},
      {"one point short: the design's controls go below", {100, 200, 50}, 369, {0, 1}},
      {"the second row full: the last group goes on a third", {300, 200, 150, 60}, 400, {0, 1, 3}},
      {"a group wider than any row stands alone", {100, 500, 50, 50}, 400, {0, 1, 2}},
      {"nothing", {}, 100, {0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(top_bar::row_starts(c.groups, 10, c.width), c.starts) << c.what;
}

// Every control of the bar inside the window and inside the bar's panel,
// the name field as wide as the name, at the default size and the
// smallest the usage text offers.
TEST(TopBar, ShowsWholeAtEitherWindowSize) {
  struct Size {
    float width, height;
  };
  for (const Size size : {Size{1360, 820}, Size{1024, 640}}) {
    for (const char* name : {"casemate tank", "casemate with two drivers"}) {
      SCOPED_TRACE(fmt::format("{}x{} {}", size.width, size.height, name));
      ChromeFrames f;
      ImGui::GetIO().DisplaySize = ImVec2(size.width, size.height);
      f.app->editor.set_name(name);
      f.frame();
      f.frame();
      const ImGuiWindow* bar = ImGui::FindWindowByName("##top_bar");
      ASSERT_NE(bar, nullptr);
      for (const char* label : {"Design", "Bug", "Name field", "Samples", "Redo", "Fit view", "Windows",
                                "Problems summary", "Cost summary"}) {
        const auto s = spots::find(label);
        ASSERT_TRUE(s) << label;
        EXPECT_GE(s->min.x, bar->Pos.x) << label;
        EXPECT_LE(s->max.x, std::min(size.width, bar->Pos.x + bar->Size.x)) << label;
        EXPECT_LE(s->max.y, bar->Pos.y + bar->Size.y) << label;
      }
      const auto field = spots::find("Name field");
      ASSERT_TRUE(field);
      const float text = ImGui::CalcTextSize(name).x + 2.0f * ImGui::GetStyle().FramePadding.x;
      EXPECT_GE(field->max.x - field->min.x, std::max(150.0f, text));
      // The canvas starts below the bar, not under its second row.
      const ImGuiWindow* canvas = ImGui::FindWindowByName("##canvas");
      ASSERT_NE(canvas, nullptr);
      EXPECT_GE(canvas->Pos.y, bar->Pos.y + bar->Size.y);
    }
  }
}

TEST(ToolStrip, CrewFloorSaysWhatItShades) {
  ChromeFrames f;
  f.frame();
  EXPECT_EQ(f.tip_over("Crew floor"), "Where the crew can walk (G): the floor shaded on the canvas");
}

// H steps the display and says so; in a frame that also asks for the next
// shell, the display steps first and the shell's line is the one left.
TEST(FrameKeys, DisplayKeyInDriveComesBeforeTheShellKey) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  drive_steps::click_top_bar(f, "Drive");
  ASSERT_EQ(a.mode, Mode::Drive);
  ASSERT_TRUE(a.drive);
  ASSERT_EQ(a.mp.remembered.hud, hud_layout::Density::Compact);
  const std::uint64_t saves = a.mp.saves();
  f.tap(Key::H);
  EXPECT_EQ(a.mp.remembered.hud, hud_layout::Density::Full);
  EXPECT_EQ(a.status, "Display: full (H to change)");
  EXPECT_EQ(a.mp.saves(), saves + 1);
  f.tap(Key::H);
  EXPECT_EQ(a.status, "Display: off (H to change)");

  f.frame({app_test::press(Key::H), app_test::release(Key::H), app_test::press(Key::Tab), app_test::release(Key::Tab)});
  f.frame();
  EXPECT_EQ(a.mp.remembered.hud, hud_layout::Density::Compact);
  EXPECT_TRUE(a.status.starts_with("Shell: ")) << a.status;
}

// Driving, the read-out adds what a tick of the world costs; a second after
// the drive ends that part is gone again.
TEST(PerfMeter, DriveShowsTheTickFigure) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  perf::meter() = perf::Meter{};  // an earlier application's frames ran on another clock
  f.frame();
  ASSERT_EQ(perf::MODE, perf::PerfMode::Fps);
  drive_steps::click_top_bar(f, "Drive");
  ASSERT_TRUE(a.drive);
  for (int i = 0; i < 10; ++i) f.frame();
  const perf::Snapshot driving = perf::snapshot(perf::meter());
  ASSERT_TRUE(driving.sim);
  EXPECT_GT(*driving.sim, 0.0);
  const std::string line = driving.line();
  EXPECT_NE(line.find("   sim "), std::string::npos) << line;
  EXPECT_TRUE(line.ends_with(" ms/tick")) << line;

  drive_steps::click_top_bar(f, "Design");
  ASSERT_EQ(a.mode, Mode::Design);
  for (int i = 0; i < 62; ++i) f.frame();
  EXPECT_FALSE(perf::snapshot(perf::meter()).sim);
  EXPECT_EQ(perf::snapshot(perf::meter()).line().find("sim"), std::string::npos);
}

// The text of the top bar's problems summary as the frame drew it: what
// follows the Windows menu on its line.
std::string problems_text() {
  const ImGuiWindow* bar = ImGui::FindWindowByName("##top_bar");
  if (!bar) return {};
  for (const drawn_text::Run& r : drawn_text::runs(*bar->DrawList)) {
    const std::size_t at = r.text.find("Windows");
    if (r.text.find("problem") == std::string::npos || at == std::string::npos) continue;
    const std::size_t from = r.text.find_first_not_of(' ', at + std::string_view("Windows").size());
    return from == std::string::npos ? std::string() : r.text.substr(from);
  }
  return {};
}

// The problems count takes in what a server would refuse; the notes, the
// stations that double a role. Both as the top bar shows them.
TEST(TopBar, TheSummaryCountsTheServersRefusalAndTheDoubledRoles) {
  ChromeFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  f.frame();
  ASSERT_EQ(problems_text(), "No problems");

  // Two drivers: only one can drive, the other stands by.
  sim::Blueprint doubled = a.editor.design;
  ASSERT_GE(doubled.stations.size(), 2u);
  doubled.stations[0].role = sim::CrewRole{sim::CrewRole::Driver{}};
  doubled.stations[1].role = sim::CrewRole{sim::CrewRole::Driver{}};
  a.editor.commit(doubled);
  ASSERT_EQ(a.editor.doubled_role_notes().size(), 1u);
  f.frame();
  f.frame();
  EXPECT_EQ(problems_text(), "No problems, 1 note");
  // The Problems window's heading is the same words, in amber: not a green
  // "No problems" above a note.
  a.designer.windows.show("problems");
  f.frame();
  f.frame();
  const ImGuiWindow* body = nullptr;
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (std::string_view(w->Name).find("designer_window_problems_") != std::string_view::npos &&
        std::string_view(w->Name).find("/##body") != std::string_view::npos)
      body = w;
  ASSERT_NE(body, nullptr);
  const auto runs = drawn_text::runs(*body->DrawList);
  const auto heading =
      std::ranges::find_if(runs, [](const drawn_text::Run& r) { return r.text.starts_with("No problems"); });
  ASSERT_NE(heading, runs.end());
  EXPECT_EQ(heading->text, "No problems, 1 note");
  EXPECT_EQ(heading->colour, IM_COL32(235, 190, 90, 255));
  a.designer.windows.close("problems");

  // A paint of a material no server knows: the design is sound, a match
  // would refuse it.
  sim::Blueprint homemade = a.editor.design;
  ASSERT_FALSE(homemade.paints.empty());
  const std::size_t used = homemade.paints.front().material.value;
  ASSERT_GT(used, 0u);
  homemade.materials.materials[used].name = "Homemade steel";
  a.editor.commit(homemade);
  f.frame();
  f.frame();
  ASSERT_TRUE(a.editor.compiled.vehicle.issues.empty());
  // Priced at the dearest 5 cr/kg, the unknown steel also takes it over the
  // player's budget: the note the window lists for it is counted too.
  EXPECT_EQ(problems_text(), "1 problem, 2 notes");
}

// Under a career whose checks are on, the cost is measured against the
// career's budget, and the pointer on it says so.
TEST(TopBar, TheCostStandsAgainstTheCareersBudget) {
  ChromeFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  const std::string own = f.tip_over("Cost summary");
  EXPECT_TRUE(own.starts_with("What the design costs, against Medium (40,000 cr): ")) << own;
  sim::Career career;
  career.name = "Ace";
  a.career.current = career;
  a.career.checks = true;
  const std::string tip = f.tip_over("Cost summary");
  EXPECT_TRUE(tip.starts_with("What the design costs, against ")) << tip;
  EXPECT_NE(tip.find(", the career's budget: "), std::string::npos) << tip;
}

// The crew floor is shaded, and its button lit, while the Crew window
// shows (not while it lies collapsed) and while any fitting waits to be
// placed.
TEST(ToolStrip, TheCrewFloorFollowsTheCrewWindowAndEveryPlacement) {
  ChromeFrames f;
  TavroselApp& a = *f.app;
  a.designer.view_aids.crew_floor = true;
  f.frame();
  ASSERT_FALSE(a.crew_floor_shown());
  a.designer.windows.show("crew");
  f.frame();
  f.frame();
  EXPECT_TRUE(a.crew_floor_shown());
  // A click on the arrow at the left of its title bar folds the window up.
  const ImGuiWindow* crew = nullptr;
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (std::string_view(w->Name).find("##designer_window_crew_") != std::string_view::npos &&
        std::string_view(w->Name).find("/##body") == std::string_view::npos)
      crew = w;
  ASSERT_NE(crew, nullptr);
  const ImGuiStyle& style = ImGui::GetStyle();
  const float x = crew->Pos.x + style.FramePadding.x + ImGui::GetFontSize() * 0.5f;
  const float y = crew->Pos.y + crew->TitleBarHeight() * 0.5f;
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", x, y));
  f.frame();
  ASSERT_TRUE(a.designer.windows.is_open("crew"));
  ASSERT_FALSE(a.designer.windows.showing("crew"));
  EXPECT_FALSE(a.crew_floor_shown()) << "folded up, the window shows nothing of the crew";
  a.designer.windows.close("crew");
  f.frame();
  ASSERT_FALSE(a.crew_floor_shown());
  a.tools.placing_store = StoreKind::Rack;
  f.frame();
  EXPECT_TRUE(a.crew_floor_shown()) << "a rack waiting to be placed";
  a.tools.placing_store.reset();
  a.tools.placing_engine = true;
  f.frame();
  EXPECT_TRUE(a.crew_floor_shown()) << "an engine waiting to be placed";
}

}  // namespace chrome_app_test
}  // namespace client::app
