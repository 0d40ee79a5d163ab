// Real servers on 127.0.0.1, with raw peers for what a game never sends.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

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

// A raw peer admitted as a player: its hello, then the welcome read.
RawPeer admitted(std::uint16_t port, std::string_view name) {
  RawPeer p = RawPeer::connect_to(port);
  p.send(hello_frame_bytes(name));
  auto welcome = next_payload(p);
  if (!welcome || (*welcome)[0] != 0 || (*welcome)[13] != 0) throw std::runtime_error("not welcomed");
  return p;
}

// The address a raw peer's lines start with in the server log.
std::string who(const RawPeer& p, std::string_view ip = "127.0.0.1") { return fmt::format("{}:{}", ip, p.local_port()); }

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
  EXPECT_TRUE(wait_until([&] {
    (void)client->poll();
    return !client->lobby.players.empty();
  }));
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
  EXPECT_TRUE(wait_logged(r.log, fmt::format("{}: no proper hello (frame of 16386 bytes is over the limit of 16384), dropped",
                                             who(big))));
}

TEST(Hello, TricklingPeerMeetsTheDeadline) {
  ServerConfig c = quiet_config();
  c.hello_limit = 600ms;
  Running r = start(c);
  RawPeer slow = RawPeer::connect_to(r.port());
  const auto began = std::chrono::steady_clock::now();
  const RawBytes hello = hello_frame_bytes("Anna");
  // Every byte comes well within any read's time-out, but the whole never does.
  // A byte whenever 150 ms pass without the end.
  bool ended = false;
  for (std::size_t i = 0; i < hello.size() && !ended; ++i) {
    try {
      slow.send(RawBytes{hello[i]});
    } catch (const std::exception&) {
      break;
    }
    ended = slow.ends_within(150ms);
  }
  EXPECT_TRUE(ended || slow.sees_end());
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_LT(took, 3s);
  EXPECT_GE(took, 500ms);
}

// Waits up to `within` for a log line (without its time of day) that passes the test.
bool wait_line(const std::shared_ptr<LogCopy>& log, const std::function<bool(std::string_view)>& test,
               std::chrono::milliseconds within = 5000ms) {
  return wait_until([&] {
    auto l = log->lock();
    return std::any_of((*l)->begin(), (*l)->end(), [&](const std::string& line) { return line.size() > 9 && test(std::string_view(line).substr(9)); });
  }, within);
}

bool welcomed(RawPeer& p) {
  auto welcome = next_payload(p);
  return welcome && (*welcome)[0] == 0 && (*welcome)[13] == 0;
}

