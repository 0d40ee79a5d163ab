// Receiving one report on its connection's thread: the header read and
// checked, room reserved, the files unpacked as they arrive into an incoming
// folder, the complete report given its name and its received.json, and
// the outcome answered and logged.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <system_error>

#include <fmt/format.h>

#include "net/platform/deflate.hpp"
#include "net/replay/recording.hpp"
#include "net/report/receiver.hpp"
#include "net/report/report.hpp"
#include "net/wire/hello.hpp"
#include "sim/core/json.hpp"
#include "sim/core/utf8.hpp"

namespace net::report_upload {

namespace fs = std::filesystem;

namespace {

using Served = Outcome::Served;
using Refusal = Outcome::Refusal;

// io_refusal recognises the passed deadline by this exact text, so Timed must use the same
// constant in its errors.
constexpr std::string_view too_long = "the upload took too long";

// ---------------------------------------------------------------------------
// Readers

// The connection as a reader within the connection's deadline: each read
// waits at most the per-read time-out, and none past the deadline.
class Timed final : public Input {
 public:
  Timed(Connection& conn, Clock::time_point deadline, std::chrono::milliseconds io_timeout)
      : conn_(conn), deadline_(deadline), io_timeout_(io_timeout) {}

  // Sets the connection's time-out anew before each read to the smaller of the per-read limit and
  // the time left, so a sender that trickles bytes cannot outlast the deadline.
  IoResult<std::size_t> read_some(std::span<std::uint8_t> into) override {
    const auto left = deadline_ - Clock::now();
    if (left <= Clock::duration::zero()) return std::unexpected(IoError{IoKind::TimedOut, std::string(too_long)});
    auto wait = std::min<Clock::duration>(io_timeout_, left);
    // Rounded up, since rounding down could turn the last fraction of a millisecond into a wait of
    // 0: with 12.4 ms left the read waits 13 ms. The clamp keeps the value from 1 to the largest
    // unsigned 32-bit number.
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait);
    ms = std::clamp(ms, std::chrono::milliseconds(1), std::chrono::milliseconds(4294967295));
    if (auto st = conn_.set_read_timeout(ms); !st) return std::unexpected(std::move(st.error()));
    auto got = conn_.read_some(into);
    // A time-out at or after the deadline is reported as the whole upload taking too long; an
    // earlier one keeps its own error and becomes "timed out" in io_refusal.
    if (!got && (got.error().kind == IoKind::TimedOut || got.error().kind == IoKind::WouldBlock) &&
        Clock::now() >= deadline_)
      return std::unexpected(IoError{IoKind::TimedOut, std::string(too_long)});
    return got;
  }

 private:
  Connection& conn_;
  Clock::time_point deadline_;
  std::chrono::milliseconds io_timeout_;
};

// The decompressor's own refusal of its data is no fault of the transfer: it
// is taken as a failing connection, not as the data being refused, so that
// only the stream running past its announced length reads as unreadable.
class Unpacker final : public Input {
 public:
  Unpacker(Input& in, std::uint64_t packed) : raw_(in, packed) {}
  IoResult<std::size_t> read_some(std::span<std::uint8_t> into) override {
    auto got = raw_.read_some(into);
    // The kind decides what the sender hears: io_refusal answers InvalidData with "unreadable",
    // while Other closes the connection without an answer.
    if (!got && got.error().kind == IoKind::InvalidData) got.error().kind = IoKind::Other;
    return got;
  }

 private:
  deflate::RawReader raw_;
};

// The unpacked stream up to its announced length: more than that is refused.
class Capped final : public Input {
 public:
  Capped(Input& in, std::uint64_t cap) : in_(in), cap_(cap) {}

