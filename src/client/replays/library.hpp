#pragma once
// The replay library: every recording (".tvr") of the replays folder and of
// its `kept` sub-folder, each summarised from its header and its last
// record, sorted newest first. Summaries are kept between readings, so a
// file whose path, size and modification time are unchanged is not opened
// again; a file that cannot be read stays listed with the reader's error.
// Symbolic links are skipped: a link could point the list anywhere.
// Everything here runs on the UI thread.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/protocol/settings.hpp"
#include "net/replay/records.hpp"

namespace client::replays {

// What the list shows of a readable recording.
struct Summary {
  std::string started;  // the header's started_utc
  std::string server;   // "Test drive" for a test drive
  net::MatchSettings settings;
  std::vector<net::replay::PlayerEntry> players;  // the end record's, else the header's
  std::string outcome;
  std::string game_version;
  double duration_s = 0.0;  // tick_s times the greatest tick of any record
  std::uint64_t last_tick = 0;           // the greatest tick of any record
  std::optional<std::uint64_t> decided;  // the tick the match was decided, when it was
  bool finished = false;    // the last record is an end record
  bool same_sim = false;    // made by a build that simulates as this one does
};

struct Listing {
  std::filesystem::path path;
  std::variant<Summary, std::string> summary;  // or the reader's error
  std::uint64_t size = 0;
  std::chrono::system_clock::time_point modified{};  // the epoch when unknown
  bool kept = false;  // lies in the `kept` sub-folder

  const Summary* readable() const { return std::get_if<Summary>(&summary); }
  // `started`, or the UTC stamp of `modified` for an unreadable file.
  std::string sort_key() const;
  // The last component as text (U+FFFD for what is not UTF-8); empty without one.
  std::string file_name() const;
};

class Library {
 public:
  explicit Library(std::filesystem::path dir = {}) : dir(std::move(dir)) {}

  std::filesystem::path dir;
  std::vector<Listing> listings;

  // Reads the folders again; files unchanged since the last reading keep
  // their summaries unopened. Never fails.
  void refresh();
  // Files opened by the readings so far (for tests and benchmarks).
  std::uint64_t opened() const { return opened_; }

 private:
  std::uint64_t opened_ = 0;
};

// The result of a recording without its end: "being recorded now" while a
// game still writes it, else "unfinished: the recording stops before the end".
std::string unfinished_outcome(const std::filesystem::path& path);

// The summary of one recording file, or the reader's error.
std::variant<Summary, std::string> summarise(const std::filesystem::path& path);

// "2024-05-01 12:34 UTC" of "2024-05-01T12:34:56Z"; other texts as they are.
std::string date_text(std::string_view stamp);

// The match time of a tick count: whole minutes, a colon, two-digit seconds.
std::string match_time(std::uint64_t ticks);

// A recording's length and, for a decided match, the moment it was decided,
// which the results' "after {}" gives: a match goes on a moment after its
// result, so the two differ, and the readings that show both say which.
struct Lengths {
  std::string recorded;                // "2:33"
  std::optional<std::string> decided;  // "2:30"
  // "Decided at 2:30, recorded to 2:33", or "Recorded to 2:33".
  std::string sentence() const;
};
Lengths lengths(std::optional<std::uint64_t> decided_tick, std::uint64_t last_tick);

}  // namespace client::replays
