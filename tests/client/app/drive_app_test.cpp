// A test drive as a new player takes it, through the headless shell: the
// Drive button, W held, the turret after the pointer, a shot drawn and the
// gun reloading, and the recording the drive leaves in the replays folder,
// which the replayer verifies; a picture run records nothing. Also the
// status line of a design that cannot drive, or cannot move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <optional>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "net/admission/admission.hpp"
#include "client/app/summaries.hpp"
#include "client/app/canvas.hpp"
#include "client/drawings/crew_priorities_ui.hpp"
#include "client/drawings/turret_modes.hpp"
#include "client/drive/drive_state.hpp"
#include "client/drive/drive_status.hpp"
#include "client/drive/world_view.hpp"
#include "client/platform/fonts.hpp"
#include "client/platform/recording_painter.hpp"
#include "client/platform/spots.hpp"
#include "client/ui/perf.hpp"
#include "client/windows/summary.hpp"
#include "client/recordings/auto_replay.hpp"
#include "net/replay/replay.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/world/world.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/app/drive_steps.hpp"
#include "tests/client/platform/drawn_text.hpp"

using namespace client;
using namespace client::app;
using app_test::AppFrames;

namespace client::drive_app_test {

namespace steps = drive_steps;

std::size_t files_in(const std::filesystem::path& dir) { return auto_replay::recordings_in(dir).size(); }

TEST(DriveApp, ANewPlayersFirstDrive) {
  AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  ASSERT_EQ(a.editor.design.name, "casemate tank");
  steps::click_top_bar(f, "Drive");
  ASSERT_EQ(a.mode, Mode::Drive);
  ASSERT_NE(a.drive, nullptr);
  // The status sends the player to the keys where they are drawn.
  EXPECT_EQ(a.status, "Driving. See the keys in the panel on the left.");
  f.frame();
  const auto keys = drawn_text::find("throttle forward");
  ASSERT_TRUE(keys);
  EXPECT_LT(keys->x0, 300.0f);  // in the left panel, not on the canvas
  EXPECT_NE(a.drive->tape, nullptr);
  const sim::Pose start = a.drive->world->units[0].pose;

  // W held for three seconds, the pointer over the canvas ahead and to the
  // right of the gun.
  const steps::Driven driven = steps::drive_ahead(f);
  const sim::Unit& you = a.drive->world->units[0];
  const sim::Vec2 moved = you.pose.pos - start.pos;
  const double ahead = moved.x * std::cos(start.angle) + moved.y * std::sin(start.angle);
  EXPECT_GT(ahead, 3.0) << moved.x << " " << moved.y;
  EXPECT_LT(std::abs(moved.x * -std::sin(start.angle) + moved.y * std::cos(start.angle)), 0.5);
  // The turret turned from its rest toward the pointer, and is laid on it.
  ASSERT_TRUE(a.drive->aim.has_value());
  EXPECT_GT(std::abs(sim::mount::wrap(driven.rest - you.mounts[0].angle)), 0.1);
  EXPECT_LT(std::abs(sim::mount::wrap(steps::bearing(you, 0, *a.drive->aim) - you.mounts[0].angle)), 0.02);

  // A click fires the main gun: its shell flies and is drawn as a tracer,
  // and the gun reloads.
  ASSERT_TRUE(steps::fire(f));
  {
    painter::RecordingPainter p;
    drive_ui::draw_world(p, {a.canvas_rect.x0, a.canvas_rect.y0, a.canvas_rect.x1, a.canvas_rect.y1},
                         {{a.view.ox, a.view.oy}, a.view.ppm}, *a.drive);
    std::size_t tracers = 0;
    for (const painter::Primitive* x : p.of(painter::Shape::Disc))
      if (x->colour == painter::Rgba::opaque(255, 255, 255)) ++tracers;
    EXPECT_GE(tracers, 1u);
  }
  steps::let_go(f);
  const std::vector<GunStatus> guns = a.drive->guns();
  ASSERT_FALSE(guns.empty());
  EXPECT_GT(guns[0].reload_left_s, 0.0);
  EXPECT_LT(guns[0].ready, 1.0);
  bool reloaded = false;
  for (int i = 0; i < 60 * 20 && !reloaded; ++i) {
    f.frame();
    reloaded = a.drive->guns()[0].reload_left_s == 0.0;
  }
  EXPECT_TRUE(reloaded);
  while (a.drive->world->time < 10.0) f.frame();
  const std::uint64_t ticks = a.drive->world->tick;

  // Back to the designer: the drive ends, and its recording is in the
  // replays folder.
  steps::click_top_bar(f, "Design");
  EXPECT_EQ(a.mode, Mode::Design);
  EXPECT_EQ(a.drive, nullptr);
  const auto files = auto_replay::recordings_in(a.mp.replays_dir());
  ASSERT_EQ(files.size(), 1u);
  const std::filesystem::path file = files[0].first;
  EXPECT_TRUE(auto_replay::is_automatic(file)) << file;
  EXPECT_TRUE(file.filename().string().ends_with("-proving-ground.tvr")) << file;
  auto replayer = net::replay::Replayer::open(file);
  ASSERT_TRUE(replayer.has_value()) << replayer.error().display();
  while (replayer->step()) {
  }
  EXPECT_EQ(replayer->divergence, std::nullopt) << replayer->divergence->display();
  EXPECT_TRUE(replayer->ended);
  // (The drive ran on through the frames of the click.)
  EXPECT_GE(replayer->world.tick, ticks);
  EXPECT_LE(replayer->world.tick, ticks + 3);
  // The start, every 60 ticks, and the end.
  EXPECT_EQ(replayer->checks, replayer->world.tick / 60 + 1 + (replayer->world.tick % 60 != 0));
  // The shot was recorded too.
  EXPECT_GE(replayer->world.shots_fired, 1u);
}

// A drive of the design with its first mount automatic, whose turret plate
// the full display shows.
void drive_with_a_turret_plate(AppFrames& f) {
  TavroselApp& a = *f.app;
  f.frame();
  sim::Blueprint design = a.editor.design;
  ASSERT_FALSE(design.mounts.empty());
  design.mounts[0].mode = sim::MountMode::Automatic;  // a plate to point at
  a.editor.commit(design);
  a.mp.remembered.hud = hud_layout::Density::Full;
  steps::click_top_bar(f, "Drive");
  ASSERT_NE(a.drive, nullptr);
}

// The pointer over a turret-mode plate neither aims nor fires: the aim
// stays where the canvas last put it, and a press on the plate sets the
// mount's mode without a shot; once the plate is gone it aims again.
TEST(DriveApp, OverATurretPlateTheAimStaysWhereItWas) {
  AppFrames f;
  TavroselApp& a = *f.app;
  ASSERT_NO_FATAL_FAILURE(drive_with_a_turret_plate(f));
  const sim::Unit& you = a.drive->world->units[0];
  const sim::Vec2 ahead = view::to_screen(a.view, you.pose.to_world({12.0, -3.0}));
  f.run(fmt::format("0 move {} {}\n2 mods\n", ahead.x, ahead.y));
  ASSERT_TRUE(a.drive->aim.has_value());
  const sim::Vec2 aimed = *a.drive->aim;
  ASSERT_FALSE(turret_modes::PLATE.empty());
  const hud_layout::Rect chip = turret_modes::PLATE.front().rect;
  const float x = (chip.left + chip.right) / 2, y = (chip.top + chip.bottom) / 2;
  f.run(fmt::format("0 move {} {}\n1 press\n", x, y));
  ASSERT_TRUE(a.drive->aim.has_value());
  EXPECT_EQ(a.drive->aim->x, aimed.x);
  EXPECT_EQ(a.drive->aim->y, aimed.y);
  EXPECT_FALSE(a.drive->fire);
  EXPECT_FALSE(a.drive->fire_secondary);
  // Let go, the mount is the player's again; with its one mount laid by
  // the player the vehicle shows no plate, and the pointer aims again.
  f.run("0 release\n1 mods\n");
  const std::optional<sim::AutoTurrets>& turrets = a.drive->world->units[0].auto_;
  EXPECT_FALSE(turrets && turrets->automatic(0)) << a.status;
  EXPECT_TRUE(turret_modes::PLATE.empty());
  f.run("0 mods\n");
  EXPECT_GT(sim::geom::length(*a.drive->aim - aimed), 1.0);
}

// The pointer behind the casemate, whose gun turns only so far: the gun
// line and the cross turn red, and the cross says why and what to do;
// ahead again, the word goes.
TEST(DriveApp, AnAimOutsideTheCasematesArcSaysToTurnTheHull) {
  AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  drive_steps::click_top_bar(f, "Drive");
  ASSERT_NE(a.drive, nullptr);
  a.drive->quieten();
  const sim::Unit& you = a.drive->world->units[a.drive->shown_unit()];
  ASSERT_EQ(you.vehicle.mounts.size(), 1u);
  const std::string word = fmt::format("outside the arc of '{}': turn the hull left", you.vehicle.mounts[0].name);
  const auto aim_at = [&](sim::Vec2 local) {
    const sim::Vec2 at = view::to_screen(a.view, you.pose.to_world(local));
    f.run(fmt::format("0 move {} {}\n1 mods\n2 mods\n", at.x, at.y));
  };
  aim_at({-10.0, 2.0});
  EXPECT_TRUE(drawn_text::find(word));
  aim_at({12.0, 0.0});
  EXPECT_FALSE(drawn_text::find("outside the arc"));
}

// With the display turned off the turret plate goes, and its buttons with
// it: a click where its first button stood switches no mount.
TEST(DriveApp, WithTheDisplayOffAClickWhereTheTurretPlateStoodSwitchesNothing) {
  AppFrames f;
  TavroselApp& a = *f.app;
  ASSERT_NO_FATAL_FAILURE(drive_with_a_turret_plate(f));
  f.frame();
  ASSERT_FALSE(turret_modes::PLATE.empty());
  const hud_layout::Rect chip = turret_modes::PLATE.front().rect;
  f.tap(Key::H);
  ASSERT_EQ(a.mp.remembered.hud, hud_layout::Density::Off);
  EXPECT_TRUE(turret_modes::PLATE.empty());
  const std::string said = a.status;
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", (chip.left + chip.right) / 2,
                    (chip.top + chip.bottom) / 2));
  const std::optional<sim::AutoTurrets>& turrets = a.drive->world->units[0].auto_;
  ASSERT_TRUE(turrets);
  EXPECT_TRUE(turrets->automatic(0));
  EXPECT_EQ(a.status, said);
}

