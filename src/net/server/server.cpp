/*
 * Checks a configuration, opens the listener and starts the accept thread and the server thread,
 * which meet through one inbound channel and a shared stop flag. `spawn_local` runs these steps in
 * order and undoes them when one fails; the `ServerHandle` it returns keeps the threads and joins
 * them when it is destroyed. The handle asks the running server questions through the same channel
 * or reads slots shared with it. The log is written from several threads, and lines about
 * connections that never became players pass through a shared allowance.
 */
#include "net/server/server.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "net/admission/admission.hpp"
#include "net/game/stock.hpp"
#include "net/lobby/lobby.hpp"
#include "net/ops/ops.hpp"
#include "net/protocol/settings.hpp"
#include "net/replay/recorder.hpp"
#include "net/replay/recording.hpp"
#include "net/server/threads.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/maps/builtin.hpp"
#include "sim/world/world.hpp"

namespace net {

using namespace std::chrono_literals;

ServerConfig ServerConfig::local_config() {
  ServerConfig c;
  // Port 0 lets the system pick a free port, so the real address is known only after binding;
  // `spawn_local` reads it back into the handle.
  c.bind = "127.0.0.1:0";
  c.local = true;
  return c;
}

void Log::line(std::string_view text) const {
  if (quiet) return;
  // Seconds since midnight: 3661 gives 01:01:01. The copy gets the line without its newline.
  const std::uint64_t day = replay::utc_seconds() % 86400;
  std::string l = fmt::format("{:02}:{:02}:{:02} {}", day / 3600, day / 60 % 60, day % 60, text);
  if (copy)
    if (auto lines = copy->lock()) (*lines)->push_back(l);
  l += '\n';
  std::fwrite(l.data(), 1, l.size(), stdout);
  std::fflush(stdout);
}

// An allowance refilled at one token a second up to `burst`. With the 20 tokens spent, a line half
// a second later finds 0.5 and is counted instead; another half second on it finds 1.0 and is
// written. Callers read the clock before they take the lock, so `now` may be earlier than the last
// refill; such a call adds nothing and does not move the refill time back.
bool PeerLines::take(Clock::time_point now) {
  if (refilled_ && now > *refilled_)
    tokens_ = std::min(burst, tokens_ + std::chrono::duration<double>(now - *refilled_).count());
  if (!refilled_ || now > *refilled_) refilled_ = now;
  if (tokens_ >= 1.0) {
    tokens_ -= 1.0;
    return true;
  }
  if (left_out_ == 0) left_out_since_ = now;
  ++left_out_;
  return false;
}

std::optional<std::uint64_t> PeerLines::untold(Clock::time_point now, bool ending) {
  if (left_out_ == 0 || (!ending && now - left_out_since_ < std::chrono::seconds(1))) return std::nullopt;
  // The count is zeroed as it is handed out, so no line is told twice.
  return std::exchange(left_out_, 0);
}

namespace {

std::string untold_line(std::uint64_t n) {
  return fmt::format("{} more connection{} refused or dropped, not logged one by one", n, n == 1 ? "" : "s");
}

}  // namespace

void Log::peer_line(std::string_view text) const {
  if (quiet) return;
  const Clock::time_point now = Clock::now();
  std::optional<std::uint64_t> untold;
  bool write = false;
  if (auto p = peers->lock()) {
    // Asked before `take`, so that the count covers only earlier lines and not this one. Both
    // answers are fetched under the lock and written after it is released, so a slow output does
    // not hold up the other threads.
    untold = (*p)->untold(now);
    write = (*p)->take(now);
  }
  if (untold) line(untold_line(*untold));
  if (write) line(text);
}

void Log::tell_untold(bool ending) const {
  if (quiet) return;
  std::optional<std::uint64_t> untold;
  if (auto p = peers->lock()) untold = (*p)->untold(Clock::now(), ending);
  if (untold) line(untold_line(*untold));
}

namespace server {

// 60 ticks a second at speed 1, which is 16,666,667 ns; speed 2 gives 8,333,333 ns, and the lower
// limit of 0.01 about 1.67 s.
std::chrono::nanoseconds tick_period(double speed) {
  const double s = std::clamp(speed, 0.01, 1000.0);
  return std::chrono::nanoseconds(static_cast<std::int64_t>(std::round(1e9 / 60.0 / s)));
}

}  // namespace server

std::optional<std::string> maps_check(std::string_view name) { return sim::maps::name_of(name); }

// `log` is built from the member `config`, as the parameter `c` has already been moved from. That
// relies on `config` being declared before `log` in the class.
Server::Server(ServerConfig c, Lobby l)
    : config(std::move(c)),
      lobby(std::move(l)),
      started(Clock::now()),
      last_recording(std::make_shared<Guarded<std::optional<std::filesystem::path>>>()),
      paused(std::make_shared<std::atomic<bool>>(false)),
      log{config.local, config.log_copy} {}

namespace {

// Added in 64 bits and capped: 4294967295 + 1 stays at 4294967295. Wrapped round to 0 it would
// pass the bot limit in `make`.
std::uint32_t saturating_sum(std::uint32_t a, std::uint32_t b) {
  const std::uint64_t s = std::uint64_t{a} + b;
  return s > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                       : static_cast<std::uint32_t>(s);
}

}  // namespace

sim::Result<Server> Server::make(ServerConfig config) {
  const std::optional<std::string> map = maps_check(config.settings.map);
  if (!map) return std::unexpected(fmt::format("there is no map called '{}'", config.settings.map));
  // The adjusted copy goes to the lobby, while the server's `config.settings` keeps what the owner
  // wrote, such as the map name before it was looked up.
  MatchSettings settings = config.settings;
  settings.map = *map;
  // A split replaces the plain number of bots, so it is summed before the limit is checked.
  if (settings.bot_split) settings.bots = saturating_sum((*settings.bot_split)[0], (*settings.bot_split)[1]);
  if (settings.bots > lobby::max_bots) return std::unexpected(fmt::format("at most {} bots", lobby::max_bots));
  if (auto budget = check_budget(settings.budget); !budget) return std::unexpected(std::move(budget.error()));
  // A boss design is checked once, here on the owner's thread, rather than
  // on the server thread in the tick the boss comes in. One that does not
  // pass is no reason to refuse the server: the match checks it again when
  // the boss comes, and the roster's battleship comes instead.
  std::optional<AcceptedDesign> boss;
  if (settings.boss_design)
    if (auto checked = server::checked_design(*settings.boss_design)) boss = std::move(*checked);
  // The stock design a player without one drives is admitted now, so that
  // the first player in never waits for it; the others on their first use.
  (void)stock_design();
  Lobby lobby(std::move(settings), config.password, config.max_players);
  // An infinite or NaN limit becomes 30 seconds, a negative one 0.
  lobby.away_limit_s = std::isfinite(config.host_away_s) ? std::max(config.host_away_s, 0.0) : 30.0;
  lobby.boss = std::move(boss);
  std::uint64_t seed = 1;
  if (config.seed) {
    seed = *config.seed;
  } else {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // A clock at or before its epoch gives seed 1; a configured seed is used as it is.
    seed = ns > 0 ? static_cast<std::uint64_t>(ns) : 1;
  }
  Server s(std::move(config), std::move(lobby));
  s.next_seed = seed;
  return s;
}

namespace {

// "host:port" split at the last colon; brackets around an IPv6 host removed.
std::optional<std::pair<std::string, std::uint16_t>> split_bind(std::string_view bind) {
  const auto colon = bind.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = bind.substr(0, colon);
  const std::string_view port = bind.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  unsigned value = 0;
  // At most five digits, so the value cannot overflow while it is built up; "70000" gets through
  // here and fails the range check below. "[::1]:8080" gives "::1" and 8080.
  if (port.empty() || port.size() > 5) return std::nullopt;
  for (char c : port) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 65535) return std::nullopt;
  return std::pair{std::string(host), static_cast<std::uint16_t>(value)};
}

}  // namespace

