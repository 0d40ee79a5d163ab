#include "client/ui/scroll_anchor.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace client::scroll_anchor_test {
namespace {

using ui::TextRun;

// Rows a body drew, each a key (what it reads) at a height from the
// area's top: how far the row nearest the held height moved between two
// frames, read from the nearest row that reads so once in both.
TEST(ScrollAnchor, TheNearestRowThatReadsSoOnceInBothFramesSaysHowFarTheRowsMoved) {
  struct Case {
    const char* what;
    std::vector<TextRun> before, now;
    float at;
    std::optional<float> moved;
  };
  // Three rows 20 points apart; a section of two rows opened above them.
  const std::vector<TextRun> rows{{100, 1}, {120, 2}, {140, 3}};
  const Case cases[] = {
      {"nothing changed", rows, rows, 120, 0.0f},
      {"a section opened above", rows, {{100, 7}, {120, 8}, {140, 1}, {160, 2}, {180, 3}}, 120, 40.0f},
      {"a section closed above", {{60, 7}, {80, 8}, {100, 1}, {120, 2}}, {{60, 1}, {80, 2}}, 100, -40.0f},
      // The held row's own text changed (its value was edited): the next
      // nearest tells, not a row far away.
      {"the held row reads otherwise", rows, {{110, 1}, {130, 9}, {150, 3}}, 120, 10.0f},
      // Two "Delete" rows: neither tells where it went.
      {"a row read twice is passed over", {{100, 5}, {120, 5}, {140, 3}}, {{120, 5}, {140, 5}, {170, 3}}, 110, 30.0f},
      {"no row left to find", rows, {{100, 4}}, 120, std::nullopt},
      {"nothing drawn before", {}, rows, 120, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<float> moved = ui::moved_by(c.before, c.now, c.at);
    ASSERT_EQ(moved.has_value(), c.moved.has_value());
    if (moved) {
      EXPECT_FLOAT_EQ(*moved, *c.moved);
    }
  }
}

}  // namespace
}  // namespace client::scroll_anchor_test
