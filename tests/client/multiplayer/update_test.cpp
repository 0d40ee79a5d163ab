// The per-frame update: the clock, a connection attempt's answer, and what
// each server event does to the state, over a connection fed by hand.

#include <gtest/gtest.h>

#include "client/multiplayer/multiplayer.hpp"
#include "net/client/session.hpp"
#include "net/platform/io.hpp"
#include "net/protocol/client_msg.hpp"
#include "net/wire/frame.hpp"

namespace client {
namespace update_test {

struct Channels {
  std::pair<net::Sender<net::Bytes>, net::Receiver<net::Bytes>> out = net::channel<net::Bytes>();
  std::pair<net::Sender<net::FromServer>, net::Receiver<net::FromServer>> in = net::channel<net::FromServer>();
};

struct Fed {
  Channels c;
  Multiplayer mp{remembered::Remembered{}, std::filesystem::path(), true};
  net::Receiver<net::Bytes> outbox = std::move(c.out.second);
  net::Sender<net::FromServer> inbox = std::move(c.in.first);

  Fed() {
    mp.client.emplace(std::move(c.out.first), std::move(c.in.second), net::TcpStream());
    mp.client->you = 1;
  }
  std::vector<net::Event> feed(net::ServerMsg msg, double dt = 0.0) {
    (void)inbox.send(net::FromServer{net::FromServer::Message{std::move(msg), {}}});
    return mp.update(dt);
  }
  std::vector<net::ClientMsg> sent() {
    std::vector<net::ClientMsg> out;
    for (;;) {
      auto got = outbox.try_recv();
      auto* frame = std::get_if<net::Bytes>(&got);
      if (!frame) break;
      net::MemoryInput in(*frame);
      auto payload = net::frame::read(in, net::frame::client_limit);
      if (!payload) continue;
      if (auto m = net::frame::decode<net::ClientMsg>(*payload)) out.push_back(std::move(*m));
    }
    return out;
  }
};

net::ServerMsg chat(std::optional<std::uint32_t> from, std::string name, std::string text) {
  return net::ServerMsg{net::ServerMsg::Chat{net::ChatLine{from, std::move(name), std::move(text)}}};
}

net::ServerMsg lobby(std::optional<std::uint32_t> host, std::vector<std::pair<std::uint32_t, std::string>> players,
                     std::optional<std::uint32_t> budget = std::nullopt) {
  net::LobbyState s;
  s.host = host;
  for (auto& [id, name] : players) {
    net::LobbyPlayer p;
    p.id = id;
    p.name = name;
    s.players.push_back(p);
  }
  s.settings.budget = budget;
  return net::ServerMsg{net::ServerMsg::Lobby{s}};
}

// A refusal given under a career mission's settings says nothing once the
// host goes back to ordinary matches: the line then says what the server
// keeps for the player. A refusal that comes with the new settings stays.
TEST(Update, RefusalUnderOtherSettingsGivesWay) {
  const auto career_lobby = [](std::optional<std::string> my_design) {
    net::ServerMsg m = lobby(1, {{1, "Me"}, {2, "Guest"}});
    auto& state = std::get<net::ServerMsg::Lobby>(m.value).state;
    state.settings.career = net::CareerMatch{"m01"};
    state.players[0].design = std::move(my_design);
    return m;
  };
  const auto plain_lobby = [](std::optional<std::string> my_design) {
    net::ServerMsg m = lobby(1, {{1, "Me"}, {2, "Guest"}});
    std::get<net::ServerMsg::Lobby>(m.value).state.players[0].design = std::move(my_design);
    return m;
  };
  const net::ServerMsg refusal{net::ServerMsg::DesignRefused{"this is a career mission: choose one of your careers"}};

  for (const std::optional<std::string>& kept : {std::optional<std::string>(), std::optional<std::string>("old tank")}) {
    Fed f;
    f.feed(career_lobby(kept));
    f.feed(refusal);
    ASSERT_TRUE(std::holds_alternative<ServerVerdict::Refused>(f.mp.verdict.value));
    f.feed(career_lobby(kept));  // the same settings: the refusal stands
    EXPECT_TRUE(std::holds_alternative<ServerVerdict::Refused>(f.mp.verdict.value));
    f.feed(plain_lobby(kept));
    if (kept) EXPECT_EQ(f.mp.verdict, ServerVerdict{ServerVerdict::Accepted{"old tank"}});
    else EXPECT_EQ(f.mp.verdict, ServerVerdict{ServerVerdict::NotSent{}});
  }

  // The refusal and the new settings in one update: the refusal is the new
  // settings' own.
  Fed f;
  f.feed(plain_lobby(std::nullopt));
  (void)f.inbox.send(net::FromServer{net::FromServer::Message{refusal, {}}});
  f.feed(career_lobby(std::nullopt));
  EXPECT_TRUE(std::holds_alternative<ServerVerdict::Refused>(f.mp.verdict.value));
}

// The lobby judges the design the server holds again whenever the settings
// change, and tells only a player who was ready: the submission line
// follows the player's own row, so a design the career mission refuses no
// longer reads "accepted" beside the picker's refusal, and reads so again
// back in ordinary matches, its notes kept.
TEST(Update, AcceptedDesignFollowsItsRowInTheLobby) {
  const auto with_mine = [](std::optional<std::string> problem, bool career) {
    net::ServerMsg m = lobby(1, {{1, "Me"}, {2, "Guest"}});
    auto& state = std::get<net::ServerMsg::Lobby>(m.value).state;
    if (career) state.settings.career = net::CareerMatch{"m01"};
    state.players[0].design = "casemate tank";
    state.players[0].problem = std::move(problem);
    return m;
  };
  const std::string over = "the design costs 16,000 cr, over the 14,000 cr of your career";
  const auto refused_held = ServerVerdict{ServerVerdict::Refused{over, true}};
  const auto accepted = ServerVerdict{ServerVerdict::Accepted{"casemate tank"}};
  Fed f;
  (void)f.inbox.send(net::FromServer{net::FromServer::Message{
      net::ServerMsg{net::ServerMsg::DesignAccepted{"casemate tank", {"the crew is small"}}}, {}}});
  f.feed(with_mine(std::nullopt, false));
  ASSERT_EQ(f.mp.verdict, accepted);

  struct Step {
    std::optional<std::string> problem;
    bool career;
    ServerVerdict shown;
  };
  for (const Step& step : {Step{over, true, refused_held}, Step{over, true, refused_held},
                           Step{std::nullopt, false, accepted}}) {
    f.feed(with_mine(step.problem, step.career));
    EXPECT_EQ(f.mp.verdict, step.shown) << step.career;
    EXPECT_EQ(f.mp.accepted_notes, std::vector<std::string>{"the crew is small"});
  }

  // An answer is not judged by a lobby state that came before it: the
  // acceptance of a new design stands beside a row that still shows the
  // old design's problem, until the next state shows the new one.
  f.feed(with_mine(over, true));
  ASSERT_EQ(f.mp.verdict, refused_held);
  (void)f.inbox.send(net::FromServer{net::FromServer::Message{with_mine(over, true), {}}});
  f.feed(net::ServerMsg{net::ServerMsg::DesignAccepted{"Mk II", {}}});
  EXPECT_EQ(f.mp.verdict, (ServerVerdict{ServerVerdict::Accepted{"Mk II"}}));
}

TEST(Update, ClockTakesOnlyPositiveTimes) {
  Multiplayer mp(remembered::Remembered{}, {}, true);
  mp.update(0.25);
  mp.update(-1.0);
  mp.update(std::nan(""));
  EXPECT_DOUBLE_EQ(mp.clock, 0.25);
  EXPECT_TRUE(mp.update(0.1).empty());
}

TEST(Update, FailedAttemptDropsTheHostedServer) {
  Multiplayer mp(remembered::Remembered{}, {}, true);
  auto server = net::spawn_local(net::ServerConfig::local_config());
  ASSERT_TRUE(server);
  mp.server = std::move(*server);
  mp.host_note = "hosting";
  auto channel = net::bounded_channel<sim::Result<net::Client>>(1);
  std::optional<net::Sender<sim::Result<net::Client>>> tx(std::move(channel.first));
  mp.connecting = Connecting{std::move(channel.second), "Connecting to x ..."};
  mp.update(0.0);
  EXPECT_TRUE(mp.connecting);  // no answer yet
  tx.reset();  // the attempt's thread ended without an answer
  mp.update(0.0);
  EXPECT_FALSE(mp.connecting);
  EXPECT_EQ(mp.error, "The connection attempt failed.");
  EXPECT_FALSE(mp.server);
  EXPECT_FALSE(mp.host_note);
}

TEST(Update, HostChangeNoticeOnlyToTheOldHost) {
  Fed f;
  f.feed(lobby(1, {{1, "Anna"}, {2, "Bo"}}));
  EXPECT_TRUE(f.mp.was_host);
  f.feed(lobby(2, {{1, "Anna"}, {2, "Bo"}}));
  EXPECT_EQ(f.mp.notice, "Bo is now the host.");
  f.mp.notice.reset();
  f.feed(lobby(2, {{1, "Anna"}, {2, "Bo"}}));
  EXPECT_FALSE(f.mp.notice);  // not host before either
  f.feed(lobby(1, {{1, "Anna"}, {2, ""}}));
  f.feed(lobby(2, {{1, "Anna"}, {2, ""}}));
  EXPECT_FALSE(f.mp.notice);  // a new host without a name says nothing
}

TEST(Update, ChatLinesAndTheRedeployAnswer) {
  Fed f;
  f.feed(chat(std::nullopt, "server", "Bo joined"));
  f.feed(chat(1, "Anna", "hello"));
  ASSERT_EQ(f.mp.chat.entries.size(), 2u);
  EXPECT_TRUE(f.mp.chat.entries[0].system);
  EXPECT_FALSE(f.mp.chat.entries[0].mine);
  EXPECT_TRUE(f.mp.chat.entries[1].mine);

  // A change of vehicle: the design is accepted, the change asked for, and
  // only the server's answer (not its notice of a newcomer) settles it.
  f.mp.redeploy.open = true;
  f.mp.redeploy.sent = true;
  f.feed(net::ServerMsg{net::ServerMsg::DesignAccepted{"Mk II", {"note"}}});
  EXPECT_EQ(f.mp.verdict, (ServerVerdict{ServerVerdict::Accepted{"Mk II"}}));
  EXPECT_EQ(f.mp.accepted_notes, std::vector<std::string>{"note"});
  EXPECT_TRUE(f.mp.redeploy.waiting);
  const auto sent = f.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].get<net::ClientMsg::Redeploy>());
  f.feed(chat(std::nullopt, "server", "Cy joined"));
  EXPECT_TRUE(f.mp.redeploy.waiting);
  EXPECT_TRUE(f.mp.redeploy.open);
  EXPECT_TRUE(f.mp.feed.entries.empty());
  f.feed(chat(std::nullopt, "server", "Vehicle given up: the new tank comes in a few seconds."));
  EXPECT_FALSE(f.mp.redeploy.waiting);
  EXPECT_FALSE(f.mp.redeploy.open);
  EXPECT_EQ(f.mp.redeploy.status, "Vehicle given up: the new tank comes in a few seconds.");
  EXPECT_TRUE(f.mp.redeploy.status_ok);
  ASSERT_EQ(f.mp.feed.entries.size(), 1u);
  EXPECT_TRUE(f.mp.feed.entries[0].highlight);
  // The answer is the feed's alone: not in the chat beside it, nor later in the lobby's.
  EXPECT_EQ(f.mp.chat.entries.size(), 3u);
  for (const ChatEntry& e : f.mp.chat.entries) EXPECT_FALSE(e.text.starts_with("Vehicle given up")) << e.text;
}

