#pragma once
// A peer that speaks raw bytes over loopback TCP, for tests of anything that
// reads or writes a connection: it writes exactly the bytes it is given
// (a wrong magic word, another version, a length past any limit, one byte at
// a time, floods), reads nothing unless asked, and can close or reset the
// connection in the middle of a frame. It uses the system calls directly, so
// it shares no code with the socket layer under test.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tests/wait_until.hpp"

namespace net::testing {

using RawBytes = std::vector<std::uint8_t>;

inline void append(RawBytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }
inline void append_be32(RawBytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
// A frame header (length, flag) before the payload, with any length.
inline RawBytes frame_bytes(std::uint32_t length, std::uint8_t flag, std::string_view payload = {}) {
  RawBytes out;
  append_be32(out, length);
  out.push_back(flag);
  append(out, payload);
  return out;
}
// A well-formed plain frame of a payload.
inline RawBytes plain_frame(std::string_view payload) {
  return frame_bytes(static_cast<std::uint32_t>(payload.size() + 1), 0, payload);
}
// A hello payload: magic, version, JSON, each as given.
inline std::string hello_payload(std::string_view magic, std::uint32_t version, std::string_view json) {
  RawBytes v;
  append_be32(v, version);
  return std::string(magic) + std::string(v.begin(), v.end()) + std::string(json);
}

class RawPeer {
 public:
  explicit RawPeer(int fd) : fd_(fd) {}
  RawPeer(RawPeer&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  RawPeer& operator=(RawPeer&& o) noexcept {
    if (this != &o) {
      close();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  ~RawPeer() { close(); }

  // Connects to 127.0.0.1 at the port.
  static RawPeer connect_to(std::uint16_t port) { return connect_from(port, "127.0.0.1"); }
  // Connects to 127.0.0.1 at the port from another loopback address (any
  // of 127.0.0.0/8), so that a server sees peers of several addresses. A
  // `receive_buffer` above 0 is set before connecting, so that the window
  // the other side sees is small from the start.
  static RawPeer connect_from(std::uint16_t port, const char* source, int receive_buffer = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("raw peer: socket failed");
    if (receive_buffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    if (::inet_pton(AF_INET, source, &from.sin_addr) != 1 || (ntohl(from.sin_addr.s_addr) >> 24) != 127 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) < 0) {
      ::close(fd);
      throw std::runtime_error("raw peer: cannot bind to that loopback address");
    }
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&in), sizeof in) < 0) {
      ::close(fd);
      throw std::runtime_error("raw peer: connect failed");
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return RawPeer(fd);
  }

  int fd() const { return fd_; }
  // The port this end was given, which the server's log lines show.
  std::uint16_t local_port() const {
    sockaddr_in in{};
    socklen_t len = sizeof in;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&in), &len) < 0) return 0;
    return ntohs(in.sin_port);
  }

  // Writes every byte (blocking).
  void send(const RawBytes& bytes) { send(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())); }
  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error(std::string("raw peer: send failed: ") + std::strerror(errno));
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // Writes the bytes one at a time, each once `ready()` holds (say, once
  // the reader is blocked waiting for more), so that the reader sees the
  // bytes arrive one by one.
  template <class Ready>
  void send_one_by_one(const RawBytes& bytes, Ready&& ready) {
    for (std::uint8_t b : bytes) {
      (void)waiting::wait_until(ready);
      send(RawBytes{b});
    }
  }
  // Writes the bytes `times` times over, as fast as the connection takes them.
  void flood(const RawBytes& bytes, std::size_t times) {
    RawBytes all;
    all.reserve(bytes.size() * times);
    for (std::size_t i = 0; i < times; ++i) all.insert(all.end(), bytes.begin(), bytes.end());
    send(all);
  }
  // Writes the first `count` bytes and closes: the connection ends mid-frame.
  void close_after(const RawBytes& bytes, std::size_t count) {
    send(RawBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes.size()))));
    close();
  }

  // Up to `count` bytes, waiting at most `timeout` for each piece; fewer
  // when the connection ends or the time runs out.
  RawBytes receive(std::size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    RawBytes out;
    while (out.size() < count) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) break;
      std::uint8_t buffer[65536];
      const ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, count - out.size()), 0);
      if (n <= 0) break;
      out.insert(out.end(), buffer, buffer + n);
    }
    return out;
  }
  // Whether the other side has closed: the next read gives the end.
  bool sees_end(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
    std::uint8_t b;
    return ::recv(fd_, &b, 1, MSG_PEEK) == 0;
  }

  // Whether the other side closes within `timeout`, whatever it sends
  // before: what comes is read and thrown away. A reset counts as closing.
  bool ends_within(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0) return false;
      std::uint8_t buffer[65536];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return true;
    }
  }

  // Shrinks the receive buffer, so that a writer that is never read from
  // blocks after a few kilobytes rather than megabytes.
  void shrink_receive_buffer() {
    const int small = 4096;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  }
  // Closes with a reset instead of an orderly end.
  void reset() {
    linger l{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close();
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// A listener on 127.0.0.1 at a port the system picks, accepting raw peers:
// the other end for tests of a connecting client.
class RawServer {
 public:
  // A backlog of 0 queues one connection that is not accepted and lets the
  // next wait unanswered: a server that never answers.
  explicit RawServer(int backlog = 16) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof in;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&in), sizeof in) < 0 || ::listen(fd_, backlog) < 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&in), &len) < 0)
      throw std::runtime_error("raw server: could not listen");
    port_ = ntohs(in.sin_port);
  }
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;
  ~RawServer() {
    if (fd_ >= 0) ::close(fd_);
  }
  std::uint16_t port() const { return port_; }
  // The next connection.
  RawPeer accept() {
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) throw std::runtime_error("raw server: accept failed");
    return RawPeer(fd);
  }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace net::testing
