#pragma once
// The report receiver: a TCP server that takes report folders from senders,
// checks every part of what arrives and stores each report once, as a folder
// of its own in a store folder, with a received.json beside its files.
//
// An accept thread ("tavrosel-reports") admits connections within the caps
// and gives each a thread of its own ("tavrosel-reports-conn") that runs
// `serve`. They share one `Shared`: the settings, the log and the store's
// bookkeeping behind a lock that is held only for map and counter updates,
// never during I/O.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "net/platform/guarded.hpp"
#include "net/platform/io.hpp"
#include "net/platform/socket.hpp"
#include "net/platform/thread.hpp"
#include "net/report/upload.hpp"
#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"

namespace net {

struct ReceiverConfig {
  std::string bind = "0.0.0.0:7778";               // the address to listen on; port 0: any free one
  std::filesystem::path dir = "reports";           // the store folder
  std::chrono::milliseconds io_timeout{20'000};    // of each read, and of writes
  std::chrono::milliseconds time_limit{600'000};   // of one whole connection, from its start
  std::uint64_t max_report_bytes = 26214400;       // largest unpacked length; the packed one may be 1 MiB more
  std::uint64_t max_store_bytes = 5368709120;      // the store's capacity
  unsigned max_connections = 32;                   // served at once
  unsigned max_per_address = 3;                    // served at once for one address
  std::uint32_t per_hour = 20;                     // reports one address may announce within an hour
  bool print = false;                              // also print each log line on standard output
};

// The record beside every stored report's files, "received.json".
struct Received {
  std::string id;                 // the report id, 8 hexadecimal digits
  std::string received_utc;       // "2025-03-07T14:05:09Z"
  std::string game_version;       // from the header, as read
  std::uint32_t reports_protocol = 0;
  std::uint64_t packed_bytes = 0;    // announced
  std::uint64_t unpacked_bytes = 0;  // actually unpacked, end mark included
  std::uint64_t files = 0;
  // For every file stored under another path: the sent path (its first 200
  // characters) and the stored one.
  std::vector<std::pair<std::string, std::string>> renamed;
  std::string key;  // as kept from the header; may be empty

  static constexpr std::string_view type_name = "Received";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    using R = Received;
    return J::list(J::field("id", &R::id).default_(), J::field("received_utc", &R::received_utc).default_(),
                   J::field("game_version", &R::game_version).default_(),
                   J::field("reports_protocol", &R::reports_protocol).default_(),
                   J::field("packed_bytes", &R::packed_bytes).default_(),
                   J::field("unpacked_bytes", &R::unpacked_bytes).default_(),
                   J::field("files", &R::files).default_(), J::field("renamed", &R::renamed).default_(),
                   J::field("key", &R::key).default_());
  }
  bool operator==(const Received&) const = default;
};

namespace report_upload {

using Clock = std::chrono::steady_clock;

// Who is on the other end: the address for the log, and what the
// per-address limits count it under: an IPv4 address, or an IPv6 peer's
// network (its first 64 bits), since one IPv6 host may hold a whole /64.
struct Peer {
  std::string ip;      // "127.0.0.1", "2001:db8::7"
  std::string bucket;  // "127.0.0.1", "2001:db8::/64"
  static Peer of(const SocketAddr& addr);
};

// The store's bookkeeping.
struct State {
  std::map<std::string, std::string> known;                // key to id of every stored report with a key
  std::set<std::string> ids;                              // the id of every stored report
  std::map<std::string, std::deque<Clock::time_point>> recent;  // per address: reports announced in the last hour
  std::map<std::string, unsigned> connections;            // per address: connections being served
  std::uint64_t used = 0;                                 // bytes the store takes, as `dir_size` counts
  std::uint64_t reserved = 0;                             // bytes held for reports arriving
  unsigned open = 0;                                      // connections being served
};

// The last lines of the log.
class LogLines {
 public:
  static constexpr std::size_t kept = 2000;
  void push(std::string line);
  std::vector<std::string> snapshot();

 private:
  Guarded<std::deque<std::string>> lines_;
};

struct Shared {
  ReceiverConfig config;
  std::shared_ptr<LogLines> lines = std::make_shared<LogLines>();
  Guarded<State> state;

  // Stamps the line with the UTC time, prints it when asked and keeps it.
  void log(std::string_view line);
};

// One admitted connection's place in the counts, given back when it goes.
class Slot {
 public:
  Slot(std::shared_ptr<Shared> shared, std::string bucket) : shared_(std::move(shared)), bucket_(std::move(bucket)) {}
  Slot(Slot&& o) noexcept = default;
  Slot(const Slot&) = delete;
  ~Slot();

 private:
  std::shared_ptr<Shared> shared_;
  std::string bucket_;
};

// Room held in the store for one report arriving, given back when it goes.
class Reservation {
 public:
  Reservation(Shared& shared, std::uint64_t bytes) : shared_(&shared), bytes_(bytes) {}
  Reservation(const Reservation&) = delete;
  Reservation& operator=(const Reservation&) = delete;
  ~Reservation();

