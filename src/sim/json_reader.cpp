// The JSON readers: a pull reader over text, which knows line and column, and a
// cursor over a value tree or over content set aside by a tagged union's
// reader. Their sentences, and the place the text reader reports them at, are
// part of what players and peers see, so each step below keeps a fixed order:
// a failure inside a compound value is reported where the reader stands after
// trying to close that value.

#include <charconv>
#include <cmath>
#include <cstring>

#include "sim/json.hpp"

namespace sim::json {

namespace {

// enter refuses once this many containers are open, so the 129th level fails. read_content and
// read_tree recurse per level and depend on it to bound the call stack.
constexpr std::size_t max_depth = 128;

// The syntax faults of the text reader. Faults of type, length or name are built by the error
// functions of json.cpp instead.
enum class Code {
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

// Decodes each sequence and then checks its value, since well-formed bytes can still be illegal.
// C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9, which passes.
bool valid_utf8(std::string_view s) {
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
    // Lead bytes 0xc0 and 0xc1 are left out because they could only encode values below 0x80,
    // which need a single byte.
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
    // A sequence cut off by the end of the string is refused before its missing bytes would be
    // read.
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3f);
    }
    // Refuses values written longer than needed, values past 0x10ffff and surrogates. E0 80 80
    // decodes to 0 and fails the 0x800 bound.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)) ||
        (cp >= 0xd800 && cp <= 0xdfff))
      return false;
    i += len;
  }
  return true;
}

// Expects a code point up to 0x10ffff that is no surrogate, which parse_escape ensures. 0x20ac
// takes the three-byte branch and gives E2 82 AC.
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

// Lists and objects pass on their kind without their contents, matching what describe prints for
// them.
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

// Leaves the enclosing function with the error of a failed step. Inside a lambda it leaves just
// the lambda, which read_tagged relies on to run its closing step afterwards. The value of a
// successful result is dropped, so calls whose bool matters are tested by hand.
#define TRY(expr)                                          \
  do {                                                     \
    if (auto tried_ = (expr); !tried_)                     \
      return std::unexpected(std::move(tried_.error()));   \
  } while (0)

// ---------------------------------------------------------------------------
// Text

class TextSource final : public Source {
 public:
  // Keeps a view, so the text must outlive the source.
  explicit TextSource(std::string_view text) : text_(text) {}

  // An error that already has a line keeps it, so passing through several levels does not move the
  // first place recorded.
  Error at_position(Error e) override {
    if (e.line == 0) place(e, index_);
    return e;
  }

  // Called after the document's value has been read: whitespace may remain, but any other byte is
  // an error.
  Status finish() {
    if (whitespace() >= 0) return fail<void>(peek_error(Code::TrailingCharacters));
    return {};
  }

  Status read_bool(bool& out) override {
    const int c = whitespace();
    if (c < 0) return fail<void>(peek_error(Code::EofValue));
    if (c == 't' || c == 'f') {
      ++index_;
      // The first letter is already consumed, so only the remainder is compared. `out` is set
      // afterwards and stays untouched when the word is broken off.
      TRY(ident(c == 't' ? "rue" : "alse"));
      out = c == 't';
      return {};
    }
    return fail<void>(peek_invalid_type("a boolean"));
  }

  Status read_number(Number& out, std::string_view expected) override {
    const int c = whitespace();
    if (c < 0) return fail<void>(peek_error(Code::EofValue));
    if (c == '-') {
      // The sign is consumed here because parse_number expects to stand on the first digit and
      // learns the sign from its argument.
      ++index_;
      return parse_number(false, out);
    }
    if (c >= '0' && c <= '9') return parse_number(true, out);
    return fail<void>(peek_invalid_type(expected));
  }

  Status read_string(std::string& out, std::string_view expected) override {
    const int c = whitespace();
    if (c < 0) return fail<void>(peek_error(Code::EofValue));
    if (c != '"') return fail<void>(peek_invalid_type(expected));
    ++index_;
    return parse_string(out);
  }

  Status read_unit(std::string_view expected) override {
    const int c = whitespace();
    if (c < 0) return fail<void>(peek_error(Code::EofValue));
    if (c != 'n') return fail<void>(peek_invalid_type(expected));
    ++index_;
    return ident("ull");
  }

  // Consumes a null and answers false; anything else stays unread for the next call. The end of
  // the text also answers true, and the read that follows reports it.
  Read<bool> read_option() override {
    if (whitespace() == 'n') {
      ++index_;
      TRY(ident("ull"));
      return false;
    }
    return true;
  }

