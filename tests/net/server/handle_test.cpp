// The server thread's handling of inbound items, fed by hand without sockets.

#include <arpa/inet.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "net/game/stock.hpp"
#include "net/replay/recorder.hpp"
#include "tests/net/server/server_fixtures.hpp"

namespace net {
namespace {

using namespace testing;

TEST(Admission, WelcomeLobbyJoinedInOrder) {
  Server s = make_server();
  say_hello(s, 1, "  Anna ");
  ASSERT_EQ(s.conns.size(), 1u);
  auto frames = take_frames(s, 0);
  ASSERT_EQ(frames.size(), 3u);
  const Bytes reply = payload_of(frames[0]);
  EXPECT_EQ(std::string(reply.begin() + 13, reply.end()), R"({"you":1,"name":"Anna","server_name":"Tavrosel server"})");
  EXPECT_TRUE(msg_of(frames[1]).get<ServerMsg::Lobby>());
  EXPECT_EQ(chat_texts({msg_of(frames[2])}), std::vector<std::string>{"Anna joined"});
  EXPECT_EQ(msg_of(frames[2]).get<ServerMsg::Chat>()->line.from, std::nullopt);
  EXPECT_EQ(log_lines(s.config).back(), "127.0.0.1:40000: 'Anna' joined as player 1");
}

std::string refusal_of(Server& s, std::uint64_t conn, std::string name, std::optional<std::string> pw) {
  const std::size_t before = s.conns.size();
  say_hello(s, conn, std::move(name), std::move(pw));
  if (s.conns.size() != before) return "admitted";
  const auto lines = log_lines(s.config);
  const std::string& last = lines.back();
  return last.substr(last.find("refused: ") + 9);
}

TEST(Admission, PasswordNameAndCapacity) {
  ServerConfig c = quiet_config();
  c.password = "Secret";
  c.max_players = 2;
  Server s = make_server(c);
  EXPECT_EQ(refusal_of(s, 1, "Anna", std::nullopt), "this server needs a password");
  EXPECT_EQ(refusal_of(s, 2, "Anna", "secret"), "wrong password");
  EXPECT_EQ(refusal_of(s, 3, "Anna", "Secret "), "wrong password");
  EXPECT_EQ(refusal_of(s, 4, "Anna", "Secret"), "admitted");
  EXPECT_EQ(refusal_of(s, 5, "anna", "Secret"), "the name 'anna' is taken; choose another");
  EXPECT_EQ(refusal_of(s, 6, "Bo", "Secret"), "admitted");
  EXPECT_EQ(refusal_of(s, 7, "Cy", "wrong"), "wrong password");
  EXPECT_EQ(refusal_of(s, 8, "Cy", "Secret"), "the server is full (2 players)");
  // The password is in no line of the log.
  for (const std::string& line : log_lines(s.config)) EXPECT_EQ(line.find("Secret"), std::string::npos) << line;
}

// 127.0.0.2 at a port: another address of this computer's loopback range.
SocketAddr other_loopback(std::uint16_t port) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = htons(port);
  in.sin_addr.s_addr = htonl(0x7f000002u);
  return *SocketAddr::from_raw(&in, sizeof in);
}

TEST(Admission, HostingGameJoinsFirst) {
  ServerConfig c = quiet_config();
  c.host_joins_locally = true;
  c.password = "pw";
  Server s = make_server(c);
  // Before the game's own connection nobody else gets in, not even with the
  // password, and no password try is spent.
  for (int i = 0; i < 7; ++i) say_hello(s, 1, "Eve", "wrong", other_loopback(40001));
  say_hello(s, 2, "Eve", "pw", other_loopback(40001));
  EXPECT_TRUE(s.conns.empty());
  EXPECT_EQ(log_lines(s.config).back(), "127.0.0.2:40001: 'Eve' refused: The host has not joined yet; try again in a moment.");
  say_hello(s, 3, "Host", "pw", peer_addr());
  ASSERT_EQ(s.conns.size(), 1u);
  EXPECT_EQ(s.lobby.host, s.conns[0].player);
  say_hello(s, 4, "Eve", "pw", other_loopback(40002));
  ASSERT_EQ(s.conns.size(), 2u);
  EXPECT_EQ(s.lobby.host, s.conns[0].player);
  // Without the flag the first to come becomes host, from any address.
  Server open = make_server();
  say_hello(open, 1, "Eve", std::nullopt, other_loopback(40003));
  ASSERT_EQ(open.conns.size(), 1u);
  EXPECT_EQ(open.lobby.host, open.conns[0].player);
}

TEST(Admission, NameTakenAnyCaseAndLoggedAsSent) {
  Server s = make_server();
  say_hello(s, 1, "Anna");
  say_hello(s, 2, " anna ");
  EXPECT_EQ(s.conns.size(), 1u);
  EXPECT_EQ(log_lines(s.config).back(), "127.0.0.1:40000: ' anna ' refused: the name 'anna' is taken; choose another");
  say_hello(s, 3, "An\nna\x1b[2J");
  EXPECT_EQ(log_lines(s.config).back(),
            "127.0.0.1:40000: 'An\\nna\\u{1b}[2J' refused: a name cannot contain control characters");
}

TEST(Admission, WrongPasswordsAreThrottledPerAddress) {
  ServerConfig c = quiet_config();
  c.password = "pw";
  c.password_tries = 2;
  c.password_refill_s = 3600;
  Server s = make_server(c);
  EXPECT_EQ(refusal_of(s, 1, "A", "x"), "wrong password");
  EXPECT_EQ(refusal_of(s, 2, "A", "y"), "wrong password");
  EXPECT_EQ(refusal_of(s, 3, "A", "pw"), "too many wrong passwords: wait a minute and try again");
  // Another address is not held up.
  say_hello(s, 4, "A", "pw", resolve("127.0.0.2", 1).value().at(0));
  EXPECT_EQ(s.conns.size(), 1u);
}

TEST(Messages, PingChatAndLobbyRequests) {
  Server s = make_server();
  say_hello(s, 1, "Anna");
  say_hello(s, 2, "Bo");
  (void)take_frames(s, 0);
  (void)take_frames(s, 1);

  message(s, 2, ClientMsg{ClientMsg::Ping{123}});
  EXPECT_TRUE(take_frames(s, 0).empty());
  auto pong = take_msgs(s, 1);
  ASSERT_EQ(pong.size(), 1u);
  EXPECT_EQ(pong[0].get<ServerMsg::Pong>()->number, 123u);

  for (int i = 0; i < 6; ++i) message(s, 1, ClientMsg{ClientMsg::Chat{"line " + std::to_string(i)}});
  EXPECT_EQ(chat_texts(take_msgs(s, 1)).size(), 5u);
  EXPECT_EQ(chat_texts(take_msgs(s, 0)).size(), 5u);

  // Requests that every player sees the answer of have an allowance too.
  for (int i = 0; i < 6; ++i) message(s, 2, ClientMsg{ClientMsg::SetReady{i % 2 == 0}});
  EXPECT_EQ(refusals(take_msgs(s, 1)), std::vector<std::string>{"you are changing things too fast: wait a moment"});

  message(s, 2, ClientMsg{ClientMsg::EndMatch{}});
  message(s, 1, ClientMsg{ClientMsg::EndMatch{}});
  message(s, 1, ClientMsg{ClientMsg::CycleShell{}});
  message(s, 1, ClientMsg{ClientMsg::Controls{}});
  EXPECT_EQ(refusals(take_msgs(s, 1)), std::vector<std::string>{"only the host can end the match"});
  EXPECT_EQ(refusals(take_msgs(s, 0)), (std::vector<std::string>{"no match is being played", "no match is being played"}));

  // Items of connections the server does not know are dropped.
  message(s, 99, ClientMsg{ClientMsg::Ping{1}});
  s.handle(Inbound{Inbound::Gone{"disconnected", 99}});
  EXPECT_EQ(s.conns.size(), 2u);
}

TEST(Messages, DesignResults) {
  Server s = make_server();
  say_hello(s, 1, "Anna");
  (void)take_frames(s, 0);
  s.handle(Inbound{Inbound::Design{std::unexpected(std::string("designs are coming too fast: wait a moment")), 1}});
  auto msgs = take_msgs(s, 0);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].get<ServerMsg::DesignRefused>()->reason, "designs are coming too fast: wait a moment");

  AcceptedDesign d = stock_design();
  d.name = "Hard\nhat";
  s.handle(Inbound{Inbound::Design{d, 1}});
  msgs = take_msgs(s, 0);
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].get<ServerMsg::DesignAccepted>()->name, "Hardhat");
  EXPECT_EQ(s.lobby.members[0].player.design, "Hardhat");
  EXPECT_TRUE(log_lines(s.config).back().starts_with("'Anna' submitted design 'Hardhat' ("));

  // Over the budget: refused, and the lobby keeps the design it had.
  s.lobby.settings.budget = 20000;
  AcceptedDesign dear = stock_design();
  dear.price.items.assign(1, sim::cost::PriceItem{});
  dear.price.items[0].price = 50000;
  s.handle(Inbound{Inbound::Design{dear, 1}});
  msgs = take_msgs(s, 0);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_TRUE(msgs[0].get<ServerMsg::DesignRefused>()->reason.starts_with("the design costs "));
  EXPECT_EQ(s.lobby.members[0].player.design, "Hardhat");
}