  IoResult<std::size_t> read_some(std::span<std::uint8_t> into) override {
    // An empty request must return before the probe below, which would otherwise take a byte from
    // the stream.
    if (into.empty()) return 0;
    // At the cap, one more byte is tried: the end of the stream is a normal end, any byte is an
    // error. Below the cap a read is shortened to fit, so with a cap of 1000 and 990 counted, a
    // 64-byte buffer receives at most 10.
    if (count_ == cap_) {
      std::uint8_t probe;
      auto got = in_.read_some(std::span(&probe, 1));
      if (!got) return got;
      if (*got == 0) return 0;
      return std::unexpected(IoError{IoKind::InvalidData, "it unpacks to more than announced"});
    }
    auto got = in_.read_some(into.first(static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), cap_ - count_))));
    if (got) count_ += *got;
    return got;
  }
  std::uint64_t count() const { return count_; }

 private:
  Input& in_;
  std::uint64_t cap_;
  std::uint64_t count_ = 0;
};

// A folder being received: removed with everything in it unless kept.
struct Incoming {
  // Stays empty until mkdir has succeeded, so that a failed mkdir never makes the destructor
  // remove a folder that this upload did not create.
  fs::path path;
  int fd = -1;  // the folder itself, where its files are made
  bool kept = false;

  Incoming() = default;
  // The destructor closes the descriptor and deletes the folder, so a copy would do both a second
  // time.
  Incoming(const Incoming&) = delete;
  Incoming& operator=(const Incoming&) = delete;
  ~Incoming() {
    if (fd >= 0) ::close(fd);
    if (path.empty() || kept) return;
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// ---------------------------------------------------------------------------
// Refusals

Refusal refuse(std::string reason) { return {std::move(reason), true}; }

// Chooses the words for a failed read or write and whether the sender gets them. Time-outs, an
// early end and unreadable data are answered; for anything else the connection itself is taken as
// broken, and the reason only goes to the log.
Refusal io_refusal(const IoError& e) {
  switch (e.kind) {
    case IoKind::WouldBlock: return refuse("timed out");
    case IoKind::InvalidData: return refuse(fmt::format("unreadable: {}", e.message));
    case IoKind::TimedOut: return refuse(e.message == too_long ? std::string(too_long) : "timed out");
    case IoKind::UnexpectedEof: return refuse("the upload ended early");
    default: return {fmt::format("connection: {}", e.message), false};
  }
}

// Big-endian bytes to a number: 0x01 0x2C gives 1 * 256 + 44 = 300. Takes at most 8 bytes, since
// with more the first ones would be shifted out.
std::uint64_t be(std::span<const std::uint8_t> b) {
  std::uint64_t v = 0;
  for (const std::uint8_t x : b) v = v << 8 | x;
  return v;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return out;
}

// Device names that Windows reserves, in any case: con, prn, aux, nul, com1 to com9 and lpt1 to
// lpt9. The caller passes the part before the first dot, because "con.txt" is reserved as well.
bool reserved_name(std::string_view stem) {
  const std::string s = lower(stem);
  if (s == "con" || s == "prn" || s == "aux" || s == "nul") return true;
  return s.size() == 4 && (s.starts_with("com") || s.starts_with("lpt")) && s[3] >= '1' && s[3] <= '9';
}

// The first `most` characters of a text.
std::string first_chars(std::string_view s, std::size_t most) {
  // Steps by whole code points, so the cut never falls inside a multi-byte character; a byte that
  // is not UTF-8 counts as one character.
  std::size_t i = 0;
  for (std::size_t n = 0; i < s.size() && n < most; ++n) {
    const auto cp = sim::utf8::next_code_point(s, i);
    i += cp ? cp->second : 1;
  }
  return std::string(s.substr(0, i));
}

// Makes the folders of the components but the last below `fd` and gives
// the last one's folder, opened; none when something of a folder's name is
// not a folder. Nothing is followed through a link.
int open_parent(int fd, const std::vector<std::string>& components) {
  // Works on a duplicate because the loop closes each folder after opening the next, and the
  // caller's descriptor must stay open for later files. The descriptor returned is the caller's to
  // close.
  int at = ::dup(fd);
  for (std::size_t i = 0; i + 1 < components.size() && at >= 0; ++i) {
    const char* name = components[i].c_str();
    if (::mkdirat(at, name, 0777) != 0 && errno != EEXIST) {
      ::close(at);
      return -1;
    }
    // An existing name passes mkdirat whatever it is; this open then fails on a file or a link,
    // which leaves -1 and ends the loop.
    const int next = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(at);
    at = next;
  }
  return at;
}

// Copies exactly `length` bytes from the stream into the file.
IoResult<void> copy_into(Input& in, int fd, std::uint64_t length) {
  // The buffer bounds the memory used whatever the file's length. A length of 0 reads nothing and
  // leaves an empty file.
  std::uint8_t buffer[65536];
  while (length > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, sizeof buffer));
    if (auto st = read_exact(in, std::span(buffer, n)); !st) return st;
    // write may take only part of the buffer or be interrupted by a signal, so it is repeated
    // until all n bytes are out.
    for (std::size_t done = 0; done < n;) {
      const ssize_t w = ::write(fd, buffer + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return std::unexpected(IoError::from_errno(errno));
      done += static_cast<std::size_t>(w);
    }
    length -= n;
  }
  return {};
}

template <class T>
using Step = std::expected<T, Refusal>;

}  // namespace

