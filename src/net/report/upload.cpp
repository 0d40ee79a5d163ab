#include "net/report/upload.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "net/platform/deflate.hpp"
#include "net/platform/socket.hpp"
#include "net/report/report.hpp"
#include "net/wire/hello.hpp"
#include "sim/core/checksum.hpp"
#include "sim/core/format.hpp"
#include "sim/core/utf8.hpp"

namespace net::report_upload {

namespace fs = std::filesystem;

namespace {

void put_be(Bytes& out, std::uint64_t v, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::uint64_t get_be(std::span<const std::uint8_t> b) {
  std::uint64_t v = 0;
  for (const std::uint8_t x : b) v = v << 8 | x;
  return v;
}

// A port as the address texts write it: decimal digits, optionally after
// one "+", at most 65535.
std::optional<std::uint16_t> port_of(std::string_view s, bool plus_allowed) {
  if (plus_allowed && !s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.size() > 5 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  unsigned v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  if (v > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(v);
}

// An IPv4 address and a port, or an IPv6 address in brackets and a port.
bool is_socket_address(std::string_view s) {
  const std::size_t colon = s.rfind(':');
  if (colon == std::string_view::npos || !port_of(s.substr(colon + 1), false)) return false;
  std::string host(s.substr(0, colon));
  unsigned char raw[16];
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    return ::inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), raw) == 1;
  return ::inet_pton(AF_INET, host.c_str(), raw) == 1;
}

// The sentence of an attempt that failed on the connection.
std::string exchange_failure(const IoError& e) {
  switch (e.kind) {
    case IoKind::ConnectionReset:
    case IoKind::ConnectionAborted:
    case IoKind::UnexpectedEof: return "the receiver closed the connection";
    case IoKind::WouldBlock:
    case IoKind::TimedOut: return "the receiver did not answer in time";
    default: return fmt::format("the connection failed: {}", e.message);
  }
}

std::atomic<std::uint64_t> fresh_count{0};

}  // namespace

std::uint64_t fresh(std::string_view tag) {
  // A report's key is its identity at the receiver, and anyone who can guess
  // it can answer for the report: so it comes from the system's random
  // source, not from the time and process id, which others can narrow
  // down. Only where the random source fails do the time, a count, the
  // process id and the tag decide, so that two calls still differ.
  std::uint64_t random = 0;
  std::size_t got = 0;
  auto* raw = reinterpret_cast<unsigned char*>(&random);
  while (got < sizeof random) {
    const ssize_t n = ::getrandom(raw + got, sizeof random - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  const std::uint64_t time = ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
  const std::uint64_t count = fresh_count.fetch_add(1);
  const std::string text = fmt::format("{}/{}/{}/{}", time, count, ::getpid(), tag);
  sim::checksum::Hasher h;
  for (const char c : text) h.byte(static_cast<std::uint8_t>(c));
  return got == sizeof random ? random : h.state ^ random;
}

std::string with_reports_port(std::string_view address) {
  const std::string_view a = sim::utf8::trim(address);
  if (is_socket_address(a)) return std::string(a);
  const std::size_t colon = a.rfind(':');
  if (colon != std::string_view::npos && (colon == 0 || a[colon - 1] != ':') && port_of(a.substr(colon + 1), true))
    return std::string(a);
  // A bare IPv6 literal ("::1") is bracketed before the port is joined:
  // "::1:7778" would read back as another address. This amends the rule
  // that appends ":7778" to any address without a port.
  unsigned char raw6[16];
  if (::inet_pton(AF_INET6, std::string(a).c_str(), raw6) == 1) return fmt::format("[{}]:{}", a, default_port);
  return fmt::format("{}:{}", a, default_port);
}

std::optional<std::pair<std::string, std::uint16_t>> split_host_port(std::string_view address) {
  const std::size_t colon = address.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto port = port_of(address.substr(colon + 1), true);
  if (!port) return std::nullopt;
  std::string_view host = address.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return std::pair{std::string(host), *port};
}

std::string megabytes(std::uint64_t bytes) {
  return sim::fixed(static_cast<double>(bytes) / 1048576.0, 1) + " MB";
}

// ---------------------------------------------------------------------------
// The files of a report

sim::Result<void> folder_files::walk(const fs::path& folder, std::string_view prefix, unsigned depth,
                                     std::vector<File>& files) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::unexpected(fmt::format("cannot read {}: {}", report::path_text(folder), ec.message()));
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& full = it->path();
    const std::string name = report::path_text(full.filename());
    if (name.starts_with('.')) continue;
    std::error_code kind;
    const fs::file_status st = fs::symlink_status(full, kind);
    if (kind) continue;
    const std::string relative = prefix.empty() ? name : fmt::format("{}/{}", prefix, name);
    if (fs::is_symlink(st)) continue;
    if (fs::is_directory(st)) {
      if (depth < depth_limit)
        if (auto r = walk(full, relative, depth + 1, files); !r) return r;
      continue;
    }
    files.emplace_back(relative, full);
  }
  return {};
}

std::uint64_t dir_size(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return 0;
  std::uint64_t total = 0;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code kind;
    const fs::file_status st = fs::symlink_status(it->path(), kind);
    if (kind) continue;
    if (fs::is_directory(st)) {
      total += dir_size(it->path());
      continue;
    }
    std::uint64_t length = 0;
    if (fs::is_symlink(st)) {
      // A link's own length is that of the path it holds.
      length = static_cast<std::uint64_t>(fs::read_symlink(it->path(), kind).native().size());
    } else {
      const auto size = fs::file_size(it->path(), kind);
      if (!kind) length = size;
    }
    total += std::max<std::uint64_t>(length, 4096);
  }
  return total;
}

namespace {

// Appends the file's bytes to `out`, at most `most`: one byte more than that
// tells that it has grown past what the report may take.
sim::Result<void> append_file(const fs::path& path, Bytes& out, std::uint64_t most) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::unexpected(fmt::format("cannot read {}: {}", report::path_text(path), std::strerror(errno)));
  // Room for the file as it stands and one byte more, which tells its end
  // (or that it grew): the buffer is grown only as far as the file reaches.
  struct stat st {};
  std::uint64_t expected = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  std::uint64_t taken = 0;
  for (;;) {
    const std::uint64_t want = taken < expected ? expected - taken + 1 : 65536;
    const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(most - taken + 1, want));
    if (room == 0) break;
    const std::size_t at = out.size();
    out.resize(at + room);
    const ssize_t n = ::read(fd, out.data() + at, room);
    if (n < 0 && errno == EINTR) {
      out.resize(at);
      continue;
    }
    if (n < 0) {
      const int code = errno;
      ::close(fd);
      return std::unexpected(fmt::format("cannot read {}: {}", report::path_text(path), std::strerror(code)));
    }
    out.resize(at + static_cast<std::size_t>(n));
    taken += static_cast<std::uint64_t>(n);
    if (n == 0 || taken > most) break;
  }
  ::close(fd);
  return {};
}

