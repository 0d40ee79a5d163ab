// What the Rectangle tool's size box takes as it is typed.
#include <gtest/gtest.h>

#include "client/workplace/tools.hpp"

namespace client::workplace {
namespace {

TEST(SizeBox, TakesLettersAndDigitsOfAnyScriptAndTheSizeSigns) {
  // Only a digit or a point starts a size.
  for (const char32_t c : {U'3', U'.'}) EXPECT_TRUE(size_character(c, true)) << static_cast<std::uint32_t>(c);
  for (const char32_t c : {U'x', U' ', U'-', U'(', U'\u00D7'})
    EXPECT_FALSE(size_character(c, true)) << static_cast<std::uint32_t>(c);
  // Then letters and digits of any script, and the signs of a size.
  for (const char32_t c : {U'x', U'M', U'7', U' ', U'.', U'*', U'\u00D7', U'_', U'+', U'-', U'/', U'(', U')',
                           U'\u00E9', U'\u043C', U'\u10D0', U'\u0531', U'\u0915', U'\u0E01', U'\u0665', U'\u2163'})
    EXPECT_TRUE(size_character(c, false)) << static_cast<std::uint32_t>(c);
  // Other signs and symbols stay out: division, emoji, dashes, quotes.
  for (const char32_t c : {U'\u00F7', U'\U0001F600', U'\u2013', U'"', U',', U'=', U'%', U'\u00B0', U'\t', U'\u20AC'})
    EXPECT_FALSE(size_character(c, false)) << static_cast<std::uint32_t>(c);
}

}  // namespace
}  // namespace client::workplace
