// The application's pure pieces: the designer window table and layouts,
// the view, the status texts, the summaries, the size limit, the meter, the
// design files and which scenes can be staged.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <imgui_internal.h>

#include "client/app/canvas.hpp"
#include "client/app/design_files.hpp"
#include "client/editor/limits.hpp"
#include "client/app/status_bar.hpp"
#include "client/app/summaries.hpp"
#include "client/app/tool_strip.hpp"
#include "client/windows/table.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/ui/perf.hpp"
#include "client/settings/settings_file.hpp"
#include "sim/core/format.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"

using namespace client;
using namespace client::app;

TEST(DesignerWindows, TableDefaultsAndLayouts) {
  DesignerWindows w;
  std::vector<std::string_view> open;
  for (const auto& s : client::windows::table())
    if (w.is_open(s.id)) open.push_back(s.id);
  EXPECT_EQ(open, (std::vector<std::string_view>{"inspector", "summary", "problems"}));
  EXPECT_EQ(client::windows::row("Inspector"), nullptr);
  EXPECT_FALSE(w.is_open("Inspector"));

  // "Drawing" on a canvas of 1000 by 800 points whose top left is at (100, 50).
  w.canvas = Rect{100, 50, 1100, 850};
  w.apply_preset(1);
  const auto& problems = *w.layout.windows.at("problems").rect;
  EXPECT_FLOAT_EQ(problems[0], 824);
  EXPECT_FLOAT_EQ(problems[1], 56);
  EXPECT_FLOAT_EQ(problems[2], 270);
  EXPECT_FLOAT_EQ(problems[3], 0.30f * 788 - 6);
  const auto& sketch = *w.layout.windows.at("sketch").rect;
  EXPECT_FLOAT_EQ(sketch[0], 106);
  EXPECT_FLOAT_EQ(sketch[1], 56 + 0.36f * 788);
  EXPECT_FLOAT_EQ(sketch[1] + sketch[3], 850 - 6);  // reaches the canvas's bottom less 6
  EXPECT_FALSE(w.is_open("summary"));
  EXPECT_EQ(w.generation, 1u);
  EXPECT_FLOAT_EQ(client::windows::default_geometry(Rect{0, 0, 2000, 900}, 0, 1, false)[2], 350);

  DesignerWindows unsized;
  unsized.apply_preset(2);
  EXPECT_TRUE(unsized.is_open("crew"));
  EXPECT_FALSE(unsized.layout.windows.at("crew").rect);
  unsized.reset_layout();
  EXPECT_TRUE(unsized.is_open("inspector"));
  EXPECT_FALSE(unsized.is_open("crew"));
}

TEST(DesignerWindows, SmallMovesAreNotWrittenABiggerOneOnceAfterRelease) {
  app_test::Folder folder("windows");
  Multiplayer mp(remembered::Remembered{}, folder.path / settings_file::file_name, false);
  DesignerWindows w;
  w.layout.set_open("inspector", true).rect = std::array<float, 4>{10, 10, 300, 200};
  w.saved = w.layout;
  mp.remembered.designer_windows = w.layout;

  EXPECT_FALSE(client::windows::remember_geometry(w.layout, "inspector", {11, 10, 300, 200}, false));
  save_layout(w, mp, false);
  EXPECT_EQ(mp.saves(), 0u);
  // Dragged 3 points: nothing is remembered while the button is held.
  save_layout(w, mp, true);
  EXPECT_TRUE(client::windows::remember_geometry(w.layout, "inspector", {13, 10, 300, 200}, false));
  save_layout(w, mp, true);
  EXPECT_EQ(mp.saves(), 0u);
  save_layout(w, mp, false);
  save_layout(w, mp, false);
  EXPECT_EQ(mp.saves(), 1u);
  EXPECT_TRUE(client::windows::remember_geometry(w.layout, "inspector", {40.4f, 30.6f, 300, 200}, true));
  EXPECT_EQ(*w.layout.windows.at("inspector").rect, (std::array<float, 4>{13, 10, 300, 200}));  // folded: kept
}

