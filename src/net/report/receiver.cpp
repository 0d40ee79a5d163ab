/*
 * Runs the listening side of the report receiver and sets up the store's bookkeeping for it.
 * spawn_receiver binds the port, loads the store's state from disk and starts one accept thread,
 * which polls for connections until the handle's stop flag is set. An admitted connection is
 * counted in the shared state, and a Slot gives that count back once the detached connection
 * thread is done with it. Threads hold the shared state by shared_ptr, so a connection may outlive
 * the handle.
 */
#include "net/report/receiver.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "net/replay/recording.hpp"
#include "net/wire/hello.hpp"
#include "sim/core/json.hpp"

TAVROSEL_JSON_DEFINE(net::Received);

namespace net {

namespace fs = std::filesystem;

// The flag has to be set before the join, because the accept loop ends only once it sees it. A
// moved-from handle has a null `stop`, hence the check.
ReceiverHandle::~ReceiverHandle() {
  if (stop) stop->store(true);
  if (thread.joinable()) thread.join();
}

namespace report_upload {

Peer Peer::of(const SocketAddr& addr) {
  Peer p{addr.ip_text(), addr.ip_text()};
  if (addr.family() != AF_INET6) return p;
  sockaddr_in6 in6;
  // Copied out rather than cast, so the read does not depend on the alignment or type of the raw
  // bytes.
  std::memcpy(&in6, addr.raw(), sizeof in6);
  const std::uint8_t* b = in6.sin6_addr.s6_addr;
  // An IPv4 peer of a listener on both families: counted as that IPv4 address.
  static constexpr std::uint8_t mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  if (std::memcmp(b, mapped, 12) == 0) {
    char v4[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, b + 12, v4, sizeof v4);
    p.ip = p.bucket = v4;
    return p;
  }
  // The last 8 bytes stay zero, so two hosts that differ only there get the same bucket, while
  // `ip` keeps the full address for the log.
  in6_addr net{};
  std::memcpy(net.s6_addr, b, 8);
  char text[INET6_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET6, &net, text, sizeof text);
  p.bucket = fmt::format("{}/64", text);
  return p;
}

void LogLines::push(std::string line) {
  auto lines = lines_.lock();
  if (!lines) return;
  // Dropping the oldest line first keeps the deque at `kept` entries: with 2000 held, one goes
  // before the new one is added.
  if ((*lines)->size() >= kept) (*lines)->pop_front();
  (*lines)->push_back(std::move(line));
}

std::vector<std::string> LogLines::snapshot() {
  auto lines = lines_.lock();
  if (!lines) return {};
  return {(*lines)->begin(), (*lines)->end()};
}

void Shared::log(std::string_view line) {
  std::string text = fmt::format("{}  {}", replay::utc_now().display, line);
  if (config.print) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  lines->push(std::move(text));
}

Slot::~Slot() {
  // A moved-from slot holds no shared state and so gives nothing back; the count is returned once,
  // by the slot moved to.
  if (!shared_) return;
  auto state = shared_->state.lock();
  if (!state) return;
  if ((*state)->open > 0) --(*state)->open;
  auto it = (*state)->connections.find(bucket_);
  if (it == (*state)->connections.end()) return;
  // The last connection of a bucket removes its entry, so the map holds only peers being served
  // and does not grow with every address seen.
  if (it->second <= 1) (*state)->connections.erase(it);
  else --it->second;
}

// The subtraction is capped at what is reserved, since the unsigned total would otherwise wrap to
// a huge value and leave no room for later reports.
Reservation::~Reservation() {
  auto state = shared_->state.lock();
  if (!state) return;
  (*state)->reserved -= std::min((*state)->reserved, bytes_);
}

// Check and update happen under one lock, so two arriving reports cannot both claim the same room.
// `reserved` already includes this reservation, so only the growth is added: with 500 reserved,
// 100 of it here, grow(160) gives 560, which must fit beside `used`.
bool Reservation::grow(std::uint64_t bytes, std::uint64_t capacity) {
  auto state = shared_->state.lock();
  if (!state) return false;
  const std::uint64_t total = (*state)->reserved + (bytes > bytes_ ? bytes - bytes_ : 0);
  if ((*state)->used + total > capacity) return false;
  (*state)->reserved = total;
  bytes_ = bytes;
  return true;
}

// ---------------------------------------------------------------------------
// The store at start

namespace {

// The first `most` bytes of a file, or none when it does not open.
std::optional<std::string> read_head(const fs::path& path, std::size_t most) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(most, '\0');
  in.read(text.data(), static_cast<std::streamsize>(most));
  // A file shorter than `most` ends the read early and sets the fail bit, which is no error here;
  // the text is cut to what was read, and only a bad stream counts as failure.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return std::nullopt;
  return text;
}

}  // namespace

IoResult<State> open_dir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return std::unexpected(IoError::from_errno(ec.value()));
  fs::directory_iterator it(dir, ec);
  if (ec) return std::unexpected(IoError::from_errno(ec.value()));
  std::vector<fs::path> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    entries.push_back(it->path());
  }
  // In name order, so that of two reports with one key the later one's id
  // is the one kept, whatever order the system lists them in.
  std::sort(entries.begin(), entries.end());
  State state;
  for (const fs::path& entry : entries) {
    // Leftovers are deleted before dir_size runs below, so their bytes do not count against the
    // store's capacity.
    if (entry.filename().native().starts_with(".incoming-")) {
      std::error_code ignored;
      fs::remove_all(entry, ignored);
      continue;
    }
    auto text = read_head(entry / "received.json", 262144);
    // Entries without a readable received.json, or whose text is not clean UTF-8, are passed over
    // rather than failing the start. They stay on disk and their size still counts in `used`.
    if (!text || hello::utf8_lossy(*text) != *text) continue;
    auto received = sim::json::from_str<Received>(*text);
    if (!received) continue;
    if (!received->id.empty()) state.ids.insert(received->id);
    if (!received->key.empty()) state.known[received->key] = received->id;
  }
  state.used = dir_size(dir);
  return state;
}

