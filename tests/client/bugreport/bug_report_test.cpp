/*
 * Writes bug reports to a temporary folder and then judges them by what lies there. A Capture goes
 * through write_report_full, and the folder that comes back is read twice over: its facts through
 * net::ReportFolder::open, its other files as plain text. The game's log belongs to the whole
 * process, so it carries messages from one test to the next, and the log checks look for lines of
 * their own or fill the log first. The header test formats facts in memory and needs no folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "client/bugreport/bug_report.hpp"
#include "client/bugreport/reporter.hpp"
#include "tests/net/report/report_fixtures.hpp"

namespace client::bug_report_test {
namespace {

namespace fs = std::filesystem;
using namespace client::bug_report;
using net::testing::TempDir;

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison in the caller.
std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder that cannot be opened is recorded as a failure with its error text; the caller then
// goes on with default facts.
net::ReportFacts facts_of(const fs::path& folder) {
  auto opened = net::ReportFolder::open(folder);
  EXPECT_TRUE(opened.has_value()) << (opened ? "" : opened.error());
  return opened ? opened->facts : net::ReportFacts{};
}

// The undo states are numbered from 1 in the order they are added, so the number inside a saved
// history file tells which entry of the capture it came from.
Capture designer_capture(std::size_t history) {
  Capture c;
  c.facts = net::ReportFacts("designer");
  DesignerExtras x;
  x.design = R"({"name":"now"})";
  // The doubled braces are fmt's way to write a single one: i = 0 gives {"state":1}.
  for (std::size_t i = 0; i < history; ++i) x.history.push_back(fmt::format(R"({{"state":{}}})", i + 1));
  x.journal = "journal lines\n";
  c.extras = std::move(x);
  return c;
}

TEST(WriteReport, TheFolderAndWhatItHolds) {
  TempDir tmp;
  log("the gunner message");
  const Capture c = designer_capture(45);
  // The blanks around the description go, in the facts and in the folder's name. The line feed
  // inside it stays in the facts but becomes a hyphen in the name.
  auto folder = write_report_full(tmp / "bug-reports", c, "  The gunner got stuck\nsecond line ", std::nullopt, {});
  ASSERT_TRUE(folder.has_value()) << folder.error();
  EXPECT_TRUE(folder->filename().string().ends_with("-the-gunner-got-stuck-second-line")) << *folder;
  const net::ReportFacts f = facts_of(*folder);
  EXPECT_EQ(f.description, "The gunner got stuck\nsecond line");
  EXPECT_EQ(f.upload.choice, net::UploadChoice::Local);
  // The key's value is not known here, so its form is checked: 16 lower-case hexadecimal digits.
  EXPECT_EQ(f.upload.key.size(), 16u);
  EXPECT_EQ(f.upload.key.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(f.sim_fingerprint.size(), 16u);
  EXPECT_EQ(f.notes.back(), "No screenshot: the picture did not arrive in time.");
  EXPECT_TRUE(f.reproduce.empty());
  // The last 30 of 45 undo states: states 16 to 45 as 00 to 29.
  EXPECT_EQ(read_text(*folder / "history/00.json"), R"({"state":16})");
  EXPECT_EQ(read_text(*folder / "history/29.json"), R"({"state":45})");
  EXPECT_FALSE(fs::exists(*folder / "history/30.json"));
  // Checked before the list is indexed: size() - 2 is unsigned and would wrap round on a list
  // shorter than two.
  ASSERT_GE(f.files.size(), 3u);
  EXPECT_EQ(f.files.front(), "design.json");
  EXPECT_EQ(f.files[f.files.size() - 2], "report.md");
  EXPECT_EQ(f.files.back(), "report.json");
  const std::string log_file = read_text(*folder / "log.txt");
  EXPECT_TRUE(log_file.starts_with("--- the game's messages, oldest first ---\n")) << log_file;
  EXPECT_NE(log_file.find("  the gunner message\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(*folder / "report.md"));

  // An empty description is the slug "report"; a second folder of the same
  // second gets its number.
  auto empty = write_report_full(tmp / "bug-reports", Capture{}, "   ", std::nullopt, Annotations{{}, true});
  ASSERT_TRUE(empty.has_value());
  // Looked for anywhere in the name, so that a number after the slug is accepted too.
  EXPECT_NE(empty->filename().string().find("-report"), std::string::npos);
  EXPECT_EQ(facts_of(*empty).description, "");
  EXPECT_EQ(facts_of(*empty).upload.choice, net::UploadChoice::Send);
}

TEST(WriteReport, DesignsAreNumberedAndPicturesMarked) {
  TempDir tmp;
  Capture c;
  // Enough designs to pass two digits: the number in front is padded to two and then grows, giving
  // 01, 99 and 120.
  for (int i = 0; i < 120; ++i) c.designs.emplace_back(fmt::format("Tank {}", i + 1), "{}");
  picture::Picture shot{40, 30, std::vector<std::uint8_t>(40 * 30 * 4, 10)};
  Annotations a;
  a.marks.push_back(net::report::Mark{net::report::Mark::Rect{{235, 45, 45}, 3.0f, {5, 5}, {30, 20}}});
  auto folder = write_report_full(tmp.path(), c, "designs", shot, a);
  ASSERT_TRUE(folder.has_value()) << folder.error();
  EXPECT_TRUE(fs::exists(*folder / "designs/01-tank-1.json"));
  EXPECT_TRUE(fs::exists(*folder / "designs/99-tank-99.json"));
  EXPECT_TRUE(fs::exists(*folder / "designs/120-tank-120.json"));
  const net::ReportFacts f = facts_of(*folder);
  ASSERT_TRUE(f.screenshot_size.has_value());
  EXPECT_EQ((*f.screenshot_size)[0], 40u);
  // The marks have been written out and read back by now, so this compares the whole round trip,
  // colours and coordinates included.
  EXPECT_EQ(f.marks, a.marks);
  EXPECT_TRUE(fs::exists(*folder / "screenshot.png"));
  EXPECT_TRUE(fs::exists(*folder / "annotated.png"));

  // Marks without a picture: no annotated.png and the captured marks stay.
  auto bare = write_report_full(tmp.path(), Capture{}, "bare", std::nullopt, a);
  ASSERT_TRUE(bare.has_value());
  EXPECT_FALSE(fs::exists(*bare / "annotated.png"));
  EXPECT_TRUE(facts_of(*bare).marks.empty());
}

TEST(WriteReport, FailuresAndNotes) {
  TempDir tmp;
  // A base folder that is a file: nothing can be made.
  net::testing::write_file(tmp / "file", "x");
  auto refused = write_report_full(tmp / "file", Capture{}, "x", std::nullopt, {});
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().starts_with("cannot create a folder in ")) << refused.error();
  // A recording that cannot be read is a note, not a failure.
  Capture c;
  c.replay.value = ReplaySource::Watched{tmp / "missing.tvr"};
  auto noted = write_report_full(tmp / "reports", c, "x", std::nullopt, {});
  ASSERT_TRUE(noted.has_value());
  const net::ReportFacts f = facts_of(*noted);
  ASSERT_FALSE(f.notes.empty());
  // The replay's note is expected at the front of the list; the missing picture's note, in the
  // first test, at the back.
  EXPECT_TRUE(f.notes.front().starts_with("The replay could not be copied from ")) << f.notes.front();
  EXPECT_FALSE(f.has_replay);
  Capture none;
  none.replay.value = ReplaySource::NoReplay{"the drive was not recorded"};
  auto reason = write_report_full(tmp / "reports", none, "y", std::nullopt, {});
  ASSERT_TRUE(reason.has_value());
  EXPECT_EQ(facts_of(*reason).notes.front(), "No replay: the drive was not recorded");
}

// A report carries one time: its folder is named by the moment it was
// captured (when the player asked for it), which report.json and the lists
// show, not by the later moment it was saved. A capture whose time cannot
// be read is named by the time of writing.
TEST(WriteReport, TheFolderIsNamedByTheTimeOfTheReport) {
  TempDir tmp;
  Capture c = designer_capture(1);
  c.facts.reported_utc = "2026-12-31T15:12:40Z";
  auto first = write_report_full(tmp / "bug-reports", c, "", std::nullopt, {});
  ASSERT_TRUE(first.has_value()) << first.error();
  // The time's colons become hyphens in the name, while reported_utc keeps them.
  EXPECT_EQ(first->filename().string(), "2026-12-31T15-12-40Z-report");
  EXPECT_EQ(facts_of(*first).reported_utc, "2026-12-31T15:12:40Z");
  // The same capture again gives the same name, so the second folder takes "-2" and the first is
  // left as it was.
  auto second = write_report_full(tmp / "bug-reports", c, "", std::nullopt, {});
  ASSERT_TRUE(second.has_value()) << second.error();
  EXPECT_EQ(second->filename().string(), "2026-12-31T15-12-40Z-report-2");
  c.facts.reported_utc = "yesterday";
  auto unread = write_report_full(tmp / "bug-reports", c, "x", std::nullopt, {});
  ASSERT_TRUE(unread.has_value()) << unread.error();
  const std::string name = unread->filename().string();
  // The time of writing cannot be foretold, so the length stands in for it: 20 characters of time
  // and 2 of "-x" make 22.
  EXPECT_EQ(name.size(), std::string("2026-12-31T15-12-40Z-x").size()) << name;
  EXPECT_TRUE(name.ends_with("Z-x")) << name;
  // file_stamp has to refuse the hyphenated form: the first 20 characters of a folder's name are
  // not a time as reported_utc writes it.
  EXPECT_EQ(net::report::file_stamp(name.substr(0, 20)), std::nullopt) << "the file form is no reported time";
}

TEST(GameLog, KeepsTheLast400AndIsNeverWaitedFor) {
  for (int i = 0; i < 420; ++i) log(fmt::format("line {}", i));
  log("   ");
  const std::string text = log_text();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 400);
  EXPECT_EQ(text.find("  line 19\n"), std::string::npos);
  EXPECT_NE(text.find("  line 20\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("  line 419\n"));
  EXPECT_EQ(text[4], '-');  // the ISO stamp first
  std::string seen;
  {
    // The join stands inside the hold's scope, so the log is held for as long as the other thread
    // reads it. A log_text that waited for the hold would hang the test here.
    LogHold hold;
    std::thread([&] { seen = log_text(); }).join();
  }
  EXPECT_EQ(seen, "(the log was busy)\n");
  TempDir tmp;
  std::optional<fs::path> folder;
  {
    // The same hold around a whole report: the folder is still written, with the busy line in its
    // log.txt.
    LogHold hold;
    std::thread([&] {
      auto w = write_report_full(tmp.path(), Capture{}, "busy", std::nullopt, {});
      if (w) folder = *w;
    }).join();
  }
  ASSERT_TRUE(folder.has_value());
  EXPECT_NE(read_text(*folder / "log.txt").find("(the log was busy)"), std::string::npos);
}

// The report window's header gives the match time as minutes, a colon and
// seconds to the hundredth, rounded before the minutes are taken: 239.996 s
// is 4:00.00, never 3:60.00.
TEST(ReportHeader, TheMatchTimeRoundsBeforeItIsSplit) {
  struct Case {
    double seconds;
    const char* shown;
  };
  // Besides the rounding, the ends of the range: a negative time shows as zero, and an hour stays
  // in minutes, 60:00.00. 59.996 rounds to 60.00 first and so becomes 1:00.00.
  const Case cases[] = {
      {192.5, "3:12.50"},  {239.996, "4:00.00"}, {239.994, "3:59.99"}, {59.996, "1:00.00"},
      {0.004, "0:00.00"},  {0.0, "0:00.00"},     {-3.0, "0:00.00"},    {3600.0, "60:00.00"},
  };
  for (const Case& c : cases) {
    net::ReportFacts facts;
    facts.mode = "skirmish";
    facts.map = "Ridge";
    facts.match_time_s = c.seconds;
    facts.tick = 7;
    EXPECT_EQ(report_header(facts), fmt::format("skirmish, Ridge at {} (tick 7)", c.shown)) << c.seconds;
  }
  // With no map set, the header is the mode alone, without a time or tick.
  net::ReportFacts designer;
  designer.mode = "designer";
  EXPECT_EQ(report_header(designer), "designer");
}

}  // namespace
}  // namespace client::bug_report_test
