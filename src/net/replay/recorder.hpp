#pragma once
// Writes a recording line by line while a match or a test drive runs: the
// header first, then design, op, check and score lines, and the end line.
// Lines are written as text into a buffer of their own and compressed 32 KiB
// at a time (a compressor call per line costs the match more than the
// compression itself); they reach the file through the compressor's buffer.
// A check line flushes all of them, so a recording whose writer dies is
// readable up to its last check, about a second of play before. A failed
// write stops the recording, never the match.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/platform/io.hpp"
#include "net/replay/records.hpp"

namespace sim {
struct World;
}

namespace net {

namespace deflate {
class GzipWriter;
}

namespace replay {

// The file name's tag: ASCII letters lower-cased, digits kept, everything
// else a hyphen; hyphens at the ends removed; "match" when nothing is left.
std::string clean_tag(std::string_view tag);

// What a match's results say when it left no whole recording, each a
// phrase the player reads as it stands: a server without a folder for
// recordings; a folder or file the disk would not make; a recording that
// stopped part way, `error` being the recorder's "recording stopped: {}".
inline constexpr std::string_view not_kept_text = "not recorded: this server keeps no recordings";
std::string refused_text(const std::filesystem::path& dir, std::string_view message);
std::string stopped_text(const std::filesystem::path& path, std::string_view error);

class Recorder {
 public:
  // A new file in `dir` (made with its parents) named from the UTC time and
  // the tag: "<stamp>-<tag>.tvr", else "-2" ... "-1000" before the
  // extension when the name is taken.
  static IoResult<Recorder> create(const std::filesystem::path& dir, std::string_view tag, std::string server_name);
  // A recorder writing to any output, named by `path` only for its owner.
  static Recorder over(std::unique_ptr<Output> out, std::string server_name, std::filesystem::path path = {});

  Recorder(Recorder&&) noexcept;
  Recorder& operator=(Recorder&&) noexcept;
  // Without an end line the gzip stream is still completed.
  ~Recorder();

  void header(std::string_view map, std::uint64_t seed, const MatchSettings& settings,
              std::vector<PlayerEntry> players);
  void design(std::uint64_t t, std::uint64_t id, std::string_view name, std::string_view json);
  void op(std::uint64_t t, const Op& op);
  // The world's checksums at its tick; then the file is made current.
  void check(const sim::World& world);
  // Only a scoreboard that differs from the last one written.
  void score(std::uint64_t t, const Scoreboard& board);
  // The end line; the file is completed and closed. A second call does nothing.
  void end(Footer footer);
  void write(const Record& record);
  void fail(const IoError& error);
  void flush();

  // Whether lines are still written.
  bool recording() const { return stream_ != nullptr; }
  bool ended() const { return ended_; }
  const std::optional<std::string>& error() const { return error_; }
  const std::filesystem::path& path() const { return path_; }
  const std::string& started_utc() const { return started_utc_; }

 private:
  Recorder(std::unique_ptr<Output> out, std::string server_name, std::filesystem::path path);
  void drop_stream();
  // Hands the buffered lines to the compressor; false once the recording stopped.
  bool compress_pending();

  static constexpr std::size_t pending_bytes = std::size_t{32} << 10;

  std::string server_name_;
  std::string started_utc_;
  std::unique_ptr<Output> out_;
  std::unique_ptr<deflate::GzipWriter> stream_;
  std::filesystem::path path_;
  std::optional<std::string> error_;
  std::optional<Scoreboard> last_board_;
  std::string pending_;  // whole lines not yet compressed
  bool ended_ = false;
};

}  // namespace replay
}  // namespace net
