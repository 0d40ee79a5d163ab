// Two games on this computer, one hosting and one joining with the
// password, each through its own multiplayer state and its own connection
// (what two game processes do), see the same match: the world checksums
// of every tick both saw agree, and they saw ticks in every second. A third
// peer, its socket bound to 127.0.0.2, that comes before the host's own
// join is refused and disconnected, and joins as a player afterwards.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "client/multiplayer/multiplayer.hpp"
#include "client/multiplayer/screens.hpp"
#include "net/admission/admission.hpp"
#include "net/client/session.hpp"
#include "net/protocol/client_msg.hpp"
#include "net/wire/hello.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "sim/state/checksums.hpp"
#include "tests/net/raw_peer.hpp"
#include "tests/wait_until.hpp"

namespace client {
namespace two_games_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A raw connection from 127.0.0.2 to the port on 127.0.0.1.
net::testing::RawPeer connect_from_other_address(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  net::testing::RawPeer peer(fd);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl(0x7f000002u);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) throw std::runtime_error("bind to 127.0.0.2 failed");
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) throw std::runtime_error("connect failed");
  return peer;
}

// Sends the hello and reads the server's reply: the welcome or the refusal.
sim::Result<net::Welcome> hello(net::testing::RawPeer& peer, std::string name, std::string password) {
  const net::Bytes frame = net::hello::hello_frame(net::Hello{std::move(name), std::move(password)});
  peer.send(net::testing::RawBytes(frame.begin(), frame.end()));
  const auto head = peer.receive(4);
  if (head.size() != 4) return std::unexpected(std::string("no reply"));
  const std::uint32_t length = (std::uint32_t{head[0]} << 24) | (std::uint32_t{head[1]} << 16) |
                               (std::uint32_t{head[2]} << 8) | std::uint32_t{head[3]};
  const auto body = peer.receive(length);
  if (body.size() != length || body.empty()) return std::unexpected(std::string("short reply"));
  return net::hello::parse_reply(std::span(body).subspan(1));
}

struct Game {
  Multiplayer mp;
  std::map<std::uint64_t, std::uint64_t> checksums;  // world tick -> world checksum, as seen
  explicit Game(const fs::path& settings) : mp(remembered::Remembered{}, settings, true) {}
  void frame() {
    mp.update(0.005);
    if (mp.client && mp.client->session) {
      const sim::World& w = mp.client->session->replica.world;
      checksums.emplace(w.tick, sim::state::world_checksums(w).world);
    }
  }
};

template <class F>
bool frames_until(std::vector<Game*> games, F done, std::chrono::seconds limit = std::chrono::seconds(15)) {
  return waiting::wait_until([&] {
    if (done()) return true;
    for (Game* g : games) g->frame();
    return done();
  }, std::chrono::duration_cast<std::chrono::milliseconds>(limit));
}

