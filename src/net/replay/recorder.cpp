/*
 * Turns the events of a running match into JSON lines, gathers them in a text buffer and feeds
 * that through a gzip writer into an output. The stream pointer is the shared state: while it is
 * held lines are written, and once it is gone, after a failure or the end line, later records are
 * dropped quietly. A failed write keeps its text as the error and drops the stream, so callers
 * need not check each call. The caller has to send the header first, since no method here enforces
 * the order.
 */
#include "net/replay/recorder.hpp"

#include <system_error>

#include <fmt/format.h>

#include "net/platform/deflate.hpp"
#include "net/platform/file.hpp"
#include "net/wire/hello.hpp"
#include "sim/core/json.hpp"
#include "sim/core/utf8.hpp"
#include "sim/state/checksums.hpp"

TAVROSEL_JSON_DEFINE(net::replay::PlayerEntry);
TAVROSEL_JSON_DEFINE(net::replay::Header);
TAVROSEL_JSON_DEFINE(net::replay::Footer);
TAVROSEL_JSON_DEFINE(net::replay::Record);

namespace net::replay {

std::uint64_t Record::tick() const {
  return std::visit(
      [](const auto& r) -> std::uint64_t {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, Header>) return 0;
        else if constexpr (std::is_same_v<T, End>) return r.footer.t;
        else return r.t;
      },
      value);
}

std::string clean_tag(std::string_view tag) {
  // Character by character, not byte by byte: "Ü" is one hyphen. A byte
  // that starts no valid sequence counts as a character of its own.
  std::string out;
  for (std::size_t i = 0; i < tag.size();) {
    const char c = tag[i];
    const auto point = sim::utf8::next_code_point(tag, i);
    i += point ? point->second : 1;
    if (c >= 'A' && c <= 'Z') out.push_back(static_cast<char>(c - 'A' + 'a'));
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out.push_back(c);
    else out.push_back('-');
  }
  // With "Ü-Boot 7!" the loop yields "--boot-7-"; the first kept character is at 2 and the last at
  // 7, so 7 - 2 + 1 = 6 characters remain: "boot-7".
  const auto first = out.find_first_not_of('-');
  if (first == std::string::npos) return "match";
  return out.substr(first, out.find_last_not_of('-') - first + 1);
}

// Members are initialised in the order they are declared, `out_` before `stream_`, so the gzip
// writer can be built on `*out_`; the parameter `out` is already empty by then.
Recorder::Recorder(std::unique_ptr<Output> out, std::string server_name, std::filesystem::path path)
    : server_name_(std::move(server_name)),
      started_utc_(utc_now().display),
      out_(std::move(out)),
      stream_(std::make_unique<deflate::GzipWriter>(*out_, 6)),
      path_(std::move(path)) {
  // The first header should not wait for the fingerprint's run.
  sim_fingerprint();
}

Recorder Recorder::over(std::unique_ptr<Output> out, std::string server_name, std::filesystem::path path) {
  return Recorder(std::move(out), std::move(server_name), std::move(path));
}

IoResult<Recorder> Recorder::create(const std::filesystem::path& dir, std::string_view tag, std::string server_name) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return std::unexpected(IoError::from_errno(ec.value()));
  const std::string base = utc_now().file + "-" + clean_tag(tag);
  IoError last;
  // The stamp has whole seconds, so two recordings with one tag begun in the same second collide
  // and the second gets "-2". Only a taken name is tried again; any other error ends the search at
  // once.
  for (int n = 1; n <= 1000; ++n) {
    const std::filesystem::path path = dir / (n == 1 ? base + ".tvr" : fmt::format("{}-{}.tvr", base, n));
    auto file = FileOutput::create_new(path);
    if (file) {
      // The list of recordings tells one being made from one cut short;
      // a file system without locks only loses that.
      (void)file->hold_writer_mark();
      return Recorder(std::make_unique<FileOutput>(std::move(*file)), std::move(server_name), path);
    }
    if (file.error().kind != IoKind::AlreadyExists) return std::unexpected(std::move(file.error()));
    last = std::move(file.error());
  }
  return std::unexpected(std::move(last));
}

Recorder::Recorder(Recorder&&) noexcept = default;
Recorder& Recorder::operator=(Recorder&& o) noexcept {
  if (this != &o) {
    // The old stream still writes to the old `out_`, so it is finished before either is replaced.
    // Moving `out_` leaves the Output itself at its address, which the moved stream goes on using.
    drop_stream();
    server_name_ = std::move(o.server_name_);
    started_utc_ = std::move(o.started_utc_);
    out_ = std::move(o.out_);
    stream_ = std::move(o.stream_);
    path_ = std::move(o.path_);
    error_ = std::move(o.error_);
    last_board_ = std::move(o.last_board_);
    pending_ = std::move(o.pending_);
    ended_ = o.ended_;
  }
  return *this;
}

