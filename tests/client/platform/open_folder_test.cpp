/*
 * Puts a small shell script in the opener's place and runs open_folder on a folder with an awkward
 * name. The script writes its argument count and first argument to a file. The test polls that
 * file, since the child runs on its own.
 */
#include "client/platform/open_folder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "tests/net/report/report_fixtures.hpp"
#include "tests/wait_until.hpp"

namespace client::open_folder_test {
namespace {

namespace fs = std::filesystem;
using net::testing::TempDir;

// A file not yet there reads as empty text, so polling may start before the child has written.
std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(OpenFolder, TheFolderIsTheChildsOnlyArgument) {
  TempDir tmp;
  // A folder whose name a shell would read as two commands.
  const fs::path folder = tmp / "a; touch pwned";
  fs::create_directories(folder);
  const fs::path script = tmp / "opener.sh";
  net::testing::write_file(script, fmt::format("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '{}'\n", (tmp / "args").string()));
  fs::permissions(script, fs::perms::owner_all);
  const std::string before = folder_opener();
  folder_opener() = script.string();
  open_folder(folder);
  folder_opener() = before;
  // The child writes its arguments in its own time.
  const std::string expected = "1|" + folder.string();
  (void)waiting::wait_until([&] { return read_text(tmp / "args") == expected; });
  EXPECT_EQ(read_text(tmp / "args"), expected);
  EXPECT_FALSE(fs::exists(tmp / "pwned"));
  // A relative touch would land in the working directory, so that is looked at too.
  EXPECT_FALSE(fs::exists("pwned"));
}

}  // namespace
}  // namespace client::open_folder_test
