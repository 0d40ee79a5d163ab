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
#include "client/drive/drive_state.hpp"
#include "client/editor/samples.hpp"
#include "client/platform/spots.hpp"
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
