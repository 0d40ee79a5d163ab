// Real servers on 127.0.0.1, with raw peers for what a game never sends.

#include <gtest/gtest.h>

#include <functional>

#include <fmt/format.h>

#include "net/client/client.hpp"
#include "tests/net/raw_peer.hpp"
#include "tests/net/server/server_fixtures.hpp"

namespace net {
namespace {

using namespace testing;
using namespace std::chrono_literals;

struct Running {
  ServerHandle handle;
  std::shared_ptr<LogCopy> log;
  std::uint16_t port() const { return handle.addr.port(); }
};

Running start(ServerConfig c = quiet_config()) {
  auto log = c.log_copy;
  auto h = spawn_local(std::move(c));
  if (!h) throw std::runtime_error(h.error());
  return Running{std::move(*h), log};
}

RawBytes hello_frame_bytes(std::string_view name) {
  const Bytes f = hello::hello_frame(Hello{std::string(name), std::nullopt});
  return RawBytes(f.begin(), f.end());
}

// The payload of the next frame a raw peer receives.
std::optional<RawBytes> next_payload(RawPeer& p, std::chrono::milliseconds within = 5000ms) {
  RawBytes head = p.receive(4, within);
  if (head.size() < 4) return std::nullopt;
  const std::uint32_t n = (std::uint32_t{head[0]} << 24) | (std::uint32_t{head[1]} << 16) | (std::uint32_t{head[2]} << 8) | head[3];
  RawBytes body = p.receive(n, within);
  if (body.size() < n) return std::nullopt;
  return body;
}

std::uint16_t free_port() {
  auto l = TcpListener::bind("127.0.0.1", 0);
  return l->local_addr()->port();
}

TEST(Spawn, ConfigurationChecks) {
  ServerConfig c = quiet_config();
  c.settings.map = " crossroads ";
  Running r = start(c);
  EXPECT_NE(r.port(), 0);
  EXPECT_EQ(r.handle.last_recording(), std::nullopt);
  auto client = Client::connect(fmt::format("127.0.0.1:{}", r.port()), "Anna", std::nullopt);
  ASSERT_TRUE(client) << client.error();
  for (int i = 0; i < 200 && client->lobby.players.empty(); ++i) {
    (void)client->poll();
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(client->lobby.settings.map, "Crossroads");

  const std::uint16_t port = free_port();
  ServerConfig bad = quiet_config();
  bad.bind = fmt::format("127.0.0.1:{}", port);
  bad.settings.map = "Nowhere";
  EXPECT_EQ(spawn_local(bad).error(), "there is no map called 'Nowhere'");
  EXPECT_TRUE(TcpListener::bind("127.0.0.1", port));  // the port was left free

  bad = quiet_config();
  bad.settings.bot_split = std::array<std::uint32_t, 2>{7, 6};
  EXPECT_EQ(spawn_local(bad).error(), "at most 12 bots");
  bad.settings.bot_split = std::array<std::uint32_t, 2>{6, 6};
  EXPECT_TRUE(spawn_local(bad));
  bad = quiet_config();
  bad.settings.budget = 999;
  EXPECT_EQ(spawn_local(bad).error(), "a budget must be between 1,000 and 10,000,000 cr (or unlimited)");

  bad = quiet_config();
  bad.bind = fmt::format("127.0.0.1:{}", r.port());
  const std::string taken = spawn_local(bad).error();
  EXPECT_TRUE(taken.starts_with(fmt::format("cannot listen on 127.0.0.1:{}: ", r.port()))) << taken;

  // The socket is refused before the rest of the settings.
  bad.settings.bot_split = std::array<std::uint32_t, 2>{7, 6};
  EXPECT_TRUE(spawn_local(bad).error().starts_with("cannot listen on ")) << spawn_local(bad).error();
  bad.settings.map = "Nowhere";
  EXPECT_EQ(spawn_local(bad).error(), "there is no map called 'Nowhere'");

  // The game's own configuration is not put through the host's settings
  // check: limits it would refuse, and a boss design that does not pass,
  // still start a server (the boss design is checked again when the boss comes).
  for (const auto& edit : std::vector<std::function<void(MatchSettings&)>>{
           [](MatchSettings& s) { s.score_limit = 5000; },
           [](MatchSettings& s) { s.dummies = 20; },
           [](MatchSettings& s) { s.waves = 100; },
           [](MatchSettings& s) { s.mode = Mode::FreeForAll, s.time_limit_s = 0, s.score_limit = 0; },
           [](MatchSettings& s) { s.boss_design = "not a design"; },
       }) {
    ServerConfig odd = quiet_config();
    edit(odd.settings);
    auto h = spawn_local(odd);
    EXPECT_TRUE(h) << h.error();
  }

  // A local server says nothing.
  ServerConfig local = ServerConfig::local_config();
  local.log_copy = std::make_shared<LogCopy>();
  {
    auto h = spawn_local(local);
    ASSERT_TRUE(h);
    h->shut_down();
    h->shut_down();
  }
  EXPECT_TRUE((*local.log_copy->lock())->empty());
}

TEST(Hello, RefusalsAndDrops) {
  Running r = start();
  const std::string who = "127.0.0.1:";

  // Another protocol version: the exact refusal, then the end.
  RawPeer v19 = RawPeer::connect_to(r.port());
  v19.send(plain_frame(hello_payload("TAVROSEL", 19, R"({"name":"Anna","password":null})")));
  const Bytes expected = hello::reply_frame(std::string_view(
      "this server runs protocol version 20 (Tavrosel 0.4.0) and your game speaks version 19: everyone needs the same build of the game"));
  EXPECT_EQ(v19.receive(expected.size() + 1), RawBytes(expected.begin(), expected.end()));
  EXPECT_TRUE(v19.sees_end());

  // Too short to be a hello of this game: no reply at all.
  RawPeer short_one = RawPeer::connect_to(r.port());
  short_one.send(plain_frame("TAVROSEL\0\0\0"));
  EXPECT_TRUE(short_one.receive(1).empty());

  // A frame over the hello's limit.
  RawPeer big = RawPeer::connect_to(r.port());
  big.send(frame_bytes(16386, 0));
  EXPECT_TRUE(big.receive(1).empty());
  bool found = false;
  for (int i = 0; i < 500 && !found; ++i) {
    auto l = r.log->lock();
    for (const std::string& line : **l)
      found = found || (line.find(": no proper hello (frame of 16386 bytes is over the limit of 16384), dropped") !=
                            std::string::npos &&
                        line.find(" 127.0.0.1:") != std::string::npos);
    if (!found) std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(found);
}

TEST(Hello, TricklingPeerMeetsTheDeadline) {
  ServerConfig c = quiet_config();
  c.hello_limit = 600ms;
  Running r = start(c);
  RawPeer slow = RawPeer::connect_to(r.port());
  const auto began = std::chrono::steady_clock::now();
  const RawBytes hello = hello_frame_bytes("Anna");
  // Every byte comes well within any read's time-out, but the whole never does.
  for (std::size_t i = 0; i < hello.size() && !slow.sees_end(0ms); ++i) {
    try {
      slow.send(RawBytes{hello[i]});
    } catch (const std::exception&) {
      break;
    }
    std::this_thread::sleep_for(150ms);
  }
  EXPECT_TRUE(slow.sees_end());
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_LT(took, 3s);
  EXPECT_GE(took, 500ms);
}

TEST(Hello, WaitingConnectionsAreCapped) {
  ServerConfig c = quiet_config();
  c.max_waiting_per_address = 1000;
  Running r = start(c);
  std::vector<RawPeer> waiting;
  for (int i = 0; i < 64; ++i) waiting.push_back(RawPeer::connect_to(r.port()));
  // Let the accept thread take all 64 before the 65th comes.
  std::this_thread::sleep_for(300ms);
  RawPeer extra = RawPeer::connect_to(r.port());
  EXPECT_TRUE(extra.sees_end());
  bool found = false;
  for (int i = 0; i < 200 && !found; ++i) {
    auto l = r.log->lock();
    for (const std::string& line : **l) found = found || line.ends_with(": too many connections waiting, refused");
    if (!found) std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(found);
  EXPECT_FALSE(waiting[63].sees_end(50ms));

  ServerConfig per = quiet_config();
  per.max_waiting_per_address = 2;
  Running q = start(per);
  RawPeer a = RawPeer::connect_to(q.port()), b = RawPeer::connect_to(q.port());
  std::this_thread::sleep_for(100ms);
  RawPeer third = RawPeer::connect_to(q.port());
  EXPECT_TRUE(third.sees_end());
}

// A raw peer admitted as a player: its hello, then the welcome read.
RawPeer admitted(std::uint16_t port, std::string_view name) {
  RawPeer p = RawPeer::connect_to(port);
  p.send(hello_frame_bytes(name));
  auto welcome = next_payload(p);
  if (!welcome || (*welcome)[0] != 0 || (*welcome)[13] != 0) throw std::runtime_error("not welcomed");
  return p;
}

TEST(Connection, SilenceDesignsAndGoodbye) {
  ServerConfig c = quiet_config();
  c.read_timeout = 700ms;
  Running r = start(c);
  RawPeer quiet = admitted(r.port(), "Quiet");
  EXPECT_TRUE(wait_logged(r.log, "'Quiet' left: silent for too long", 3s));

  // Designs: five at once are checked, the sixth refused; one a second later is checked.
  ServerConfig d = quiet_config();
  Running s = start(d);
  auto client = Client::connect(fmt::format("127.0.0.1:{}", s.port()), "Anna", std::nullopt);
  ASSERT_TRUE(client);
  for (int i = 0; i < 6; ++i) client->send(ClientMsg{ClientMsg::SubmitDesign{"not a design"}});
  std::vector<std::string> reasons;
  for (int i = 0; i < 1000 && reasons.size() < 6; ++i) {
    for (const Event& e : client->poll())
      if (const auto* rd = e.get<Event::DesignRefused>()) reasons.push_back(rd->reason);
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(reasons.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_NE(reasons[i], "designs are coming too fast: wait a moment");
  EXPECT_EQ(reasons[5], "designs are coming too fast: wait a moment");
  std::this_thread::sleep_for(1100ms);
  client->send(ClientMsg{ClientMsg::SubmitDesign{"not a design"}});
  std::optional<std::string> seventh;
  for (int i = 0; i < 1000 && !seventh; ++i) {
    for (const Event& e : client->poll())
      if (const auto* rd = e.get<Event::DesignRefused>()) seventh = rd->reason;
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(seventh);
  EXPECT_NE(*seventh, "designs are coming too fast: wait a moment");

  // Shutting down: every player gets the goodbye, uncompressed.
  RawPeer p = admitted(s.port(), "Bo");
  s.handle.shut_down();
  std::optional<RawBytes> last;
  while (auto f = next_payload(p, 2000ms)) last = f;
  ASSERT_TRUE(last);
  EXPECT_EQ((*last)[0], 0);
  EXPECT_EQ(std::string(last->begin() + 1, last->end()), R"({"Goodbye":{"reason":"the server is shutting down"}})");
  EXPECT_TRUE(wait_logged(s.log, "stopped"));
}

}  // namespace
}  // namespace net
