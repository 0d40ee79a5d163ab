#pragma once
// What the owner of a match server sees of it: the configuration, the handle
// that keeps it alive and stops it, and `spawn_local`. The game's own
// hosting and its screens include this; the server's workings are in
// net/server/server.hpp.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/platform/channel.hpp"
#include "net/platform/guarded.hpp"
#include "net/platform/socket.hpp"
#include "net/platform/thread.hpp"
#include "net/protocol/settings.hpp"
#include "sim/core/result.hpp"

namespace net {

struct Inbound;

using Clock = std::chrono::steady_clock;

// Every line the server logs, kept for whoever wants to read them back (a
// test); the lines also go to standard output unless the server is quiet.
using LogCopy = Guarded<std::vector<std::string>>;

struct ServerConfig {
  std::optional<std::uint64_t> seed;  // of the first match; none: the clock's nanoseconds
  std::string bind = "0.0.0.0:7777";
  std::string name = "Tavrosel server";
  MatchSettings settings;             // the lobby's first settings
  std::optional<std::string> password;
  std::optional<std::filesystem::path> record_dir;  // none: matches are not recorded
  // Of a player's connection after its hello; the hello itself must come
  // whole within the smaller of this and `hello_limit`.
  std::chrono::nanoseconds read_timeout = std::chrono::seconds(15);
  std::size_t max_players = 16;
  double speed = 1.0;                 // simulation speed, clamped to 0.01..1000
  std::uint64_t send_every = 2;       // game ticks per tick message; 0 counts as 1
  double host_away_s = 30.0;
  bool local = false;                 // started by the game for itself: no log lines
  // Set by a game that hosts its own server and joins it over 127.0.0.1:
  // until that connection has made someone host, a hello from any other
  // address is refused (`host_not_joined`), so that a peer on the network
  // who is quicker than the hosting game cannot take the host role.
  bool host_joins_locally = false;

  // Connections still in their hello: all of them, and from one address
  // (an IPv6 peer counted by its /64).
  std::size_t max_waiting = 64;
  std::size_t max_waiting_per_address = 16;
  std::chrono::nanoseconds hello_limit = std::chrono::seconds(10);
  // Wrong passwords an address may give in a burst, and the seconds that
  // give one back.
  double password_tries = 5.0;
  double password_refill_s = 10.0;
  std::shared_ptr<LogCopy> log_copy;  // none: lines are only printed

  // Loopback, a port the system picks, and no log lines.
  static ServerConfig local_config();
};

// The refusal of a hello that comes before the hosting game's own.
inline constexpr std::string_view host_not_joined = "The host has not joined yet; try again in a moment.";
// Told only to a player who comes back to a match they left.
inline constexpr std::string_view came_back_line =
    "You left this match earlier and the tank you had was left on the field, knocked out: you start again in a new one, with a fresh "
    "score.";

using RecordingAnswer = std::optional<std::pair<std::filesystem::path, std::uint64_t>>;

class ServerHandle {
 public:
  std::optional<Sender<Inbound>> inbound;  // for the owner's requests
  std::vector<NamedThread> threads;        // the accept thread, then the server thread
  SocketAddr addr;                         // the listener's own address
  std::shared_ptr<std::atomic<bool>> stop;
  std::shared_ptr<Guarded<std::optional<std::filesystem::path>>> last_recording_slot;
  std::shared_ptr<std::atomic<bool>> paused;  // while true the match neither steps nor sends

  ServerHandle() = default;
  ServerHandle(ServerHandle&&) noexcept;
  ServerHandle& operator=(ServerHandle&&) noexcept;
  ServerHandle(const ServerHandle&) = delete;
  ServerHandle& operator=(const ServerHandle&) = delete;
  ~ServerHandle();

  // Stops both threads and waits for them; harmless twice.
  void shut_down();
  std::optional<std::filesystem::path> last_recording() const;
  // The recording's path and the match's tick, asked of the server thread;
  // none when no match records or no answer came within `wait`.
  RecordingAnswer recording(std::chrono::milliseconds wait = std::chrono::seconds(1)) const;
};

// The map's own spelling of its name; none when no built-in map matches.
std::optional<std::string> maps_check(std::string_view name);

// Checks the configuration, listens, and starts the accept and server
// threads; or one sentence for the player, with nothing left running.
sim::Result<ServerHandle> spawn_local(ServerConfig config);

}  // namespace net
