#pragma once
// The server's connection threads: the accept thread, a reader per
// connection and a writer per admitted player. Only the server's own
// sources include this.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <variant>

#include "net/platform/channel.hpp"
#include "net/platform/socket.hpp"
#include "net/platform/thread.hpp"
#include "net/server/server.hpp"

namespace net::server {

// What the accept thread hands each reader.
struct AcceptSettings {
  std::chrono::nanoseconds read_timeout{};
  std::chrono::nanoseconds hello_limit{};
  std::size_t max_waiting = 64;
  std::size_t max_waiting_per_address = 16;
  Log log;
};

// Where a new connection's place among those waiting for their hello comes
// from.
struct Room {
  struct Free {
    bool operator==(const Free&) const = default;
  };
  // The waiting connection at `index` (oldest first) is shut down for it.
  struct GiveWay {
    std::size_t index = 0;
    bool operator==(const GiveWay&) const = default;
  };
  // The table is full of addresses that each hold only a few: the newcomer
  // is closed.
  struct Refused {
    bool operator==(const Refused&) const = default;
  };
  std::variant<Free, GiveWay, Refused> value;
  bool operator==(const Room&) const = default;
};

// An address holding at most this many waiting connections never loses one
// to a full table. A player holds one; twenty addresses holding this many
// fill no table of 64.
inline constexpr std::size_t few_waiting = 2;

// The room for a connection from the address bucket `newcomer`, `waiting`
// holding the buckets of the connections waiting now, oldest first. One at
// its bucket's share gives way to the oldest of its own bucket. In a full
// table the oldest of the bucket that holds the most gives way (of buckets
// holding equally many, the one whose oldest is oldest), unless no bucket
// holds more than `few_waiting`.
Room room_for(std::span<const std::string_view> waiting, std::string_view newcomer, std::size_t max_waiting,
              std::size_t max_per_address);

// The most bytes a player's queue may hold before the player counts as
// lagging.
inline constexpr std::uint64_t max_queued_bytes = 16777216;

// Takes a written (or refused) frame's length back off a queue's byte
// count, never below 0.
void take_back(std::atomic<std::uint64_t>& queued_bytes, std::uint64_t n);

// Starts "tavrosel-accept"; the system's error when it cannot be started.
IoResult<NamedThread> start_accept(TcpListener listener, Sender<Inbound> inbound,
                                   std::shared_ptr<std::atomic<bool>> stop, AcceptSettings settings);

// Starts "tavrosel-write-{id}" over the player's socket; false when the
// thread cannot be started.
bool start_writer(std::uint64_t id, TcpStream stream, Receiver<Frame> queue,
                  std::shared_ptr<std::atomic<std::uint64_t>> queued_bytes);

// Design checks run at most this many at once in the process, whatever
// the number of connections.
inline constexpr std::size_t max_design_checks = 4;

// `check_design` under the process-wide cap, with a failure of the
// simulation caught and refused.
sim::Result<AcceptedDesign> checked_design(std::string_view text);

}  // namespace net::server
