/*
 * Opens, accepts and uses TCP sockets through the POSIX calls, turning each failed call into an
 * `IoError`. A host name goes through `resolve` to a list of `SocketAddr`, and `connect` or `bind`
 * tries them in order until one works. A new socket sits in a `Descriptor` from the moment it
 * exists, so an early error return closes it, and on success it moves into the `TcpStream` or
 * `TcpListener`. Calls that a signal interrupts are repeated instead of reported. `SocketAddr`
 * keeps the raw system address as bytes and reads the family, port and text out of them on demand.
 */
#include "net/platform/socket.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fmt/format.h>

namespace net {

// 128 is the length of `SocketAddr::bytes_` and the upper limit in `from_raw`. The header does not
// see the system's type, so the two are tied together here.
static_assert(sizeof(sockaddr_storage) <= 128);

namespace {

// Call it directly after the failing call, since a later one may overwrite `errno`. In a `return`
// the error is built before local descriptors are closed, so their `close` cannot disturb it.
IoError last_error() { return IoError::from_errno(errno); }

// F_SETFL replaces the whole set of status flags, so the present ones are read first and one bit
// is changed. The second call is skipped when the flag already has the wanted state.
IoResult<void> set_flag(int fd, int flag, bool on) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return std::unexpected(last_error());
  const int wanted = on ? flags | flag : flags & ~flag;
  if (wanted != flags && ::fcntl(fd, F_SETFL, wanted) < 0) return std::unexpected(last_error());
  return {};
}

IoResult<SocketAddr> name_of(int fd, bool peer) {
  sockaddr_storage storage{};
  socklen_t len = sizeof storage;
  const int r = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&storage), &len)
                     : ::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &len);
  if (r < 0) return std::unexpected(last_error());
  // The system call has lowered `len` from the room offered to the size of the address, so only
  // the bytes it filled are copied.
  auto addr = SocketAddr::from_raw(&storage, len);
  if (!addr) return std::unexpected(IoError{IoKind::Other, "the socket has an address that is not IPv4 or IPv6"});
  return *addr;
}

// A negative time would make `poll` wait for ever, so it becomes 0. The top is INT_MAX - 1 because
// `finish_connect` adds 1 to the result.
int clamp_ms(std::chrono::milliseconds t) {
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(t.count(), 0, INT_MAX - 1));
}

// Waits until a non-blocking connect is settled or the time-out passes.
IoResult<void> finish_connect(int fd, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  // One fixed deadline on a steady clock: rounds repeated after a signal use up the same
  // allowance, and a change of the wall clock has no effect.
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::unexpected(IoError{IoKind::TimedOut, "the connection attempt timed out"});
    pollfd p{fd, POLLOUT, 0};
    // The cast above cuts fractions off, so the extra millisecond keeps `poll` from waking just
    // short of the deadline: with 2.7 ms left, `left` is 2 and the wait is 3.
    const int r = ::poll(&p, 1, clamp_ms(left) + 1);
    if (r < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (r == 0) continue;  // the deadline is checked above
    // A socket becomes writable when the attempt fails as well as when it succeeds. SO_ERROR tells
    // which, and gives the failure as a value, not through `errno`.
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) < 0) return std::unexpected(last_error());
    if (error != 0) return std::unexpected(IoError::from_errno(error));
    return {};
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Addresses

std::optional<SocketAddr> SocketAddr::from_raw(const void* addr, std::size_t size) {
  // The family must be present before it can be read, and the upper limit keeps the copy below
  // inside `bytes_`.
  if (size < sizeof(sa_family_t) || size > 128) return std::nullopt;
  sa_family_t family;
  // Copied out instead of read through a cast pointer, because `addr` need not be aligned for a
  // socket type. The other readers of `bytes_` do the same.
  std::memcpy(&family, addr, sizeof family);
  if ((family == AF_INET && size < sizeof(sockaddr_in)) || (family == AF_INET6 && size < sizeof(sockaddr_in6)) ||
      (family != AF_INET && family != AF_INET6))
    return std::nullopt;
  SocketAddr a;
  std::memcpy(a.bytes_.data(), addr, size);
  a.size_ = size;
  return a;
}

SocketAddr SocketAddr::loopback(std::uint16_t port) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = htons(port);
  in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The dereference cannot meet an empty optional: the family is AF_INET and the size is that of a
  // full `sockaddr_in`.
  return *from_raw(&in, sizeof in);
}

int SocketAddr::family() const {
  // A default-constructed address has no bytes, and from this answer `port` gives 0 and the text
  // methods "(no address)".
  if (size_ == 0) return AF_UNSPEC;
  sa_family_t family;
  std::memcpy(&family, bytes_.data(), sizeof family);
  return family;
}

std::uint16_t SocketAddr::port() const {
  if (family() == AF_INET) {
    sockaddr_in in;
    std::memcpy(&in, bytes_.data(), sizeof in);
    // The port is stored in network byte order: 7777 (0x1E61) lies in memory as 1E 61 on every
    // machine.
    return ntohs(in.sin_port);
  }
  if (family() == AF_INET6) {
    sockaddr_in6 in6;
    std::memcpy(&in6, bytes_.data(), sizeof in6);
    return ntohs(in6.sin6_port);
  }
  return 0;
}