Recorder::~Recorder() { drop_stream(); }

void Recorder::drop_stream() {
  if (!stream_) return;
  // Completed as far as it can be; nothing more can be told to anybody.
  if (!pending_.empty()) (void)stream_->write(bytes_of(pending_));
  pending_.clear();
  (void)stream_->finish();
  stream_.reset();
}

bool Recorder::compress_pending() {
  if (!stream_) return false;
  if (pending_.empty()) return true;
  auto st = stream_->write(bytes_of(pending_));
  pending_.clear();
  if (!st) {
    fail(st.error());
    return false;
  }
  return true;
}

void Recorder::write(const Record& record) {
  if (!stream_) return;
  {
    sim::json::TextWriter w(pending_);
    sim::json::write_value(w, record);
  }
  pending_.push_back('\n');
  // Checked after a whole line is in, so the buffer can pass 32 KiB by part of the last line, but
  // is never split inside one.
  if (pending_.size() >= pending_bytes) (void)compress_pending();
}

std::string refused_text(const std::filesystem::path& dir, std::string_view message) {
  return fmt::format("not recorded: the disk refused {} ({})", dir.string(), message);
}

std::string stopped_text(const std::filesystem::path& path, std::string_view error) {
  constexpr std::string_view prefix = "recording stopped: ";
  // fail() and end() store the error with this prefix; without the cut, "recording stopped: disk
  // full" would carry it into the phrase in brackets.
  if (error.starts_with(prefix)) error.remove_prefix(prefix.size());
  return fmt::format("recorded only in part: the disk refused {} ({})", path.string(), error);
}

void Recorder::fail(const IoError& error) {
  error_ = fmt::format("recording stopped: {}", error.message);
  // Emptied first, since drop_stream() would otherwise hand the lines that just failed to the
  // broken stream once more.
  pending_.clear();
  drop_stream();
}

void Recorder::flush() {
  // False can mean that the stream has just been dropped, so `stream_` must not be touched after
  // it.
  if (!compress_pending()) return;
  if (auto st = stream_->flush(); !st) fail(st.error());
}

void Recorder::header(std::string_view map, std::uint64_t seed, const MatchSettings& settings,
                      std::vector<PlayerEntry> players) {
  Header h;
  h.game_version = hello::version_text();
  h.protocol_version = hello::protocol_version;
  h.sim_fingerprint = Hash{sim_fingerprint()};
  h.started_utc = started_utc_;
  h.server_name = server_name_;
  h.map = std::string(map);
  h.seed = seed;
  h.settings = settings;
  h.players = std::move(players);
  write(Record{Record::Header{std::move(h)}});
}

void Recorder::design(std::uint64_t t, std::uint64_t id, std::string_view name, std::string_view json) {
  write(Record{Record::Design{t, id, std::string(name), std::string(json)}});
}

void Recorder::op(std::uint64_t t, const Op& op) {
  if (!stream_) return;
  write(Record{Record::Op{t, op}});
}

void Recorder::check(const sim::World& world) {
  if (!stream_) return;
  const sim::state::WorldChecksums sums = sim::state::world_checksums(world);
  Record::Check c{world.tick, Hash{sums.world}, Hash{sums.rest}, {}};
  c.units.reserve(sums.units.size());
  for (std::uint64_t u : sums.units) c.units.push_back(Hash{u});
  write(Record{std::move(c)});
  flush();
}

void Recorder::score(std::uint64_t t, const Scoreboard& board) {
  if (!stream_) return;
  if (last_board_ && *last_board_ == board) return;
  write(Record{Record::Score{t, board}});
  last_board_ = board;
}

void Recorder::end(Footer footer) {
  if (ended_) return;
  // Set before the stream is looked at, so a recording that stopped earlier still counts as ended.
  ended_ = true;
  if (!stream_) return;
  write(Record{Record::End{std::move(footer)}});
  if (!compress_pending()) return;
  auto stream = std::move(stream_);
  if (auto st = stream->finish(); !st) {
    error_ = fmt::format("recording stopped: {}", st.error().message);
    return;
  }
  // The gzip writer was built on `*out_`, so it goes before the file is closed.
  stream.reset();
  if (auto* file = dynamic_cast<FileOutput*>(out_.get()))
    if (auto st = file->close(); !st) error_ = fmt::format("recording stopped: {}", st.error().message);
}

}  // namespace net::replay
