/*
 * Words the errors that readers report, converts between Value trees and Content, and carries out
 * three Writer back ends: JSON text, a value tree and a one-line diagnostic text. A value drives a
 * back end by calls that must nest properly: an open, then a field or element call before each
 * child, then the matching close. The text writers keep one counter per open container to place
 * their separators, while the tree writer keeps a stack of pointers to its open containers and the
 * latest key. Errors built here carry a message without a position, which the reader of text adds
 * later.
 */
#include "sim/json.hpp"

#include <cmath>
#include <cstdio>

#include "sim/format.hpp"

namespace sim::json {

// ---------------------------------------------------------------------------
// Errors

std::string Error::text() const {
  if (line == 0) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// Integers beyond 2^53 in magnitude may be rounded, since a double has 53 bits of precision.
double Number::as_double() const {
  switch (kind) {
    case Kind::Unsigned: return static_cast<double>(u);
    case Kind::Signed: return static_cast<double>(i);
    case Kind::Float: return f;
  }
  return f;
}

Unexpected Unexpected::of(const Number& n) {
  Unexpected u;
  switch (n.kind) {
    case Number::Kind::Unsigned: u.kind = Kind::Unsigned; u.u = n.u; break;
    case Number::Kind::Signed: u.kind = Kind::Signed; u.i = n.i; break;
    case Number::Kind::Float: u.kind = Kind::Float; u.f = n.f; break;
  }
  return u;
}

namespace {

// A string as the error sentences quote it: in double quotes, with the
// escapes a reader of the sentence needs.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

// The infinities and NaN are named here because they have no JSON number form; json_number gets
// finite values only.
std::string float_text(double f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
  return json_number(f);
}

}  // namespace

// Scalars are quoted with their value, such as integer `5`, while compound values give just their
// kind, which keeps the sentence short however large the value is.
std::string Unexpected::describe() const {
  switch (kind) {
    case Kind::Null: return "null";
    case Kind::Bool: return std::string("boolean `") + (b ? "true" : "false") + "`";
    case Kind::Unsigned: return "integer `" + std::to_string(u) + "`";
    case Kind::Signed: return "integer `" + std::to_string(i) + "`";
    case Kind::Float: return "floating point `" + float_text(f) + "`";
    case Kind::Str: return "string " + quoted(s);
    case Kind::Seq: return "sequence";
    case Kind::Map: return "map";
    case Kind::UnitVariant: return "unit variant";
  }
  return "value";
}

// The position is left unset, which is what lets at_position recognise the error later and fill in
// the place.
Error custom_error(std::string message) { return Error{std::move(message)}; }

Error invalid_type(const Unexpected& found, std::string_view expected) {
  return custom_error("invalid type: " + found.describe() + ", expected " + std::string(expected));
}

Error invalid_value(const Unexpected& found, std::string_view expected) {
  return custom_error("invalid value: " + found.describe() + ", expected " + std::string(expected));
}

Error invalid_length(std::size_t length, std::string_view expected) {
  return custom_error("invalid length " + std::to_string(length) + ", expected " + std::string(expected));
}

Error missing_field(std::string_view name) {
  return custom_error("missing field `" + std::string(name) + "`");
}

Error duplicate_field(std::string_view name) {
  return custom_error("duplicate field `" + std::string(name) + "`");
}

// The wording depends on the number of names: one gives "expected `A`", two give "expected `A` or
// `B`", three give "expected one of `A`, `B`, `C`". An empty list has a sentence of its own.
Error unknown_variant(std::string_view name, std::span<const std::string_view> variants) {
  std::string m = "unknown variant `" + std::string(name) + "`, ";
  if (variants.empty()) return custom_error(m + "there are no variants");
  m += "expected ";
  if (variants.size() == 1) {
    m += "`" + std::string(variants[0]) + "`";
  } else if (variants.size() == 2) {
    m += "`" + std::string(variants[0]) + "` or `" + std::string(variants[1]) + "`";
  } else {
    m += "one of ";
    for (std::size_t i = 0; i < variants.size(); ++i) {
      if (i > 0) m += ", ";
      m += "`" + std::string(variants[i]) + "`";
    }
  }
  return custom_error(std::move(m));
}

namespace detail {

std::string with_elements(std::string_view what, std::size_t n) {
  return std::string(what) + " with " + std::to_string(n) + (n == 1 ? " element" : " elements");
}

// Gives the position of the first equal name, which the tag readers use directly as the variant's
// number. The order of the names is therefore significant.
std::optional<std::size_t> find_name(std::span<const std::string_view> names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return i;
  return std::nullopt;
}

}  // namespace detail

// Content nests lists of itself, so the default copy is deep and costs as much as the whole
// subtree; moves hand the lists over.
Content::Content() = default;
Content::~Content() = default;
Content::Content(const Content&) = default;
Content::Content(Content&&) noexcept = default;
Content& Content::operator=(const Content&) = default;
Content& Content::operator=(Content&&) noexcept = default;

// ---------------------------------------------------------------------------
// Value tree

Value::Value(std::int64_t i) {
  // Zero and up are stored as Unsigned, the same form the text reader gives a number without a
  // minus sign, so 5 has one representation whichever way it arrives.
  if (i >= 0)
    data_ = Number{Number::Kind::Unsigned, static_cast<std::uint64_t>(i), 0, 0.0};
  else
    data_ = Number{Number::Kind::Signed, 0, i, 0.0};
}

// A value that is not an object gives nullptr just like an absent key, so callers can't tell the
// two apart by the result.
const Value* Value::get(std::string_view key) const {
  const Object* o = as_object();
  if (!o) return nullptr;
  auto it = o->find(key);
  return it == o->end() ? nullptr : &it->second;
}

// Replays the tree as writer calls, recursing once per nesting level. A tree has no type name,
// hence the empty one passed to open_record; a member is left out when the writer's field call
// returns false.
void Value::write_json(Writer& w) const {
  switch (kind()) {
    case Kind::Null: w.none(); break;
    case Kind::Bool: w.bool_(*as_bool()); break;
    case Kind::Number: {
      const Number& n = *as_number();
      if (n.kind == Number::Kind::Unsigned) w.unsigned_(n.u);
      else if (n.kind == Number::Kind::Signed) w.signed_(n.i);
      else w.float_(n.f);
      break;
    }
    case Kind::String: w.string(*as_string()); break;
    case Kind::Array:
      w.open_list();
      for (const Value& e : *as_array()) {
        w.element();
        e.write_json(w);
      }
      w.close_list();
      break;
    case Kind::Object:
      w.open_record("");
      for (const auto& [k, v] : *as_object())
        if (w.field(k)) v.write_json(w);
      w.close_record();
      break;
  }
}

// The general route, by way of Content; a source may override it to build the tree directly, as
// the text reader does. On failure `out` is left as it was.
Status Source::read_tree(Value& out) {
  Content c;
  if (auto st = read_content(c); !st) return st;
  out = from_content(std::move(c));
  return {};
}

Status Value::read_json(Source& s, Value& out) { return s.read_tree(out); }

// Consumes its argument: strings are moved out at every level, so the content must not be read
// afterwards.
Value from_content(Content&& c) {
  switch (c.kind) {
    case Content::Kind::Null: return Value();
    case Content::Kind::Bool: return Value(c.b);
    case Content::Kind::Number: return Value(c.number);
    case Content::Kind::String: return Value(std::move(c.str));
    case Content::Kind::Seq: {
      Value::Array a;
      a.reserve(c.seq.size());
      for (Content& e : c.seq) a.push_back(from_content(std::move(e)));
      return Value(std::move(a));
    }
    case Content::Kind::Map: {
      // A later member of the same key replaces an earlier one.
      Value::Object o;
      for (auto& [k, v] : c.map) o.insert_or_assign(std::move(k), from_content(std::move(v)));
      return Value(std::move(o));
    }
  }
  return Value();
}

// Copies the whole tree and leaves the value untouched. Members come out in the object's own
// order, with each key once.
Content to_content(const Value& v) {
  Content c;
  switch (v.kind()) {
    case Value::Kind::Null: break;
    case Value::Kind::Bool: c.kind = Content::Kind::Bool; c.b = *v.as_bool(); break;
    case Value::Kind::Number: c.kind = Content::Kind::Number; c.number = *v.as_number(); break;
    case Value::Kind::String: c.kind = Content::Kind::String; c.str = *v.as_string(); break;
    case Value::Kind::Array:
      c.kind = Content::Kind::Seq;
      c.seq.reserve(v.as_array()->size());
      for (const Value& e : *v.as_array()) c.seq.push_back(to_content(e));
      break;
    case Value::Kind::Object:
      c.kind = Content::Kind::Map;
      c.map.reserve(v.as_object()->size());
      for (const auto& [k, e] : *v.as_object()) c.map.emplace_back(k, to_content(e));
      break;
  }
  return c;
}

// ---------------------------------------------------------------------------
// Text writer

namespace {

// Copies unescaped stretches in one go. For a"b the loop stops at index 1, appends a, writes \"
// and sets start to 2; the append after the loop then adds b.
void append_escaped(std::string& out, std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s, start, i - start);
    start = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
  }
  out.append(s, start, s.size() - start);
  out += '"';
}

}  // namespace