TEST(Messages, NewBudgetWithdrawsReadiness) {
  Server s = make_server();
  say_hello(s, 1, "Anna");
  say_hello(s, 2, "Bo");
  AcceptedDesign dear = stock_design();
  dear.name = "Dear";
  dear.price.items.assign(1, sim::cost::PriceItem{});
  dear.price.items[0].price = 50000;
  s.handle(Inbound{Inbound::Design{dear, 2}});
  message(s, 2, ClientMsg{ClientMsg::SetReady{true}});
  (void)take_frames(s, 0);
  (void)take_frames(s, 1);
  MatchSettings m;
  m.budget = 40000;
  message(s, 1, ClientMsg{ClientMsg::SetSettings{m}});
  const auto bo = take_msgs(s, 1);
  ASSERT_FALSE(bo.empty());
  ASSERT_TRUE(bo[0].get<ServerMsg::DesignRefused>());
  EXPECT_TRUE(bo[0].get<ServerMsg::DesignRefused>()->reason.starts_with(
      "the host changed the settings and your design no longer fits: the design costs 50,000 cr"));
  EXPECT_EQ(chat_texts(take_msgs(s, 0)), std::vector<std::string>{"Bo's design no longer fits (Medium (40,000 cr)): not ready"});
  EXPECT_FALSE(s.lobby.member(2)->player.ready);
}