TEST(DesignerWindows, TheBodyIsAsTallAsWhatItHoldsWithinItsRoom) {
  // Body heights of 300 and 100: at most 252, and never less than 80.
  EXPECT_FLOAT_EQ(client::windows::scroll_area_height(300, std::nullopt), 252);  // before its first drawing
  EXPECT_FLOAT_EQ(client::windows::scroll_area_height(300, 120.2f), 121);
  EXPECT_FLOAT_EQ(client::windows::scroll_area_height(300, 900), 252);
  EXPECT_FLOAT_EQ(client::windows::scroll_area_height(100, 900), 80);
  EXPECT_FLOAT_EQ(client::windows::scroll_area_height(300, 0), 1);  // never 0, which would fill the window

  // A window at (10, 50), 270 wide: what stands below its top and across it stops it.
  const std::array<float, 4> at{10, 50, 270, 200};
  using Places = std::vector<std::array<float, 4>>;
  EXPECT_FALSE(client::windows::room_below(at, Places{}));
  EXPECT_FALSE(client::windows::room_below(at, Places{{10, 50, 270, 300}}));   // the same place: stacked over it
  EXPECT_FALSE(client::windows::room_below(at, Places{{400, 300, 270, 100}})); // beside it
  EXPECT_FALSE(client::windows::room_below(at, Places{{10, 20, 270, 100}}));   // above it
  EXPECT_EQ(client::windows::room_below(at, Places{{200, 400, 270, 100}, {10, 300, 270, 100}}),
            std::optional<float>(244));

  // A window the game placed stops at the room under it (its title bar and
  // margins 40 points here), however little of its body that leaves: never
  // over the title of the window below.
  const struct {
    const char* what;
    std::optional<float> room;
    float area;
  } stops[] = {
      {"nothing under it: the whole area", std::nullopt, 200},
      {"room for more: the whole area", 400, 200},
      {"room for less: what the room leaves", 140, 100},
      {"room for less than the least body: still what it leaves", 70, 30},
      {"room for no body: a single point, the title in sight", 20, 1},
  };
  for (const auto& s : stops) EXPECT_FLOAT_EQ(client::windows::stopped_area(200, s.room, 40), s.area) << s.what;
}

