// The grid and view window's rows (view_window.cpp): the grid steps and the size line.
#include <gtest/gtest.h>

#include "client/windows/view_window.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace view = client::windows::view;

namespace view_window_test {

TEST(ViewWindow, GridStepsMarkOnlyTheCurrentOne) {
  const auto steps = view::grid_steps(0.05);
  const char* labels[] = {"1 m", "0.5 m", "0.1 m", "0.05 m", "0.01 m"};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].label, labels[i]);
    // Index 3 is the 0.05 m step, the one asked for.
    EXPECT_EQ(steps[i].selected, i == 3);
  }
  // A step that is not in the list marks none of them, rather than the nearest.
  for (const auto& s : view::grid_steps(0.2)) EXPECT_FALSE(s.selected);
  EXPECT_EQ(view::limit_label(), "Largest allowed in multiplayer (20 x 20 m)");
}

TEST(ViewWindow, TheSizeLineTurnsRedPastTwentyMetres) {
  sim::Vehicle v;
  // Exactly 20 m is still within the limit; the 20.01 m below is over it.
  v.outline = {sim::Vec2{0, 0}, {20, 0}, {20, 6}, {0, 6}};
  EXPECT_EQ(view::size_line(v), (view::SizeLine{"This design: 20.00 x 6.00 m (hull and tracks)", false}));
  v.outline = {sim::Vec2{0, 0}, {20.01, 0}, {20.01, 6}, {0, 6}};
  EXPECT_EQ(view::size_line(v), (view::SizeLine{"This design: 20.01 x 6.00 m (hull and tracks)", true}));
  // Either side can be the one that is over: here the length is 3 m and the width 20.5 m.
  v.outline = {sim::Vec2{0, 0}, {3, 0}, {3, 20.5}, {0, 20.5}};
  EXPECT_TRUE(view::size_line(v)->over);
  // An empty outline has no size, so there is no line at all rather than one of zeros.
  v.outline = {};
  EXPECT_FALSE(view::size_line(v));
}

}  // namespace view_window_test
