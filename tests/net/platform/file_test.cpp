#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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
};

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WriteWhole, ReplacesTheFileAndLeavesNoTemporaryOne) {
  Folder f;
  const fs::path file = f.path / "design.json";
  const fs::path temp = f.path / ".design.json.tmp";
  ASSERT_TRUE(write_whole(file, "first", temp, false));
  ASSERT_TRUE(write_whole(file, "second, longer", temp, false));
  EXPECT_EQ(read(file), "second, longer");
  EXPECT_FALSE(fs::exists(temp));
  // A temporary file a crash left behind is written over.
  std::ofstream(temp) << "stale bytes from an earlier run";
  ASSERT_TRUE(write_whole(file, "third", temp, false));
  EXPECT_EQ(read(file), "third");
  EXPECT_FALSE(fs::exists(temp));
}

TEST(WriteWhole, AnExclusiveTemporaryNameMustBeFree) {
  Folder f;
  const fs::path file = f.path / "report.json";
  const fs::path temp = f.path / ".report.json.1.tmp";
  std::ofstream(temp) << "another writer's";
  auto written = write_whole(file, "mine", temp, true);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().step, WholeFileFailure::Step::Create);
  EXPECT_EQ(written.error().error.kind, IoKind::AlreadyExists);
  EXPECT_EQ(read(temp), "another writer's");
  EXPECT_FALSE(fs::exists(file));
}

TEST(WriteWhole, NoLinkAtTheTemporaryNameIsFollowed) {
  Folder f;
  const fs::path victim = f.path / "victim";
  std::ofstream(victim) << "keep me";
  const fs::path temp = f.path / ".settings.json.tmp";
  fs::create_symlink(victim, temp);
  auto written = write_whole(f.path / "settings.json", "x", temp, false);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().step, WholeFileFailure::Step::Create);
  EXPECT_EQ(read(victim), "keep me");
  EXPECT_FALSE(fs::exists(f.path / "settings.json"));
}

TEST(WriteWhole, AFailedReplaceKeepsTheOldFileAndRemovesTheTemporaryOne) {
  Folder f;
  // A folder cannot be renamed over by a file.
  const fs::path target = f.path / "career.json";
  fs::create_directories(target / "inside");
  const fs::path temp = f.path / "career.json.tmp";
  auto written = write_whole(target, "text", temp, false);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().step, WholeFileFailure::Step::Replace);
  EXPECT_FALSE(written.error().error.message.empty());
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  EXPECT_FALSE(fs::exists(temp));
}

}  // namespace
}  // namespace net
