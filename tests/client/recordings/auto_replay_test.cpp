// Which recordings are automatic, and the oldest of them deleted beyond the
// retention.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <unistd.h>

#include <fstream>

#include "client/recordings/auto_replay.hpp"
#include "net/platform/file.hpp"

namespace client {
namespace auto_replay_test {

namespace fs = std::filesystem;

// The check goes by the form of the name alone, as none of these files exist. A directory in front
// is ignored; the name needs the stamp, a hyphen, a part of lower-case letters, digits or hyphens
// that is not empty, and the ending .tvr in lower case.
TEST(AutoReplay, Names) {
  for (const char* yes : {"2024-05-01T12-34-56Z-proving-ground.tvr", "2024-05-01T12-34-56Z-x.tvr", "/a/b/2024-05-01T12-34-56Z-9.tvr"})
    EXPECT_TRUE(auto_replay::is_automatic(yes)) << yes;
  for (const char* no : {"2024-05-01T12-34-56Z-.tvr", "2024-05-01T12-34-56Z-Proving.tvr", "2024-05-01T12-34-56Z-a b.tvr",
                         "2024-05-01T12-34-56Z-x.TVR", "my match.tvr", "2024-05-01 12-34-56Z-x.tvr", "/a/b/"})
    EXPECT_FALSE(auto_replay::is_automatic(no)) << no;
}

TEST(AutoReplay, OldestBeyond) {
  using T = fs::file_time_type;
  const T t0{};
  std::vector<auto_replay::Stamped> files;
  for (int i = 1; i <= 5; ++i) files.emplace_back(fmt::format("t{}", i), t0 + std::chrono::seconds(i));
  // Of t1 to t5 the three latest (t5, t4, t3) stay. The excess comes back latest first, so t2
  // stands before t1.
  EXPECT_EQ(auto_replay::oldest_beyond(files, 3), (std::vector<fs::path>{"t2", "t1"}));
  EXPECT_EQ(auto_replay::oldest_beyond(files, 0).size(), 5u);
  EXPECT_TRUE(auto_replay::oldest_beyond(files, 5).empty());
  // At equal times the name decides: b counts as the newer and stays, a goes.
  EXPECT_EQ(auto_replay::oldest_beyond({{"b", t0}, {"a", t0}}, 1), std::vector<fs::path>{"a"});
}

TEST(AutoReplay, PruneKeepsRenamedAndKept) {
  const fs::path dir = fs::temp_directory_path() / fmt::format("tavrosel-prune-{}", ::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir / "kept");
  const auto now = fs::file_time_type::clock::now();
  std::vector<fs::path> automatic;
  for (int i = 0; i < 4; ++i) {
    const fs::path p = dir / fmt::format("2024-05-01T12-00-0{}Z-crossroads.tvr", i);
    std::ofstream(p) << "x";
    // File i is 10 - i hours old, so automatic[0] is the oldest at 10 h and automatic[3] the
    // newest at 7 h. Without set times, files written in one loop would be of nearly the same age.
    fs::last_write_time(p, now - std::chrono::hours(10 - i));
    automatic.push_back(p);
  }
  // Neither of these two may be deleted: the first lacks the automatic form of name, the second
  // has it but lies in the kept folder.
  std::ofstream(dir / "mine.tvr") << "x";
  std::ofstream(dir / "kept" / "2024-05-01T11-00-00Z-crossroads.tvr") << "x";
  auto_replay::prune(dir, remembered::Retention::all());
  EXPECT_TRUE(fs::exists(automatic[0]));
  auto_replay::prune(dir, remembered::Retention::newest(2));
  EXPECT_FALSE(fs::exists(automatic[0]));
  EXPECT_FALSE(fs::exists(automatic[1]));
  EXPECT_TRUE(fs::exists(automatic[2]));
  EXPECT_TRUE(fs::exists(automatic[3]));
  auto_replay::prune(dir, remembered::Retention::newest(0));
  EXPECT_FALSE(fs::exists(automatic[3]));
  EXPECT_TRUE(fs::exists(dir / "mine.tvr"));
  EXPECT_TRUE(fs::exists(dir / "kept" / "2024-05-01T11-00-00Z-crossroads.tvr"));
  // A folder that does not exist must be passed over without an exception.
  auto_replay::prune(dir / "missing", remembered::Retention::newest(0));
  fs::remove_all(dir);
}

// An old automatic recording that another game is still writing (it holds
// the writer's mark) is unfinished, not old: pruning passes over it, and
// takes it once the writer has let go.
TEST(AutoReplay, PrunePassesOverARecordingBeingWritten) {
  const fs::path dir = fs::temp_directory_path() / fmt::format("tavrosel-prune-live-{}", ::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path live = dir / "2024-05-01T12-00-00Z-proving-ground.tvr";
  auto out = net::FileOutput::create_new(live);
  ASSERT_TRUE(out.has_value());
  ASSERT_TRUE(out->hold_writer_mark().has_value());
  // Set to two days old and pruned with nothing to retain, the file is spared by its mark alone.
  fs::last_write_time(live, fs::file_time_type::clock::now() - std::chrono::hours(48));
  auto_replay::prune(dir, remembered::Retention::newest(0));
  EXPECT_TRUE(fs::exists(live));
  // Closing the output lets go of the mark, so the same pruning now deletes the file.
  ASSERT_TRUE(out->close().has_value());
  auto_replay::prune(dir, remembered::Retention::newest(0));
  EXPECT_FALSE(fs::exists(live));
  fs::remove_all(dir);
}

}  // namespace auto_replay_test
}  // namespace client
