// The workplace panels and the designer windows as a player reads them,
// from what whole frames of the application drew: the drive panel's line
// above the clock and its one scroll area, the battle choice's heading and
// button, the mount sliders' ends, the after-hit readout before and after a
// hit, the window that opens by itself for a placement waiting for its
// click, and the doubled roles' Fix.
#include "tests/client/app/app_fixtures.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <imgui_internal.h>

#include "client/drive/drive_state.hpp"
#include "sim/design/mount.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/world/world.hpp"
#include "sim/core/angles.hpp"
#include "tests/client/app/drive_steps.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include "client/platform/spots.hpp"
#include "sim/design/samples.hpp"

namespace client::app {
namespace panels_app_test {

std::optional<drawn_text::Run> run_of(std::string_view text) { return drawn_text::find(text); }
// Every text of the frame, for a failure's message.
std::string all_text() {
  std::string out;
  for (const drawn_text::Run& r : drawn_text::runs()) out += r.text + " | ";
  return out;
}
// The run that reads exactly so.
std::optional<drawn_text::Run> exactly(std::string_view text) {
  for (const drawn_text::Run& r : drawn_text::runs())
    if (r.text == text) return r;
  return std::nullopt;
}

// Whether a separator line of the frame runs between the two heights.
bool separator_between(float top, float bottom) {
  const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Separator);
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; data && l < data->CmdListsCount; ++l) {
    const ImVector<ImDrawVert>& v = data->CmdLists[l]->VtxBuffer;
    for (int i = 0; i + 3 < v.Size; i += 1)
      if (v[i].col == colour && v[i + 1].col == colour && v[i].pos.y > top && v[i].pos.y < bottom &&
          std::abs(v[i + 1].pos.x - v[i].pos.x) > 100.0f)
        return true;
  }
  return false;
}

// The drive panel: a line between the guns and the world's clock.
TEST(DrivePanel, ALineStandsAboveTheClock) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  drive_steps::click_top_bar(f, "Drive");
  ASSERT_TRUE(a.drive);
  a.drive->paused = true;
  f.frame();
  f.frame();
  const auto restart = run_of("Restart");
  const auto clock = run_of("World time");
  const auto back = exactly("Back to design");
  ASSERT_TRUE(restart && clock && back) << all_text();
  EXPECT_LT(clock->y0, back->y0);
  // Below the last line above the clock, the guns' and the warnings'.
  float above = restart->y1;
  for (const drawn_text::Run& r : drawn_text::runs())
    if (r.x0 < clock->x1 && r.y0 > restart->y1 && r.y1 < clock->y0) above = std::max(above, r.y1);
  EXPECT_TRUE(separator_between(above, clock->y0));
}

// "Battle" is the section's heading; "Start the skirmish" is written 16
// points high.
TEST(BattleChoice, AHeadingAndTheStartButtonsLargerText) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  drive_steps::click_top_bar(f, "Drive");
  ASSERT_EQ(a.mode, Mode::Drive);
  a.mp.skirmish_chosen = true;
  f.frame();
  f.frame();
  const ImFont* body = f.shell.faces().body;
  const ImFont* heading = f.shell.faces().heading;
  ASSERT_TRUE(body && heading);
  const auto width = [](const ImFont* font, float size, const char* text) {
    return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text).x;
  };
  const auto battle = exactly("Battle");
  ASSERT_TRUE(battle);
  const float drawn = battle->x1 - battle->x0;
  EXPECT_LT(std::abs(drawn - width(heading, heading->FontSize, "Battle")),
            std::abs(drawn - width(body, body->FontSize, "Battle")));
  const auto start = exactly("Start the skirmish");
  ASSERT_TRUE(start);
  const float button = start->x1 - start->x0;
  EXPECT_NEAR(button, width(body, 16.0f, "Start the skirmish"), 3.0f);
  EXPECT_GT(button, width(body, body->FontSize, "Start the skirmish") + 6.0f);
}