TEST(Update, RefusalsInTheLobbyAndTheChangeTankWindow) {
  Fed f;
  f.mp.redeploy.sent = true;
  f.feed(net::ServerMsg{net::ServerMsg::DesignRefused{"too heavy"}});
  EXPECT_EQ(f.mp.verdict, (ServerVerdict{ServerVerdict::Refused{"too heavy"}}));
  EXPECT_EQ(f.mp.redeploy.status, "The server refused the design: too heavy");
  EXPECT_FALSE(f.mp.redeploy.status_ok);
  f.mp.redeploy.waiting = true;
  f.feed(net::ServerMsg{net::ServerMsg::Refused{"no match is being played"}});
  EXPECT_EQ(f.mp.notice, "No match is being played.");
  EXPECT_EQ(f.mp.redeploy.status, "No match is being played.");
  EXPECT_FALSE(f.mp.redeploy.waiting);
  EXPECT_TRUE(f.mp.feed.entries.empty());  // in the lobby, not the feed
}

TEST(Update, SettingsJudgePicksAgain) {
  Fed f;
  DesignPick p;
  p.judgement = DesignPick::Refused{"broken"};
  p.refusal = "broken";
  f.mp.pick = p;
  f.mp.pick->judgement = DesignPick::Accepted{"x"};  // a stale verdict
  f.feed(lobby(1, {{1, "Anna"}}, 20000));
  ASSERT_TRUE(f.mp.seen_settings);
  EXPECT_EQ(f.mp.seen_settings->budget, 20000u);
  EXPECT_EQ(f.mp.draft_settings, f.mp.seen_settings);
  EXPECT_EQ(*f.mp.pick->refused(), "broken");
  f.mp.draft_settings->budget = 1000;  // an unsent edit stays while the lobby's settings do not change
  f.feed(lobby(1, {{1, "Anna"}}, 20000));
  EXPECT_EQ(f.mp.draft_settings->budget, 1000u);
}

