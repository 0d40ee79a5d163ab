// The application object through its frames: the start, the design
// controls, the shortcuts and what a frame without a change costs.
#include "client/app/app.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "client/editor/journal.hpp"
#include "client/ui/perf.hpp"
#include "client/settings/settings_file.hpp"
#include "tests/client/app/app_fixtures.hpp"

using namespace client;
using namespace client::app;
using app_test::AppFrames;

TEST(App, StartsOnTheCasemateWithTheEmptyDesignBehindIt) {
  AppFrames f;
  TavroselApp& a = *f.app;
  EXPECT_EQ(a.status, "Loaded sample: casemate tank");
  EXPECT_EQ(a.editor.design.name, "casemate tank");
  EXPECT_EQ(a.mode, Mode::Design);
  EXPECT_EQ(a.tool, Tool::Select);
  ASSERT_EQ(a.editor.undo_stack.size(), 1u);
  f.frame();
  EXPECT_FALSE(a.fit_view_requested);  // the first frame fitted the sample
  a.undo();
  // In the words the step was made with.
  EXPECT_EQ(a.status, "Undo: Loaded sample: casemate tank");
  // The empty design, with its own name: the sample took its place.
  EXPECT_TRUE(a.editor.design.lines.empty());
  EXPECT_TRUE(a.editor.design.mounts.empty());
  EXPECT_EQ(a.editor.design.name, "untitled");
}

TEST(App, UndoAndRedoLeaveTwoJournalLines) {
  AppFrames f;
  TavroselApp& a = *f.app;
  const std::uint64_t before = journal::position();
  a.undo();
  a.redo();
  EXPECT_EQ(journal::position(), before + 2);
  const std::string text = journal::text();
  const auto undo_at = text.rfind("  undo: "), redo_at = text.rfind("  redo: ");
  ASSERT_NE(undo_at, std::string::npos);
  ASSERT_NE(redo_at, std::string::npos);
  EXPECT_LT(undo_at, redo_at);
  EXPECT_EQ(a.status, "Redo: Loaded sample: casemate tank");
  EXPECT_FALSE(a.editor.design.mounts.empty());
}

TEST(App, RenamingIsNoStepAndUndoKeepsTheName) {
  AppFrames f;
  TavroselApp& a = *f.app;
  a.editor.set_name("Warden");  // what the Name field does with its text
  EXPECT_EQ(a.editor.undo_stack.size(), 1u);
  sim::Blueprint changed = a.editor.design;
  changed.mounts.clear();
  ASSERT_TRUE(a.editor.commit(changed));
  a.undo();
  EXPECT_EQ(a.editor.design.name, "Warden");
  EXPECT_FALSE(a.editor.design.mounts.empty());  // the casemate is back
}

TEST(App, ReplacingWithTheSameDesignAddsNoStep) {
  AppFrames f;
  TavroselApp& a = *f.app;
  a.load_sample(Sample::WedgeTank);
  a.load_sample(Sample::WedgeTank);
  EXPECT_EQ(a.editor.undo_stack.size(), 2u);
  EXPECT_EQ(a.status, "Loaded sample: Wedge tank");
  a.new_design();
  a.status.clear();
  a.new_design();
  EXPECT_EQ(a.editor.undo_stack.size(), 3u);
  EXPECT_EQ(a.status, "New design");
  EXPECT_TRUE(a.fit_view_requested);
}

TEST(App, TheMenuEndsWithTheStockVehicles) {
  AppFrames f;
  TavroselApp& a = *f.app;
  const std::vector<Sample> menu = menu_samples();
  ASSERT_GT(menu.size(), plain_samples.size());
  a.load_sample(menu[plain_samples.size()]);
  // The menu's label carries "Enemy:" and the tier; the status line names the vehicle alone.
  EXPECT_EQ(label(menu[plain_samples.size()]), "Enemy: Wasp scout car (tier 1)");
  EXPECT_EQ(a.status, "Loaded sample: Wasp scout car");
  EXPECT_EQ(a.editor.undo_stack.size(), 2u);
  EXPECT_FALSE(a.editor.design.mounts.empty());
  f.frame();  // the canvas draws the stock vehicle
}

