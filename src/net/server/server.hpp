#pragma once
// The match server, which always runs inside a game process. The owner
// fills a `ServerConfig`, calls `spawn_local` and keeps the `ServerHandle`
// while the server should live. The accept thread takes connections; a
// reader thread per connection reads the hello, then the player's messages,
// and checks submitted designs itself; a writer thread per player drains its
// bounded queue of frames; the server thread alone owns the lobby, the
// running match and the list of players, and meets the others only through
// one inbound channel and the players' queues.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "net/game/game.hpp"
#include "net/server/host.hpp"
#include "net/lobby/lobby.hpp"
#include "net/platform/channel.hpp"
#include "net/platform/guarded.hpp"
#include "net/platform/socket.hpp"
#include "net/platform/thread.hpp"
#include "net/protocol/client_msg.hpp"
#include "net/protocol/server_msg.hpp"
#include "net/state/replication.hpp"
#include "net/wire/hello.hpp"

namespace net {

// A frame as queued: encoded once, shared by every queue it went into.
using Frame = std::shared_ptr<const Bytes>;
inline Frame frame_of(Bytes bytes) { return std::make_shared<const Bytes>(std::move(bytes)); }

// How a connection's reader answers its player's pings itself, so that the
// player keeps hearing from the server while the server thread is held up
// (a slow step, a slow disk, a machine with every core busy): a second
// sender of the player's frame queue, which lives only as long as the
// player's `Conn`, and the queue's byte count.
struct PongLine {
  std::weak_ptr<Sender<Frame>> queue;
  std::shared_ptr<std::atomic<std::uint64_t>> queued_bytes;
};

// What reaches the server thread. Every item from a connection carries the
// connection's id, given by the accept thread in turn from 1.
struct Inbound {
  struct Hello {
    net::Hello hello;
    std::optional<TcpStream> stream;  // none only when fed without sockets (tests, fuzzing)
    std::uint64_t conn = 0;
    SocketAddr peer;
    // The reader reads nothing more until the server has judged the hello:
    // a line for answering pings once the player is admitted; a dropped
    // sender is a refusal.
    std::optional<Sender<PongLine>> verdict;
  };
  struct Message {
    ClientMsg msg;  // never `SubmitDesign`
    std::uint64_t conn = 0;
    // The check of a `SetSettings`' boss design, made on the reader thread.
    std::optional<sim::Result<AcceptedDesign>> boss;
  };
  struct Design {
    sim::Result<AcceptedDesign> result;
    std::uint64_t conn = 0;
  };
  struct Gone {
    std::string reason;
    std::uint64_t conn = 0;
  };
  struct Recording {
    Sender<RecordingAnswer> reply;
  };
  std::variant<Hello, Message, Design, Gone, Recording> value;
};

// How many lines about connections that never became players (refused,
// or dropped before or in their hello) the log writes. A flood makes
// thousands of those a second, and a line for each would fill a disk: after
// a burst of `burst` lines one a second is written, and the others are
// counted and told in one line a second later.
class PeerLines {
 public:
  static constexpr double burst = 20.0;

  // Whether a line may be written at `now`; when not, it is counted.
  bool take(Clock::time_point now);
  // The count of the lines left out, once a second has passed since the
  // first of them (or at once when `ending`); none before, or when none
  // was left out.
  std::optional<std::uint64_t> untold(Clock::time_point now, bool ending = false);

