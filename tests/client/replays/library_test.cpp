// The replay library: which files are listed, their summaries, the order,
// and the cache that leaves unchanged files unopened.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "client/replays/library.hpp"
#include "net/platform/deflate.hpp"
#include "net/platform/file.hpp"
#include "net/replay/recorder.hpp"
#include "sim/core/json.hpp"
#include "tests/client/replays/replay_fixtures.hpp"

namespace client {
namespace library_test {

namespace fs = std::filesystem;
using replays::Library;
using replays::Summary;

// An empty folder for one test, made at the start and removed at the end. The process id tells
// processes apart, and the counter tells apart the folders made within one.
struct Folder {
  fs::path dir = fs::temp_directory_path() / fmt::format("tavrosel-library-{}-{}", ::getpid(), counter()++);
  Folder() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Folder() { fs::remove_all(dir); }
  static int& counter() {
    static int n = 0;
    return n;
  }
};

// Writes a recording by hand, without the recorder: one JSON record a line, gzipped. This lets a
// test leave out the end or choose any time. A failed ASSERT here leaves only this helper, not the
// test that called it.
void write_lines(const fs::path& path, const std::vector<net::replay::Record>& records) {
  net::MemoryOutput out;
  net::deflate::GzipWriter w(out, 6);
  for (const auto& r : records) {
    const std::string line = sim::json::to_string(r) + "\n";
    ASSERT_TRUE(w.write(net::bytes_of(line)).has_value());
  }
  // finish writes the last of the compressed data and the gzip trailer, so it has to come before
  // the bytes are read.
  ASSERT_TRUE(w.finish().has_value());
  // The stream is a temporary, closed at the end of the statement; the file is complete on disk
  // before a library reads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.bytes().data()),
                                              static_cast<std::streamsize>(out.bytes().size()));
}

// Names two players, so a test can tell the header's list from a footer that names one.
net::replay::Header header(std::string started) {
  net::replay::Header h;
  h.started_utc = std::move(started);
  h.map = "Crossroads";
  h.players = {{1, "Ann", 0, false}, {2, "Bot 1", 1, true}};
  return h;
}

TEST(Library, ListsRecordingsAndSkipsTheRest) {
  Folder f;
  // The ending counts in either case here, unlike in the check for automatic names, so x.TVR is
  // listed. Passed over are another ending, a name that is only the ending, a directory, a folder
  // other than kept, and a link, even one to a listed file.
  std::ofstream(f.dir / "x.TVR") << "junk";
  std::ofstream(f.dir / "x.tvr.bak") << "junk";
  std::ofstream(f.dir / ".tvr") << "junk";
  fs::create_directories(f.dir / "dir.tvr");
  fs::create_directories(f.dir / "other");
  std::ofstream(f.dir / "other" / "y.tvr") << "junk";
  fs::create_directories(f.dir / "kept");
  std::ofstream(f.dir / "kept" / "k.tvr") << "junk";
  fs::create_symlink(f.dir / "x.TVR", f.dir / "link.tvr");
  Library lib(f.dir);
  lib.refresh();
  std::vector<std::string> names;
  for (const auto& l : lib.listings) names.push_back(l.file_name());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"k.tvr", "x.TVR"}));
  for (const auto& l : lib.listings) {
    EXPECT_EQ(l.kept, l.file_name() == "k.tvr");
    // Junk with the right ending is not hidden: it is listed, and its summary holds an error text
    // in place of a Summary.
    ASSERT_FALSE(l.readable());
    EXPECT_FALSE(std::get<std::string>(l.summary).empty());
  }
  // A kept folder without the main one is still read.
  Library only_kept(f.dir / "missing");
  fs::create_directories(f.dir / "missing" / "kept");
  std::ofstream(f.dir / "missing" / "kept" / "a.tvr") << "junk";
  only_kept.refresh();
  EXPECT_EQ(only_kept.listings.size(), 1u);
  // With neither the folder nor its kept folder there, the list is empty and nothing is thrown.
  Library none(f.dir / "nowhere");
  none.refresh();
  EXPECT_TRUE(none.listings.empty());
}