TEST(Hello, FullWaitingTableGivesWayToANewcomer) {
  // Sixteen silent connections from one address fill that address's share:
  // the seventeenth from there, a real player, takes the oldest one's place.
  {
    Running r = start();
    std::vector<RawPeer> silent;
    for (int i = 0; i < 16; ++i) silent.push_back(RawPeer::connect_to(r.port()));
    // Connected after them, so accepted after them.
    RawPeer player = RawPeer::connect_to(r.port());
    player.send(hello_frame_bytes("Anna"));
    EXPECT_TRUE(welcomed(player));
    EXPECT_TRUE(silent[0].sees_end());
    EXPECT_TRUE(wait_logged(r.log, fmt::format("{}: too many connections waiting, dropped for a newer one", who(silent[0]))));
    for (std::size_t i = 1; i < silent.size(); ++i) EXPECT_FALSE(silent[i].sees_end(0ms)) << i;
  }
  // Sixty-four from four addresses fill the whole table: a player from a
  // fifth takes a place of one of those holding the most, all four alike
  // here, so the oldest of all.
  {
    Running r = start();
    std::vector<RawPeer> silent;
    for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"})
      for (int i = 0; i < 16; ++i) silent.push_back(RawPeer::connect_from(r.port(), from));
    RawPeer player = RawPeer::connect_from(r.port(), "127.0.0.6");
    player.send(hello_frame_bytes("Anna"));
    EXPECT_TRUE(welcomed(player));
    EXPECT_TRUE(silent[0].sees_end());
    EXPECT_TRUE(wait_logged(r.log, fmt::format("{}: too many connections waiting, dropped for a newer one",
                                               who(silent[0], "127.0.0.2"))));
    for (std::size_t i = 1; i < silent.size(); ++i) EXPECT_FALSE(silent[i].sees_end(0ms)) << i;
    // A second newcomer from one of the four pushes out the oldest of its own address.
    RawPeer second = RawPeer::connect_from(r.port(), "127.0.0.4");
    second.send(hello_frame_bytes("Bo"));
    EXPECT_TRUE(welcomed(second));
    EXPECT_TRUE(silent[32].sees_end());
    EXPECT_FALSE(silent[1].sees_end(0ms));
  }
  // A small share per address.
  {
    ServerConfig per = quiet_config();
    per.max_waiting_per_address = 2;
    Running q = start(per);
    RawPeer a = RawPeer::connect_to(q.port()), b = RawPeer::connect_to(q.port());
    RawPeer third = RawPeer::connect_to(q.port());
    EXPECT_TRUE(a.sees_end());
    EXPECT_FALSE(b.sees_end(0ms));
    EXPECT_FALSE(third.sees_end(0ms));
  }
  // A table full of addresses holding two each gives no place away: the
  // newcomer is closed without a word, from a new address or one of theirs.
  ServerConfig small = quiet_config();
  small.max_waiting = 4;
  Running q = start(small);
  std::vector<RawPeer> two_each;
  for (const char* from : {"127.0.0.2", "127.0.0.2", "127.0.0.3", "127.0.0.3"})
    two_each.push_back(RawPeer::connect_from(q.port(), from));
  for (const char* from : {"127.0.0.4", "127.0.0.3"}) {
    RawPeer late = RawPeer::connect_from(q.port(), from);
    EXPECT_TRUE(late.sees_end()) << from;
    EXPECT_TRUE(wait_logged(q.log, fmt::format("{}: too many connections waiting, refused", who(late, from))));
  }
  for (RawPeer& p : two_each) EXPECT_FALSE(p.sees_end(0ms));
}

// Silent connections from twenty loopback addresses (127.0.0.2 to
// 127.0.0.21), each address holding up to eight open and opening a new one
// the moment the server drops one: the waiting table stays full and turns
// over as fast as the server can accept. Connects without blocking, so that
// a full backlog holds no flooder up and the flood stops at once.
class Flood {
 public:
  Flood(std::uint16_t port, int addresses, std::size_t per_address) {
    for (int a = 0; a < addresses; ++a)
      threads_.emplace_back([this, port, a, per_address] { run(port, fmt::format("127.0.0.{}", a + 2), per_address); });
  }
  ~Flood() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }
  std::uint64_t opened() const { return opened_.load(); }

 private:
  static int open_from(std::uint16_t port, const std::string& from) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in src{}, dst{};
    src.sin_family = dst.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &src.sin_addr);
    dst.sin_port = htons(port);
    dst.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) < 0 ||
        (::connect(fd, reinterpret_cast<sockaddr*>(&dst), sizeof dst) < 0 && errno != EINPROGRESS)) {
      if (fd >= 0) ::close(fd);
      return -1;
    }
    return fd;
  }
  void run(std::uint16_t port, const std::string& from, std::size_t most) {
    std::vector<pollfd> open;
    while (!stop_) {
      while (open.size() < most) {
        const int fd = open_from(port, from);
        if (fd < 0) break;
        open.push_back(pollfd{fd, POLLIN, 0});
        ++opened_;
      }
      // A silent connection becomes readable only when it ends.
      ::poll(open.data(), open.size(), 2);
      std::erase_if(open, [](const pollfd& p) {
        if (p.revents == 0) return false;
        ::close(p.fd);
        return true;
      });
    }
    for (const pollfd& p : open) ::close(p.fd);
  }
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> opened_{0};
  std::vector<std::thread> threads_;
};