 private:
  double tokens_ = burst;
  std::optional<Clock::time_point> refilled_;  // none before the first line
  std::uint64_t left_out_ = 0;
  Clock::time_point left_out_since_{};
};

struct Log {
  bool quiet = false;
  std::shared_ptr<LogCopy> copy;
  // Shared by every copy of the log: the accept thread's, the readers' and
  // the server thread's.
  std::shared_ptr<Guarded<PeerLines>> peers = std::make_shared<Guarded<PeerLines>>();
  // "hh:mm:ss text" in UTC on standard output, unless quiet.
  void line(std::string_view text) const;
  // A line about a connection that never became a player, within what
  // `PeerLines` allows; and first the count of those left out, when due.
  void peer_line(std::string_view text) const;
  // The count of the lines about connections left out, when due (or at
  // once when `ending`): called on every turn of the accept thread, so
  // that a flood's count is told when the flood ends.
  void tell_untold(bool ending = false) const;
};

namespace server {

// A peer's text made fit for one log line: control characters escaped
// ("\n", "\u{7}"), invalid UTF-8 as U+FFFD, at most 100 characters and "…".
std::string log_text(std::string_view text);

// The tick period for a speed (clamped to 0.01..1000), in whole nanoseconds.
std::chrono::nanoseconds tick_period(double speed);

}  // namespace server

struct Conn {
  Sender<Frame> queue;                      // to the writer thread; 600 frames at most
  std::string name;
  Clock::time_point chat_at;                // last refill of the chat allowance
  std::shared_ptr<std::atomic<std::uint64_t>> queued_bytes;
  std::optional<TcpStream> stream;          // none only without sockets
  std::uint64_t id = 0;                     // the connection id
  double chat_tokens = 5.0;
  std::uint32_t player = 0;                 // the member id in the lobby
  bool synced = false;                      // holds the whole state of the running match
  bool lagging = false;                     // a frame could not be queued: removed after this tick
  // The allowance of lobby requests that every player sees the result of.
  double lobby_tokens = 5.0;
  Clock::time_point lobby_at;
  SocketAddr peer;
  // Without a socket nobody writes the frames; they wait here.
  std::optional<Receiver<Frame>> unsent;
  // The reader's way into `queue` for the pongs (`PongLine`); none without a socket.
  std::shared_ptr<Sender<Frame>> pong_queue;
};

class Server {
 public:
  ServerConfig config;
  std::optional<Game> game;
  Lobby lobby;
  state::Encoder encoder;
  std::vector<Conn> conns;  // in admission order
  Clock::time_point started;
  std::shared_ptr<Guarded<std::optional<std::filesystem::path>>> last_recording;
  // Why the running match is not being recorded (no folder for recordings,
  // or the disk refused the file); none while it is.
  std::optional<std::string> not_recorded;
  std::shared_ptr<std::atomic<bool>> paused;
  std::uint64_t next_seed = 1;
  bool host_away_shown = false;
  Log log;
  // Wrong passwords by address bucket: the tokens left and when they were counted.
  std::map<std::string, std::pair<double, Clock::time_point>, std::less<>> password_strikes;
  // The running match's first route graphs, built on their own thread so the
  // server keeps answering its players while a big map's graphs are made;
  // until they are done the loop runs `hold_tick` instead of `tick`, which
  // waits for them.
  NamedThread routes;
  std::shared_ptr<std::atomic<bool>> routes_done = std::make_shared<std::atomic<bool>>(true);
  // Starts the routes' thread; a test puts in one that fails as the system
  // does when it has no room for another thread (`std::system_error`).
  NamedThread (*start_thread)(std::string name, std::function<void()> body) = spawn;

  // The record of a server with a checked configuration, or the sentence
  // that refuses the configuration. No socket is opened.
  static sim::Result<Server> make(ServerConfig config);

  // The server thread's body: messages between ticks, until told to stop
  // or every sender of the channel is gone.
  static void run(Server server, Receiver<Inbound> inbound, std::shared_ptr<std::atomic<bool>> stop);

  void handle(Inbound item);
  // One tick of the loop.
  void tick();
  // A tick while the match's first routes are still being built: the lobby
  // clock, the host-away check and the removal of lagging players go on,
  // the match waits.
  void hold_tick();
  // Closes the match, says goodbye to everyone and drops every connection.
  void stop();

  void broadcast(const ServerMsg& msg, bool only_synced);
  void broadcast_frame(const Frame& frame, bool only_synced);
  void broadcast_lobby();
  void send(std::size_t pos, const ServerMsg& msg);
  void send_frame(std::size_t pos, const Frame& frame);
  void notice(std::string text);
  void log_replay();
  // What the results of the match now ending say of its recording: the
  // refusal at its start, or where the writing stopped; none when the
  // recording is whole.
  std::optional<std::string> recording_problem() const;
  void remove(std::size_t pos, std::string_view reason);
  void check_host_away();
  // Starts the match after `check_start` allowed it; the refusal of
  // `Game::start` otherwise.
  sim::Result<void> start_match();
  // The lobby clock from the monotonic clock, never backwards.
  void advance_clock();
  // The match's first route graphs are still being built.
  bool routes_pending() const { return !routes_done->load(); }

 private:
  Server(ServerConfig config, Lobby lobby);

  void admit(Inbound::Hello hello);
  void dispatch(Inbound::Message message);
  void design_result(Inbound::Design design);
  void answer_recording(Inbound::Recording recording);
  void match_message(std::size_t pos, const ClientMsg& msg);
  // The match's step and what it sends, or its end.
  void step_match();
  void send_tick();
  void end_match_if_over();
  void remove_lagging();
  std::optional<std::size_t> position_of(std::uint64_t conn) const;
  std::optional<std::size_t> position_of_player(std::uint32_t player) const;
  sim::Result<void> password_check(const net::Hello& hello, const SocketAddr& peer);
};

}  // namespace net
