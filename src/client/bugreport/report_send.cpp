#include "client/bugreport/report_send.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "client/bugreport/bug_report.hpp"
#include "client/settings/remembered.hpp"
#include "net/platform/deflate.hpp"
#include "net/replay/recording.hpp"
#include "net/report/report.hpp"
#include "net/wire/hello.hpp"
#include "sim/core/utf8.hpp"

namespace client::report_send {

namespace fs = std::filesystem;
namespace ru = net::report_upload;

std::string address(std::string_view option) {
  if (const char* env = std::getenv("TAVROSEL_REPORTS_ADDR")) {
    const std::string_view trimmed = sim::utf8::trim(env);
    if (!trimmed.empty()) return ru::with_reports_port(trimmed);
  }
  const std::string_view trimmed = sim::utf8::trim(option);
  if (!trimmed.empty()) return ru::with_reports_port(trimmed);
  return fmt::format("{}:{}", remembered::default_address, ru::default_port);
}

void Cancel::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  if (conn_) (void)conn_->shutdown(net::Shutdown::Both);
}

bool Cancel::stopped() {
  std::lock_guard lock(mutex_);
  return stopped_;
}

bool Cancel::hold(const net::TcpStream& conn) {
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

namespace {

void put_be(net::Bytes& out, std::uint64_t v, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::string send_failure_text(const net::IoError& e) {
  switch (e.kind) {
    case net::IoKind::ConnectionReset:
    case net::IoKind::ConnectionAborted:
    case net::IoKind::UnexpectedEof: return "the receiver closed the connection";
    case net::IoKind::WouldBlock:
    case net::IoKind::TimedOut: return "the receiver did not answer in time";
    default: return fmt::format("the connection failed: {}", e.message);
  }
}

// Appends the file's bytes to `out`, reading no further than `admitted`
// bytes and one more: a file that grew since its size was checked is not
// read past what the check let through. The count read.
sim::Result<std::uint64_t> read_capped(const fs::path& path, std::uint64_t admitted, net::Bytes& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::unexpected(fmt::format("cannot read {}: {}", net::report::path_text(path), std::strerror(errno)));
  std::uint64_t taken = 0;
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(admitted) + 1);
  while (taken < admitted + 1) {
    const ssize_t n = ::read(fd, out.data() + start + taken, static_cast<std::size_t>(admitted + 1 - taken));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int code = errno;
      ::close(fd);
      out.resize(start);
      return std::unexpected(fmt::format("cannot read {}: {}", net::report::path_text(path), std::strerror(code)));
    }
    if (n == 0) break;
    taken += static_cast<std::uint64_t>(n);
  }
  ::close(fd);
  out.resize(start + static_cast<std::size_t>(taken));
  return taken;
}

}  // namespace

sim::Result<ru::PackedReport> pack(const fs::path& folder) {
  std::vector<ru::folder_files::File> files;
  if (auto r = ru::folder_files::walk(folder, "", 1, files); !r) return std::unexpected(std::move(r.error()));
  std::sort(files.begin(), files.end());
  if (files.size() > ru::file_limit)
    return std::unexpected(
        fmt::format("the report has {} files, more than the {} the receiver takes", files.size(), ru::file_limit));
  std::vector<std::uint64_t> sizes;
  std::uint64_t sum = 0;
  for (const auto& f : files) {
    std::error_code ec;
    const auto size = fs::file_size(f.second, ec);
    sizes.push_back(ec ? 0 : size);
    sum += sizes.back();
  }
  if (sum > ru::size_limit)
    return std::unexpected(fmt::format("the report is {}, more than the {} the receiver takes: send its folder by hand",
                                       ru::megabytes(sum), ru::megabytes(ru::size_limit)));
  net::Bytes stream;
  stream.reserve(static_cast<std::size_t>(sum) + files.size() * 64 + 2);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string_view name = std::string_view(files[i].first).substr(0, 65535);
    put_be(stream, name.size(), 2);
    stream.insert(stream.end(), name.begin(), name.end());
    const std::size_t length_at = stream.size();
    put_be(stream, 0, 4);
    auto read = read_capped(files[i].second, sizes[i], stream);
    if (!read) return std::unexpected(std::move(read.error()));
    // What was read must be what was checked: a report whose file changed
    // in between is refused rather than sent in a form nobody checked.
    if (*read != sizes[i])
      return std::unexpected(fmt::format("{} changed while the report was being read: send it again",
                                         net::report::path_text(files[i].second)));
    for (int k = 0; k < 4; ++k) stream[length_at + k] = static_cast<std::uint8_t>(*read >> (24 - 8 * k));
  }
  put_be(stream, 0, 2);
  ru::PackedReport packed;
  packed.unpacked_len = stream.size();
  packed.block.reserve(stream.size() / 3);
  if (!net::deflate::compress_raw(stream, ru::level, packed.block))
    return std::unexpected("the report could not be compressed");
  return packed;
}