TEST(TwoGames, SameMatchAndTheHostJoinsFirst) {
  const fs::path dir = fs::temp_directory_path() / fmt::format("tavrosel-two-games-{}", ::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);

  // The hosting game's server, as `Multiplayer::host` makes it, on the
  // loopback address only.
  net::ServerConfig config = host_config("Host", "pw", dir / "replays", 0);
  config.bind = "127.0.0.1:0";
  config.settings.bots = 2;
  config.seed = 99;
  auto server = net::spawn_local(config);
  ASSERT_TRUE(server) << server.error();
  const std::uint16_t port = server->addr.port();

  // Before the host: refused with the sentence, and the connection closed.
  auto early = connect_from_other_address(port);
  auto refused = hello(early, "Third", "pw");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "The host has not joined yet; try again in a moment.");
  EXPECT_TRUE(early.sees_end());

  Game host(dir / "host.json");
  host.mp.server = std::move(*server);
  host.mp.connecting = Connecting::start(fmt::format("127.0.0.1:{}", port), "Host", "pw");
  ASSERT_TRUE(frames_until({&host}, [&] { return host.mp.client && !host.mp.client->lobby.players.empty(); }))
      << host.mp.error.value_or("");
  EXPECT_EQ(host.mp.client->lobby.host, host.mp.client->you);

  Game joiner(dir / "joiner.json");
  joiner.mp.connecting = Connecting::start(fmt::format("127.0.0.1:{}", port), "Joiner", "pw");
  ASSERT_TRUE(frames_until({&host, &joiner}, [&] { return joiner.mp.client && host.mp.client->lobby.players.size() == 2; }))
      << joiner.mp.error.value_or("");

  // Now the third gets in, as a player and not as host.
  auto later = connect_from_other_address(port);
  auto welcome = hello(later, "Third", "pw");
  ASSERT_TRUE(welcome) << welcome.error();
  EXPECT_NE(welcome->you, host.mp.client->you);
  ASSERT_TRUE(frames_until({&host, &joiner}, [&] { return host.mp.client->lobby.players.size() == 3; }));
  EXPECT_EQ(host.mp.client->lobby.host, host.mp.client->you);
  later.close();
  ASSERT_TRUE(frames_until({&host, &joiner}, [&] { return host.mp.client->lobby.players.size() == 2; }));

  joiner.mp.client->set_ready(true);
  ASSERT_TRUE(frames_until({&host, &joiner}, [&] {
    const auto& players = host.mp.client->lobby.players;
    return players.size() == 2 && players[1].ready;
  }));
  EXPECT_EQ(mp::start_blocker(host.mp.client->lobby, host.mp.client->you), std::nullopt);
  host.mp.client->send(net::ClientMsg{net::ClientMsg::Start{}});

  // Each game notes the world at the tick its frame ends on, so the two
  // meet only at some ticks; a busy machine makes the frames long and the
  // meetings rare, so the match runs until enough of them, over several
  // seconds of play, have been compared.
  constexpr std::size_t wanted = 40;
  constexpr std::size_t wanted_seconds = 4;
  struct Compared {
    std::size_t common = 0;
    std::set<std::uint64_t> seconds;
  };
  const auto compare = [&](bool check) {
    Compared c;
    for (const auto& [tick, sum] : host.checksums) {
      auto other = joiner.checksums.find(tick);
      if (other == joiner.checksums.end()) continue;
      ++c.common;
      if (check) {
        EXPECT_EQ(sum, other->second) << "tick " << tick;
      }
      c.seconds.insert(tick / 60);
    }
    return c;
  };
  ASSERT_TRUE(frames_until(
      {&host, &joiner},
      [&] {
        const Compared c = compare(false);
        return c.common >= wanted && c.seconds.size() >= wanted_seconds;
      },
      std::chrono::seconds(90)))
      << host.mp.error.value_or("") << joiner.mp.error.value_or("") << " ticks compared: " << compare(false).common;
  compare(true);

  joiner.mp.leave();
  host.mp.leave();
  EXPECT_FALSE(host.mp.server);
  fs::remove_all(dir);
}

// A free-for-all of two players that the host ends before anyone scored:
// the two share the lead, and each game's results window tells its player
// a draw, neither "You won!"; the match's own summary says so too.
TEST(TwoGames, AFreeForAllTheHostEndsUndecidedIsADrawForBoth) {
  const fs::path dir = fs::temp_directory_path() / fmt::format("tavrosel-two-games-draw-{}", ::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  net::ServerConfig config = host_config("Host", "pw", dir / "replays", 0);
  config.bind = "127.0.0.1:0";
  config.settings.mode = net::Mode::FreeForAll;
  config.settings.bots = 0;
  config.settings.time_limit_s = 300;
  auto server = net::spawn_local(config);
  ASSERT_TRUE(server) << server.error();
  const std::uint16_t port = server->addr.port();

  Game host(dir / "host.json");
  host.mp.server = std::move(*server);
  host.mp.connecting = Connecting::start(fmt::format("127.0.0.1:{}", port), "Host", "pw");
  ASSERT_TRUE(frames_until({&host}, [&] { return host.mp.client && !host.mp.client->lobby.players.empty(); }))
      << host.mp.error.value_or("");
  Game joiner(dir / "joiner.json");
  joiner.mp.connecting = Connecting::start(fmt::format("127.0.0.1:{}", port), "Joiner", "pw");
  ASSERT_TRUE(frames_until({&host, &joiner}, [&] { return joiner.mp.client && host.mp.client->lobby.players.size() == 2; }))
      << joiner.mp.error.value_or("");
  joiner.mp.client->set_ready(true);
  ASSERT_TRUE(frames_until({&host, &joiner}, [&] {
    const auto& players = host.mp.client->lobby.players;
    return players.size() == 2 && players[1].ready;
  }));
  host.mp.client->send(net::ClientMsg{net::ClientMsg::Start{}});
  ASSERT_TRUE(frames_until({&host, &joiner}, [&] { return host.mp.client->session && joiner.mp.client->session; }));
  host.mp.client->send(net::ClientMsg{net::ClientMsg::EndMatch{}});
  ASSERT_TRUE(frames_until({&host, &joiner}, [&] { return host.mp.results && joiner.mp.results; }));

  for (Game* g : {&host, &joiner}) {
    SCOPED_TRACE(g == &host ? "host" : "joiner");
    const net::Results& r = *g->mp.results;
    EXPECT_EQ(r.reason, "ended by the host");
    EXPECT_EQ(r.winners.size(), 2u);  // both lead with no kill
    EXPECT_TRUE(r.summary.starts_with("A draw between")) << r.summary;
    EXPECT_EQ(screens::standing(r, g->mp.client->you), screens::Standing::Drew);
    const std::optional<screens::Line> line = screens::standing_line(r, g->mp.client->you);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, "A draw: you share the lead");
    EXPECT_EQ(line->colour, screens::amber);
  }
  joiner.mp.leave();
  host.mp.leave();
  fs::remove_all(dir);
}

