// Characters of UTF-8 text: counted, trimmed and made safe to show, invalid
// bytes included.

#include <gtest/gtest.h>

#include "sim/core/utf8.hpp"

namespace sim {
namespace {

TEST(Utf8, CountsCharactersNotBytes) {
  EXPECT_EQ(utf8::count(""), 0u);
  EXPECT_EQ(utf8::count("abc"), 3u);
  EXPECT_EQ(utf8::count("Zo\xC3\xAB"), 3u);
  EXPECT_EQ(utf8::count("\xF0\x9F\x9A\x80"), 1u);   // one four-byte character
  EXPECT_EQ(utf8::count("\xC3\x28\xFF"), 3u);       // a broken sequence: each byte counts
  EXPECT_EQ(utf8::count("\xE0\x80\xAF"), 3u);       // an overlong form is not a character
  EXPECT_EQ(utf8::count("\xED\xA0\x80"), 3u);       // nor is a surrogate
}

TEST(Utf8, ValidOnlyWhenEverySequenceIs) {
  EXPECT_TRUE(utf8::valid(""));
  EXPECT_TRUE(utf8::valid("Zo\xC3\xAB \xF0\x9F\x9A\x80"));
  EXPECT_FALSE(utf8::valid("abc\xC3"));          // cut short at the end
  EXPECT_FALSE(utf8::valid("\xE0\x80\xAF"));     // overlong
  EXPECT_FALSE(utf8::valid("a\xED\xA0\x80" "b"));   // a surrogate
}

TEST(Utf8, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(utf8::trim("  a b \t\n"), "a b");
  EXPECT_EQ(utf8::trim("\xC2\xA0x\xE3\x80\x80"), "x");  // no-break and ideographic spaces
  EXPECT_EQ(utf8::trim(" \xE2\x80\x8B "), "\xE2\x80\x8B");  // a zero-width space is not white space
  EXPECT_EQ(utf8::trim("   "), "");
  EXPECT_EQ(utf8::trim(" \xFF "), "\xFF");
}

TEST(Utf8, ShownWithoutControlsAndCapped) {
  EXPECT_EQ(utf8::shown("a\nb\x1b[0m\x7F\xC2\x85z", 32), "ab[0mz");
  EXPECT_EQ(utf8::shown("abcdef", 3), "abc");
  EXPECT_EQ(utf8::shown("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(utf8::shown("a\xFF" "b", 32), "a\xEF\xBF\xBD" "b");
}

}  // namespace
}  // namespace sim