std::string SocketAddr::ip_text() const {
  char host[INET6_ADDRSTRLEN] = {};
  if (family() == AF_INET) {
    sockaddr_in in;
    std::memcpy(&in, bytes_.data(), sizeof in);
    ::inet_ntop(AF_INET, &in.sin_addr, host, sizeof host);
    return host;
  }
  if (family() == AF_INET6) {
    sockaddr_in6 in6;
    std::memcpy(&in6, bytes_.data(), sizeof in6);
    ::inet_ntop(AF_INET6, &in6.sin6_addr, host, sizeof host);
    return host;
  }
  return "(no address)";
}

std::string SocketAddr::text() const {
  if (family() == AF_INET) return fmt::format("{}:{}", ip_text(), port());
  // The brackets keep the colons inside the address apart from the one before the port.
  if (family() == AF_INET6) return fmt::format("[{}]:{}", ip_text(), port());
  return "(no address)";
}

IoResult<std::vector<SocketAddr>> resolve(std::string_view host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a fixed socket type the resolver could list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  // With no host, AI_PASSIVE and the null name below yield the wildcard addresses, which `bind`
  // uses to listen on all interfaces. AI_NUMERICSERV skips the lookup of service names, as the
  // port is passed as digits.
  hints.ai_flags = AI_NUMERICSERV | (host.empty() ? AI_PASSIVE : 0);
  // A `string_view` need not end in a zero byte, which `getaddrinfo` relies on.
  const std::string host_text(host);
  const std::string service = std::to_string(port);
  addrinfo* found = nullptr;
  const int r = ::getaddrinfo(host.empty() ? nullptr : host_text.c_str(), service.c_str(), &hints, &found);
  if (r != 0) {
    // Only EAI_SYSTEM leaves its reason in `errno`; the other codes have their own texts.
    if (r == EAI_SYSTEM) return std::unexpected(last_error());
    return std::unexpected(IoError{IoKind::AddressNotFound, ::gai_strerror(r)});
  }
  std::vector<SocketAddr> out;
  for (addrinfo* a = found; a; a = a->ai_next)
    if (auto addr = SocketAddr::from_raw(a->ai_addr, a->ai_addrlen)) out.push_back(*addr);
  ::freeaddrinfo(found);
  // Callers rely on a successful list holding at least one address: their loops then either return
  // a socket or set `last`.
  if (out.empty()) return std::unexpected(IoError{IoKind::AddressNotFound, "the host has no TCP address"});
  return out;
}

void Descriptor::reset() {
  // The mark -1 makes a second `reset`, or the destructor after one, do nothing, so a number the
  // system has since given to another file is not closed.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// ---------------------------------------------------------------------------
// Streams

IoResult<TcpStream> TcpStream::connect(const SocketAddr& addr, std::chrono::milliseconds timeout) {
  // Non-blocking only while connecting, so that the wait can be bounded by `timeout`; the flag is
  // cleared again before the stream is handed out.
  Descriptor fd(::socket(addr.family(), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP));
  if (!fd.valid()) return std::unexpected(last_error());
  int r;
  do {
    r = ::connect(fd.get(), static_cast<const sockaddr*>(addr.raw()), static_cast<socklen_t>(addr.size()));
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    // EINPROGRESS means the attempt has begun and goes on in the background. Any other error is
    // final.
    if (errno != EINPROGRESS) return std::unexpected(last_error());
    if (auto st = finish_connect(fd.get(), timeout); !st) return std::unexpected(std::move(st.error()));
  }
  if (auto st = set_flag(fd.get(), O_NONBLOCK, false); !st) return std::unexpected(std::move(st.error()));
  return TcpStream(std::move(fd));
}

IoResult<TcpStream> TcpStream::connect(std::string_view host, std::uint16_t port, std::chrono::milliseconds timeout) {
  auto addrs = resolve(host, port);
  if (!addrs) return std::unexpected(std::move(addrs.error()));
  IoError last;
  for (const SocketAddr& a : *addrs) {
    // Each address gets the full `timeout`: three silent addresses at 5 s each take about 15 s,
    // besides the time the resolver needs.
    auto s = connect(a, timeout);
    if (s) return s;
    last = std::move(s.error());
  }
  return std::unexpected(std::move(last));
}

IoResult<std::size_t> TcpStream::read_some(std::span<std::uint8_t> into) {
  for (;;) {
    const ssize_t n = ::recv(fd_.get(), into.data(), into.size(), 0);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    // A blocking socket reports the expiry of SO_RCVTIMEO as EAGAIN.
    if (errno == EAGAIN || errno == EWOULDBLOCK)
      return std::unexpected(IoError{IoKind::TimedOut, "no data arrived within the time-out"});
    return std::unexpected(last_error());
  }
}

// `send` may take only part of the bytes: if it takes 4,000 of 10,000, the loop goes on with the
// last 6,000. The time-out applies to each `send`, not to the whole call. After an error, an
// unknown part of the bytes may already have gone out.
IoResult<void> TcpStream::write_all(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK)
        return std::unexpected(IoError{IoKind::TimedOut, "the peer took no data within the time-out"});
      return std::unexpected(last_error());
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

namespace {

IoResult<void> set_timeout(int fd, int option, std::optional<std::chrono::milliseconds> timeout) {
  timeval tv{};
  if (timeout) {
    // The system reads an all-zero `timeval` as no time-out, which is what an empty optional
    // sends. A zero given by the caller would therefore mean waiting for ever, and is refused.
    if (timeout->count() <= 0) return std::unexpected(IoError{IoKind::Other, "a time-out must be longer than zero"});
    tv.tv_sec = static_cast<time_t>(timeout->count() / 1000);
    // 1500 ms becomes 1 s and 500,000 µs; the microseconds must stay below one million.
    tv.tv_usec = static_cast<suseconds_t>(timeout->count() % 1000 * 1000);
  }
  if (::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) < 0) return std::unexpected(last_error());
  return {};
}

}  // namespace