// The crew priorities window's explanation wraps at words, and never
// between a figure and its unit ("within 20" / "s.").
TEST(DriveApp, TheCrewPrioritiesTextKeepsAFigureWithItsUnit) {
  AppFrames f;
  f.frame();
  steps::click_top_bar(f, "Drive");
  ASSERT_EQ(f.app->mode, Mode::Drive);
  crew_priorities_ui::set_open(true);
  f.frame();
  f.frame();
  const std::vector<drawn_text::Run> runs = drawn_text::runs();
  crew_priorities_ui::set_open(false);
  ASSERT_TRUE(drawn_text::find(runs, "Most important first."));
  EXPECT_TRUE(drawn_text::find(runs, "20 s."));
  for (const drawn_text::Run& r : runs) EXPECT_FALSE(r.text.ends_with(" 20") || r.text.starts_with("s. ")) << r.text;
}

TEST(DriveApp, APictureRunRecordsNothing) {
  Screenshot shot;
  shot.file = std::filesystem::temp_directory_path() / "tavrosel-never-written.png";
  AppFrames f(shot);
  TavroselApp& a = *f.app;
  f.frame();
  steps::click_top_bar(f, "Drive");
  ASSERT_EQ(a.mode, Mode::Drive);
  EXPECT_EQ(a.drive->tape, nullptr);
  for (int i = 0; i < 240; ++i) f.frame();
  EXPECT_GE(a.drive->world->tick, 180u);
  steps::click_top_bar(f, "Design");
  EXPECT_EQ(a.mode, Mode::Design);
  EXPECT_EQ(files_in(a.mp.replays_dir()), 0u);
}