std::string too_large(std::uint64_t bytes) {
  return fmt::format("the report is {}, more than the {} the receiver takes: send its folder by hand",
                     megabytes(bytes), megabytes(size_limit));
}

}  // namespace

sim::Result<PackedReport> pack_folder(const fs::path& folder) {
  std::vector<folder_files::File> files;
  if (auto r = folder_files::walk(folder, "", 1, files); !r) return std::unexpected(std::move(r.error()));
  std::sort(files.begin(), files.end());
  if (files.size() > file_limit)
    return std::unexpected(
        fmt::format("the report has {} files, more than the {} the receiver takes", files.size(), file_limit));

  // The files' sizes alone are checked here, before anything is read or
  // sent; the receiver judges the stream, paths and lengths included, and
  // refuses one that is still too large as soon as it reads the header.
  std::uint64_t sum = 0, stream = 2;
  std::vector<std::uint64_t> admitted;
  admitted.reserve(files.size());
  for (const auto& [relative, full] : files) {
    std::error_code ec;
    const auto size = fs::file_size(full, ec);
    const std::uint64_t length = ec ? 0 : size;
    admitted.push_back(length);
    sum += length;
    stream += 2 + std::min<std::size_t>(relative.size(), 65535) + 4 + length;
  }
  if (sum > size_limit) return std::unexpected(too_large(sum));

  Bytes unpacked;
  unpacked.reserve(static_cast<std::size_t>(stream));
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& [relative, full] = files[i];
    const std::string_view path = std::string_view(relative).substr(0, 65535);
    put_be(unpacked, path.size(), 2);
    unpacked.insert(unpacked.end(), path.begin(), path.end());
    const std::size_t length_at = unpacked.size();
    put_be(unpacked, 0, 4);
    const std::size_t content_at = unpacked.size();
    // Read no further than the size the check admitted (one byte more tells
    // that the file grew): a file that changed between the check and the
    // read would send something other than what was checked.
    if (auto r = append_file(full, unpacked, admitted[i]); !r) return std::unexpected(std::move(r.error()));
    const std::uint64_t length = unpacked.size() - content_at;
    if (length != admitted[i])
      return std::unexpected(
          fmt::format("{} changed while the report was being read: send it again", report::path_text(full)));
    for (int k = 0; k < 4; ++k) unpacked[length_at + k] = static_cast<std::uint8_t>(length >> (24 - 8 * k));
  }
  put_be(unpacked, 0, 2);

  PackedReport packed;
  packed.unpacked_len = unpacked.size();
  packed.block.reserve(unpacked.size() / 3);
  if (!deflate::compress_raw(unpacked, level, packed.block)) return std::unexpected("the report could not be compressed");
  return packed;
}

Bytes stream_of(const std::vector<std::pair<std::string, std::string>>& files) {
  Bytes out;
  for (const auto& [path, content] : files) {
    put_be(out, path.size(), 2);
    out.insert(out.end(), path.begin(), path.end());
    put_be(out, content.size(), 4);
    out.insert(out.end(), content.begin(), content.end());
  }
  put_be(out, 0, 2);
  return out;
}

// ---------------------------------------------------------------------------
// The exchange

