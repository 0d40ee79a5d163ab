// The designer's compile away from the frame, as a player meets it: a
// sample loaded from the menu shows the last compile marked as updating
// (the windows' titles and the top bar's count), then its own; two loads
// in quick succession adopt only the last; a drive started meanwhile drives
// the design as it stands; a game that ends, or leaves the designer, with a
// compile still to come ends cleanly. A held service keeps a compile to
// come for as long as a test likes; the game's own thread does the rest.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "client/app/app.hpp"
#include "client/app/summaries.hpp"
#include "client/drive/drive_state.hpp"
#include "client/editor/samples.hpp"
#include "client/platform/spots.hpp"
#include "client/windows/context.hpp"
#include "client/windows/table.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/app/drive_steps.hpp"
#include "tests/client/editor/held_compiles.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include "tests/wait_until.hpp"

using namespace client;
using namespace client::app;
using app_test::AppFrames;

namespace compile_app_test {

constexpr std::string_view updating = "updating…";

// The texts of the last frame that end in "updating…".
std::vector<std::string> updating_texts() {
  std::vector<std::string> out;
  for (const drawn_text::Run& r : drawn_text::runs())
    if (r.text.ends_with(updating)) out.push_back(r.text);
  return out;
}

// The sample loaded as the player loads it: the Samples menu, its item.
void load_from_menu(AppFrames& f, Sample sample) {
  spots::record(true);
  f.click("Samples");
  f.click(label(sample));
  spots::record(false);
}

// A game compiling on its own thread, every compile to come for a frame
// at least.
void off_frame(TavroselApp& a) {
  a.compiles.synchronous = false;
  a.compiles.first_wait = std::chrono::milliseconds(0);
}

// Frames until the compile is in (at most 20 s).
bool settle(AppFrames& f) {
  return waiting::wait_until(
      [&] {
        f.frame();
        return !f.app->editor.compile_pending() && !f.app->editor.checking_server();
      },
      std::chrono::seconds(20));
}

TEST(CompileApp, ALoadedSampleShowsTheLastCompileAsUpdatingUntilItsOwnComes) {
  AppFrames f;
  test::HeldCompiles held;
  TavroselApp& a = *f.app;
  a.editor.compiles.service = &held;
  a.designer.windows.show("problems");
  f.frame();
  const std::string before = a.problems_summary().text;  // the casemate tank's
  ASSERT_EQ(before.find(updating), std::string::npos);

  load_from_menu(f, Sample::TwinGunCarrier);
  ASSERT_EQ(a.editor.design.mounts.size(), 2u);
  ASSERT_TRUE(a.editor.compile_pending());
  EXPECT_EQ(a.editor.compiled.vehicle.mounts.size(), 1u);  // still the casemate's
  f.frame();
  EXPECT_EQ(a.problems_summary().text, before + ", " + std::string(updating));
  // The top bar's count, and the open windows' titles, say it.
  const std::vector<std::string> said = updating_texts();
  EXPECT_GE(said.size(), 3u);  // the count, the Design summary, the Problems window
  EXPECT_NE(std::ranges::find(said, before + ", " + std::string(updating)), said.end());

  held.finish();
  f.frame();
  f.frame();
  EXPECT_FALSE(a.editor.compile_pending());
  EXPECT_EQ(a.editor.compiled.vehicle.mounts.size(), 2u);
  EXPECT_TRUE(updating_texts().empty());
  // What it shows now is what a game compiling on the spot shows.
  AppFrames spot;
  spot.app->designer.windows.show("problems");
  spot.frame();
  load_from_menu(spot, Sample::TwinGunCarrier);
  spot.frame();
  EXPECT_EQ(a.problems_summary().text, spot.app->problems_summary().text);
  EXPECT_EQ(a.editor.mount_states.size(), spot.app->editor.mount_states.size());
  // The view fitted to the carrier, as it compiles, not to the casemate.
  EXPECT_EQ(a.view, spot.app->view);
}

TEST(CompileApp, TwoLoadsInQuickSuccessionAdoptOnlyTheLast) {
  AppFrames f;
  TavroselApp& a = *f.app;
  off_frame(a);
  f.frame();
  const std::uint64_t r0 = a.editor.revision;
  // The Hydra takes milliseconds to compile; the carrier replaces it before.
  a.load_sample(sim::StockDesign::MultiTurret);
  a.load_sample(Sample::TwinGunCarrier);
  ASSERT_TRUE(settle(f));
  EXPECT_EQ(a.editor.compiled.vehicle.mounts.size(), a.editor.design.mounts.size());
  EXPECT_EQ(a.editor.compiled.vehicle.mounts.size(), 2u);
  EXPECT_EQ(a.editor.revision, r0 + 3);  // two changes, one compile adopted
  EXPECT_EQ(a.status, "Loaded sample: Twin gun carrier (37 mm + machine gun, twice)");
}

TEST(CompileApp, ADriveStartedWithACompileToComeDrivesTheDesignAsItStands) {
  AppFrames f;
  test::HeldCompiles held;
  TavroselApp& a = *f.app;
  a.editor.compiles.service = &held;
  f.frame();
  a.load_sample(Sample::TwinGunCarrier);
  f.frame();
  ASSERT_TRUE(a.editor.compile_pending());
  drive_steps::click_top_bar(f, "Drive");
  ASSERT_EQ(a.mode, Mode::Drive);
  ASSERT_NE(a.drive, nullptr);
  EXPECT_EQ(a.drive->vehicle->mounts.size(), 2u);
  EXPECT_EQ(a.drive->vehicle->name, a.editor.design.name);
  EXPECT_FALSE(a.editor.compile_pending());
}

// One session of edits played in three games: one compiling on the spot,
// one whose compiles are done only when a path waits for them or the test
// lets them come (every other step of the drag), and one on the game's own
// thread, every compile to come a frame or more later; every designer
// window open. The frames between show the last compile, a drag's steps
// never wait for theirs, and all three end on the same design, history and
// compile.
TEST(CompileApp, ASessionOfEditsEndsAsOneCompiledOnTheSpot) {
  AppFrames spot, held, thread;
  test::HeldCompiles service;
  held.app->editor.compiles.service = &service;
  off_frame(*thread.app);
  const Modifiers ctrl{false, true, false, false};
  struct Game {
    AppFrames* f;
    test::HeldCompiles* held;  // none: the game compiles by itself
  };
  const std::vector<Game> games{{&spot, nullptr}, {&held, &service}, {&thread, nullptr}};
  const auto each = [&](const auto& act) {
    for (const Game& g : games) act(*g.f, *g.f->app, g.held);
  };
  each([](AppFrames& f, TavroselApp& a, test::HeldCompiles*) {
    for (const windows::Row& row : windows::table()) a.designer.windows.show(row.id);
    f.frame();
    a.load_sample(sim::StockDesign::MultiTurret);
    f.frame();
  });
  service.finish();
  ASSERT_TRUE(settle(held));
  ASSERT_EQ(held.app->editor.compiled.vehicle.mounts.size(), held.app->editor.design.mounts.size());
  // A drag of the first rack over six frames.
  each([](AppFrames& f, TavroselApp& a, test::HeldCompiles* h) {
    a.scene_holds_drag = true;
    a.editor.drag_start = a.editor.design;
    const int waited = h ? h->waited : 0;
    for (int step = 1; step <= 6; ++step) {
      const std::vector<sim::CompiledRack> was = a.editor.compiled.vehicle.racks;
      sim::Blueprint next = a.editor.design;
      next.racks[0].pos.x -= 0.05;
      ASSERT_TRUE(a.editor.apply_edit(std::move(next)));
      if (h) {
        // The rack is shown where the last compile put it, the windows say
        // they are updating; every other step the compile comes before
        // the next frame, and that frame shows it.
        EXPECT_TRUE(a.editor.compile_pending()) << step;
        EXPECT_EQ(a.editor.compiled.vehicle.racks, was) << step;
        if (step % 2 == 0) h->finish();
      }
      f.frame();
      if (h) {
        EXPECT_EQ(a.editor.compile_pending(), step % 2 == 1) << step;
        EXPECT_EQ(windows::updating(a.editor).has_value(), step % 2 == 1) << step;
        if (step % 2 == 0) {
          EXPECT_NE(a.editor.compiled.vehicle.racks, was) << step;
        }
      }
    }
    if (h) {
      EXPECT_EQ(h->waited, waited);  // no step waited for its compile
    }
    a.scene_holds_drag = false;
    f.frame();  // no button held: the drag ends as one step
    EXPECT_FALSE(a.editor.drag_start);
  });
  each([&](AppFrames& f, TavroselApp& a, test::HeldCompiles*) {
    f.tap(Key::A, ctrl);  // everything selected
    f.tap(Key::Delete);
    f.frame();
    f.tap(Key::Z, ctrl);
    a.load_sample(Sample::WheeledCarrier);
    a.undo();
    f.frame();
    a.redo();
    a.undo();
  });
  service.finish();
  for (const Game& g : games) ASSERT_TRUE(settle(*g.f));
  const EditorState& s = spot.app->editor;
  for (const Game& g : games) {
    const EditorState& o = g.f->app->editor;
    SCOPED_TRACE(g.held ? "held" : (g.f == &spot ? "on the spot" : "its own thread"));
    EXPECT_EQ(o.design, s.design);
    EXPECT_EQ(o.undo_stack, s.undo_stack);
    EXPECT_EQ(o.redo_stack, s.redo_stack);
    EXPECT_EQ(o.compiled.vehicle.mounts.size(), o.design.mounts.size());
    EXPECT_EQ(o.compiled.vehicle.racks, s.compiled.vehicle.racks);
    EXPECT_EQ(o.compiled.mass, s.compiled.mass);
    EXPECT_EQ(o.compiled.hull_fills, s.compiled.hull_fills);
    EXPECT_EQ(o.compiled.vehicle.issues.size(), s.compiled.vehicle.issues.size());
    EXPECT_EQ(o.mount_states, s.mount_states);
    EXPECT_EQ(g.f->app->problems_summary().text, spot.app->problems_summary().text);
    EXPECT_FALSE(windows::updating(o));
  }
  // The drag moved the rack; the delete, the load and their undos left it so.
  EXPECT_NE(s.design.racks[0].pos, blueprint(Sample(sim::StockDesign::MultiTurret)).racks[0].pos);
}

TEST(CompileApp, AGameEndsCleanlyWithACompileToCome) {
  // Ended in the designer, and after leaving it for the range, each with
  // the game's own thread part-way through the Behemoth.
  for (const bool leave : {false, true}) {
    AppFrames f;
    TavroselApp& a = *f.app;
    off_frame(a);
    f.frame();
    a.load_sample(sim::StockDesign::Battleship);
    ASSERT_TRUE(a.editor.compile_pending()) << leave;
    if (leave) {
      // As the top bar's button does (a click would wait for the compile first).
      a.mode = Mode::Range;
      f.frame();
      EXPECT_EQ(a.shown_mode, Mode::Range);
    }
    f.app.reset();
  }
}

}  // namespace compile_app_test
