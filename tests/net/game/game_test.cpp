/*
 * These tests drive a Game directly, with no server or network: they start one, set its public
 * state by hand or call its methods, and compare what comes out. Most games come from the started
 * helper with one fixed seed, and time passes only when a test calls step. What a match did is
 * read from its players, its world's log and its results, or from the recording. A recording goes
 * to bytes that the test shares with the recorder, and these are read back only after the recorder
 * is gone. Players are found by position in the players list but addressed in commands by their
 * id, and the two numbers differ.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "net/admission/admission.hpp"
#include "net/game/game.hpp"
#include "net/game/sandbox.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "net/replay/replay.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/maps/builtin.hpp"
#include "sim/world/world.hpp"
#include "tests/net/replay/shared_output.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace net::game_test {
namespace {

using replay::Record;

// Each write fails, so a recorder over this output stops recording at its first flush while the
// match goes on.
class BrokenOutput final : public Output {
 public:
  IoResult<void> write_all(std::span<const std::uint8_t>) override {
    return std::unexpected(IoError{IoKind::Other, "the disk is full"});
  }
};

// Checked at the first call and kept until the program ends, so each entrant gets the same
// admitted design. The tests that count registered designs rely on two uses of it being equal.
const AcceptedDesign& casemate() {
  static const AcceptedDesign d = *check_design(sim::samples::casemate_tank().to_json());
  return d;
}
// A second design, different from the casemate, for bots and for tests in which a player changes
// tank.
const AcceptedDesign& light() {
  static const AcceptedDesign d = *check_design(sim::samples::light_tank().to_json());
  return d;
}

// The id is what commands and last_hit refer to, and it is not the player's index: the first
// player usually has id 1 and index 0. The false marks the entrant as no bot.
Entrant human(std::string name, std::uint32_t id, std::uint8_t team = 0) {
  return Entrant{casemate(), std::move(name), id, false, team};
}

// The common starting point: tests change the mode or a single setting on their own copy.
MatchSettings teams() {
  MatchSettings s;
  s.mode = Mode::Teams;
  s.score_limit = 0;
  return s;
}

// A refused start becomes an exception carrying the game's own message, so a test fails with the
// reason instead of reading a Game that is not there. The recorder, if there is one, moves into
// the game, and dropping the game drops it too.
Game started(MatchSettings s, std::vector<Entrant> entrants, std::optional<replay::Recorder> rec = std::nullopt) {
  auto g = Game::start(std::move(s), std::move(entrants), 7, std::move(rec), {});
  if (!g) throw std::runtime_error(g.error());
  return std::move(*g);
}

// Call this when the recorder has been destroyed. A recording that cannot be read throws, so a
// broken file is never taken for one with few records.
std::vector<Record> recorded(const Bytes& bytes) {
  MemoryInput in(bytes);
  auto r = replay::Replay::read(in);
  if (!r) throw std::runtime_error(r.error());
  return r->records;
}

// Counts the setup operations in a recording. The scenario flag is written only when one is found
// and then holds the last one's answer; with none it keeps the caller's value.
std::size_t setup_ops(const std::vector<Record>& records, bool* scenario = nullptr) {
  std::size_t n = 0;
  for (const Record& r : records)
    if (const auto* o = r.get<Record::Op>())
      if (const auto* s = std::get_if<Op::Setup>(&o->op.value)) {
        ++n;
        if (scenario) *scenario = s->scenario.has_value();
      }
  return n;
}

// The reader's complaint that the file is empty shows that not even a header was written. The
// braces end the game's life before the bytes are read.
TEST(GameStart, AnUnknownMapIsRefusedBeforeAnythingIsRecorded) {
  auto bytes = std::make_shared<Bytes>();
  MatchSettings s = teams();
  s.map = "Nowhere";
  {
    auto g = Game::start(s, {human("Ann", 1)}, 1, replay::Recorder::over(std::make_unique<SharedOutput>(bytes), "S"), {});
    ASSERT_FALSE(g.has_value());
    EXPECT_EQ(g.error(), "there is no map called 'Nowhere'");
  }
  MemoryInput in(*bytes);
  auto r = replay::Replay::read(in);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "the file is empty");
}

// A limit of 600 s holds in a teams match, 0 means no limit at all, and in wave defence the same
// 600 is ignored.
TEST(GameStart, TimeLimitsOnlyInFreeForAllAndTeams) {
  MatchSettings s = teams();
  s.time_limit_s = 600;
  EXPECT_EQ(started(s, {}).time_limit, 600.0);
  s.mode = Mode::FreeForAll;
  s.time_limit_s = 0;
  EXPECT_EQ(started(s, {}).time_limit, std::nullopt);
  s.mode = Mode::WaveDefence;
  s.time_limit_s = 600;
  EXPECT_EQ(started(s, {}).time_limit, std::nullopt);
}

// Settings outside the mode's range are replaced and not refused: a time limit of 0 becomes 480 s
// and attackers 7 becomes team 1. The zone then belongs to the other side, team 0.
TEST(GameStart, AttackAndDefence) {
  MatchSettings s = teams();
  s.mode = Mode::AttackDefence;
  s.time_limit_s = 0;
  s.attackers = 7;
  Game g = started(s, {});
  ASSERT_TRUE(g.world->scenario.has_value());
  const auto* rules = std::get_if<sim::Rules::AttackDefence>(&g.world->scenario->rules.value);
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->rules.settings.time_limit, 480.0);
  EXPECT_EQ(rules->rules.settings.attackers, 1);
  EXPECT_EQ(g.world->scenario->zone.owner, 0);
}

// Fog needs a setup operation even in plain teams, where there is no scenario; without fog the
// recording has none. The inner block destroys the game, and its recorder with it, before the
// bytes are read.
TEST(GameStart, ASetupOperationOnlyWhenSomethingIsSetUp) {
  for (const bool fog : {false, true}) {
    auto bytes = std::make_shared<Bytes>();
    MatchSettings s = teams();
    s.fog = fog;
    {
      Game g = started(s, {human("Ann", 1)}, replay::Recorder::over(std::make_unique<SharedOutput>(bytes), "S"));
      EXPECT_EQ(g.world->vision.has_value(), fog);
    }
    // Starts as true so that the false expected below can only come from the record itself.
    bool scenario = true;
    EXPECT_EQ(setup_ops(recorded(*bytes), &scenario), fog ? 1u : 0u);
    if (fog) {
      EXPECT_FALSE(scenario);
    }
  }
}

// The bound is 1.6 times the zone's radius; the 1e-9 allows for rounding in the distance.
TEST(GameStart, WaveDefendersStartRoundTheZone) {
  MatchSettings s = teams();
  s.mode = Mode::WaveDefence;
  Game g = started(s, {human("Ann", 1), human("Bob", 2)});
  ASSERT_TRUE(g.world->scenario.has_value());
  const sim::Zone& zone = g.world->scenario->zone;
  for (const GamePlayer& p : g.players) {
    ASSERT_TRUE(p.unit.has_value());
    const sim::Vec2 at = g.world->units[*p.unit].pose.pos;
    EXPECT_LE(std::hypot(at.x - zone.pos.x, at.y - zone.pos.y), 1.6 * zone.radius + 1e-9) << p.name;
  }
}

// In attack and defence the side that holds the zone starts round it, each
// defender at a place of its own, whichever side attacks; the attackers
// start at their spawns, out of the zone's reach.
TEST(GameStart, InAttackAndDefenceTheDefendersStartRoundTheZone) {
  for (const std::uint8_t attackers : {0, 1}) {
    MatchSettings s = teams();
    s.mode = Mode::AttackDefence;
    s.map = "Crossroads";
    s.attackers = attackers;
    Game g = started(s, {human("Ann", 1, 0), human("Bob", 2, 1), human("Cy", 3, 1), human("Di", 4, 0), human("Ed", 5, 1)});
    ASSERT_TRUE(g.world->scenario.has_value());
    const sim::Zone& zone = g.world->scenario->zone;
    // Defenders met so far. Each new one is measured against them all, so every pair is compared
    // once and two defenders on one spot would fail.
    std::vector<sim::Vec2> held;
    for (const GamePlayer& p : g.players) {
      ASSERT_TRUE(p.unit.has_value()) << p.name;
      const sim::Vec2 at = g.world->units[*p.unit].pose.pos;
      const double from_zone = std::hypot(at.x - zone.pos.x, at.y - zone.pos.y);
      if (p.team == attackers) {
        EXPECT_GT(from_zone, 100.0) << p.name << ", attackers " << int(attackers);
      } else {
        EXPECT_LE(from_zone, 1.6 * zone.radius + 1e-9) << p.name << ", attackers " << int(attackers);
        for (const sim::Vec2& o : held) EXPECT_GT(std::hypot(at.x - o.x, at.y - o.y), 5.0) << p.name;
        held.push_back(at);
      }
    }
    // Bob, Cy and Ed are on team 1, Ann and Di on team 0. When team 0 attacks the three defend,
    // otherwise the two do.
    EXPECT_EQ(held.size(), attackers == 0 ? 3u : 2u);
  }
}

// Asking for 20 gives 12. A post's unit is an index into the slots, where the dummy is a bot named
// by its place, counted from 1.
TEST(GameStart, TheSandboxPlacesTwelveDummiesAtMost) {
  MatchSettings s = teams();
  s.mode = Mode::Sandbox;
  s.dummies = 20;
  Game g = started(s, {human("Ann", 1)});
  ASSERT_EQ(g.posts.size(), 12u);
  for (std::size_t i = 0; i < g.posts.size(); ++i) {
    EXPECT_EQ(g.slots[g.posts[i].unit].name, "Target " + std::to_string(i + 1));
    EXPECT_TRUE(g.slots[g.posts[i].unit].bot);
  }
}

// The spawn is moved to (100, 0) so that the posts fall on the x axis and the figures are easy to
// follow: 70, 56 and 42, each 14 nearer the centre than the one before. The limit of 12 is applied
// here too, not only when a game starts.
TEST(Sandbox, DummyPostsTowardsTheCentre) {
  sim::Map m = *sim::maps::by_name("Crossroads");
  m.team_spawns[1] = {sim::maps::Spawn{{100.0, 0.0}, 0.0}};
  const auto posts = sandbox::dummy_posts(m, 3);
  ASSERT_EQ(posts.size(), 3u);
  const double expected[] = {70.0, 56.0, 42.0};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(posts[i].pos.x, expected[i], 1e-9);
    EXPECT_NEAR(posts[i].pos.y, 0.0, 1e-9);
  }
  EXPECT_EQ(sandbox::dummy_posts(m, 40).size(), 12u);
}

// Starts a boss battle with this many players and returns the lives its rules were given. Without
// a set value the game works the number out from the players. The check on escorts runs for each
// call.
std::uint32_t boss_lives(std::size_t humans, std::optional<std::uint32_t> set = std::nullopt) {
  MatchSettings s = teams();
  s.mode = Mode::BossBattle;
  s.boss_lives = set;
  std::vector<Entrant> entrants;
  for (std::size_t i = 0; i < humans; ++i) entrants.push_back(human(fmt::format("P{}", i), 1 + i));
  Game g = started(s, std::move(entrants));
  const auto* rules = std::get_if<sim::Rules::BossBattle>(&g.world->scenario->rules.value);
  if (!rules) throw std::runtime_error("no boss battle");
  EXPECT_TRUE(rules->rules.settings.escorts.empty());
  return rules->rules.settings.lives;
}

// The number does not simply grow with the players: two get 14 lives, but one and three get 8. A
// number set by the host replaces it, so 3 stays 3.
TEST(GameStart, BossLives) {
  EXPECT_EQ(boss_lives(1), 8u);
  EXPECT_EQ(boss_lives(2), 14u);
  EXPECT_EQ(boss_lives(3), 8u);
  EXPECT_EQ(boss_lives(1, 3), 3u);
}

// A name of nothing but spaces counts as no name, and spaces round a real one are cut off before
// it is shown.
TEST(GameStart, ABossWithABlankNameEntersUnderTheStandardOne) {
  MatchSettings s = teams();
  s.mode = Mode::BossBattle;
  sim::Blueprint b = sim::samples::casemate_tank();
  b.name = "   ";
  s.boss_design = b.to_json();
  Game g = started(s, {});
  EXPECT_EQ(std::get<sim::Rules::BossBattle>(g.world->scenario->rules.value).rules.settings.name,
            "Behemoth land battleship");
  b.name = " Big One ";
  s.boss_design = b.to_json();
  Game named = started(s, {});
  EXPECT_EQ(std::get<sim::Rules::BossBattle>(named.world->scenario->rules.value).rules.settings.name, "Big One");
}

// An empty log gives an empty string, so a comparison fails cleanly instead of calling back() on
// nothing.
std::string last_log(const Game& g) { return g.world->log.empty() ? std::string() : g.world->log.back().text; }

// last_hit holds the id of the player who hit and the world time of the hit. The 1u is therefore
// Ann's id, while death(1, ...) concerns players[1], who is Bob. A hit exactly 30 s old still
// earns the kill; one 31 s old earns nothing, and the log names no one else.
TEST(GameDeath, KillCreditLastsThirtySeconds) {
  Game g = started(teams(), {human("Ann", 1, 0), human("Bob", 2, 1), human("Cid", 3, 1)});
  g.players[1].last_hit = std::pair{1u, g.world->time - 30.0};
  g.death(1, false);
  EXPECT_EQ(g.players[0].kills, 1u);
  EXPECT_EQ(last_log(g), "Ann knocked out Bob");
  // The new vehicle comes 5 s after the loss in a teams match, against 1 s in the sandbox.
  EXPECT_EQ(g.players[1].respawn_at, g.world->time + 5.0);
  g.players[2].last_hit = std::pair{1u, g.world->time - 31.0};
  g.death(2, false);
  EXPECT_EQ(g.players[0].kills, 1u);
  EXPECT_EQ(last_log(g), "Cid is out of the fight");
  // A hit of one's own earns nobody anything.
  g.players[0].last_hit = std::pair{1u, g.world->time};
  // The true says that the vehicle was given up, which changes the wording from being out of the
  // fight to having abandoned it.
  g.death(0, true);
  EXPECT_EQ(last_log(g), "Ann abandoned their vehicle");
  EXPECT_EQ(g.players[0].kills, 1u);
  ASSERT_FALSE(g.outputs.events.empty());
  EXPECT_TRUE(g.outputs.scores_changed);
}

TEST(GameDeath, TeamKillsInTeamsNotInFreeForAll) {
  Game g = started(teams(), {human("Ann", 1, 0), human("Cid", 3, 0)});
  g.players[1].last_hit = std::pair{1u, g.world->time};
  g.death(1, false);
  EXPECT_EQ(g.players[0].team_kills, 1u);
  EXPECT_EQ(g.players[0].kills, 0u);
  EXPECT_EQ(last_log(g), "Ann knocked out team-mate Cid");
  // A score is kills less team kills, here 0 - 1 = -1. That puts Ann below Cid, who has 0, so hers
  // is the last row.
  EXPECT_EQ(g.scoreboard().rows.back().score, -1);

  MatchSettings ffa = teams();
  ffa.mode = Mode::FreeForAll;
  // Both players carry team 0 as before, yet in free for all the team number is disregarded and
  // the same hit counts as a proper kill.
  Game f = started(ffa, {human("Ann", 1, 0), human("Cid", 3, 0)});
  f.players[1].last_hit = std::pair{1u, f.world->time};
  f.death(1, false);
  EXPECT_EQ(f.players[0].kills, 1u);
  EXPECT_EQ(last_log(f), "Ann knocked out Cid");
}

TEST(GameDeath, TheSandboxGivesANewVehicleAfterOneSecond) {
  MatchSettings s = teams();
  s.mode = Mode::Sandbox;
  Game g = started(s, {human("Ann", 1)});
  g.death(0, false);
  EXPECT_EQ(g.players[0].respawn_at, g.world->time + 1.0);
}

// With equal scores all those at the top are named as sharing the draw, even when nobody has a
// kill.
TEST(GameResults, FreeForAllSummaries) {
  MatchSettings s = teams();
  s.mode = Mode::FreeForAll;
  EXPECT_EQ(started(s, {}).results_now("x").summary, "Nobody played");
  Game g = started(s, {human("Ann", 1), human("Bob", 2), human("Cid", 3)});
  EXPECT_EQ(g.results_now("x").summary, "A draw between Ann, Bob, Cid with 0 kills each");
  g.players[0].kills = 1;
  g.players[1].kills = 1;
  Results r = g.results_now("x");
  EXPECT_EQ(r.summary, "A draw between Ann, Bob with 1 kill each");
  EXPECT_EQ(r.winners, (std::vector<std::uint32_t>{1, 2}));
  // Nobody has a kill now, but Bob and Cid each have a team kill and a death. Their scores are -1
  // against Ann's 0, so she wins alone and there is no draw.
  g.players[1].kills = 0;
  g.players[0].kills = 0;
  g.players[1].deaths = 1;
  g.players[2].deaths = 1;
  g.players[2].team_kills = 0;
  g.players[1].team_kills = 1;
  g.players[2].team_kills = 1;
  EXPECT_EQ(g.results_now("x").summary, "Ann wins with 0 kills");
}

// Team 2 has 4 + 1 = 5 kills, because the bot's count for its side. The winners list only Bob,
// since bots are left out of it. The summary counts teams from 1, while winning_team counts from 0
// and so holds 1.
TEST(GameResults, TeamsSummaries) {
  std::vector<Entrant> entrants{human("Ann", 1, 0), human("Bob", 2, 1)};
  entrants.push_back(Entrant{light(), "Bot", 9, true, 1});
  Game g = started(teams(), std::move(entrants));
  g.players[0].kills = 3;
  g.players[1].kills = 4;
  g.players[2].kills = 1;
  Results r = g.results_now("time limit reached");
  EXPECT_EQ(r.summary, "Team 2 wins 5 to 3");
  EXPECT_EQ(r.winning_team, 1);
  EXPECT_EQ(r.winners, (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(r.reason, "time limit reached");
  // Ann's 4 now meet 3 + 1 from Bob and the bot. A draw has no winning team and no winners.
  g.players[0].kills = 4;
  g.players[1].kills = 3;
  r = g.results_now("x");
  EXPECT_EQ(r.summary, "A draw, 4 to 4");
  EXPECT_EQ(r.winning_team, std::nullopt);
  EXPECT_TRUE(r.winners.empty());
  // Equal scores: fewer deaths first, then the lower id.
  g.players[0].kills = 1;
  g.players[1].kills = 1;
  g.players[2].kills = 1;
  // All three have 1 kill. Ann's two deaths put her last; Bob and the bot have none, so id 2 comes
  // before id 9.
  g.players[0].deaths = 2;
  const Scoreboard b = g.scoreboard();
  EXPECT_EQ(b.rows[0].player, 2u);
  EXPECT_EQ(b.rows[1].player, 9u);
  EXPECT_EQ(b.rows[2].player, 1u);
}

// finish closes the match at once, with no step needed. An objective that was never decided has no
// winner to name, so the summary says that it ended early.
TEST(GameResults, AnObjectiveEndedEarly) {
  MatchSettings s = teams();
  s.mode = Mode::WaveDefence;
  Game g = started(s, {});
  g.finish("the host closed the match");
  ASSERT_TRUE(g.closed.has_value());
  EXPECT_EQ(g.closed->summary, "Ended before the objective was decided");
}

// A wave defence counts the raiders the players knocked out; where their
// bot team-mates knocked out some too, it counts the team's and says how
// many of them were the players'.
TEST(GameResults, AWaveDefenceSaysWhoKnockedTheRaidersOut) {
  MatchSettings s = teams();
  s.mode = Mode::WaveDefence;
  std::vector<Entrant> entrants{human("Ann", 1), human("Bob", 2)};
  entrants.push_back(Entrant{light(), "Mate", 9, true, 0});
  Game g = started(s, std::move(entrants));
  ASSERT_TRUE(g.world->scenario.has_value());
  // The outcome is written in by hand, so no wave has to be fought. Its first text opens each
  // summary below.
  g.world->scenario->outcome = sim::Outcome{0, "All 3 waves held", "the waves were held", 3};
  const struct {
    std::uint32_t ann, bob, mate;
    const char* summary;
  } cases[] = {
      {0, 0, 4, "All 3 waves held (4 raiders knocked out by the team, 0 of them by the players)"},
      {1, 0, 3, "All 3 waves held (4 raiders knocked out by the team, 1 of them by the players)"},
      {2, 1, 0, "All 3 waves held (3 raiders knocked out by the players)"},
      {1, 0, 0, "All 3 waves held (1 raider knocked out by the players)"},
      {0, 0, 1, "All 3 waves held (1 raider knocked out by the team, 0 of them by the players)"},
      {0, 0, 0, "All 3 waves held (0 raiders knocked out by the players)"},
  };
  // In the second case Ann has 1 and the bot 3, which reads as 4 by the team, 1 of them by the
  // players. In the third the bot has none, so 2 + 1 = 3 is credited to the players alone. A
  // single raider takes the singular.
  for (const auto& c : cases) {
    g.players[0].kills = c.ann;
    g.players[1].kills = c.bob;
    g.players[2].kills = c.mate;
    EXPECT_EQ(g.results_now("the waves were held").summary, c.summary);
  }
}

// A decided match runs on for 180 ticks before it closes: after 179 it must still be open. The
// recording's footer keeps both moments, the tick of the decision and the tick of the end, 180
// apart.
TEST(GameOutcome, ADecidedMatchClosesOnTheHundredAndEightiethTick) {
  auto bytes = std::make_shared<Bytes>();
  MatchSettings s = teams();
  s.time_limit_s = 0;
  Game g = started(s, {human("Ann", 1)}, replay::Recorder::over(std::make_unique<SharedOutput>(bytes), "S"));
  g.step();
  g.decide("score limit reached");
  const std::uint64_t at = g.world->tick;
  for (int i = 0; i < 179; ++i) g.step();
  EXPECT_FALSE(g.closed.has_value());
  g.step();
  ASSERT_TRUE(g.closed.has_value());
  EXPECT_EQ(g.world->tick, at + 180);
  EXPECT_EQ(g.closed->reason, "score limit reached");
  // The recorder goes before the bytes are read, so that the recording is complete with its end
  // record.
  g.recorder.reset();
  const auto records = recorded(*bytes);
  const auto* end = records.back().get<Record::End>();
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->footer.decided, at);
  EXPECT_EQ(end->footer.t, at + 180);
}

// Finishing during the wait after a decision closes the match at once instead of after 180 ticks.
// The reason and the tick remain those of the decision, and the host's reason is dropped.
TEST(GameOutcome, FinishAfterTheDecisionKeepsItsResults) {
  auto bytes = std::make_shared<Bytes>();
  Game g = started(teams(), {human("Ann", 1)}, replay::Recorder::over(std::make_unique<SharedOutput>(bytes), "S"));
  g.step();
  g.decide("time limit reached");
  const std::uint64_t at = g.world->tick;
  g.step();
  g.step();
  g.finish("the host closed the match");
  ASSERT_TRUE(g.closed.has_value());
  EXPECT_EQ(g.closed->reason, "time limit reached");
  g.recorder.reset();
  const auto records = recorded(*bytes);
  const auto* end = records.back().get<Record::End>();
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->footer.decided, at);
  EXPECT_EQ(end->footer.reason, "time limit reached");
  // Finishing without a decision writes no decided tick.
  auto other = std::make_shared<Bytes>();
  Game h = started(teams(), {}, replay::Recorder::over(std::make_unique<SharedOutput>(other), "S"));
  h.finish("the host closed the match");
  h.recorder.reset();
  EXPECT_EQ(recorded(*other).back().get<Record::End>()->footer.decided, std::nullopt);
}

// live_unit takes an id. A player who has disconnected gets the same answer as an id that was
// never there, whereas one who gave up a vehicle is still in the match but has none. Asking for a
// respawn twice is refused the second time.
TEST(GameRecord, LiveUnit) {
  Game g = started(teams(), {human("Ann", 1), human("Bob", 2, 1)});
  EXPECT_EQ(g.live_unit(1), g.players[0].unit.value());
  EXPECT_EQ(g.live_unit(5).error(), "you are not in this match");
  g.players[1].connected = false;
  EXPECT_EQ(g.live_unit(2).error(), "you are not in this match");
  ASSERT_TRUE(g.request_respawn(1).has_value());
  EXPECT_EQ(g.live_unit(1).error(), "you have no vehicle at the moment");
  EXPECT_EQ(g.request_respawn(1).error(), "you are already waiting for a new vehicle");
}

// In a boss battle with no lives left a knocked-out vehicle brings none:
// asking again says so rather than that one is on its way.
TEST(GameRecord, NoLivesLeftMeansNothingToWaitFor) {
  MatchSettings s = teams();
  s.mode = Mode::BossBattle;
  Game g = started(s, {human("Ann", 1)});
  auto* rules = std::get_if<sim::Rules::BossBattle>(&g.world->scenario->rules.value);
  ASSERT_NE(rules, nullptr);
  // This is the running count, apart from the lives in the settings, so it is changed once the
  // battle has started.
  rules->rules.lives = 0;
  g.step();
  ASSERT_TRUE(g.request_respawn(1).has_value());
  // The scenario learns of the loss while stepping. Only after that is the vehicle marked as out
  // of the fight, which the answer below depends on.
  for (int i = 0; i < 10; ++i) g.step();
  const sim::Tracked& t = g.world->scenario->units.at(g.players[0].unit.value());
  ASSERT_FALSE(t.in_fight);
  EXPECT_EQ(g.request_respawn(1).error(), "your vehicle is out and no new one comes: you watch the rest of the battle");
  // With a life left the same vehicle waits for its new one.
  Game h = started(s, {human("Ann", 1)});
  h.step();
  ASSERT_TRUE(h.request_respawn(1).has_value());
  // The same ten steps with lives left, so the count of lives is the only difference between the
  // two answers.
  for (int i = 0; i < 10; ++i) h.step();
  EXPECT_EQ(h.request_respawn(1).error(), "you are already waiting for a new vehicle");
}

// The flush makes the recorder meet the failing output. The recorder object stays in the game but
// no longer records, and a line said afterwards must still reach the log, exactly once.
TEST(GameRecord, ABrokenRecordingStillLogs) {
  Game g = started(teams(), {human("Ann", 1)}, replay::Recorder::over(std::make_unique<BrokenOutput>(), "S"));
  g.recorder->flush();
  ASSERT_FALSE(g.recorder->recording());
  const std::size_t lines = g.world->log.size();
  g.say("still here");
  ASSERT_EQ(g.world->log.size(), lines + 1);
  EXPECT_EQ(g.world->log.back().text, "still here");
}

// Throttle 1.7 is cut to 1.0, and steer 0.0015 is rounded to the nearest thousandth, 0.002. Aim
// coordinates are rounded the same way, 12.34567 to 12.346, but not cut to the range of the
// controls.
TEST(Quantised, ControlsKeptToAThousandth) {
  sim::Controls c;
  c.throttle = 1.7;
  c.steer = 0.0015;
  c.aim = sim::Vec2{12.34567, -8.9};
  const sim::Controls q = quantised(c);
  EXPECT_EQ(q.throttle, 1.0);
  EXPECT_EQ(q.steer, 0.002);
  ASSERT_TRUE(q.aim.has_value());
  EXPECT_EQ(q.aim->x, 12.346);
  EXPECT_EQ(q.aim->y, -8.9);
  // Values that are not finite become 0 and are not cut to an end of the range, so minus infinity
  // gives 0 and not -1. An aim with a NaN in it, or as far out as 100000, is dropped whole, for
  // there is no sensible point to put in its place.
  c.throttle = std::numeric_limits<double>::quiet_NaN();
  c.steer = -std::numeric_limits<double>::infinity();
  c.aim = sim::Vec2{100000.0, 0.0};
  const sim::Controls bad = quantised(c);
  EXPECT_EQ(bad.throttle, 0.0);
  EXPECT_EQ(bad.steer, 0.0);
  EXPECT_FALSE(bad.aim.has_value());
  c.aim = sim::Vec2{std::numeric_limits<double>::quiet_NaN(), 1.0};
  EXPECT_FALSE(quantised(c).aim.has_value());
}

// Controls equal to those already in force add nothing to the recording, however often they are
// sent.
TEST(GameCommands, TheSameControlsTwiceMakeOneOperation) {
  auto bytes = std::make_shared<Bytes>();
  Game g = started(teams(), {human("Ann", 1)}, replay::Recorder::over(std::make_unique<SharedOutput>(bytes), "S"));
  sim::Controls c;
  c.throttle = 0.5;
  g.set_controls(1, c);
  g.set_controls(1, c);
  g.step();
  g.step();
  g.recorder.reset();
  std::size_t controls = 0;
  for (const Record& r : recorded(*bytes))
    if (const auto* o = r.get<Record::Op>()) controls += std::holds_alternative<Op::Controls>(o->op.value) ? 1 : 0;
  EXPECT_EQ(controls, 1u);
}

// A new vehicle is not holding its fire, so the first call asks for what is already so. It
// succeeds but records nothing; only the second makes an operation.
TEST(GameCommands, HoldFireOnlyWhenItChanges) {
  auto bytes = std::make_shared<Bytes>();
  Game g = started(teams(), {human("Ann", 1)}, replay::Recorder::over(std::make_unique<SharedOutput>(bytes), "S"));
  ASSERT_TRUE(g.set_hold_fire(1, false).has_value());
  ASSERT_TRUE(g.set_hold_fire(1, true).has_value());
  g.recorder.reset();
  std::size_t holds = 0;
  for (const Record& r : recorded(*bytes))
    if (const auto* o = r.get<Record::Op>()) holds += std::holds_alternative<Op::HoldFire>(o->op.value) ? 1 : 0;
  EXPECT_EQ(holds, 1u);
}

// The test moves spawned_at back instead of stepping the world. After 5.2 s there are 14.8 s left,
// shown rounded up as 15, and at exactly 20 s the change is allowed. It then costs the vehicle and
// a wait, so asking again only reports the waiting.
TEST(GameCommands, RedeployTwentySecondsAfterAppearing) {
  Game g = started(teams(), {human("Ann", 1)});
  g.players[0].spawned_at = g.world->time - 5.2;
  auto early = g.redeploy(1);
  ASSERT_FALSE(early.has_value());
  EXPECT_EQ(early.error(), "in this mode you can change tank 20 s after your vehicle appeared: 15 s to go");
  g.players[0].spawned_at = g.world->time - 20.0;
  EXPECT_EQ(g.redeploy(1), Redeployed::GaveUp);
  EXPECT_TRUE(g.players[0].respawn_at.has_value());
  EXPECT_EQ(g.redeploy(1), Redeployed::Waiting);

  MatchSettings s = teams();
  s.mode = Mode::Sandbox;
  Game sandbox = started(s, {human("Ann", 1)});
  // The sandbox has no such delay: the change happens at once, even straight after the start.
  EXPECT_EQ(sandbox.redeploy(1), Redeployed::Now);
  EXPECT_EQ(last_log(sandbox), "Ann changed tank");
}

// With no vehicle there is no crew to give the order to, so it is kept on the player.
TEST(GameCommands, CrewPrioritiesWaitForTheNextVehicle) {
  Game g = started(teams(), {human("Ann", 1)});
  ASSERT_TRUE(g.request_respawn(1).has_value());
  // A copy of the standard order, so that the iterators taken from it below stay valid. Reversed,
  // its last job, Mend, comes first.
  const auto jobs = sim::CrewPriorities{}.jobs;
  std::vector<sim::priorities::Job> order(jobs.rbegin(), jobs.rend());
  ASSERT_TRUE(g.set_crew_priorities(1, order).has_value());
  ASSERT_TRUE(g.players[0].priorities.has_value());
  EXPECT_EQ(g.players[0].priorities->jobs[0], sim::priorities::Job::Mend);
}

TEST(GameJoin, DesignsAreRegisteredOnceAndAtMostSixtyFour) {
  Game g = started(teams(), {human("Ann", 1)});
  // Ann's casemate is already registered, so offering it again must not lengthen the list.
  const std::size_t before = g.designs.size();
  ASSERT_TRUE(g.try_set_design(1, casemate()).has_value());
  EXPECT_EQ(g.designs.size(), before);
  while (g.designs.size() < 64) g.designs.push_back(Design{g.designs[0].vehicle, "filler", std::to_string(g.designs.size())});
  // A full list refuses only a design it does not hold. The casemate is still accepted at 64,
  // because it needs no new entry.
  auto refused = g.try_set_design(1, light());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "this match already has 64 designs; the next one will have to wait for the next match");
  EXPECT_TRUE(g.try_set_design(1, casemate()).has_value());
  EXPECT_EQ(g.designs.size(), 64u);
}

// Counts the announcements among the events that the game has put out so far.
std::size_t joined_events(const Game& g) {
  std::size_t n = 0;
  for (const GameEvent& e : g.outputs.events) n += std::holds_alternative<GameEvent::Joined>(e.value) ? 1 : 0;
  return n;
}

// Those who are there at the start are not announced, in the events or in the log; only someone
// who joins a running match is.
TEST(GameJoin, JoiningLaterIsAnnounced) {
  Game g = started(teams(), {human("Ann", 1)});
  EXPECT_EQ(joined_events(g), 0u);
  EXPECT_TRUE(g.world->log.empty());
  g.step();
  g.join(human("Bob", 2, 1));
  EXPECT_EQ(joined_events(g), 1u);
  EXPECT_EQ(last_log(g), "Bob joined");
  EXPECT_TRUE(g.live_unit(2).has_value());
  // A decided match gives a newcomer no place.
  g.decide("x");
  // Cid still becomes a player, and so is last in the list, but has no vehicle.
  g.join(human("Cid", 3));
  EXPECT_FALSE(g.players.back().unit.has_value());
}

// A player who left and joined again under a new id is one row of the
// scores: both stints added up under the id of the one still playing, who
// wins as that player; a player who left for good keeps a row, and two
// players who never left are never joined whatever their names.
TEST(GameResults, APlayerWhoLeftAndCameBackIsOneRow) {
  MatchSettings s = teams();
  s.mode = Mode::FreeForAll;
  Game g = started(s, {human("Ann", 1), human("Bob", 2), human("Cid", 3)});
  g.players[0].kills = 2;
  g.players[0].deaths = 1;
  g.players[1].kills = 3;
  g.players[2].kills = 1;
  // Ann and Cid leave; Ann comes back in another letter case, twice.
  g.players[0].connected = false;
  g.players[2].connected = false;
  // join adds the newcomer at the end of the list, so players.back() is Ann's newest stint each
  // time.
  g.join(human("ann", 4));
  g.players.back().kills = 1;
  g.players.back().team_kills = 1;
  g.players.back().connected = false;
  g.join(human("Ann", 5));
  g.players.back().kills = 2;
  const Results r = g.results_now("x");
  ASSERT_EQ(r.scoreboard.rows.size(), 3u);
  const ScoreRow& ann = r.scoreboard.rows[0];
  EXPECT_EQ(ann.player, 5u);
  EXPECT_EQ(ann.name, "Ann");
  // Her three stints give 2 + 1 + 2 kills, with the death from the first and the team kill from
  // the second.
  EXPECT_EQ(ann.kills, 5u);
  EXPECT_EQ(ann.deaths, 1u);
  EXPECT_EQ(ann.team_kills, 1u);
  EXPECT_EQ(ann.score, 4);
  EXPECT_TRUE(ann.connected);
  EXPECT_EQ(r.scoreboard.rows[1].name, "Bob");
  EXPECT_EQ(r.scoreboard.rows[2].name, "Cid");  // left for good: still listed
  // The number is the score and not the kills: 5 kills less 1 team kill is 4, which still beats
  // Bob's 3.
  EXPECT_EQ(r.summary, "Ann wins with 4 kills");
  EXPECT_EQ(r.winners, (std::vector<std::uint32_t>{5}));

  // Two players of one name both in the match (bots, say) stay two rows.
  Game b = started(s, {Entrant{light(), "Bot", 7, true, 0}, Entrant{light(), "Bot", 8, true, 0}});
  // One of the two is marked as gone, yet a shared name is not enough to join them: both were
  // there from the start.
  b.players[0].connected = false;
  EXPECT_EQ(b.results_now("x").scoreboard.rows.size(), 2u);
}

// A player who left mid-match and joins again goes on in the design of his
// last stint, whatever the joining offered (the server offers its stock
// design before the player can send one); a newcomer, or a bot of that
// name, gets the design it came with.
TEST(GameJoin, APlayerWhoComesBackKeepsHisDesign) {
  MatchSettings s = teams();
  s.mode = Mode::FreeForAll;
  Game g = started(s, {human("Ann", 1), human("Bob", 2)});
  g.step();
  const std::uint64_t casemate_id = g.players[0].design;
  // The choice changes the player's design at once, though the vehicle in the field is still the
  // casemate. The stint therefore ends with the light tank as its design, and that is what must
  // come back.
  ASSERT_TRUE(g.try_set_design(1, light()).has_value());
  const std::uint64_t light_id = g.players[0].design;
  ASSERT_NE(light_id, casemate_id);
  g.players[0].connected = false;  // Ann leaves, having chosen the light tank for her next vehicle

  g.join(human("ann", 3));  // offered the casemate, as the server's stock would be
  EXPECT_EQ(g.players.back().design, light_id);
  const auto unit = g.live_unit(3);
  ASSERT_TRUE(unit.has_value());
  // The vehicle itself is checked too: it must be built from the kept design, not from the one
  // offered.
  EXPECT_EQ(g.slots[*unit].design, light_id);

  g.join(human("Dan", 4));
  EXPECT_EQ(g.players.back().design, casemate_id);
  // A bot that shares the name of a player who left inherits nothing from her.
  g.join(Entrant{casemate(), "Ann", 5, true, 0});
  EXPECT_EQ(g.players.back().design, casemate_id);
}

// A second call for the same id replaces the entry and does not add another. Id 4 is no player of
// this match, and the entry is kept all the same.
TEST(GameJoin, SetCareerKeepsOneEntry) {
  Game g = started(teams(), {});
  g.set_career(4, std::vector<std::string>{});
  g.set_career(4, std::vector<std::string>{});
  EXPECT_EQ(g.career.careers.size(), 1u);
}

}  // namespace
}  // namespace net::game_test
