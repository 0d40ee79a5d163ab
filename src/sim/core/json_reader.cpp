// The JSON readers: a pull reader over text, which knows line and column, and a
// cursor over a value tree or over content set aside by a tagged union's
// reader. Their sentences, and the place the text reader reports them at, are
// part of what players and peers see, so each step below keeps a fixed order:
// a failure inside a compound value is reported where the reader stands after
// trying to close that value.

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <unordered_set>

#include "sim/core/json.hpp"
#include "sim/core/json_text.hpp"
#include "sim/core/result.hpp"

namespace sim::json {

using Code = detail::SyntaxError;
using Content = detail::Content;

enum class detail::SyntaxError : std::uint8_t {
  EofList,
  EofObject,
  EofString,
  EofValue,
  ExpectedColon,
  ExpectedListCommaOrEnd,
  ExpectedObjectCommaOrEnd,
  ExpectedIdent,
  ExpectedValue,
  InvalidEscape,
  InvalidNumber,
  NumberOutOfRange,
  InvalidUnicode,
  ControlCharacter,
  KeyMustBeString,
  LoneLeadingSurrogate,
  TrailingComma,
  TrailingCharacters,
  UnexpectedEndOfHexEscape,
  RecursionLimit,
};

// A value set aside while the text reader looked for a tag member: numbers
// keep their kind and objects their member order (duplicates included), so
// the alternative's reader sees what the text held.
struct detail::Content {
  enum class Kind : std::uint8_t { Null, Bool, Number, String, Seq, Map };
  Kind kind = Kind::Null;
  bool b = false;
  Number number;
  std::string str;
  std::vector<Content> seq;
  std::vector<std::pair<std::string, Content>> map;

  // Defined where Content is complete: a member list of pairs holding the
  // type being defined cannot be destroyed or copied inside its own class.
  Content();
  ~Content();
  Content(const Content&);
  Content(Content&&) noexcept;
  Content& operator=(const Content&);
  Content& operator=(Content&&) noexcept;
};

detail::Content::Content() = default;
detail::Content::~Content() = default;
detail::Content::Content(const Content&) = default;
detail::Content::Content(Content&&) noexcept = default;
Content& detail::Content::operator=(const Content&) = default;
Content& detail::Content::operator=(Content&&) noexcept = default;

bool detail::valid_utf8(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    std::uint32_t cp;
    if (c >= 0xc2 && c <= 0xdf) {
      len = 2;
      cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
      len = 3;
      cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3f);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)) ||
        (cp >= 0xd800 && cp <= 0xdfff))
      return false;
    i += len;
  }
  return true;
}