// ---------------------------------------------------------------------------

IoResult<std::string> read_short(Input& in) {
  // One length byte, then that many bytes. All of them are consumed even when some are dropped, so
  // the next field starts at the right place; spaces, control characters and bytes above 0x7E are
  // left out.
  std::uint8_t n;
  if (auto st = read_exact(in, std::span(&n, 1)); !st) return std::unexpected(std::move(st.error()));
  std::uint8_t bytes[255];
  if (auto st = read_exact(in, std::span(bytes, n)); !st) return std::unexpected(std::move(st.error()));
  std::string out;
  for (std::size_t i = 0; i < n; ++i)
    if (bytes[i] >= 0x21 && bytes[i] <= 0x7E) out += static_cast<char>(bytes[i]);
  return out;
}

// Splits at both kinds of slash and rewrites each part to ASCII letters, digits, '-', '.' and '_',
// so "C:\logs\my file.txt" becomes C_, logs, my_file.txt. Empty parts and "." are skipped, which
// also takes care of leading and doubled slashes. Distinct names can come out equal; unpack
// numbers those.
sim::Result<std::vector<std::string>> safe_path(std::string_view sent) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The test includes the end position so that an empty last part is still visited; start then
  // moves past the size and the loop ends.
  while (start <= sent.size()) {
    std::size_t end = sent.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = sent.size();
    const std::string_view part = sent.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    std::string c;
    // A character outside the kept set becomes one '_' however many bytes it has, and so does a
    // bad byte, so after this loop a part has 1 to 100 characters.
    for (std::size_t i = 0; i < part.size() && c.size() < 100;) {
      const auto cp = sim::utf8::next_code_point(part, i);
      const char32_t ch = cp ? cp->first : 0xFFFD;
      i += cp ? cp->second : 1;
      const bool keep = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                        ch == '-' || ch == '.' || ch == '_';
      c += keep ? static_cast<char>(ch) : '_';
    }
    // ".." becomes "__" and so cannot climb out of the folder. In other names only a dot at either
    // end is replaced: ".git" becomes "_git" and "name." becomes "name_".
    if (std::all_of(c.begin(), c.end(), [](char x) { return x == '.'; })) {
      c.assign(c.size(), '_');
    } else {
      if (c.front() == '.') c.front() = '_';
      if (c.back() == '.') c.back() = '_';
    }
    // Tested after the dots are settled, on what is before the first remaining dot: "CON.txt"
    // becomes "_CON.txt". The added character may bring a part to 101.
    if (reserved_name(std::string_view(c).substr(0, c.find('.')))) c.insert(c.begin(), '_');
    out.push_back(std::move(c));
  }
  // Reached by an empty path and by one made only of slashes and single dots. The depth checked
  // next counts the file's own name as well as its folders.
  if (out.empty()) return std::unexpected("a file without a name");
  if (out.size() > depth_limit)
    return std::unexpected(fmt::format("a file {} folders deep (at most {})", out.size(), depth_limit));
  return out;
}

