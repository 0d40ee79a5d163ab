#include "client/ui/window_place.hpp"

#include <gtest/gtest.h>

namespace client::window_place_test {
namespace {

using ui::Rect;

// A window asked for, 300 points tall from its top at 100, with windows of
// its column under it: those it reaches fold to a 24-point title and stand
// one under another below it; those below its foot stay; where the stack
// would pass the room's foot (700), the asked window stands shorter.
TEST(MakeRoom, TheWindowsItReachesFoldAndStandUnderIt) {
  const Rect asked{0, 100, 270, 150};
  const Rect room{0, 66, 1000, 700};
  const struct {
    const char* what;
    float wanted;
    std::vector<Rect> under;
    float height;
    std::vector<std::optional<float>> tops;
  } cases[] = {
      {"nothing under it", 300, {}, 300, {}},
      {"one it reaches", 300, {{0, 200, 270, 400}}, 300, {406}},
      {"one below its foot", 300, {{0, 500, 270, 600}}, 300, {std::nullopt}},
      {"two it reaches, the second by the first's new place", 300, {{0, 200, 270, 400}, {0, 420, 270, 600}}, 300,
       {406, 436}},
      {"a stack past the room's foot", 560, {{0, 200, 270, 400}, {0, 420, 270, 600}}, 540, {646, 676}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::optional<float>> tops;
    EXPECT_FLOAT_EQ(ui::make_room(asked, c.wanted, c.under, 24, room, tops), c.height);
    EXPECT_EQ(tops, c.tops);
  }
}

}  // namespace
}  // namespace client::window_place_test