namespace {

const char* code_text(Code c) {
  switch (c) {
    case Code::EofList: return "EOF while parsing a list";
    case Code::EofObject: return "EOF while parsing an object";
    case Code::EofString: return "EOF while parsing a string";
    case Code::EofValue: return "EOF while parsing a value";
    case Code::ExpectedColon: return "expected `:`";
    case Code::ExpectedListCommaOrEnd: return "expected `,` or `]`";
    case Code::ExpectedObjectCommaOrEnd: return "expected `,` or `}`";
    case Code::ExpectedIdent: return "expected ident";
    case Code::ExpectedValue: return "expected value";
    case Code::InvalidEscape: return "invalid escape";
    case Code::InvalidNumber: return "invalid number";
    case Code::NumberOutOfRange: return "number out of range";
    case Code::InvalidUnicode: return "invalid unicode code point";
    case Code::ControlCharacter: return "control character (\\u0000-\\u001F) found while parsing a string";
    case Code::KeyMustBeString: return "key must be a string";
    case Code::LoneLeadingSurrogate: return "lone leading surrogate in hex escape";
    case Code::TrailingComma: return "trailing comma";
    case Code::TrailingCharacters: return "trailing characters";
    case Code::UnexpectedEndOfHexEscape: return "unexpected end of hex escape";
    case Code::RecursionLimit: return "recursion limit exceeded";
  }
  return "invalid JSON";
}


void push_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

Unexpected unexpected_of(const Value& v) {
  Unexpected u;
  switch (v.kind()) {
    case Value::Kind::Null: u.kind = Unexpected::Kind::Null; break;
    case Value::Kind::Bool: u.kind = Unexpected::Kind::Bool; u.b = *v.as_bool(); break;
    case Value::Kind::Number: u = Unexpected::of(*v.as_number()); break;
    case Value::Kind::String: u.kind = Unexpected::Kind::Str; u.s = *v.as_string(); break;
    case Value::Kind::Array: u.kind = Unexpected::Kind::Seq; break;
    case Value::Kind::Object: u.kind = Unexpected::Kind::Map; break;
  }
  return u;
}

Unexpected unexpected_of(const Content& c) {
  Unexpected u;
  switch (c.kind) {
    case Content::Kind::Null: u.kind = Unexpected::Kind::Null; break;
    case Content::Kind::Bool: u.kind = Unexpected::Kind::Bool; u.b = c.b; break;
    case Content::Kind::Number: u = Unexpected::of(c.number); break;
    case Content::Kind::String: u.kind = Unexpected::Kind::Str; u.s = c.str; break;
    case Content::Kind::Seq: u.kind = Unexpected::Kind::Seq; break;
    case Content::Kind::Map: u.kind = Unexpected::Kind::Map; break;
  }
  return u;
}

template <class T>
std::unexpected<Error> fail(Error e) {
  return std::unexpected(std::move(e));
}

#define TRY(expr)                                          \
  do {                                                     \
    if (auto tried_ = (expr); !tried_)                     \
      return std::unexpected(std::move(tried_.error()));   \
  } while (0)

std::unique_ptr<Source> owned_content_source(Content&& content);

// Past this many members, an object is checked for a repeated key through
// a set rather than by comparing with each, and ranked by sorting rather
// than by insertion.
constexpr std::size_t small_object = 16;

// Whether a number that from_chars found out of range is too large (rather
// than too small): the decimal exponent of its first non-zero digit.
bool overflows(const char* b, const char* e) {
  long long point = 0;  // digits before the decimal point, after leading zeros
  bool seen_digit = false, after_point = false;
  const char* p = b;
  for (; p < e && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') {
      after_point = true;
      continue;
    }
    if (!seen_digit && *p == '0') {
      if (after_point) --point;
      continue;
    }
    seen_digit = true;
    if (!after_point) ++point;
  }
  long long exponent = 0;
  if (p < e) {
    ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    for (; p < e; ++p) {
      if (exponent < 1'000'000'000'000LL) exponent = exponent * 10 + (*p - '0');
    }
    if (negative) exponent = -exponent;
  }
  return point + exponent > 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Text

Error TextSource::at_position(Error e) {
  if (e.line == 0) place(e, index_);
  return e;
}

Status TextSource::finish() {
  if (whitespace() >= 0) return fail<void>(peek_error(Code::TrailingCharacters));
  return {};
}

Status TextSource::read_bool_slow(bool& out) {
  const int c = whitespace();
  if (c < 0) return fail<void>(peek_error(Code::EofValue));
  if (c == 't' || c == 'f') {
    ++index_;
    TRY(ident(c == 't' ? "rue" : "alse"));
    out = c == 't';
    return {};
  }
  return fail<void>(peek_invalid_type("a boolean"));
}

Status TextSource::read_number_slow(Number& out, std::string_view expected) {
  const int c = whitespace();
  if (c < 0) return fail<void>(peek_error(Code::EofValue));
  if (c == '-' || digit(c)) return parse_number(out);
  return fail<void>(peek_invalid_type(expected));
}

// Any number as the nearest double, from what read_number finds: it words
// every refusal.
Status TextSource::read_double_slow(double& out, std::string_view expected) {
  Number n;
  TRY(read_number(n, expected));
  out = n.as_double();
  return {};
}

// A string that holds escapes is decoded where it can grow without cost
// (the cursor's own buffer keeps its room) and then copied once.
Status TextSource::read_string_slow(std::string& out, std::string_view expected) {
  const int c = whitespace();
  if (c < 0) return fail<void>(peek_error(Code::EofValue));
  if (c != '"') return fail<void>(peek_invalid_type(expected));
  ++index_;
  TRY(parse_string(scratch_));
  detail::assign(out, scratch_);
  return {};
}

Status TextSource::read_unit(std::string_view expected) {
  const int c = whitespace();
  if (c < 0) return fail<void>(peek_error(Code::EofValue));
  if (c != 'n') return fail<void>(peek_invalid_type(expected));
  ++index_;
  return ident("ull");
}

Read<bool> TextSource::read_null_option() {
  if (whitespace() == 'n') {
    ++index_;
    TRY(ident("ull"));
    return false;
  }
  return true;
}

Status TextSource::skip_value() {
  // Checked like any value (syntax, strings, nesting), but numbers are not
  // converted, so an unknown member's huge number is no error. A loop, not
  // recursion: the nesting limit bounds the stack of open containers only.
  std::size_t opened = 0;
  for (;;) {
    const int c = whitespace();
    if (c < 0) return fail<void>(peek_error(Code::EofValue));
    switch (c) {
      case 'n': ++index_; TRY(ident("ull")); break;
      case 't': ++index_; TRY(ident("rue")); break;
      case 'f': ++index_; TRY(ident("alse")); break;
      case '"': ++index_; TRY(parse_string(scratch_)); break;
      case '[':
      case '{':
        TRY(open_checked(static_cast<char>(c)));
        ++opened;
        break;
      default:
        if (c != '-' && !digit(c)) return fail<void>(peek_error(Code::ExpectedValue));
        TRY(skip_number());
    }
    // Close what is complete, then stand before the next value to skip.
    for (;;) {
      if (opened == 0) return {};
      if (kind_[depth_ - 1] == '{') {
        std::string_view key;
        auto more = next_key(key);
        if (!more) return fail<void>(std::move(more.error()));
        if (*more) {
          TRY(value_follows());
          break;
        }
        TRY(end_map());
      } else {
        auto more = next_element();
        if (!more) return fail<void>(std::move(more.error()));
        if (*more) break;
        TRY(end_seq());
      }
      --opened;
    }
  }
}

Status TextSource::read_content(Content& out) {
  const int c = whitespace();
  if (c < 0) return fail<void>(peek_error(Code::EofValue));
  Status st;
  switch (c) {
    case 'n': ++index_; out.kind = Content::Kind::Null; st = ident("ull"); break;
    case 't': ++index_; out.kind = Content::Kind::Bool; out.b = true; st = ident("rue"); break;
    case 'f': ++index_; out.kind = Content::Kind::Bool; out.b = false; st = ident("alse"); break;
    case '"': ++index_; out.kind = Content::Kind::String; st = parse_string(out.str); break;
    case '[': {
      TRY(open_checked('['));
      out.kind = Content::Kind::Seq;
      Status inner;
      for (;;) {
        auto more = next_element();
        if (!more) { inner = fail<void>(std::move(more.error())); break; }
        if (!*more) break;
        inner = read_content(out.seq.emplace_back());
        if (!inner) break;
      }
      Status end = end_seq();
      return detail::finish(*this, std::move(inner), std::move(end));
    }
    case '{': {
      TRY(open_checked('{'));
      out.kind = Content::Kind::Map;
      Status inner;
      std::string_view key;
      for (;;) {
        auto more = next_key(key);
        if (!more) { inner = fail<void>(std::move(more.error())); break; }
        if (!*more) break;
        auto& entry = out.map.emplace_back(std::string(key), Content{});
        inner = value_follows();
        if (!inner) break;
        inner = read_content(entry.second);
        if (!inner) break;
      }
      Status end = end_map();
      return detail::finish(*this, std::move(inner), std::move(end));
    }
    default:
      if (c == '-' || digit(c)) {
        out.kind = Content::Kind::Number;
        st = parse_number(out.number);
        break;
      }
      return fail<void>(peek_error(Code::ExpectedValue));
  }
  return st;
}

namespace {

// Byte order, as std::string compares; keys are short, so in line.
bool key_before(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  return a.size() < b.size();
}

bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

struct TextSource::TreeStacks {
  Value::Array values;
  Object::Members members;
};

TextSource::TextSource(std::string_view text) : text_(text) { text_source_ = this; }

namespace {

// The stacks of the last tree read on this thread, kept for the next one
// while they are not too large.
thread_local std::unique_ptr<TextSource::TreeStacks> spare_stacks;
constexpr std::size_t kept_stack_entries = std::size_t{1} << 16;

}  // namespace

TextSource::~TextSource() {
  if (tree_ && !spare_stacks && tree_->values.capacity() <= kept_stack_entries &&
      tree_->members.capacity() <= kept_stack_entries)
    spare_stacks = std::move(tree_);
}

// Straight into a tree: the network's state messages are read this way.
// A tree is first read by a quick builder that knows no sentences: on
// anything it does not take (a fault, a key given twice, nesting too deep)
// it stops, and the careful builder reads the same text again from the
// start and says why. Faults are rare; the common case then pays nothing for
// the careful builder's bookkeeping.
Status TextSource::read_tree(Value& out) {
  if (!tree_) tree_ = spare_stacks ? std::move(spare_stacks) : std::make_unique<TreeStacks>();
  const std::size_t start = index_, depth = depth_;
  const std::size_t values = tree_->values.size(), members = tree_->members.size();
  if (quick_tree(out)) return {};
  index_ = start;
  depth_ = depth;
  tree_->values.truncate(values);
  tree_->members.truncate(members);
  out = Value();
  return tree_value(out);
}

bool TextSource::quick_tree(Value& out) {
  const int c = whitespace();
  if (c == '{') return quick_object(out);
  if (c == '[') return quick_array(out);
  return quick_scalar(c, out);
}

// A string at the cursor, as both tree builders take it.
Status TextSource::tree_string(Value& out) {
  std::string_view plain;
  if (plain_string(plain)) {
    out = Value(plain);
    return {};
  }
  ++index_;
  TRY(parse_string(scratch_));
  out = Value(std::string_view(scratch_));
  return {};
}

bool TextSource::quick_scalar(int c, Value& out) {
  if (c == '-' || digit(c)) {
    Number n;
    if (!quick_number(n) && !parse_number(n)) return false;
    out = Value(n);
    return true;
  }
  if (c == '"') {
    std::string_view plain;
    if (plain_string(plain)) {
      out = Value(plain);
      return true;
    }
    return tree_string(out).has_value();
  }
  const auto word = [&](std::string_view w) {
    if (text_.size() - index_ < w.size() || text_.compare(index_, w.size(), w) != 0) return false;
    index_ += w.size();
    return true;
  };
  if (c == 'n' && word("null")) return true;
  if (c == 't' && word("true")) {
    out = Value(true);
    return true;
  }
  if (c == 'f' && word("false")) {
    out = Value(false);
    return true;
  }
  return false;
}

// A container read apart and handed to `push`, or a scalar read where
// `push` puts it.
template <class Push>
bool TextSource::quick_entry(Push&& push) {
  const int c = whitespace();
  if (c == '{' || c == '[') {
    Value v;
    if (!(c == '{' ? quick_object(v) : quick_array(v))) return false;
    push(std::move(v));
    return true;
  }
  return quick_scalar(c, push(Value()));
}

// After an entry: a comma (more follow) or the container's end.
TextSource::After TextSource::quick_after(char bracket) {
  const int d = whitespace();
  if (d == ',') {
    index_ = after_mark(index_);
    return After::More;
  }
  if (d != bracket) return After::Fault;
  ++index_;
  return After::End;
}

bool TextSource::quick_array(Value& out) {
  if (depth_ >= max_depth) return false;
  ++depth_;
  ++index_;
  Value::Array& stack = tree_->values;
  const std::size_t base = stack.size();
  if (whitespace() == ']') {
    ++index_;
  } else {
    for (After next = After::More; next == After::More;) {
      if (!quick_entry([&](Value&& v) -> Value& { return stack.emplace_back(std::move(v)); })) return false;
      if ((next = quick_after(']')) == After::Fault) return false;
    }
  }
  --depth_;
  make_array(base, out);
  return true;
}

bool TextSource::quick_object(Value& out) {
  if (depth_ >= max_depth) return false;
  ++depth_;
  ++index_;
  Object::Members& stack = tree_->members;
  const std::size_t base = stack.size();
  if (whitespace() == '}') {
    ++index_;
  } else {
    for (After next = After::More; next == After::More;) {
      if (whitespace() != '"') return false;
      std::string_view key;
      if (!plain_string(key)) {
        ++index_;
        if (!parse_string_view(key, key_)) return false;
      }
      // A key given twice is found when the members are ranked.
      Key name(key);
      if (whitespace() != ':') return false;
      index_ = after_mark(index_);
      if (!quick_entry([&](Value&& v) -> Value& { return stack.emplace_back(std::move(name), std::move(v)).second; }))
        return false;
      if ((next = quick_after('}')) == After::Fault) return false;
    }
  }
  --depth_;
  return make_object(base, out);
}

// A tree is built bottom up: the elements of each array and the members of
// each object being read wait on a stack the cursor keeps, and a container
// is made once it is complete, with exactly its own room, its members
// ordered by key. `out` is never an entry of those stacks, which move as
// they grow.
Status TextSource::tree_value(Value& out) {
  switch (whitespace()) {
    case '[': return tree_array(out);
    case '{': return tree_object(out);
    default: return tree_scalar(out);
  }
}

Status TextSource::tree_scalar(Value& out) {
  const int c = whitespace();
  if (c < 0) return fail<void>(peek_error(Code::EofValue));
  switch (c) {
    case 'n': ++index_; out = Value(); return ident("ull");
    case 't': ++index_; out = Value(true); return ident("rue");
    case 'f': ++index_; out = Value(false); return ident("alse");
    case '"': return tree_string(out);
    default: {
      if (c != '-' && !digit(c)) return fail<void>(peek_error(Code::ExpectedValue));
      Number n;
      if (!quick_number(n)) TRY(parse_number(n));
      out = Value(n);
      return {};
    }
  }
}

// A scalar in place on a stack; a container built apart and moved there.
template <class Push>
Status TextSource::tree_entry(Push&& push) {
  const int c = whitespace();
  if (c == '[' || c == '{') {
    Value v;
    TRY(tree_value(v));
    push(std::move(v));
    return {};
  }
  Value& slot = push(Value());
  return tree_scalar(slot);
}

Status TextSource::tree_array(Value& out) {
  TRY(open_checked('['));
  const std::size_t base = tree_->values.size();
  Status inner = [&]() -> Status {
    for (;;) {
      auto more = next_element();
      if (!more) return fail<void>(std::move(more.error()));
      if (!*more) return {};
      TRY(tree_entry([&](Value&& v) -> Value& { return tree_->values.emplace_back(std::move(v)); }));
    }
  }();
  Status end = end_seq();
  if (inner && end) make_array(base, out);
  else tree_->values.truncate(base);
  return detail::finish(*this, std::move(inner), std::move(end));
}

// The array of the stack's entries from `base` on, which leave the stack.
void TextSource::make_array(std::size_t base, Value& out) {
  Value::Array& stack = tree_->values;
  Value::Array list(std::make_move_iterator(stack.begin() + base), std::make_move_iterator(stack.end()));
  list.settle();
  out = Value(std::move(list));
  stack.forget_moved(base);
}

namespace {

// A key's first eight bytes as a number in their order, zeros past its end:
// keys whose numbers differ are in the order of their numbers.
std::uint64_t key_prefix(std::string_view k) {
  std::uint64_t w = 0;
  if (k.size() >= 8) std::memcpy(&w, k.data(), 8);
  else detail::copy_small(reinterpret_cast<char*>(&w), k.data(), k.size());
  return std::byteswap(w);
}

}  // namespace

// The object of the stack's members from `base` on, in key order, each
// moved once into the object's own room; they leave the stack. False, the
// stack untouched, when two members have one key: the quick builder finds
// a key given twice here, as the members are ranked. A source that keeps
// the last values keeps the later of two such members instead.
bool TextSource::make_object(std::size_t base, Value& out) {
  const std::size_t n = tree_->members.size() - base;
  Object::Member* const m = tree_->members.data() + base;
  struct Rank {
    std::uint64_t prefix;
    std::uint32_t index;
  };
  const auto before = [&](const Rank& x, const Rank& y) {
    return x.prefix != y.prefix ? x.prefix < y.prefix : key_before(m[x.index].first, m[y.index].first);
  };
  const auto same = [&](const Rank& x, const Rank& y) {
    return x.prefix == y.prefix && same_key(m[x.index].first, m[y.index].first);
  };
  std::array<Rank, small_object> small;
  std::vector<Rank> large;
  Rank* order = small.data();
  std::size_t kept = n;
  if (n <= small_object) {
    kept = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      const Rank r{key_prefix(m[i].first), i};
      std::size_t j = kept;
      for (; j > 0 && before(r, order[j - 1]); --j) {}
      if (j > 0 && same(r, order[j - 1])) {
        if (!keep_last_) return false;
        order[j - 1] = r;
        continue;
      }
      for (std::size_t k = kept; k > j; --k) order[k] = order[k - 1];
      order[j] = r;
      ++kept;
    }
  } else {
    large.resize(n);
    order = large.data();
    for (std::uint32_t i = 0; i < n; ++i) order[i] = Rank{key_prefix(m[i].first), i};
    // Equal keys in the order they were given, so the last of a run is the last given.
    std::sort(order, order + n, [&](const Rank& x, const Rank& y) { return before(x, y) || (same(x, y) && x.index < y.index); });
    kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (kept > 0 && same(order[kept - 1], order[i])) {
        if (!keep_last_) return false;
        order[kept - 1] = order[i];
        continue;
      }
      order[kept++] = order[i];
    }
  }
  if (kept < n) {
    // The values given first leave their room on the stack empty, as moved ones do.
    std::vector<bool> taken(n, false);
    for (std::size_t i = 0; i < kept; ++i) taken[order[i].index] = true;
    for (std::size_t i = 0; i < n; ++i)
      if (!taken[i]) {
        const Object::Member dropped = std::move(m[i]);
      }
  }
  Object::Members members;
  members.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i) members.push_back(std::move(m[order[i].index]));
  members.settle();
  out = Value(Object::from_sorted_members(std::move(members)));
  tree_->members.forget_moved(base);
  return true;
}