// A mount's slider on the firing range runs from as far as the mount turns
// clockwise to as far as it turns anticlockwise: both ends are angles the
// mount reaches, whichever side has more room.
TEST(FiringRangePanel, TheMountSliderSpansTheRoomOnEitherSide) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  // A sample with a mount that has more room one way than the other.
  std::optional<std::pair<Sample, std::size_t>> found;
  for (const Sample s : plain_samples) {
    const sim::Vehicle v = blueprint(s).compile_vehicle();
    for (std::size_t m = 0; m < v.mounts.size() && !found; ++m) {
      const sim::Traverse& t = v.mounts[m].traverse;
      if (!t.full_circle && !t.blocked && std::abs(t.room_neg - t.room_pos) > 0.1) found = {s, m};
    }
    if (found) break;
  }
  ASSERT_TRUE(found) << "no sample mount with more room one way";
  a.load_sample(found->first);
  a.mode = Mode::Range;
  f.frame();
  f.frame();
  const std::size_t m = found->second;
  const sim::Traverse t = a.editor.compiled.vehicle.mounts[m].traverse;
  const std::string shown = fmt::format("{:.1f}°", t.centre * sim::degrees_per_radian);
  // The slider's value at rest; dragged all the way left, then right.
  for (const double end : {t.centre - t.room_neg, t.centre + t.room_pos}) {
    a.editor.reset_mount_states();
    f.frame();
    f.frame();
    // On the line of the mount's name.
    const std::vector<drawn_text::Run> runs = drawn_text::runs();
    const std::string& name = a.editor.compiled.vehicle.mounts[m].name;
    // The last such text: the gun choices above may name it too.
    const auto label = std::ranges::find_if(runs.rbegin(), runs.rend(), [&](const drawn_text::Run& r) {
      return r.text == name;
    });
    ASSERT_NE(label, runs.rend()) << name;
    std::optional<drawn_text::Run> value;
    for (const drawn_text::Run& r : runs)
      if (r.text == shown && r.y1 > label->y0 && r.y0 < label->y1) value = r;
    ASSERT_TRUE(value) << shown;
    const float x = value->centre_x(), y = (value->y0 + value->y1) / 2;
    const float to = end < t.centre ? 0.0f : 1360.0f;
    f.run(fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 move {} {}\n4 release\n5 mods\n", x, y, (x + to) / 2,
                      y, to, y));
    ASSERT_LT(m, a.editor.mount_states.size());
    const double angle = a.editor.mount_states[m].angle;
    EXPECT_NEAR(angle, end, 1e-3);
    EXPECT_TRUE(t.contains(angle));
  }
}

// The Drive workplace's side panel is one scroll area: in a small window a
// skirmish's start button, below its settings, is scrolled to.
TEST(DrivePanel, TheBattleChoiceScrollsWithThePanel) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  ImGui::GetIO().DisplaySize = ImVec2(1024, 640);
  f.frame();
  drive_steps::click_top_bar(f, "Drive");
  ASSERT_EQ(a.mode, Mode::Drive);
  a.mp.skirmish_chosen = true;
  f.frame();
  f.frame();
  ASSERT_FALSE(exactly("Start the skirmish")) << "below the bottom at first";
  a.side_scroll = 300.0f;
  f.frame();
  f.frame();
  EXPECT_TRUE(exactly("Start the skirmish"));
}

// Before any hit the after-hit readout is its hint alone; after one it
// tells a door jammed part way open as open, and every damaged gun,
// engine and track with its status.
TEST(AfterHitReadout, TheHintAloneThenEveryDamagedPart) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  // Tall enough for the whole side panel.
  ImGui::GetIO().DisplaySize = ImVec2(1360, 1800);
  a.load_sample(Sample::CompartmentedCasemate);
  a.mode = Mode::Range;
  f.frame();
  f.frame();
  EXPECT_TRUE(run_of("Hits on fuel tanks and racks play out here"));
  EXPECT_FALSE(run_of("after the first hit")) << "no control row before a hit";
  EXPECT_FALSE(run_of("Restock"));

  a.fire();
  ASSERT_TRUE(a.aftermath.world) << a.status;
  ASSERT_FALSE(a.aftermath.world->units.empty());
  a.aftermath.paused = true;
  sim::Unit& u = a.aftermath.world->units.front();
  ASSERT_FALSE(u.doors.empty());
  ASSERT_FALSE(u.engines.empty());
  ASSERT_FALSE(u.guns.empty());
  u.doors[0].part.broken = true;
  u.doors[0].open = 0.2;
  u.engines[0] = sim::Component{};
  u.engines[0].health = 0.5;
  u.guns[0].broken = true;
  f.frame();
  f.frame();
  EXPECT_TRUE(run_of("jammed open")) << "a fifth open is not shut: " << all_text();
  const auto engine = run_of(": health 50%, ");
  ASSERT_TRUE(engine) << u.vehicle.engines[0].name << ": " << all_text();
  EXPECT_NE(engine->text.find(" power"), std::string::npos) << engine->text;
  EXPECT_TRUE(run_of(": BROKEN")) << u.vehicle.gun_name(0);
}