void TextWriter::bool_(bool v) { out_ += v ? "true" : "false"; }
void TextWriter::unsigned_(std::uint64_t v) { out_ += std::to_string(v); }
void TextWriter::signed_(std::int64_t v) { out_ += std::to_string(v); }

// JSON has no form for NaN or the infinities, so they are written as null and do not read back as
// numbers.
void TextWriter::float_(double v) {
  if (std::isfinite(v)) append_json_number(out_, v);
  else out_ += "null";
}

void TextWriter::float32(float v) {
  if (std::isfinite(v)) append_json_number(out_, v);
  else out_ += "null";
}

void TextWriter::string(std::string_view v) { append_escaped(out_, v); }
void TextWriter::none() { out_ += "null"; }

// The indent depth is the number of open containers, so open and close must change counts_ at the
// right moment relative to this call.
void TextWriter::newline() {
  out_ += '\n';
  for (std::size_t i = 0; i < counts_.size(); ++i) out_ += indent_;
}

void TextWriter::open(char c) {
  out_ += c;
  counts_.push_back(0);
}

void TextWriter::close(char c) {
  // Read before the pop, because the counter goes with it. The line break follows the pop so that
  // the bracket lines up with its parent; an empty container stays on one line as {} or [].
  const bool any = counts_.back() > 0;
  counts_.pop_back();
  if (pretty_ && any) newline();
  out_ += c;
}