TEST(Library, SummariesOutcomesAndLength) {
  Folder f;
  using R = net::replay::Record;
  net::Results results;
  results.summary = "Team 1 wins";
  results.reason = "time is up";
  // The footer ends at tick 3600, which gives the 60.0 s expected below; the 3500 at its end would
  // give about 58.3 s.
  net::replay::Footer with{3600, "match over", {{1, "Ann", 0, false}}, results, 3500};
  write_lines(f.dir / "a.tvr", {R{R::Header{header("2024-05-01T10:00:00Z")}}, R{R::Op{3600, net::Op{net::Op::Log{"x"}}}},
                                R{R::End{with}}});
  net::replay::Footer without{120, "closed by the host", {}, std::nullopt, std::nullopt};
  write_lines(f.dir / "b.tvr", {R{R::Header{header("2024-05-01T11:00:00Z")}}, R{R::End{without}}});
  write_lines(f.dir / "c.tvr", {R{R::Header{header("2024-05-01T12:00:00Z")}}});
  std::ofstream(f.dir / "d.tvr") << "not a recording";
  // A file that cannot be read has no start time of its own and is placed by its modification
  // time. 11:30 puts d between b at 11:00 and c at 12:00, in a list that runs from newest to
  // oldest.
  fs::last_write_time(f.dir / "d.tvr", std::chrono::file_clock::from_sys(std::chrono::sys_seconds{
                                           std::chrono::sys_days{std::chrono::May / 1 / 2024} + std::chrono::hours(11) +
                                           std::chrono::minutes(30)}));
  Library lib(f.dir);
  lib.refresh();
  std::vector<std::string> order;
  for (const auto& l : lib.listings) order.push_back(l.file_name());
  EXPECT_EQ(order, (std::vector<std::string>{"c.tvr", "d.tvr", "b.tvr", "a.tvr"}));
  // The file's time is turned into the same form as a header's start, so both kinds of key can be
  // compared.
  EXPECT_EQ(lib.listings[1].sort_key(), "2024-05-01T11:30:00Z");

  const Summary* a = lib.listings[3].readable();
  ASSERT_TRUE(a);
  // With results, the outcome is their summary with their reason in brackets; the footer's own
  // "match over" is not used. Without results, as in b, the footer's reason stands alone.
  EXPECT_EQ(a->outcome, "Team 1 wins (time is up)");
  EXPECT_DOUBLE_EQ(a->duration_s, 60.0);
  EXPECT_TRUE(a->finished);
  // The footer's list of players takes the place of the header's two. The recording without an
  // end, c, falls back on the header's.
  EXPECT_EQ(a->players.size(), 1u);
  EXPECT_FALSE(a->same_sim);
  const Summary* b = lib.listings[2].readable();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->outcome, "closed by the host");
  const Summary* c = lib.listings[0].readable();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->outcome, "unfinished: the recording stops before the end");
  // With no record after the header there is no later tick to measure, so the length is 0.
  EXPECT_EQ(c->duration_s, 0.0);
  EXPECT_FALSE(c->finished);
  EXPECT_EQ(c->players.size(), 2u);
}

// A summary that already says its reason, in another letter case, is
// listed alone: never "Every vehicle was lost (every vehicle was lost)".
TEST(Library, ASummarySayingItsReasonIsListedAlone) {
  Folder f;
  using R = net::replay::Record;
  net::Results results;
  results.summary = "Every vehicle was lost";
  results.reason = "every vehicle was lost";
  net::replay::Footer end{3600, "every vehicle was lost", {{1, "Ann", 0, false}}, results, 3500};
  write_lines(f.dir / "a.tvr", {R{R::Header{header("2024-05-01T10:00:00Z")}}, R{R::End{end}}});
  Library lib(f.dir);
  lib.refresh();
  ASSERT_EQ(lib.listings.size(), 1u);
  const Summary* a = lib.listings[0].readable();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->outcome, "Every vehicle was lost");
}

TEST(Library, EqualKeysAndTheCache) {
  Folder f;
  using R = net::replay::Record;
  write_lines(f.dir / "a.tvr", {R{R::Header{header("2024-05-01T10:00:00Z")}}});
  write_lines(f.dir / "b.tvr", {R{R::Header{header("2024-05-01T10:00:00Z")}}});
  Library lib(f.dir);
  lib.refresh();
  ASSERT_EQ(lib.listings.size(), 2u);
  // Both start at the same moment, so the name decides, the later one first.
  EXPECT_EQ(lib.listings[0].file_name(), "b.tvr");
  // opened is a running total: two files read at the first refresh, none at the second.
  EXPECT_EQ(lib.opened(), 2u);
  lib.refresh();
  EXPECT_EQ(lib.opened(), 2u);
  // Only the modification time moves, not the content. That is enough for a.tvr to be read again,
  // and for it alone, which brings the total to 3.
  fs::last_write_time(f.dir / "a.tvr", fs::last_write_time(f.dir / "a.tvr") + std::chrono::seconds(5));
  lib.refresh();
  EXPECT_EQ(lib.opened(), 3u);
}