// A placement waiting for its click opens the window it came from, and
// that window closes again once the placement is over.
TEST(DesignerWindows, APendingPlacementOpensItsWindow) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  struct Case {
    std::string_view window;
    std::function<void(bool)> pending;
  };
  const std::vector<Case> cases{
      {"crew",
       [&](bool on) {
         a.tools.placing_station =
             on ? std::optional<sim::CrewRole>(sim::CrewRole{sim::CrewRole::Spare{}}) : std::nullopt;
       }},
      {"automation", [&](bool on) { a.designer.automation_panel.placing_arm = on; }},
      {"stores", [&](bool on) { a.tools.placing_store = on ? std::optional(StoreKind::Tank) : std::nullopt; }},
      {"engines", [&](bool on) { a.tools.placing_engine = on; }},
      {"mounts", [&](bool on) { a.tools.placing_mount = on; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    ASSERT_FALSE(a.designer.windows.is_open(c.window));
    c.pending(true);
    f.frame();
    EXPECT_TRUE(a.designer.windows.is_open(c.window));
    c.pending(false);
    f.frame();
    EXPECT_FALSE(a.designer.windows.is_open(c.window));
  }
}

// A click on the middle of the glyphs that spell the text, as the last frame drew them.
void click_glyphs(app_test::AppFrames& f, std::string_view text) {
  const auto at = drawn_text::find_glyphs(drawn_text::frame_glyphs(), text);
  ASSERT_TRUE(at) << text << ": " << all_text();
  const float x = (at->front().x0 + at->back().x1) / 2, y = (at->front().y0 + at->front().y1) / 2;
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", x, y));
}

// A click on the middle of the text in the open menu (another window may
// show the same word: the summary's "Crew").
void click_menu_row(app_test::AppFrames& f, std::string_view text) {
  const ImGuiWindow* menu = nullptr;
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (w->Active && (w->Flags & ImGuiWindowFlags_Popup)) menu = w;
  ASSERT_NE(menu, nullptr) << all_text();
  const auto at = drawn_text::find_glyphs(drawn_text::glyphs(*menu->DrawList), text);
  ASSERT_TRUE(at) << text << ": " << all_text();
  const float x = (at->front().x0 + at->back().x1) / 2, y = (at->front().y0 + at->front().y1) / 2;
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", x, y));
}

// The open designer windows, back to front.
std::vector<const ImGuiWindow*> designer_windows() {
  std::vector<const ImGuiWindow*> out;
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (w->Active && !w->ParentWindow && std::string_view(w->Name).find("##designer_window_") != std::string_view::npos)
      out.push_back(w);
  return out;
}

// A click on a row of the Windows menu: the window opens, or closes when
// it was open and unfolded; then Escape closes the menu (a click on the
// canvas could land in a window standing there, and use it).
void toggle_from_menu(app_test::AppFrames& f, const char* title) {
  click_glyphs(f, "Windows");
  f.frame();
  click_menu_row(f, title);
  f.tap(client::Key::Escape);
  f.frame();
}

// No open designer window covers the middle of another's title bar.
void every_title_shows() {
  const std::vector<const ImGuiWindow*> shown = designer_windows();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const ImGuiWindow& w = *shown[i];
    const ImVec2 title(w.Pos.x + w.Size.x / 2, w.Pos.y + w.TitleBarHeight() / 2);
    for (std::size_t j = i + 1; j < shown.size(); ++j)
      EXPECT_FALSE(shown[j]->Rect().Contains(title)) << shown[j]->Name << " covers the title of " << w.Name;
  }
}