// Several rows of the table share one default place (Mounts and guns,
// Engines and running gear, ... where Problems stands). A window the game
// opens where another stands takes the room under the windows of its
// column, else the room in the other column, else it stands a title bar
// under a window of its column: it hides no window where there is room,
// never a title, and never steps in over the design between the columns.
TEST(DesignerWindows, AWindowOpensInTheRoomItsColumnsLeave) {
  const Rect canvas{100, 50, 1100, 850};  // 270-point columns; 788 points of height between the margins
  using Place = std::array<float, 4>;
  using Places = std::vector<Place>;
  const client::windows::Slot mounts = client::windows::slot_of(*client::windows::row("mounts"));
  const client::windows::Slot sketch = client::windows::slot_of(*client::windows::row("sketch"));
  constexpr float right = 1100 - 270 - 6, left = 106, foot = 850 - 6;
  const float own_top = 56 + 0.44f * 788;
  const Place own{right, own_top, 270, 0.56f * 788};
  const Place summary{right, 56, 270, 0.44f * 788 - 6};
  const Place problems{right, own_top, 270, 50};  // Problems as it is drawn, one line tall
  const Place whole_right{right, 56, 270, 788}, whole_left{left, 56, 270, 788};
  const Place moved{700, 300, 300, 200};  // where the player put a window
  const client::windows::Bars bars{24, 160};  // the least height no less than the height judged
  const struct {
    const char* what;
    client::windows::Slot slot;
    Places standing;
    Place opens;
  } cases[] = {
      {"nothing there: its own place", mounts, {}, own},
      {"Problems there: under it, to the foot", mounts, {summary, problems},
       {right, own_top + 56, 270, foot - own_top - 56}},
      {"the other column is no matter", sketch, {whole_right}, {left, 56 + 0.40f * 788, 270, 0.60f * 788}},
      {"its column full: the other column", mounts, {whole_right}, {left, 56, 270, 788}},
      {"too little room under Problems: the other column", mounts,
       {summary, problems, {right, own_top + 56, 270, foot - own_top - 56 - 100}}, {left, 56, 270, 788}},
      {"both full: over a window's body, its title in sight", mounts, {whole_right, whole_left}, own},
      {"no room anywhere: over the foot of the last window, every title in sight", mounts,
       {summary, problems, {right, own_top + 56, 270, foot - own_top - 56}, whole_left}, {right, foot - 160, 270, 160}},
      {"every foot holds a title too: a title bar under the top of its column", mounts,
       {summary, problems, {right, own_top + 56, 270, foot - own_top - 56 - 40}, {right, foot - 34, 270, 34},
        {left, 56, 270, 788 - 40}, {left, foot - 34, 270, 34}},
       {right, 56 + 24, 270, 788 - 24}},
      {"a window the player put over its own place: the room under it", mounts, {moved},
       {right, 506, 270, foot - 506}},
  };
  for (const auto& c : cases) {
    const Place p = client::windows::opening_place(canvas, c.slot, std::nullopt, std::nullopt, 160, c.standing, bars);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(p[k], c.opens[k], 0.01f) << c.what << " [" << k << "]";
  }
  // A title below the least height of the window (title bar, margins and
  // 80 points of body: 115 here) is no hindrance: the window stops short of
  // the one it stands over. Counted with all 160 points, it hid that title.
  const Places low_title{summary, {right, own_top + 130, 270, 300}, whole_left};
  EXPECT_EQ(client::windows::opening_place(canvas, mounts, std::nullopt, std::nullopt, 160, low_title,
                                           client::windows::Bars{24, 35}),
            own);
  EXPECT_NE(client::windows::opening_place(canvas, mounts, std::nullopt, std::nullopt, 160, low_title, bars), own);

  // Where it stood before, taken to this canvas, beats the room elsewhere
  // when its own place is taken.
  const Place before{right, 600, 270, 244};
  const Place p = client::windows::opening_place(canvas, mounts, std::nullopt, before, 160, Places{problems}, bars);
  EXPECT_EQ(p, before);
  // Where it stood on this canvas before (a display grown back) beats a
  // place that covers less of another window's body, over no title: here
  // a title bar under the Design summary's top, where it stood.
  const Place again{right, 56 + 24, 270, 300};
  EXPECT_EQ(client::windows::opening_place(canvas, mounts, again, before, 160, Places{summary, problems}, bars), again);
  // Over a title (the summary's own place now taken by it), it is offered
  // like any other place.
  const Place over_title{right, 60, 270, 300};
  EXPECT_NE(client::windows::opening_place(canvas, mounts, over_title, before, 160, Places{summary, problems}, bars),
            over_title);

  // Taken to another canvas: as far from the nearer side, at the same
  // fraction of the height between the margins.
  const Rect small{44, 84, 1024, 568};  // 472 between the margins
  const Place at_right = client::windows::followed({right, 56 + 0.5f * 788, 270, 394}, canvas, small);
  EXPECT_FLOAT_EQ(at_right[0], 1024 - 270 - 6);
  EXPECT_FLOAT_EQ(at_right[1], 90 + 0.5f * 472);
  EXPECT_FLOAT_EQ(at_right[3], 236);
  EXPECT_FLOAT_EQ(client::windows::followed({left, 56, 270, 100}, canvas, small)[0], 44 + 6);
}

TEST(View, FitZoomAndGrid) {
  const View fitted = view::fit(std::nullopt, Rect{0, 0, 1000, 800});
  EXPECT_DOUBLE_EQ(view::to_screen(fitted, {-5, 0}).x, 60);  // 60 points to spare on each side
  EXPECT_DOUBLE_EQ(view::to_screen(fitted, {5, 0}).x, 940);
  EXPECT_DOUBLE_EQ(view::to_screen(fitted, {0, 0}).y, 400);

  const View v = view::zoom_at(fitted, {300, 200}, 1.7);
  const sim::Vec2 before = view::to_world(fitted, {300, 200}), after = view::to_world(v, {300, 200});
  EXPECT_NEAR(before.x, after.x, 1e-12);
  EXPECT_NEAR(before.y, after.y, 1e-12);
  EXPECT_EQ(view::zoom_at(fitted, {0, 0}, 1e-9).ppm, 0.5);
  EXPECT_EQ(view::zoom_at(fitted, {0, 0}, 1e9).ppm, 200000);
  EXPECT_EQ(view::zoom_at(fitted, {0, 0}, std::nan("")), fitted);

  EXPECT_NEAR(view::grid_step(0.1, 100), 0.1, 1e-12);
  EXPECT_NEAR(view::grid_step(0.1, 50), 0.2, 1e-12);
  EXPECT_NEAR(view::grid_step(0.1, 10), 1, 1e-12);
  EXPECT_NEAR(view::grid_step(0.1, 1), 10, 1e-12);

  // The standard windows take both sides of a 1000-point canvas.
  const DesignerWindows w;
  const Rect area = view::available_area(Rect{0, 0, 1000, 800}, w, true);
  EXPECT_FLOAT_EQ(area.x0, 282);
  EXPECT_FLOAT_EQ(area.x1, 1000 - 282);
  EXPECT_EQ(view::available_area(Rect{0, 0, 1000, 800}, w, false), (Rect{0, 0, 1000, 800}));
}

