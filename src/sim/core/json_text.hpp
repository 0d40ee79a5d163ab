#pragma once
// The cursor over JSON text. Each record's reading code is compiled once for
// this cursor as well as for the generic `Source` (describe.hpp), so the
// steps that every member of every record takes (a key, its colon, a number,
// the end of an object) are inline here and run in line in that code. Each
// inline step handles the common case completely and otherwise hands the
// untouched cursor to its careful counterpart in json_reader.cpp, which
// decides everything else and words every refusal; so the sentences and
// their positions never depend on which of the two ran.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/core/describe.hpp"
#include "sim/core/json_number.hpp"

namespace sim::json {

namespace detail {
enum class SyntaxError : std::uint8_t;
struct Content;

// Whether the bytes are well-formed UTF-8.
bool valid_utf8(std::string_view s);

inline constexpr std::uint64_t byte_ones = 0x0101010101010101, byte_highs = 0x8080808080808080;

// The high bit of each byte of v, the first byte the lowest, that a string's
// text cannot hold as it stands: a quote, a backslash or a control
// character. Each test flags exactly its first byte (a borrow only reaches
// bytes after a true one), so the lowest flag is that byte.
[[gnu::always_inline]] inline std::uint64_t string_stops(std::uint64_t v) {
  const std::uint64_t quote = v ^ (byte_ones * '"'), slash = v ^ (byte_ones * '\\');
  return (((quote - byte_ones) & ~quote) | ((slash - byte_ones) & ~slash) | ((v - byte_ones * 0x20) & ~v)) &
         byte_highs;
}

// The first byte from p on that a string's text cannot hold as it stands,
// or `end`. The high bits of the bytes before it are added to `high`: any
// byte above ASCII leaves one.
[[gnu::always_inline]] inline const char* string_run(const char* p, const char* end, std::uint64_t& high) {
  static_assert(std::endian::native == std::endian::little, "the scan takes the first byte as the lowest");
  // Sixteen bytes a step, as two words tested side by side: most strings
  // end within the first step, wherever in it they end.
  while (end - p >= 16) {
    std::uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    const std::uint64_t stop_a = string_stops(a), stop_b = string_stops(b);
    if ((stop_a | stop_b) != 0) {
      const bool in_a = stop_a != 0;
      const std::uint64_t stop = in_a ? stop_a : stop_b;
      high |= (in_a ? a & (stop_a - 1) : a | (b & (stop_b - 1))) & byte_highs;
      return p + (in_a ? 0 : 8) + (std::countr_zero(stop) >> 3);
    }
    high |= (a | b) & byte_highs;
    p += 16;
  }
  while (end - p >= 8) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    const std::uint64_t stop = string_stops(v);
    if (stop != 0) {
      high |= v & (stop - 1) & byte_highs;
      return p + (std::countr_zero(stop) >> 3);
    }
    high |= v & byte_highs;
    p += 8;
  }
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20) return p;
    high |= c & 0x80;
  }
  return p;
}

// Copies n < 16 bytes in line: two overlapping loads of the largest width
// that fits rather than a library call. Keys and most strings are this short.
[[gnu::always_inline]] inline void copy_small(char* to, const char* from, std::size_t n) {
  if (n >= 8) {
    std::uint64_t a, b;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, from + n - 4, 4);
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else if (n > 0) {
    // One to three bytes: the first, the middle and the last cover them.
    to[0] = from[0];
    to[n >> 1] = from[n >> 1];
    to[n - 1] = from[n - 1];
  }
}

// A string's new text, short ones copied in line. (The size handed to the
// operation is not used: libstdc++ 12 hands the new capacity when it grows.)
[[gnu::always_inline]] inline void assign(std::string& out, std::string_view v) {
  out.resize_and_overwrite(v.size(), [v](char* p, std::size_t) {
    if (v.size() < 16) copy_small(p, v.data(), v.size());
    else std::memcpy(p, v.data(), v.size());
    return v.size();
  });
}

}  // namespace detail

