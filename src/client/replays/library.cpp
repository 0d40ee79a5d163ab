/*
 * Builds the list of recordings shown to the player and the texts that describe them. refresh
 * scans the main folder and its "kept" sub-folder, reuses the summary of a file that has not
 * changed and has summarise read the others, then sorts the result newest first. The previous
 * listings serve as the cache, so they are replaced only at the end. The remaining functions turn
 * stamps and ticks into display text.
 */
#include "client/replays/library.hpp"

#include <algorithm>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "client/recordings/auto_replay.hpp"
#include "net/platform/file.hpp"
#include "net/protocol/match_clock.hpp"
#include "net/protocol/results.hpp"
#include "net/replay/recording.hpp"
#include "net/replay/skim.hpp"
#include "net/report/report.hpp"

namespace client::replays {

namespace fs = std::filesystem;
using net::replay::Record;

namespace {

// The simulation fingerprint, worked out once per run.
std::uint64_t library_fingerprint() {
  static const std::uint64_t print = net::replay::sim_fingerprint();
  return print;
}

// Listings are compared by this converted time, so old and new values must both come through here.
std::chrono::system_clock::time_point to_system(fs::file_time_type t) {
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(t));
}

}  // namespace

// The answer holds only for the moment of the call, as the writer may stop at any time.
std::string unfinished_outcome(const fs::path& path) {
  // A game on this computer (this one or another) still writes it: a test
  // drive under way, a match being hosted.
  if (net::being_written(path)) return "being recorded now";
  return "unfinished: the recording stops before the end";
}

std::variant<Summary, std::string> summarise(const fs::path& path) {
  auto skim = net::replay::Skim::open(path);
  if (!skim) return std::move(skim.error());
  const net::replay::Header& h = skim->header;
  Summary s;
  s.started = h.started_utc;
  s.server = h.server_name;
  s.settings = h.settings;
  s.game_version = h.game_version;
  // Null when there is no last record or it is not an end; players then come from the header and
  // the outcome from the state of the file.
  const auto* end = skim->last ? skim->last->get<Record::End>() : nullptr;
  s.finished = end != nullptr;
  s.players = end ? end->footer.players : h.players;
  if (end && end->footer.results)
    s.outcome = net::summary_with_reason(end->footer.results->summary, end->footer.results->reason);
  else if (end)
    s.outcome = end->footer.reason;
  else
    s.outcome = unfinished_outcome(path);
  // Ticks times the length of one: 4500 ticks of 0.02 s make 90 s.
  s.duration_s = h.tick_s * static_cast<double>(skim->last_tick);
  s.last_tick = skim->last_tick;
  if (end && end->footer.results) s.decided = end->footer.decided;
  // False when the recording was made by a simulation with another fingerprint than this
  // program's.
  s.same_sim = h.sim_fingerprint.value == library_fingerprint();
  return s;
}

std::string Listing::sort_key() const {
  if (const Summary* s = readable()) return s->started;
  const auto since = modified.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  // An unreadable recording sorts by its modification time, written as a stamp so that it compares
  // as text with the others. A time before the epoch would wrap as unsigned, so it counts as 0.
  return net::replay::utc_stamp(seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0).display;
}

std::string Listing::file_name() const {
  if (!path.has_filename()) return {};
  return net::report::path_text(path.filename());
}

void Library::refresh() {
  std::vector<Listing> fresh;
  // recordings_in does not descend into sub-folders, so "kept" is listed on its own; if it is
  // missing it adds nothing.
  const std::pair<fs::path, bool> folders[] = {{dir, false}, {dir / "kept", true}};
  for (const auto& [folder, kept] : folders) {
    // The same filter as pruning: regular files by their own metadata (a
    // symbolic link is not followed), ".tvr" in any letter case.
    for (auto& [path, time] : auto_replay::recordings_in(folder)) {
      Listing l;
      l.path = std::move(path);
      l.kept = kept;
      std::error_code ec;
      const std::uintmax_t size = fs::file_size(l.path, ec);
      // The time is asked for only once the size is known, and both are stored or neither, so a
      // file that vanishes in between keeps the defaults.
      const fs::file_time_type at = ec ? fs::file_time_type{} : fs::last_write_time(l.path, ec);
      if (!ec) {
        l.size = size;
        l.modified = to_system(at);
      }
      // A recording moved into "kept" has a new path, so it matches nothing here and is read
      // again.
      const auto same = std::find_if(listings.begin(), listings.end(), [&](const Listing& old) {
        return old.path == l.path && old.size == l.size && old.modified == l.modified;
      });
      if (same != listings.end()) {
        // Copied, not moved, because the old list is still searched for the files that follow.
        l.summary = same->summary;
        // Unchanged on the disk, a recording still open may have lost its
        // writer (a game that crashed writes no end).
        if (Summary* s = std::get_if<Summary>(&l.summary); s && !s->finished) s->outcome = unfinished_outcome(l.path);
      } else {
        l.summary = summarise(l.path);
        ++opened_;
      }
      fresh.push_back(std::move(l));
    }
  }
  std::stable_sort(fresh.begin(), fresh.end(), [](const Listing& a, const Listing& b) {
    const std::string ka = a.sort_key(), kb = b.sort_key();
    // The operands are swapped for descending order; equal keys put the greater path first.
    if (ka != kb) return kb < ka;
    return b.path < a.path;
  });
  // Pointers and references to the previous listings end here.
  listings = std::move(fresh);
}

std::string date_text(std::string_view s) {
  // True unless the byte continues a UTF-8 character. The cuts fall at bytes 10, 11 and 16, and
  // one inside a character would leave broken text.
  const auto starts = [&](std::size_t i) { return (static_cast<unsigned char>(s[i]) & 0xC0u) != 0x80u; };
  if (s.size() < 16 || !starts(10) || !starts(11) || (s.size() > 16 && !starts(16))) return std::string(s);
  // "2024-05-01 12:34:56" becomes "2024-05-01 12:34 UTC"; byte 10 is dropped whatever it is, and a
  // text too short or badly placed comes back unchanged.
  return fmt::format("{} {} UTC", s.substr(0, 10), s.substr(11, 5));
}

std::string match_time(std::uint64_t ticks) { return net::match_clock::tick_text(ticks); }

std::string Lengths::sentence() const {
  if (decided) return fmt::format("Decided at {}, recorded to {}", *decided, recorded);
  return fmt::format("Recorded to {}", recorded);
}

// Without a decided tick the optional stays empty, and `sentence` then gives only how far the
// recording runs.
Lengths lengths(std::optional<std::uint64_t> decided_tick, std::uint64_t last_tick) {
  Lengths l{match_time(last_tick), std::nullopt};
  if (decided_tick) l.decided = match_time(*decided_tick);
  return l;
}

}  // namespace client::replays