// Mounts, Engines and Fuel and ammunition share the place where Problems
// stands in the right column. Opened from the Windows menu one after
// another, each opens clear of the one already there, so that every open
// window's title bar still shows; on the small display with the whole
// column open too, also once the windows have settled (the last ones
// stand low, with little room under them). A window closed and opened
// again opens clear of one that took its place meanwhile.
TEST(DesignerWindows, WindowsOpenedOneAfterAnotherFromTheMenuAllShowTheirTitles) {
  constexpr const char* engines = "Engines and running gear";
  struct Case {
    float width, height;
    std::vector<const char*> titles;  // each a click on its row: open, or close when open
    std::size_t open;                 // how many of them stand open at the end
  };
  const std::vector<Case> cases{
      {1360, 820, {"Mounts and guns", engines, "Fuel and ammunition"}, 3},
      {1024, 640, {engines, "Mounts and guns", "Fuel and ammunition", "Crew", "Doors and hatches", "Automation"}, 6},
      {1360, 820, {engines, engines, "Mounts and guns", engines}, 2},
      {1024, 640, {engines, engines, "Mounts and guns", engines}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}x{}: {}", c.width, c.height, fmt::join(c.titles, ", ")));
    app_test::AppFrames f;
    TavroselApp& a = *f.app;
    ImGui::GetIO().DisplaySize = ImVec2(c.width, c.height);
    f.frame();
    f.frame();
    ASSERT_TRUE(a.designer.windows.showing("problems"));
    for (const char* title : c.titles) toggle_from_menu(f, title);
    for (int i = 0; i < 10; ++i) f.frame();
    ASSERT_EQ(designer_windows().size(), 3u + c.open) << all_text();  // the three at first and those opened
    every_title_shows();
  }
}

// Every designer window the game opened stands in a column at a side of
// the canvas (the view fits the design between them), on a small display
// and on the display grown larger: laid out again there, none stands where
// it stood on the small one, in the middle of the canvas; no title is
// covered on either.
TEST(DesignerWindows, TheWindowsTheGameOpenedStandInTheColumnsOnAnyDisplay) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  ImGui::GetIO().DisplaySize = ImVec2(1024, 640);
  f.frame();
  f.frame();
  for (const char* title : {"Mounts and guns", "Crew", "Automation"}) toggle_from_menu(f, title);
  const auto in_columns = [&](const char* where) {
    const Rect& canvas = a.designer.windows.canvas;
    for (const ImGuiWindow* w : designer_windows()) {
      const bool left = std::abs(w->Pos.x - (canvas.x0 + 6.0f)) <= 1.0f;
      const bool right = std::abs(w->Pos.x + w->Size.x - (canvas.x1 - 6.0f)) <= 1.0f;
      EXPECT_TRUE(left || right) << where << ": " << w->Name << " at " << w->Pos.x;
    }
    every_title_shows();
  };
  ASSERT_EQ(designer_windows().size(), 6u);
  in_columns("1024x640");
  ImGui::GetIO().DisplaySize = ImVec2(1360, 820);
  for (int i = 0; i < 10; ++i) f.frame();
  ASSERT_EQ(designer_windows().size(), 6u);
  in_columns("grown to 1360x820");
}

// Fix on a doubled role says how many stations became spares.
TEST(DesignerWindows, TheDoubledRolesFixSaysHowManyStationsBecameSpares) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  sim::Blueprint doubled = a.editor.design;
  ASSERT_GE(doubled.stations.size(), 2u);
  doubled.stations[0].role = sim::CrewRole{sim::CrewRole::Driver{}};
  doubled.stations[1].role = sim::CrewRole{sim::CrewRole::Driver{}};
  a.editor.commit(doubled);
  a.designer.windows.show("problems");
  // The windows stand once each has been drawn and its column shared out.
  for (int i = 0; i < 6; ++i) f.frame();
  // The Fix before the note.
  const auto fix = drawn_text::find_glyphs(drawn_text::frame_glyphs(), "Fix - Crew: Stations");
  ASSERT_TRUE(fix) << all_text();
  const float x = ((*fix)[0].x0 + (*fix)[2].x1) / 2, y = ((*fix)[0].y0 + (*fix)[0].y1) / 2;
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", x, y));
  EXPECT_EQ(a.status, "1 crew station made spare");
  EXPECT_TRUE(a.editor.doubled_role_notes().empty());
}