class TextSource final : public Source {
 public:
  // Arrays and objects may nest this deep; one more is refused.
  static constexpr std::size_t max_depth = 128;

  explicit TextSource(std::string_view text);
  ~TextSource() override;

  // Refuses anything but whitespace after the document.
  Status finish();
  // A tree read from here keeps, of a key given twice in one object, the
  // last value (as a map assigned member by member would), where every
  // other reader refuses the key.
  void keep_last_values() { keep_last_ = true; }

  // The stacks a tree is built on (json_reader.cpp), kept per thread
  // between documents.
  struct TreeStacks;

  Error at_position(Error e) override;

  Status read_bool(bool& out) override {
    if (whitespace() >= 0 && text_.size() - index_ >= 4) {
      const char* p = text_.data() + index_;
      std::uint32_t w;
      std::memcpy(&w, p, 4);
      if (w == word4("true")) {
        index_ += 4;
        out = true;
        return {};
      }
      if (w == word4("fals") && text_.size() - index_ >= 5 && p[4] == 'e') {
        index_ += 5;
        out = false;
        return {};
      }
    }
    return read_bool_slow(out);
  }

  Status read_number(Number& out, std::string_view expected) override {
    const int c = whitespace();
    if ((c == '-' || digit(c)) && quick_number(out)) return {};
    return read_number_slow(out, expected);
  }

  // Any number, as the nearest double.
  Status read_double(double& out, std::string_view expected) override {
    const int c = whitespace();
    if (c == '-' || digit(c)) {
      const char* const base = text_.data();
      if (const char* past = detail::read_double_fast(base + index_, base + text_.size(), out)) {
        index_ = static_cast<std::size_t>(past - base);
        return {};
      }
    }
    return read_double_slow(out, expected);
  }

  Status read_string(std::string& out, std::string_view expected) override {
    std::string_view plain;
    if (whitespace() == '"' && plain_string(plain)) {
      detail::assign(out, plain);
      return {};
    }
    return read_string_slow(out, expected);
  }

  Status read_unit(std::string_view expected) override;

  Read<bool> read_option() override {
    if (whitespace() != 'n') return true;
    return read_null_option();
  }

  Status skip_value() override;
  Status read_tree(Value& out) override;

  Read<Form> begin_struct(std::string_view expected) override {
    const int c = whitespace();
    if ((c == '{' || c == '[') && depth_ < max_depth) {
      open(static_cast<char>(c));
      return c == '[' ? Form::Seq : Form::Map;
    }
    return begin_struct_slow(expected);
  }

  Status begin_seq(std::string_view expected) override {
    if (whitespace() == '[' && depth_ < max_depth) {
      open('[');
      return {};
    }
    return begin_seq_slow(expected);
  }

  Read<bool> next_element() override {
    const int c = whitespace();
    if (c == ']') return false;
    if (first_[depth_ - 1] && c >= 0) {
      first_[depth_ - 1] = false;
      return true;
    }
    if (c == ',') {
      // A comma followed by a value: anything else (a bracket, the end) is
      // for the careful step to word.
      const std::size_t at = after_mark(index_);
      const int d = peek_after(at);
      if (d >= 0 && d != ']' && !space(d)) {
        index_ = at;
        return true;
      }
    }
    return next_element_slow();
  }

  Status end_seq() override { return take_close(']') ? Status{} : end_seq_slow(); }

  Read<bool> next_key(std::string_view& key) override {
    const int c = whitespace();
    if (c == '}') return false;
    if (first_[depth_ - 1]) {
      if (c == '"' && plain_string(key)) {
        first_[depth_ - 1] = false;
        return true;
      }
    } else if (c == ',' && peek_after(after_mark(index_)) == '"') {
      const std::size_t at = index_;
      index_ = after_mark(index_);
      if (plain_string(key)) return true;
      index_ = at;
    }
    return next_key_slow(key);
  }

