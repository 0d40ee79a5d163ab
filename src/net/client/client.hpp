#pragma once
// One game's connection to a match server. `Client::connect` resolves the
// address, connects, exchanges the hello and starts the connection's two
// threads: the reader decodes every frame and compiles the designs a match
// brings, the writer writes queued frames and pings once a second. The UI
// thread sends through the `Client` and calls `poll` once a frame, which
// turns what the threads passed on into the lobby, the match copy and the
// results, and gives the events the screens react to.
//
// Every screen of the game includes this header, so it holds only what the
// screens use: the match copy (`Session`) and what the threads hand over
// are declared in net/client/session.hpp, which only the match view and
// the connection itself need.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "net/platform/channel.hpp"
#include "net/platform/guarded.hpp"
#include "net/platform/socket.hpp"
#include "net/protocol/arrived.hpp"
#include "net/protocol/events.hpp"
#include "net/protocol/lobby.hpp"
#include "sim/core/result.hpp"
#include "sim/unit/controls.hpp"

namespace net {

struct ClientMsg;
struct ServerMsg;
struct MatchStart;
struct TickUpdate;
struct Session;
struct FromServer;

// One entry of the log of sent messages.
struct Sent {
  std::string text;        // the message's JSON; a design only by its size
  std::uint64_t tick = 0;  // the world copy's tick when sent; 0 without a match
};

// What `poll` reports.
struct Event {
  struct LobbyChanged {
    bool operator==(const LobbyChanged&) const = default;
  };
  struct Chat {
    ChatLine line;
    bool operator==(const Chat&) const = default;
  };
  struct DesignAccepted {
    std::string name;
    std::vector<std::string> notes;
    bool operator==(const DesignAccepted&) const = default;
  };
  struct DesignRefused {
    std::string reason;
    bool operator==(const DesignRefused&) const = default;
  };
  struct Refused {
    std::string reason;
    bool operator==(const Refused&) const = default;
  };
  struct MatchStarted {
    bool operator==(const MatchStarted&) const = default;
  };
  struct Game {
    GameEvent event;
    bool operator==(const Game&) const = default;
  };
  struct MatchEnded {
    Results results;
    bool operator==(const MatchEnded&) const = default;
  };
  struct Closed {
    std::string reason;
    bool operator==(const Closed&) const = default;
  };
  std::variant<LobbyChanged, Chat, DesignAccepted, DesignRefused, Refused, MatchStarted, Game, MatchEnded, Closed> value;

  template <class E>
  const E* get() const {
    return std::get_if<E>(&value);
  }
  bool operator==(const Event&) const = default;
};

namespace client {

using Clock = std::chrono::steady_clock;

inline constexpr std::uint16_t default_port = 7777;
inline constexpr std::size_t max_design_bytes = 262144;
inline constexpr std::size_t max_sent = 4000;
// Distinct designs the reader keeps compiled; past this it starts again.
inline constexpr std::size_t max_cached_designs = 256;

// How long the connection waits: for each connect attempt, for the hello to
// go out and its answer to come, for any frame once connected (pings go out
// all the while), and for a frame to go out.
struct Timeouts {
  std::chrono::milliseconds connect{5000};
  std::chrono::milliseconds answer{5000};
  std::chrono::milliseconds silence{15000};
  std::chrono::milliseconds write{10000};
};

// The address with the default port appended unless it names one.
std::string with_port(std::string_view trimmed);

// The controls as they are sent: throttle and steer to 1/1000 within -1..1
// (0 when not finite), the aim to 1/1000 when finite and within 100 km.
sim::Controls quantise(const sim::Controls& c);

}  // namespace client

class Client;

namespace client {

// `Client::connect` on a thread of its own, "tavrosel-connect", so that the
// screen that asked goes on drawing; the result arrives on the channel.
Receiver<sim::Result<Client>> connect_in_background(std::string address, std::string player_name,
                                                    std::optional<std::string> password, Timeouts timeouts = {});

}  // namespace client

class Client {
 public:
  LobbyState lobby;
  std::unique_ptr<Session> session;          // while a match is followed (net/client/session.hpp)
  std::optional<Results> results;
  std::uint32_t you = 0;
  std::string name;
  std::string server_name;
  std::string address;                          // as typed, trimmed
  std::optional<std::chrono::microseconds> round_trip;
  std::optional<std::string> closed;            // why the connection ended
  std::vector<Event> events;                    // raised between two polls
  std::shared_ptr<Guarded<std::deque<Sent>>> sent;
  std::uint64_t last_tick = 0;
  Sender<Bytes> outbox;
  Receiver<FromServer> inbox;
  TcpStream stream;
  std::optional<sim::Controls> controls_sent;
  std::optional<sim::Controls> controls_pending;
  client::Clock::time_point controls_sent_at;

  // A client over channels of its own, with no threads: what `connect`
  // builds around its threads, and what tests and fuzzing feed by hand.
  Client(Sender<Bytes> outbox, Receiver<FromServer> inbox, TcpStream stream);
  Client(Client&&) noexcept;
  Client& operator=(Client&&) noexcept;
  ~Client();

  // Blocks up to 5 s per resolved address, then 5 s for each of the hello
  // and its answer.
  static sim::Result<Client> connect(std::string_view address, std::string_view player_name,
                                     std::optional<std::string_view> password,
                                     const client::Timeouts& timeouts = {});

  void send(const ClientMsg& msg);
  void set_settings(const MatchSettings& settings);
  void set_ready(bool ready);
  void send_chat(std::string_view text);
  void submit_design(std::string_view json);
  void send_controls(const sim::Controls& controls);
  void flush_controls();
  void close(std::string reason, std::vector<Event>& into);

  std::vector<Event> poll();
  std::optional<std::size_t> my_unit() const;

 private:
  void on_message(ServerMsg msg, ArrivedVehicles vehicles, std::vector<Event>& out);
  void start_session(const MatchStart& start, ArrivedVehicles vehicles, std::vector<Event>& out);
  void apply_tick(const TickUpdate& tick, ArrivedVehicles vehicles, std::vector<Event>& out);
  void lose_track(const std::string& why, std::vector<Event>& out);
};

}  // namespace net
