/*
 * Drives a Lobby directly through calls that carry a member id, and checks either the exact
 * refusal text or the state left behind. Ids count up from 1 in order of arrival, and the first
 * member is the host. Tests set l.now by hand instead of waiting, so the host's inactivity is
 * exact. State carries over from step to step inside a test, which makes the order of calls
 * matter.
 */
#include "net/lobby/lobby.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "net/career/career.hpp"
#include "net/game/stock.hpp"
#include "sim/career/missions.hpp"

namespace net {
namespace {

// Names follow the ids: lobby_of(3) holds P1, P2 and P3 with ids 1, 2 and 3, and P1 as host. The
// tests below use these numbers as literals.
Lobby lobby_of(int players, MatchSettings s = {}) {
  Lobby l(std::move(s), std::nullopt, 16);
  for (int i = 0; i < players; ++i) l.add_member(fmt::format("P{}", i + 1));
  return l;
}

TEST(Names, CheckName) {
  EXPECT_EQ(lobby::check_name("  Anna \t"), "Anna");
  EXPECT_EQ(lobby::check_name("   ").error(), "choose a name");
  const std::string accents = "ÅÄÖåäöÉéÈèÊêËëÎîÏïÔôÛûÙùÜü";  // 26 characters
  // Each of these letters takes two bytes, so cutting at byte 48 splits none of them. A limit
  // counted in bytes would refuse this name.
  EXPECT_EQ(lobby::check_name(accents.substr(0, 48)).value(), accents.substr(0, 48));  // 24 characters, 48 bytes
  EXPECT_EQ(lobby::check_name(accents).error(), "a name can be at most 24 characters");
  EXPECT_EQ(lobby::check_name("An\tna").error(), "a name cannot contain control characters");
  // Both bytes lie above 0x7F, so a test for bytes below 0x20 would miss this control character;
  // the text has to be read as UTF-8.
  EXPECT_EQ(lobby::check_name("An\xC2\x85na").error(), "a name cannot contain control characters");  // U+0085
}

TEST(Names, CleanChat) {
  // Chat is repaired where a name would be refused: long text is cut to 300, control characters
  // are dropped, and only a line with nothing left gives nullopt.
  EXPECT_EQ(lobby::clean_chat(std::string(400, 'x')), std::string(300, 'x'));
  EXPECT_EQ(lobby::clean_chat("     "), std::nullopt);
  EXPECT_EQ(lobby::clean_chat("\x01\x02\x7f"), std::nullopt);
  // The newline is removed, not turned into a space, so the two words join.
  EXPECT_EQ(lobby::clean_chat("  hi\nthere\x07 "), "hithere");
}

TEST(Lobby, TeamsAndHost) {
  Lobby l = lobby_of(3);
  EXPECT_EQ(l.host, 1u);
  EXPECT_TRUE(l.members[0].player.host);
  EXPECT_EQ(l.members[1].player.team, 1);
  EXPECT_EQ(l.members[2].player.team, 0);
  // This puts all three players on team 0, so the fourth one joins the empty team 1.
  ASSERT_TRUE(l.set_team(2, 0));
  const std::uint32_t fourth = l.add_member("P4");
  EXPECT_EQ(l.member(fourth)->player.team, 1);
  EXPECT_EQ(l.set_team(1, 2).error(), "there are only two teams");
  EXPECT_EQ(l.set_team(99, 1).error(), "you are not in the lobby");

  // The host leaves: the oldest member hosts, its inactivity counted from now.
  l.now = 50.0;
  l.remove_member(1);
  EXPECT_EQ(l.host, 2u);
  // Had the time counted from 0, the new host would be 50 s idle, past the 30 s limit, and could
  // be replaced at once.
  EXPECT_EQ(l.member(2)->last_active, 50.0);
  EXPECT_FALSE(l.host_away());
  // Ids are not reused.
  EXPECT_EQ(l.add_member("P1"), 5u);
}

TEST(Lobby, SettingsRules) {
  Lobby l = lobby_of(2);
  // Starts from the default settings each time, so a refusal can only come from the one change
  // made.
  auto with = [](auto change) {
    MatchSettings s;
    change(s);
    return s;
  };
  struct Case {
    MatchSettings settings;
    const char* refusal;  // nullptr: accepted
  };
  // The second split matters for its sum: 4294967295 + 5 wraps to 4 in 32 bits, which would pass
  // as at most 12 bots. The boss file is one byte over 256 * 1024, and its size is rounded up to
  // 257 KB so that the message does not read as 256 against 256. Free for all needs a limit to
  // end, while wave defence is accepted without one.
  const Case cases[] = {
      {with([](MatchSettings& s) { s.bot_split = std::array<std::uint32_t, 2>{8, 5}; }), "at most 12 bots"},
      {with([](MatchSettings& s) { s.bot_split = std::array<std::uint32_t, 2>{4294967295u, 5}; }), "at most 12 bots"},
      {with([](MatchSettings& s) { s.time_limit_s = 10800; s.score_limit = 1000; }), nullptr},
      {with([](MatchSettings& s) { s.time_limit_s = 10801; }), "the time limit can be at most 3 hours"},
      {with([](MatchSettings& s) { s.score_limit = 1001; }), "the score limit can be at most 1000"},
      {with([](MatchSettings& s) { s.waves = 99; }), nullptr},
      {with([](MatchSettings& s) { s.waves = 100; }), "at most 99 waves and 99 lives"},
      {with([](MatchSettings& s) { s.attackers = 2; }), "the attackers are team 1 or team 2"},
      {with([](MatchSettings& s) { s.mode = Mode::FreeForAll; s.time_limit_s = 0; s.score_limit = 0; }),
       "set a time limit, a score limit or both, or the match never ends"},
      {with([](MatchSettings& s) { s.mode = Mode::WaveDefence; s.time_limit_s = 0; s.score_limit = 0; }), nullptr},
      {with([](MatchSettings& s) { s.dummies = 13; }), "at most 12 target dummies"},
      {with([](MatchSettings& s) { s.budget = 999; }), "a budget must be between 1,000 and 10,000,000 cr (or unlimited)"},
      {with([](MatchSettings& s) { s.budget = 10000000; }), nullptr},
      {with([](MatchSettings& s) { s.map = "Nowhere"; }), "there is no map called 'Nowhere'"},
      {with([](MatchSettings& s) { s.career = CareerMatch{"m99"}; }), "there is no career mission 'm99'"},
      {with([](MatchSettings& s) { s.boss_design = std::string(262145, ' '); }),
       "the boss design file is too big (257 KB; the limit is 256 KB)"},
  };
  for (const Case& c : cases) {
    auto r = l.set_settings(1, c.settings);
    if (c.refusal) EXPECT_EQ(r.error(), c.refusal);
    else EXPECT_TRUE(r.has_value()) << r.error();
  }
  EXPECT_EQ(l.set_settings(2, MatchSettings{}).error(), "only the host can change the match settings");

  MatchSettings split;
  split.bots = 3;
  split.bot_split = std::array<std::uint32_t, 2>{6, 6};
  split.map = "  crossroads ";
  ASSERT_TRUE(l.set_settings(1, split));
  // The split wins over the plain count: 6 + 6 replaces the 3 set above.
  EXPECT_EQ(l.settings.bots, 12u);
  // The map is found despite the spaces and the lower case, and is stored under its listed
  // spelling.
  EXPECT_EQ(l.settings.map, "Crossroads");
}

TEST(Lobby, BudgetWithdrawsReadiness) {
  Lobby l = lobby_of(2);
  AcceptedDesign dear = stock_design();
  // One price item replaces the real ones, so the total is exactly 50,000 whatever the stock
  // design costs.
  dear.price.items.assign(1, sim::cost::PriceItem{});
  dear.price.items[0].price = 50000;
  ASSERT_TRUE(l.set_design(2, dear));
  // P2 has to be ready before the budget drops, or there would be no readiness to withdraw.
  ASSERT_TRUE(l.set_ready(2, true));
  MatchSettings s;
  s.budget = 40000;
  auto r = l.set_settings(1, s);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->withdrawn.size(), 1u);
  EXPECT_EQ(r->withdrawn[0].first, 2u);
  EXPECT_TRUE(r->withdrawn[0].second.starts_with("the design costs 50,000 cr; this match allows 40,000 cr"))
      << r->withdrawn[0].second;
  EXPECT_TRUE(r->unreadied.empty());  // told once, as the design's problem
  EXPECT_FALSE(l.member(2)->player.ready);
  EXPECT_TRUE(l.set_ready(2, true).error().starts_with("you cannot be ready with this design: "));
  // P2 is now both unready and over budget; the design problem is reported first, since getting
  // ready is impossible until it is solved.
  EXPECT_TRUE(l.check_start(1).error().starts_with("not every design can be used in this match (Medium (40,000 cr)). P2: "))
      << l.check_start(1).error();
}

// A change of the settings asks every ready player again, and says whom;
// the same settings sent again change nothing and keep everyone ready.
TEST(Lobby, AChangeOfSettingsWithdrawsReadiness) {
  Lobby l = lobby_of(3);
  ASSERT_TRUE(l.set_ready(2, true));
  ASSERT_TRUE(l.set_ready(3, true));
  const MatchSettings same = l.settings;
  auto r = l.set_settings(1, same);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->unreadied.empty());
  EXPECT_TRUE(l.member(2)->player.ready);
  MatchSettings other = l.settings;
  other.mode = Mode::FreeForAll;
  r = l.set_settings(1, other);
  ASSERT_TRUE(r);
  // The ids come in joining order. P1 is absent because it was never marked ready.
  EXPECT_EQ(r->unreadied, (std::vector<std::uint32_t>{2, 3}));
  EXPECT_TRUE(r->withdrawn.empty());
  EXPECT_FALSE(l.member(2)->player.ready);
  EXPECT_FALSE(l.member(3)->player.ready);
  EXPECT_EQ(l.check_start(1).error(), "not everyone is ready: waiting for P2, P3");
}