// A recording a game still writes reads "being recorded now", one whose
// writer is gone (ended, or crashed without its end) "unfinished": the
// list asks the file's writer mark at every reading, the file unchanged
// on the disk or not.
TEST(Library, ARecordingBeingMadeIsToldFromOneCutShort) {
  Folder f;
  using R = net::replay::Record;
  write_lines(f.dir / "a.tvr", {R{R::Header{header("2024-05-01T10:00:00Z")}}});
  // A flock lock belongs to the open file and not to the process, so a lock taken through this
  // descriptor is seen by the library's own opening of the file, as one from another game would
  // be. LOCK_NB makes a lock already held fail the test rather than block it.
  const int writer = ::open((f.dir / "a.tvr").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);  // a writer's mark, as another game holds it
  Library lib(f.dir);
  lib.refresh();
  ASSERT_EQ(lib.listings.size(), 1u);
  EXPECT_EQ(lib.listings[0].readable()->outcome, "being recorded now");
  ::close(writer);  // the writer gone without a word, the file as it was
  lib.refresh();
  // Still one opening: the outcome changes with the mark while the rest of the summary comes from
  // the cache.
  EXPECT_EQ(lib.opened(), 1u);
  EXPECT_EQ(lib.listings[0].readable()->outcome, "unfinished: the recording stops before the end");

  // The recorder of a match or a drive holds the mark from its file's
  // making to its end.
  auto rec = net::replay::Recorder::create(f.dir, "live", "Server");
  ASSERT_TRUE(rec.has_value());
  rec->header("Crossroads", 1, net::MatchSettings{}, {});
  // Brings the header to the disk, as the library needs it to read a summary while the recorder is
  // still open.
  rec->flush();
  lib.refresh();
  ASSERT_EQ(lib.listings.size(), 2u);
  // Looked up by path, since the recorder chooses the file's name and the place in the list
  // depends on the start time.
  const auto live = std::find_if(lib.listings.begin(), lib.listings.end(),
                                 [&](const replays::Listing& l) { return l.path == rec->path(); });
  ASSERT_NE(live, lib.listings.end());
  EXPECT_EQ(live->readable()->outcome, "being recorded now");
  EXPECT_TRUE(net::being_written(rec->path()));
  net::replay::Footer end;
  end.reason = "closed by the host";
  rec->end(end);
  // The recorder object is still alive here, so it is end that lets go of the mark and not its
  // destruction.
  EXPECT_FALSE(net::being_written(rec->path()));
  lib.refresh();
  for (const replays::Listing& l : lib.listings)
    if (l.path == rec->path()) {
      EXPECT_EQ(l.readable()->outcome, "closed by the host");
    }
}

TEST(Library, Texts) {
  // A full stamp loses its seconds and gains the zone; a text not of that form comes back
  // unchanged.
  EXPECT_EQ(replays::date_text("2024-05-01T12:34:56Z"), "2024-05-01 12:34 UTC");
  EXPECT_EQ(replays::date_text("2024-05-01"), "2024-05-01");
  EXPECT_EQ(replays::Listing{}.file_name(), "");
  // The argument is in ticks, 60 to a second: 3661 / 60 is 61 whole seconds, or 1:01, and 59 ticks
  // are not yet one second.
  EXPECT_EQ(replays::match_time(3661), "1:01");
  EXPECT_EQ(replays::match_time(59), "0:00");
}

// A recording's length reads its whole seconds gone, as its playback's
// clock reads them; a decided match says when it was decided beside it.
TEST(Library, LengthsOfARecording) {
  // One recording's ticks and the texts expected from them. Without a decided tick there is no
  // decided text, and the sentence starts with "Recorded" instead of "Decided".
  struct Case {
    std::optional<std::uint64_t> decided;
    std::uint64_t last;
    const char* recorded;
    std::optional<std::string> decided_text;
    const char* sentence;
  };
  const Case cases[] = {
      {std::nullopt, 0, "0:00", std::nullopt, "Recorded to 0:00"},
      {std::nullopt, 3552, "0:59", std::nullopt, "Recorded to 0:59"},  // 59.2 s
      {std::nullopt, 3660, "1:01", std::nullopt, "Recorded to 1:01"},
      // Decided by the time limit at 2:30, closed 3 s (180 ticks) later.
      {9000, 9180, "2:33", "2:30", "Decided at 2:30, recorded to 2:33"},
      {14796, 14976, "4:09", "4:06", "Decided at 4:06, recorded to 4:09"},  // 246.6 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    // Each time is rounded down on its own. In the last case 14796 / 60 = 246.6 s reads 4:06 and
    // 14976 / 60 = 249.6 s reads 4:09; rounding to the nearest would give 4:07 and 4:10.
    const replays::Lengths l = replays::lengths(c.decided, c.last);
    EXPECT_EQ(l.recorded, c.recorded);
    EXPECT_EQ(l.decided, c.decided_text);
    EXPECT_EQ(l.sentence(), c.sentence);
  }
}

}  // namespace library_test
}  // namespace client
