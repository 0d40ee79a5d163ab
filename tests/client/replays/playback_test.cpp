// Playback: the ticks a frame steps at each speed, seeks through keyframes,
// markers, the end of the recording and the action camera's rules.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <unistd.h>

#include <set>

#include "client/multiplayer/screens.hpp"
#include "client/replays/playback.hpp"
#include "client/replays/replay_scenes.hpp"
#include "client/replays/replay_ui.hpp"
#include "net/replay/replay.hpp"
#include "sim/state/checksums.hpp"
#include "tests/client/replays/replay_fixtures.hpp"

namespace client {
namespace playback_test {

namespace fs = std::filesystem;
using replays::Playback;

struct Recorded {
  fs::path path;
  explicit Recorded(replay_fixtures::DriveOptions o) {
    path = fs::temp_directory_path() / fmt::format("tavrosel-playback-{}-{}.tvr", ::getpid(), o.ticks);
    fs::remove(path);
    EXPECT_TRUE(replay_fixtures::write_drive(path, o));
  }
  ~Recorded() { fs::remove(path); }
};

Playback opened(const fs::path& p) {
  auto pb = Playback::open(p);
  if (!pb) throw std::runtime_error(pb.error());
  return std::move(*pb);
}

TEST(Playback, TicksPerFrameAtEachSpeed) {
  Recorded r({.ticks = 3000, .end = true, .log_every = 0});
  Playback p = opened(r.path);
  EXPECT_EQ(p.speed, 2u);
  EXPECT_TRUE(p.playing);
  std::vector<std::uint64_t> steps;
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t before = p.tick();
    p.update(0.025, 12'000'000);
    steps.push_back(p.tick() - before);
  }
  EXPECT_EQ(steps, (std::vector<std::uint64_t>{1, 2, 1, 2}));
  const auto frame = [&](std::size_t speed, double dt) {
    p.speed = speed;
    p.carry = 0.0;
    const std::uint64_t before = p.tick();
    p.update(dt, 12'000'000);
    return p.tick() - before;
  };
  EXPECT_EQ(frame(2, 0.5), 6u);
  EXPECT_EQ(frame(5, 0.5), 48u);
  EXPECT_EQ(frame(9, 0.5), 48u);
  EXPECT_EQ(frame(0, 0.5), 1u);
  EXPECT_DOUBLE_EQ(p.carry, 0.5);
  const double carried = p.carry;
  EXPECT_EQ(frame(2, std::numeric_limits<double>::infinity()) , 0u);
  p.carry = carried;
  p.playing = false;
  p.update(1.0 / 60.0, 12'000'000);
  EXPECT_DOUBLE_EQ(p.carry, carried);
}

TEST(Playback, SeeksBackThroughKeyframesToTheSameWorld) {
  Recorded r({.ticks = 5400, .end = true, .log_every = 0});
  Playback p = opened(r.path);
  EXPECT_EQ(p.last_tick, 5400u);
  ASSERT_TRUE(p.seek_to(5000));
  while (p.seek) p.update(0.0, 100'000'000);
  ASSERT_EQ(p.tick(), 5000u);
  // Keyframes at 0, 1200, 2400, 3600, 4800: going to 2500 restores 2400.
  ASSERT_TRUE(p.seek_to(2500));
  ASSERT_TRUE(p.seek.has_value());
  EXPECT_EQ(p.seek->from, 2400u);
  EXPECT_EQ(p.seek->remaining, 100u);
  while (p.seek) p.update(0.0, 100'000'000);
  const std::uint64_t again = sim::state::world_checksums(p.replayer->world).world;
  Playback q = opened(r.path);
  q.seek_to(2500);
  while (q.seek) q.update(0.0, 100'000'000);
  EXPECT_EQ(sim::state::world_checksums(q.replayer->world).world, again);
  EXPECT_FALSE(p.seek_to(2500));
  EXPECT_FALSE(p.seek.has_value());
  // Beyond the end goes to the last tick; playing at the end pauses.
  EXPECT_TRUE(p.seek_to(99999));
  EXPECT_EQ(p.seek->target, 5400u);
  while (p.seek) p.update(0.0, 100'000'000);
  p.playing = true;
  p.carry = 0.7;
  p.update(0.1, 12'000'000);
  EXPECT_FALSE(p.playing);
  EXPECT_EQ(p.carry, 0.0);
  EXPECT_FALSE(p.replayer->divergence.has_value());
}

TEST(Playback, MarkersAndChosenUnit) {
  Recorded r({.ticks = 400, .end = true, .log_every = 150});
  Playback p = opened(r.path);
  ASSERT_EQ(p.markers.size(), 3u);
  EXPECT_EQ(p.markers[0].kind, replays::MarkerKind::Log);
  EXPECT_EQ(p.markers[0].tick, 150u);
  EXPECT_EQ(p.markers.back().kind, replays::MarkerKind::MatchOver);
  EXPECT_EQ(p.markers.back().text, "Match over: left the drive");
  EXPECT_EQ(p.chosen, 0u);
  EXPECT_EQ(replays::log_kind("Ann joined"), replays::MarkerKind::Joined);
  EXPECT_EQ(replays::log_kind("Ann left"), replays::MarkerKind::Left);
  EXPECT_EQ(replays::log_kind("Ann left the zone"), replays::MarkerKind::Log);
  EXPECT_EQ(replays::log_kind("Ann LEFT"), replays::MarkerKind::Log);
  const auto rows = p.units();
  ASSERT_EQ(rows.size(), p.replayer->world.units.size());
  std::set<std::uint8_t> teams;
  for (const auto& u : p.replayer->world.units) teams.insert(u.team);
  EXPECT_EQ(Playback::teams(p.replayer->world.units), std::vector<std::uint8_t>(teams.begin(), teams.end()));
}

TEST(Playback, ActionCameraFollowsTheLastShooterForThreeSeconds) {
  Recorded r({.ticks = 200, .end = true, .log_every = 0});
  Playback p = opened(r.path);
  sim::World& w = p.replayer->world;
  ASSERT_GE(w.units.size(), 1u);
  // Two more units standing in for shooters.
  w.units.push_back(w.units[0]);
  w.units.push_back(w.units[0]);
  p.camera = replays::CameraMode::Action;
  p.playing = false;
  w.time = 10.0;
  w.shots.resize(2);
  w.shots[0].time = 9.0;
  w.shots[0].shooter = 1;
  w.shots[1].time = 9.0;
  w.shots[1].shooter = 2;
  p.update(0.0, 12'000'000);
  EXPECT_EQ(p.chosen, 2u);  // the one met last
  EXPECT_DOUBLE_EQ(p.switched_at, 10.0);
  w.time = 11.0;
  w.shots[1].time = 10.9;
  w.shots[1].shooter = 1;
  p.update(0.0, 12'000'000);
  EXPECT_EQ(p.chosen, 2u);  // held for 3 s of match time
  w.time = 5.0;  // after a seek back
  w.shots[0].time = 1.0;
  w.shots[1].time = 4.5;
  p.update(0.0, 12'000'000);
  EXPECT_EQ(p.chosen, 1u);
}

// A team's view follows one of that team's own vehicles: chosen on another
// side's (by a key, a click or the view switched under it), the view
// settles on the team's first still in the fight; the action camera follows
// only the team's own shooters; without a team view every vehicle may be
// followed.
TEST(Playback, ATeamsViewFollowsOneOfItsOwnVehicles) {
  Recorded r({.ticks = 200, .end = true, .log_every = 0});
  Playback p = opened(r.path);
  sim::World& w = p.replayer->world;
  ASSERT_GE(w.units.size(), 3u);
  const std::uint8_t own = w.units[0].team;
  std::optional<std::size_t> enemy;
  for (std::size_t i = 0; i < w.units.size(); ++i)
    if (w.units[i].team != own) enemy = enemy.value_or(i);
  ASSERT_TRUE(enemy);
  p.chosen = *enemy;
  p.settle_chosen();
  EXPECT_EQ(p.chosen, *enemy);  // everything is seen: anyone may be followed
  p.team_view = own;
  EXPECT_FALSE(p.may_follow(*enemy));
  EXPECT_TRUE(p.may_follow(0));
  p.settle_chosen();
  EXPECT_EQ(p.chosen, 0u);
  // The team's first is out of the fight: the next of its own.
  w.units.push_back(w.units[0]);
  const std::size_t second = w.units.size() - 1;
  w.units[0].stores.burnt_out = true;
  p.chosen = *enemy;
  p.settle_chosen();
  EXPECT_EQ(p.chosen, second);
  // The action camera passes over the enemy's shot.
  p.camera = replays::CameraMode::Action;
  p.playing = false;
  w.time = 10.0;
  w.shots.resize(1);
  w.shots[0].time = 9.5;
  w.shots[0].shooter = *enemy;
  p.update(0.0, 12'000'000);
  EXPECT_EQ(p.chosen, second);
  w.shots[0].shooter = 0;
  p.update(0.0, 12'000'000);
  EXPECT_EQ(p.chosen, 0u);
}

// A match its time limit ended, replayed: the banner's clock runs out at
// the tick the match was decided, as the result says, and stays there to
// the end of the recording.
TEST(Playback, TheBannersClockRunsOutWhenTheTimeLimitEndsTheMatch) {
  const fs::path dir = fs::temp_directory_path() / fmt::format("tavrosel-banner-{}", ::getpid());
  fs::remove_all(dir);
  net::MatchSettings s;
  s.mode = net::Mode::Teams;
  s.time_limit_s = 2;
  s.score_limit = 0;
  const auto path = replay_scenes::record(dir, s, {{std::string(replay_scenes::host_name), 0}}, 3, 1u << 30);
  ASSERT_TRUE(path.has_value());
  Playback p = opened(*path);
  ASSERT_TRUE(p.final_result.has_value());
  const std::uint64_t decided = p.final_result->first;
  EXPECT_EQ(p.final_result->second.reason, "time limit reached");
  EXPECT_EQ(screens::duration_text(p.final_result->second.duration_s), "0:02");
  struct Case {
    std::uint64_t tick;
    const char* left;
    const char* clock;
    bool result;
  };
  const Case cases[] = {
      {decided - 1, "0:01 left", "replay 0:01 / 0:05", false},
      {decided, "0:00 left", "replay 0:02 / 0:05", true},
      {p.last_tick, "0:00 left", "replay 0:05 / 0:05", true},
  };
  p.playing = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tick);
    if (p.seek_to(c.tick))
      while (p.seek) p.update(0.0, 100'000'000);
    ASSERT_EQ(p.tick(), c.tick);
    const std::string banner = replay_ui::score_text(p);
    EXPECT_NE(banner.find(c.left), std::string::npos) << banner;
    EXPECT_NE(banner.find(c.clock), std::string::npos) << banner;
    EXPECT_EQ(banner.find("result: ") != std::string::npos, c.result) << banner;
  }
  fs::remove_all(dir);
}

}  // namespace playback_test
}  // namespace client