TEST(Lobby, StartChecks) {
  Lobby l = lobby_of(2);
  EXPECT_EQ(l.check_start(2).error(), "only the host can start the match");
  EXPECT_EQ(l.check_start(1).error(), "not everyone is ready: waiting for P2");
  ASSERT_TRUE(l.set_ready(2, true));
  // P1 has not called set_ready, yet the start is allowed: the host is not waited for.
  EXPECT_TRUE(l.check_start(1));
}

TEST(Lobby, HostAway) {
  Lobby l = lobby_of(2);
  // Exactly 30 s is still within the limit; the host counts as away only beyond it, as at 30.5
  // below.
  l.now = 30.0;
  EXPECT_EQ(l.take_host(2).error(), "P1 is not away: only a host who has been away for 30 s can be taken over");
  l.now = 30.5;
  EXPECT_EQ(l.state().host_away_s, 30.5);
  // Taking over returns the former host's name and marks that member as away.
  EXPECT_EQ(l.take_host(2).value(), "P1");
  EXPECT_EQ(l.host, 2u);
  EXPECT_TRUE(l.member(1)->away);
  // The former host is not waited for.
  EXPECT_TRUE(l.check_start(2));
  l.away_limit_s = 12.5;
  // P2's time restarted with the takeover. Counted from 0 it would be 30.5 s, well over the new
  // 12.5 s limit, and P1 could take the role straight back.
  EXPECT_EQ(l.take_host(1).error(), "P2 is not away: only a host who has been away for 12.5 s can be taken over");
  EXPECT_EQ(l.make_host(2, 2).error(), "you are the host already");
  EXPECT_EQ(l.make_host(1, 2).error(), "only the host can hand the role over");
  EXPECT_EQ(l.make_host(2, 9).error(), "that player is not here");
}