TEST(App, SavingAndLoadingThroughTheStatusLine) {
  AppFrames f;
  TavroselApp& a = *f.app;
  a.editor.set_name("  Bastion/II: final.  ");
  a.save_design();
  const auto saved = f.folder.path / "designs" / "Bastion_II_ final.json";
  EXPECT_EQ(a.status, "Saved " + saved.string());
  EXPECT_TRUE(std::filesystem::exists(saved));
  // Only the design stands in the folder: the temporary file was renamed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.folder.path / "designs"),
                          std::filesystem::directory_iterator()),
            1);
  a.editor.set_name("...");
  a.save_design();
  EXPECT_TRUE(std::filesystem::exists(f.folder.path / "designs" / "untitled.json"));

  const auto entries = editor::list_designs(a.designs_dir);
  ASSERT_EQ(entries.size(), 2u);
  a.load_sample(Sample::Plate);
  a.load_design(entries[0]);
  EXPECT_EQ(a.status, "Loaded " + saved.string());
  EXPECT_EQ(a.editor.design.name, "  Bastion/II: final.  ");

  // A file that is no design leaves the design as it was.
  { std::ofstream(f.folder.path / "designs" / "broken.json") << "{"; }
  const std::string name = a.editor.design.name;
  a.load_design({"broken", "broken.json"});
  EXPECT_EQ(a.status.rfind("Load failed: " + (f.folder.path / "designs" / "broken.json").string() + ": ", 0), 0u)
      << a.status;
  EXPECT_EQ(a.editor.design.name, name);
  a.load_design({"gone", "gone.json"});
  EXPECT_EQ(a.status.rfind("Load failed: cannot read ", 0), 0u) << a.status;
}

// A saved design is one more for the Career screen to judge at once; a
// save that failed is not.
TEST(App, ASaveAsksTheCareerToJudgeTheDesignsAgain) {
  AppFrames f;
  TavroselApp& a = *f.app;
  a.career.needs_judging = false;
  a.save_design();
  ASSERT_EQ(a.status.rfind("Saved ", 0), 0u) << a.status;
  EXPECT_TRUE(a.career.needs_judging);
  a.career.needs_judging = false;
  { std::ofstream(f.folder.path / "not a folder") << "x"; }
  a.designs_dir = f.folder.path / "not a folder" / "designs";
  a.save_design();
  ASSERT_EQ(a.status.rfind("Save failed: ", 0), 0u) << a.status;
  EXPECT_FALSE(a.career.needs_judging);
}

// New, Load and the samples replace the design: a pending "Mount again",
// which would place another mount of one of the old design's turrets, ends
// with it; a new mount waiting to be placed stays.
TEST(App, ReplacingTheDesignEndsAMountAgain) {
  AppFrames f;
  TavroselApp& a = *f.app;
  a.save_design();
  const auto entries = editor::list_designs(a.designs_dir);
  ASSERT_EQ(entries.size(), 1u);
  const std::vector<std::pair<std::string_view, std::function<void()>>> replacements{
      {"New", [&] { a.new_design(); }},
      {"Load", [&] { a.load_design(entries[0]); }},
      {"Samples", [&] { a.load_sample(Sample::WedgeTank); }},
  };
  for (const auto& [name, replace] : replacements) {
    a.tools.placing_mount = true;
    a.tools.mount_design = 0;
    replace();
    EXPECT_FALSE(a.tools.placing_mount) << name;
    EXPECT_FALSE(a.tools.mount_design) << name;
    a.tools.placing_mount = true;
    replace();
    EXPECT_TRUE(a.tools.placing_mount) << name << ": a new mount";
    a.tools.placing_mount = false;
  }
}

TEST(App, NamesAreNeverFormatStrings) {
  AppFrames f;
  TavroselApp& a = *f.app;
  const std::string name = "{} {:>999999999} %s%n %%";
  a.editor.set_name(name);
  a.save_design();
  EXPECT_EQ(a.status.rfind("Saved ", 0), 0u) << a.status;
  EXPECT_NE(journal::text().find("saved design '" + name + "' to "), std::string::npos);
  f.frame();  // the name field and the status bar draw it as it stands
  EXPECT_EQ(a.editor.design.name, name);
}