TEST(DriveApp, ADesignWithProblemsStaysInTheDesigner) {
  AppFrames f;
  TavroselApp& a = *f.app;
  // Two engines in one place.
  sim::Blueprint b = sim::samples::casemate_tank();
  ASSERT_FALSE(b.engines.empty());
  b.engines.push_back(b.engines[0]);
  a.replace_design(std::move(b));
  f.frame();
  ASSERT_FALSE(a.editor.compiled.vehicle.issues.empty());
  steps::click_top_bar(f, "Drive");
  EXPECT_EQ(a.mode, Mode::Design);
  EXPECT_EQ(a.drive, nullptr);
  const std::size_t n = a.editor.compiled.vehicle.issues.size();
  EXPECT_EQ(a.status.rfind(fmt::format("Cannot drive: the design has {} problem{}: ", n, n == 1 ? "" : "s"), 0), 0u)
      << a.status;
  EXPECT_EQ(files_in(a.mp.replays_dir()), 0u);
}

// What the status bar shows of a status line that begins so, in the frame
// just drawn, read back from the frame (the size before it may share its run).
std::string status_bar_text(std::string_view begins) {
  const ImGuiWindow* bar = ImGui::FindWindowByName("##status_bar");
  if (!bar) return "(no status bar)";
  for (const drawn_text::Run& r : drawn_text::runs())
    if (const std::size_t at = r.text.find(begins);
        r.y0 >= bar->Pos.y && r.y1 <= bar->Pos.y + bar->Size.y && at != std::string::npos)
      return r.text.substr(at);
  return "(not shown)";
}