namespace {

// The height a designer window's body shows this frame (its scroll area),
// and what the body holds.
struct Body {
  float shown = 0, holds = 0;
};
Body body_of(const app_test::AppFrames& f, const windows::Row& row) {
  Body b;
  const auto held = f.app->designer.windows.body_content.find(row.id);
  if (held != f.app->designer.windows.body_content.end()) b.holds = held->second;
  for (const ImGuiWindow* w : designer_windows())
    if (std::string_view(w->Name).starts_with(std::string(row.title) + "##designer_window_"))
      for (const ImGuiWindow* c : ImGui::GetCurrentContext()->Windows)
        if (c->ParentWindow == w && c->Active && (c->Flags & ImGuiWindowFlags_ChildWindow)) b.shown = c->Size.y;
  return b;
}

const ImGuiWindow* window_of(const windows::Row& row) {
  for (const ImGuiWindow* w : designer_windows())
    if (std::string_view(w->Name).starts_with(std::string(row.title) + "##designer_window_")) return w;
  return nullptr;
}

// The window the player asked for shows what its body holds, or 160 points
// of it; every other open window shows a readable body (what it holds, or
// 80 points) or stands folded, its title in sight on the canvas.
void expect_readable(const app_test::AppFrames& f, std::string_view asked, std::string_view when) {
  const Rect& canvas = f.app->designer.windows.canvas;
  for (const windows::Row& row : windows::table()) {
    if (!f.app->designer.windows.is_open(row.id)) continue;
    const ImGuiWindow* w = window_of(row);
    ASSERT_TRUE(w) << row.id << " " << when;
    EXPECT_GE(w->Pos.y, canvas.y0 - 0.5f) << row.id << " " << when;
    EXPECT_LE(w->Pos.y + w->TitleBarHeight(), canvas.y1 + 0.5f) << row.id << " " << when;
    const Body b = body_of(f, row);
    if (row.id == asked) {
      EXPECT_FALSE(w->Collapsed) << row.id << " was asked for, " << when;
      EXPECT_GE(b.shown + 0.5f, std::min(b.holds, 160.0f))
          << row.id << " was asked for and shows " << b.shown << " of " << b.holds << " points, " << when;
    } else if (!w->Collapsed) {
      EXPECT_GE(b.shown + 0.5f, std::min(b.holds, 80.0f))
          << row.id << " shows a sliver: " << b.shown << " of " << b.holds << " points, " << when;
    }
  }
  every_title_shows();
}

}  // namespace

// The designer's windows opened one after another from the Windows menu, at
// both sizes: each opens with a readable body, the room taken from the
// windows the game placed under it, which fold where it reaches them; the
// Problems count then grows Problems to its list.
TEST(ReadableWindows, AWindowThePlayerAsksForShowsItsBody) {
  for (const ImVec2 size : {ImVec2(1360, 820), ImVec2(1024, 640)}) {
    const std::string at = fmt::format("at {}x{}", size.x, size.y);
    app_test::AppFrames f;
    spots::record(true);
    ImGui::GetIO().DisplaySize = size;
    // A hull with no engine, tracks or gun: Problems has a list.
    f.app->replace_design(sim::samples::box_hull(6, 3, 0.05));
    for (int i = 0; i < 6; ++i) f.frame();
    for (const std::string_view id : {"mounts", "engines", "crew", "stores", "sketch", "automation"}) {
      toggle_from_menu(f, std::string(windows::row(id)->title).c_str());
      for (int i = 0; i < 6; ++i) f.frame();
      ASSERT_TRUE(f.app->designer.windows.is_open(id)) << id << " " << at;
      expect_readable(f, id, fmt::format("after {} {}", id, at));
    }
    f.click("Problems summary");
    for (int i = 0; i < 6; ++i) f.frame();
    expect_readable(f, "problems", fmt::format("after the Problems count {}", at));
    const Body problems = body_of(f, *windows::row("problems"));
    EXPECT_GT(problems.holds, 40.0f) << "the hull's problems are listed";
    spots::record(false);
  }
}