// The counter is raised on each call, so the comma goes before every member but the first, and
// none trails.
bool TextWriter::field(std::string_view key) {
  if (counts_.back()++ > 0) out_ += ',';
  if (pretty_) newline();
  append_escaped(out_, key);
  out_ += pretty_ ? ": " : ":";
  return true;
}

void TextWriter::element() {
  if (counts_.back()++ > 0) out_ += ',';
  if (pretty_) newline();
}

// The object stays open with its key written, so the next value written becomes the payload and
// close_newtype_variant adds the brace.
void TextWriter::open_newtype_variant(std::string_view name, std::uint32_t) {
  open('{');
  field(name);
}

void TextWriter::open_struct_variant(std::string_view name, std::uint32_t) {
  open('{');
  field(name);
  open('{');
}

// Two braces: the inner one ends the variant's fields, the outer one the object that holds its
// name.
void TextWriter::close_struct_variant() {
  close('}');
  close('}');
}

// The tag becomes the first member and the object stays open, so the variant's own fields follow
// beside it instead of in a nested object.
void TextWriter::open_tagged(std::string_view tag_key, std::string_view variant, std::string_view) {
  open('{');
  field(tag_key);
  string(variant);
}

// ---------------------------------------------------------------------------
// Value writer

Value* ValueWriter::put(Value v) {
  // With nothing open the value is the whole document. Otherwise it joins the innermost container,
  // and the returned pointer may go on the stack: a parent gets no new child while one of its
  // children is open, so its storage does not move under that pointer.
  if (stack_.empty()) {
    root_ = std::move(v);
    return &root_;
  }
  Value* top = stack_.back();
  if (auto* a = top->as_array()) {
    a->push_back(std::move(v));
    return &a->back();
  }
  // An open container that is no array is an object, as open is given just these two. The key must
  // have been set by field before this call, and a repeated key replaces the earlier value.
  auto [it, inserted] = top->as_object()->insert_or_assign(key_, std::move(v));
  return &it->second;
}

void ValueWriter::float_(double v) {
  // A number that is not finite has no JSON form.
  if (std::isfinite(v)) put(Value(v));
  else put(Value());
}

// The order matters: open stores the new object under the parent's key, and only then may key_ be
// overwritten with the variant's name.
void ValueWriter::open_newtype_variant(std::string_view name, std::uint32_t) {
  open(Value(Value::Object{}));
  key_ = name;
}

// The first object goes under the parent's key, the second inside it under the variant's name,
// which is why closing pops the stack twice.
void ValueWriter::open_struct_variant(std::string_view name, std::uint32_t) {
  open(Value(Value::Object{}));
  key_ = name;
  open(Value(Value::Object{}));
}

void ValueWriter::open_tagged(std::string_view tag_key, std::string_view variant, std::string_view) {
  open(Value(Value::Object{}));
  key_ = tag_key;
  string(variant);
}

// ---------------------------------------------------------------------------
// Text form

void TextFormWriter::float_(double v) { out_ += float_text(v); }
void TextFormWriter::float32(float v) {
  if (std::isfinite(v)) append_json_number(out_, v);
  else out_ += float_text(v);
}
void TextFormWriter::string(std::string_view v) { out_ += quoted(v); }

// No brace is written yet. The first field adds it, so a record without fields prints as its name
// alone.
void TextFormWriter::open_record(std::string_view type_name) {
  out_ += type_name;
  counts_.push_back(0);
}

bool TextFormWriter::field(std::string_view key) {
  out_ += counts_.back()++ > 0 ? ", " : " { ";
  out_ += key;
  out_ += ": ";
  return true;
}

// The closing brace is written only if a field opened one.
void TextFormWriter::close_record() {
  if (counts_.back() > 0) out_ += " }";
  counts_.pop_back();
}

void TextFormWriter::open_list() {
  out_ += '[';
  counts_.push_back(0);
}

void TextFormWriter::element() {
  if (counts_.back()++ > 0) out_ += ", ";
}

void TextFormWriter::close_list() {
  out_ += ']';
  counts_.pop_back();
}

void TextFormWriter::open_tuple() {
  out_ += '(';
  counts_.push_back(0);
}

void TextFormWriter::close_tuple() {
  out_ += ')';
  counts_.pop_back();
}

// Adds no counter, since a newtype holds a single value and needs no separators; close_newtype
// just writes the bracket.
void TextFormWriter::open_newtype(std::string_view type_name) {
  out_ += type_name;
  out_ += '(';
}

}  // namespace sim::json