namespace {

Outcome exchange(net::TcpStream& conn, std::string_view key, const ru::PackedReport& report,
                 std::chrono::milliseconds timeout) {
  const auto failed = [](const net::IoError& e) { return std::unexpected(send_failure_text(e)); };
  if (auto st = conn.set_read_timeout(timeout); !st) return failed(st.error());
  if (auto st = conn.set_write_timeout(timeout); !st) return failed(st.error());
  if (auto st = conn.write_all(ru::header(net::hello::version_text(), key, report.block.size(), report.unpacked_len));
      !st)
    return failed(st.error());
  bool first = true;
  for (;;) {
    auto answer = ru::read_answer(conn);
    if (!answer) {
      if (answer.error().kind == net::IoKind::InvalidData) return std::unexpected(answer.error().message);
      return failed(answer.error());
    }
    if (const auto* a = std::get_if<ru::Answer::Accepted>(&answer->value)) return ru::SendOutcome{a->id, false};
    if (const auto* k = std::get_if<ru::Answer::Known>(&answer->value)) return ru::SendOutcome{k->id, true};
    if (const auto* r = std::get_if<ru::Answer::Refused>(&answer->value))
      return std::unexpected(fmt::format("refused by the receiver: {}", r->reason));
    if (!first) return std::unexpected("the receiver answered out of turn");
    first = false;
    if (auto st = conn.write_all(report.block); !st) return failed(st.error());
  }
}

// Step 7 and on: resolved, connected, exchanged.
Outcome deliver(std::string_view address, std::string_view key, const ru::PackedReport& report,
                std::chrono::milliseconds connect_timeout, std::chrono::milliseconds transfer_timeout,
                Cancel* cancel) {
  const std::string target = ru::with_reports_port(address);
  const auto host_port = ru::split_host_port(target);
  if (!host_port) return std::unexpected(fmt::format("cannot find {}", target));
  auto addrs = net::resolve(host_port->first, host_port->second);
  if (!addrs) return std::unexpected(fmt::format("cannot find {}: {}", target, addrs.error().message));
  std::string pending = fmt::format("cannot find {}", target);
  for (const net::SocketAddr& a : *addrs) {
    if (cancel && cancel->stopped()) return std::unexpected("the game was closed before the report was sent");
    auto conn = net::TcpStream::connect(a, connect_timeout);
    if (!conn) {
      pending = fmt::format("cannot reach {}: {}", a.text(), conn.error().message);
      continue;
    }
    if (cancel && !cancel->hold(*conn)) return std::unexpected("the game was closed before the report was sent");
    auto outcome = exchange(*conn, key, report, transfer_timeout);
    if (cancel) cancel->release();
    (void)conn->shutdown(net::Shutdown::Both);
    return outcome;
  }
  return std::unexpected(std::move(pending));
}

}  // namespace

Outcome send_now(const fs::path& folder, std::string_view address, std::chrono::milliseconds connect_timeout,
                 std::chrono::milliseconds transfer_timeout, Cancel* cancel) {
  auto opened = net::ReportFolder::open(folder);
  if (!opened) return std::unexpected(std::move(opened.error()));
  net::ReportFacts facts = opened->facts;
  if (facts.upload.key.empty()) facts.upload.key = bug_report::new_key();
  facts.upload.choice = net::UploadChoice::Send;
  facts.upload.to = std::string(address);
  ++facts.upload.attempts;
  if (auto w = opened->rewrite(facts); !w) return std::unexpected(std::move(w.error()));

  Outcome outcome = [&]() -> Outcome {
    auto packed = pack(folder);
    if (!packed) return std::unexpected(std::move(packed.error()));
    return deliver(address, facts.upload.key, *packed, connect_timeout, transfer_timeout, cancel);
  }();

  if (outcome) {
    facts.upload.id = outcome->id;
    facts.upload.sent_utc = net::replay::utc_now().display;
    facts.upload.error.reset();
  } else {
    facts.upload.error = outcome.error();
  }
  (void)opened->rewrite(facts);
  return outcome;
}

// ---- The queue ----------------------------------------------------------------------

Uploader::Uploader() : finished_(std::make_shared<Finished>()), cancel_(std::make_shared<Cancel>()) {}

Uploader::~Uploader() {
  // The thread is never left running past its owner: the connection is
  // shut down so that it ends at once, and it is waited for.
  cancel_->stop();
  thread_ = net::NamedThread();
}

void Uploader::send(const fs::path& folder, std::string address) {
  if (is_sending(folder)) return;
  results_.erase(folder);
  queue_.emplace_back(folder, std::move(address));
  start_next();
}

void Uploader::start_next() {
  if (current_ || queue_.empty()) return;
  auto [folder, address] = std::move(queue_.front());
  queue_.pop_front();
  current_ = folder;
  // The previous upload's thread has ended (its result was drained).
  thread_ = net::NamedThread();
  try {
    thread_ = net::spawn("tavrosel-report-send", [finished = finished_, cancel = cancel_, folder, address,
                                                  connect = connect_timeout, transfer = transfer_timeout] {
      Outcome outcome = send_now(folder, address, connect, transfer, cancel.get());
      std::lock_guard lock(finished->mutex);
      finished->items.emplace_back(folder, std::move(outcome));
    });
  } catch (const std::system_error& e) {
    current_.reset();
    results_.insert_or_assign(folder, Outcome(std::unexpected(fmt::format("cannot start sending: {}", e.what()))));
  }
}

bool Uploader::is_sending(const fs::path& folder) const {
  if (current_ && *current_ == folder) return true;
  return std::any_of(queue_.begin(), queue_.end(), [&](const auto& e) { return e.first == folder; });
}

std::vector<std::pair<fs::path, Outcome>> Uploader::drain() {
  std::vector<std::pair<fs::path, Outcome>> out;
  {
    std::lock_guard lock(finished_->mutex);
    while (!finished_->items.empty()) {
      out.push_back(std::move(finished_->items.front()));
      finished_->items.pop_front();
    }
  }
  for (const auto& [folder, outcome] : out) {
    if (current_ && *current_ == folder) current_.reset();
    results_.insert_or_assign(folder, outcome);
  }
  start_next();
  return out;
}

const Outcome* Uploader::result(const fs::path& folder) const {
  const auto it = results_.find(folder);
  return it == results_.end() ? nullptr : &it->second;
}

void Uploader::wait_idle() {
  while (current_ || !queue_.empty()) {
    (void)drain();
    if (current_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace client::report_send