// A vehicle given up through a change of tank: the server's answer is told
// once, in the feed, never in the chat; it goes when the new vehicle comes,
// and nothing of it is left in the lobby's chat after the match.
TEST(TwoGames, TheGiveUpNoticeIsShownOnceAndGoesWithTheNewVehicle) {
  const fs::path dir = fs::temp_directory_path() / fmt::format("tavrosel-two-games-give-up-{}", ::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  net::ServerConfig config = host_config("Host", "pw", dir / "replays", 0);
  config.bind = "127.0.0.1:0";
  config.settings.mode = net::Mode::Teams;
  config.settings.bots = 0;
  config.settings.time_limit_s = 600;
  config.speed = 5.0;  // the 20 s before a change of tank, in four
  auto server = net::spawn_local(config);
  ASSERT_TRUE(server) << server.error();
  Game host(dir / "host.json");
  host.mp.server = std::move(*server);
  host.mp.connecting = Connecting::start(fmt::format("127.0.0.1:{}", host.mp.server->addr.port()), "Host", "pw");
  ASSERT_TRUE(frames_until({&host}, [&] { return host.mp.client && !host.mp.client->lobby.players.empty(); }))
      << host.mp.error.value_or("");
  host.mp.client->send(net::ClientMsg{net::ClientMsg::Start{}});
  ASSERT_TRUE(frames_until({&host}, [&] { return host.mp.client->session != nullptr; }));
  const auto given_up = [](std::string_view text) { return text.starts_with("Vehicle given up"); };
  const auto in_feed = [&] {
    return std::count_if(host.mp.feed.entries.begin(), host.mp.feed.entries.end(),
                         [&](const KillFeed::Line& l) { return given_up(l.text); });
  };
  const auto in_chat = [&] {
    return std::count_if(host.mp.chat.entries.begin(), host.mp.chat.entries.end(),
                         [&](const ChatEntry& e) { return given_up(e.text); });
  };
  // Past the 20 s of match time a vehicle must fight before it is changed.
  ASSERT_TRUE(frames_until({&host}, [&] { return host.mp.client->session->replica.world.time > 21.0; }, std::chrono::seconds(30)));
  host.mp.redeploy.waiting = true;  // as the change-tank window leaves it once the design is accepted
  host.mp.client->send(net::ClientMsg{net::ClientMsg::Redeploy{}});
  ASSERT_TRUE(frames_until({&host}, [&] { return in_feed() > 0; }));
  EXPECT_EQ(in_feed(), 1);
  EXPECT_EQ(in_chat(), 0);
  ASSERT_TRUE(host.mp.redeploy.status);
  EXPECT_TRUE(given_up(*host.mp.redeploy.status));
  // The new vehicle comes: the notice of its coming goes.
  ASSERT_TRUE(frames_until({&host}, [&] {
    const auto& rows = host.mp.client->session->scoreboard.rows;
    return !rows.empty() && rows[0].deaths == 1 && !rows[0].respawn_at;
  }));
  frames_until({&host}, [&] { return in_feed() == 0; }, std::chrono::seconds(2));
  EXPECT_EQ(in_feed(), 0);
  EXPECT_FALSE(host.mp.redeploy.status);
  host.mp.client->send(net::ClientMsg{net::ClientMsg::EndMatch{}});
  ASSERT_TRUE(frames_until({&host}, [&] { return host.mp.results.has_value(); }));
  EXPECT_EQ(in_chat(), 0);
  host.mp.leave();
  fs::remove_all(dir);
}

// A joiner who picked a design of his own, left mid-match and joined again
// drives that design again: the pick outlives the connection, and the
// server gives the returning player his last stint's vehicle rather than
// the stock one it offers a newcomer.
TEST(TwoGames, APlayerWhoComesBackMidMatchDrivesTheDesignHePicked) {
  const fs::path dir = fs::temp_directory_path() / fmt::format("tavrosel-two-games-back-{}", ::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  net::ServerConfig config = host_config("Host", "pw", dir / "replays", 0);
  config.bind = "127.0.0.1:0";
  config.settings.mode = net::Mode::FreeForAll;
  config.settings.bots = 0;
  config.settings.time_limit_s = 600;
  auto server = net::spawn_local(config);
  ASSERT_TRUE(server) << server.error();
  const std::string address = fmt::format("127.0.0.1:{}", server->addr.port());

  Game host(dir / "host.json");
  host.mp.server = std::move(*server);
  host.mp.connecting = Connecting::start(address, "Host", "pw");
  ASSERT_TRUE(frames_until({&host}, [&] { return host.mp.client && !host.mp.client->lobby.players.empty(); }))
      << host.mp.error.value_or("");
  Game joiner(dir / "joiner.json");
  joiner.mp.connecting = Connecting::start(address, "Joiner", "pw");
  ASSERT_TRUE(frames_until({&host, &joiner}, [&] { return joiner.mp.client && host.mp.client->lobby.players.size() == 2; }))
      << joiner.mp.error.value_or("");

  // The joiner's own pick: the light tank, not the server's stock design.
  screens::choose_pick(joiner.mp, DesignPick::make(std::string("Light"), sim::samples::light_tank().to_json()));
  ASSERT_TRUE(screens::use_pick(joiner.mp));
  ASSERT_TRUE(frames_until({&host, &joiner}, [&] {
    return std::holds_alternative<ServerVerdict::Accepted>(joiner.mp.verdict.value);
  }));
  joiner.mp.client->set_ready(true);
  ASSERT_TRUE(frames_until({&host, &joiner}, [&] {
    const auto& players = host.mp.client->lobby.players;
    return players.size() == 2 && players[1].ready;
  }));
  host.mp.client->send(net::ClientMsg{net::ClientMsg::Start{}});

  // The design text of the joiner's vehicle, as the host's copy of the match has it.
  const auto drives = [&](std::uint32_t who) -> std::optional<std::string> {
    const net::Session* s = host.mp.client->session.get();
    if (!s) return std::nullopt;
    for (const net::SlotInfo& slot : s->slots) {
      if (slot.player != who) continue;
      for (const net::DesignPair& d : s->designs)
        if (d.first == slot.design) return d.second;
    }
    return std::nullopt;
  };
  const std::uint32_t first = joiner.mp.client->you;
  ASSERT_TRUE(frames_until({&host, &joiner}, [&] { return drives(first).has_value(); }));
  const std::string picked = *drives(first);
  EXPECT_EQ(picked, joiner.mp.pick->accepted->json);

  joiner.mp.leave();
  ASSERT_TRUE(frames_until({&host}, [&] { return host.mp.client->lobby.players.size() == 1; }));
  ASSERT_TRUE(joiner.mp.pick.has_value());
  joiner.mp.connecting = Connecting::start(address, "Joiner", "pw");
  ASSERT_TRUE(frames_until({&host, &joiner}, [&] { return joiner.mp.client && host.mp.client->lobby.players.size() == 2; }))
      << joiner.mp.error.value_or("");
  const std::uint32_t second = joiner.mp.client->you;
  ASSERT_NE(second, first);
  ASSERT_TRUE(frames_until({&host, &joiner}, [&] { return drives(second).has_value(); }));
  EXPECT_EQ(*drives(second), picked);
  // The lobby shows the same pick, offered again and accepted.
  ASSERT_TRUE(frames_until({&host, &joiner}, [&] {
    return std::holds_alternative<ServerVerdict::Accepted>(joiner.mp.verdict.value);
  }));
  EXPECT_EQ(joiner.mp.pick->saved_name, std::optional<std::string>("Light"));

  joiner.mp.leave();
  host.mp.leave();
  fs::remove_all(dir);
}

}  // namespace two_games_test
}  // namespace client
