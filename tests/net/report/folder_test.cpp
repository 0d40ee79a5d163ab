/*
 * Checks how a report folder is named, made, listed, opened and rewritten, using real temporary
 * folders. A time stamp and a slug of the description form the folder's name, and a readable
 * report.json inside makes it a report. Opening gives a record of the facts, which the tests then
 * rewrite and compare with the files on disk. The last test passes quoted paths to a real shell,
 * so it needs a POSIX one.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <fmt/format.h>

#include "net/replay/recording.hpp"
#include "net/report/report.hpp"
#include "tests/net/report/report_fixtures.hpp"

namespace net {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;
namespace fs = std::filesystem;

// Words are joined by dashes, in at most 40 characters. A letter outside ASCII is dropped without
// ending its word (naïve gives nave), while punctuation, an em dash or a broken byte ends it. The
// first word that does not fit ends the slug: after 35 characters the seven-letter word is
// refused, and h is not tried although it would fit. A first word of 41 letters leaves nothing,
// and an empty result becomes "report".
TEST(Slug, WordsOfLettersAndDigits) {
  const struct {
    const char* text;
    const char* slug;
  } cases[] = {
      {"Tank falls through the floor!", "tank-falls-through-the-floor"},
      {"", "report"},
      {"?!... --", "report"},
      {"naïve café", "nave-caf"},
      {"Гусеница слетает", "report"},
      {"Gun 2 jams—again", "gun-2-jams-again"},
      {"x\xff" "y", "x-y"},
      // Six five-letter words (35 characters) leave no room for a seventh of seven letters.
      {"aaaaa bbbbb ccccc ddddd eeeee fffff ggggggg h", "aaaaa-bbbbb-ccccc-ddddd-eeeee-fffff"},
      {"abcdefghijklmnopqrstuvwxyzabcdefghijklmno short", "report"},
      {"abcdefghijklmnopqrstuvwxyzabcdefghijklmn", "abcdefghijklmnopqrstuvwxyzabcdefghijklmn"},
  };
  for (const auto& c : cases) EXPECT_EQ(report::slug(c.text), c.slug) << c.text;
}

TEST(NewFolder, FreeNamesFromTheStampAndTheSlug) {
  TempDir tmp;
  const fs::path root = tmp / "deep" / "bug-reports";
  auto first = report::new_folder(root, "gun-jams");
  ASSERT_TRUE(first.has_value()) << first.error().message;
  auto second = report::new_folder(root, "gun-jams");
  ASSERT_TRUE(second.has_value());
  const std::string a = first->filename().string(), b = second->filename().string();
  // Both in the same second, unless the clock turned between them.
  const std::string stamp = a.substr(0, a.size() - std::string("-gun-jams").size());
  ASSERT_EQ(stamp.size(), 20u);
  // After a turn of the clock the second folder has a stamp of its own and needs no suffix, so
  // there is no -2 to expect.
  if (b.starts_with(stamp)) {
    EXPECT_EQ(b, stamp + "-gun-jams-2");
  }
  EXPECT_TRUE(fs::is_directory(*first) && fs::is_empty(*first));

  // Every name of this second and the next taken (by plain files, which are
  // quicker to make than folders), so that the clock may turn once while
  // they are made; tried again on a machine too busy for that.
  TempDir full;
  IoResult<fs::path> none;
  for (int attempt = 0; attempt < 5; ++attempt) {
    const auto now = replay::utc_seconds();
    // This takes 999 names per second, the bare one and the suffixes 2 to 999, after which
    // new_folder gives up.
    for (const auto second : {now, now + 1}) {
      const std::string st = replay::utc_stamp(second).file;
      write_file(full / (st + "-x"), "");
      for (int n = 2; n <= 999; ++n) {
        write_file(full / fmt::format("{}-x-{}", st, n), "");
      }
    }
    none = report::new_folder(full.path(), "x");
    // A success here means that the clock had already left the two prepared seconds; the next
    // attempt starts from the new time.
    if (!none) break;
  }
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().kind, IoKind::Other);
  EXPECT_EQ(none.error().message, "no free folder name");

  // A plain file where the root should be.
  write_file(tmp / "file", "x");
  EXPECT_FALSE(report::new_folder(tmp / "file", "x").has_value());
}

// A report's time as its folder's name begins: the file form of its
// `reported_utc`, and nothing for a text of another shape.
TEST(FileStamp, TheReportedTimeInTheFormOfAFileName) {
  // The colons of the time become dashes, and the shape is checked strictly: at least four digits
  // of year, a T, a final Z and nothing in front. A text already in file form is refused too, as
  // it lacks the colons.
  const struct {
    std::string_view reported;
    std::optional<std::string> file;
  } cases[] = {
      {"2026-12-31T15:12:40Z", "2026-12-31T15-12-40Z"},
      {"1970-01-01T00:00:00Z", "1970-01-01T00-00-00Z"},
      {"12026-12-31T15:12:40Z", "12026-12-31T15-12-40Z"},  // a year of five digits
      {"", std::nullopt},
      {"026-12-31T15:12:40Z", std::nullopt},
      {"2026-12-31T15:12:40", std::nullopt},
      {"2026-12-31 15:12:40Z", std::nullopt},
      {"2026-12-31T15-12-40Z", std::nullopt},
      {"2026-1a-31T15:12:40Z", std::nullopt},
      {"x2026-12-31T15:12:40Z", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(report::file_stamp(c.reported), c.file) << c.reported;
  // A folder made for that time takes its name; the same time again, -2.
  TempDir tmp;
  auto first = report::new_folder(tmp.path(), "gun-jams", "2026-12-31T15-12-40Z");
  auto again = report::new_folder(tmp.path(), "gun-jams", "2026-12-31T15-12-40Z");
  ASSERT_TRUE(first.has_value() && again.has_value());
  EXPECT_EQ(first->filename().string(), "2026-12-31T15-12-40Z-gun-jams");
  EXPECT_EQ(again->filename().string(), "2026-12-31T15-12-40Z-gun-jams-2");
}

void write_report(const fs::path& folder, std::string_view description) {
  ReportFacts f("designer");
  f.description = description;
  write_file(folder / "report.json", *f.to_json());
}

// The order is by name, descending, so within one second the slug decides and b comes before a. A
// plain file, a name with a leading dot, a folder without report.json and one with broken JSON are
// left out silently, so a damaged report does not hide the others.
TEST(ReportList, ReportFoldersNewestFirst) {
  TempDir tmp;
  write_report(tmp / "2026-12-13T08-00-00Z-x", "x");
  write_report(tmp / "2026-12-14T23-12-44Z-a", "a");
  write_report(tmp / "2026-12-14T23-12-44Z-b", "b");
  write_file(tmp / "2026-12-15T00-00-00Z-file", "{}");
  write_report(tmp / ".2026-12-16T00-00-00Z-hidden", "hidden");
  fs::create_directory(tmp / "2026-12-17T00-00-00Z-empty");
  write_file(tmp / "2026-12-18T00-00-00Z-broken" / "report.json", "{\"tick\": 1, \"tick\": 2}");
  // A link to a folder is followed but sorted by its own name: it comes last, as of the 12th,
  // though it leads to the report of the 13th.
  fs::create_directory_symlink(tmp / "2026-12-13T08-00-00Z-x", tmp / "2026-12-12T00-00-00Z-link");

  std::vector<std::string> names;
  for (const ReportFolder& f : report::list(tmp.path())) names.push_back(f.path.filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"2026-12-14T23-12-44Z-b", "2026-12-14T23-12-44Z-a",
                                             "2026-12-13T08-00-00Z-x", "2026-12-12T00-00-00Z-link"}));
  EXPECT_TRUE(report::list(tmp / "missing").empty());
}

TEST(ReportFolder, OpenTitleAndReplay) {
  TempDir tmp;
  const fs::path folder = tmp / "r";
  auto missing = ReportFolder::open(folder);
  EXPECT_EQ(missing.error(), "cannot read " + (folder / "report.json").string() + ": No such file or directory");
  write_file(folder / "report.json", "{\"tick\": 1, \"tick\": 2}");
  // Column 18 is the closing quote of the second `tick`: the error comes as soon as the repeated
  // name is read.
  EXPECT_EQ(ReportFolder::open(folder).error(),
            (folder / "report.json").string() + ": duplicate field `tick` at line 1 column 18");
  write_file(folder / "report.json", "{\"mode\": \"x\xff\"}");
  EXPECT_TRUE(ReportFolder::open(folder).error().starts_with("cannot read "));

  write_report(folder, "\n   \n \t Gun jams after reload  \r\nmore words\n");
  auto opened = ReportFolder::open(folder);
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->path, folder);
  EXPECT_EQ(opened->title(), "Gun jams after reload");
  opened->facts.description = " \n ";
  opened->facts.mode = "test drive";
  EXPECT_EQ(opened->title(), "(test drive report, no description)");

  // The record stays the same through these steps while the answers change, so replay looks at the
  // disk on each call. A folder of that name does not count; a link to a file does, and its own
  // path is returned.
  EXPECT_EQ(opened->replay(), std::nullopt);
  fs::create_directory(folder / "replay.tvr");
  EXPECT_EQ(opened->replay(), std::nullopt);
  fs::remove(folder / "replay.tvr");
  write_file(tmp / "elsewhere.tvr", "x");
  fs::create_symlink(tmp / "elsewhere.tvr", folder / "replay.tvr");
  EXPECT_EQ(opened->replay(), folder / "replay.tvr");
}

// rewrite writes report.json first, then report.md, and takes over the new facts in memory after
// both succeeded. The steps below stop it at different points and look at what is left.
TEST(ReportFolder, RewriteWritesBothFilesOrKeepsTheOldFacts) {
  TempDir tmp;
  const fs::path folder = tmp / "r";
  write_report(folder, "first");
  auto opened = ReportFolder::open(folder);
  ASSERT_TRUE(opened.has_value());

  ReportFacts next = opened->facts;
  next.upload.attempts = 1;
  ASSERT_TRUE(opened->rewrite(next).has_value());
  EXPECT_EQ(opened->facts, next);
  EXPECT_EQ(read_file(folder / "report.json"), *next.to_json());
  EXPECT_EQ(read_file(folder / "report.md"), next.markdown());
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2) << "no temporary file stays";

  // report.md cannot be replaced (a folder stands in its place): report.json
  // holds the new facts, the record the old ones.
  fs::remove(folder / "report.md");
  fs::create_directory(folder / "report.md");
  ReportFacts third = next;
  third.upload.attempts = 2;
  auto failed = opened->rewrite(third);
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().starts_with("cannot write " + (folder / "report.md").string() + ": ")) << failed.error();
  EXPECT_EQ(opened->facts, next);
  EXPECT_EQ(ReportFolder::open(folder)->facts, third);

  ReportFacts bad = next;
  bad.session_replay = "\xff";
  // Facts that cannot be turned into JSON fail before a file is touched, so the disk still holds
  // the third facts.
  EXPECT_EQ(opened->rewrite(bad).error(), "path contains invalid UTF-8 characters");
  EXPECT_EQ(ReportFolder::open(folder)->facts, third);
}

// Backslashes become slashes first; then dollar signs, backquotes and double quotes are escaped,
// as a shell still acts on them inside double quotes. In this order, the backslashes left in the
// command are escapes alone.
TEST(ReproduceCommand, ThePathQuotedSoThatAShellRunsNothingElse) {
  const std::string front = std::string(report::replay_tool) + " -- report ";
  EXPECT_EQ(ReportFacts::command_for("bug-reports\\2026-12-14T23-12-44Z-gun-jams"),
            front + "\"bug-reports/2026-12-14T23-12-44Z-gun-jams\"");
  EXPECT_EQ(ReportFacts::command_for("a/$(rm -rf x)/`id`/\"q\"/$HOME"),
            front + R"("a/\$(rm -rf x)/\`id\`/\"q\"/\$HOME")");

  // Each quoted path, run through a shell, gives back the very path and runs nothing.
  TempDir tmp;
  for (const std::string path : {"plain", "with space", "dollar$HOME", "tick`touch pwned`", "quote\"end",
                                 "sub$(touch pwned)", "back\\slash", "semi;touch pwned"}) {
    const std::string command = ReportFacts::command_for(path);
    const std::string quoted = command.substr(front.size());
    // printf '%s' adds no newline and reads no escapes in its argument, so `out` holds exactly
    // what the shell made of the quoted path. The cd comes first so that a touch that did run
    // would leave `pwned` in tmp, where it is looked for.
    const std::string script = "cd '" + tmp.path().string() + "' && printf '%s' " + quoted + " > out";
    ASSERT_EQ(std::system(script.c_str()), 0) << script;
    std::string expected = path;
    std::replace(expected.begin(), expected.end(), '\\', '/');
    EXPECT_EQ(read_file(tmp / "out"), expected) << path;
    EXPECT_FALSE(fs::exists(tmp / "pwned")) << path;
  }
}

}  // namespace
}  // namespace net