Bytes header(std::string_view version, std::string_view key, std::uint64_t packed_len, std::uint64_t unpacked_len) {
  Bytes out(magic.begin(), magic.end());
  put_be(out, protocol, 4);
  for (std::string_view text : {version.substr(0, 255), key.substr(0, 255)}) {
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
  }
  put_be(out, packed_len, 8);
  put_be(out, unpacked_len, 8);
  return out;
}

Bytes answer(std::uint8_t status, std::string_view text) {
  text = text.substr(0, answer_limit);
  Bytes out(magic.begin(), magic.end());
  put_be(out, protocol, 4);
  out.push_back(status);
  put_be(out, text.size(), 2);
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

IoResult<Answer> read_answer(Input& in) {
  std::uint8_t head[15];
  if (auto st = read_exact(in, head); !st) return std::unexpected(std::move(st.error()));
  if (text_of(std::span(head, 8)) != magic)
    return std::unexpected(IoError{IoKind::InvalidData, "that is not a Tavrosel report receiver"});
  const std::size_t length = static_cast<std::size_t>(get_be(std::span(head + 13, 2)));
  if (length > answer_limit) return std::unexpected(IoError{IoKind::InvalidData, "the receiver's answer is too long"});
  Bytes body(length);
  if (auto st = read_exact(in, body); !st) return std::unexpected(std::move(st.error()));
  std::string text = hello::utf8_lossy(text_of(body));
  switch (head[12]) {
    case go_on: return Answer{Answer::GoOn{}};
    case accepted: return Answer{Answer::Accepted{std::move(text)}};
    case known: return Answer{Answer::Known{std::move(text)}};
    default: return Answer{Answer::Refused{std::move(text)}};
  }
}

namespace {

// What an answer after the header (first) or after the block makes of the attempt;
// none: go on.
std::optional<sim::Result<SendOutcome>> settle(const Answer& a, bool first) {
  if (const auto* x = std::get_if<Answer::Accepted>(&a.value)) return SendOutcome{x->id, false};
  if (const auto* x = std::get_if<Answer::Known>(&a.value)) return SendOutcome{x->id, true};
  if (const auto* x = std::get_if<Answer::Refused>(&a.value))
    return std::unexpected(fmt::format("refused by the receiver: {}", x->reason));
  if (first) return std::nullopt;
  return std::unexpected("the receiver answered out of turn");
}

sim::Result<SendOutcome> exchange(TcpStream& conn, std::string_view key, const PackedReport& report,
                                  std::chrono::milliseconds timeout) {
  const auto failed = [](const IoError& e) { return std::unexpected(exchange_failure(e)); };
  if (auto st = conn.set_read_timeout(timeout); !st) return failed(st.error());
  if (auto st = conn.set_write_timeout(timeout); !st) return failed(st.error());
  if (auto st = conn.write_all(header(hello::version_text(), key, report.block.size(), report.unpacked_len)); !st)
    return failed(st.error());
  auto first = read_answer(conn);
  if (!first) return failed(first.error());
  if (auto done = settle(*first, true)) return std::move(*done);
  if (auto st = conn.write_all(report.block); !st) return failed(st.error());
  auto second = read_answer(conn);
  if (!second) return failed(second.error());
  return std::move(*settle(*second, false));
}

}  // namespace

void Cancel::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  if (conn_) (void)conn_->shutdown(Shutdown::Both);
}

bool Cancel::stopped() {
  std::lock_guard lock(mutex_);
  return stopped_;
}

bool Cancel::hold(const TcpStream& conn) {
  std::lock_guard lock(mutex_);
  if (stopped_) return false;
  auto clone = conn.try_clone();
  if (clone) conn_ = std::move(*clone);
  return true;
}

void Cancel::release() {
  std::lock_guard lock(mutex_);
  conn_.reset();
}

sim::Result<SendOutcome> send_packed(std::string_view address, std::string_view key, const PackedReport& report,
                                     std::chrono::milliseconds connect_timeout,
                                     std::chrono::milliseconds transfer_timeout, Cancel* cancel) {
  const std::string target = with_reports_port(address);
  const auto host_port = split_host_port(target);
  if (!host_port) return std::unexpected(fmt::format("cannot find {}", target));
  auto addrs = resolve(host_port->first, host_port->second);
  if (!addrs) return std::unexpected(fmt::format("cannot find {}: {}", target, addrs.error().message));
  std::string pending = fmt::format("cannot find {}", target);
  for (const SocketAddr& a : *addrs) {
    if (cancel && cancel->stopped()) return std::unexpected(std::string(cancelled));
    auto conn = TcpStream::connect(a, connect_timeout);
    if (!conn) {
      pending = fmt::format("cannot reach {}: {}", a.text(), conn.error().message);
      continue;
    }
    if (cancel && !cancel->hold(*conn)) return std::unexpected(std::string(cancelled));
    auto outcome = exchange(*conn, key, report, transfer_timeout);
    if (cancel) cancel->release();
    (void)conn->shutdown(Shutdown::Both);
    return outcome;
  }
  return std::unexpected(std::move(pending));
}

}  // namespace net::report_upload