Status TextSource::tree_object(Value& out) {
  TRY(open_checked('{'));
  const std::size_t base = tree_->members.size();
  Status inner = tree_members(base);
  Status end = end_map();
  if (inner && end) make_object(base, out);
  else tree_->members.truncate(base);
  return detail::finish(*this, std::move(inner), std::move(end));
}

// Whether a member of the object being read, from `base` on, has the key.
bool TextSource::key_on_stack(std::size_t base, std::string_view key) const {
  const Object::Members& stack = tree_->members;
  for (std::size_t i = base; i < stack.size(); ++i)
    if (same_key(stack[i].first, key)) return true;
  return false;
}

// An object's members onto the stack. A key given twice makes the text
// ambiguous: refused as a record's reader refuses it, as soon as it is read.
Status TextSource::tree_members(std::size_t base) {
  std::unique_ptr<std::unordered_set<std::string>> keys;  // of a large object
  std::string_view key;
  for (;;) {
    auto more = next_key(key);
    if (!more) return fail<void>(std::move(more.error()));
    if (!*more) return {};
    const std::size_t count = tree_->members.size() - base;
    if (keep_last_) {
      // Taken as it comes: the object is made with the last of a key's values.
    } else if (count < small_object) {
      if (key_on_stack(base, key)) return fail<void>(duplicate_field(key));
    } else {
      if (!keys) {
        keys = std::make_unique<std::unordered_set<std::string>>();
        for (std::size_t i = base; i < tree_->members.size(); ++i) keys->emplace(tree_->members[i].first.view());
      }
      if (!keys->emplace(key).second) return fail<void>(duplicate_field(key));
    }
    // The key is kept before the value is read: it may point into a buffer
    // the value's own keys reuse.
    Key name(key);
    TRY(value_follows());
    TRY(tree_entry([&](Value&& v) -> Value& {
      return tree_->members.emplace_back(std::move(name), std::move(v)).second;
    }));
  }
}

