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

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "client/multiplayer/multiplayer.hpp"
#include "net/client/session.hpp"
#include "net/protocol/client_msg.hpp"
#include "net/wire/hello.hpp"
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

}  // namespace two_games_test
}  // namespace client