// A refusal reads whole on the status bar at both window sizes: the whole
// sentence where it fits, else its shorter form, which sends the player to
// the Problems window; that window stands open and lists every problem.
TEST(DriveApp, ARefusalReadsWholeAndTheProblemsWindowListsItsProblems) {
  // With the frame-time read-out at the bar's end, as a game shows it.
  const perf::PerfMode mode = perf::MODE;
  perf::MODE = perf::PerfMode::Fps;
  struct Back {
    perf::PerfMode mode;
    ~Back() { perf::MODE = mode; }
  } back{mode};
  for (const ImVec2 size : {ImVec2(1360, 820), ImVec2(1024, 640)}) {
    SCOPED_TRACE(fmt::format("{} x {}", size.x, size.y));
    AppFrames f;
    TavroselApp& a = *f.app;
    ImGui::GetIO().DisplaySize = size;
    // Three engines in one place, and the Problems window closed.
    sim::Blueprint b = sim::samples::casemate_tank();
    b.engines.push_back(b.engines[0]);
    b.engines.push_back(b.engines[0]);
    a.replace_design(std::move(b));
    a.designer.windows.close("problems");
    f.frame();
    f.frame();
    const auto& issues = a.editor.compiled.vehicle.issues;
    ASSERT_GE(issues.size(), 2u);
    steps::click_top_bar(f, "Drive");
    f.frame();
    ASSERT_EQ(a.mode, Mode::Design);
    const std::string shown = status_bar_text("Cannot drive");
    const std::string shorter =
        fmt::format("Cannot drive: {} problems; see the Problems window", issues.size());
    EXPECT_TRUE(shown == a.status || shown == shorter) << shown;
    EXPECT_EQ(shown.find("\u2026"), std::string::npos) << shown;
    EXPECT_TRUE(a.designer.windows.showing("problems"));
    for (const sim::Issue& issue : issues) EXPECT_TRUE(a.status.find(issue.text) != std::string::npos) << issue.text;
  }
}

// One rule for what Drive takes: a design with nothing to drive (a new,
// empty one) is refused as a design with problems is, in a sentence that
// says what to do; a hull without engine or tracks still drives.
TEST(DriveApp, AnEmptyDesignIsRefused) {
  AppFrames f;
  TavroselApp& a = *f.app;
  spots::record(true);
  f.click("New");
  spots::record(false);
  ASSERT_TRUE(a.editor.design.lines.empty());
  steps::click_top_bar(f, "Drive");
  EXPECT_EQ(a.mode, Mode::Design);
  EXPECT_EQ(a.drive, nullptr);
  EXPECT_EQ(a.status, "Cannot drive: the design has no hull yet; draw one with the Line or Rectangle tool");
  EXPECT_EQ(files_in(a.mp.replays_dir()), 0u);

  sim::Blueprint hull = sim::samples::casemate_tank();
  hull.engines.clear();
  hull.tracks.clear();
  a.replace_design(std::move(hull));
  f.frame();
  ASSERT_TRUE(a.editor.compiled.vehicle.issues.empty()) << a.editor.compiled.vehicle.issues[0].text;
  steps::click_top_bar(f, "Drive");
  EXPECT_EQ(a.mode, Mode::Drive);
  EXPECT_EQ(a.status, "Driving, but cannot move: no engine, cannot move: no tracks");
}