Read<Form> TextSource::begin_struct_slow(std::string_view expected) {
  const int c = whitespace();
  if (c < 0) return std::unexpected(peek_error(Code::EofValue));
  if (c != '[' && c != '{') return std::unexpected(peek_invalid_type(expected));
  TRY(open_checked(static_cast<char>(c)));
  return c == '[' ? Form::Seq : Form::Map;
}

Status TextSource::begin_seq_slow(std::string_view expected) {
  const int c = whitespace();
  if (c < 0) return fail<void>(peek_error(Code::EofValue));
  if (c != '[') return fail<void>(peek_invalid_type(expected));
  return open_checked('[');
}

Read<bool> TextSource::next_element_slow() {
  const int c = whitespace();
  if (c < 0) return std::unexpected(peek_error(Code::EofList));
  if (c == ']') return false;
  if (first_[depth_ - 1]) {
    first_[depth_ - 1] = false;
    return true;
  }
  if (c != ',') return std::unexpected(peek_error(Code::ExpectedListCommaOrEnd));
  ++index_;
  const int d = whitespace();
  if (d == ']') return std::unexpected(peek_error(Code::TrailingComma));
  if (d < 0) return std::unexpected(peek_error(Code::EofValue));
  return true;
}

Status TextSource::end_seq_slow() {
  const int c = whitespace();
  if (c == ']') {
    ++index_;
    close();
    return {};
  }
  if (c == ',') {
    ++index_;
    if (whitespace() == ']') return fail<void>(peek_error(Code::TrailingComma));
    return fail<void>(peek_error(Code::TrailingCharacters));
  }
  if (c < 0) return fail<void>(peek_error(Code::EofList));
  return fail<void>(peek_error(Code::TrailingCharacters));
}

Read<bool> TextSource::next_key_slow(std::string_view& key) {
  int c = whitespace();
  if (c == '}') return false;
  if (c == ',' && !first_[depth_ - 1]) {
    ++index_;
    c = whitespace();
  } else if (c >= 0) {
    if (!first_[depth_ - 1]) return std::unexpected(peek_error(Code::ExpectedObjectCommaOrEnd));
    first_[depth_ - 1] = false;
  } else {
    return std::unexpected(peek_error(Code::EofObject));
  }
  if (c == '"') {
    ++index_;
    TRY(parse_string_view(key, key_));
    return true;
  }
  if (c == '}') return std::unexpected(peek_error(Code::TrailingComma));
  if (c < 0) return std::unexpected(peek_error(Code::EofValue));
  return std::unexpected(peek_error(Code::KeyMustBeString));
}