TEST(App, ToolKeys) {
  AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  const Modifiers shift{true, false, false, false}, ctrl{false, true, false, false};
  f.tap(Key::S);
  EXPECT_EQ(a.tool, Tool::Select);  // plain S picks nothing
  f.tap(Key::S, shift);
  EXPECT_EQ(a.tool, Tool::Scale);
  f.tap(Key::C);
  EXPECT_EQ(a.tool, Tool::Circle);
  f.tap(Key::V, ctrl);
  EXPECT_EQ(a.tool, Tool::Circle);  // Ctrl+V is paste, never the Select tool
  f.tap(Key::D, shift);
  EXPECT_EQ(a.tool, Tool::Circle);
  f.tap(Key::V);
  EXPECT_EQ(a.tool, Tool::Select);
  // On an AZERTY keyboard W sits where a US keyboard has Z: the key that
  // types W picks the wheel tool.
  f.tap(Key::W, {}, Key::Z);
  EXPECT_EQ(a.tool, Tool::Wheel);
  EXPECT_EQ(a.status, "Wheel tool: click where the wheel goes");
  f.tap(Key::M, {}, Key::Semicolon);  // where AZERTY has its M
  EXPECT_TRUE(a.editor.symmetry);
  EXPECT_EQ(a.status, "Symmetry on");
}

// Each placing tool picked by its key says what it waits for; that line goes
// with the tool, left by the strip's Select or by Escape, and one Escape
// with nothing waiting leaves any tool for Select, the drawing tools too.
TEST(App, EscapeLeavesEveryToolForSelectAndThePlacingLineGoesWithIt) {
  struct Case {
    Key key;
    Tool tool;
  };
  const Case placing[] = {{Key::W, Tool::Wheel}, {Key::N, Tool::Door}, {Key::U, Tool::MedBay}};
  for (const Case& c : placing) {
    SCOPED_TRACE(std::string(name_of(c.tool)));
    AppFrames f;
    TavroselApp& a = *f.app;
    spots::record(true);
    f.frame();
    f.tap(c.key);
    ASSERT_EQ(a.tool, c.tool);
    EXPECT_EQ(a.status, picked_status(c.tool));
    f.tap(Key::Escape);
    EXPECT_EQ(a.tool, Tool::Select);
    EXPECT_EQ(a.status, "");
    // Picked again, then left by the strip's Select button.
    f.tap(c.key);
    ASSERT_EQ(a.status, picked_status(c.tool));
    f.click("Select");
    EXPECT_EQ(a.tool, Tool::Select);
    EXPECT_EQ(a.status, "");
    // A line that is no tool's own stays when the tool changes.
    f.tap(c.key);
    a.status = "Saved";
    f.click("Select");
    EXPECT_EQ(a.status, "Saved");
    spots::record(false);
  }
  // A line begun: the first Escape drops it and the Line tool stays, the
  // second leaves for Select.
  AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  f.run("0 tool Line\n1 at 0.2 0.2\n2 press\n");
  ASSERT_TRUE(a.tools.holds_input());
  f.tap(Key::Escape);
  EXPECT_EQ(a.tool, Tool::Line);
  EXPECT_FALSE(a.tools.holds_input());
  f.tap(Key::Escape);
  EXPECT_EQ(a.tool, Tool::Select);
}

TEST(App, UndoAndRedoKeys) {
  AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  const Modifiers ctrl{false, true, false, false}, ctrl_shift{true, true, false, false};
  f.tap(Key::Z, ctrl);
  EXPECT_TRUE(a.editor.design.mounts.empty());
  f.tap(Key::Z, ctrl_shift);
  EXPECT_FALSE(a.editor.design.mounts.empty());
  f.tap(Key::Z, ctrl);
  f.tap(Key::Y, ctrl);
  EXPECT_FALSE(a.editor.design.mounts.empty());
  a.fit_view_requested = false;
  f.tap(Key::F);
  EXPECT_FALSE(a.fit_view_requested);  // the canvas took the request in the same frame
  EXPECT_EQ(a.editor.redo_stack.size(), 0u);
}

TEST(App, AFrameWithoutAChangeBuildsNothing) {
  AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  const std::uint64_t revision = a.editor.revision, priced = a.price.priced;
  EXPECT_EQ(priced, 1u);
  for (int i = 0; i < 5; ++i) f.frame();
  EXPECT_EQ(a.editor.revision, revision);  // each Compiled::build raises the revision
  EXPECT_EQ(a.price.priced, priced);
  a.load_sample(Sample::WedgeTank);
  f.frame();
  EXPECT_EQ(a.price.priced, priced + 1);
}