  // Holds `bytes` in all when the store has room for the growth within
  // `capacity`; otherwise changes nothing and says so.
  bool grow(std::uint64_t bytes, std::uint64_t capacity);
  std::uint64_t bytes() const { return bytes_; }

 private:
  Shared* shared_;
  std::uint64_t bytes_;
};

// The connection as the receiver uses it: its bytes both ways, their
// time-outs and its shutting down.
class Connection : public Input, public Output {
 public:
  virtual IoResult<void> set_read_timeout(std::chrono::milliseconds timeout) = 0;
  virtual IoResult<void> set_write_timeout(std::chrono::milliseconds timeout) = 0;
  virtual void shutdown(Shutdown how) = 0;
};

// A TCP stream as a connection.
class SocketConnection final : public Connection {
 public:
  explicit SocketConnection(TcpStream stream) : stream_(std::move(stream)) {}
  IoResult<std::size_t> read_some(std::span<std::uint8_t> into) override { return stream_.read_some(into); }
  IoResult<void> write_all(std::span<const std::uint8_t> bytes) override { return stream_.write_all(bytes); }
  IoResult<void> set_read_timeout(std::chrono::milliseconds t) override { return stream_.set_read_timeout(t); }
  IoResult<void> set_write_timeout(std::chrono::milliseconds t) override { return stream_.set_write_timeout(t); }
  void shutdown(Shutdown how) override { (void)stream_.shutdown(how); }

 private:
  TcpStream stream_;
};

// A sender's bytes from memory, the answers kept: for running the receiver
// over recorded or made-up connections.
class MemoryConnection final : public Connection {
 public:
  explicit MemoryConnection(std::span<const std::uint8_t> bytes, std::size_t chunk = SIZE_MAX) : in_(bytes, chunk) {}
  IoResult<std::size_t> read_some(std::span<std::uint8_t> into) override { return in_.read_some(into); }
  IoResult<void> write_all(std::span<const std::uint8_t> bytes) override { return out_.write_all(bytes); }
  IoResult<void> set_read_timeout(std::chrono::milliseconds) override { return {}; }
  IoResult<void> set_write_timeout(std::chrono::milliseconds) override { return {}; }
  void shutdown(Shutdown) override {}
  const Bytes& written() const { return out_.bytes(); }

 private:
  MemoryInput in_;
  MemoryOutput out_;
};

// What became of one connection's report.
struct Outcome {
  // Stored (status 1) or known (status 2).
  struct Served {
    std::uint8_t status = accepted;
    std::string text;      // the id
    std::string log_line;
  };
  struct Refusal {
    std::string reason;
    bool answered = true;  // the sender gets to read it
  };
  std::variant<Served, Refusal> value = Served{};
  std::uint64_t announced = 0;  // the announced unpacked length; 0 before the header was read that far
};

// The receiver's start: its store folder made when missing, leftovers of
// interrupted arrivals removed, the keys and ids of stored reports read
// back, the room the store takes measured.
IoResult<State> open_dir(const std::filesystem::path& dir);

// Reads, checks and stores one report from the connection; every way it
// can be refused is an outcome.
Outcome receive(Shared& shared, Connection& conn, const Peer& peer, Clock::time_point deadline);

// Handles one connection to its end: receives, answers, logs and closes.
void serve(Shared& shared, Connection& conn, const Peer& peer);

// One short text of the header: a length byte and the bytes, of which only
// those from "!" to "~" are kept.
IoResult<std::string> read_short(Input& in);

// The components under which a sent path is stored: every separator a "/",
// no empty, "." or ".." component, only letters, digits, "-", "." and "_",
// no name a system reserves, at most four deep. One sentence when there is
// no safe form.
sim::Result<std::vector<std::string>> safe_path(std::string_view sent);

}  // namespace report_upload

struct ReceiverHandle {
  SocketAddr addr;                              // bound to, with the port the system chose
  std::shared_ptr<std::atomic<bool>> stop;
  std::shared_ptr<report_upload::LogLines> lines;
  std::shared_ptr<report_upload::Shared> shared;  // for owners that look at the store's bookkeeping
  NamedThread thread;                           // the accept thread

  ReceiverHandle() = default;
  ReceiverHandle(ReceiverHandle&&) noexcept = default;
  ReceiverHandle& operator=(ReceiverHandle&&) = delete;
  // Sets `stop` and waits for the accept thread; connections being served
  // finish on their own.
  ~ReceiverHandle();
};

namespace report_upload {

IoResult<ReceiverHandle> spawn_receiver(ReceiverConfig config);

}  // namespace report_upload
}  // namespace net

TAVROSEL_JSON_DECLARE(net::Received);
