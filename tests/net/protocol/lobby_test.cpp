/*
 * Pins how the lobby's records are written and which shortened or altered texts still read.
 * Optional values follow two patterns when written: most appear as null, but a player's career is
 * left out altogether. When read, a missing key and a null both count as absent for an optional
 * value, while a missing required key refuses the record.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "net/protocol/lobby.hpp"
#include "sim/core/json.hpp"

namespace net {
namespace {

using sim::json::from_str;
using sim::json::to_string;

// The server's default settings, whose text the settings' own tests pin.
const std::string settings_text = to_string(MatchSettings{});

TEST(Lobby, TheDefaultStateAsAGameHoldsItBeforeTheServerSpeaks) {
  EXPECT_EQ(to_string(LobbyState{}), R"({"players":[],"host":null,"settings":)" + settings_text +
                                          R"(,"maps":[],"phase":"Lobby","last_results":null,"stock_design":"",)"
                                          R"("host_away_s":null})");
  auto back = from_str<LobbyState>(to_string(LobbyState{}));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, LobbyState{});
}

TEST(Lobby, APlayerWithoutACareerHasNoCareerKey) {
  LobbyPlayer p{4, "Bo", 1, true, std::nullopt, false, 31250.5, std::nullopt, std::nullopt};
  // The design and the problem are absent too, yet they are written as null; the career is the one
  // key that disappears.
  EXPECT_EQ(to_string(p),
            R"({"id":4,"name":"Bo","team":1,"ready":true,"design":null,"host":false,"design_cr":31250.5,"problem":null})");
  p.career = "Iron (40,000 cr)";
  auto back = from_str<LobbyPlayer>(to_string(p));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, p);

  // Here the career is given as null and the design, its cost and the problem are not given at
  // all; all four read as absent.
  auto lean = from_str<LobbyPlayer>(R"({"id":4,"name":"Bo","team":2,"ready":false,"host":false,"career":null})");
  ASSERT_TRUE(lean.has_value()) << lean.error();
  EXPECT_FALSE(lean->design || lean->design_cr || lean->problem || lean->career);
  EXPECT_EQ(lean->team, 2);
  // No ready, no host, and a negative id.
  for (const char* missing : {R"({"id":4,"name":"Bo","team":0,"host":false})", R"({"id":4,"name":"Bo","team":0,"ready":true})",
                              R"({"id":-4,"name":"Bo","team":0,"ready":true,"host":false})"})
    EXPECT_FALSE(from_str<LobbyPlayer>(missing).has_value()) << missing;
}

TEST(Lobby, NumbersThatAreNotFiniteReadBackAsAbsent) {
  LobbyState s;
  // JSON has no form for infinity or NaN, so these values are lost on the way. The state read back
  // therefore differs from s, and the fields are compared one by one.
  s.host_away_s = INFINITY;
  s.players.push_back(LobbyPlayer{1, "A", 0, false, std::nullopt, true, std::nan(""), std::nullopt, std::nullopt});
  s.host = 1;
  s.phase = Phase::Match;
  s.maps = {MapInfo{"Crossroads", "Four ways meet.", 200.0}};
  s.stock_design = "Light tank";
  const std::string text = to_string(s);
  auto back = from_str<LobbyState>(text);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_FALSE(back->host_away_s);
  EXPECT_FALSE(back->players[0].design_cr);
  EXPECT_EQ(back->phase, Phase::Match);
  EXPECT_EQ(back->maps, s.maps);
}

TEST(Lobby, WhatTheReaderRefusesAndSkips) {
  // Leaves the object open for each case to close. It has no host, last_results or host_away_s, so
  // the first case also shows that these may be missing.
  const std::string head = R"({"players":[],"settings":)" + settings_text + R"(,"maps":[],)";
  EXPECT_TRUE(from_str<LobbyState>(head + R"("phase":"Lobby","stock_design":"","new":{"deep":[[1]]}})").has_value());
  // The default stock design is an empty string, but the key must still be there.
  auto no_stock = from_str<LobbyState>(head + R"("phase":"Lobby"})");
  ASSERT_FALSE(no_stock.has_value());
  EXPECT_NE(no_stock.error().find("missing field `stock_design`"), std::string::npos);
  // Phase names are matched by case: "Match" is written, "match" is refused.
  auto lower = from_str<LobbyState>(head + R"("phase":"match","stock_design":""})");
  ASSERT_FALSE(lower.has_value());
  EXPECT_NE(lower.error().find("unknown variant `match`"), std::string::npos);
  // A map also needs its third value, the number given as 200.0 above.
  EXPECT_FALSE(from_str<MapInfo>(R"({"name":"a","description":"b"})").has_value());
}

TEST(Lobby, AServerNoticeIsAChatLineFromNobody) {
  // No "from" key means no sender, and writing the line again spells that out as null.
  auto notice = from_str<ChatLine>(R"({"name":"Tank club","text":"Ann joined"})");
  ASSERT_TRUE(notice.has_value());
  EXPECT_EQ(*notice, (ChatLine{std::nullopt, "Tank club", "Ann joined"}));
  EXPECT_EQ(to_string(*notice), R"({"from":null,"name":"Tank club","text":"Ann joined"})");
  EXPECT_FALSE(from_str<ChatLine>(R"({"from":1,"name":"a"})").has_value());
}

}  // namespace
}  // namespace net