Status TextSource::value_follows_slow() {
  const int c = whitespace();
  if (c == ':') {
    ++index_;
    return {};
  }
  if (c < 0) return fail<void>(peek_error(Code::EofObject));
  return fail<void>(peek_error(Code::ExpectedColon));
}

Status TextSource::end_map_slow() {
  const int c = whitespace();
  if (c == '}') {
    ++index_;
    close();
    return {};
  }
  if (c == ',') return fail<void>(peek_error(Code::TrailingComma));
  if (c < 0) return fail<void>(peek_error(Code::EofObject));
  return fail<void>(peek_error(Code::TrailingCharacters));
}

Read<bool> TextSource::begin_variant_slow(std::string_view& name) {
  const int c = whitespace();
  if (c == '"') {
    ++index_;
    TRY(parse_string_view(name, key_));
    return false;
  }
  if (c == '{') {
    TRY(open_checked('{'));
    first_[depth_ - 1] = false;  // the name stands where a key would
    TRY(read_string(key_, "variant identifier"));
    name = key_;
    return true;
  }
  if (c < 0) return std::unexpected(peek_error(Code::EofValue));
  return std::unexpected(peek_error(Code::ExpectedValue));
}

Status TextSource::end_variant() {
  const int c = whitespace();
  if (c == '}') {
    ++index_;
    close();
    return {};
  }
  if (c < 0) return fail<void>(error(Code::EofObject));
  return fail<void>(error(Code::ExpectedValue));
}

Status TextSource::read_tagged(std::string_view tag_key, std::string_view expected,
                   std::span<const std::string_view> variants, std::size_t& variant,
                   std::unique_ptr<Source>& rest_source) {
  Content rest;
  TRY(set_aside_tagged(tag_key, expected, variants, variant, rest));
  rest_source = owned_content_source(std::move(rest));
  return {};
}

// The text of a tagged value less its tag, set aside: the tag may come
// after the members it decides the meaning of.
Status TextSource::set_aside_tagged(std::string_view tag_key, std::string_view expected,
                        std::span<const std::string_view> variants, std::size_t& variant, Content& rest) {
  const int c = whitespace();
  if (c < 0) return fail<void>(peek_error(Code::EofValue));
  if (c != '[' && c != '{') {
    // The value is read whole before it is refused, as any value would be.
    Content found;
    TRY(read_content(found));
    return fail<void>(at_position(invalid_type(unexpected_of(found), expected)));
  }
  TRY(open_checked(static_cast<char>(c)));
  Status inner;
  if (c == '[') {
    inner = [&]() -> Status {
      auto more = next_element();
      if (!more) return fail<void>(std::move(more.error()));
      if (!*more) return fail<void>(missing_field(tag_key));
      TRY(read_tag(variants, variant));
      rest.kind = Content::Kind::Seq;
      for (;;) {
        auto next = next_element();
        if (!next) return fail<void>(std::move(next.error()));
        if (!*next) return {};
        TRY(read_content(rest.seq.emplace_back()));
      }
    }();
    Status end = end_seq();
    return detail::finish(*this, std::move(inner), std::move(end));
  }
  inner = [&]() -> Status {
    bool have_tag = false;
    rest.kind = Content::Kind::Map;
    std::string_view key;
    for (;;) {
      auto more = next_key(key);
      if (!more) return fail<void>(std::move(more.error()));
      if (!*more) break;
      if (key == tag_key) {
        if (have_tag) return fail<void>(duplicate_field(tag_key));
        have_tag = true;
        TRY(value_follows());
        TRY(read_tag(variants, variant));
      } else {
        auto& entry = rest.map.emplace_back(std::string(key), Content{});
        TRY(value_follows());
        TRY(read_content(entry.second));
      }
    }
    if (!have_tag) return fail<void>(missing_field(tag_key));
    return {};
  }();
  Status end = end_map();
  return detail::finish(*this, std::move(inner), std::move(end));
}