  Status skip_value() override {
    // Checked like any value (syntax, strings, nesting), but numbers are not
    // converted, so an unknown member's huge number is no error. A loop, not
    // recursion: the nesting limit bounds the stack of open containers only.
    std::size_t opened = 0;
    // Each round reads one scalar or opens one container. In [1,{"a":2}] the list and the object
    // raise `opened` to 2; after the 2 the inner loop closes both and the call returns.
    for (;;) {
      const int c = whitespace();
      if (c < 0) return fail<void>(peek_error(Code::EofValue));
      switch (c) {
        case 'n': ++index_; TRY(ident("ull")); break;
        case 't': ++index_; TRY(ident("rue")); break;
        case 'f': ++index_; TRY(ident("alse")); break;
        case '-': ++index_; TRY(skip_number()); break;
        // The text is thrown away, but parsing it still checks its escapes and UTF-8.
        case '"': ++index_; TRY(parse_string(scratch_)); break;
        case '[':
        case '{':
          TRY(open(static_cast<char>(c)));
          ++opened;
          break;
        default:
          if (c < '0' || c > '9') return fail<void>(peek_error(Code::ExpectedValue));
          TRY(skip_number());
      }
      // Close what is complete, then stand before the next value to skip.
      for (;;) {
        // Counts just the containers opened by this call. Those below them on open_kind_ belong to
        // the caller and must stay open.
        if (opened == 0) return {};
        if (open_kind_.back() == '{') {
          auto more = next_key(scratch_);
          if (!more) return fail<void>(std::move(more.error()));
          if (*more) {
            TRY(value_follows());
            // Leaves the inner loop, so the outer one reads the value that follows the colon.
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

  // Appends to the lists in `out`, which should therefore start empty. Unlike read_tree it keeps
  // members with equal keys side by side, leaving the decision to whoever reads the content later.
  Status read_content(Content& out) override {
    const int c = whitespace();
    if (c < 0) return fail<void>(peek_error(Code::EofValue));
    Status st;
    switch (c) {
      case 'n': ++index_; out.kind = Content::Kind::Null; st = ident("ull"); break;
      case 't': ++index_; out.kind = Content::Kind::Bool; out.b = true; st = ident("rue"); break;
      case 'f': ++index_; out.kind = Content::Kind::Bool; out.b = false; st = ident("alse"); break;
      case '-': ++index_; out.kind = Content::Kind::Number; st = parse_number(false, out.number); break;
      case '"': ++index_; out.kind = Content::Kind::String; st = parse_string(out.str); break;
      case '[': {
        TRY(open('['));
        out.kind = Content::Kind::Seq;
        Status inner;
        for (;;) {
          auto more = next_element();
          if (!more) { inner = fail<void>(std::move(more.error())); break; }
          if (!*more) break;
          inner = read_content(out.seq.emplace_back());
          if (!inner) break;
        }
        // Run even when an element failed, because closing can move the reader, and an error
        // without a place gets its place from where the reader stands.
        Status end = end_seq();
        return detail::finish(*this, std::move(inner), std::move(end));
      }
      case '{': {
        TRY(open('{'));
        out.kind = Content::Kind::Map;
        Status inner;
        std::string key;
        for (;;) {
          auto more = next_key(key);
          if (!more) { inner = fail<void>(std::move(more.error())); break; }
          if (!*more) break;
          inner = value_follows();
          if (!inner) break;
          // The key is moved out and then reused; next_key clears it before filling it again. The
          // reference to the entry stays good while its value is read, as nothing is added to this
          // map meanwhile.
          auto& entry = out.map.emplace_back(std::move(key), Content{});
          inner = read_content(entry.second);
          if (!inner) break;
        }
        Status end = end_map();
        return detail::finish(*this, std::move(inner), std::move(end));
      }
      default:
        if (c >= '0' && c <= '9') {
          out.kind = Content::Kind::Number;
          st = parse_number(true, out.number);
          break;
        }
        return fail<void>(peek_error(Code::ExpectedValue));
    }
    return st;
  }

  // Straight into a tree: the network's state messages are read this way,
  // and a detour through set-aside content would double the allocations.
  Status read_tree(Value& out) override {
    // `out` is assigned as reading goes on, so after a failure it may hold part of the value.
    const int c = whitespace();
    if (c < 0) return fail<void>(peek_error(Code::EofValue));
    switch (c) {
      case 'n': ++index_; out = Value(); return ident("ull");
      case 't': ++index_; out = Value(true); return ident("rue");
      case 'f': ++index_; out = Value(false); return ident("alse");
      case '-': {
        ++index_;
        Number n;
        TRY(parse_number(false, n));
        out = Value(n);
        return {};
      }
      case '"': {
        ++index_;
        std::string text;
        TRY(parse_string(text));
        out = Value(std::move(text));
        return {};
      }
      case '[': {
        TRY(open('['));
        out = Value(Value::Array{});
        // The container is placed in `out` first and filled through this reference, so elements
        // are built where they stay. `out` must not be reassigned while the loop runs.
        Value::Array& a = *out.as_array();
        Status inner;
        for (;;) {
          auto more = next_element();
          if (!more) { inner = fail<void>(std::move(more.error())); break; }
          if (!*more) break;
          // A null element is added and then filled by the recursive call, which touches that
          // element and not the array around it.
          inner = read_tree(a.emplace_back());
          if (!inner) break;
        }
        Status end = end_seq();
        return detail::finish(*this, std::move(inner), std::move(end));
      }
      case '{': {
        TRY(open('{'));
        out = Value(Value::Object{});
        Value::Object& o = *out.as_object();
        Status inner;
        std::string key;
        for (;;) {
          auto more = next_key(key);
          if (!more) { inner = fail<void>(std::move(more.error())); break; }
          if (!*more) break;
          // A key given twice makes the text ambiguous: refused as a
          // record's reader refuses it.
          auto [slot, fresh] = o.try_emplace(key);
          // Tested before the colon and the value are read, so in {"a":1,"a":2} the reader stops
          // behind the second key and the first value is kept in the tree.
          if (!fresh) {
            inner = fail<void>(duplicate_field(key));
            break;
          }
          inner = value_follows();
          if (!inner) break;
          inner = read_tree(slot->second);
          if (!inner) break;
        }
        Status end = end_map();
        return detail::finish(*this, std::move(inner), std::move(end));
      }
      default:
        if (c >= '0' && c <= '9') {
          Number n;
          TRY(parse_number(true, n));
          out = Value(n);
          return {};
        }
        return fail<void>(peek_error(Code::ExpectedValue));
    }
  }

  // A record may come as an object or as a list of its fields in order. The form returned tells
  // the caller which of end_map and end_seq must close it.
  Read<Form> begin_struct(std::string_view expected) override {
    const int c = whitespace();
    if (c < 0) return std::unexpected(peek_error(Code::EofValue));
    if (c != '[' && c != '{') return std::unexpected(peek_invalid_type(expected));
    TRY(open(static_cast<char>(c)));
    return c == '[' ? Form::Seq : Form::Map;
  }

  Status begin_seq(std::string_view expected) override {
    const int c = whitespace();
    if (c < 0) return fail<void>(peek_error(Code::EofValue));
    if (c != '[') return fail<void>(peek_invalid_type(expected));
    return open('[');
  }

  // Consumes the comma between elements but leaves the closing bracket for end_seq. It needs an
  // open list, since it looks at the top of first_.
  Read<bool> next_element() override {
    const int c = whitespace();
    if (c < 0) return std::unexpected(peek_error(Code::EofList));
    if (c == ']') return false;
    // No comma is due before the first element. For [,1] this answers true, and reading the
    // element then fails on the comma.
    if (first_.back()) {
      first_.back() = false;
      return true;
    }
    if (c != ',') return std::unexpected(peek_error(Code::ExpectedListCommaOrEnd));
    ++index_;
    const int d = whitespace();
    // A bracket straight after a comma is caught here, so [1,] is refused instead of being taken
    // as a list of one.
    if (d == ']') return std::unexpected(peek_error(Code::TrailingComma));
    if (d < 0) return std::unexpected(peek_error(Code::EofValue));
    return true;
  }

  // Closes the list if the bracket is next. On failure the container stays on the stacks, as
  // reading is not resumed after an error.
  Status end_seq() override {
    const int c = whitespace();
    if (c == ']') {
      ++index_;
      close();
      return {};
    }
    // Met when a reader stopped before the end, as when two values are taken from [1,2,3].
    // Stepping over the comma puts the reported place at the next thing behind it.
    if (c == ',') {
      ++index_;
      if (whitespace() == ']') return fail<void>(peek_error(Code::TrailingComma));
      return fail<void>(peek_error(Code::TrailingCharacters));
    }
    if (c < 0) return fail<void>(peek_error(Code::EofList));
    return fail<void>(peek_error(Code::TrailingCharacters));
  }

  // Reads the separator and the key, and leaves the colon to value_follows and the closing brace
  // to end_map.
  Read<bool> next_key(std::string& key) override {
    int c = whitespace();
    if (c == '}') return false;
    // A comma counts as a separator only after a member. In {,"a":1} it falls to the branch below
    // and is refused there as a key that is no string.
    if (c == ',' && !first_.back()) {
      ++index_;
      c = whitespace();
    } else if (c >= 0) {
      // A member has been read and neither a comma nor a brace follows, as in {"a":1 "b":2}.
      if (!first_.back()) return std::unexpected(peek_error(Code::ExpectedObjectCommaOrEnd));
      first_.back() = false;
    } else {
      return std::unexpected(peek_error(Code::EofObject));
    }
    if (c == '"') {
      ++index_;
      key.clear();
      TRY(parse_string(key));
      return true;
    }
    // Reached after a comma, since a brace without one returned false at the top.
    if (c == '}') return std::unexpected(peek_error(Code::TrailingComma));
    if (c < 0) return std::unexpected(peek_error(Code::EofValue));
    return std::unexpected(peek_error(Code::KeyMustBeString));
  }

  // Consumes the colon and nothing more; a missing value is reported by the read that follows.
  Status value_follows() override {
    const int c = whitespace();
    if (c == ':') {
      ++index_;
      return {};
    }
    if (c < 0) return fail<void>(peek_error(Code::EofObject));
    return fail<void>(peek_error(Code::ExpectedColon));
  }

  Status end_map() override {
    const int c = whitespace();
    if (c == '}') {
      ++index_;
      close();
      return {};
    }
    // The comma is not consumed here, unlike in end_seq, so the place reported is the comma
    // itself.
    if (c == ',') return fail<void>(peek_error(Code::TrailingComma));
    if (c < 0) return fail<void>(peek_error(Code::EofObject));
    return fail<void>(peek_error(Code::TrailingCharacters));
  }

  // A plain string names a variant without payload and answers false. An object answers true, with
  // its key as the name, and the caller goes on with variant_value_follows, the payload and
  // end_variant.
  Read<bool> begin_variant(std::string& name) override {
    const int c = whitespace();
    if (c == '"') {
      ++index_;
      name.clear();
      TRY(parse_string(name));
      return false;
    }
    if (c == '{') {
      // Does the work of open, except that first_ gets false: the single key is read right here
      // and not through next_key.
      TRY(enter());
      ++index_;
      open_kind_.push_back('{');
      first_.push_back(false);
      // Read as a value instead of a key, so {5:1} is reported as an invalid type with the
      // expected "variant identifier".
      TRY(read_string(name, "variant identifier"));
      return true;
    }
    if (c < 0) return std::unexpected(peek_error(Code::EofValue));
    return std::unexpected(peek_error(Code::ExpectedValue));
  }

  Status variant_value_follows() override { return value_follows(); }

  // A variant's object holds one member, so a comma here is an error like any other byte. The
  // place counts the bytes read and not the one looked at.
  Status end_variant() override {
    const int c = whitespace();
    if (c == '}') {
      ++index_;
      close();
      return {};
    }
    if (c < 0) return fail<void>(error(Code::EofObject));
    return fail<void>(error(Code::ExpectedValue));
  }

  // Separates the tag from the other fields, which go unread into `rest` until the variant is
  // known. With the tag key "type", {"x":1,"type":"A"} sets `variant` to the index of A and leaves
  // x in `rest`. `rest` is appended to, so it should start empty.
  Status read_tagged(std::string_view tag_key, std::string_view expected,
                     std::span<const std::string_view> variants, std::size_t& variant,
                     Content& rest) override {
    const int c = whitespace();
    if (c < 0) return fail<void>(peek_error(Code::EofValue));
    if (c != '[' && c != '{') {
      // The value is read whole before it is refused, as any value would be.
      Content found;
      // A syntax fault inside the value is thus reported ahead of the wrong type, and the wrong
      // type is placed behind the value.
      TRY(read_content(found));
      return fail<void>(at_position(invalid_type(unexpected_of(found), expected)));
    }
    TRY(open(static_cast<char>(c)));
    Status inner;
    if (c == '[') {
      // A lambda, so that every failure inside returns to this point and end_seq still runs. In
      // the list form the tag must be the first element.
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
    // In the object form the tag may stand anywhere, so all members are read before its absence
    // can be told.
    inner = [&]() -> Status {
      bool have_tag = false;
      rest.kind = Content::Kind::Map;
      std::string key;
      for (;;) {
        auto more = next_key(key);
        if (!more) return fail<void>(std::move(more.error()));
        if (!*more) break;
        if (key == tag_key) {
          // Only a repeated tag is refused here; other repeated keys are both kept in `rest`.
          if (have_tag) return fail<void>(duplicate_field(tag_key));
          have_tag = true;
          TRY(value_follows());
          TRY(read_tag(variants, variant));
        } else {
          TRY(value_follows());
          auto& entry = rest.map.emplace_back(std::move(key), Content{});
          TRY(read_content(entry.second));
        }
      }
      if (!have_tag) return fail<void>(missing_field(tag_key));
      return {};
    }();
    Status end = end_map();
    return detail::finish(*this, std::move(inner), std::move(end));
  }

 private:
  // --- position and errors

  void place(Error& e, std::size_t upto) const {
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
  Error error(Code c) const {
    Error e{code_text(c)};
    place(e, index_);
    return e;
  }

  // Including the byte the reader is looking at.
  Error peek_error(Code c) const {
    Error e{code_text(c)};
    // At the end of the text there is no byte to include, so the count stops at the text's size.
    place(e, std::min(text_.size(), index_ + 1));
    return e;
  }

  // Reads the scalar that stands where something else was wanted, so the
  // sentence can quote it; brackets are not entered.
  Error peek_invalid_type(std::string_view expected) {
    // The scalar is consumed, so the error is placed behind it. If it is itself malformed, that
    // syntax error is returned instead of the type error.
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
      case '-':
        ++index_;
        if (auto st = parse_number(false, number); !st) return st.error();
        u = Unexpected::of(number);
        break;
      case '"':
        ++index_;
        if (auto st = parse_string(text); !st) return st.error();
        u.kind = Unexpected::Kind::Str;
        u.s = text;
        break;
      // The bracket stays unread, so the place is the one before it.
      case '[': u.kind = Unexpected::Kind::Seq; break;
      case '{': u.kind = Unexpected::Kind::Map; break;
      default:
        if (c >= '0' && c <= '9') {
          if (auto st = parse_number(true, number); !st) return st.error();
          u = Unexpected::of(number);
          break;
        }
        return peek_error(Code::ExpectedValue);
    }
    return at_position(invalid_type(u, expected));
  }

  // --- lexing

  int whitespace() {
    while (index_ < text_.size()) {
      const char c = text_[index_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
      ++index_;
    }
    return -1;
  }

  // Skips no whitespace, because inside a number a blank ends the token.
  int peek() const { return index_ < text_.size() ? static_cast<unsigned char>(text_[index_]) : -1; }

  // Each byte is consumed before it is compared, so the error's place includes the one that
  // differs. What follows the word is not checked: in nullx the x is refused by the next step.
  Status ident(const char* rest) {
    for (const char* p = rest; *p; ++p) {
      if (index_ >= text_.size()) return fail<void>(error(Code::EofValue));
      if (text_[index_++] != *p) return fail<void>(error(Code::ExpectedIdent));
    }
    return {};
  }

  // Changes nothing on failure; open therefore calls it before touching the stacks.
  Status enter() {
    if (depth_ >= max_depth) return fail<void>(peek_error(Code::RecursionLimit));
    ++depth_;
    return {};
  }

  Status open(char c) {
    TRY(enter());
    ++index_;
    open_kind_.push_back(c);
    // True until the first element or member is asked for, which tells next_element and next_key
    // whether a comma is due.
    first_.push_back(true);
    return {};
  }

  // Undoes open or the object branch of begin_variant; depth_ and the two stacks must shrink
  // together.
  void close() {
    --depth_;
    open_kind_.pop_back();
    first_.pop_back();
  }

  // The digits of a number, checked for the JSON grammar; the sign is read.
  Status scan_number(bool& is_integer) {
    // Cleared by a fraction or an exponent, so 1.0 and 1e2 are floats although their values are
    // whole.
    is_integer = true;
    if (index_ >= text_.size()) return fail<void>(error(Code::EofValue));
    const char first = text_[index_++];
    if (first == '0') {
      const int c = peek();
      // A zero may not be followed by more digits, so 01 is refused while 0, 0.1 and 0e1 pass.
      if (c >= '0' && c <= '9') return fail<void>(peek_error(Code::InvalidNumber));
    } else if (first >= '1' && first <= '9') {
      while (peek() >= '0' && peek() <= '9') ++index_;
    } else {
      return fail<void>(error(Code::InvalidNumber));
    }
    if (peek() == '.') {
      is_integer = false;
      ++index_;
      const int c = peek();
      // At least one digit must follow the point. A text ending in 1. is reported as cut short,
      // 1.x as an invalid number.
      if (c < 0) return fail<void>(peek_error(Code::EofValue));
      if (c < '0' || c > '9') return fail<void>(peek_error(Code::InvalidNumber));
      while (peek() >= '0' && peek() <= '9') ++index_;
    }
    if (peek() == 'e' || peek() == 'E') {
      is_integer = false;
      ++index_;
      // The sign is optional, but a digit must follow it, so 1e+ fails below.
      if (peek() == '+' || peek() == '-') ++index_;
      if (index_ >= text_.size()) return fail<void>(error(Code::EofValue));
      const char c = text_[index_++];
      if (c < '0' || c > '9') return fail<void>(error(Code::InvalidNumber));
      while (peek() >= '0' && peek() <= '9') ++index_;
    }
    return {};
  }

  Status skip_number() {
    bool is_integer;
    return scan_number(is_integer);
  }

  // Starts behind the sign and works on the magnitude. Whole numbers stay exact while they fit 64
  // bits; the rest become doubles.
  Status parse_number(bool positive, Number& out) {
    const std::size_t start = index_;
    bool is_integer;
    TRY(scan_number(is_integer));
    const char* b = text_.data() + start;
    const char* e = text_.data() + index_;
    if (is_integer) {
      std::uint64_t u;
      auto r = std::from_chars(b, e, u);
      // Fails for a magnitude past 64 bits, such as 18446744073709551616, which then falls through
      // to the double below.
      if (r.ec == std::errc() && r.ptr == e) {
        if (positive) {
          out = Number{Number::Kind::Unsigned, u, 0, 0.0};
          return {};
        }
        // -0 and magnitudes beyond the signed range become floats.
        if (u != 0 && u <= (std::uint64_t{1} << 63)) {
          // Negates in unsigned arithmetic, where 2^63 causes no overflow: it turns into the
          // smallest signed value, and 5 into -5.
          out = Number{Number::Kind::Signed, 0, static_cast<std::int64_t>(0 - u), 0.0};
          return {};
        }
        if (u == 0) {
          // An integer has no negative zero, so the sign is kept in a double.
          out = Number{Number::Kind::Float, 0, 0, -0.0};
          return {};
        }
      }
    }
    double f = 0.0;
    auto r = std::from_chars(b, e, f);
    if (r.ec == std::errc::result_out_of_range) {
      // from_chars reports too large and too small with the same code, and only the first is an
      // error here.
      if (overflows(b, e)) return fail<void>(error(Code::NumberOutOfRange));
      f = 0.0;  // too small for any double: zero, keeping the sign below
    } else if (r.ec != std::errc() || r.ptr != e) {
      return fail<void>(error(Code::InvalidNumber));
    }
    // The sign is applied last, so -1e-400 ends as -0.0.
    out = Number{Number::Kind::Float, 0, 0, positive ? f : -f};
    return {};
  }

  // Whether a number that from_chars found out of range is too large (rather
  // than too small): the decimal exponent of its first non-zero digit.
  static bool overflows(const char* b, const char* e) {
    // Together with the exponent this gives the size of the number. 1e400 has point 1 and exponent
    // 400, sum 401, so it is too large; 0.001e-400 has point -2 and sum -402, so it is too small.
    long long point = 0;  // digits before the decimal point, after leading zeros
    bool seen_digit = false, after_point = false;
    const char* p = b;
    for (; p < e && *p != 'e' && *p != 'E'; ++p) {
      if (*p == '.') {
        after_point = true;
        continue;
      }
      if (!seen_digit && *p == '0') {
        // Each zero between the point and the first digit that counts makes the number ten times
        // smaller.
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
        // Further digits are ignored past this bound, which keeps the exponent from overflowing
        // while its sign still decides the result.
        if (exponent < 1'000'000'000'000LL) exponent = exponent * 10 + (*p - '0');
      }
      if (negative) exponent = -exponent;
    }
    // The sign of the sum is enough, since a number outside the range of double is far from 1 in
    // either direction.
    return point + exponent > 0;
  }

  // Starts behind the opening quote and consumes the closing one. Whatever `out` held is dropped,
  // and after a failure it may hold part of the string.
  Status parse_string(std::string& out) {
    out.clear();
    bool high = false;
    for (;;) {
      const std::size_t start = index_;
      while (index_ < text_.size()) {
        const unsigned char c = static_cast<unsigned char>(text_[index_]);
        if (c == '"' || c == '\\' || c < 0x20) break;
        // Notes whether any byte lies outside ASCII, so that plain ASCII strings skip the UTF-8
        // check at the end.
        high |= c >= 0x80;
        ++index_;
      }
      out.append(text_.data() + start, index_ - start);
      if (index_ >= text_.size()) return fail<void>(error(Code::EofString));
      const char c = text_[index_++];
      if (c == '"') break;
      // The run above stops at a quote, a backslash or a byte below 0x20, so what is left here is
      // a raw control character.
      if (c != '\\') return fail<void>(error(Code::ControlCharacter));
      TRY(parse_escape(out));
    }
    // Checked on the finished string, so a sequence broken up by an escape is refused too. The
    // error is placed behind the closing quote.
    if (high && !valid_utf8(out)) return fail<void>(error(Code::InvalidUnicode));
    return {};
  }

  // Starts behind the backslash and appends what the escape stands for.
  Status parse_escape(std::string& out) {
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
    // The second half of a surrogate pair may not come first.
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

  Status hex4(std::uint32_t& n) {
    if (index_ + 4 > text_.size()) {
      // Too few bytes remain, so the reader moves to the end and the error is placed there.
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
      // Takes the highest digit first: 00e9 passes through 0, 0 and 0xe to 0xe9.
      n = (n << 4) | v;
    }
    return {};
  }

  // The tag of a tagged union, given as text: only the variant's name.
  Status read_tag(std::span<const std::string_view> variants, std::size_t& variant) {
    std::string name;
    TRY(read_string(name, "variant identifier"));
    auto index = detail::find_name(variants, name);
    // Placed at once, directly behind the name, before the rest of the value is closed.
    if (!index) return fail<void>(at_position(unknown_variant(name, variants)));
    variant = *index;
    return {};
  }

  std::string_view text_;
  // The next unread byte; it does not pass the size of the text.
  std::size_t index_ = 0;
  // Equals the sizes of open_kind_ and first_ between calls.
  std::size_t depth_ = 0;
  std::vector<char> open_kind_;  // '[' or '{' per open container
  std::vector<bool> first_;      // per open container: no element or member read yet
  std::string scratch_;
};

// ---------------------------------------------------------------------------
// Value tree and buffered content

class ContentSource final : public Source {
 public:
  // `buffered`: content set aside by a tagged union's reader, which also takes
  // a variant's index for its tag and an empty object for a unit.
  ContentSource(const Content& root, bool buffered) : cur_(&root), buffered_(buffered) {}

  // Taken before it is checked, as in the other reads, so a value of the wrong kind is used up as
  // well. The errors carry no position, as content has no lines.
  Status read_bool(bool& out) override {
    const Content& c = take();
    if (c.kind != Content::Kind::Bool) return fail<void>(invalid_type(unexpected_of(c), "a boolean"));
    out = c.b;
    return {};
  }

  Status read_number(Number& out, std::string_view expected) override {
    const Content& c = take();
    if (c.kind != Content::Kind::Number) return fail<void>(invalid_type(unexpected_of(c), expected));
    out = c.number;
    return {};
  }

  Status read_string(std::string& out, std::string_view expected) override {
    const Content& c = take();
    if (c.kind != Content::Kind::String) return fail<void>(invalid_type(unexpected_of(c), expected));
    out = c.str;
    return {};
  }

  Status read_unit(std::string_view expected) override {
    const Content& c = take();
    if (c.kind == Content::Kind::Null) return {};
    // A tagged variant without fields leaves an empty object in `rest`, which has to pass as its
    // unit.
    if (buffered_ && c.kind == Content::Kind::Map && c.map.empty()) return {};
    return fail<void>(invalid_type(unexpected_of(c), expected));
  }

  Read<bool> read_option() override {
    // Looks without taking, so a value that is present stays for the next read.
    if (cur_->kind == Content::Kind::Null) {
      take();
      return false;
    }
    return true;
  }

  Status skip_value() override {
    // Dropping the pointer skips the whole subtree, whatever its depth.
    take();
    return {};
  }

  Status read_content(Content& out) override {
    out = take();
    return {};
  }

  // The frame points into the content, which must stay alive and unchanged while it is read.
  Read<Form> begin_struct(std::string_view expected) override {
    const Content& c = take();
    if (c.kind == Content::Kind::Seq) {
      stack_.push_back({&c, 0});
      return Form::Seq;
    }
    if (c.kind == Content::Kind::Map) {
      stack_.push_back({&c, 0});
      return Form::Map;
    }
    return std::unexpected(invalid_type(unexpected_of(c), expected));
  }

  Status begin_seq(std::string_view expected) override {
    const Content& c = take();
    if (c.kind != Content::Kind::Seq) return fail<void>(invalid_type(unexpected_of(c), expected));
    stack_.push_back({&c, 0});
    return {};
  }

  Read<bool> next_element() override {
    Frame& f = stack_.back();
    if (f.next >= f.node->seq.size()) return false;
    // Makes the element current and counts it in one step; end_seq compares this count with the
    // size.
    cur_ = &f.node->seq[f.next++];
    return true;
  }

  Status end_seq() override {
    // Copied, since a reference would dangle after the pop.
    const Frame f = stack_.back();
    stack_.pop_back();
    const std::size_t size = f.node->seq.size();
    if (f.next == size) return {};
    // With two of three elements read, a plain tree gives "invalid length 3, expected fewer
    // elements in array", while buffered content gives "invalid length 3, expected 2 elements in
    // sequence".
    if (!buffered_) return fail<void>(invalid_length(size, "fewer elements in array"));
    return fail<void>(invalid_length(
        size, std::to_string(f.next) + (f.next == 1 ? " element in sequence" : " elements in sequence")));
  }

  Read<bool> next_key(std::string& key) override {
    Frame& f = stack_.back();
    if (f.next >= f.node->map.size()) return false;
    const auto& entry = f.node->map[f.next++];
    key = entry.first;
    // Held back until value_follows makes it current, in step with the text reader, where the
    // colon comes between key and value.
    pending_ = &entry.second;
    return true;
  }

  Status value_follows() override {
    cur_ = pending_;
    return {};
  }

  Status end_map() override {
    // Members left unread are no error here, unlike the elements of a list.
    stack_.pop_back();
    return {};
  }

  Read<bool> begin_variant(std::string& name) override {
    const Content& c = take();
    if (c.kind == Content::Kind::String) {
      name = c.str;
      return false;
    }
    if (c.kind == Content::Kind::Map) {
      // The key is the variant's name, so no key or several would leave the variant unclear.
      if (c.map.size() != 1)
        return std::unexpected(invalid_value(Unexpected::kind_only(Unexpected::Kind::Map), "map with a single key"));
      name = c.map[0].first;
      pending_ = &c.map[0].second;
      return true;
    }
    return std::unexpected(invalid_type(unexpected_of(c), "string or map"));
  }

  Status variant_value_follows() override {
    cur_ = pending_;
    return {};
  }

  // Nothing to close: begin_variant pushed no frame and has already checked that there is one
  // member.
  Status end_variant() override { return {}; }

  // Splits tag and fields as the text reader does, but walks the node directly without a frame and
  // copies the fields into `rest`.
  Status read_tagged(std::string_view tag_key, std::string_view expected,
                     std::span<const std::string_view> variants, std::size_t& variant,
                     Content& rest) override {
    const Content& c = take();
    if (c.kind == Content::Kind::Seq) {
      if (c.seq.empty()) return fail<void>(missing_field(tag_key));
      TRY(read_tag(c.seq[0], variants, variant));
      rest.kind = Content::Kind::Seq;
      // The elements behind the tag, so a list holding just the tag leaves an empty one.
      rest.seq.assign(c.seq.begin() + 1, c.seq.end());
      return {};
    }
    if (c.kind != Content::Kind::Map) return fail<void>(invalid_type(unexpected_of(c), expected));
    bool have_tag = false;
    rest.kind = Content::Kind::Map;
    for (const auto& [key, value] : c.map) {
      if (key == tag_key) {
        if (have_tag) return fail<void>(duplicate_field(tag_key));
        have_tag = true;
        TRY(read_tag(value, variants, variant));
      } else {
        rest.map.emplace_back(key, value);
      }
    }
    if (!have_tag) return fail<void>(missing_field(tag_key));
    return {};
  }

 private:
  // `next` is the index of the child to hand out next and so also the number already handed out.
  struct Frame {
    const Content* node;
    std::size_t next;
  };

  // Hands out the current value and puts null in its place, so a second read without moving on
  // sees null and not the same value again.
  const Content& take() {
    const Content* c = cur_;
    cur_ = &null_;
    return *c;
  }

  Status read_tag(const Content& tag, std::span<const std::string_view> variants, std::size_t& variant) {
    if (tag.kind == Content::Kind::String) {
      auto index = detail::find_name(variants, tag.str);
      if (!index) return fail<void>(unknown_variant(tag.str, variants));
      variant = *index;
      return {};
    }
    // Negative and fractional numbers are of another kind and fall through to the type error.
    if (buffered_ && tag.kind == Content::Kind::Number && tag.number.kind == Number::Kind::Unsigned) {
      // With three variants the indexes 0 to 2 pass; 3 is reported as an invalid value with the
      // expected range.
      if (tag.number.u < variants.size()) {
        variant = static_cast<std::size_t>(tag.number.u);
        return {};
      }
      return fail<void>(invalid_value(Unexpected::of(tag.number),
                                      "variant index 0 <= i < " + std::to_string(variants.size())));
    }
    return fail<void>(invalid_type(unexpected_of(tag), "variant identifier"));
  }

  // Shared by all sources, so pointers to it stay valid whichever source is gone.
  static inline const Content null_{};
  const Content* cur_;
  // The value belonging to the key read last, waiting for value_follows or variant_value_follows.
  const Content* pending_ = &null_;
  std::vector<Frame> stack_;
  bool buffered_;
};

}  // namespace

// The source refers to the content without owning it, so the content must outlive what is
// returned.
std::unique_ptr<Source> content_source(const Content& content) {
  return std::make_unique<ContentSource>(content, true);
}

Status read_document(std::string_view text, const std::function<Status(Source&)>& read) {
  TextSource source(text);
  // An error of `read` is returned as it is, and the text behind the value is then not looked at.
  TRY(read(source));
  return source.finish();
}

Status read_document_then(std::string_view text, const std::function<Status(Source&)>& read,
                          const std::function<Status()>& then) {
  TextSource source(text);
  TRY(read(source));
  // Runs only after a successful read, and its failure comes ahead of any complaint about trailing
  // text.
  TRY(then());
  return source.finish();
}

Status read_tree(const Value& v, const std::function<Status(Source&)>& read) {
  // A full copy of the tree, kept in a local that outlives the source reading it. `read` must not
  // hold on to the source after it returns.
  const Content content = to_content(v);
  ContentSource source(content, false);
  return read(source);
}

}  // namespace sim::json