TEST(Messages, HostAwayIsToldOnce) {
  ServerConfig c = quiet_config();
  c.host_away_s = 0.05;
  Server s = make_server(c);
  say_hello(s, 1, "Anna");
  say_hello(s, 2, "Bo");
  (void)take_frames(s, 0);
  // The lobby clock counts from `started`: moving that back is 80 ms gone by.
  s.started -= std::chrono::milliseconds(80);
  s.tick();
  s.tick();
  auto lobbies = [&] {
    std::size_t n = 0;
    for (const ServerMsg& m : take_msgs(s, 0)) n += m.get<ServerMsg::Lobby>() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(lobbies(), 1u);
  std::size_t told = 0;
  for (const std::string& line : log_lines(s.config)) told += line == "the host 'Anna' is away: anyone may take over";
  EXPECT_EQ(told, 1u);
  // The host acts again: one more lobby, nothing logged.
  message(s, 1, ClientMsg{ClientMsg::LobbyActive{}});
  EXPECT_EQ(lobbies(), 1u);
  EXPECT_FALSE(s.host_away_shown);
  // Pings are no activity.
  s.started -= std::chrono::milliseconds(80);
  message(s, 1, ClientMsg{ClientMsg::Ping{1}});
  s.tick();
  EXPECT_TRUE(s.host_away_shown);
  message(s, 2, ClientMsg{ClientMsg::TakeHost{}});
  EXPECT_EQ(s.lobby.host, 2u);
  EXPECT_TRUE(logged(s.config.log_copy, "'Bo' took over as host from 'Anna', who was away"));

  ServerConfig odd = quiet_config();
  odd.host_away_s = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(make_server(odd).lobby.away_limit_s, 30.0);
  odd.host_away_s = -5;
  EXPECT_EQ(make_server(odd).lobby.away_limit_s, 0.0);
}

TEST(Messages, RecordingQuestionInTheLobby) {
  Server s = make_server();
  auto [tx, rx] = bounded_channel<RecordingAnswer>(1);
  s.handle(Inbound{Inbound::Recording{std::move(tx)}});
  auto got = rx.try_recv();
  ASSERT_TRUE(std::holds_alternative<RecordingAnswer>(got));
  EXPECT_FALSE(std::get<RecordingAnswer>(got));
}

TEST(Match, StartJoinLeaveAndAbandon) {
  ServerConfig c = quiet_config();
  c.settings.bots = 2;
  Server s = make_server(c);
  say_hello(s, 1, "Anna");
  message(s, 1, ClientMsg{ClientMsg::Start{}});
  ASSERT_TRUE(s.game);
  EXPECT_TRUE(s.lobby.in_match);
  EXPECT_EQ(s.next_seed, 8u);
  EXPECT_TRUE(logged(s.config.log_copy, "match started: two teams on Crossroads, 1 players, 2 bots (Normal)"));
  (void)take_frames(s, 0);

  // The first tick sends the whole state, whatever `send_every` says.
  s.tick();
  auto msgs = take_msgs(s, 0);
  ASSERT_FALSE(msgs.empty());
  EXPECT_TRUE(msgs.back().get<ServerMsg::MatchStart>());
  EXPECT_TRUE(s.conns[0].synced);

  // A player joining during the match: welcome, lobby, joined, then the whole state.
  say_hello(s, 2, "Bo");
  auto frames = take_frames(s, 1);
  ASSERT_EQ(frames.size(), 3u);
  s.tick();
  msgs = take_msgs(s, 1);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_TRUE(msgs[0].get<ServerMsg::MatchStart>());
  const std::uint64_t bo_unit = *s.game->players.back().unit;

  s.handle(Inbound{Inbound::Gone{"disconnected", 2}});
  EXPECT_EQ(s.game->slots[bo_unit].name, "Bo (left)");
  EXPECT_FALSE(s.game->slots[bo_unit].player);
  EXPECT_TRUE(logged(s.config.log_copy, "'Bo' left: disconnected"));
  ASSERT_FALSE(s.game->outputs.events.empty());
  EXPECT_TRUE(std::holds_alternative<GameEvent::Left>(s.game->outputs.events.back().value));

  s.handle(Inbound{Inbound::Gone{"disconnected", 1}});
  EXPECT_FALSE(s.game);
  EXPECT_FALSE(s.lobby.in_match);
  EXPECT_FALSE(s.lobby.last_results);
  EXPECT_TRUE(logged(s.config.log_copy, "everyone left: match abandoned"));
}

TEST(Match, BotsTakeTheirTeams) {
  struct Case {
    Mode mode;
    std::optional<std::array<std::uint32_t, 2>> split;
    std::uint32_t bots;
    std::vector<std::uint8_t> teams;  // of "Bot 1", "Bot 2", ...
  };
  const Case cases[] = {
      // Without a split each bot joins the side with fewer so far (a free-for-all
      // too, whose match then ignores the teams).
      {Mode::Sandbox, std::nullopt, 3, {1, 1, 0}},
      {Mode::Teams, std::array<std::uint32_t, 2>{2, 1}, 3, {0, 0, 1}},
      {Mode::WaveDefence, std::nullopt, 2, {0, 0}},
  };
  for (const Case& c : cases) {
    ServerConfig cfg = quiet_config();
    cfg.settings.mode = c.mode;
    cfg.settings.bots = c.bots;
    cfg.settings.bot_split = c.split;
    if (c.mode == Mode::FreeForAll) cfg.settings.score_limit = 10;
    Server s = make_server(cfg);
    say_hello(s, 1, "Anna");
    say_hello(s, 2, "Bo");
    s.lobby.members[1].player.team = 0;
    s.lobby.members[1].player.ready = true;
    message(s, 1, ClientMsg{ClientMsg::Start{}});
    ASSERT_TRUE(s.game);
    std::vector<std::uint8_t> teams;
    for (const GamePlayer& p : s.game->players)
      if (p.bot) {
        EXPECT_EQ(p.name, "Bot " + std::to_string(teams.size() + 1));
        teams.push_back(p.team);
      }
    EXPECT_EQ(teams, c.teams) << static_cast<int>(c.mode);
    // Bots take ids after the players'.
    EXPECT_EQ(s.lobby.next_id, 3 + c.bots);
  }
}

TEST(Match, EndByHostAndRedeploy) {
  ServerConfig c = quiet_config();
  c.settings.mode = Mode::Sandbox;
  Server s = make_server(c);
  say_hello(s, 1, "Anna");
  say_hello(s, 2, "Bo");
  message(s, 2, ClientMsg{ClientMsg::SetReady{true}});
  message(s, 1, ClientMsg{ClientMsg::Start{}});
  ASSERT_TRUE(s.game);
  s.tick();
  (void)take_frames(s, 0);
  message(s, 1, ClientMsg{ClientMsg::Redeploy{}});
  auto msgs = take_msgs(s, 0);
  EXPECT_EQ(chat_texts(msgs), std::vector<std::string>{"Your new tank is on the map."});
  EXPECT_TRUE(logged(s.config.log_copy, "'Anna' changed tank"));
  // In a sandbox anyone may end the match; the next tick ends it for everyone.
  message(s, 2, ClientMsg{ClientMsg::EndMatch{}});
  s.tick();
  EXPECT_FALSE(s.game);
  ASSERT_TRUE(s.lobby.last_results);
  EXPECT_EQ(s.lobby.last_results->reason, "ended by the host");
  EXPECT_TRUE(logged(s.config.log_copy, "match over (ended by the host): The sandbox is closed"));
}

TEST(Match, RefusedStartLeavesNoRecording) {
  ServerConfig c = quiet_config();
  const auto dir = std::filesystem::temp_directory_path() / ("tavrosel-server-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  c.record_dir = dir;
  c.settings.mode = Mode::FreeForAll;  // a match one player may start
  Server s = make_server(c);
  say_hello(s, 1, "Anna");
  // A map that the lobby's check would refuse, put there behind its back.
  s.lobby.settings.map = "Nowhere";
  message(s, 1, ClientMsg{ClientMsg::Start{}});
  EXPECT_EQ(refusals(take_msgs(s, 0, true)).back(), "there is no map called 'Nowhere'");
  EXPECT_FALSE(s.game);
  EXPECT_EQ(s.next_seed, 8u);  // the seed is used up all the same
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}

// A routes' thread that the system will not start: the host is told, the
// lobby stays open with no game and no recording, and the next start, with
// room for the thread again, plays.
TEST(Match, AStartWhoseThreadCannotStartIsRefused) {
  ServerConfig c = quiet_config();
  const auto dir = std::filesystem::temp_directory_path() / ("tavrosel-server-thread-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  c.record_dir = dir;
  Server s = make_server(c);
  say_hello(s, 1, "Anna");
  say_hello(s, 2, "Bo");
  message(s, 2, ClientMsg{ClientMsg::SetReady{true}});
  (void)take_frames(s, 0);
  (void)take_frames(s, 1);
  s.start_thread = [](std::string, std::function<void()>) -> NamedThread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  ::testing::internal::CaptureStderr();
  message(s, 1, ClientMsg{ClientMsg::Start{}});
  const std::string said = ::testing::internal::GetCapturedStderr();
  const std::string why = std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)).what();
  EXPECT_EQ(said, "could not start a thread for the match: " + why + "\n");
  EXPECT_EQ(refusals(take_msgs(s, 0)), std::vector<std::string>{"the match could not start: " + why});
  EXPECT_TRUE(take_msgs(s, 1).empty());
  EXPECT_FALSE(s.game);
  EXPECT_FALSE(s.lobby.in_match);
  EXPECT_FALSE(s.routes_pending());
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  const auto started = [&] {
    const auto lines = log_lines(s.config);
    return std::ranges::count_if(lines, [](const std::string& l) { return l.starts_with("match started: "); });
  };
  EXPECT_EQ(started(), 0);

  s.start_thread = spawn;
  message(s, 1, ClientMsg{ClientMsg::Start{}});
  ASSERT_TRUE(s.game);
  EXPECT_TRUE(s.lobby.in_match);
  EXPECT_EQ(started(), 1);
  std::filesystem::remove_all(dir);
}

// Fails every write: a disk that filled up during the match.
class FullDisk final : public Output {
 public:
  IoResult<void> write_all(std::span<const std::uint8_t>) override {
    return std::unexpected(IoError{IoKind::Other, "No space left on device"});
  }
};

// The results every player gets say why a match has no whole recording:
// a server that keeps none, a folder the disk would not make, a file whose
// writing stopped part way; a match recorded whole says nothing. A start
// the disk refused leaves no earlier match's file to be offered as this
// one's.
TEST(Match, TheResultsSayWhyAMatchWasNotRecorded) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("tavrosel-unrecorded-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  {
    std::ofstream blocker(root / "a-file");
  }
  const fs::path good = root / "replays";
  const fs::path refused = root / "a-file" / "replays";  // a folder inside a file
  enum class Disk { Fine, Full };
  struct Case {
    const char* what;
    std::optional<fs::path> dir;
    Disk disk;
    std::string said;  // the results' phrase, up to the system's own words
  };
  const Case cases[] = {
      {"recorded whole", good, Disk::Fine, ""},
      {"refused folder", refused, Disk::Fine, "not recorded: the disk refused " + refused.string() + " ("},
      {"no folder", std::nullopt, Disk::Fine, "not recorded: this server keeps no recordings"},
      {"full disk", good, Disk::Full, "recorded only in part: the disk refused " + (good / "full.tvr").string() +
                                          " (No space left on device)"},
  };
  ServerConfig c = quiet_config();
  c.settings.mode = Mode::Sandbox;
  Server s = make_server(c);
  say_hello(s, 1, "Anna");
  (void)take_msgs(s, 0, true);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    s.config.record_dir = k.dir;
    message(s, 1, ClientMsg{ClientMsg::Start{}});
    ASSERT_TRUE(s.game);
    if (k.disk == Disk::Full)
      s.game->recorder = std::make_unique<replay::Recorder>(
          replay::Recorder::over(std::make_unique<FullDisk>(), "Tavrosel server", good / "full.tvr"));
    const std::optional<fs::path> slot = **s.last_recording->lock();
    EXPECT_EQ(slot.has_value(), k.dir == good);
    for (int i = 0; i < 70; ++i) s.tick();  // a check line, which the full disk refuses
    message(s, 1, ClientMsg{ClientMsg::EndMatch{}});
    s.tick();
    ASSERT_FALSE(s.game);
    std::optional<Results> sent;
    for (const ServerMsg& m : take_msgs(s, 0))
      if (const auto* end = m.get<ServerMsg::MatchEnd>()) sent = end->results;
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent, s.lobby.last_results);
    if (k.said.empty()) {
      EXPECT_EQ(sent->not_recorded, std::nullopt);
    } else {
      ASSERT_TRUE(sent->not_recorded);
      EXPECT_TRUE(sent->not_recorded->starts_with(k.said)) << *sent->not_recorded;
    }
  }
  fs::remove_all(root);
}

