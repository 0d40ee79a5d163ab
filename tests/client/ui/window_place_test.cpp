#include "client/ui/window_place.hpp"

#include <gtest/gtest.h>

namespace client::window_place_test {
namespace {

using ui::Rect;

// A column from 0 to 500 with a 24-point title bar: every window keeps at
// least its title; the latest used open first with a readable body, the
// ones used longest ago fold where no room is left, and the room left over
// grows the open ones towards all they hold, the highest first.
TEST(StackColumn, TheWindowsUsedLongestAgoFoldFirst) {
  struct Case {
    const char* what;
    std::vector<ui::Stacking> column;
    std::vector<ui::Stacked> laid;
  };
  const auto w = [](float want, float readable, std::uint64_t used, bool kept = false) {
    return ui::Stacking{want, readable, used, kept};
  };
  const Case cases[] = {
      {"room for all", {w(100, 100, 1), w(150, 150, 2)}, {{0, 100, false}, {106, 150, false}}},
      {"the one used longest ago folds",
       {w(300, 200, 1), w(300, 200, 3), w(300, 200, 2)},
       {{0, 24, true}, {30, 264, false}, {300, 200, false}}},
      {"never used: folds before any used one",
       {w(300, 200, 0), w(300, 200, 1), w(300, 200, 2)},
       {{0, 24, true}, {30, 264, false}, {300, 200, false}}},
      {"the latest used opens even where it cannot fit, shorter",
       {w(900, 700, 5), w(300, 200, 1)},
       {{0, 470, false}, {476, 24, true}}},
      {"a window the player folded stays folded",
       {w(100, 100, 9, true), w(100, 100, 1)},
       {{0, 24, true}, {30, 100, false}}},
      {"a smaller one used earlier still opens in the room left",
       {w(400, 300, 3), w(300, 250, 2), w(60, 60, 1)},
       {{0, 400, false}, {406, 24, true}, {436, 60, false}}},
      // The readable bodies go by use, the room left to the highest first,
      // as at the first placement.
      {"the room left grows the highest first",
       {w(260, 160, 1), w(400, 160, 3)},
       {{0, 260, false}, {266, 234, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ui::Stacked> laid = ui::stack_column(c.column, 24, 0, 500);
    ASSERT_EQ(laid.size(), c.laid.size());
    for (std::size_t i = 0; i < laid.size(); ++i) {
      EXPECT_FLOAT_EQ(laid[i].top, c.laid[i].top) << i;
      EXPECT_FLOAT_EQ(laid[i].height, c.laid[i].height) << i;
      EXPECT_EQ(laid[i].folded, c.laid[i].folded) << i;
    }
  }
}

}  // namespace
}  // namespace client::window_place_test