// A row added to a window with room for it: the window grows, and nothing
// above the new row moves on the way, in any frame (a scroll bar shown
// while it grew narrowed the body, wrapped the help text onto one more line
// and dropped every row under it, then lifted them again).
TEST(ReadableWindows, AWindowGrowsToANewRowWithoutAScrollBarOrAJump) {
  app_test::AppFrames f;
  f.app->designer.windows.show("sketch");
  for (int i = 0; i < 6; ++i) f.frame();
  const auto button_top = []() -> std::optional<float> {
    // (The headless atlas draws no "p": the button reads "Add   arameter".)
    for (const drawn_text::Run& r : drawn_text::runs())
      if (r.text.starts_with("Add ") && r.text.find("arameter") != std::string::npos) return r.y0;
    return std::nullopt;
  };
  const auto help_foot = []() -> float {
    float foot = 0.0f;
    for (const drawn_text::Run& r : drawn_text::runs())
      if (r.text.find("deg.") != std::string::npos) foot = std::max(foot, r.y1);
    return foot;
  };
  const std::optional<float> before = button_top();
  const float help = help_foot();
  ASSERT_TRUE(before) << all_text();
  ASSERT_GT(help, 0.0f) << all_text();
  const std::size_t parameters = f.app->editor.design.parameters.size();
  ASSERT_TRUE(app_test::click_in_window(f, "sketch", "Add parameter"));
  ASSERT_EQ(f.app->editor.design.parameters.size(), parameters + 1);
  float lowest = *before;
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(fmt::format("frame {} after the click", i));
    const ImGuiWindow* body = app_test::designer_body("sketch");
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->ScrollbarY);
    EXPECT_EQ(help_foot(), help);
    if (const auto top = button_top()) {
      EXPECT_GE(*top, lowest) << "the button went back up";
      lowest = std::max(lowest, *top);
    }
    f.frame();
  }
  const std::optional<float> after = button_top();
  ASSERT_TRUE(after);
  EXPECT_GT(*after, *before + 10.0f);
  EXPECT_LT(*after, *before + 40.0f);
}

// Every designer window stops above the canvas's foot, over neither the
// hint line nor the status line under it: each window opened in turn, and
// each layout, whatever heights it gives, on either display.
TEST(ReadableWindows, NoWindowRunsOverTheStatusLines) {
  const auto expect_above_foot = [](app_test::AppFrames& f, const std::string& when) {
    const float foot = f.app->designer.windows.canvas.y1;
    ASSERT_GT(foot, 0.0f);
    for (const windows::Row& row : windows::table()) {
      if (!f.app->designer.windows.showing(row.id)) continue;
      const std::string name = fmt::format("##designer_window_{}_", row.id);
      for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
        const std::string_view n(w->Name);
        if (!w->WasActive || n.find(name) == std::string_view::npos || n.find("/##body") != std::string_view::npos)
          continue;
        EXPECT_LE(w->Pos.y + w->Size.y, foot + 0.5f) << row.id << " " << when;
      }
    }
  };
  std::vector<std::string_view> every;
  for (const windows::Row& row : windows::table())
    if (row.body) every.push_back(row.id);
  const std::vector<std::vector<std::string_view>> orders = {
      every, {"mounts", "automation", "crew"}, {"automation", "crew"}, {"crew"}};
  for (const ImVec2 size : {ImVec2(1360, 820), ImVec2(1024, 640), ImVec2(900, 480)})
    for (const auto& order : orders) {
      const std::string at = fmt::format("at {}x{}, {}", size.x, size.y, fmt::join(order, " "));
      app_test::AppFrames f;
      ImGui::GetIO().DisplaySize = size;
      f.app->load_sample(Sample::ArmLoadedCasemate);
      for (int i = 0; i < 6; ++i) f.frame();
      for (const std::string_view id : order) {
        f.app->designer.windows.show(id);
        for (int i = 0; i < 6; ++i) f.frame();
        expect_above_foot(f, fmt::format("after {} {}", id, at));
      }
    }
  for (const ImVec2 size : {ImVec2(1360, 820), ImVec2(1024, 640)}) {
    const std::string at = fmt::format("at {}x{}", size.x, size.y);
    app_test::AppFrames f;
    ImGui::GetIO().DisplaySize = size;
    for (int i = 0; i < 6; ++i) f.frame();
    for (std::size_t p = 0; p < windows::presets().size(); ++p) {
      f.app->designer.windows.apply_preset(p);
      for (int i = 0; i < 8; ++i) f.frame();
      expect_above_foot(f, fmt::format("layout {} {}", windows::presets()[p].name, at));
      // Then each window of the layout asked for in turn: it grows, and
      // those under it stand lower, keeping the heights the layout gave.
      for (const std::string_view id : every) {
        if (!f.app->designer.windows.showing(id)) continue;
        f.app->designer.windows.show(id);
        for (int i = 0; i < 6; ++i) f.frame();
        expect_above_foot(f, fmt::format("layout {}, {} asked for, {}", windows::presets()[p].name, id, at));
      }
    }
  }
}

