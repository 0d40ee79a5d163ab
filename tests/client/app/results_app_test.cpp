// A match hosted on this computer and played to its end through whole
// frames of the application, as its host plays it: Connect on the connect
// screen, the lobby's Start, a moment of driving; the window's Replays
// button in the match leaves the vehicle with neutral controls, and the
// read-out shows the server's pace while the match runs. The results window
// then offers "Watch the replay" with the recording's path as its hover,
// and the click opens the Replays screen on that match's recording. A
// skirmish's "Watch the replay" leaves the skirmish first.
#include "tests/client/app/app_fixtures.hpp"

#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "client/ui/perf.hpp"
#include "client/multiplayer/match_texts.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/multiplayer/screens.hpp"
#include "client/platform/spots.hpp"
#include "client/replays/replays_ui.hpp"
#include "net/client/session.hpp"
#include "net/server/host.hpp"
#include "tests/wait_until.hpp"

namespace client::app {
namespace results_app_test {

namespace fs = std::filesystem;

struct MatchFrames : app_test::AppFrames {
  MatchFrames() { spots::record(true); }
  ~MatchFrames() { spots::record(false); }

  // Frames until the condition holds (at most 20 s of wall time).
  template <class F>
  bool until(F done) {
    return waiting::wait_until([&] {
      if (done()) return true;
      frame();
      return static_cast<bool>(done());
    }, std::chrono::seconds(20));
  }
  std::optional<spots::Spot> spot(std::string_view label) {
    frame();
    return spots::find(label);
  }
  void click(std::string_view label) {
    const auto s = spot(label);
    ASSERT_TRUE(s) << "no control " << label;
    const ImVec2 p = s->centre();
    run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", p.x, p.y));
  }
};

TEST(ResultsApp, HostWatchesTheReplayOfTheMatchJustPlayed) {
  MatchFrames f;
  TavroselApp& a = *f.app;
  perf::meter() = perf::Meter{};  // an earlier application's frames ran on another clock
  f.frame();

  // This computer's server, on 127.0.0.1, recording into the replays
  // folder: a 30-second match against one bot, run five times faster (six
  // seconds: room for the late change of the controls to reach the server
  // within the match when a loaded machine draws the frames slowly).
  net::ServerConfig config = net::ServerConfig::local_config();
  config.name = "Robin's game";
  config.record_dir = a.mp.replays_dir();
  config.speed = 5.0;
  config.settings.map = "Crossroads";
  config.settings.mode = net::Mode::Teams;
  config.settings.time_limit_s = 30;
  config.settings.score_limit = 0;
  config.settings.bots = 1;
  auto server = net::spawn_local(std::move(config));
  ASSERT_TRUE(server) << server.error();
  const std::string address = fmt::format("127.0.0.1:{}", server->addr.port());
  a.mp.server = std::move(*server);

  f.click("Multiplayer");
  ASSERT_TRUE(a.multiplayer_shown());
  a.mp.remembered.address = address;
  f.click("Connect");
  ASSERT_TRUE(f.until([&] {
    return a.mp.client && !mp::start_blocker(a.mp.client->lobby, a.mp.client->you) &&
           std::holds_alternative<ServerVerdict::Accepted>(a.mp.verdict.value);
  })) << a.mp.error.value_or("no error");
  f.click("Start the match");
  ASSERT_TRUE(f.until([&] { return a.mp.view != nullptr; }));

  // W held in the match, then the window's Replays: the vehicle stops
  // being driven while the player looks at the recordings.
  f.frame({PointerMove{900.0f, 400.0f}});
  f.frame({app_test::press(Key::W, {}, Key::W)});
  ASSERT_TRUE(f.until([&] { return a.mp.sent_controls.throttle > 0.0; }));
  EXPECT_TRUE(perf::snapshot(perf::meter()).server.has_value()) << perf::snapshot(perf::meter()).line();
  f.click("Replays");
  f.frame({app_test::release(Key::W, {}, Key::W)});
  ASSERT_TRUE(a.replays_ui->open);
  EXPECT_EQ(a.mp.sent_controls.throttle, 0.0);
  f.click("Back to Multiplayer");
  ASSERT_FALSE(a.replays_ui->open);
  // A change of the controls past the first three seconds: a recording
  // whose play ends sooner is not kept.
  ASSERT_TRUE(f.until([&] { return a.mp.results || (a.mp.client && a.mp.client->last_tick > 240); }));
  ASSERT_FALSE(a.mp.results) << "the match ended before the test could drive again";
  // Held for some ticks, so that the server sees the throttle change
  // however slowly the frames come, rather than a press and release that
  // reach it in one tick and change nothing.
  f.frame({app_test::press(Key::W, {}, Key::W)});
  const std::uint64_t pressed_at = a.mp.client->last_tick;
  f.until([&] { return a.mp.results || a.mp.client->last_tick > pressed_at + 30; });
  f.frame({app_test::release(Key::W, {}, Key::W)});

  ASSERT_TRUE(f.until([&] { return a.mp.results.has_value(); }));
  const std::optional<fs::path> recording = a.mp.server->last_recording();
  ASSERT_TRUE(recording);
  ASSERT_TRUE(fs::is_regular_file(*recording));
  EXPECT_TRUE(f.spot("Back to the lobby"));
  EXPECT_FALSE(f.spot("Play again"));
  const auto watch = f.spot("Watch the replay");
  ASSERT_TRUE(watch);
  f.frame({PointerMove{watch->centre().x, watch->centre().y}});
  f.frame();
  EXPECT_EQ(spots::last_tip(), recording->string());

  f.click("Watch the replay");
  f.frame();
  replays::ReplaysUi& ui = *a.replays_ui;
  ASSERT_TRUE(ui.open);
  ASSERT_TRUE(ui.playback) << ui.message.value_or("no message");
  EXPECT_EQ(ui.playback->path, *recording);
  EXPECT_FALSE(ui.message);
  EXPECT_FALSE(a.mp.results);
  EXPECT_FALSE(a.mp.watch_request);
  // Hosting goes on: the lobby is there again behind the Replays screen.
  EXPECT_TRUE(a.mp.client && a.mp.server && a.multiplayer_shown());

  // A second after the match the server's pace leaves the read-out.
  for (int i = 0; i < 62; ++i) f.frame();
  EXPECT_FALSE(perf::snapshot(perf::meter()).server.has_value());
}

// The buttons as the state gives them: a guest of another computer's
// server is told where the recording is instead; a skirmish's watch ends
// the skirmish before the Replays screen opens.
TEST(ResultsApp, WhoIsOfferedTheReplay) {
  app_test::Folder folder("results");
  Multiplayer guest(remembered::Remembered{}, folder.path / "settings.json", true);
  guest.results = net::Results{};
  const screens::ResultsButtons b = screens::results_buttons(guest);
  EXPECT_FALSE(b.watch);
  EXPECT_TRUE(b.server_note && b.back_to_lobby);

  Multiplayer skirmish(remembered::Remembered{}, folder.path / "settings.json", true);
  skirmish.skirmish = skirmish.showing = true;
  skirmish.results = net::Results{};
  const fs::path recording = folder.path / "replays" / "match.tvr";
  screens::watch_replay(skirmish, recording);
  EXPECT_FALSE(skirmish.skirmish || skirmish.showing || skirmish.results);
  EXPECT_EQ(skirmish.watch_request, recording);
}

}  // namespace results_app_test
}  // namespace client::app