// Entries of a /proc/self listing: the process's descriptors or threads.
std::size_t entries_of(const char* folder) {
  std::error_code ec;
  const auto it = std::filesystem::directory_iterator(folder, ec);
  return ec ? 0 : static_cast<std::size_t>(std::distance(it, std::filesystem::directory_iterator()));
}

TEST(Hello, APlayerGetsInThroughAFloodFromManyAddresses) {
  // The flood's lines would fill the output; the copy keeps them.
  ::testing::internal::CaptureStdout();
  Running r = start();
  const std::size_t threads_before = entries_of("/proc/self/task");
  std::size_t welcomes = 0, most_descriptors = 0, most_threads = 0;
  std::vector<std::string> players;
  std::uint64_t flooded = 0;
  {
    Flood flood(r.port(), 20, 8);
    EXPECT_TRUE(wait_until([&] { return flood.opened() > 2000; }, 10000ms));
    for (int i = 0; i < 10; ++i) {
      RawPeer p = RawPeer::connect_to(r.port());
      players.push_back(who(p));
      // A hello that comes a tenth of a second late, as over a slow network.
      std::this_thread::sleep_for(100ms);
      try {
        p.send(hello_frame_bytes(fmt::format("Player {}", i + 1)));
      } catch (const std::exception&) {
        continue;
      }
      if (welcomed(p)) ++welcomes;
      most_descriptors = std::max(most_descriptors, entries_of("/proc/self/fd"));
      most_threads = std::max(most_threads, entries_of("/proc/self/task"));
    }
    flooded = flood.opened();
  }
  // Once the flood ends, every reader it started ends too.
  EXPECT_TRUE(wait_until([&] { return entries_of("/proc/self/task") <= threads_before; }));
  r.handle.shut_down();
  (void)::testing::internal::GetCapturedStdout();
  // None of the players' connections ever gave way or was refused; one
  // welcome slower than the wait on a machine short of time is let pass.
  EXPECT_GE(welcomes, 9u) << flooded << " flood connections";
  for (const std::string& player : players) {
    EXPECT_FALSE(logged(r.log, fmt::format("{}: too many connections waiting, dropped for a newer one", player)));
    EXPECT_FALSE(logged(r.log, fmt::format("{}: too many connections waiting, refused", player)));
  }
  // What the server holds stays bounded however long the flood lasts: the
  // flood's own 160 descriptors, two for each of the 64 waiting and a few
  // readers not yet gone; the threads likewise.
  EXPECT_LT(most_descriptors, 600u);
  EXPECT_LT(most_threads, 400u);
}

// Fifty connections that are no game's, one after another as fast as they
// go: the log holds a burst of their lines (and then one a second), and
// counts the rest in a line of its own.
TEST(Hello, AFloodOfDroppedConnectionsIsCountedNotLoggedOneByOne) {
  ::testing::internal::CaptureStdout();
  Running r = start();
  constexpr std::size_t flood = 50;
  for (std::size_t i = 0; i < flood; ++i) {
    RawPeer p = RawPeer::connect_to(r.port());
    p.send(plain_frame("GET / HTTP/1.1"));
    EXPECT_TRUE(p.sees_end());
  }
  const auto tally = [&] {
    std::size_t one_by_one = 0, counted = 0;
    auto l = r.log->lock();
    for (const std::string& line : **l) {
      const std::string_view text = std::string_view(line).substr(9);
      if (text.ends_with(": not a Tavrosel client, dropped")) ++one_by_one;
      if (const auto more = text.find(" more connection"); more != std::string_view::npos &&
                                                            text.ends_with(" refused or dropped, not logged one by one"))
        counted += std::stoul(std::string(text.substr(0, more)));
    }
    return std::pair{one_by_one, counted};
  };
  EXPECT_TRUE(wait_until([&] { return tally().first + tally().second == flood; }));
  r.handle.shut_down();
  (void)::testing::internal::GetCapturedStdout();
  const auto [one_by_one, counted] = tally();
  EXPECT_EQ(one_by_one + counted, flood);
  EXPECT_GT(counted, 0u);
}