// No two open designer windows the game laid out in one column overlap,
// and none reaches past the canvas's foot onto the status bar.
void expect_apart(const app_test::AppFrames& f, std::string_view when) {
  const Rect& canvas = f.app->designer.windows.canvas;
  const std::vector<const ImGuiWindow*> shown = designer_windows();
  for (const ImGuiWindow* w : shown) {
    EXPECT_LE(w->Pos.y + w->Size.y, canvas.y1 + 0.5f) << w->Name << " runs past the canvas, " << when;
    for (const ImGuiWindow* o : shown)
      if (o != w && o->Pos.x < w->Pos.x + w->Size.x && w->Pos.x < o->Pos.x + o->Size.x) {
        EXPECT_FALSE(o->Pos.y < w->Pos.y + w->Size.y - 0.5f && w->Pos.y < o->Pos.y + o->Size.y - 0.5f)
            << o->Name << " over " << w->Name << ", " << when;
      }
  }
}

bool folded(std::string_view id) {
  const ImGuiWindow* w = window_of(*windows::row(id));
  return !w || w->Collapsed;
}

void pick_from_menu(app_test::AppFrames& f, std::string_view id) {
  toggle_from_menu(f, std::string(windows::row(id)->title).c_str());
  for (int i = 0; i < 6; ++i) f.frame();
}