TEST(StatusBar, Texts) {
  EXPECT_EQ(status_text::pointer(std::nullopt, "steel"), "x        - m   y        - m");
  EXPECT_EQ(status_text::pointer(sim::Vec2{1.5, -0.25}, "steel"), "x    1.500 m   y   -0.250 m   steel");
  sim::Vehicle v;
  v.outline = {sim::Vec2{0, 0}, {20.01, 0}, {20.01, 6}, {0, 6}};
  const auto big = limits::size_check(v);
  ASSERT_TRUE(big);
  EXPECT_TRUE(big->too_long);
  EXPECT_FALSE(big->too_wide);
  EXPECT_EQ(status_text::size(*big), "Size 20.01 x 6.00 m");
  EXPECT_NE(status_text::size_tooltip(*big).find(": too big for multiplayer"), std::string::npos);
  v.outline = {sim::Vec2{0, 0}, {20, 0}, {20, 6}, {0, 6}};
  EXPECT_FALSE(limits::size_check(v)->too_long);
  EXPECT_DOUBLE_EQ(limits::size_check(v)->allowed_min.x, 0);
  v.outline = {};
  EXPECT_FALSE(limits::size_check(v));
  v.outline = {sim::Vec2{0, 0}, {std::nan(""), 0}, {1, 1}, {0, 1}};
  EXPECT_FALSE(limits::size_check(v));
}

// The status bar is drawn before the canvas reads the pointer: a move asks
// for one frame more, which shows the point the pointer is over, so a
// window that waits for input is not left one move behind.
TEST(StatusBar, APointerMoveIsReadOutByTheNextFrame) {
  app_test::AppFrames f;
  for (int i = 0; i < 4; ++i) f.frame();
  f.shell.repaint_requested = false;
  f.frame({client::PointerMove{700, 400}});
  ASSERT_TRUE(f.app->pointer);
  EXPECT_TRUE(f.shell.repaint_requested);
  f.frame();
  const ImGuiWindow* bar = ImGui::FindWindowByName("##status_bar");
  ASSERT_TRUE(bar);
  const std::string x = sim::fixed(f.app->pointer->x, 3);
  const std::vector<drawn_text::Run> runs = drawn_text::runs(*bar->DrawList);
  EXPECT_TRUE(std::ranges::any_of(runs, [&](const drawn_text::Run& r) { return r.text.find(x) != std::string::npos; }))
      << "the bar does not read x " << x;
}

