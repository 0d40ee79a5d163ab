#include "client/ui/scale_bar.hpp"

#include <gtest/gtest.h>

namespace client::scale_bar_test {
namespace {

// The bar covers the largest 1, 2 or 5 times a power of ten that fits in 140
// points, and its label writes that length without the zeros of decimals.
TEST(ScaleBar, RoundLengthWithin140PointsAndItsLabel) {
  const struct {
    double ppm;
    const char* label;
  } cases[] = {
      {100, "1 m"}, {50, "2 m"}, {25, "5 m"},   {10, "10 m"},    {5, "20 m"},
      {1, "100 m"}, {0.1, "1000 m"}, {2000, "50 mm"}, {141, "500 mm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ppm);
    EXPECT_EQ(ui::scale_bar_label(ui::scale_bar_length(c.ppm)), c.label);
  }
}

}  // namespace
}  // namespace client::scale_bar_test