// The player's path: windows opened one after another from the menu, a
// click inside one, the display shrunk to 1024 x 640 and grown back, every
// window folded as a relaunch may find them, a folded window picked in the
// menu. The window the player asked for or used last never folds; every
// open window shows a readable body or stands folded, none over another
// or the status bar; a change of display never leaves them all folded.
TEST(ReadableWindows, TheWindowThePlayerUsesNeverFolds) {
  app_test::AppFrames f;
  spots::record(true);
  f.app->replace_design(sim::samples::box_hull(6, 3, 0.05));
  for (int i = 0; i < 6; ++i) f.frame();
  for (const std::string_view id :
       {"mounts", "crew", "sketch", "materials", "view", "cost", "stores", "engines", "doors", "automation"}) {
    pick_from_menu(f, id);
    ASSERT_TRUE(f.app->designer.windows.is_open(id)) << id;
    expect_readable(f, id, fmt::format("after {} at 1360", id));
    expect_apart(f, fmt::format("after {} at 1360", id));
  }
  // A click inside Mounts and guns: the player uses it.
  if (folded("mounts")) pick_from_menu(f, "mounts");  // folded: picked in the menu, it opens
  ASSERT_FALSE(folded("mounts"));
  const ImGuiWindow* mounts = window_of(*windows::row("mounts"));
  const float x = mounts->Pos.x + mounts->Size.x / 2, y = mounts->Pos.y + mounts->TitleBarHeight() + 20;
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", x, y));
  for (int i = 0; i < 6; ++i) f.frame();
  expect_readable(f, "mounts", "after a click inside Mounts");
  const auto unfolded = [&] {
    std::size_t n = 0;
    for (const windows::Row& row : windows::table())
      if (f.app->designer.windows.is_open(row.id) && !folded(row.id)) ++n;
    return n;
  };
  for (const ImVec2 size : {ImVec2(1024, 640), ImVec2(1360, 820)}) {
    const std::string at = fmt::format("resized to {}x{}", size.x, size.y);
    ImGui::GetIO().DisplaySize = size;
    for (int i = 0; i < 8; ++i) f.frame();
    expect_readable(f, "mounts", at);
    expect_apart(f, at);
    EXPECT_GE(unfolded(), 2u) << at;
  }
  // Every window folded, as a layout saved so may come back: a change of
  // display lays them out again with bodies.
  for (const windows::Row& row : windows::table())
    if (f.app->designer.windows.is_open(row.id)) f.app->designer.windows.layout.windows[std::string(row.id)].collapsed = true;
  f.app->designer.windows.folded_for_room.clear();
  f.frame();
  ImGui::GetIO().DisplaySize = ImVec2(1024, 640);
  for (int i = 0; i < 8; ++i) f.frame();
  EXPECT_GE(unfolded(), 2u) << "after every window was folded and the display changed";
  expect_apart(f, "after every window was folded");
  // Laid out, the windows stay still.
  const auto places = [] {
    std::vector<std::array<float, 5>> out;
    for (const ImGuiWindow* w : designer_windows())
      out.push_back({w->Pos.x, w->Pos.y, w->Size.x, w->Size.y, w->Collapsed ? 1.0f : 0.0f});
    return out;
  };
  const auto still = places();
  for (int i = 0; i < 10; ++i) f.frame();
  EXPECT_EQ(places(), still) << "the windows move by themselves";
  // A folded window picked in the menu opens, stays open and ticked.
  std::string_view pick;
  for (const windows::Row& row : windows::table())
    if (f.app->designer.windows.is_open(row.id) && folded(row.id)) pick = row.id;
  ASSERT_FALSE(pick.empty());
  pick_from_menu(f, pick);
  EXPECT_TRUE(f.app->designer.windows.is_open(pick)) << pick;
  expect_readable(f, pick, "a folded window picked in the menu");
  expect_apart(f, "a folded window picked in the menu");
  spots::record(false);
}

// A design the view was fitted to is fitted again when the display changes
// size, and lies inside the new canvas; one the player moved since stays
// where the player put it.
TEST(ReadableWindows, AResizeRefitsADesignThatWasFitted) {
  app_test::AppFrames f;
  f.app->replace_design(sim::samples::casemate_tank());
  f.app->fit_view_requested = true;
  for (int i = 0; i < 4; ++i) f.frame();
  const View at_1360 = f.app->view;
  ImGui::GetIO().DisplaySize = ImVec2(1024, 640);
  for (int i = 0; i < 6; ++i) f.frame();
  EXPECT_FALSE(f.app->view == at_1360) << "fitted again";
  const auto bounds = f.app->editor.bounds();
  ASSERT_TRUE(bounds);
  const sim::Vec2 a = workplace::to_screen(f.app->view, bounds->first), b = workplace::to_screen(f.app->view, bounds->second);
  const Rect& c = f.app->canvas_rect;
  EXPECT_TRUE(std::min(a.x, b.x) >= c.x0 && std::max(a.x, b.x) <= c.x1 && std::min(a.y, b.y) >= c.y0 &&
              std::max(a.y, b.y) <= c.y1)
      << "the design inside the canvas at 1024x640";
  // Moved by the player: kept through the next change of size.
  f.app->view.ox += 40;
  f.frame();
  const View moved = f.app->view;
  ImGui::GetIO().DisplaySize = ImVec2(1360, 820);
  for (int i = 0; i < 6; ++i) f.frame();
  EXPECT_TRUE(f.app->view == moved);
}

}  // namespace panels_app_test
}  // namespace client::app