TEST(Summaries, ProblemsAndCost) {
  EXPECT_EQ(summaries::problems(0, 0).text, "No problems");
  EXPECT_EQ(summaries::problems(0, 0).colour, painter::Rgba::opaque(110, 220, 130));
  EXPECT_EQ(summaries::problems(1, 2).text, "1 problem, 2 notes");
  EXPECT_EQ(summaries::problems(1, 2).colour, painter::Rgba::opaque(255, 100, 100));
  EXPECT_EQ(summaries::problems(2, 0).text, "2 problems");
  EXPECT_EQ(summaries::problems(0, 1).text, "No problems, 1 note");
  EXPECT_EQ(summaries::standing(40000, 40000u).text, "0 cr left (100 % used)");
  EXPECT_FALSE(summaries::standing(40000, 40000u).over);
  EXPECT_EQ(summaries::standing(41234.6, 40000u).text, "1,235 cr over");
  EXPECT_EQ(summaries::cost_label(41234.6, 40000u).text, "41,235 cr");
  EXPECT_EQ(summaries::cost_label(41234.6, 40000u).colour, painter::Rgba::opaque(255, 100, 100));
  EXPECT_EQ(summaries::cost_label(100, std::nullopt).colour, painter::Rgba::opaque(225, 215, 170));
  EXPECT_EQ(summaries::cost_tooltip(100, Target{Target::Own{}}), "What the design costs. Opens the Cost window.");
  EXPECT_EQ(summaries::cost_tooltip(100, Target{Target::Lobby{}}), "What the design costs. Opens the Cost window.");
  EXPECT_EQ(summaries::cost_tooltip(41234.6, Target{Target::Own{40000u}}),
            "What the design costs, against Medium (40,000 cr): 1,235 cr over. Opens the Cost window.");
  EXPECT_EQ(summaries::cost_tooltip(41234.6, Target{Target::Lobby{40000u}}),
            "What the design costs, against Medium (40,000 cr), the lobby's budget: 1,235 cr over. Opens the Cost "
            "window.");
  EXPECT_EQ(summaries::cost_tooltip(30000, Target{Target::Career{45000u}}),
            "What the design costs, against 45,000 cr, the career's budget: 15,000 cr left (67 % used). Opens the "
            "Cost window.");
}

TEST(Meter, ColoursOfTheReadOut) {
  perf::Meter m;
  double t = 0;
  for (int i = 0; i < 120; ++i) perf::record(m, t += 1.0 / 60, 1.0 / 60, 0, {});
  perf::Snapshot s = perf::snapshot(m);
  EXPECT_EQ(s.line(), "60 fps, worst 17 ms");
  EXPECT_EQ(perf::colour_of(s), perf::Colour::Grey);
  perf::record(m, t += 0.120, 0.120, 0, {});
  EXPECT_EQ(perf::colour_of(perf::snapshot(m)), perf::Colour::Red);
  // A frame of no measurable length records nothing.
  const double fps = m.fps;
  perf::record(m, t, 0.0, 0, {});
  EXPECT_EQ(m.fps, fps);
  perf::Snapshot edge;
  edge.fps = 30;
  EXPECT_EQ(perf::colour_of(edge), perf::Colour::Amber);
  edge.fps = 50;
  edge.worst = 50;
  EXPECT_EQ(perf::colour_of(edge), perf::Colour::Grey);
  edge.fps = 59.6;
  edge.worst = 16.4;
  EXPECT_EQ(edge.line(), "60 fps, worst 16 ms");
}

// The line's drive and network parts: each only while it is fresh, a
// second of frames after it was last set.
TEST(Meter, SimServerAndPingPartsGoStaleAfterASecond) {
  perf::Meter m;
  double t = 0;
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) perf::record(m, t += 1.0 / 60, 1.0 / 60, 0, {});
  };
  frames(60);
  EXPECT_EQ(perf::snapshot(m).line(), "60 fps, worst 17 ms");

  // Three ticks in 1.5 ms, then six in 6 ms: smoothed by 1 − e^−0.2.
  perf::record_sim(m, 0.0015, 3);
  EXPECT_EQ(perf::snapshot(m).line(), "60 fps, worst 17 ms   sim 0.50 ms/tick");
  perf::record_sim(m, 0.006, 6);
  EXPECT_NEAR(*perf::snapshot(m).sim, 0.5 + (1.0 - 0.5) * 0.18126924692201818, 1e-12);
  perf::record_sim(m, 1.0, 0);  // a frame without ticks keeps the figure
  EXPECT_NEAR(*perf::snapshot(m).sim, 0.5906346234610091, 1e-12);

  perf::record_net(m, perf::Net{0.0424, 1.0 / 30});
  EXPECT_EQ(perf::snapshot(m).line(), "60 fps, worst 17 ms   sim 0.59 ms/tick   server 30/s   ping 42 ms");
  frames(59);
  EXPECT_TRUE(perf::snapshot(m).sim && perf::snapshot(m).server);
  frames(2);  // past a second since both were set: gone
  const perf::Snapshot stale = perf::snapshot(m);
  EXPECT_FALSE(stale.sim || stale.server || stale.ping);
  EXPECT_EQ(stale.line(), "60 fps, worst 17 ms");

  // No ping measured yet, and a server that has not sent twice at distinct
  // times: no part for either.
  perf::record_net(m, perf::Net{std::nullopt, 1.0 / 120});
  EXPECT_EQ(perf::snapshot(m).line(), "60 fps, worst 17 ms   server 120/s");
  perf::record_net(m, perf::Net{0.005, 0.0});
  EXPECT_EQ(perf::snapshot(m).line(), "60 fps, worst 17 ms   ping 5 ms");
}

