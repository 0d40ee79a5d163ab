#pragma once
// TCP over POSIX sockets, each descriptor owned by one object and closed by
// it. Streams are blocking, with time-outs: a read that waits past its
// time-out (SO_RCVTIMEO, which Linux reports as EAGAIN) fails with
// `TimedOut`; a connect waits at most its time-out (a non-blocking connect
// and poll). Writes never raise SIGPIPE (MSG_NOSIGNAL): writing to a closed
// connection is an error like any other. `shutdown` before the last close
// lets both the peer and a thread blocked in a read on another descriptor of
// the same socket see the end.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/platform/io.hpp"

namespace net {

// The address of one TCP endpoint, IPv4 or IPv6.
class SocketAddr {
 public:
  SocketAddr() = default;
  // From a system address of `size` bytes (a sockaddr_in or sockaddr_in6);
  // none for another family.
  static std::optional<SocketAddr> from_raw(const void* addr, std::size_t size);
  // 127.0.0.1 at `port`.
  static SocketAddr loopback(std::uint16_t port);

  std::uint16_t port() const;
  // "127.0.0.1:7777", "[::1]:7777"
  std::string text() const;
  // The address without its port: "127.0.0.1", "::1".
  std::string ip_text() const;
  const void* raw() const { return bytes_.data(); }
  std::size_t size() const { return size_; }
  int family() const;

 private:
  // Room for a sockaddr_storage, without the system headers here.
  alignas(8) std::array<std::uint8_t, 128> bytes_{};
  std::size_t size_ = 0;
};

// The TCP addresses of a host name or address text and a port, in the order
// the resolver gives them; `AddressNotFound` when there are none. Blocks
// while the resolver works (the connecting thread calls it).
IoResult<std::vector<SocketAddr>> resolve(std::string_view host, std::uint16_t port);

// An owned descriptor: closed when the owner goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset();

 private:
  int fd_ = -1;
};

enum class Shutdown : std::uint8_t { Read, Write, Both };

class TcpStream final : public Input, public Output {
 public:
  TcpStream() = default;
  explicit TcpStream(Descriptor fd) : fd_(std::move(fd)) {}

  // Connects within `timeout` (which must be longer than zero).
  static IoResult<TcpStream> connect(const SocketAddr& addr, std::chrono::milliseconds timeout);
  // Tries each address of the host in turn, each within `timeout`; the
  // error is the last address's.
  static IoResult<TcpStream> connect(std::string_view host, std::uint16_t port, std::chrono::milliseconds timeout);

  // Waits at most the time-out for a byte (`TimedOut` then); 0 at the end.
  IoResult<std::size_t> read_some(std::span<std::uint8_t> into) override;
  IoResult<void> write_all(std::span<const std::uint8_t> bytes) override;

  // None: wait for ever. A time-out must be longer than zero.
  IoResult<void> set_read_timeout(std::optional<std::chrono::milliseconds> timeout);
  // The same for writes (SO_SNDTIMEO): a write that waits longer fails with `TimedOut`.
  IoResult<void> set_write_timeout(std::optional<std::chrono::milliseconds> timeout);
  // Sends small writes at once instead of waiting to gather them (Nagle off).
  IoResult<void> set_nodelay(bool on);
  IoResult<void> shutdown(Shutdown how);
  // A second descriptor of the same socket (dup): one thread reads through
  // one while another writes through the other.
  IoResult<TcpStream> try_clone() const;

  IoResult<SocketAddr> peer_addr() const;
  IoResult<SocketAddr> local_addr() const;
  int descriptor() const { return fd_.get(); }
  bool is_open() const { return fd_.valid(); }

 private:
  Descriptor fd_;
};

class TcpListener {
 public:
  TcpListener() = default;

  // Listens on the host's first address that takes it; port 0 lets the
  // system pick one (`local_addr` tells which).
  static IoResult<TcpListener> bind(std::string_view host, std::uint16_t port);
  static IoResult<TcpListener> bind(const SocketAddr& addr);

  // Non-blocking: `accept` then fails with `WouldBlock` at once when nobody
  // waits, so an accepting thread can look at its stop flag between tries.
  IoResult<void> set_nonblocking(bool on);
  // The next connection, itself blocking whatever the listener is.
  IoResult<std::pair<TcpStream, SocketAddr>> accept();

  IoResult<SocketAddr> local_addr() const;
  int descriptor() const { return fd_.get(); }

 private:
  explicit TcpListener(Descriptor fd) : fd_(std::move(fd)) {}
  Descriptor fd_;
};

}  // namespace net
