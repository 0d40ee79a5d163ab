// The Replays screen tried as a new user would, through whole frames of the
// application: a 30-second match recorded into the replays folder, the top
// bar's Replays button, the recording listed with its map, mode and length,
// watched at eight times real time to its end without a divergence, and a
// seek back to 0:10 showing the world the first pass showed there; then a
// verification from the list and a deletion confirmed in its window.
#include "tests/client/app/app_fixtures.hpp"

#include <chrono>
#include <map>
#include <thread>

#include <fmt/format.h>

#include "client/platform/spots.hpp"
#include "client/replays/replay_scenes.hpp"
#include "client/replays/replays_ui.hpp"
#include "net/replay/replay.hpp"
#include "sim/state/checksums.hpp"
#include "sim/world/world.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include "tests/wait_until.hpp"

namespace client::app {
namespace replays_app_test {

namespace fs = std::filesystem;

struct ReplayFrames : app_test::AppFrames {
  ReplayFrames() { spots::record(true); }
  ~ReplayFrames() { spots::record(false); }
};

// A match of two teams, the host against Bot 1, played out and recorded
// into the game's replays folder; its file, or none.
std::optional<fs::path> record_teams(TavroselApp& app, std::uint32_t time_limit_s, std::uint32_t score_limit) {
  net::MatchSettings s;
  s.mode = net::Mode::Teams;
  s.time_limit_s = time_limit_s;
  s.score_limit = score_limit;
  return replay_scenes::record(app.mp.replays_dir(), s, {{std::string(replay_scenes::host_name), 0}, {"Bot 1", 1}}, 4,
                               1u << 30);
}

std::uint64_t world_sum(const replays::Playback& p) { return sim::state::world_checksums(p.replayer->world).world; }

TEST(ReplaysApp, ListWatchToTheEndSeekBackVerifyAndDelete) {
  ReplayFrames f;
  TavroselApp& app = *f.app;
  const auto recorded = record_teams(app, 30, 0);
  ASSERT_TRUE(recorded.has_value());
  const std::string name = recorded->filename().string();

  f.click("Replays");
  replays::ReplaysUi& ui = *app.replays_ui;
  ASSERT_TRUE(ui.open);
  ASSERT_EQ(ui.library.listings.size(), 1u);
  const replays::Summary* summary = ui.library.listings[0].readable();
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->settings.map, "Crossroads");
  EXPECT_EQ(replays::mode_text(summary->settings), "two teams");
  // The time limit ends it at 0:30; the results come a moment later.
  auto whole = net::replay::Replay::open(*recorded);
  ASSERT_TRUE(whole.has_value());
  std::uint64_t last = 0;
  for (const auto& r : whole->records) last = std::max(last, r.tick());
  EXPECT_GE(last, 1800u);
  EXPECT_EQ(replays::length_text(summary->duration_s), replays::length_text(static_cast<double>(last) / 60.0));

  f.click("Watch " + name);
  ASSERT_TRUE(ui.playback.has_value());
  f.click("\u00d78");
  EXPECT_EQ(ui.playback->speed, 5u);
  // From the start: every frame of 1/60 s then steps eight ticks.
  f.tap(Key::Home);
  std::map<std::uint64_t, std::uint64_t> first_pass;
  for (int i = 0; i < 400 && !ui.playback->stopped(); ++i) {
    f.frame();
    first_pass[ui.playback->tick()] = world_sum(*ui.playback);
  }
  replays::Playback& p = *ui.playback;
  EXPECT_TRUE(p.stopped());
  EXPECT_FALSE(p.playing);
  EXPECT_FALSE(p.replayer->divergence.has_value()) << p.replayer->divergence->display();
  ASSERT_FALSE(p.markers.empty());
  EXPECT_EQ(p.markers.back().kind, replays::MarkerKind::MatchOver);
  EXPECT_TRUE(p.markers.back().text.starts_with("Match over: ")) << p.markers.back().text;
  ASSERT_TRUE(first_pass.contains(600));

  f.tap(Key::Home);
  f.tap(Key::PageDown);
  for (int i = 0; i < 100 && p.seek; ++i) f.frame();
  ASSERT_EQ(p.tick(), 600u);
  EXPECT_EQ(world_sum(p), first_pass[600]);

  f.tap(Key::Escape);
  EXPECT_FALSE(ui.playback.has_value());
  f.click("Verify " + name);
  ASSERT_EQ(ui.verifications.size(), 1u);
  (void)waiting::wait_until([&] {
    f.frame();
    return ui.verifications[0].verdict.has_value();
  }, std::chrono::seconds(20));
  ASSERT_TRUE(ui.verifications[0].verdict.has_value());
  const std::string said = ui.verifications[0].verdict->text();
  EXPECT_EQ(said, fmt::format("OK: re-simulated {} ({} ticks), all {} checksums agree", replays::match_time(last), last,
                              std::get<replays::Verdict::Agrees>(ui.verifications[0].verdict->value).checks));

  f.click("Delete " + name);
  EXPECT_EQ(ui.pending_delete, *recorded);
  f.click("Keep it");
  EXPECT_TRUE(fs::exists(*recorded));
  f.click("Delete " + name);
  f.click("Delete for good");
  EXPECT_FALSE(fs::exists(*recorded));
  EXPECT_TRUE(ui.verifications.empty());
  EXPECT_EQ(ui.message, fmt::format("Deleted {}", recorded->string()));
}

// A match with a score limit, watched from the list to the tick it was
// decided and to its end, on the largest window and on the smallest: the
// banner over the view shows the result and the replay's clock whole
// (a cut text does not read back), and the limit gives way first.
TEST(ReplaysApp, TheBannerShowsTheResultFromTheDecidedTickOnEveryWindow) {
  for (const auto& [width, height] : {std::pair{1360.0f, 820.0f}, std::pair{1024.0f, 640.0f}}) {
    SCOPED_TRACE(fmt::format("{}x{}", width, height));
    ReplayFrames f;
    TavroselApp& app = *f.app;
    const auto recorded = record_teams(app, 3, 10);
    ASSERT_TRUE(recorded.has_value());
    f.click("Replays");
    replays::ReplaysUi& ui = *app.replays_ui;
    f.click("Watch " + recorded->filename().string());
    ASSERT_TRUE(ui.playback.has_value());
    // The window made smaller as the playback opens.
    ImGui::GetIO().DisplaySize = ImVec2(width, height);
    replays::Playback& p = *ui.playback;
    ASSERT_TRUE(p.final_result.has_value());
    const std::string result = "result: " + p.final_result->second.summary;
    const auto settle = [&] {
      for (int i = 0; i < 200 && p.seek; ++i) f.frame();
      f.frame();
    };
    // Paused at the start: no result yet, and the banner whole.
    if (p.playing) f.tap(Key::Space);
    ASSERT_FALSE(p.playing);
    f.tap(Key::Home);
    settle();
    EXPECT_FALSE(drawn_text::find("result: "));
    EXPECT_TRUE(drawn_text::find("replay 0:00 / 0:0"));
    // At the decided tick and at the end.
    p.seek_to(p.final_result->first);
    settle();
    ASSERT_EQ(p.tick(), p.final_result->first);
    EXPECT_TRUE(drawn_text::find(result)) << result;
    EXPECT_TRUE(drawn_text::find("replay 0:0"));
    f.tap(Key::End);
    settle();
    EXPECT_GT(p.tick(), p.final_result->first);
    EXPECT_TRUE(drawn_text::find(result)) << result;
    f.tap(Key::Escape);
  }
}

}  // namespace replays_app_test
}  // namespace client::app
