// The strip's number fields: what they show of a fuse setting.
#include "client/shellboard/column.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace column_test {

using client::shellboard::strip_number_format;

// The field's text as the toolkit prints it with the format given.
std::string shown(double value, const char* unit) {
  char out[64];
  std::snprintf(out, sizeof out, strip_number_format(value, unit).c_str(), value);
  return out;
}

TEST(StripNumbers, ShortestDecimalsNeverAnExponent) {
  const struct {
    double value;
    const char* unit;
    const char* text;
  } cases[] = {
      {1000.0, " ms", "1000 ms"},                 // a time fuse of 1 s
      {1.0000000000000002 * 1000.0, " ms", "1000 ms"},  // the factor's product, not its noise
      {2.5, " ms", "2.5 ms"},
      {0.05, " m", "0.05 m"},
      {1000000.0, " ms", "1000000 ms"},
      {1234.5, " mm", "1234.5 mm"},
      {-12.25, " m", "-12.25 m"},
      {0.0, " m", "0 m"},
      {7.0, " %", "7 %"},  // a percent sign in the unit is printed, not read as a format
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.value, c.unit), c.text) << c.value;
}

}  // namespace column_test
