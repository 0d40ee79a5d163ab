// Every way a player leaves a test drive ends its recording the same way:
// with the end line "left the drive", which the replay list reads as such
// and never as unfinished, and the status line says how the drive ended. The ways out are clicked as a player clicks
// them, through whole frames of the application.
#include "tests/client/app/app_fixtures.hpp"

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "client/drive/drive_state.hpp"
#include "client/platform/spots.hpp"
#include "client/recordings/drive_tape.hpp"
#include "client/replays/library.hpp"
#include "client/replays/replays_ui.hpp"
#include "tests/client/app/drive_steps.hpp"
#include "tests/client/platform/drawn_text.hpp"

namespace client::app {
namespace leave_drive_app_test {

namespace fs = std::filesystem;

struct Frames : app_test::AppFrames {
  Frames() { spots::record(true); }
  ~Frames() { spots::record(false); }

  // A test drive long enough (over three seconds) for its recording to be
  // kept, and nearer four seconds than three, so that a length rounded to
  // the nearest second reads apart from the replay list's; the recording's
  // file.
  fs::path drive() {
    drive_steps::click_top_bar(*this, "Drive");
    EXPECT_EQ(app->mode, Mode::Drive);
    if (!app->drive || !app->drive->tape) {
      ADD_FAILURE() << "no recorded drive";
      return {};
    }
    for (int i = 0; i < 230; ++i) app->drive->tick();
    return app->drive->tape->path();
  }
};

// How the recording at `path` ends, as the replay list says it.
std::string outcome(const fs::path& path) {
  const auto summary = replays::summarise(path);
  if (const auto* s = std::get_if<replays::Summary>(&summary)) return s->outcome;
  return "unreadable: " + std::get<std::string>(summary);
}

// A test drive another game on this computer is driving (the two share the
// replays folder) reads "being recorded now" in this one's list, never
// "unfinished", and its own end once it is left; watched, its panel names
// it as the list does, a test drive, with the vehicles its roster holds,
// where "Mode: sandbox" and "No bots" stood beside its two targets.
TEST(LeaveDriveApp, ADriveAnotherGameRecordsReadsAsBeingRecorded) {
  Frames driver;
  driver.frame();
  const fs::path recording = driver.drive();
  ASSERT_FALSE(recording.empty());
  app_test::AppFrames lister(driver.folder);
  lister.frame();
  lister.click("Replays");
  lister.frame();
  EXPECT_TRUE(drawn_text::find("being recorded now"));
  EXPECT_FALSE(drawn_text::find("unfinished"));

  drive_steps::click_top_bar(driver, "Design");
  driver.frame();
  ASSERT_FALSE(driver.app->drive);
  lister.click("Refresh");
  lister.frame();
  EXPECT_TRUE(drawn_text::find("left the drive"));
  EXPECT_FALSE(drawn_text::find("being recorded now"));

  lister.click("Watch " + recording.filename().string());
  ASSERT_TRUE(lister.app->replays_ui->playback);
  lister.frame();
  EXPECT_TRUE(drawn_text::find("Mode: test drive"));
  EXPECT_TRUE(drawn_text::find("1 vehicle driven, 2 targets"));
  EXPECT_FALSE(drawn_text::find("Mode: sandbox"));
  EXPECT_FALSE(drawn_text::find("No bots"));
}

TEST(LeaveDriveApp, EveryWayOutEndsTheRecordingTheSameWay) {
  Frames f;
  TavroselApp& a = *f.app;
  f.frame();
  struct Way {
    const char* name;
    std::function<void()> leave;  // then the frame that follows
    const char* back;             // the screen's way back, if it is one
    Mode after;                   // the workplace then
  };
  const Way ways[] = {
      {"Design", [&] { drive_steps::click_top_bar(f, "Design"); }, nullptr, Mode::Design},
      {"Firing range", [&] { drive_steps::click_top_bar(f, "Firing range"); }, nullptr, Mode::Range},
      {"Multiplayer", [&] { f.click("Multiplayer"); }, "Back to the designer", Mode::Design},
      {"Replays", [&] { f.click("Replays"); }, "Back to the designer", Mode::Design},
      {"Career", [&] { f.click("Career"); }, "Back to the designer", Mode::Design},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const fs::path recording = f.drive();
    ASSERT_FALSE(recording.empty());
    way.leave();
    f.frame();
    EXPECT_FALSE(a.drive);
    EXPECT_EQ(outcome(recording), "left the drive");
    if (way.back) f.click(way.back);
    f.frame();
    EXPECT_EQ(a.mode, way.after);
    EXPECT_FALSE(a.drive);
    // The status line no longer says the drive goes on: it says how it ended.
    EXPECT_EQ(a.status, "Test drive of 'casemate tank' ended after 3 s; Replays keeps its recording");
    // The replay list gives the recording the same length.
    const auto summary = replays::summarise(recording);
    const auto* s = std::get_if<replays::Summary>(&summary);
    ASSERT_TRUE(s);
    EXPECT_EQ(replays::lengths(s->decided, s->last_tick).recorded, "0:03");
  }

  // A drive too short to keep says so.
  drive_steps::click_top_bar(f, "Drive");
  ASSERT_TRUE(a.drive);
  for (int i = 0; i < 60; ++i) a.drive->tick();
  drive_steps::click_top_bar(f, "Design");
  EXPECT_EQ(a.status, "Test drive of 'casemate tank' ended after 1 s; too short for Replays to keep");

  // The window closing.
  const fs::path recording = f.drive();
  ASSERT_FALSE(recording.empty());
  f.app.reset();
  EXPECT_EQ(outcome(recording), "left the drive");
}

}  // namespace leave_drive_app_test
}  // namespace client::app