TEST(Update, DisconnectionsAndYouLeft) {
  for (const auto& [reason, shown] : {std::pair<std::string, std::optional<std::string>>{"you left", std::nullopt},
                                      {"You left", "Disconnected: You left."},
                                      {"the connection was lost", "Disconnected: The connection was lost."}}) {
    Fed f;
    f.mp.skirmish = f.mp.showing = true;
    f.mp.chat.add(ChatEntry{"a", "b", 0, false, false});
    f.mp.error = "old";
    (void)f.inbox.send(net::FromServer{net::FromServer::Lost{reason}});
    f.mp.update(0.0);
    EXPECT_FALSE(f.mp.client);
    EXPECT_EQ(f.mp.error, shown) << reason;
    EXPECT_FALSE(f.mp.showing);
    EXPECT_FALSE(f.mp.skirmish);
    EXPECT_TRUE(f.mp.chat.entries.empty());
  }
}

TEST(Update, MatchEndKeepsResultsAndClosesTheChatLine) {
  Fed f;
  f.mp.menu_open = f.mp.scores_shown = f.mp.chat.open = true;
  f.mp.chat.draft = "half a line";
  net::Results r;
  r.summary = "Team 1 wins";
  f.feed(net::ServerMsg{net::ServerMsg::MatchEnd{r}});
  EXPECT_EQ(f.mp.results, r);
  EXPECT_FALSE(f.mp.menu_open || f.mp.scores_shown || f.mp.chat.open);
  EXPECT_TRUE(f.mp.chat.draft.empty());
}

