#include "client/ui/scale_bar.hpp"

#include <gtest/gtest.h>

namespace client::scale_bar_test {
namespace {

TEST(ScaleBar, RoundLengthWithin140PointsAndItsLabel) {
  EXPECT_EQ(ui::scale_bar_label(ui::scale_bar_length(100)), "1.000 m");
  EXPECT_EQ(ui::scale_bar_label(ui::scale_bar_length(10)), "10.000 m");
  EXPECT_EQ(ui::scale_bar_label(ui::scale_bar_length(2000)), "50 mm");
  EXPECT_EQ(ui::scale_bar_label(ui::scale_bar_length(1)), "100 m");
}

}  // namespace
}  // namespace client::scale_bar_test
