/*
 * Decodes and encodes UTF-8 by hand, with no state kept between calls. The reading loops all go
 * through next_code_point and step on by the length it returns. Where it finds no valid sequence,
 * valid stops with false, while trim, count and shown step one byte and try again, so each loop
 * advances and ends.
 */
#include "sim/core/utf8.hpp"

namespace sim::utf8 {

// `i` must be below s.size(), as the first byte is read before any check of length. The bytes E2
// 82 AC give n = 3 and c = 2, then 130, then 0x20AC.
std::optional<std::pair<char32_t, std::size_t>> next_code_point(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return std::pair{char32_t(b0), std::size_t{1}};
  std::size_t n = 0;
  char32_t c = 0;
  if ((b0 & 0xE0) == 0xC0) n = 2, c = b0 & 0x1F;
  else if ((b0 & 0xF0) == 0xE0) n = 3, c = b0 & 0x0F;
  else if ((b0 & 0xF8) == 0xF0) n = 4, c = b0 & 0x07;
  else return std::nullopt;
  if (i + n > s.size()) return std::nullopt;
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b & 0x3F);
  }
  // Indexed by the sequence's length: a smaller value had a shorter form. C0 80 decodes to 0 with
  // n = 2, below 0x80, and is refused.
  static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return std::pair{c, n};
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim(std::string_view s) {
  // The end of the last character that is not white space, and the start
  // of the first, found in one forward pass (UTF-8 cannot be read backwards
  // safely when it may be invalid).
  std::size_t first = s.size(), last = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto cp = next_code_point(s, i);
    const std::size_t len = cp ? cp->second : 1;
    // An invalid byte counts as text here, so it ends the trimming and is kept.
    if (!cp || !is_white_space(cp->first)) {
      if (first == s.size()) first = i;
      last = i + len;
    }
    i += len;
  }
  // For " a b " first is 1 and last is 4. With nothing but white space first stays at s.size() and
  // last at 0, which gives the empty view.
  return first < last ? s.substr(first, last - first) : std::string_view();
}

bool valid(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto cp = next_code_point(s, i);
    if (!cp) return false;
    i += cp->second;
  }
  return true;
}

std::size_t count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) {
    const auto cp = next_code_point(s, i);
    i += cp ? cp->second : 1;
  }
  return n;
}

std::string shown(std::string_view s, std::size_t max_chars) {
  std::string out;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < s.size() && kept < max_chars;) {
    const auto cp = next_code_point(s, i);
    if (!cp) {
      out += "\xEF\xBF\xBD";
      ++kept;
      ++i;
      continue;
    }
    // Control characters do not count towards `max_chars`: "a", a newline and "b" with a limit of
    // 2 give "ab".
    if (!is_control(cp->first)) {
      out.append(s.substr(i, cp->second));
      ++kept;
    }
    i += cp->second;
  }
  return out;
}

// The lead byte takes the top bits and each later byte six more: U+00E9 becomes C3 A9.
void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace sim::utf8
