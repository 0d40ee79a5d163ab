// Saving a report beside the designs: the file's name from the design's
// name, kept apart from another design's report of the same slug.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "client/bench/report/figures.hpp"

namespace client::bench::save_report_test {

namespace fs = std::filesystem;
using report::save_report;
using report::slug;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string text_of(std::string_view name, std::string_view body) {
  return "# Tank benchmark: " + std::string(name) + "\n\n" + std::string(body) + "\n";
}

TEST(SaveReport, Slugs) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Mk. II Heavy (test)", "mk-ii-heavy-test"},
      {"Mk II Heavy test", "mk-ii-heavy-test"},
      {"  --Warden 2--  ", "warden-2"},
      {"\xd0\x9e\xd1\x81\xd0\xb0", ""},                              // "Оса": no ASCII letter
      {"T\xc3\xa9l\xc3\xa9phone 3", "t-l-phone-3"},                  // accents are not letters here
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(slug(name), want) << name;
}

TEST(SaveReport, SameSlugOtherNameTakesANumberSameReportIsReplaced) {
  const fs::path dir = fs::temp_directory_path() / ("tavrosel-save-report-" + std::to_string(::getpid()));
  fs::remove_all(dir);

  const auto first = save_report(dir / "designs", "Mk. II Heavy (test)", text_of("Mk. II Heavy (test)", "first"));
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->filename(), "mk-ii-heavy-test-benchmark.md");

  // The same report again replaces its file.
  const auto again = save_report(dir / "designs", "Mk. II Heavy (test)", text_of("Mk. II Heavy (test)", "second"));
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(read_file(*first), text_of("Mk. II Heavy (test)", "second"));

  // Another design with the same slug keeps the first one's file.
  const auto other = save_report(dir / "designs", "Mk II Heavy test", text_of("Mk II Heavy test", "other"));
  ASSERT_TRUE(other) << other.error();
  EXPECT_EQ(other->filename(), "mk-ii-heavy-test-benchmark-2.md");
  EXPECT_EQ(read_file(*first), text_of("Mk. II Heavy (test)", "second"));
  const auto other_again = save_report(dir / "designs", "Mk II Heavy test", text_of("Mk II Heavy test", "later"));
  ASSERT_TRUE(other_again);
  EXPECT_EQ(*other_again, *other);

  const auto wasp = save_report(dir / "designs", "\xd0\x9e\xd1\x81\xd0\xb0", text_of("\xd0\x9e\xd1\x81\xd0\xb0", "wasp"));
  ASSERT_TRUE(wasp);
  EXPECT_EQ(wasp->filename(), "design-benchmark.md");

  // A folder that cannot be made is one sentence, nothing written.
  std::ofstream(dir / "plain") << "x";
  const auto refused = save_report(dir / "plain" / "designs", "Warden", text_of("Warden", "x"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().rfind("Could not save", 0), 0u) << refused.error();
  fs::remove_all(dir);
}

}  // namespace client::bench::save_report_test