  // Takes the next member's key and its colon if the key is `key.name` as
  // it stands, with the colon right after it; else takes nothing. (Any other
  // spelling of the same key is for next_key, which decodes it.)
  bool next_key_is(const detail::KeyText& key) {
    const int c = whitespace();
    std::size_t at = index_;
    if (!first_[depth_ - 1]) {
      if (c != ',') return false;
      at = after_mark(at);
    }
    const std::size_t n = key.name.size() + 3;
    const char* p = text_.data() + at;
    if (n <= 16 && text_.size() - at >= 16) {
      std::uint64_t a, b;
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + 8, 8);
      if (((a ^ key.word[0]) & key.mask[0]) | ((b ^ key.word[1]) & key.mask[1])) return false;
    } else {
      if (text_.size() - at < n) return false;
      if (p[0] != '"' || p[n - 2] != '"' || p[n - 1] != ':') return false;
      for (std::size_t k = 0; k < key.name.size(); ++k)
        if (p[k + 1] != key.name[k]) return false;
    }
    index_ = after_mark(at + n - 1);
    first_[depth_ - 1] = false;
    return true;
  }

  Status value_follows() override {
    if (whitespace() == ':') {
      index_ = after_mark(index_);
      return {};
    }
    return value_follows_slow();
  }

  Status end_map() override { return take_close('}') ? Status{} : end_map_slow(); }

  Read<bool> begin_variant(std::string_view& name) override {
    if (whitespace() == '"' && plain_string(name)) return false;
    return begin_variant_slow(name);
  }

  Status variant_value_follows() override { return value_follows(); }
  Status end_variant() override;

  Status read_tagged(std::string_view tag_key, std::string_view expected,
                     std::span<const std::string_view> variants, std::size_t& variant,
                     std::unique_ptr<Source>& rest) override;

 private:
  using Content = detail::Content;

  static bool digit(int c) { return static_cast<unsigned>(c - '0') < 10; }
  // Four letters as one little-endian word.
  static constexpr std::uint32_t word4(const char (&s)[5]) {
    return std::uint32_t{static_cast<unsigned char>(s[0])} | std::uint32_t{static_cast<unsigned char>(s[1])} << 8 |
           std::uint32_t{static_cast<unsigned char>(s[2])} << 16 | std::uint32_t{static_cast<unsigned char>(s[3])} << 24;
  }
  static bool space(int c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

  // The byte at the cursor after any whitespace, or -1 at the end. Compact
  // text has none: anything above a space is the answer at once.
  [[gnu::always_inline]] int whitespace() {
    if (index_ < text_.size()) {
      const unsigned char c = static_cast<unsigned char>(text_[index_]);
      if (c > ' ') return c;
    }
    return skip_spaces();
  }
  // The place after a comma or colon at `at`, and after one space after it:
  // many writers put one there (Python's json module does by default).
  std::size_t after_mark(std::size_t at) const {
    return at + 1 < text_.size() && text_[at + 1] == ' ' ? at + 2 : at + 1;
  }
  int skip_spaces();

  int peek_after(std::size_t i) const {
    return i < text_.size() ? static_cast<unsigned char>(text_[i]) : -1;
  }

  void open(char c) {
    ++depth_;
    ++index_;
    kind_[depth_ - 1] = c;
    first_[depth_ - 1] = true;
  }
  void close() { --depth_; }
  // The end of the innermost array or object, when it stands next.
  bool take_close(char bracket) {
    if (whitespace() != bracket) return false;
    ++index_;
    close();
    return true;
  }

  // A string at the cursor (on its opening quote) that holds no escape and
  // no control character, and is well-formed UTF-8: a view of the text, the
  // cursor moved past it. False, the cursor unmoved, for any other string,
  // which the careful steps decode and check.
  [[gnu::always_inline]] bool plain_string(std::string_view& out) {
    const char* const base = text_.data();
    const char* const start = base + index_ + 1;
    const char* const end = base + text_.size();
    std::uint64_t high = 0;
    const char* const at = detail::string_run(start, end, high);
    if (at == end || *at != '"') return false;
    const std::string_view text(start, static_cast<std::size_t>(at - start));
    if (high != 0 && !detail::valid_utf8(text)) return false;
    out = text;
    index_ = static_cast<std::size_t>(at - base) + 1;
    return true;
  }

  // A number at the cursor (on its sign or first digit) in one pass
  // (json_number.hpp): integers of up to 19 digits keep their kind, others
  // are the nearest double. False, the cursor unmoved, for anything the
  // careful reader must decide or put in words.
  [[gnu::always_inline]] bool quick_number(Number& out) {
    const char* const base = text_.data();
    const char* const past = detail::read_number_fast(base + index_, base + text_.size(), out);
    if (!past) return false;
    index_ = static_cast<std::size_t>(past - base);
    return true;
  }

  // The careful steps: each starts from the cursor as the inline step found it.
  Status read_bool_slow(bool& out);
  Status read_number_slow(Number& out, std::string_view expected);
  Status read_double_slow(double& out, std::string_view expected);
  Status read_string_slow(std::string& out, std::string_view expected);
  Read<bool> read_null_option();
  Read<Form> begin_struct_slow(std::string_view expected);
  Status begin_seq_slow(std::string_view expected);
  Read<bool> next_element_slow();
  Status end_seq_slow();
  Read<bool> next_key_slow(std::string_view& key);
  Status value_follows_slow();
  Status end_map_slow();
  Read<bool> begin_variant_slow(std::string_view& name);

  // Everything else lives with the careful steps in json_reader.cpp.
  Status read_content(Content& out);
  bool quick_tree(Value& out);
  bool quick_scalar(int c, Value& out);
  bool quick_array(Value& out);
  template <class Push>
  bool quick_entry(Push&& push);
  enum class After : std::uint8_t { More, End, Fault };
  After quick_after(char bracket);
  bool quick_object(Value& out);
  void make_array(std::size_t base, Value& out);
  bool make_object(std::size_t base, Value& out);
  Status tree_value(Value& out);
  Status tree_scalar(Value& out);
  Status tree_string(Value& out);
  Status tree_array(Value& out);
  Status tree_object(Value& out);
  Status tree_members(std::size_t base);
  bool key_on_stack(std::size_t base, std::string_view key) const;
  template <class Push>
  Status tree_entry(Push&& push);
  Status set_aside_tagged(std::string_view tag_key, std::string_view expected,
                          std::span<const std::string_view> variants, std::size_t& variant, Content& rest);
  void place(Error& e, std::size_t upto) const;
  Error error(detail::SyntaxError code) const;
  Error peek_error(detail::SyntaxError code) const;
  Error peek_invalid_type(std::string_view expected);
  Status ident(const char* rest);
  Status open_checked(char c);
  Status skip_number();
  Status parse_number(Number& out);
  Status parse_string_view(std::string_view& out, std::string& buffer);
  Status parse_string(std::string& out);
  Status parse_escape(std::string& out);
  Status hex4(std::uint32_t& n);
  Status read_tag(std::span<const std::string_view> variants, std::size_t& variant);

  std::string_view text_;
  std::size_t index_ = 0;
  std::size_t depth_ = 0;
  std::array<char, max_depth> kind_{};   // '[' or '{' per open container
  std::array<bool, max_depth> first_{};  // per open container: no element or member read yet
  std::string scratch_;
  std::string key_;  // a key or variant name that held escapes
  // The elements and members of the arrays and objects of a tree being
  // read, innermost last; made when a tree is first read.
  std::unique_ptr<TreeStacks> tree_;
  bool keep_last_ = false;  // of a repeated key, a tree keeps the last value
};

}  // namespace sim::json
