// The report window: its description box, the player's words wrapped within
// it as they are typed (the words never changed by the wrapping), and its
// width and layout by the display.
#include "client/bugreport/words_box.hpp"
#include "client/bugreport/reporter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace client::bug_report {
namespace {

// Ten points a character: a box 100 points wide holds ten.
const auto measure = [](std::string_view text) { return 10.0f * static_cast<float>(text.size()); };

TEST(WordsBox, WrapsAtBlanksAndKeepsTheWords) {
  const struct {
    const char* words;
    const char* shown;
  } cases[] = {
      {"the turret cannot move any more", "the turret\ncannot\nmove any\nmore"},
      {"short", "short"},
      {"a line\nof its own", "a line\nof its own"},       // the player's line feed stays
      {"an overlongword here", "an\noverlongword\nhere"},  // a word wider than the box stands alone
      {"ends with a blank ", "ends with\na blank "},
  };
  for (const auto& c : cases) {
    WordsBox box;
    box.wrap(c.words, 100.0f, measure);
    EXPECT_EQ(box.text(), c.shown) << c.words;
    EXPECT_EQ(box.words(), c.words);
  }
}

// The player's edits of the box's text, as the toolkit hands them back:
// typed at the end, typed inside a line, a line feed typed where a line
// wraps, a soft break deleted (the blank it stands for goes).
TEST(WordsBox, EditsKeepSoftBreaksApartFromThePlayersLineFeeds) {
  const struct {
    const char* what;
    const char* before;  // the words before the edit
    // The edit on the box's text: where, how much is taken out, what goes in.
    std::size_t at, removed;
    const char* typed;
    const char* words;  // the words after it
  } cases[] = {
      {"typed at the end", "the turret cannot", 17, 0, " move", "the turret cannot move"},
      {"typed inside the first line", "the turret cannot", 3, 0, "ir", "their turret cannot"},
      {"a line feed where a line wraps", "the turret cannot", 10, 0, "\n", "the turret\n cannot"},
      {"the soft break deleted", "the turret cannot", 10, 1, "", "the turretcannot"},
  };
  for (const auto& c : cases) {
    WordsBox box;
    box.wrap(c.before, 100.0f, measure);
    std::string text = box.text();
    text.replace(c.at, c.removed, c.typed);
    box.edited(text, measure);
    EXPECT_EQ(box.words(), c.words) << c.what;
    EXPECT_EQ(box.text().size(), box.words().size()) << c.what;
    WordsBox fresh;
    fresh.wrap(c.words, 100.0f, measure);
    EXPECT_EQ(box.text(), fresh.text()) << c.what << ": wrapped as the words alone wrap";
  }
}

}  // namespace
}  // namespace client::bug_report

namespace client::bug_report {
namespace {

// The report window's width and layout by the content area: wide from 1080
// points on; below, narrow, unless the display is too short for the
// description over the picture (1024 by 640), where the two stand side by
// side as wide as the display leaves.
TEST(ReportWidth, ByTheContentAreasWidthAndHeight) {
  const struct {
    float width, height;
    float window;
    bool wide;
  } cases[] = {
      {1080, 820, 980, true}, {1079, 820, 620, false}, {300, 820, 320, false},
      {1024, 768, 620, false}, {1024, 640, 984, true}, {700, 640, 620, false},
  };
  for (const auto& c : cases) {
    const auto [window, wide] = report_width(c.width, c.height);
    EXPECT_EQ(window, c.window) << c.width << " x " << c.height;
    EXPECT_EQ(wide, c.wide) << c.width << " x " << c.height;
  }
}

}  // namespace
}  // namespace client::bug_report