namespace {

struct Header {
  std::uint32_t protocol = 0;
  std::string version;
  std::string key;
  std::uint64_t packed = 0;
  std::uint64_t unpacked = 0;
};

// Reads the fixed order of the header: 8 bytes of magic, 4 of protocol, the version and key as
// short strings, then the packed and unpacked lengths of 8 bytes each. The values are checked
// later by receive, apart from the magic.
Step<Header> read_header(Input& in, Outcome& out) {
  Header h;
  std::uint8_t head[12];
  // The magic alone first: what is not a report sender is told apart at once.
  if (auto st = read_exact(in, std::span(head, 8)); !st) return std::unexpected(io_refusal(st.error()));
  // Refused without an answer, since the other side does not speak this protocol.
  if (text_of(std::span(head, 8)) != magic) return std::unexpected(Refusal{"not a report sender", false});
  if (auto st = read_exact(in, std::span(head + 8, 4)); !st) return std::unexpected(io_refusal(st.error()));
  h.protocol = static_cast<std::uint32_t>(be(std::span(head + 8, 4)));
  for (std::string* text : {&h.version, &h.key}) {
    auto s = read_short(in);
    if (!s) return std::unexpected(io_refusal(s.error()));
    *text = std::move(*s);
  }
  // The key is reduced to at most 64 letters, digits and dashes before it is looked up, logged or
  // stored, so the same sent key always leads to the same entry.
  std::string key;
  for (const char c : h.key)
    if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-') && key.size() < 64)
      key += c;
  h.key = std::move(key);
  std::uint8_t lengths[16];
  if (auto st = read_exact(in, lengths); !st) return std::unexpected(io_refusal(st.error()));
  h.packed = be(std::span(lengths, 8));
  h.unpacked = be(std::span(lengths + 8, 8));
  // Kept in the outcome so that serve can log it for a later refusal; a header that breaks off
  // earlier leaves it unset.
  out.announced = h.unpacked;
  return h;
}

// The files of the stream into the incoming folder, to the end mark.
struct Unpacked {
  std::uint64_t files = 0;
  std::uint64_t announced_bytes = 0;  // the files' content lengths
  // Makes many tiny files cost room: files of 10, 5000 and 0 bytes count as 4096 + 5000 + 4096 =
  // 13192.
  std::uint64_t counted = 0;          // each file's length or 4096, whichever is larger
  std::vector<std::pair<std::string, std::string>> renamed;
};

// Each file comes as a 2-byte path length, the path, a 4-byte content length and the content; a
// path length of 0 ends the stream. Limits are checked before the bytes they cover are read, and
// any refusal leaves the files so far to be removed with the incoming folder.
Step<Unpacked> unpack(Shared& shared, Input& stream, const Header& h, Incoming& incoming, Reservation& room) {
  const ReceiverConfig& config = shared.config;
  Unpacked u;
  std::set<std::string> taken;
  const auto io = [](const IoError& e) { return std::unexpected(io_refusal(e)); };
  for (;;) {
    std::uint8_t two[2];
    if (auto st = read_exact(stream, two); !st) return io(st.error());
    const std::size_t path_len = static_cast<std::size_t>(be(two));
    if (path_len == 0) return u;
    if (path_len > path_limit)
      return std::unexpected(refuse(fmt::format("a path of {} bytes (at most {})", path_len, path_limit)));
    if (++u.files > file_limit) return std::unexpected(refuse(fmt::format("more than {} files", file_limit)));
    Bytes raw(path_len);
    if (auto st = read_exact(stream, raw); !st) return io(st.error());
    const std::string sent = hello::utf8_lossy(text_of(raw));
    auto components = safe_path(sent);
    if (!components) return std::unexpected(refuse(std::move(components.error())));
    // At the top level that name belongs to the record that receive writes itself, so the sender's
    // file of that name is moved aside, in any letter case.
    if (components->size() == 1 && lower((*components)[0]) == "received.json") (*components)[0] = "received-client.json";

    const std::string last = components->back();
    const auto joined = [&] {
      std::string s;
      for (const std::string& c : *components) s += (s.empty() ? "" : "/") + c;
      return s;
    };
    std::string stored = joined();
    // Names are compared in lower case, so two that differ only in case stay apart on file systems
    // that ignore it. The number goes before the original last part, keeping the extension and not
    // piling up: a second "a.txt" is stored as "2-a.txt", a third as "3-a.txt".
    for (unsigned n = 2; taken.contains(lower(stored)); ++n) {
      if (n > file_limit + 1) return std::unexpected(refuse("too many files of the same name"));
      components->back() = fmt::format("{}-{}", n, last);
      stored = joined();
    }
    taken.insert(lower(stored));
    if (stored != sent) u.renamed.emplace_back(first_chars(sent, 200), stored);

    std::uint8_t four[4];
    if (auto st = read_exact(stream, four); !st) return io(st.error());
    const std::uint64_t length = be(four);
    // Summed from the announced lengths before any content is read, so a file that cannot fit is
    // refused here rather than after its bytes have been stored.
    u.announced_bytes += length;
    if (u.announced_bytes > h.unpacked) return std::unexpected(refuse("a file longer than the report announced"));
    u.counted += std::max<std::uint64_t>(length, 4096);
    // The room reserved at first is the unpacked length, which small files can exceed in the
    // count: with 10000 bytes reserved, the third 100-byte file brings it to 12288 and the
    // reservation has to grow.
    if (u.counted > room.bytes() && !room.grow(u.counted, config.max_store_bytes))
      return std::unexpected(
          refuse("the developer's report storage is full: the report is kept on your computer"));

    // The components are safe names (no separators, no "." or ".."): the
    // file cannot land outside the incoming folder, which this confirms.
    for (const std::string& c : *components)
      if (c.empty() || c == "." || c == ".." || c.find('/') != std::string::npos)
        return std::unexpected(refuse("a file outside the report"));
    // Fails when an earlier file has the name of a folder needed now, such as "a" followed by
    // "a/b".
    const int parent = open_parent(incoming.fd, *components);
    if (parent < 0) return std::unexpected(refuse(fmt::format("a file and a folder of the same name ({})", stored)));
    const int fd =
        ::openat(parent, components->back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    ::close(parent);
    if (fd < 0) return std::unexpected(refuse(fmt::format("cannot store {}", stored)));
    auto copied = copy_into(stream, fd, length);
    ::close(fd);
    if (!copied) return io(copied.error());
  }
}

}  // namespace

// Runs the checks from cheap to costly: header, rate and known key, sizes, then storage room, and
// only then tells the sender to go on. The files are unpacked into a hidden folder that is renamed
// once complete. Every return before the rename lets Incoming delete what was stored.
Outcome receive(Shared& shared, Connection& conn, const Peer& peer, Clock::time_point deadline) {
  const ReceiverConfig& config = shared.config;
  Outcome out;
  const auto refused = [&](Refusal r) {
    out.value = std::move(r);
    return std::move(out);
  };
  Timed timed(conn, deadline, config.io_timeout);

  auto header = read_header(timed, out);
  if (!header) return refused(std::move(header.error()));
  const Header& h = *header;
  if (h.protocol != protocol)
    return refused(refuse(fmt::format("this receiver takes reports protocol {}, not {}", protocol, h.protocol)));

  {
    // The state is shared between connections, so it is locked only for these short blocks and
    // never while waiting for the network.
    auto state = shared.state.lock();
    if (!state) return refused(refuse("busy"));
    auto& s = **state;
    const auto now = Clock::now();
    // Goes through every bucket, not just this peer's, so that entries of senders who have gone
    // quiet do not pile up.
    for (auto it = s.recent.begin(); it != s.recent.end();) {
      auto& queue = it->second;
      while (!queue.empty() && now - queue.front() > std::chrono::seconds(3600)) queue.pop_front();
      it = queue.empty() ? s.recent.erase(it) : std::next(it);
    }
    // This lookup creates the entry when there is none; with a limit of 0 it would stay behind
    // empty, so the refusal below erases it.
    auto& mine = s.recent[peer.bucket];
    if (mine.size() >= config.per_hour) {
      if (mine.empty()) s.recent.erase(peer.bucket);
      return refused(refuse(
          fmt::format("more than {} reports from your address in an hour: try again later", config.per_hour)));
    }
    // Counted before the key and sizes are looked at, so repeats and reports refused later use up
    // the hourly number too, while attempts over the limit do not.
    mine.push_back(now);
    if (!h.key.empty()) {
      // A sender that repeats a stored report gets its id again and does not have to send the
      // block.
      if (auto it = s.known.find(h.key); it != s.known.end()) {
        out.value = Served{known, it->second,
                           fmt::format("known {}: key {} is report {}, not stored again", peer.ip, h.key, it->second)};
        return out;
      }
    }
  }

  if (h.packed == 0 || h.unpacked == 0) return refused(refuse("an empty report"));
  if (h.unpacked > config.max_report_bytes)
    return refused(refuse(fmt::format("the report is {}, more than the {} this receiver takes", megabytes(h.unpacked),
                                      megabytes(config.max_report_bytes))));
  // Deflate can make incompressible data slightly larger, so the packed length may exceed the
  // unpacked limit by 1048576 bytes.
  if (h.packed > config.max_report_bytes + 1048576)
    return refused(refuse(fmt::format("the packed report is {}, more than the {} this receiver takes",
                                      megabytes(h.packed), megabytes(config.max_report_bytes))));

  std::optional<Reservation> room;
  {
    auto state = shared.state.lock();
    if (!state) return refused(refuse("busy"));
    auto& s = **state;
    // The test and the addition share one lock, so two uploads cannot both claim the last free
    // room. The size check above has already bounded the unpacked length that enters this sum.
    if (s.used + s.reserved + h.unpacked > config.max_store_bytes)
      return refused(refuse("the developer's report storage is full: the report is kept on your computer"));
    s.reserved += h.unpacked;
  }
  room.emplace(shared, h.unpacked);

  (void)conn.set_write_timeout(config.io_timeout);
  // Nothing of the block is read before this answer has been sent.
  if (auto st = conn.write_all(answer(go_on, "")); !st) return refused(io_refusal(st.error()));

  Incoming incoming;
  // The leading dot keeps a half-received folder out of report::list, which skips such names.
  const fs::path incoming_path = config.dir / fmt::format(".incoming-{}", replay::hex16(fresh(peer.ip)));
  if (::mkdir(incoming_path.c_str(), 0777) != 0)
    return refused(refuse(fmt::format("cannot store: {}", std::strerror(errno))));
  incoming.path = incoming_path;
  incoming.fd = ::open(incoming_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (incoming.fd < 0) return refused(refuse(fmt::format("cannot store: {}", std::strerror(errno))));

  // The block is read as it arrives, never held whole: at most its announced
  // length from the connection, unpacked no further than announced.
  Unpacker unpacker(timed, h.packed);
  Capped stream(unpacker, h.unpacked);
  auto files = unpack(shared, stream, h, incoming, *room);
  if (!files) return refused(std::move(files.error()));

  // The final name: the stamp and a fresh id that no stored report has.
  const std::string stamp = replay::utc_now().file;
  std::string id;
  fs::path final_path;
  // A taken id or a failed rename leads to another id, at most 20 times. The rename moves the
  // finished folder in one step, so its final name never shows a report with files still arriving.
  for (int attempt = 0; attempt < 20 && final_path.empty(); ++attempt) {
    std::string candidate = replay::hex8(fresh(h.key));
    if (auto state = shared.state.lock(); state && (*state)->ids.contains(candidate)) continue;
    const fs::path p = config.dir / fmt::format("{}-{}", stamp, candidate);
    // Never over something of that name: an existing empty folder would
    // otherwise be replaced.
    if (::renameat2(AT_FDCWD, incoming.path.c_str(), AT_FDCWD, p.c_str(), RENAME_NOREPLACE) == 0) {
      id = std::move(candidate);
      final_path = p;
    }
  }
  if (final_path.empty()) return refused(refuse("cannot store: no free name"));
  // The folder now lives under its final name; the destructor must only close the descriptor.
  incoming.kept = true;

  Received record;
  record.id = id;
  record.received_utc = replay::utc_now().display;
  record.game_version = h.version;
  record.reports_protocol = h.protocol;
  record.packed_bytes = h.packed;
  // The bytes really unpacked, whereas the packed length beside it is the announced one.
  record.unpacked_bytes = stream.count();
  record.files = files->files;
  record.renamed = std::move(files->renamed);
  record.key = h.key;
  const std::string json = sim::json::to_string_pretty(record, "  ");
  (void)report::write_whole(final_path / "received.json", json);

  if (auto state = shared.state.lock()) {
    auto& s = **state;
    // The record file is counted by the same rule as the others, at least 4096 bytes.
    s.used += std::max<std::uint64_t>(json.size(), 4096) + files->counted;
    if (!h.key.empty()) s.known[h.key] = id;
    s.ids.insert(id);
  }
  out.value = Served{accepted, id,
                     fmt::format("accepted {}: {} ({} packed), {} files, game {}, id {}", peer.ip,
                                 megabytes(files->announced_bytes), megabytes(h.packed), files->files, h.version, id)};
  return out;
}

// One deadline, taken at the start, covers the whole upload. Both outcomes are logged, also when
// the sender gets no answer, and the connection is shut down last.
void serve(Shared& shared, Connection& conn, const Peer& peer) {
  using namespace std::chrono_literals;
  const Clock::time_point deadline = Clock::now() + shared.config.time_limit;
  Outcome out = receive(shared, conn, peer, deadline);
  (void)conn.set_write_timeout(shared.config.io_timeout);
  if (auto* served = std::get_if<Served>(&out.value)) {
    (void)conn.write_all(answer(served->status, served->text));
    shared.log(served->log_line);
  } else {
    const auto& refusal = std::get<Refusal>(out.value);
    if (refusal.answered) {
      (void)conn.write_all(answer(refused, refusal.reason));
      // Closing only the sending side marks the end of the answer while reading can continue.
      conn.shutdown(Shutdown::Write);
      // What the sender still writes is read and dropped for a while, so
      // that a sender in the middle of its block gets to read the refusal
      // rather than a reset.
      const auto until = Clock::now() + 2s;
      std::uint8_t sink[16384];
      while (Clock::now() < until) {
        // The draining stops at a pause of 250 ms, an error, the sender's end or after about 2
        // seconds, whichever comes first, so a refused sender cannot hold the thread for long.
        if (!conn.set_read_timeout(250ms)) break;
        auto got = conn.read_some(sink);
        if (!got || *got == 0) break;
      }
    }
    shared.log(fmt::format("refused {} ({} bytes announced): {}", peer.ip, out.announced, refusal.reason));
  }
  conn.shutdown(Shutdown::Both);
}

}  // namespace net::report_upload
