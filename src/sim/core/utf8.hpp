#pragma once
// Reading UTF-8 text one code point at a time: names typed by players and
// names sent by peers are checked, counted, trimmed and cleaned here, so
// every part of the system agrees on what a character is.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace sim::utf8 {

// The next code point of valid UTF-8 at `i` and its length in bytes, or none
// for a byte that starts no valid sequence (overlong forms, surrogates and
// values past U+10FFFF included).
std::optional<std::pair<char32_t, std::size_t>> next_code_point(std::string_view s, std::size_t i);

// Unicode's White_Space characters (tab to carriage return, space, next line,
// no-break space, the typographic spaces, line and paragraph separators).
bool is_white_space(char32_t c);

// The text without white space at either end.
std::string_view trim(std::string_view s);

// Appends the code point's UTF-8 bytes.
void append(std::string& out, char32_t c);

// Whether the whole text is valid UTF-8.
bool valid(std::string_view s);

// Code points of the text, each byte of invalid UTF-8 counting as one.
std::size_t count(std::string_view s);

// Letters and digits of any script: Unicode's Alphabetic property or a
// Number category (Nd, Nl, No), so "naïve", "Mark Ⅳ", "ვეფხვი" and "५"
// are all letters and digits while "÷", "×", "–" and emoji are not. One
// table (alphanumeric_table.cpp, written by scripts/unicode_alnum.py)
// serves design file names, the typed size of a part and report folders.
bool is_alphanumeric(char32_t c);

// C0 and C1 control characters: below 32, and 127 to 159.
constexpr bool is_control(char32_t c) { return c < 32 || (c >= 127 && c <= 159); }

// At most `max_chars` characters of the text with its control characters
// left out and each byte of invalid UTF-8 shown as U+FFFD: safe to put into
// a sentence or a log line whatever a peer sent.
std::string shown(std::string_view s, std::size_t max_chars);

}  // namespace sim::utf8