TEST(DesignFiles, TheListedFileIsTheOneOpened) {
  app_test::Folder folder("designs");
  const auto put = [&](const std::string& file, const std::string& name) {
    sim::Blueprint d(name);
    std::ofstream(folder.path / file) << d.to_json();
  };
  put("X.JSON", "upper case");
  put(".hidden.json", "hidden");
  put("tank (v2).json", "second tank");
  put("tank (v2", "not a design file");
  const auto entries = editor::list_designs(folder.path);
  ASSERT_EQ(entries.size(), 3u);
  for (const auto& e : entries) {
    const auto design = design_files::load(folder.path, e);
    ASSERT_TRUE(design) << design.error();
    const std::string expected = e.file == "X.JSON" ? "upper case" : e.file == ".hidden.json" ? "hidden" : "second tank";
    EXPECT_EQ(design->name, expected) << e.file;
  }
  EXPECT_EQ(design_files::loaded_status("d/a.json", sim::Blueprint("a")), "Loaded d/a.json");
}

TEST(DesignFiles, SaveNames) {
  app_test::Folder folder("save");
  const auto designs = folder.path / "designs";
  const auto bastion = design_files::save(designs, sim::Blueprint("  Bastion/II: final.  "));
  ASSERT_TRUE(bastion) << bastion.error();
  EXPECT_EQ(*bastion, designs / "Bastion_II_ final.json");
  EXPECT_EQ(*design_files::save(designs, sim::Blueprint("...")), designs / "untitled.json");
  EXPECT_EQ(*design_files::save(designs, sim::Blueprint("")), designs / "untitled.json");
  // A folder in the way of the file cannot be written over.
  std::filesystem::create_directories(designs / "blocked.json" / "inside");
  const auto blocked = design_files::save(designs, sim::Blueprint("blocked"));
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().rfind("cannot write " + (designs / "blocked.json").string() + ": ", 0), 0u)
      << blocked.error();
  // Where the folder cannot be made.
  std::ofstream(folder.path / "file") << "x";
  const auto no_folder = design_files::save(folder.path / "file" / "designs", sim::Blueprint("a"));
  ASSERT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error().rfind("cannot create ", 0), 0u) << no_folder.error();
  EXPECT_EQ(design_files::no_designs_text("designs"), "no designs in designs/");
}

TEST(ToolStrip, TableAndTooltips) {
  const auto& t = tool_strip::tools();
  EXPECT_EQ(t[2].tool, Tool::Rectangle);
  EXPECT_EQ(t[13].tool, Tool::Traverse);
  EXPECT_EQ(t[10].tool, Tool::Wheel);
  EXPECT_EQ(t[11].tool, Tool::Door);
  EXPECT_EQ(tool_strip::tooltip(t[1]), "Line\nPress, drag and release to draw a line. Esc cancels.");
  EXPECT_EQ(tool_strip::tooltip(t[6]).rfind("Scale (Shift+S)\nDrag a handle", 0), 0u);
  EXPECT_EQ(tool_strip::help(Tool::Traverse),
            "Move the cursor over the canvas: every gun turns towards it, as far as it can.");
  // Every icon paints something.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  HeadlessShell shell(200, 200);
  shell.pass(1.0f / 60, [&](Shell&) {
    ImDrawList& draw = *ImGui::GetForegroundDrawList();
    for (std::uint8_t icon = 0; icon < tool_strip::icon_count; ++icon) {
      const int before = draw.VtxBuffer.Size;
      tool_strip::paint_icon(draw, ImVec2(6, 6), 22, icon, painter::Rgba::opaque(255, 255, 255), nullptr);
      EXPECT_GT(draw.VtxBuffer.Size, before) << int(icon);
    }
  });
  ImGui::SetCurrentContext(previous);
}
