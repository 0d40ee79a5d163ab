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
#include "client/platform/fonts.hpp"
#include "client/platform/shell.hpp"
#include "client/platform/spots.hpp"
#include "client/replays/replay_ui.hpp"
#include "client/replays/replays_ui.hpp"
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

// A folder of the test's own, empty.
fs::path fresh_dir(std::string_view name) {
  const fs::path dir = fs::temp_directory_path() / fmt::format("tavrosel-two-games-{}-{}", name, ::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The hosting game's server as `Multiplayer::host` makes it, on the
// loopback address only, in `mode` and without bots.
net::ServerConfig loopback_config(const fs::path& dir, net::Mode mode) {
  net::ServerConfig config = host_config("Host", "pw", dir / "replays", 0);
  config.bind = "127.0.0.1:0";
  config.settings.mode = mode;
  config.settings.bots = 0;
  return config;
}

// `game` connected as `name` to the server at `address`, and the lobby as
// the host's game sees it (the game itself, when it hosts) `players` strong.
bool joins(Game& game, Game& host, const std::string& address, std::string name, std::size_t players) {
  game.mp.connecting = Connecting::start(address, std::move(name), "pw");
  std::vector<Game*> games{&host};
  if (&game != &host) games.push_back(&game);
  return frames_until(games, [&] {
    return game.mp.client && host.mp.client && host.mp.client->lobby.players.size() == players;
  });
}

TEST(TwoGames, SameMatchAndTheHostJoinsFirst) {
  const fs::path dir = fresh_dir("first");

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
  ASSERT_TRUE(joins(host, host, fmt::format("127.0.0.1:{}", port), "Host", 1)) << host.mp.error.value_or("");
  EXPECT_EQ(host.mp.client->lobby.host, host.mp.client->you);

  Game joiner(dir / "joiner.json");
  ASSERT_TRUE(joins(joiner, host, fmt::format("127.0.0.1:{}", port), "Joiner", 2)) << joiner.mp.error.value_or("");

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
  const fs::path dir = fresh_dir("draw");
  net::ServerConfig config = loopback_config(dir, net::Mode::FreeForAll);
  config.settings.time_limit_s = 300;
  auto server = net::spawn_local(config);
  ASSERT_TRUE(server) << server.error();
  const std::string address = fmt::format("127.0.0.1:{}", server->addr.port());

  Game host(dir / "host.json");
  host.mp.server = std::move(*server);
  ASSERT_TRUE(joins(host, host, address, "Host", 1)) << host.mp.error.value_or("");
  Game joiner(dir / "joiner.json");
  ASSERT_TRUE(joins(joiner, host, address, "Joiner", 2)) << joiner.mp.error.value_or("");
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
  const fs::path dir = fresh_dir("give-up");
  net::ServerConfig config = loopback_config(dir, net::Mode::FreeForAll);  // a match the host may start alone
  config.settings.time_limit_s = 600;
  config.speed = 5.0;  // the 20 s before a change of tank, in four
  auto server = net::spawn_local(config);
  ASSERT_TRUE(server) << server.error();
  const std::string address = fmt::format("127.0.0.1:{}", server->addr.port());
  Game host(dir / "host.json");
  host.mp.server = std::move(*server);
  ASSERT_TRUE(joins(host, host, address, "Host", 1)) << host.mp.error.value_or("");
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
  const fs::path dir = fresh_dir("back");
  net::ServerConfig config = loopback_config(dir, net::Mode::FreeForAll);
  config.settings.time_limit_s = 600;
  auto server = net::spawn_local(config);
  ASSERT_TRUE(server) << server.error();
  const std::string address = fmt::format("127.0.0.1:{}", server->addr.port());

  Game host(dir / "host.json");
  host.mp.server = std::move(*server);
  ASSERT_TRUE(joins(host, host, address, "Host", 1)) << host.mp.error.value_or("");
  Game joiner(dir / "joiner.json");
  ASSERT_TRUE(joins(joiner, host, address, "Joiner", 2)) << joiner.mp.error.value_or("");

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
  ASSERT_TRUE(joins(joiner, host, address, "Joiner", 2)) << joiner.mp.error.value_or("");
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

// Every line a player reads of the match's notices: the chat, in the lobby
// and over the match, and the feed of the match.
std::size_t lines_saying(const Multiplayer& mp, std::string_view text) {
  std::size_t n = 0;
  for (const ChatEntry& e : mp.chat.entries)
    if (e.text.find(text) != std::string::npos) ++n;
  for (const KillFeed::Line& l : mp.feed.entries)
    if (l.text.find(text) != std::string::npos) ++n;
  return n;
}

// A host alone in a match of two teams is told at the start button why it
// cannot start, and the server refuses the start with the same reason; a
// second player, put on the other side, lets it start. That player leaves
// during the match and comes back: every join and every leave is one line
// for the host, and the one who came back is told, once and alone, that the
// tank he had went when he left.
TEST(TwoGames, AnEmptySideAJoinAndAComeBackAreEachToldOnce) {
  const fs::path dir = fresh_dir("sides");
  auto server = net::spawn_local(loopback_config(dir, net::Mode::Teams));
  ASSERT_TRUE(server) << server.error();
  const std::string address = fmt::format("127.0.0.1:{}", server->addr.port());

  Game host(dir / "host.json");
  host.mp.server = std::move(*server);
  ASSERT_TRUE(joins(host, host, address, "Host", 1)) << host.mp.error.value_or("");
  const std::string empty = "Nobody is on team 2: a match of two teams needs a player or a bot on each side.";
  EXPECT_EQ(mp::start_blocker(host.mp.client->lobby, host.mp.client->you), std::optional(empty));
  host.mp.client->send(net::ClientMsg{net::ClientMsg::Start{}});
  ASSERT_TRUE(frames_until({&host}, [&] { return host.mp.notice.has_value(); }));
  EXPECT_EQ(host.mp.notice, std::optional(empty));
  EXPECT_FALSE(host.mp.client->session);

  Game joiner(dir / "joiner.json");
  ASSERT_TRUE(joins(joiner, host, address, "Joiner", 2)) << joiner.mp.error.value_or("");
  joiner.mp.client->set_ready(true);
  ASSERT_TRUE(frames_until({&host, &joiner}, [&] {
    const auto& players = host.mp.client->lobby.players;
    return players.size() == 2 && players[1].ready;
  }));
  EXPECT_EQ(host.mp.client->lobby.players[1].team, 1);
  EXPECT_EQ(mp::start_blocker(host.mp.client->lobby, host.mp.client->you), std::nullopt);
  host.mp.client->send(net::ClientMsg{net::ClientMsg::Start{}});
  ASSERT_TRUE(frames_until({&host, &joiner}, [&] { return host.mp.client->session && joiner.mp.client->session; }));
  EXPECT_EQ(lines_saying(host.mp, "Joiner joined"), 1u);

  joiner.mp.leave();
  ASSERT_TRUE(frames_until({&host}, [&] { return lines_saying(host.mp, "Joiner left") > 0; }));
  joiner.mp.connecting = Connecting::start(address, "Joiner", "pw");
  ASSERT_TRUE(frames_until({&host, &joiner}, [&] {
    return joiner.mp.client && joiner.mp.client->session && lines_saying(host.mp, "Joiner joined") >= 2;
  })) << joiner.mp.error.value_or("");
  const std::string_view told = "You left this match earlier and the tank you had was left on the field, knocked out";
  ASSERT_TRUE(frames_until({&host, &joiner}, [&] { return lines_saying(joiner.mp, told) > 0; }));
  // A few more frames: whatever else was on its way has arrived.
  for (int i = 0; i < 50; ++i) {
    host.frame();
    joiner.frame();
  }
  EXPECT_EQ(lines_saying(host.mp, "Joiner left"), 1u);
  EXPECT_EQ(lines_saying(host.mp, "Joiner joined"), 2u);
  EXPECT_EQ(lines_saying(joiner.mp, told), 1u);
  EXPECT_EQ(lines_saying(host.mp, told), 0u);

  joiner.mp.leave();
  host.mp.leave();
  fs::remove_all(dir);
}

// The recording of a match that a third player joined late, played back:
// the Camera and View controls below the vehicle list stand where they
// stood before that player's vehicle came in.
TEST(TwoGames, ALatePlayersVehicleMovesNoReplayControl) {
  const fs::path dir = fresh_dir("late");
  net::ServerConfig config = loopback_config(dir, net::Mode::FreeForAll);
  config.settings.time_limit_s = 600;
  auto server = net::spawn_local(config);
  ASSERT_TRUE(server) << server.error();
  const std::string address = fmt::format("127.0.0.1:{}", server->addr.port());
  Game host(dir / "host.json");
  host.mp.server = std::move(*server);
  ASSERT_TRUE(joins(host, host, address, "Host", 1)) << host.mp.error.value_or("");
  host.mp.client->send(net::ClientMsg{net::ClientMsg::Start{}});
  ASSERT_TRUE(frames_until({&host}, [&] { return host.mp.client->session != nullptr; }));
  const auto units = [&] { return host.mp.client->session->replica.world.units.size(); };
  ASSERT_TRUE(frames_until({&host}, [&] {
    // Late enough that the recording is one worth keeping.
    return units() == 1 && host.mp.client->session->replica.world.time > 3.5;
  }));
  Game late(dir / "late.json");
  late.mp.connecting = Connecting::start(address, "Late", "pw");
  ASSERT_TRUE(frames_until({&host, &late}, [&] { return units() == 2; })) << late.mp.error.value_or("");
  late.mp.leave();
  host.mp.leave();

  std::optional<fs::path> recording;
  for (const fs::directory_entry& e : fs::directory_iterator(dir / "replays"))
    if (e.path().extension() == ".tvr") recording = e.path();
  ASSERT_TRUE(recording);
  replays::ReplaysUi ui;
  ui.show_list(dir / "replays");
  ui.watch(*recording);
  ASSERT_TRUE(ui.playback.has_value());
  Multiplayer mp(remembered::Remembered{}, dir / "viewer.json", true);
  HeadlessShell shell(1360, 820);
  spots::record(true);
  double time = 0;
  const auto frame = [&] {
    shell.pass(time, 1.0f / 60.0f, {}, [&](Shell& sh) { replay_ui::show(sh, ui, mp, fonts::Faces{}); });
    time += 1.0 / 60.0;
  };
  const auto controls_at = [&] {
    frame();
    frame();
    const std::optional<spots::Spot> everything = spots::find("Everything");
    return everything ? std::optional(everything->min.y) : std::nullopt;
  };
  replays::Playback& p = *ui.playback;
  ASSERT_EQ(p.units().size(), 1u);
  const std::optional<float> before = controls_at();
  ASSERT_TRUE(before);
  p.seek_to(p.last_tick);
  ASSERT_TRUE(waiting::wait_until([&] {
    frame();
    return !p.seek;
  }, std::chrono::milliseconds(30000)));
  ASSERT_EQ(p.units().size(), 2u);
  EXPECT_EQ(controls_at(), before);
  spots::record(false);
  fs::remove_all(dir);
}

}  // namespace two_games_test
}  // namespace client