// ---------------------------------------------------------------------------
// The accept thread

namespace {

void accept_loop(TcpListener& listener, const std::shared_ptr<Shared>& shared, const std::atomic<bool>& stop) {
  using namespace std::chrono_literals;
  // With a blocking accept the loop could not look at `stop` until another peer connected, and the
  // handle's destructor would wait that long.
  if (!listener.set_nonblocking(true)) {
    shared->log("cannot listen without blocking: stopped");
    return;
  }
  while (!stop.load()) {
    auto accepted = listener.accept();
    if (!accepted) {
      if (accepted.error().kind == IoKind::WouldBlock) {
        std::this_thread::sleep_for(15ms);
      } else {
        shared->log(fmt::format("accept failed: {}", accepted.error().message));
        // The longer pause keeps an accept error that persists from spinning the thread and
        // flooding the log.
        std::this_thread::sleep_for(100ms);
      }
      continue;
    }
    // The layer hands out accepted streams that block, whatever the listener does.
    auto& [stream, addr] = *accepted;
    const Peer peer = Peer::of(addr);
    bool admitted = false;
    if (auto state = shared->state.lock()) {
      auto& s = **state;
      // Looked up with find, so a refused peer adds no entry. With a per-address limit of 3,
      // counts 0, 1 and 2 are admitted and a fourth connection is refused.
      auto it = s.connections.find(peer.bucket);
      const unsigned from_peer = it == s.connections.end() ? 0 : it->second;
      if (s.open < shared->config.max_connections && from_peer < shared->config.max_per_address) {
        ++s.open;
        ++s.connections[peer.bucket];
        admitted = true;
      }
    }
    if (!admitted) {
      shared->log(fmt::format("refused {}: too many connections at once", peer.ip));
      continue;  // the stream closes here, unanswered
    }
    // The counts were raised above and Slot's constructor does not raise them, so each admission
    // needs exactly one Slot. It is made before the thread starts so that a failed start also
    // gives the place back.
    auto slot = std::make_shared<Slot>(shared, peer.bucket);
    auto conn = std::make_shared<SocketConnection>(std::move(stream));
    try {
      spawn("tavrosel-reports-conn", [shared, conn, peer, slot]() mutable {
        serve(*shared, *conn, peer);
        // The connection is let go before its place in the counts.
        conn.reset();
        slot.reset();
      }).detach();
    } catch (const std::system_error&) {
      shared->log(fmt::format("refused {}: cannot start a thread", peer.ip));
    }
  }
}

}  // namespace

IoResult<ReceiverHandle> spawn_receiver(ReceiverConfig config) {
  const auto host_port = split_host_port(config.bind);
  if (!host_port)
    return std::unexpected(IoError{IoKind::AddressNotFound, fmt::format("'{}' names no port to listen on", config.bind)});
  auto listener = TcpListener::bind(host_port->first, host_port->second);
  if (!listener) return std::unexpected(std::move(listener.error()));
  auto addr = listener->local_addr();
  if (!addr) return std::unexpected(std::move(addr.error()));
  // Opened only after the bind succeeded, so a port that cannot be had leaves the store folder
  // untouched.
  auto state = open_dir(config.dir);
  if (!state) return std::unexpected(std::move(state.error()));

  auto shared = std::make_shared<Shared>();
  // `config` is moved from here, so its bind address and folder must be used before this point.
  shared->config = std::move(config);
  // Filled in before the accept thread exists, so the first connection already sees the stored
  // keys and the space in use.
  if (auto s = shared->state.lock()) **s = std::move(*state);
  ReceiverHandle handle;
  handle.addr = *addr;
  handle.stop = std::make_shared<std::atomic<bool>>(false);
  handle.lines = shared->lines;
  handle.shared = shared;
  try {
    handle.thread = spawn("tavrosel-reports",
                          [listener = std::make_shared<TcpListener>(std::move(*listener)), shared, stop = handle.stop] {
                            accept_loop(*listener, shared, *stop);
                          });
  } catch (const std::system_error& e) {
    return std::unexpected(IoError{IoKind::Other, e.what()});
  }
  return handle;
}

}  // namespace report_upload
}  // namespace net