TEST(Loop, PlayerWhoNeverReadsIsDropped) {
  ServerConfig c = quiet_config();
  c.send_every = 1;
  Server s = make_server(c);
  say_hello(s, 1, "Anna");
  say_hello(s, 2, "Stuck");
  message(s, 2, ClientMsg{ClientMsg::SetReady{true}});
  message(s, 1, ClientMsg{ClientMsg::Start{}});
  ASSERT_TRUE(s.game);
  (void)take_frames(s, 0);
  // Anna's frames are taken as they come; nobody takes Stuck's.
  std::size_t anna_ticks = 0;
  for (int i = 0; i < 700 && s.conns.size() == 2; ++i) {
    s.tick();
    for (const ServerMsg& m : take_msgs(s, 0)) anna_ticks += m.get<ServerMsg::Tick>() ? 1 : 0;
  }
  ASSERT_EQ(s.conns.size(), 1u);
  EXPECT_EQ(s.conns[0].name, "Anna");
  EXPECT_TRUE(logged(s.config.log_copy, "'Stuck' left: could not keep up with the server"));
  for (int i = 0; i < 5; ++i) s.tick();
  std::size_t more = 0;
  for (const ServerMsg& m : take_msgs(s, 0)) more += m.get<ServerMsg::Tick>() ? 1 : 0;
  EXPECT_GT(anna_ticks, 590u);
  EXPECT_EQ(more, 5u);

  // Past 16 MiB waiting, whatever the number of frames.
  say_hello(s, 3, "Big");
  s.send_frame(1, std::make_shared<const Bytes>(Bytes(16777216, 0)));
  EXPECT_TRUE(s.conns[1].lagging);
  s.tick();
  EXPECT_EQ(s.conns.size(), 1u);
}

