/*
 * Checks how match results are written as JSON text and read back, and how a summary line is
 * joined with its reason. One sample row exists both as a value and as its exact text, and the
 * tests turn one into the other with to_string and from_str. Bad input is made by writing a whole
 * faulty object, by splicing text onto a good one, or by taking one key out with read_without.
 * Comparing records relies on their ==, which has a test of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "net/protocol/results.hpp"
#include "sim/core/json.hpp"
#include "tests/net/protocol/reading.hpp"

namespace net {
namespace {

using sim::json::from_str;
using sim::json::to_string;
using namespace std::string_literals;

// The exact text of row(), compared character by character, so key order and number format count.
// The empty unit-like options differ from boss: respawn_at is written as null, while a missing
// boss has no key at all. Change this together with row().
const std::string row_text =
    R"({"player":1,"name":"Ann","team":0,"bot":false,"kills":3,"deaths":1,"team_kills":1,"score":2,"unit":4,)"
    R"("respawn_at":null,"connected":true,"redeploy_from":12.5})";

// Sets the fields that differ from a fresh ScoreRow; team, bot, respawn_at and boss keep their
// defaults, which row_text spells out as 0, false, null and no key.
ScoreRow row() {
  ScoreRow r;
  r.player = 1;
  r.name = "Ann";
  r.kills = 3;
  r.deaths = 1;
  r.team_kills = 1;
  r.score = 2;
  r.unit = 4;
  r.connected = true;
  r.redeploy_from = 12.5;
  return r;
}

TEST(Results, RowsWriteEveryKeyButAMissingBossScore) {
  EXPECT_EQ(to_string(row()), row_text);
  ScoreRow boss = row();
  boss.boss = BossScore{2, 1.5, 0};
  // Dropping the last character removes the row's closing brace, so boss can be added as the last
  // key. Of the two braces at the end, the first closes boss and the second the row.
  EXPECT_EQ(to_string(boss), row_text.substr(0, row_text.size() - 1) + R"(,"boss":{"hits":2,"litres":1.5,"parts":0}})");
  // An absent boss and a null one must read as the same row.
  for (const std::string& text : {row_text, row_text.substr(0, row_text.size() - 1) + R"(,"boss":null})"}) {
    auto r = from_str<ScoreRow>(text);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(*r, row());
  }
  auto b = from_str<ScoreRow>(to_string(boss));
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(*b, boss);
}

TEST(Results, RowsRefuseWhatDoesNotFit) {
  // The score is signed, while a count such as kills refuses -1 below. The keys left out here are
  // optional and read as empty.
  auto negative = from_str<ScoreRow>(
      R"({"player":1,"name":"A","team":0,"bot":true,"kills":0,"deaths":0,"team_kills":2,"score":-2,"connected":false})");
  ASSERT_TRUE(negative.has_value()) << negative.error();
  EXPECT_EQ(negative->score, -2);
  EXPECT_FALSE(negative->unit || negative->respawn_at || negative->redeploy_from || negative->boss);

  // Each text has one thing wrong: a negative count, a team one past what a byte holds, a fraction
  // for a count, and no connected key.
  for (const std::string& bad : {
           R"({"player":1,"name":"A","team":0,"bot":true,"kills":-1,"deaths":0,"team_kills":0,"score":0,"connected":false})"s,
           R"({"player":1,"name":"A","team":256,"bot":true,"kills":0,"deaths":0,"team_kills":0,"score":0,"connected":false})"s,
           R"({"player":1,"name":"A","team":0,"bot":true,"kills":1.5,"deaths":0,"team_kills":0,"score":0,"connected":false})"s,
           R"({"player":1,"name":"A","team":0,"bot":true,"kills":0,"deaths":0,"team_kills":0,"score":0})"s,
       })
    EXPECT_FALSE(from_str<ScoreRow>(bad).has_value()) << bad;
}

TEST(Results, NumbersThatAreNotFiniteAreWrittenAsNull) {
  // JSON has no number for infinity or NaN, so the value is lost in writing: null comes back as an
  // empty optional.
  ScoreRow r = row();
  r.respawn_at = std::numeric_limits<double>::infinity();
  r.redeploy_from = std::nan("");
  const std::string text = to_string(r);
  EXPECT_NE(text.find(R"("respawn_at":null)"), std::string::npos);
  auto back = from_str<ScoreRow>(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_FALSE(back->respawn_at || back->redeploy_from);

  // duration_s is not optional, so the same null makes the written record unreadable.
  Results res;
  res.duration_s = std::nan("");
  const std::string rt = to_string(res);
  EXPECT_NE(rt.find(R"("duration_s":null)"), std::string::npos);
  EXPECT_FALSE(from_str<Results>(rt).has_value());
}

TEST(Results, TheWholeRecordReadsBackAndItsTeamScoresAreTwo) {
  Results r;
  r.map = "Crossroads";
  r.mode = Mode::Teams;
  r.reason = "time limit";
  r.summary = "Team 1 wins 3 to 2.";
  r.winning_team = 1;
  r.winners = {2, 5};
  r.scoreboard.rows = {row(), row()};
  // Different players make a swapped or repeated row show up in the comparison.
  r.scoreboard.rows[1].player = 2;
  r.scoreboard.team_scores = {2, 3};
  r.duration_s = 600.0;
  const std::string text = to_string(r);
  // The first 115 characters end just after the key "winners"; a change to any value before it
  // changes that count too.
  EXPECT_EQ(text.substr(0, 115),
            R"({"map":"Crossroads","mode":"Teams","reason":"time limit","summary":"Team 1 wins 3 to 2.","winning_team":1,"winners")");
  auto back = from_str<Results>(text);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, r);
  EXPECT_EQ(back->scoreboard.rows[1].player, 2u);

  Results none = r;
  none.winning_team.reset();
  EXPECT_NE(to_string(none).find(R"("winning_team":null)"), std::string::npos);

  for (const char* scores : {"[1]", "[1,2,3]"}) {
    auto s = from_str<Scoreboard>(std::string(R"({"rows":[],"team_scores":)") + scores + "}");
    EXPECT_FALSE(s.has_value()) << scores;
  }
  // Unknown keys are skipped, nested values included, but a known key given twice is refused even
  // when both values are equal.
  EXPECT_TRUE(from_str<Scoreboard>(R"({"rows":[],"team_scores":[0,0],"extra":{"a":[]}})").has_value());
  auto twice = from_str<Scoreboard>(R"({"rows":[],"rows":[],"team_scores":[0,0]})");
  ASSERT_FALSE(twice.has_value());
  EXPECT_NE(twice.error().find("duplicate field `rows`"), std::string::npos);

  for (const char* key : {"map", "mode", "reason", "summary", "winners", "scoreboard", "duration_s"})
    EXPECT_EQ(testing::read_without<Results>(text, key), std::string("missing field `") + key + "`");
  // winning_team is written as null when empty, yet its key may also be missing on reading, unlike
  // the seven above.
  EXPECT_EQ(testing::read_without<Results>(text, "winning_team"), "read");
}

TEST(Results, ScoreboardsCompareNumbersAsNumbers) {
  Scoreboard a;
  a.rows = {row()};
  Scoreboard b = a;
  // Zero and minus zero differ in their bits but are equal as numbers; NaN is unequal even to
  // itself. Comparing the rows byte by byte would get both checks wrong.
  b.rows[0].redeploy_from = -0.0;
  a.rows[0].redeploy_from = 0.0;
  EXPECT_EQ(a, b);
  a.rows[0].respawn_at = b.rows[0].respawn_at = std::nan("");
  EXPECT_NE(a, b);
}

// A summary already saying its reason, in whatever letter case, is shown
// alone; any other has the reason after it in brackets.
TEST(Results, TheSummaryTakesItsReasonOnlyWhenItDoesNotSayIt) {
  // An empty reason counts as already said, so the summary stays as it is. An empty summary gives
  // the reason alone, without brackets. The reason ending in "!" is not found in its summary, so
  // it is added although the words match.
  const struct {
    const char* summary;
    const char* reason;
    const char* shown;
  } cases[] = {
      {"Every vehicle was lost", "every vehicle was lost", "Every vehicle was lost"},
      {"Mission accomplished: the enemy force was destroyed", "the enemy force was destroyed",
       "Mission accomplished: the enemy force was destroyed"},
      {"Mission failed: Every Vehicle Was Lost", "every vehicle was lost", "Mission failed: Every Vehicle Was Lost"},
      {"Mission failed", "time ran out", "Mission failed (time ran out)"},
      {"Every vehicle was lost", "every vehicle was lost!", "Every vehicle was lost (every vehicle was lost!)"},
      {"Team 1 wins 3 to 0", "", "Team 1 wins 3 to 0"},
      {"", "the host ended the match", "the host ended the match"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(summary_with_reason(c.summary, c.reason), c.shown) << c.summary << " / " << c.reason;
    // The expected answer follows from the table: the reason is said exactly when the shown text
    // equals the summary. The string_view makes this compare characters, not pointers.
    EXPECT_EQ(says_reason(c.summary, c.reason), std::string_view(c.shown) == c.summary) << c.summary;
  }
}

}  // namespace
}  // namespace net
