#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "net/platform/file.hpp"

namespace net {
namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path path = fs::temp_directory_path() /
                  ("tavrosel-file-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Folder() {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(path)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Names = std::vector<std::string>;

TEST(WriteWhole, ReplacesTheFileAndLeavesNoTemporaryOne) {
  Folder f;
  const fs::path file = f.path / "design.json";
  ASSERT_TRUE(write_whole(file, "first"));
  ASSERT_TRUE(write_whole(file, "second, longer"));
  EXPECT_EQ(read(file), "second, longer");
  EXPECT_EQ(f.names(), Names{"design.json"});
  // Files at the temporary names earlier writes used, left by a crash or
  // standing for another writer's, are neither used nor touched.
  for (const char* name : {".design.json.tmp", "design.json.tmp"}) std::ofstream(f.path / name) << "another writer's";
  ASSERT_TRUE(write_whole(file, "third"));
  EXPECT_EQ(read(file), "third");
  EXPECT_EQ(read(f.path / ".design.json.tmp"), "another writer's");
  EXPECT_EQ(read(f.path / "design.json.tmp"), "another writer's");
  EXPECT_EQ(f.names(), (Names{".design.json.tmp", "design.json", "design.json.tmp"}));
}

TEST(WriteWhole, TakenTemporaryNamesArePassedOver) {
  Folder f;
  const fs::path file = f.path / "settings.json";
  // One name holds another writer's file, one a link that must not be followed.
  const fs::path victim = f.path / "victim";
  std::ofstream(victim) << "keep me";
  std::ofstream(f.path / ".a.tmp") << "another writer's";
  fs::create_symlink(victim, f.path / ".b.tmp");
  std::vector<fs::path> tried;
  auto names = [&] {
    tried.push_back(f.path / (tried.empty() ? ".a.tmp" : tried.size() == 1 ? ".b.tmp" : ".c.tmp"));
    return tried.back();
  };
  ASSERT_TRUE(write_whole(file, "mine", names));
  EXPECT_EQ(tried.size(), 3u);
  EXPECT_EQ(read(file), "mine");
  EXPECT_EQ(read(f.path / ".a.tmp"), "another writer's");
  EXPECT_EQ(read(victim), "keep me");
  EXPECT_TRUE(fs::is_symlink(f.path / ".b.tmp"));
  EXPECT_FALSE(fs::exists(f.path / ".c.tmp"));

  // No name free at all: refused as taken, and nothing written.
  auto written = write_whole(f.path / "other.json", "x", [&] { return f.path / ".a.tmp"; });
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().step, WholeFileFailure::Step::Create);
  EXPECT_EQ(written.error().error.kind, IoKind::AlreadyExists);
  EXPECT_EQ(written.error().temp, f.path / ".a.tmp");
  EXPECT_FALSE(fs::exists(f.path / "other.json"));
}

TEST(WriteWhole, AFailedReplaceKeepsTheOldFileAndRemovesTheTemporaryOne) {
  Folder f;
  // A folder cannot be renamed over by a file.
  const fs::path target = f.path / "career.json";
  fs::create_directories(target / "inside");
  auto written = write_whole(target, "text");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().step, WholeFileFailure::Step::Replace);
  EXPECT_FALSE(written.error().error.message.empty());
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  EXPECT_EQ(f.names(), Names{"career.json"});
  // A missing folder fails at the start, naming the temporary file tried.
  auto nowhere = write_whole(f.path / "missing" / "x.json", "x");
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error().step, WholeFileFailure::Step::Create);
  EXPECT_EQ(nowhere.error().temp.parent_path(), f.path / "missing");
}

TEST(WriteWhole, TwoWritersOfOneFileAtOnceEachLeaveAWholeFile) {
  Folder f;
  const fs::path file = f.path / "tavrosel-settings.json";
  // Large enough that each write takes a while, so that the two overlap.
  const std::string a(1 << 20, 'a'), b(1 << 19, 'b');
  for (int round = 0; round < 10; ++round) {
    std::latch start(2);
    bool ok[2] = {false, false};
    auto writer = [&](int i, const std::string& text) {
      start.arrive_and_wait();
      ok[i] = write_whole(file, text).has_value();
    };
    std::thread one(writer, 0, std::cref(a)), two(writer, 1, std::cref(b));
    one.join();
    two.join();
    EXPECT_TRUE(ok[0] && ok[1]) << round;
    const std::string now = read(file);
    EXPECT_TRUE(now == a || now == b) << round << ": " << now.size() << " bytes";
    EXPECT_EQ(f.names(), Names{"tavrosel-settings.json"}) << round;
  }
}

}  // namespace
}  // namespace net