RawBytes random_bytes(std::uint32_t seed, std::size_t n) {
  std::mt19937 gen(seed);
  RawBytes out(n);
  for (std::uint8_t& b : out) b = static_cast<std::uint8_t>(gen());
  return out;
}

// Peers that break the rules, before and after their hello: each is closed,
// with its own line in the log, and none gets the server to hold more than
// one frame's limit for it.
TEST(Hostile, EachIsClosedWithItsSentence) {
  ServerConfig c = quiet_config();
  c.read_timeout = 600ms;
  Running r = start(c);
  RawBytes noise = random_bytes(93, 64);
  noise[0] = 0x7F;  // a length past any limit, whatever the rest

  struct Case {
    std::string name;  // empty: nothing before it, not even a hello
    RawBytes bytes;
    std::function<bool(std::string_view line, const std::string& who)> line;
  };
  const std::vector<Case> cases{
      {"", noise,
       [](std::string_view l, const std::string& w) {
         return l.starts_with(w + ": no proper hello (frame of ") && l.ends_with(" bytes is over the limit of 16384), dropped");
       }},
      {"", frame_bytes(0xFFFFFFFF, 0),
       [](std::string_view l, const std::string& w) {
         return l == w + ": no proper hello (frame of 4294967295 bytes is over the limit of 16384), dropped";
       }},
      {"Huge", frame_bytes(0xFFFFFFFF, 0),
       [](std::string_view l, const std::string&) { return l == "'Huge' left: frame of 4294967295 bytes is over the limit of 786432"; }},
      {"Garbage", plain_frame("this is no message"),
       [](std::string_view l, const std::string&) { return l.starts_with("'Garbage' left: sent something unreadable ("); }},
      {"Noise", noise,
       [](std::string_view l, const std::string&) { return l.starts_with("'Noise' left: frame of ") && l.ends_with(" bytes is over the limit of 786432"); }},
      // The whole frame's header at the limit, half its payload, then nothing.
      {"Stalled", [] {
         RawBytes b = frame_bytes(786433, 0);
         b.resize(b.size() + 393216, 'x');
         return b;
       }(),
       [](std::string_view l, const std::string&) { return l == "'Stalled' left: silent for too long"; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name.empty() ? "before the hello" : k.name);
    RawPeer p = k.name.empty() ? RawPeer::connect_to(r.port()) : admitted(r.port(), k.name);
    p.send(k.bytes);
    EXPECT_TRUE(p.ends_within(3000ms));
    const std::string w = who(p);
    EXPECT_TRUE(wait_line(r.log, [&](std::string_view l) { return k.line(l, w); }));
  }
}

// A player who never reads: its frames pile up in the sockets and then in
// its queue, which holds at most 600 frames and 16 MiB; when that is full the
// player is removed.
TEST(Hostile, APlayerWhoNeverReadsIsRemoved) {
  ServerConfig c = quiet_config();
  c.speed = 1000.0;  // ticks back to back
  c.send_every = 1;
  // A silent player is removed too, after the read time-out: long enough
  // here that a slow build's 600 ticks fill the queue first.
  c.read_timeout = 120s;
  c.settings.mode = Mode::FreeForAll;  // a match one player may start
  Running r = start(c);
  RawPeer stuck = RawPeer::connect_from(r.port(), "127.0.0.1", 4096);
  stuck.send(hello_frame_bytes("Stuck"));
  const Bytes start_frame = frame::encode_msg(ClientMsg{ClientMsg::Start{}}, false);
  stuck.send(RawBytes(start_frame.begin(), start_frame.end()));
  EXPECT_TRUE(wait_logged(r.log, "'Stuck' left: could not keep up with the server", 110s));
}

// After its hello, a frame that has begun arrives whole within the read
// time-out: a byte now and then does not keep the connection open.
TEST(Hostile, TricklingFrameMeetsTheReadTimeout) {
  ServerConfig c = quiet_config();
  c.read_timeout = 500ms;
  Running r = start(c);
  RawPeer slow = admitted(r.port(), "Trickle");
  slow.send(frame_bytes(101, 0));  // a hundred bytes to come
  const auto began = std::chrono::steady_clock::now();
  bool ended = false;
  // A byte whenever 100 ms pass without the end: each comes well within the
  // time-out, but the hundred never would.
  for (int i = 0; i < 40 && !ended; ++i) {
    ended = slow.ends_within(100ms);
    if (ended) break;
    try {
      slow.send(RawBytes{'x'});
    } catch (const std::exception&) {
      ended = true;
    }
  }
  EXPECT_TRUE(ended);
  EXPECT_LT(std::chrono::steady_clock::now() - began, 3000ms);
  EXPECT_TRUE(wait_logged(r.log, "'Trickle' left: silent for too long"));
}

// The next server message a raw peer receives, whole.
std::optional<ServerMsg> next_msg(RawPeer& p, std::chrono::milliseconds within) {
  RawBytes head = p.receive(4, within);
  if (head.size() < 4) return std::nullopt;
  const std::uint32_t n = (std::uint32_t{head[0]} << 24) | (std::uint32_t{head[1]} << 16) | (std::uint32_t{head[2]} << 8) | head[3];
  RawBytes body = p.receive(n, within);
  if (body.size() < n) return std::nullopt;
  Bytes frame(head.begin(), head.end());
  frame.insert(frame.end(), body.begin(), body.end());
  return msg_of(frame);
}

// Sends a ping and waits for its pong, passing over everything else.
bool answered(RawPeer& p, std::uint64_t number, std::chrono::milliseconds within = 3000ms) {
  const Bytes ping = frame::encode_msg(ClientMsg{ClientMsg::Ping{number}}, false);
  p.send(RawBytes(ping.begin(), ping.end()));
  const auto end = std::chrono::steady_clock::now() + within;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left <= 0ms) return false;
    std::optional<ServerMsg> m = next_msg(p, left);
    if (!m) return false;
    if (const auto* pong = m->get<ServerMsg::Pong>(); pong && pong->number == number) return true;
  }
}