sim::Result<ServerHandle> spawn_local(ServerConfig config) {
  // The map first, then the socket, then the rest of the settings; the
  // listener closes again on any refusal after it is bound.
  if (!maps_check(config.settings.map))
    return std::unexpected(fmt::format("there is no map called '{}'", config.settings.map));
  auto where = split_bind(config.bind);
  if (!where)
    return std::unexpected(fmt::format("cannot listen on {}: {}", config.bind, "not an address with a port"));
  auto listener = TcpListener::bind(where->first, where->second);
  if (!listener) return std::unexpected(fmt::format("cannot listen on {}: {}", config.bind, listener.error().message));
  auto addr = listener->local_addr();
  if (!addr) return std::unexpected(addr.error().message);
  if (auto nb = listener->set_nonblocking(true); !nb) return std::unexpected(nb.error().message);
  auto server = Server::make(std::move(config));
  if (!server) return std::unexpected(std::move(server.error()));
  // Refers into `server`, so it must not be used once the server has been moved into its thread.
  const ServerConfig& c = server->config;

  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto [inbound_tx, inbound_rx] = channel<Inbound>();
  server->log.line(fmt::format("listening on {}{}", addr->text(), c.password ? " (password set)" : ""));

  server::AcceptSettings accept{c.read_timeout, c.hello_limit, c.max_waiting, c.max_waiting_per_address, server->log};
  auto accept_thread = server::start_accept(std::move(*listener), inbound_tx, stop, std::move(accept));
  if (!accept_thread) return std::unexpected(accept_thread.error().message);

  ServerHandle h;
  h.addr = *addr;
  h.stop = stop;
  h.last_recording_slot = server->last_recording;
  h.paused = server->paused;
  try {
    // A `std::function` needs something copyable. The shared pointers provide that for a lambda
    // that takes over the server and the receiver by move.
    NamedThread t = spawn("tavrosel-server", [server = std::make_shared<Server>(std::move(*server)),
                                              rx = std::make_shared<Receiver<Inbound>>(std::move(inbound_rx)), stop] {
      Server::run(std::move(*server), std::move(*rx), stop);
    });
    h.threads.push_back(std::move(*accept_thread));
    h.threads.push_back(std::move(t));
  } catch (const std::system_error& e) {
    // The accept thread is already running at this point, so it has to be told to stop and joined
    // before the error is returned.
    stop->store(true);
    (void)accept_thread->join();
    return std::unexpected(std::string(e.what()));
  }
  // The handle's own sender keeps the channel connected, so while the handle lives it is the stop
  // flag that ends `run`.
  h.inbound = std::move(inbound_tx);
  return h;
}