TEST(App, LeavingTheTraverseToolPutsTheMountsBackAtRest) {
  AppFrames f;
  TavroselApp& a = *f.app;
  ASSERT_FALSE(a.editor.mount_states.empty());
  const double rest = a.editor.mount_states[0].angle;
  a.tool = Tool::Traverse;
  f.frame();
  a.editor.mount_states[0].angle = rest + 1.0;  // as the traverse test turns it
  f.frame();
  EXPECT_EQ(a.editor.mount_states[0].angle, rest + 1.0);
  a.tool = Tool::Select;
  f.frame();
  EXPECT_EQ(a.editor.mount_states[0].angle, rest);
  EXPECT_FALSE(a.mount_states_live);
}

TEST(App, PictureRunsWriteNoSettingsAndShowNoReadOut) {
  Screenshot shot;
  shot.file = std::filesystem::temp_directory_path() / "never-written.png";
  AppFrames f(shot);
  TavroselApp& a = *f.app;
  EXPECT_EQ(perf::MODE, perf::PerfMode::Off);
  a.mp.options_open = true;
  options_ui::Options changed = a.mp.remembered.options;
  changed.perf = perf::PerfMode::Detailed;
  a.mp.set_options(changed);
  for (int i = 0; i < 3; ++i) f.frame();
  EXPECT_EQ(perf::MODE, perf::PerfMode::Off);
  EXPECT_FALSE(std::filesystem::exists(f.folder.path / settings_file::file_name));
  EXPECT_EQ(a.mp.saves(), 0u);
  EXPECT_FALSE(a.designer.windows.remember);
}

TEST(App, TheScreenshotIsAskedForInTheThirtiethFrame) {
  Screenshot shot;
  shot.file = std::filesystem::temp_directory_path() / "tavrosel-app-test.jpg";
  AppFrames f(shot);
  for (int i = 0; i < 29; ++i) f.frame();
  EXPECT_TRUE(f.shell.picture_requests.empty());
  f.frame();
  ASSERT_EQ(f.shell.picture_requests.size(), 1u);
  picture::Picture p;
  p.width = p.height = 2;
  p.rgba.assign(16, 255);
  testing::internal::CaptureStderr();
  f.shell.picture_requests.front()(p);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("error: cannot save screenshot to " + shot.file.string() + ": ", 0), 0u) << err;
  EXPECT_TRUE(f.app->screenshot->failed->load());  // the run then exits 1
  EXPECT_FALSE(f.shell.close_requested);
  f.frame();
  EXPECT_TRUE(f.shell.close_requested);
}

TEST(App, OrdinaryRunsRememberTheWindowsAndWriteTheSettings) {
  AppFrames f;
  TavroselApp& a = *f.app;
  EXPECT_TRUE(a.designer.windows.remember);
  f.frame();
  // The standard windows drawn in the first frame remember that they are open.
  const std::size_t first = a.mp.saves();
  EXPECT_LE(first, 1u);
  a.designer.windows.show("crew");
  f.frame();
  EXPECT_EQ(a.mp.saves(), first + 1);
  const auto back = remembered::Remembered::load(f.folder.path / settings_file::file_name);
  EXPECT_TRUE(back.designer_windows.windows.at("crew").open);
  f.frame();
  EXPECT_EQ(a.mp.saves(), first + 1);
}

TEST(App, TheEditFindsItsWindow) {
  AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  a.tool = Tool::Paint;
  f.frame();
  EXPECT_TRUE(a.designer.windows.is_open("materials"));
  EXPECT_EQ(a.designer.windows.auto_opened, std::vector<std::string>{"materials"});
  a.tool = Tool::Select;
  f.frame();
  EXPECT_FALSE(a.designer.windows.is_open("materials"));  // opened for the edit, closed after it
  a.tool = Tool::Door;
  f.frame();
  a.designer.windows.show("doors");  // the player takes it over
  a.tool = Tool::Select;
  f.frame();
  EXPECT_TRUE(a.designer.windows.is_open("doors"));
}