// A host who waited alone is not away the moment someone arrives: the time
// counts from the arrival of the first player to wait for it.
TEST(Lobby, HostWaitingAloneIsNotAwayWhenAGuestArrives) {
  Lobby l = lobby_of(1);
  l.now = 801.0;
  const std::uint32_t guest = l.add_member("P2");
  EXPECT_FALSE(l.host_away());
  // No value, rather than 0, is what the state shows for a host who is not away.
  EXPECT_EQ(l.state().host_away_s, std::nullopt);
  EXPECT_EQ(l.take_host(guest).error(), "P1 is not away: only a host who has been away for 30 s can be taken over");
  l.now = 831.0;
  EXPECT_FALSE(l.host_away());
  l.now = 831.5;
  // Counted from the guest's arrival: 831.5 - 801 = 30.5, where 831 gave exactly 30 and was not
  // enough.
  EXPECT_EQ(l.state().host_away_s, 30.5);
  // A third arrival does not start the host's time again.
  l.add_member("P3");
  EXPECT_EQ(l.state().host_away_s, 30.5);
  // Alone again, then joined again: the time starts anew.
  l.remove_member(guest);
  l.remove_member(3);
  // Without a fresh start at P4's arrival the host would seem idle for 2000 - 801 = 1199 s.
  l.now = 2000.0;
  l.add_member("P4");
  EXPECT_FALSE(l.host_away());
}

TEST(Lobby, Careers) {
  Lobby l = lobby_of(1);
  // An unknown research key does not get the card refused; the key is dropped and the career is
  // kept.
  sim::CareerCard card{"Åsa's career", {"no-such-key"}};
  ASSERT_TRUE(l.set_career(1, card));
  EXPECT_EQ(l.member(1)->player.career, "Åsa's career (14,000 cr)");
  EXPECT_TRUE(l.member(1)->career->bought.empty());  // only keys of research items are kept

  const sim::CareerCard too_long{std::string(65, 'x'), {}};
  sim::CareerCard too_many{"x", std::vector<std::string>(501, "k")};
  sim::CareerCard long_key{"x", {std::string(65, 'k')}};
  for (const auto& c : {too_long, too_many, long_key})
    EXPECT_EQ(l.set_career(1, c).error(), "that career is not one this game knows");
  // A refused card leaves the earlier career in place.
  EXPECT_EQ(l.member(1)->career->name, "Åsa's career");
  std::string accented;
  // 64 letters of two bytes each make 128 bytes, so the name limit that refused 65 letters above
  // counts characters.
  for (int i = 0; i < 64; ++i) accented += "é";
  EXPECT_TRUE(l.set_career(1, sim::CareerCard{accented, {}}));
  EXPECT_TRUE(l.set_career(1, sim::CareerCard{"Line\nbreak", {}}));
  // A control character is stripped from a career name, whereas check_name refuses a player name
  // that has one inside.
  EXPECT_EQ(l.member(1)->career->name, "Linebreak");
  ASSERT_TRUE(l.set_career(1, std::nullopt));
  EXPECT_FALSE(l.member(1)->player.career);
}

}  // namespace
}  // namespace net
