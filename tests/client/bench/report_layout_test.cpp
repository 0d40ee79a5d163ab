// The report window's layout as a player sees it: drawn frame by frame in a
// headless shell and read back from the frame's glyphs. A choice at the
// start of a row, a grid wider than its window, a wrapped explanation with
// a figure at the line's end, the window on the smallest screen and what
// stands over the designer behind it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/bench/report/draw.hpp"
#include "client/bench/report/munition_view.hpp"
#include "client/bench/report/tabs.hpp"
#include "client/bench/report/window.hpp"
#include "client/platform/shell.hpp"
#include "sim/benchmark/tank_report.hpp"
#include "sim/design/design.hpp"
#include "tests/client/platform/drawn_text.hpp"

namespace client::bench::report {
namespace {

// A shell of a size drawing `body` into a tab of a window: a child without
// a border that scrolls both ways, as the report's tabs are.
struct Frames {
  HeadlessShell shell;
  const ImGuiWindow* tab = nullptr;
  explicit Frames(float width = 1360, float height = 820) : shell(width, height) {
    ImGui::SetCurrentContext(shell.context());
    draw::FACES = &shell.faces();
  }
  void frame(const std::function<void(Shell&)>& body) { shell.pass(1.0f / 60.0f, body); }
  void in_tab(float width, const std::function<void()>& body, float scroll_x = 0.0f) {
    frame([&](Shell&) {
      ImGui::SetNextWindowPos(ImVec2(40, 40));
      ImGui::SetNextWindowSize(ImVec2(width, 400));
      ImGui::Begin("report", nullptr, ImGuiWindowFlags_NoSavedSettings);
      if (scroll_x != 0.0f) ImGui::SetNextWindowScroll(ImVec2(scroll_x, 0.0f));
      ImGui::BeginChild("tab", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
      tab = ImGui::GetCurrentWindow();
      body();
      ImGui::EndChild();
      ImGui::End();
    });
  }
  static const ImGuiWindow& window(const char* name) {
    const ImGuiWindow* w = ImGui::FindWindowByName(name);
    EXPECT_NE(w, nullptr) << name;
    return *w;
  }
};

TEST(ReportDraw, AChoiceThatStartsARowStandsInsideTheWindow) {
  // The Crew choices wrap onto a second line, the first of them at the
  // window's left edge ("crew harmed per hit" lost its "c" there).
  Frames f;
  const auto row = [] {
    draw::Row row;
    for (const char* text : {"crew killed per hit", "share of the crew killed", "crew harmed per hit",
                             "worst single hit"}) {
      ImGui::PushID(text);
      (void)draw::choice(row, text, "crew", false);
      ImGui::PopID();
    }
  };
  for (int i = 0; i < 2; ++i) f.in_tab(360, row);
  const ImGuiWindow& w = *f.tab;
  const auto runs = drawn_text::runs();
  const auto start = drawn_text::find(runs, "crew harmed per hit");
  ASSERT_TRUE(start);
  const auto first = drawn_text::find(runs, "crew killed per hit");
  ASSERT_TRUE(first);
  EXPECT_GT(start->y0, first->y1) << "on a row of its own";
  EXPECT_GE(start->x0, w.InnerClipRect.Min.x);
  EXPECT_GE(first->x0, w.InnerClipRect.Min.x);
}

TEST(ReportDraw, AGridWiderThanItsWindowScrollsToItsLastColumnWhole) {
  Frames f;
  const auto grid = [] {
    if (!draw::begin_grid("grid", 3, 10, 3)) return;
    for (const char* h : {"Job", "Where it was hit", "Part lost most"}) {
      draw::cell();
      draw::strong(h);
    }
    for (const char* c : {"Broken engine 'diesel'", "75 mm hole through engine 'diesel'", "engine 'diesel' (3)"}) {
      draw::cell();
      draw::label(c);
    }
    draw::end_grid();
  };
  // The table settles its columns over the first frames.
  for (int i = 0; i < 3; ++i) f.in_tab(360, grid);
  const ImGuiWindow& w = *f.tab;
  EXPECT_GT(w.ScrollMax.x, 0.0f) << "the window scrolls sideways to the columns";
  // The first column's glyphs (the hook of the bold "J") keep inside it.
  const auto job = drawn_text::find("Job");
  ASSERT_TRUE(job);
  EXPECT_GE(job->x0, w.InnerClipRect.Min.x);

  for (int i = 0; i < 2; ++i) f.in_tab(360, grid, 10000.0f);
  const ImGuiWindow& scrolled = *f.tab;
  for (const char* text : {"Part lost most", "engine 'diesel' (3)"}) {
    const auto run = drawn_text::find(text);
    ASSERT_TRUE(run) << text;
    EXPECT_LE(run->x1, scrolled.InnerClipRect.Max.x) << text;
  }
}

TEST(ReportDraw, AnExplanationBreaksBeforeAFigureNotInsideIt) {
  constexpr std::string_view text =
      "Hits taken before the one that put it out, shooting on once a reload at points spread across it; a run not "
      "out by the cap counts the cap. Mean \u00b1 half its 95 % interval, and the runs behind it: more runs where "
      "they disagree and end quickly.";
  Frames f;
  // A width at which the toolkit's own wrap ends a line on "95".
  const ImFont& font = *ImGui::GetIO().Fonts->Fonts[0];
  float width = 0;
  for (float w = 300; w < 1000 && width == 0; w += 1) {
    const char* s = text.data();
    const char* const e = s + text.size();
    while (s < e) {
      const char* eol = font.CalcWordWrapPositionA(1.0f, s, e, w);
      if (eol >= e) break;
      std::string_view line(s, static_cast<std::size_t>(eol - s));
      while (line.ends_with(' ')) line.remove_suffix(1);
      if (line.ends_with(" 95")) width = w;
      s = eol;
      while (s < e && *s == ' ') ++s;
    }
  }
  ASSERT_GT(width, 0.0f);
  const float padding = ImGui::GetStyle().WindowPadding.x;
  for (int i = 0; i < 2; ++i) f.in_tab(width + 2 * padding, [&] { draw::how(text); });
  const auto runs = drawn_text::runs();
  ASSERT_TRUE(drawn_text::find(runs, "quickly."));
  for (const drawn_text::Run& r : runs) EXPECT_FALSE(r.text.ends_with("95")) << r.text;
  ASSERT_TRUE(drawn_text::find(runs, "95 %"));
}

// A round's report on two alike rows of the vehicles table: the vehicle's
// front at 300 m, knocked out for 12,345 cr.
MunitionReport two_targets(std::string vehicle) {
  MunitionReport r;
  r.round = "75 mm APHE";
  sim::benchmark::TargetCell cell;
  cell.vehicle = std::move(vehicle);
  cell.aspect = "front";
  cell.range = 300.0;
  cell.hits = {3, 3};
  cell.one_shot = {1, 3};
  cell.cap = 12;
  cell.price_per_ko = 12345.0;
  r.targets = {cell, cell};
  return r;
}

TEST(MunitionTabs, TheVehiclesTableScrollsToItsLastColumnWhole) {
  // "cr / knock-out" was cut to "cr / knock-o" at the tab's right edge.
  const MunitionReport r = two_targets("Bastion heavy tank");
  Frames f;
  for (int i = 0; i < 3; ++i) f.in_tab(640, [&] { targets(r); });
  EXPECT_GT(f.tab->ScrollMax.x, 0.0f) << "the tab scrolls sideways to the columns";
  for (int i = 0; i < 2; ++i) f.in_tab(640, [&] { targets(r); }, 10000.0f);
  const ImGuiWindow& scrolled = *f.tab;
  // Its headers on two lines there, the last one's "cr /" over "knock-out".
  for (const char* text : {"knock-out", "12,345 cr"}) {
    const auto run = drawn_text::find(text);
    ASSERT_TRUE(run) << text;
    EXPECT_LE(run->x1, scrolled.InnerClipRect.Max.x) << text;
  }
}

// The twelve columns in the report window as it first opens (960 points):
// their headers go on two lines where they break, and every column stands
// whole in the tab without a sideways scroll ("cr / knock-out" stopped at
// "cr /" at the window's edge). A tab wide enough keeps them on one line.
TEST(MunitionTabs, TheVehiclesTableFitsTheWindowsFirstWidth) {
  const MunitionReport r = two_targets("Warden medium tank");
  Frames f;
  const float first_width = first_place(0, 0, 1360, 820).width;
  for (int i = 0; i < 3; ++i) f.in_tab(first_width, [&] { targets(r); });
  EXPECT_EQ(f.tab->ScrollMax.x, 0.0f) << "no sideways scroll";
  const auto runs = drawn_text::runs();
  const auto top = drawn_text::find(runs, "cr /");
  const auto bottom = drawn_text::find(runs, "knock-out");
  ASSERT_TRUE(top && bottom);
  EXPECT_GT(bottom->y0, top->y1 - 1.0f) << "one under the other";
  for (const char* text : {"knock-out", "Cook-offs/", "12,345 cr"}) {
    const auto run = drawn_text::find(runs, text);
    ASSERT_TRUE(run) << text;
    EXPECT_LE(run->x1, f.tab->InnerClipRect.Max.x) << text;
  }

  for (int i = 0; i < 3; ++i) f.in_tab(1400, [&] { targets(r); });
  EXPECT_TRUE(drawn_text::find("cr / knock-out")) << "on one line where the tab holds it";
}

// A design on wheels alone, against stock designs that all run on tracks:
// its Summary names the row for what it measured and rates it against
// nothing, where it read "Track repair 10 s, better".
TEST(ReportDraw, AWheeledDesignsRepairIsNotRatedAgainstTracks) {
  sim::benchmark::TankReport r;
  r.repairs = {sim::benchmark::Repair{"Broken wheel (left front wheel)", true, 10.0, {}, {}}};
  for (const double seconds : {40.0, 60.0}) {
    sim::benchmark::TankReport stock;
    stock.repairs = {sim::benchmark::Repair{"Broken track", true, seconds, {}, {}}};
    r.references.push_back(stock);
  }
  const std::vector<sim::benchmark::Headline> heads = r.headlines();
  Frames f;
  // Its row alone, so that it stands within the tab's height.
  const std::span<const sim::benchmark::Headline> repair(&heads[7], 1);
  for (int i = 0; i < 2; ++i) f.in_tab(900, [&] { headlines("tank_headlines", repair, nullptr); });
  const auto runs = drawn_text::runs();
  EXPECT_FALSE(drawn_text::find(runs, "Track repair"));
  const auto row = drawn_text::find(runs, "Wheel repair");
  ASSERT_TRUE(row);
  for (const drawn_text::Run& run : runs) {
    if (run.y1 <= row->y0 || run.y0 >= row->y1) continue;  // another row
    for (const char* rating : {"better", "worse", "similar"})
      EXPECT_EQ(run.text.find(rating), std::string::npos) << run.text;
  }
  EXPECT_TRUE(drawn_text::find(runs, "10 s"));
}

// The design's summary gives the top speed its power and running gear
// work out (35 km/h for the casemate), the benchmark the one it drove to
// (34.1 km/h): the benchmark's row says which it is.
TEST(ReportDraw, TheMobilityTabsTopSpeedIsMeasured) {
  sim::benchmark::TankReport r;
  r.mobility.drivable = true;
  r.mobility.top_speed = 34.1 / 3.6;
  r.mobility.lost = "track 1";
  r.mobility.crippled_speed = 6.42 / 3.6;
  Frames f;
  for (int i = 0; i < 2; ++i) f.in_tab(900, [&] { mobility(r); });
  const auto runs = drawn_text::runs();
  const auto label = drawn_text::find(runs, "Top speed forward");
  const auto value = drawn_text::find(runs, "34.1 km/h measured");
  ASSERT_TRUE(label && value);
  EXPECT_LT(value->y0, label->y1) << "on the row of its label";
  EXPECT_TRUE(drawn_text::find(runs, "6.4 km/h"));
}

TEST(ReportWindow, TheTabRowStaysPutWhenTheRunEnds) {
  // The tab row jumped up as the progress bar went and a click meant for a
  // tab landed on a table row.
  const std::filesystem::path designs = std::filesystem::temp_directory_path() / "tavrosel-report-layout";
  Frames f;
  BenchState state;
  state.window_open = true;
  auto report = std::make_shared<TankReport>();
  report->name = "Warden medium tank";
  state.staged_report = report;
  state.staged_fraction = 0.4;
  const auto tab_row = [&] {
    for (int i = 0; i < 2; ++i) f.frame([&](Shell& shell) { (void)window(state, designs, shell, 0.0f); });
    const auto run = drawn_text::find("Resistance rose");
    EXPECT_TRUE(run);
    return run ? run->y0 : 0.0f;
  };
  const float running = tab_row();
  const auto bar = drawn_text::find("40 % - resistance from every side - 0 s");
  const auto name = drawn_text::find("Benchmarking Warden medium tank (quick)");
  ASSERT_TRUE(bar && name);
  EXPECT_LT(name->y0, bar->y1) << "the label, the bar and Cancel on one row";
  EXPECT_LT(bar->y0, name->y1);
  state.staged_report.reset();
  state.tank_report = report;
  state.status = "Quick run finished in 12 s.";
  EXPECT_EQ(tab_row(), running) << "after the run, its ending line shown";
  state.status.clear();
  EXPECT_EQ(tab_row(), running) << "with no status line";
}

TEST(ReportWindow, TheSummaryTableStaysPutWhenTheRunEnds) {
  // The "Coming in" note over a run's report went with the run, and the
  // summary's table jumped up two lines under the pointer.
  const std::filesystem::path designs = std::filesystem::temp_directory_path() / "tavrosel-report-layout";
  Frames f;
  BenchState state;
  state.window_open = true;
  auto coming = std::make_shared<TankReport>();
  coming->name = "Warden medium tank";
  coming->partial = sim::benchmark::Partial{};
  coming->partial->cells_open = 12;
  state.staged_report = coming;
  state.staged_fraction = 0.6;
  const auto table_top = [&] {
    for (int i = 0; i < 2; ++i) f.frame([&](Shell& shell) { (void)window(state, designs, shell, 0.0f); });
    const auto run = drawn_text::find("Stock (mean)");
    EXPECT_TRUE(run);
    return run ? run->y0 : 0.0f;
  };
  const float running = table_top();
  ASSERT_TRUE(drawn_text::find("Coming in:"));
  auto done = std::make_shared<TankReport>(*coming);
  done->partial.reset();
  state.staged_report.reset();
  state.tank_report = done;
  EXPECT_EQ(table_top(), running) << "the run's note gone";
  EXPECT_FALSE(drawn_text::find("Coming in:"));
}

// The Last run column says "same" only where the two figures read alike;
// within the verdict's margin but shown apart, "similar".
TEST(ReportDraw, TheLastRunColumnSaysSameOnlyOfEqualFigures) {
  struct Case {
    double now, last;
    unsigned decimals;
    const char* unit;
    bool higher_is_better;
    const char* shown;
  };
  const Case cases[] = {
      {25737, 25337, 0, "cr", false, "25,337 cr (similar)"},
      {43.3, 43.6, 1, "km/h", true, "43.6 km/h (similar)"},
      {43.31, 43.29, 1, "km/h", true, "43.3 km/h (same)"},
      {50.0, 43.6, 1, "km/h", true, "43.6 km/h (better)"},
      {30000, 25337, 0, "cr", false, "25,337 cr (worse)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    sim::benchmark::Headline now;
    now.label = "Figure";
    now.value = c.now;
    now.decimals = c.decimals;
    now.unit = c.unit;
    now.higher_is_better = c.higher_is_better;
    sim::benchmark::Headline last = now;
    last.value = c.last;
    const std::vector<sim::benchmark::Headline> heads{now}, before{last};
    Frames f;
    for (int i = 0; i < 2; ++i) f.in_tab(900, [&] { headlines("tank_headlines", heads, &before); });
    EXPECT_TRUE(drawn_text::find(c.shown));
  }
}

TEST(ReportWindow, TheTabRowStaysPutWhenARunStarts) {
  // The tabs dropped about 30 points as the progress bar came, so a click
  // meant for a tab in that frame was lost: the running row's room is kept
  // from the start, and the status line's while it is empty.
  const std::filesystem::path designs = std::filesystem::temp_directory_path() / "tavrosel-report-layout";
  Frames f;
  BenchState state;
  state.window_open = true;
  auto report = std::make_shared<TankReport>();
  report->name = "Warden medium tank";
  state.tank_report = report;
  const auto tab_row = [&] {
    for (int i = 0; i < 2; ++i) f.frame([&](Shell& shell) { (void)window(state, designs, shell, 0.0f); });
    const auto run = drawn_text::find("Resistance rose");
    EXPECT_TRUE(run);
    return run ? run->y0 : 0.0f;
  };
  const float idle = tab_row();
  state.staged_report = report;
  state.staged_fraction = 0.1;
  EXPECT_EQ(tab_row(), idle) << "the progress bar shown";
  EXPECT_TRUE(drawn_text::find("10 % - resistance from every side - 0 s"));
  state.status = "Benchmark cancelled.";
  EXPECT_EQ(tab_row(), idle) << "a status line written while it runs";
  state.staged_report.reset();
  EXPECT_EQ(tab_row(), idle) << "the run ended";
}

TEST(ReportWindow, TheTankViewNamesTheDesignsOwnRounds) {
  // Beside the tank's report, the last munition report read as the round
  // the tank was benchmarked with ("Round: 75 mm HE copy").
  const std::filesystem::path designs = std::filesystem::temp_directory_path() / "tavrosel-report-layout";
  Frames f;
  BenchState state;
  state.window_open = true;
  TankReport tank;
  tank.name = "Warden medium tank";
  for (const char* round : {"75 mm AP", "75 mm AP", "7.92 mm ball"}) {
    sim::benchmark::GunFire g;
    g.round = round;
    tank.firepower.guns.push_back(g);
  }
  state.tank_report = std::make_shared<const TankReport>(tank);
  sim::benchmark::MunitionReport munition;
  munition.round = "75 mm HE copy";
  state.munition_report = std::make_shared<const sim::benchmark::MunitionReport>(munition);
  for (int i = 0; i < 2; ++i) f.frame([&](Shell& shell) { (void)window(state, designs, shell, 0.0f); });
  EXPECT_TRUE(drawn_text::find("Tank benchmark: Warden medium tank"));
  EXPECT_TRUE(drawn_text::find("Munition benchmark: 75 mm HE copy"));
  EXPECT_FALSE(drawn_text::find("Round: 75 mm HE copy"));
  EXPECT_TRUE(drawn_text::find("Its guns fire 75 mm AP, 7.92 mm ball."));
}

// While a round's run goes, the window and the top bar's indicator say a run
// is under way (not "up to date" of the tank's figures), and the Summary that
// the figures shown are the last run's until the new ones come.
TEST(ReportWindow, ARoundsRunUnderWaySaysSoOverTheLastRunsFigures) {
  const std::filesystem::path designs = std::filesystem::temp_directory_path() / "tavrosel-report-layout";
  Frames f;
  BenchState state;
  state.window_open = true;
  state.tank_report = std::make_shared<const TankReport>();
  sim::benchmark::MunitionReport last;
  last.round = "Range Dart";
  last.level = Level::Quick;
  last.seed = 1;
  state.munition_report = std::make_shared<const sim::benchmark::MunitionReport>(last);
  state.shows_munition = true;
  for (int i = 0; i < 2; ++i) f.frame([&](Shell& shell) { (void)window(state, designs, shell, 0.0f); });
  EXPECT_FALSE(drawn_text::find("Coming in"));

  Job run;
  run.name = "Range Dart";
  run.level = Level::Full;
  run.progress = std::make_shared<JobProgress>();
  if (auto lock = run.progress->lock()) (*lock)->fraction = 0.74;
  state.job.emplace(std::move(run));
  for (int i = 0; i < 2; ++i) f.frame([&](Shell& shell) { (void)window(state, designs, shell, 0.0f); });
  EXPECT_TRUE(drawn_text::find("benchmark: round running 74 % (full)"));
  EXPECT_FALSE(drawn_text::find("up to date"));
  EXPECT_TRUE(drawn_text::find("Coming in: a full run of Range Dart"));
  state.job.reset();
}

// The running row's count of shots and the "Coming in" note over the report
// are one count, of the report shown (they read 14,322 and 12,726 at once).
TEST(ReportWindow, TheBarAndTheNoteCountTheSameShots) {
  const std::filesystem::path designs = std::filesystem::temp_directory_path() / "tavrosel-report-layout";
  Frames f;
  BenchState state;
  state.window_open = true;
  auto report = std::make_shared<TankReport>();
  report->name = "Warden medium tank";
  report->partial = sim::benchmark::Partial{};
  report->cells.resize(2);
  report->cells[0].tries.resize(1200);
  report->cells[1].tries.resize(300);
  state.staged_report = report;
  Job run;
  run.name = "Warden medium tank";
  run.design = std::make_shared<const sim::Blueprint>();
  run.progress = std::make_shared<JobProgress>();
  state.job.emplace(std::move(run));
  for (int i = 0; i < 2; ++i) f.frame([&](Shell& shell) { (void)window(state, designs, shell, 0.0f); });
  EXPECT_TRUE(drawn_text::find(" - 1,500 shots in - "));
  EXPECT_TRUE(drawn_text::find("Coming in: 1,500 shots so far"));
  state.job.reset();
}

// The Summary's line of the stock designs it is rated against: they are
// run last, so a run under way has none yet and says they come at its end.
TEST(ReportDraw, TheStockDesignsOfARunUnderWayComeWhenItEnds) {
  const std::string head = "Quick run, seed 7. Rated against the mean of the stock designs nearest its price (quick runs): ";
  struct Case {
    std::optional<bool> cancelled;  // none: finished; else partial, stopped or not
    bool references;
    std::string ends;
  };
  for (const Case& c : {Case{std::nullopt, false, "none."}, Case{false, false, "they come when the run ends."},
                        Case{true, false, "none, the run was stopped before them."},
                        Case{std::nullopt, true, "light tank (20,000 cr)."}}) {
    TankReport r;
    r.seed = 7;
    if (c.cancelled) {
      sim::benchmark::Partial partial;
      partial.cancelled = *c.cancelled;
      r.partial = std::move(partial);
    }
    if (c.references) {
      TankReport light;
      light.name = "light tank";
      light.price = 20000;
      r.references.push_back(light);
    }
    EXPECT_EQ(tank_how(r), head + c.ends);
  }
}

TEST(ReportWindow, StandsWhollyOnTheScreenAndOpaqueOverTheDesigner) {
  const std::filesystem::path designs = std::filesystem::temp_directory_path() / "tavrosel-report-layout";
  struct Size {
    float width, height;
    float bar;  // the designer's top bar's foot: two rows at 1360 points, three at 1024
  };
  for (const Size size : {Size{1360, 820, 60}, Size{1024, 640, 84}}) {
    Frames f(size.width, size.height);
    BenchState state;
    state.window_open = true;
    for (int i = 0; i < 2; ++i) f.frame([&](Shell& shell) { (void)window(state, designs, shell, size.bar); });
    const ImGuiWindow& w = Frames::window("Benchmark");
    if (size.width == 1360) {
      // Where the screen holds it, the window's own place (8 points under
      // the bar) and size.
      EXPECT_EQ(w.Pos.x, 180.0f);
      EXPECT_EQ(w.Pos.y, 68.0f);
      EXPECT_EQ(w.Size.x, 960.0f);
      EXPECT_EQ(w.Size.y, 660.0f);
    }
    EXPECT_GE(w.Pos.x, 0.0f) << size.width;
    EXPECT_GE(w.Pos.y, size.bar) << size.width << ": over the top bar";
    EXPECT_LE(w.Pos.x + w.Size.x, size.width) << size.width;
    EXPECT_LE(w.Pos.y + w.Size.y, size.height) << size.width;
    // Its background, the first thing it draws, lets nothing through.
    ASSERT_GT(w.DrawList->VtxBuffer.Size, 0);
    EXPECT_EQ(w.DrawList->VtxBuffer[0].col >> IM_COL32_A_SHIFT, 255u) << size.width;
  }
}

TEST(RoseTab, TheInsetUnderTheFiguresHasRoomAtEveryRoseSize) {
  // The figures box of the most lines (twelve, 16 apart, 8 more) at 6 from
  // the top, 6 above the inset.
  const float box = 6 + 16 * 12 + 8 + 6;
  for (const float rose : {320.0f, 360.0f, 400.0f, 450.0f, 620.0f}) {
    const float area = rose_area_height(rose);
    EXPECT_GE(area, rose);
    EXPECT_GE(area - box, shot_inset_least_height()) << rose;
  }
  // No taller than the rose where the rose leaves the room.
  EXPECT_EQ(rose_area_height(620.0f), 620.0f);
}

}  // namespace
}  // namespace client::bench::report