TEST(Loop, WhileRoutesAreBuiltLaggingPlayersAreStillRemoved) {
  ServerConfig c = quiet_config();
  c.settings.mode = Mode::FreeForAll;  // a match one player may start
  Server s = make_server(c);
  say_hello(s, 1, "Anna");
  message(s, 1, ClientMsg{ClientMsg::Start{}});
  ASSERT_TRUE(s.game);
  say_hello(s, 2, "Big");
  s.send_frame(1, std::make_shared<const Bytes>(Bytes(16777216, 0)));
  ASSERT_TRUE(s.conns[1].lagging);
  // Routes that never finish: the match waits, the rest of the tick goes on.
  s.routes_done = std::make_shared<std::atomic<bool>>(false);
  const std::shared_ptr<LogCopy> log = s.config.log_copy;
  auto [tx, rx] = channel<Inbound>();  // tx kept: with no sender left the loop would stop
  auto stop = std::make_shared<std::atomic<bool>>(false);
  std::thread loop([s = std::move(s), rx = std::move(rx), stop]() mutable {
    Server::run(std::move(s), std::move(rx), stop);
  });
  EXPECT_TRUE(wait_logged(log, "'Big' left: could not keep up with the server"));
  stop->store(true);
  loop.join();
}

TEST(Loop, PausedAndStopped) {
  ServerConfig c = quiet_config();
  c.send_every = 3;
  c.settings.mode = Mode::FreeForAll;  // a match one player may start
  Server s = make_server(c);
  say_hello(s, 1, "Anna");
  message(s, 1, ClientMsg{ClientMsg::Start{}});
  s.tick();  // the whole state
  (void)take_frames(s, 0);
  std::vector<std::uint64_t> sent_at;
  for (int i = 0; i < 6; ++i) {
    s.tick();
    for (const ServerMsg& m : take_msgs(s, 0))
      if (m.get<ServerMsg::Tick>()) sent_at.push_back(s.game->world->tick);
  }
  EXPECT_EQ(sent_at, (std::vector<std::uint64_t>{3, 6}));
  s.paused->store(true);
  const std::uint64_t at = s.game->world->tick;
  s.tick();
  message(s, 1, ClientMsg{ClientMsg::Chat{"still here"}});
  EXPECT_EQ(s.game->world->tick, at);
  EXPECT_EQ(chat_texts(take_msgs(s, 0)), std::vector<std::string>{"still here"});

  Receiver<Frame> q = std::move(*s.conns[0].unsent);
  s.stop();
  std::vector<ServerMsg> last;
  while (true) {
    auto got = q.try_recv();
    auto* f = std::get_if<Frame>(&got);
    if (!f) break;
    last.push_back(msg_of(**f));
    EXPECT_EQ((**f)[4], 0);  // never compressed
  }
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].get<ServerMsg::Goodbye>()->reason, "the server is shutting down");
  EXPECT_TRUE(logged(s.config.log_copy, "stopped"));
}