IoResult<void> TcpStream::set_read_timeout(std::optional<std::chrono::milliseconds> timeout) {
  return set_timeout(fd_.get(), SO_RCVTIMEO, timeout);
}

IoResult<void> TcpStream::set_write_timeout(std::optional<std::chrono::milliseconds> timeout) {
  return set_timeout(fd_.get(), SO_SNDTIMEO, timeout);
}

IoResult<void> TcpStream::set_nodelay(bool on) {
  const int v = on ? 1 : 0;
  if (::setsockopt(fd_.get(), IPPROTO_TCP, TCP_NODELAY, &v, sizeof v) < 0) return std::unexpected(last_error());
  return {};
}

IoResult<void> TcpStream::shutdown(Shutdown how) {
  const int h = how == Shutdown::Read ? SHUT_RD : how == Shutdown::Write ? SHUT_WR : SHUT_RDWR;
  if (::shutdown(fd_.get(), h) < 0) return std::unexpected(last_error());
  return {};
}

IoResult<TcpStream> TcpStream::try_clone() const {
  // Both descriptors refer to one open socket, so time-outs, TCP_NODELAY and `shutdown` set
  // through either affect both. The connection lasts until both are closed.
  Descriptor fd(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
  if (!fd.valid()) return std::unexpected(last_error());
  return TcpStream(std::move(fd));
}

IoResult<SocketAddr> TcpStream::peer_addr() const { return name_of(fd_.get(), true); }
IoResult<SocketAddr> TcpStream::local_addr() const { return name_of(fd_.get(), false); }

// ---------------------------------------------------------------------------
// Listeners

IoResult<TcpListener> TcpListener::bind(const SocketAddr& addr) {
  Descriptor fd(::socket(addr.family(), SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
  if (!fd.valid()) return std::unexpected(last_error());
  // A restarted server takes its port back while old connections linger.
  const int one = 1;
  if (::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) < 0) return std::unexpected(last_error());
  if (::bind(fd.get(), static_cast<const sockaddr*>(addr.raw()), static_cast<socklen_t>(addr.size())) < 0)
    return std::unexpected(last_error());
  if (::listen(fd.get(), 128) < 0) return std::unexpected(last_error());
  return TcpListener(std::move(fd));
}

IoResult<TcpListener> TcpListener::bind(std::string_view host, std::uint16_t port) {
  auto addrs = resolve(host, port);
  if (!addrs) return std::unexpected(std::move(addrs.error()));
  IoError last;
  for (const SocketAddr& a : *addrs) {
    auto l = bind(a);
    if (l) return l;
    last = std::move(l.error());
  }
  return std::unexpected(std::move(last));
}

IoResult<void> TcpListener::set_nonblocking(bool on) { return set_flag(fd_.get(), O_NONBLOCK, on); }

IoResult<std::pair<TcpStream, SocketAddr>> TcpListener::accept() {
  for (;;) {
    sockaddr_storage storage{};
    // Set afresh for each try, since `accept4` reads it as the room available and writes the
    // address's size back.
    socklen_t len = sizeof storage;
    // accept4 without SOCK_NONBLOCK: the new stream blocks whatever the listener does.
    Descriptor fd(::accept4(fd_.get(), reinterpret_cast<sockaddr*>(&storage), &len, SOCK_CLOEXEC));
    if (!fd.valid()) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK)
        return std::unexpected(IoError{IoKind::WouldBlock, "no connection is waiting"});
      return std::unexpected(last_error());
    }
    auto addr = SocketAddr::from_raw(&storage, len);
    // A peer address that is not IPv4 or IPv6 does not cost the connection: the stream comes with
    // an empty `SocketAddr`.
    return std::pair{TcpStream(std::move(fd)), addr.value_or(SocketAddr{})};
  }
}

IoResult<SocketAddr> TcpListener::local_addr() const { return name_of(fd_.get(), false); }

}  // namespace net