void TextSource::place(Error& e, std::size_t upto) const {
  std::size_t line = 1, column = 0;
  const char* p = text_.data();
  for (std::size_t i = 0; i < upto; ++i) {
    if (p[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  e.line = line;
  e.column = column;
}

// At the bytes read so far.
Error TextSource::error(Code c) const {
  Error e{code_text(c)};
  place(e, index_);
  return e;
}

// Including the byte the reader is looking at.
Error TextSource::peek_error(Code c) const {
  Error e{code_text(c)};
  place(e, std::min(text_.size(), index_ + 1));
  return e;
}

// Reads the scalar that stands where something else was wanted, so the
// sentence can quote it; brackets are not entered.
Error TextSource::peek_invalid_type(std::string_view expected) {
  const int c = whitespace();
  Unexpected u;
  std::string text;
  Number number;
  switch (c) {
    case 'n':
      ++index_;
      if (auto st = ident("ull"); !st) return st.error();
      u.kind = Unexpected::Kind::Null;
      break;
    case 't':
    case 'f':
      ++index_;
      if (auto st = ident(c == 't' ? "rue" : "alse"); !st) return st.error();
      u.kind = Unexpected::Kind::Bool;
      u.b = c == 't';
      break;
    case '"':
      ++index_;
      if (auto st = parse_string(text); !st) return st.error();
      u.kind = Unexpected::Kind::Str;
      u.s = text;
      break;
    case '[': u.kind = Unexpected::Kind::Seq; break;
    case '{': u.kind = Unexpected::Kind::Map; break;
    default:
      if (c == '-' || digit(c)) {
        if (auto st = parse_number(number); !st) return st.error();
        u = Unexpected::of(number);
        break;
      }
      return peek_error(Code::ExpectedValue);
  }
  return at_position(invalid_type(u, expected));
}

int TextSource::skip_spaces() {
  while (index_ < text_.size()) {
    const int c = static_cast<unsigned char>(text_[index_]);
    if (!space(c)) return c;
    ++index_;
  }
  return -1;
}

Status TextSource::ident(const char* rest) {
  for (const char* p = rest; *p; ++p) {
    if (index_ >= text_.size()) return fail<void>(error(Code::EofValue));
    if (text_[index_++] != *p) return fail<void>(error(Code::ExpectedIdent));
  }
  return {};
}

Status TextSource::open_checked(char c) {
  if (depth_ >= max_depth) return fail<void>(peek_error(Code::RecursionLimit));
  open(c);
  return {};
}

// A number at the cursor (on its sign or first digit), checked for the
// JSON grammar and passed over; a fault stands at the bytes read so far.
Status TextSource::skip_number() {
  const char* const base = text_.data();
  const char* const end = base + text_.size();
  const char* p = base + index_;
  p += p < end && *p == '-';
  const auto digit = [&](const char* q) { return q < end && static_cast<unsigned>(*q - '0') < 10; };
  const auto skip_digits = [&](const char*& q) {
    std::uint64_t ignored = 0;
    detail::digit_run(q, end, ignored);
  };
  // Errors stand at the bytes read so far, as `error` and `peek_error` place them.
  const auto at = [&](const char* q, Code c, bool peek) {
    index_ = static_cast<std::size_t>(q - base);
    return fail<void>(peek ? peek_error(c) : error(c));
  };
  if (p >= end) return at(p, Code::EofValue, false);
  const char first = *p++;
  if (first == '0') {
    if (digit(p)) return at(p, Code::InvalidNumber, true);
  } else if (static_cast<unsigned>(first - '1') < 9) {
    skip_digits(p);
  } else {
    return at(p, Code::InvalidNumber, false);
  }
  if (p < end && *p == '.') {
    ++p;
    if (p >= end) return at(p, Code::EofValue, true);
    if (!digit(p)) return at(p, Code::InvalidNumber, true);
    skip_digits(p);
  }
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (p >= end) return at(p, Code::EofValue, false);
    const char c = *p++;
    if (static_cast<unsigned>(c - '0') >= 10) return at(p, Code::InvalidNumber, false);
    skip_digits(p);
  }
  index_ = static_cast<std::size_t>(p - base);
  return {};
}

// What the one-pass reader leaves: the refusals with their positions,
// integers of 20 digits and more, negative ones beyond the signed range,
// and values out of range. The value is the one-pass conversion's.
Status TextSource::parse_number(Number& out) {
  const std::size_t start = index_;
  TRY(skip_number());
  detail::Decimal d;
  detail::scan_decimal(text_.data() + start, text_.data() + index_, d);  // checked above
  if (d.integer && d.count <= 20) {
    std::uint64_t u = d.w;
    bool fits = true;
    if (d.count == 20) {
      // The twentieth digit may still fit in 64 bits.
      u = 0;
      for (const char* p = d.digits; p < d.end && fits; ++p)
        fits = !__builtin_mul_overflow(u, 10, &u) && !__builtin_add_overflow(u, *p - '0', &u);
    }
    if (fits) {
      if (!d.negative) {
        out = Number::unsigned_(u);
        return {};
      }
      // -0 and magnitudes beyond the signed range become floats.
      if (u != 0 && u <= (std::uint64_t{1} << 63)) {
        out = Number::signed_(static_cast<std::int64_t>(0 - u));
        return {};
      }
      if (u == 0) {
        out = Number::float_(-0.0);
        return {};
      }
    }
  }
  const detail::Converted c = detail::decimal_value(d);
  double f = c.value;
  if (c.how == detail::Conversion::OutOfRange) {
    if (overflows(d.digits, d.end)) return fail<void>(error(Code::NumberOutOfRange));
    f = 0.0;  // too small for any double: zero, keeping the sign below
  } else if (c.how == detail::Conversion::Unsure) {
    return fail<void>(error(Code::InvalidNumber));
  }
  out = Number::float_(d.negative ? -f : f);
  return {};
}

// A string's text: a view of the document where it holds no escape,
// else decoded into `buffer`.
Status TextSource::parse_string_view(std::string_view& out, std::string& buffer) {
  const char* const base = text_.data();
  const char* const start = base + index_;
  const char* const end = base + text_.size();
  std::uint64_t high = 0;
  const char* const at = detail::string_run(start, end, high);
  if (at < end && *at == '"') {
    index_ = static_cast<std::size_t>(at - base) + 1;
    out = std::string_view(start, static_cast<std::size_t>(at - start));
    if (high && !detail::valid_utf8(out)) return fail<void>(error(Code::InvalidUnicode));
    return {};
  }
  TRY(parse_string(buffer));
  out = buffer;
  return {};
}

Status TextSource::parse_string(std::string& out) {
  out.clear();
  std::uint64_t high = 0;
  const char* const base = text_.data();
  const char* const end = base + text_.size();
  for (;;) {
    const char* const start = base + index_;
    const char* const at = detail::string_run(start, end, high);
    out.append(start, static_cast<std::size_t>(at - start));
    index_ = static_cast<std::size_t>(at - base);
    if (at == end) return fail<void>(error(Code::EofString));
    ++index_;
    if (*at == '"') break;
    if (*at != '\\') return fail<void>(error(Code::ControlCharacter));
    TRY(parse_escape(out));
  }
  if (high && !detail::valid_utf8(out)) return fail<void>(error(Code::InvalidUnicode));
  return {};
}

Status TextSource::parse_escape(std::string& out) {
  if (index_ >= text_.size()) return fail<void>(error(Code::EofString));
  switch (text_[index_++]) {
    case '"': out += '"'; return {};
    case '\\': out += '\\'; return {};
    case '/': out += '/'; return {};
    case 'b': out += '\b'; return {};
    case 'f': out += '\f'; return {};
    case 'n': out += '\n'; return {};
    case 'r': out += '\r'; return {};
    case 't': out += '\t'; return {};
    case 'u': break;
    default: return fail<void>(error(Code::InvalidEscape));
  }
  std::uint32_t n;
  TRY(hex4(n));
  if (n >= 0xdc00 && n <= 0xdfff) return fail<void>(error(Code::LoneLeadingSurrogate));
  if (n < 0xd800 || n > 0xdbff) {
    push_utf8(out, n);
    return {};
  }
  // A leading surrogate must be followed by an escaped trailing one.
  if (index_ >= text_.size()) return fail<void>(error(Code::EofString));
  if (text_[index_++] != '\\') return fail<void>(error(Code::UnexpectedEndOfHexEscape));
  if (index_ >= text_.size()) return fail<void>(error(Code::EofString));
  if (text_[index_++] != 'u') return fail<void>(error(Code::UnexpectedEndOfHexEscape));
  std::uint32_t n2;
  TRY(hex4(n2));
  if (n2 < 0xdc00 || n2 > 0xdfff) return fail<void>(error(Code::LoneLeadingSurrogate));
  push_utf8(out, (((n - 0xd800) << 10) | (n2 - 0xdc00)) + 0x10000);
  return {};
}

Status TextSource::hex4(std::uint32_t& n) {
  if (index_ + 4 > text_.size()) {
    index_ = text_.size();
    return fail<void>(error(Code::EofString));
  }
  n = 0;
  for (int k = 0; k < 4; ++k) {
    const char c = text_[index_++];
    std::uint32_t v;
    if (c >= '0' && c <= '9') v = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') v = static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v = static_cast<std::uint32_t>(c - 'A' + 10);
    else return fail<void>(error(Code::InvalidEscape));
    n = (n << 4) | v;
  }
  return {};
}

// The tag of a tagged union, given as text: only the variant's name.
Status TextSource::read_tag(std::span<const std::string_view> variants, std::size_t& variant) {
  std::string name;
  TRY(read_string(name, "variant identifier"));
  auto index = detail::find_name(variants, name);
  if (!index) return fail<void>(at_position(unknown_variant(name, variants)));
  variant = *index;
  return {};
}

namespace {

// ---------------------------------------------------------------------------
// Value tree and buffered content

// What node types a cursor walks: a value tree, or content set aside.
const bool* bool_of(const Value& v) { return v.as_bool(); }
const Number* number_of(const Value& v) { return v.as_number(); }
std::optional<std::string_view> string_of(const Value& v) { return v.as_string(); }
const Value::Array* seq_of(const Value& v) { return v.as_array(); }
const Object::Members* map_of(const Value& v) {
  const Object* o = v.as_object();
  return o ? &o->members() : nullptr;
}

const bool* bool_of(const Content& c) { return c.kind == Content::Kind::Bool ? &c.b : nullptr; }
const Number* number_of(const Content& c) { return c.kind == Content::Kind::Number ? &c.number : nullptr; }
std::optional<std::string_view> string_of(const Content& c) {
  if (c.kind == Content::Kind::String) return c.str;
  return std::nullopt;
}
const std::vector<Content>* seq_of(const Content& c) { return c.kind == Content::Kind::Seq ? &c.seq : nullptr; }
const std::vector<std::pair<std::string, Content>>* map_of(const Content& c) {
  return c.kind == Content::Kind::Map ? &c.map : nullptr;
}

constexpr std::size_t none = static_cast<std::size_t>(-1);

// The first member whose key an earlier member already has, or `none`.
template <class M>
std::size_t first_repeated_key(const std::vector<M>& members) {
  if (members.size() <= 16) {
    for (std::size_t i = 1; i < members.size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (members[j].first == members[i].first) return i;
    return none;
  }
  std::unordered_set<std::string_view> keys;
  for (std::size_t i = 0; i < members.size(); ++i)
    if (!keys.emplace(members[i].first).second) return i;
  return none;
}

// Set-aside content as a value tree: a key given twice is refused, as it is
// where text is read into a tree.
Status tree_of(const Content& c, Value& out) {
  switch (c.kind) {
    case Content::Kind::Null: out = Value(); return {};
    case Content::Kind::Bool: out = Value(c.b); return {};
    case Content::Kind::Number: out = Value(c.number); return {};
    case Content::Kind::String: out = Value(c.str); return {};
    case Content::Kind::Seq: {
      Value::Array a(c.seq.size());
      for (std::size_t i = 0; i < c.seq.size(); ++i) TRY(tree_of(c.seq[i], a[i]));
      out = Value(std::move(a));
      return {};
    }
    case Content::Kind::Map: {
      if (auto i = first_repeated_key(c.map); i != none) return fail<void>(duplicate_field(c.map[i].first));
      Object::Members members(c.map.size());
      for (std::size_t i = 0; i < c.map.size(); ++i) {
        members[i].first = c.map[i].first;
        TRY(tree_of(c.map[i].second, members[i].second));
      }
      out = Value(Object::from_members(std::move(members)));
      return {};
    }
  }
  return {};
}

Status tree_of(const Value& v, Value& out) {
  out = v;
  return {};
}

// A cursor over a value tree or over set-aside content, borrowing it. The
// value it stands before is a view: a whole node, or (for the rest of a
// tagged value) an array from its second element or an object without its
// tag member, so that no level of tagging copies what it holds.
template <class Node>
class NodeSource final : public Source {
 public:
  struct View {
    const Node* node;
    std::size_t from = 0;     // an array's first element in view
    std::size_t skip = none;  // an object's member out of view
  };

  // `buffered`: content set aside by a tagged union's reader, which also
  // takes a variant's index for its tag and an empty object for a unit.
  NodeSource(const Node& root, bool buffered) : cur_{&root}, buffered_(buffered) {}
  explicit NodeSource(View rest) : cur_(rest), buffered_(true) {}
  explicit NodeSource(std::unique_ptr<const Node> owned)
      : owned_(std::move(owned)), cur_{owned_.get()}, buffered_(true) {}

  Status read_bool(bool& out) override {
    const View v = take();
    const bool* b = bool_of(*v.node);
    if (!b) return fail<void>(invalid_type(unexpected_of(*v.node), "a boolean"));
    out = *b;
    return {};
  }

  Status read_number(Number& out, std::string_view expected) override {
    const View v = take();
    const Number* n = number_of(*v.node);
    if (!n) return fail<void>(invalid_type(unexpected_of(*v.node), expected));
    out = *n;
    return {};
  }

  Status read_double(double& out, std::string_view expected) override {
    const View v = take();
    const Number* n = number_of(*v.node);
    if (!n) return fail<void>(invalid_type(unexpected_of(*v.node), expected));
    out = n->as_double();
    return {};
  }

  Status read_string(std::string& out, std::string_view expected) override {
    const View v = take();
    const auto s = string_of(*v.node);
    if (!s) return fail<void>(invalid_type(unexpected_of(*v.node), expected));
    out.assign(*s);
    return {};
  }

  Status read_unit(std::string_view expected) override {
    const View v = take();
    if (is_null(*v.node)) return {};
    if (buffered_ && map_of(*v.node) && map_size(v) == 0) return {};
    return fail<void>(invalid_type(unexpected_of(*v.node), expected));
  }

  Read<bool> read_option() override {
    if (is_null(*cur_.node)) {
      take();
      return false;
    }
    return true;
  }

  Status skip_value() override {
    take();
    return {};
  }

  Status read_tree(Value& out) override {
    const View v = take();
    if (const auto* seq = seq_of(*v.node); seq && v.from > 0) {
      Value::Array a(seq->size() - v.from);
      for (std::size_t i = v.from; i < seq->size(); ++i) TRY(tree_of((*seq)[i], a[i - v.from]));
      out = Value(std::move(a));
      return {};
    }
    if (const auto* map = map_of(*v.node); map && v.skip != none) {
      std::remove_cvref_t<decltype(*map)> kept;
      for (std::size_t i = 0; i < map->size(); ++i)
        if (i != v.skip) kept.push_back((*map)[i]);
      if constexpr (std::is_same_v<Node, Content>) {
        Content c;
        c.kind = Content::Kind::Map;
        c.map = std::move(kept);
        return tree_of(c, out);
      } else {
        out = Value(Object::from_members(std::move(kept)));
        return {};
      }
    }
    return tree_of(*v.node, out);
  }

  Read<Form> begin_struct(std::string_view expected) override {
    const View v = take();
    if (seq_of(*v.node)) {
      stack_.push_back({v.node, v.from, v.from, none});
      return Form::Seq;
    }
    if (map_of(*v.node)) {
      stack_.push_back({v.node, 0, 0, v.skip});
      return Form::Map;
    }
    return std::unexpected(invalid_type(unexpected_of(*v.node), expected));
  }

  Status begin_seq(std::string_view expected) override {
    const View v = take();
    if (!seq_of(*v.node)) return fail<void>(invalid_type(unexpected_of(*v.node), expected));
    stack_.push_back({v.node, v.from, v.from, none});
    return {};
  }

  Read<bool> next_element() override {
    Frame& f = stack_.back();
    const auto& seq = *seq_of(*f.node);
    if (f.next >= seq.size()) return false;
    cur_ = View{&seq[f.next++]};
    return true;
  }

  Status end_seq() override {
    const Frame f = stack_.back();
    stack_.pop_back();
    const std::size_t size = seq_of(*f.node)->size();
    if (f.next == size) return {};
    const std::size_t length = size - f.begin, read = f.next - f.begin;
    if (!buffered_) return fail<void>(invalid_length(length, "fewer elements in array"));
    return fail<void>(invalid_length(
        length, std::to_string(read) + (read == 1 ? " element in sequence" : " elements in sequence")));
  }

  Read<bool> next_key(std::string_view& key) override {
    Frame& f = stack_.back();
    const auto& map = *map_of(*f.node);
    if (f.next == f.skip) ++f.next;
    if (f.next >= map.size()) return false;
    const auto& entry = map[f.next++];
    key = entry.first;
    pending_ = &entry.second;
    return true;
  }

  Status value_follows() override {
    cur_ = View{pending_};
    return {};
  }

  Status end_map() override {
    stack_.pop_back();
    return {};
  }

  Read<bool> begin_variant(std::string_view& name) override {
    const View v = take();
    if (const auto s = string_of(*v.node)) {
      name = *s;
      return false;
    }
    if (const auto* map = map_of(*v.node)) {
      if (map_size(v) != 1)
        return std::unexpected(invalid_value(Unexpected::kind_only(Unexpected::Kind::Map), "map with a single key"));
      const auto& entry = (*map)[v.skip == 0 ? 1 : 0];
      name = entry.first;
      pending_ = &entry.second;
      return true;
    }
    return std::unexpected(invalid_type(unexpected_of(*v.node), "string or map"));
  }

  Status variant_value_follows() override {
    cur_ = View{pending_};
    return {};
  }

  Status end_variant() override { return {}; }

  Status read_tagged(std::string_view tag_key, std::string_view expected,
                     std::span<const std::string_view> variants, std::size_t& variant,
                     std::unique_ptr<Source>& rest) override {
    const View v = take();
    if (const auto* seq = seq_of(*v.node)) {
      if (seq->size() <= v.from) return fail<void>(missing_field(tag_key));
      TRY(read_tag((*seq)[v.from], variants, variant));
      rest = std::make_unique<NodeSource>(View{v.node, v.from + 1});
      return {};
    }
    const auto* map = map_of(*v.node);
    if (!map) return fail<void>(invalid_type(unexpected_of(*v.node), expected));
    // The rest of a tagged value is only ever read as the alternative's
    // record, never as another tagged value, so no view hides two members.
    if (v.skip != none) panic("a tagged value's rest read as a tagged value");
    std::size_t tag = none;
    for (std::size_t i = 0; i < map->size(); ++i) {
      const auto& [key, value] = (*map)[i];
      if (key != tag_key) continue;
      if (tag != none) return fail<void>(duplicate_field(tag_key));
      tag = i;
      TRY(read_tag(value, variants, variant));
    }
    if (tag == none) return fail<void>(missing_field(tag_key));
    rest = std::make_unique<NodeSource>(View{v.node, 0, tag});
    return {};
  }

 private:
  struct Frame {
    const Node* node;
    std::size_t next;   // the element or member to read next
    std::size_t begin;  // an array's first element in view
    std::size_t skip;   // an object's member out of view
  };

  static bool is_null(const Node& n) {
    if constexpr (std::is_same_v<Node, Content>) return n.kind == Content::Kind::Null;
    else return n.is_null();
  }

  static std::size_t map_size(const View& v) { return map_of(*v.node)->size() - (v.skip == none ? 0 : 1); }

  View take() {
    const View v = cur_;
    cur_ = View{&null_};
    return v;
  }

  Status read_tag(const Node& tag, std::span<const std::string_view> variants, std::size_t& variant) {
    if (const auto name = string_of(tag)) {
      auto index = detail::find_name(variants, *name);
      if (!index) return fail<void>(unknown_variant(*name, variants));
      variant = *index;
      return {};
    }
    const Number* n = number_of(tag);
    if (buffered_ && n && n->kind == Number::Kind::Unsigned) {
      if (n->u < variants.size()) {
        variant = static_cast<std::size_t>(n->u);
        return {};
      }
      return fail<void>(invalid_value(Unexpected::of(*n), "variant index 0 <= i < " + std::to_string(variants.size())));
    }
    return fail<void>(invalid_type(unexpected_of(tag), "variant identifier"));
  }

  static inline const Node null_{};
  std::unique_ptr<const Node> owned_;
  View cur_;
  const Node* pending_ = &null_;
  std::vector<Frame> stack_;
  bool buffered_;
};

std::unique_ptr<Source> owned_content_source(Content&& content) {
  return std::make_unique<NodeSource<Content>>(std::make_unique<const Content>(std::move(content)));
}

}  // namespace

Status read_document(std::string_view text, FunctionRef<Status(Source&)> read) {
  TextSource source(text);
  TRY(read(source));
  return source.finish();
}

Status read_document_then(std::string_view text, FunctionRef<Status(Source&)> read,
                          FunctionRef<Status()> then) {
  TextSource source(text);
  TRY(read(source));
  TRY(then());
  return source.finish();
}

Result<Value> tree_keeping_last_values(std::string_view text) {
  TextSource source(text);
  source.keep_last_values();
  Value out;
  if (auto st = source.read_tree(out); !st) return std::unexpected(st.error().text());
  if (auto st = source.finish(); !st) return std::unexpected(st.error().text());
  return out;
}

Status read_tree(const Value& v, FunctionRef<Status(Source&)> read) {
  NodeSource<Value> source(v, false);
  return read(source);
}

}  // namespace sim::json
