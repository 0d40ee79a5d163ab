#pragma once
// The server's connection threads: the accept thread, a reader per
// connection and a writer per admitted player. Only the server's own
// sources include this.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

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