// A server thread held up (a slow step, a terminal that takes no more of
// its log, a machine with every core busy) still has its players' pings
// answered, so that none of them takes it for gone.
TEST(Connection, PingsAreAnsweredWhileTheServerThreadIsHeldUp) {
  Running r = start();
  RawPeer anna = admitted(r.port(), "Anna");
  ASSERT_TRUE(answered(anna, 1));
  RawPeer bo = RawPeer::connect_to(r.port());
  {
    // The server thread stops at its next log line: Bo's admission.
    auto held = r.log->lock();
    bo.send(hello_frame_bytes("Bo"));
    // Held indeed: Bo's welcome, which follows the line, does not come (and
    // meanwhile his hello reaches the server thread).
    EXPECT_TRUE(bo.receive(1, 300ms).empty());
    for (std::uint64_t n = 2; n < 8; ++n) ASSERT_TRUE(answered(anna, n)) << n;
  }
  EXPECT_TRUE(welcomed(bo));
  EXPECT_TRUE(answered(anna, 8));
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
  (void)wait_until([&] {
    for (const Event& e : client->poll())
      if (const auto* rd = e.get<Event::DesignRefused>()) reasons.push_back(rd->reason);
    return reasons.size() >= 6;
  });
  ASSERT_EQ(reasons.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_NE(reasons[i], "designs are coming too fast: wait a moment");
  EXPECT_EQ(reasons[5], "designs are coming too fast: wait a moment");
  // The allowance grows with the reader's own clock: this waits for time itself.
  std::this_thread::sleep_for(1100ms);
  client->send(ClientMsg{ClientMsg::SubmitDesign{"not a design"}});
  std::optional<std::string> seventh;
  (void)wait_until([&] {
    for (const Event& e : client->poll())
      if (const auto* rd = e.get<Event::DesignRefused>()) seventh = rd->reason;
    return seventh.has_value();
  });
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
