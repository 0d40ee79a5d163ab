// The report's description box: the player's words wrapped within the box
// as they are typed, the words themselves never changed by the wrapping.
#include "client/bugreport/words_box.hpp"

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
