// The Replays screen tried as a new user would, through whole frames of the
// application: a 30-second match recorded into the replays folder, the top
// bar's Replays button, the recording listed with its map, mode and length,
// watched at eight times real time to its end without a divergence, and a
// seek back to 0:10 showing the world the first pass showed there; then a
// verification from the list and a deletion confirmed in its window.
#include "tests/client/app/app_fixtures.hpp"

#include <chrono>
#include <algorithm>
#include <map>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "client/multiplayer/screens.hpp"
#include "client/platform/spots.hpp"
#include "client/drive/drive_state.hpp"
#include "client/replays/replay_colours.hpp"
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

// The recording's Watch clicked in the list (the Replays screen open): its
// playback, paused if it plays; none if it did not open.
replays::Playback* watch_paused(ReplayFrames& f, const fs::path& file) {
  f.click("Watch " + file.filename().string());
  std::optional<replays::Playback>& p = f.app->replays_ui->playback;
  if (!p) return nullptr;
  if (p->playing) f.tap(Key::Space);
  return &*p;
}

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

// Verify clicked on the list's row of the file, and the frames until its
// verdict came (at most 20 s); the verdict's sentence, or nothing.
std::string verdict_of(app_test::AppFrames& f, replays::ReplaysUi& ui, const std::string& file) {
  f.click("Verify " + file);
  const auto verdict = [&]() -> const replays::Verify* {
    for (const replays::Verify& v : ui.verifications)
      if (v.path.filename() == file && v.verdict) return &v;
    return nullptr;
  };
  (void)waiting::wait_until([&] {
    f.frame();
    return verdict() != nullptr;
  }, std::chrono::seconds(20));
  return verdict() ? verdict()->verdict->text() : std::string();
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
  EXPECT_EQ(summary->last_tick, last);
  EXPECT_EQ(replays::lengths(summary->decided, summary->last_tick).recorded, replays::match_time(last));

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
  const std::string said = verdict_of(f, ui, name);
  ASSERT_EQ(ui.verifications.size(), 1u);
  ASSERT_TRUE(ui.verifications[0].verdict.has_value());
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

// A match of two teams recorded offline into the replays folder, stopped
// at `ticks` when it has not closed by then: the host ends it undecided.
std::optional<fs::path> record_until(TavroselApp& app, std::uint32_t time_limit_s, std::uint64_t ticks) {
  net::MatchSettings s;
  s.mode = net::Mode::Teams;
  s.time_limit_s = time_limit_s;
  s.score_limit = 0;
  return replay_scenes::record(app.mp.replays_dir(), s, {{std::string(replay_scenes::host_name), 0}, {"Bot 1", 1}}, 4,
                               ticks);
}

void settle(app_test::AppFrames& f, const replays::Playback& p) {
  for (int i = 0; i < 200 && p.seek; ++i) f.frame();
  f.frame();
}

// Every reading of a recording's length, on the list, the playback's
// banner and timeline and the check, is the one count of whole seconds its
// ticks make (1000 ticks: 16.7 s, read 0:16); a decided match says when it
// was decided beside it, as the results' "after" says it. A match the host
// ended undecided shows the result it closed with from its end.
TEST(ReplaysApp, EveryReadingOfALengthIsTheSameAndADecidedMatchSaysBoth) {
  ReplayFrames f;
  TavroselApp& app = *f.app;
  const auto ended = record_until(app, 60, 1000);  // ended by the host at 0:16, 44 s before its limit
  const auto decided = record_until(app, 3, 1u << 30);  // decided at 0:03 (180 ticks), recorded to 0:06
  ASSERT_TRUE(ended && decided);
  f.click("Replays");
  replays::ReplaysUi& ui = *app.replays_ui;
  ASSERT_EQ(ui.library.listings.size(), 2u);
  f.frame();
  EXPECT_TRUE(drawn_text::find("0:16"));
  EXPECT_FALSE(drawn_text::find("0:17"));
  EXPECT_TRUE(drawn_text::find("0:06"));
  EXPECT_TRUE(drawn_text::find("decided 0:03"));

  // The match ended undecided: no result before its end, then the one it
  // closed with, and the time it had left.
  f.click("Watch " + ended->filename().string());
  ASSERT_TRUE(ui.playback.has_value());
  replays::Playback& p = *ui.playback;
  ASSERT_TRUE(p.final_result.has_value());
  EXPECT_FALSE(p.decided.has_value());
  EXPECT_EQ(p.final_result->first, 1000u);
  const std::string result = "result: " + p.final_result->second.summary;
  if (p.playing) f.tap(Key::Space);
  p.seek_to(999);
  settle(f, p);
  EXPECT_FALSE(drawn_text::find("result: "));
  EXPECT_TRUE(drawn_text::find("0:44 left"));
  f.tap(Key::End);
  settle(f, p);
  ASSERT_EQ(p.tick(), 1000u);
  EXPECT_TRUE(drawn_text::find(result)) << result;
  EXPECT_TRUE(drawn_text::find("0:44 left"));
  EXPECT_TRUE(drawn_text::find("replay 0:16 / 0:16"));
  EXPECT_TRUE(drawn_text::find("0:16 / 0:16"));  // the timeline's clock
  EXPECT_FALSE(drawn_text::find("Decided at"));
  f.tap(Key::Escape);

  const std::string verdict = verdict_of(f, ui, ended->filename().string());
  EXPECT_TRUE(verdict.starts_with("OK: re-simulated 0:16 (1000 ticks)")) << verdict;

  // The decided match: its result from 0:03, its recording to 0:06, and
  // the results' outcome line "after" the moment it was decided.
  f.click("Watch " + decided->filename().string());
  ASSERT_TRUE(ui.playback.has_value());
  replays::Playback& q = *ui.playback;
  ASSERT_TRUE(q.final_result && q.decided);
  EXPECT_EQ(*q.decided, 180u);
  if (q.playing) f.tap(Key::Space);
  f.tap(Key::End);
  settle(f, q);
  EXPECT_TRUE(drawn_text::find("replay 0:06 / 0:06"));
  EXPECT_TRUE(drawn_text::find("Decided at 0:03, recorded to 0:06"));
  EXPECT_NE(screens::outcome_line(q.final_result->second).find("after 0:03."), std::string::npos)
      << screens::outcome_line(q.final_result->second);
}

// The list at the smallest window, clicked on the frame it first shows:
// it is laid out from its texts in that frame, so the Watch the player aims
// at is still there when the click lands. Then four Verify clicks in quick
// succession, aimed at what one frame showed: each starts its check, and
// no row has moved under them.
TEST(ReplaysApp, TheListTakesClicksAtOnceAndItsRowsStayPut) {
  ReplayFrames f;
  TavroselApp& app = *f.app;
  std::vector<fs::path> recorded;
  for (std::uint32_t limit : {1u, 2u, 3u, 4u}) {
    const auto r = record_until(app, limit, 1u << 30);
    ASSERT_TRUE(r.has_value());
    recorded.push_back(*r);
  }
  ImGui::GetIO().DisplaySize = ImVec2(1024, 640);
  f.frame();
  ASSERT_FALSE(spots::find("Watch " + recorded[0].filename().string()));
  f.click("Replays");  // the list's first frame is the last of the click's
  replays::ReplaysUi& ui = *app.replays_ui;
  ASSERT_TRUE(ui.open);
  std::vector<spots::Spot> first;
  for (const fs::path& r : recorded)
    for (const char* button : {"Watch ", "Verify ", "Keep ", "Delete "}) {
      const auto spot = spots::find(button + r.filename().string());
      ASSERT_TRUE(spot) << button << r.filename();
      first.push_back(*spot);
    }
  const auto same_rows = [&] {
    for (const spots::Spot& s : first) {
      const auto now = spots::find(s.label);
      ASSERT_TRUE(now) << s.label;
      EXPECT_EQ(now->min.x, s.min.x) << s.label;
      EXPECT_EQ(now->min.y, s.min.y) << s.label;
    }
  };
  // Watch, clicked where the first frame put it.
  ASSERT_EQ(first[0].label, "Watch " + recorded[0].filename().string());
  const ImVec2 watch = first[0].centre();
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", watch.x, watch.y));
  ASSERT_TRUE(ui.playback.has_value()) << ui.message.value_or("no message");
  EXPECT_EQ(ui.playback->path, recorded[0]);
  f.tap(Key::Escape);
  ASSERT_FALSE(ui.playback.has_value());
  f.frame();
  same_rows();

  // Four Verify clicks, a frame apart, where one frame showed them.
  std::string verify_clicks;
  int pass = 0;
  for (const fs::path& r : recorded) {
    const ImVec2 at = spots::find("Verify " + r.filename().string())->centre();
    verify_clicks += fmt::format("{} move {} {}\n{} press\n{} release\n", pass, at.x, at.y, pass + 1, pass + 2);
    pass += 3;
  }
  f.run(verify_clicks + fmt::format("{} mods\n", pass));
  ASSERT_EQ(ui.verifications.size(), recorded.size());
  for (const fs::path& r : recorded)
    EXPECT_TRUE(std::any_of(ui.verifications.begin(), ui.verifications.end(),
                            [&](const replays::Verify& v) { return v.path == r; }))
        << r.filename();
  f.frame();
  same_rows();
  // Every check done: the verdicts take the bars' place, and still no row moves.
  (void)waiting::wait_until([&] {
    f.frame();
    return std::all_of(ui.verifications.begin(), ui.verifications.end(),
                       [](const replays::Verify& v) { return v.verdict.has_value(); });
  }, std::chrono::seconds(20));
  f.frame();
  same_rows();

  // A click that jumps from one row's Watch to the next row's, moved,
  // pressed and let go between two frames, watches the second.
  const ImVec2 from = spots::find("Watch " + recorded[0].filename().string())->centre();
  const ImVec2 to = spots::find("Watch " + recorded[1].filename().string())->centre();
  f.frame({PointerMove{from.x, from.y}});
  f.frame();
  f.frame({PointerMove{to.x, to.y}, ButtonEvent{Button::Primary, true, {}}, ButtonEvent{Button::Primary, false, {}}});
  while (f.shell.input().backlog()) f.frame();
  f.frame();
  ASSERT_TRUE(ui.playback.has_value()) << ui.message.value_or("no message");
  EXPECT_EQ(ui.playback->path, recorded[1]);
}

// The side panel's rows of the vehicles as drawn: the runs of text at its
// right, with their colours.
std::vector<drawn_text::Run> side_runs() {
  std::vector<drawn_text::Run> out;
  const float left = ImGui::GetIO().DisplaySize.x - 270.0f;
  for (drawn_text::Run& r : drawn_text::runs())
    if (r.x0 >= left) out.push_back(std::move(r));
  return out;
}

// A wave defence watched past the moment a raider knocked out hands its
// unit on to the next one: the knocked-out raider keeps its row, out and
// without a key, the new one comes in a row of its own with the unit's
// key, and every row names the vehicle it named before. The rows are
// coloured as the map draws the vehicles: the side of the one followed in
// blue, the others orange.
TEST(ReplaysApp, AVehicleKeepsItsRowAndTheRowsTakeTheMapsColours) {
  ReplayFrames f;
  TavroselApp& app = *f.app;
  net::MatchSettings s;
  s.map = "Crossroads";
  s.mode = net::Mode::WaveDefence;
  s.time_limit_s = 0;
  s.score_limit = 0;
  s.bots = 2;
  s.waves = 3;
  s.bot_skill = sim::AiSkill::Hard;
  const std::string host(replay_scenes::host_name);
  const auto recorded =
      replay_scenes::record(app.mp.replays_dir(), s, {{host, 0}, {"Bot 1", 0}, {"Bot 2", 0}}, 7, 12000);
  ASSERT_TRUE(recorded.has_value());
  f.click("Replays");
  replays::Playback* const watched = watch_paused(f, *recorded);
  ASSERT_NE(watched, nullptr);
  replays::Playback& p = *watched;

  // The first raider to come into a unit another raider held, from the
  // recording's spawns.
  std::optional<replays::Arrival> reuse;
  std::string before;
  for (std::size_t i = 0; i < p.arrivals.size() && !reuse; ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (p.arrivals[j].unit == p.arrivals[i].unit && p.arrivals[j].name != p.arrivals[i].name) {
        reuse = p.arrivals[i];
        before = p.arrivals[j].name;
      }
  ASSERT_TRUE(reuse) << "no raider took another's unit in this match";
  const auto names = [&] {
    std::vector<std::string> out;
    for (const replays::UnitRow& r : p.units()) out.push_back(r.name);
    return out;
  };
  p.seek_to(reuse->tick - 1);
  settle(f, p);
  const std::vector<std::string> earlier = names();
  ASSERT_TRUE(std::find(earlier.begin(), earlier.end(), before) != earlier.end());
  EXPECT_TRUE(drawn_text::find(side_runs(), fmt::format("{}  {} (bot)", reuse->unit + 1, before)));

  p.seek_to(reuse->tick);
  settle(f, p);
  const std::vector<std::string> later = names();
  ASSERT_GT(later.size(), earlier.size());
  EXPECT_TRUE(std::equal(earlier.begin(), earlier.end(), later.begin()));
  const std::vector<drawn_text::Run> rows = side_runs();
  const auto old_row = drawn_text::find(rows, before + " (bot) - out");
  ASSERT_TRUE(old_row);
  EXPECT_EQ(old_row->text.rfind(before, 0), 0u) << old_row->text;  // no key before it
  EXPECT_TRUE(drawn_text::find(rows, fmt::format("{}  {} (bot)", reuse->unit + 1, reuse->name)));

  // Followed by its key: the raiders are the friends now, as on the map.
  ASSERT_LT(reuse->unit, 9u);
  f.tap(static_cast<Key>(static_cast<int>(Key::Num1) + static_cast<int>(reuse->unit)));
  f.frame();
  ASSERT_EQ(p.chosen, reuse->unit);
  ASSERT_TRUE(p.drive);
  EXPECT_EQ(p.drive->own_side(), reuse->team);
  const ImU32 blue = ImGui::ColorConvertFloat4ToU32(replay_ui::colours::blue);
  const ImU32 orange = ImGui::ColorConvertFloat4ToU32(replay_ui::colours::orange);
  const auto colour_of = [&](const std::string& name) -> std::optional<ImU32> {
    for (const drawn_text::Run& r : side_runs())
      if (r.text.find(name + " (bot)") != std::string::npos || r.text.ends_with(" " + name)) return r.colour;
    return std::nullopt;
  };
  for (const bool follow_raider : {true, false}) {
    SCOPED_TRACE(follow_raider ? "following a raider" : "following the host");
    if (!follow_raider) {
      f.tap(Key::Num1);
      f.frame();
      ASSERT_EQ(p.replayer->world.units[p.chosen].name, host);
    }
    const std::uint8_t side = follow_raider ? reuse->team : 0;
    for (const replays::UnitRow& r : p.units()) {
      if (r.out || (r.present && r.index == p.chosen)) continue;
      SCOPED_TRACE(r.name);
      const auto colour = colour_of(r.name);
      ASSERT_TRUE(colour);
      EXPECT_EQ(*colour, r.team == side ? blue : orange);
    }
  }
}

// A free-for-all with fog watched as each side saw it: every team is one
// player, and the view chooser names the player ("As Bot 2 saw it"), not
// the number no screen of the match ever showed; a team mode keeps "Team {}".
TEST(ReplaysApp, AFreeForAllsViewsAreNamedByTheirPlayers) {
  ReplayFrames f;
  TavroselApp& app = *f.app;
  const std::string host(replay_scenes::host_name);
  std::vector<std::pair<net::Mode, fs::path>> recorded;
  for (const net::Mode mode : {net::Mode::FreeForAll, net::Mode::Teams}) {
    net::MatchSettings s;
    s.mode = mode;
    s.fog = true;
    s.time_limit_s = 30;
    s.score_limit = 0;
    const auto r = replay_scenes::record(app.mp.replays_dir(), s, {{host, 0}, {"Bot 1", 1}, {"Bot 2", 0}}, 4, 600);
    ASSERT_TRUE(r.has_value());
    recorded.emplace_back(mode, *r);
  }
  f.click("Replays");
  replays::ReplaysUi& ui = *app.replays_ui;
  for (const auto& [mode, path] : recorded) {
    SCOPED_TRACE(mode == net::Mode::FreeForAll ? "free-for-all" : "two teams");
    replays::Playback* const watched = watch_paused(f, path);
    ASSERT_NE(watched, nullptr);
    replays::Playback& p = *watched;
    f.frame();
    const auto& units = p.replayer->world.units;
    const std::vector<std::uint8_t> teams = replays::Playback::teams(units);
    ASSERT_GE(teams.size(), 2u);
    if (mode == net::Mode::FreeForAll) {
      ASSERT_EQ(teams.size(), units.size());  // one player a team
    }
    for (const std::uint8_t team : teams) {
      std::string expected = fmt::format("As Team {} saw it", team + 1);
      if (mode == net::Mode::FreeForAll) {
        const auto u = std::find_if(units.begin(), units.end(), [&](const sim::Unit& x) { return x.team == team; });
        ASSERT_NE(u, units.end());
        expected = fmt::format("As {} saw it", u->name);
      }
      EXPECT_TRUE(drawn_text::find(side_runs(), expected)) << expected;
      // The button chooses that team's view.
      f.click(expected);
      EXPECT_EQ(p.team_view, team) << expected;
    }
    if (mode == net::Mode::FreeForAll) {
      EXPECT_FALSE(drawn_text::find(side_runs(), "As Team "));
    }
    f.tap(Key::Escape);
    ASSERT_FALSE(ui.playback.has_value());
  }
}

// A team's view follows one of that team's own vehicles, on the screen a
// player uses: following an enemy, "V" to that team's view moves the view to
// the team's own; its number then follows no enemy; the display names the
// team's vehicle, never "not seen".
TEST(ReplaysApp, ATeamsViewFollowsItsOwnVehicle) {
  ReplayFrames f;
  TavroselApp& app = *f.app;
  const std::string host(replay_scenes::host_name);
  net::MatchSettings s;
  s.mode = net::Mode::Teams;
  s.fog = true;
  s.time_limit_s = 30;
  s.score_limit = 0;
  const auto r = replay_scenes::record(app.mp.replays_dir(), s, {{host, 0}, {"Bot 1", 1}, {"Bot 2", 0}}, 4, 600);
  ASSERT_TRUE(r.has_value());
  f.click("Replays");
  replays::Playback* const watched = watch_paused(f, *r);
  ASSERT_NE(watched, nullptr);
  replays::Playback& p = *watched;
  f.frame();
  const auto& units = p.replayer->world.units;
  std::optional<std::size_t> enemy;
  for (std::size_t i = 0; i < units.size() && i < 9; ++i)
    if (units[i].team != units[0].team && !enemy) enemy = i;
  ASSERT_TRUE(enemy);
  const auto digit = [](std::size_t i) { return static_cast<Key>(static_cast<int>(Key::Num1) + static_cast<int>(i)); };
  f.tap(digit(*enemy));
  ASSERT_EQ(p.chosen, *enemy);  // everything is seen: any vehicle
  f.tap(Key::V);
  ASSERT_EQ(p.team_view, replays::Playback::teams(units).front());
  const std::uint8_t team = *p.team_view;
  f.frame();
  EXPECT_EQ(units[p.chosen].team, team);
  const std::size_t own = p.chosen;
  for (std::size_t i = 0; i < units.size() && i < 9; ++i)
    if (units[i].team != team) {
      f.tap(digit(i));
      EXPECT_EQ(p.chosen, own) << i;
    }
  ASSERT_TRUE(p.drive);
  EXPECT_EQ(p.drive->known(p.drive->shown_unit()), DriveState::Known::Whole);
  f.tap(Key::Escape);
}

// In a team's view the other side's rows, which a click and a digit cannot
// follow, are grey and carry no key, and their hover says why; the team's
// own keep their key and colour. Back to everything, every row has its key.
TEST(ReplaysApp, InATeamsViewTheOtherSidesRowsAreGreyAndSayWhy) {
  ReplayFrames f;
  TavroselApp& app = *f.app;
  const std::string host(replay_scenes::host_name);
  net::MatchSettings s;
  s.mode = net::Mode::Teams;
  s.fog = true;
  s.time_limit_s = 30;
  s.score_limit = 0;
  const auto r = replay_scenes::record(app.mp.replays_dir(), s, {{host, 0}, {"Bot 1", 1}, {"Bot 2", 0}}, 4, 600);
  ASSERT_TRUE(r.has_value());
  f.click("Replays");
  replays::Playback* const watched = watch_paused(f, *r);
  ASSERT_NE(watched, nullptr);
  replays::Playback& p = *watched;
  f.frame();
  f.tap(Key::V);
  ASSERT_TRUE(p.team_view);
  const std::uint8_t team = *p.team_view;
  f.frame();
  const ImU32 grey = ImGui::ColorConvertFloat4ToU32(replay_ui::colours::grey);
  const auto rows = p.units();
  ASSERT_GE(rows.size(), 3u);
  std::optional<drawn_text::Run> other;
  for (const replays::UnitRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string keyed = fmt::format("{}  {}", row.index + 1, row.name);
    if (row.team == team) {
      const auto run = drawn_text::find(side_runs(), keyed);
      ASSERT_TRUE(run);
      EXPECT_NE(run->colour, grey);
    } else {
      EXPECT_FALSE(drawn_text::find(side_runs(), keyed));
      std::optional<drawn_text::Run> run;
      for (const drawn_text::Run& r : side_runs())
        if (r.text.rfind(row.name, 0) == 0 && !run) run = r;  // the name first: no key before it
      ASSERT_TRUE(run);
      EXPECT_EQ(run->colour, grey);
      other = run;
    }
  }
  ASSERT_TRUE(other);
  const std::size_t chosen = p.chosen;
  const float x = (other->x0 + other->x1) / 2, y = (other->y0 + other->y1) / 2;
  f.run(fmt::format("0 move {} {}\n", x, y));
  f.frame();
  f.frame();
  EXPECT_TRUE(drawn_text::find(fmt::format("Another side's: the view as {} saw it follows", p.team_name(team))));
  f.run(fmt::format("0 press\n1 release\n"));
  EXPECT_EQ(p.chosen, chosen);

  f.click("Everything");
  ASSERT_FALSE(p.team_view);
  f.frame();
  for (const replays::UnitRow& row : rows)
    EXPECT_TRUE(drawn_text::find(side_runs(), fmt::format("{}  {}", row.index + 1, row.name))) << row.name;
  f.tap(Key::Escape);
}

// The scores table held up by Tab takes the map's colours too: the side of
// the vehicle followed in blue, the other orange, whichever team number it
// has; followed from Team 2, Team 2's heading is the blue one.
TEST(ReplaysApp, TheScoresTableIsColouredAsTheMap) {
  ReplayFrames f;
  TavroselApp& app = *f.app;
  const auto recorded = record_until(app, 30, 900);
  ASSERT_TRUE(recorded.has_value());
  f.click("Replays");
  replays::Playback* const watched = watch_paused(f, *recorded);
  ASSERT_NE(watched, nullptr);
  replays::Playback& p = *watched;
  p.seek_to(600);
  settle(f, p);
  ASSERT_TRUE(p.replayer->board);
  const ImU32 blue = ImGui::ColorConvertFloat4ToU32(replay_ui::colours::blue);
  const ImU32 orange = ImGui::ColorConvertFloat4ToU32(replay_ui::colours::orange);
  const auto& units = p.replayer->world.units;
  for (std::size_t followed = 0; followed < units.size() && followed < 2; ++followed) {
    SCOPED_TRACE(units[followed].name);
    f.tap(static_cast<Key>(static_cast<int>(Key::Num1) + static_cast<int>(followed)));
    ASSERT_EQ(p.chosen, followed);
    // Tab held over two frames: the table shows while it is down.
    f.frame({app_test::press(Key::Tab)});
    f.frame();
    const std::uint8_t side = units[followed].team;
    ASSERT_EQ(p.drive->own_side(), side);
    const std::vector<drawn_text::Run> drawn = drawn_text::runs();
    for (const std::uint8_t team : {std::uint8_t{0}, std::uint8_t{1}}) {
      const auto heading = drawn_text::find(drawn, fmt::format("Team {}: {}", team + 1, p.replayer->board->team_scores[team]));
      ASSERT_TRUE(heading) << "Team " << team + 1;
      EXPECT_EQ(heading->colour, team == side ? blue : orange) << "Team " << team + 1;
    }
    // The other vehicle's row, in its side's colour.
    const sim::Unit& other = units[1 - followed];
    const std::string other_row = other.name == replay_scenes::host_name ? other.name : other.name + " (bot)";
    const auto row = std::find_if(drawn.begin(), drawn.end(), [&](const drawn_text::Run& r) { return r.text.starts_with(other_row + " "); });
    ASSERT_NE(row, drawn.end()) << other_row;
    EXPECT_EQ(row->colour, other.team == side ? blue : orange);
    f.frame({app_test::release(Key::Tab)});
    f.frame();
  }
}

// At 1024 x 640 the recordings grid's columns fit their texts: "this
// version" reads whole (wrapped if it must), and the result, given way with
// the others rather than before them, keeps more than one word on a line.
// The matches of this run that left no recording say so in the list,
// newest first, whole at both sizes: with no recording in the folder, and
// above the grid of those there are.
TEST(ReplaysApp, TheListSaysWhichMatchesWereNotRecorded) {
  ReplayFrames f;
  TavroselApp& app = *f.app;
  app.mp.note_unrecorded(Unrecorded{"Crossroads", net::Mode::AttackDefence, 2.4, std::string(too_short_text)});
  app.mp.note_unrecorded(Unrecorded{"Steppe", net::Mode::Teams, 95.0, "not recorded: this server keeps no recordings"});
  const std::string older = "Crossroads, attack and defence, 0:02: not recorded: it lasted under 3 s";
  const std::string newer = "Steppe, two teams, 1:35: not recorded: this server keeps no recordings";
  for (const ImVec2 size : {ImVec2(1360, 820), ImVec2(1024, 640)}) {
    SCOPED_TRACE(size.x);
    ImGui::GetIO().DisplaySize = size;
    if (!app.replays_ui->open) f.click("Replays");
    f.frame();
    ASSERT_TRUE(app.replays_ui->open);
    const auto heading = drawn_text::find("Not recorded");
    const auto first = drawn_text::find(newer);
    const auto second = drawn_text::find(older);
    ASSERT_TRUE(heading && first && second);
    EXPECT_LT(heading->y0, first->y0);
    EXPECT_LT(first->y0, second->y0);
    EXPECT_LE(first->x1, size.x);
    EXPECT_EQ(second->colour, IM_COL32(255, 200, 80, 255));
  }
  // With a recording in the folder the lines stand above its grid.
  const auto r = record_until(app, 1, 1u << 30);
  ASSERT_TRUE(r.has_value());
  app.replays_ui->library.refresh();
  f.frame();
  const auto line = drawn_text::find(older);
  const auto head = drawn_text::find("Started");
  ASSERT_TRUE(line && head);
  EXPECT_LT(line->y0, head->y0);
}

TEST(ReplaysApp, TheGridsColumnsFitTheirTextsAtTheSmallSize) {
  ReplayFrames f;
  TavroselApp& app = *f.app;
  std::vector<fs::path> recorded;
  for (std::uint32_t limit : {1u, 2u}) {
    const auto r = record_until(app, limit, 1u << 30);
    ASSERT_TRUE(r.has_value());
    recorded.push_back(*r);
  }
  ImGui::GetIO().DisplaySize = ImVec2(1024, 640);
  f.click("Replays");
  f.frame();
  replays::ReplaysUi& ui = *app.replays_ui;
  ASSERT_TRUE(ui.open);
  const std::vector<drawn_text::Run> drawn = drawn_text::runs();
  // Every "Made by" cell reads "this version" whole: a row's cells read as
  // one run, its spaces put back.
  std::size_t version = 0;
  for (const drawn_text::Run& r : drawn) {
    version += r.text.find("this version") != std::string::npos;
    EXPECT_EQ(r.text.find("this vers "), std::string::npos) << r.text;
  }
  EXPECT_EQ(version, recorded.size());
  // Each result's first line holds more than its first word.
  for (const replays::Listing& l : ui.library.listings) {
    const replays::Summary* s = l.readable();
    ASSERT_TRUE(s);
    const std::string first_word = s->outcome.substr(0, s->outcome.find(' '));
    ASSERT_NE(first_word, s->outcome);
    const auto line = std::find_if(drawn.begin(), drawn.end(),
                                   [&](const drawn_text::Run& r) { return s->outcome.starts_with(r.text) && r.text.starts_with(first_word); });
    ASSERT_NE(line, drawn.end()) << s->outcome;
    EXPECT_GT(line->text.size(), first_word.size()) << s->outcome;
  }
}

}  // namespace replays_app_test
}  // namespace client::app