TEST(DriveApp, ADriveWithoutAnEngineSaysItCannotMove) {
  AppFrames f;
  TavroselApp& a = *f.app;
  sim::Blueprint b = sim::samples::casemate_tank();
  b.engines.clear();
  a.replace_design(std::move(b));
  f.frame();
  if (!a.editor.compiled.vehicle.issues.empty()) GTEST_SKIP() << a.editor.compiled.vehicle.issues[0].text;
  steps::click_top_bar(f, "Drive");
  ASSERT_EQ(a.mode, Mode::Drive);
  EXPECT_EQ(a.status.rfind("Driving, but ", 0), 0u) << a.status;
  EXPECT_NE(a.status.find("move"), std::string::npos) << a.status;
}

// The name the drive goes by is the design's as it stands: typed into the
// Name field (no change of the design, so nothing is compiled again), then
// driven, the drive ends under that name; renamed and driven again, under
// the new one.
TEST(DriveApp, ADriveEndsUnderTheNameTheDesignHasNow) {
  spots::record(true);
  AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  for (const std::string_view name : {"wheeler c", "wheeler d"}) {
    f.click("Name field");
    f.run(fmt::format("0 mods ctrl\n0 down A ctrl\n1 up A ctrl\n1 mods\n2 text {}\n3 down Enter\n4 up Enter\n5 mods\n",
                      name));
    ASSERT_EQ(a.editor.design.name, name);
    steps::click_top_bar(f, "Drive");
    ASSERT_EQ(a.mode, Mode::Drive) << a.status;
    steps::click_top_bar(f, "Design");
    EXPECT_EQ(a.status.rfind(fmt::format("Test drive of '{}' ended after ", name), 0), 0u) << a.status;
  }
  spots::record(false);
}

// The casemate tank on a 9 kW engine: its rolling resistance at rest,
// worked out by hand from its weight on its tracks, is more than 9 kW
// pushes at 1 m/s, so W moves it nowhere. The designer says so (no top
// speed, the power it needs, a note the top bar counts) and so does the
// drive (its status line, and the vehicle plate while it stands).
TEST(DriveApp, ATankTooHeavyForItsEngineIsToldSoInTheDesignerAndTheDrive) {
  AppFrames f;
  TavroselApp& a = *f.app;
  sim::Blueprint b = sim::samples::casemate_tank();
  b.engines[0].power = 9000.0;
  a.replace_design(std::move(b));
  f.frame();
  const sim::Vehicle& v = a.editor.compiled.vehicle;
  ASSERT_TRUE(v.issues.empty()) << v.issues[0].text;
  double area = 0.0;
  for (const sim::Track& t : v.tracks) area += t.width * sim::geom::length(t.b - t.a);
  const double weight = v.full_mass.mass * 9.81;
  const double needed = std::ceil(weight * 0.04 * (1.0 + weight / area / 80000.0) / 1000.0);
  ASSERT_GT(needed, 9.0);

  const windows::SummaryView view = windows::summary_view(a.editor, std::nullopt, std::nullopt);
  const auto top = std::ranges::find_if(view.tail, [](const windows::SummaryRow& r) { return r.label == "Top speed"; });
  ASSERT_NE(top, view.tail.end());
  EXPECT_EQ(top->value, "-");
  const std::string reason =
      fmt::format("cannot move: too heavy for its 9 kW (needs {} kW to move off)", needed);
  EXPECT_EQ(view.cannot_move, std::vector<std::string>{reason});
  const auto note = std::ranges::find_if(v.warnings, [](const sim::Issue& i) { return i.kind == 44; });
  ASSERT_NE(note, v.warnings.end());
  // A server refuses a tank that could not move off, in the same words:
  // the designer counts that refusal among its problems.
  EXPECT_EQ(net::check_design(a.editor.design.to_json()).error(), "the design " + reason);
  EXPECT_EQ(a.problems_summary().text, "1 problem, 1 note");

  steps::click_top_bar(f, "Drive");
  ASSERT_EQ(a.mode, Mode::Drive);
  EXPECT_EQ(a.status, "Driving, but " + reason);
  steps::drive_ahead(f);
  EXPECT_LT(std::abs(a.drive->world->units[0].forward_speed()), 0.05);
  f.frame();
  const std::string line = fmt::format("Too heavy to move off: needs {} kW", needed);
  const auto runs = drawn_text::runs();
  EXPECT_TRUE(std::ranges::any_of(runs, [&](const drawn_text::Run& r) { return r.text == line; })) << line;
}

}  // namespace client::drive_app_test