// A match copy with units of these teams, slot i naming its player (none
// for a bot).
void session(Fed& f, std::vector<std::pair<std::uint8_t, std::optional<std::uint32_t>>> units, bool career) {
  f.mp.client->session = std::make_unique<net::Session>();
  net::Session& s = *f.mp.client->session;
  if (career) s.settings.career = net::CareerMatch{"m01"};
  for (const auto& [team, player] : units) {
    sim::Unit u;
    u.team = team;
    s.replica.world.units.push_back(std::move(u));
    net::SlotInfo slot;
    slot.player = player;
    slot.bot = !player;
    s.slots.push_back(slot);
  }
}

TEST(Watching, TeamMatesInCareerMissions) {
  Fed f;
  // Me (1) on team 0; team-mates 2, 3, 4; a bot; an enemy; a burnt-out mate.
  session(f, {{0, 1}, {0, 2}, {0, std::nullopt}, {0, 3}, {1, 5}, {0, 4}, {0, 6}}, true);
  f.mp.client->session->replica.world.units[6].stores.burnt_out = true;
  EXPECT_FALSE(f.mp.out_of_career());
  net::ScoreRow mine;
  mine.player = 1;
  mine.deaths = 1;
  f.mp.client->session->scoreboard.rows.push_back(mine);
  EXPECT_TRUE(f.mp.out_of_career());
  EXPECT_EQ(f.mp.watchable(), (std::vector<std::size_t>{1, 3, 5}));
  EXPECT_EQ(f.mp.watched_unit(), 1u);
  f.mp.watching = 5;
  EXPECT_EQ(f.mp.watched_unit(), 5u);
  f.mp.watching = 6;  // no longer watchable: the first candidate
  EXPECT_EQ(f.mp.watched_unit(), 1u);

  Fed alone;
  session(alone, {{0, 1}, {1, 5}}, true);
  EXPECT_EQ(alone.mp.watched_unit(), 0u);  // my own wreck
  Fed without;
  session(without, {{1, 5}, {1, 6}}, true);
  EXPECT_TRUE(without.mp.out_of_career());
  EXPECT_EQ(without.mp.watched_unit(), 0u);
  Fed ordinary;
  session(ordinary, {{0, 1}}, false);
  EXPECT_FALSE(ordinary.mp.out_of_career());
}

}  // namespace update_test
}  // namespace client
