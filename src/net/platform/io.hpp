#pragma once
// Byte streams and their errors. Every reader and writer of the network
// library (sockets, frames, the gzip streams) speaks through the two small
// interfaces here, so a frame can be read from a socket in the game and from
// a buffer in a test or a fuzz target alike.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace net {

using Bytes = std::vector<std::uint8_t>;

// What went wrong with a stream, in the kinds callers decide on: a reader
// thread ends its connection on any error, but tells the player a time-out,
// a refused connection and a closed one apart, and a frame refusal
// (`InvalidData`) from a failing network.
enum class IoKind : std::uint8_t {
  TimedOut,           // no byte came within the time-out (SO_RCVTIMEO, a connect time-out)
  WouldBlock,         // a non-blocking call found nothing to do (an accept with no one waiting)
  UnexpectedEof,      // the stream ended before the bytes asked for
  InvalidData,        // the bytes came, but are not what the protocol allows
  ConnectionRefused,  // nobody listens at the address
  ConnectionReset,    // the peer reset the connection
  ConnectionAborted,  // the connection was aborted on this side
  BrokenPipe,         // writing to a connection the peer has closed
  NotConnected,       // the socket was shut down or never connected
  AddressInUse,       // another socket holds the address
  AddressNotFound,    // the host name does not resolve
  Unreachable,        // no route to the network or host
  Interrupted,        // a signal interrupted the call (callers retry)
  AlreadyExists,      // a file to be created new is there already
  Other,
};

struct IoError {
  IoKind kind = IoKind::Other;
  std::string message;  // one sentence for logs and the player

  // The error of a system call that set `errno` to `code`.
  static IoError from_errno(int code);
  bool operator==(const IoError&) const = default;
};

template <class T>
using IoResult = std::expected<T, IoError>;

// Where bytes come from.
class Input {
 public:
  virtual ~Input() = default;
  // Reads at least one byte into `into` (not empty) and gives the count; 0
  // means the stream has ended.
  virtual IoResult<std::size_t> read_some(std::span<std::uint8_t> into) = 0;
};

// Where bytes go.
class Output {
 public:
  virtual ~Output() = default;
  // Writes every byte, or fails.
  virtual IoResult<void> write_all(std::span<const std::uint8_t> bytes) = 0;
  virtual IoResult<void> flush() { return {}; }
};

// Fills `into` whole: an end of the stream before that is `UnexpectedEof`.
IoResult<void> read_exact(Input& in, std::span<std::uint8_t> into);

// The bytes of a text, for writing.
inline std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
inline std::string_view text_of(std::span<const std::uint8_t> b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// Reads from bytes in memory, at most `chunk` bytes per call (a stream that
// hands its bytes over in small pieces, as a socket may).
class MemoryInput final : public Input {
 public:
  explicit MemoryInput(std::span<const std::uint8_t> bytes, std::size_t chunk = SIZE_MAX)
      : bytes_(bytes), chunk_(chunk == 0 ? 1 : chunk) {}
  IoResult<std::size_t> read_some(std::span<std::uint8_t> into) override;
  std::size_t position() const { return pos_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t chunk_;
  std::size_t pos_ = 0;
};

// Appends to a byte buffer it owns.
class MemoryOutput final : public Output {
 public:
  IoResult<void> write_all(std::span<const std::uint8_t> bytes) override;
  Bytes& bytes() { return bytes_; }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

}  // namespace net