TEST(Loop, TickPeriod) {
  EXPECT_EQ(server::tick_period(1.0).count(), 16666667);
  EXPECT_EQ(server::tick_period(2.0).count(), 8333333);
  EXPECT_EQ(server::tick_period(0.0), server::tick_period(0.01));
  EXPECT_EQ(server::tick_period(-3.0).count(), 1666666667);
  EXPECT_EQ(server::tick_period(5000.0), server::tick_period(1000.0));
}

// Lines about refused and dropped connections: a burst of 20, then one a
// second; the rest counted, and the count told once a second after the
// first of them was left out (at once when the server ends).
TEST(Log, LinesAboutConnectionsAreBoundedAndCounted) {
  using namespace std::chrono_literals;
  struct Step {
    std::chrono::milliseconds at;
    int lines;                            // lines asked for at that instant
    int written;                          // how many of them may be written
    std::optional<std::uint64_t> untold;  // then the count told, if any
    bool ending = false;
  };
  const Step steps[] = {
      {0ms, 20, 20, std::nullopt},
      {10ms, 10, 0, std::nullopt},     // the 21st on are counted from here
      {500ms, 1, 0, std::nullopt},     // half a token back: still none
      {1009ms, 0, 0, std::nullopt},    // not yet a second since 10 ms
      {1010ms, 0, 0, 11u},
      {1020ms, 0, 0, std::nullopt},    // told once
      {1100ms, 2, 1, std::nullopt},    // a token a second comes back
      {1200ms, 0, 0, 1u, true},        // the server ends: told at once
      {61000ms, 21, 20, std::nullopt}, // a quiet minute gives the burst back
  };
  PeerLines p;
  const Clock::time_point t0 = Clock::now();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at.count());
    int written = 0;
    for (int i = 0; i < s.lines; ++i) written += p.take(t0 + s.at) ? 1 : 0;
    EXPECT_EQ(written, s.written);
    EXPECT_EQ(p.untold(t0 + s.at, s.ending), s.untold);
  }
}

TEST(Log, PeerTextsStayOnOneLine) {
  EXPECT_EQ(server::log_text("a\nb\r\tc\\"), "a\\nb\\r\\tc\\\\");
  EXPECT_EQ(server::log_text("\xff"), "\xEF\xBF\xBD");
  EXPECT_EQ(server::log_text(std::string(150, 'x')), std::string(100, 'x') + "\u2026");
}

}  // namespace
}  // namespace net