ServerHandle::ServerHandle(ServerHandle&&) noexcept = default;

ServerHandle& ServerHandle::operator=(ServerHandle&& o) noexcept {
  if (this != &o) {
    // The threads held so far are stopped and joined before their fields are overwritten. The
    // self-check above keeps an assignment to itself from ending the server.
    shut_down();
    inbound = std::move(o.inbound);
    threads = std::move(o.threads);
    addr = o.addr;
    stop = std::move(o.stop);
    last_recording_slot = std::move(o.last_recording_slot);
    paused = std::move(o.paused);
  }
  return *this;
}

ServerHandle::~ServerHandle() { shut_down(); }

// The flag must be set before the joins, or they would wait for loops that were never told to end.
// A moved-from handle has neither flag nor threads, and a second call finds the list empty, so
// both do nothing. The wait can last a tick period, about 1.7 s at the slowest speed.
void ServerHandle::shut_down() {
  if (stop) stop->store(true);
  std::vector<NamedThread> ts = std::move(threads);
  threads.clear();
  for (NamedThread& t : ts) (void)t.join();
}

std::optional<std::filesystem::path> ServerHandle::last_recording() const {
  if (!last_recording_slot) return std::nullopt;
  auto slot = last_recording_slot->lock();
  if (!slot) return std::nullopt;
  return **slot;
}

// Waits up to `wait` for the server thread, which reads its messages between ticks. An empty
// answer can also mean that there is no channel, that the server has ended or that time ran out.
RecordingAnswer ServerHandle::recording(std::chrono::milliseconds wait) const {
  if (!inbound) return std::nullopt;
  // Room for one answer, so a reply that comes after the caller has given up needs nobody to
  // receive it.
  auto [tx, rx] = bounded_channel<RecordingAnswer>(1);
  Sender<Inbound> s = *inbound;
  if (!s.send(Inbound{Inbound::Recording{std::move(tx)}})) return std::nullopt;
  auto got = rx.recv_timeout(wait);
  if (auto* a = std::get_if<RecordingAnswer>(&got)) return std::move(*a);
  return std::nullopt;
}

}  // namespace net
