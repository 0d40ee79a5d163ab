// The lines a player reads: sentences, the kill feed, the chat log, the
// start blocker and the scoreboard rows.

#include <gtest/gtest.h>

#include "client/multiplayer/match_texts.hpp"

namespace client {
namespace {

TEST(Sentence, TrimsCapitalisesAndEnds) {
  // Blank input has to stay empty instead of turning into a lone full stop, and an end mark
  // already there is not doubled. Upper-casing works on whole characters and may lengthen the
  // text: "ß" becomes "SS".
  const std::pair<const char*, const char*> cases[] = {
      {"  the connection was lost ", "The connection was lost."},
      {"is anyone there?", "Is anyone there?"},
      {"done.", "Done."},
      {"go!", "Go!"},
      {"", ""},
      {" \t ", ""},
      {"ßig", "SSig."},
      {"élan", "Élan."},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(mp::sentence(in), out) << in;
}

TEST(KillFeed, KeepsFiftyAndFades) {
  KillFeed feed;
  // One push more than the feed holds, so the oldest entry, "0", drops out and "1" moves to the
  // front.
  for (int i = 0; i < 51; ++i) feed.push(std::to_string(i), 0.0, i % 2 == 0);
  ASSERT_EQ(feed.entries.size(), 50u);
  EXPECT_EQ(feed.entries.front().text, "1");
  EXPECT_EQ(feed.entries.back().text, "50");

  KillFeed one;
  one.push("a", 10.0, true);
  // The entry is 6.5 s old here and still fully opaque. At 7.25 s it is at half, and at exactly 8
  // s it is gone, which fits a linear fade over the last 1.5 s: (8 - 7.25) / 1.5 = 0.5.
  EXPECT_EQ(one.visible(16.5, 5), (std::vector<KillFeed::Shown>{{"a", 1.0, true}}));
  ASSERT_EQ(one.visible(17.25, 5).size(), 1u);
  EXPECT_DOUBLE_EQ(one.visible(17.25, 5)[0].opacity, 0.5);
  EXPECT_TRUE(one.visible(18.0, 5).empty());
  // A time that is not a number shows nothing, rather than an entry with a NaN opacity.
  EXPECT_TRUE(one.visible(std::nan(""), 5).empty());

  // Storage runs oldest first, but the visible list runs newest first, so the limit of 5 keeps
  // "50" down to "46".
  const auto newest = feed.visible(1.0, 5);
  ASSERT_EQ(newest.size(), 5u);
  EXPECT_EQ(newest[0].text, "50");
  EXPECT_EQ(newest[4].text, "46");
}

TEST(ChatLog, KeepsTwoHundredNewestFirst) {
  ChatLog log;
  // Each entry's time equals its index, so ages can be read off directly below.
  for (int i = 0; i < 201; ++i) log.add(ChatEntry{"A", std::to_string(i), static_cast<double>(i), false, false});
  ASSERT_EQ(log.entries.size(), 200u);
  EXPECT_EQ(log.entries.front().text, "1");
  // The 12 s window admits times 188 to 200, which is 13 entries; the limit then cuts them to 5.
  const auto recent = log.recent(200.0, 12.0, 5);
  ASSERT_EQ(recent.size(), 5u);
  EXPECT_EQ(recent[0].text, "200");
  // The window includes its edge: ages 0 and 1 both count.
  EXPECT_EQ(log.recent(200.0, 1.0, 5).size(), 2u);
}

// The team keeps its default; a test that needs two manned sides sets it afterwards.
net::LobbyPlayer player(std::uint32_t id, std::string name, bool ready, std::optional<std::string> problem = {}) {
  net::LobbyPlayer p;
  p.id = id;
  p.name = std::move(name);
  p.ready = ready;
  p.problem = std::move(problem);
  return p;
}

TEST(StartBlocker, InOrder) {
  net::LobbyState lobby;
  lobby.host = 1;
  lobby.players = {player(1, "Anna", false), player(2, "Bo", false), player(3, "Cy", false)};
  lobby.players[1].team = 1;  // both sides of the two teams manned
  EXPECT_EQ(mp::start_blocker(lobby, 2), "Only the host can start the match.");
  lobby.host.reset();
  // With no host set, even player 1 is refused.
  EXPECT_EQ(mp::start_blocker(lobby, 1), "Only the host can start the match.");
  lobby.host = 1;
  EXPECT_EQ(mp::start_blocker(lobby, 1), "Waiting for Bo, Cy to be ready.");
  lobby.players[1].ready = lobby.players[2].ready = true;
  // Anna is still not ready: the host's own flag does not hold up the start.
  EXPECT_EQ(mp::start_blocker(lobby, 1), std::nullopt);
  lobby.players[2].problem =
      "the design costs 45,000 cr; this match allows 40,000 cr: 5,000 cr over. The most expensive items: gun";
  lobby.players[0].problem = "no stock design fits";
  // Problems come in lobby order, not the order they were set. The sentence about the most
  // expensive items is left out, while the part after the semicolon stays.
  EXPECT_EQ(mp::start_blocker(lobby, 1),
            "Anna's design cannot be used: no stock design fits. Cy's design cannot be used: the design costs 45,000 cr; "
            "this match allows 40,000 cr: 5,000 cr over.");
  lobby.phase = net::Phase::Match;
  // The problems are still set, so the running match takes precedence over them.
  EXPECT_EQ(mp::start_blocker(lobby, 1), "A match is being played.");
}

TEST(BoardRows, StatusAndFlags) {
  net::ScoreRow fighting;
  fighting.player = 1;
  fighting.name = "Anna";
  fighting.kills = 3;
  fighting.deaths = 1;
  fighting.score = 3;
  fighting.connected = true;
  net::ScoreRow waiting = fighting;
  waiting.player = 2;
  waiting.respawn_at = 12.2;
  // This row keeps the pending respawn time, to show that "left" wins over a countdown.
  net::ScoreRow gone = waiting;
  gone.player = 3;
  gone.connected = false;
  net::ScoreRow late = waiting;
  late.respawn_at = 5.0;
  const std::vector<net::ScoreRow> rows{fighting, waiting, gone, late};
  const auto live = mp::board_rows(rows, net::Mode::Teams, 2, 10.0);
  ASSERT_EQ(live.size(), 4u);
  EXPECT_EQ(live[0].status, "fighting");
  // The 2.2 s left round up to 3; a respawn time already past, as in the last row, stops at 0
  // instead of going negative.
  EXPECT_EQ(live[1].status, "back in 3 s");
  EXPECT_EQ(live[2].status, "left");
  EXPECT_EQ(live[3].status, "back in 0 s");
  EXPECT_TRUE(live[1].me);
  EXPECT_FALSE(live[0].me);
  EXPECT_TRUE(live[0].teams);
  EXPECT_EQ(live[0].kills, 3u);
  // Without a current time there is nothing to count down from, so a waiting player is simply
  // "out".
  const auto after = mp::board_rows(rows, net::Mode::FreeForAll, 2, std::nullopt);
  EXPECT_EQ(after[1].status, "out");
  EXPECT_FALSE(after[0].teams);
}

TEST(RedeployAnswer, OnlyTheServersThreeAnswers) {
  for (const char* yes :
       {"Your new tank is on the map.", "Your next vehicle will be the new design.",
        "Vehicle given up: the new tank comes in a few seconds.",
        "Vehicle given up: the new tank comes with your side's next reinforcements.",
        "Vehicle given up: the new tank comes in a few seconds if your side has a life left.",
        "Vehicle given up: the new tank comes when you may come back (a life during a wave, free between waves)."})
    EXPECT_TRUE(mp::is_redeploy_answer(yes)) << yes;
  // Near misses: a known opening with another ending, and a known answer lacking its full stop,
  // must both fail.
  for (const char* no : {"Bo joined", "Vehicle given up: the new tank comes soon.", "Your new tank is on the map",
                         "the match starts"})
    EXPECT_FALSE(mp::is_redeploy_answer(no)) << no;
}

}  // namespace
}  // namespace client
