/*
 * Sorts errno codes into the kinds callers decide on, and moves bytes through the stream
 * interfaces: a loop that fills a buffer from short reads, and a source and a sink in memory.
 */
#include "net/platform/io.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace net {

namespace {

IoKind kind_of(int code) {
  switch (code) {
    case ETIMEDOUT: return IoKind::TimedOut;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Compiled only where the two codes differ, since a repeated case label is an error.
    case EWOULDBLOCK:
#endif
    case EINPROGRESS: return IoKind::WouldBlock;
    case ECONNREFUSED: return IoKind::ConnectionRefused;
    case ECONNRESET: return IoKind::ConnectionReset;
    case ECONNABORTED: return IoKind::ConnectionAborted;
    case EPIPE: return IoKind::BrokenPipe;
    case ENOTCONN: return IoKind::NotConnected;
    case EADDRINUSE:
    case EADDRNOTAVAIL: return IoKind::AddressInUse;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN: return IoKind::Unreachable;
    case EINTR: return IoKind::Interrupted;
    case EEXIST: return IoKind::AlreadyExists;
    default: return IoKind::Other;
  }
}

}  // namespace

IoError IoError::from_errno(int code) {
  // A code sorted as `Other`, such as ENOENT, still keeps the system's own text.
  return {kind_of(code), std::system_category().message(code)};
}

IoResult<void> read_exact(Input& in, std::span<std::uint8_t> into) {
  // An empty `into` succeeds without a read; after an error, bytes already taken stay consumed.
  while (!into.empty()) {
    auto got = in.read_some(into);
    if (!got) return std::unexpected(std::move(got.error()));
    if (*got == 0) return std::unexpected(IoError{IoKind::UnexpectedEof, "the stream ended early"});
    into = into.subspan(*got);
  }
  return {};
}

IoResult<std::size_t> MemoryInput::read_some(std::span<std::uint8_t> into) {
  // Ten bytes with a chunk of 4 come as 4, 4, 2, then 0. `pos_` never passes the size, so the
  // subtraction cannot wrap.
  const std::size_t n = std::min({into.size(), bytes_.size() - pos_, chunk_});
  if (n > 0) std::memcpy(into.data(), bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

IoResult<void> MemoryOutput::write_all(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return {};
}

}  // namespace net
