#pragma once
// The one JSON reader and writer of the system. Records are written and read
// through their field descriptions (describe.hpp); this header adds the value
// tree, the text and tree back ends and the entry points.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/describe.hpp"
#include "sim/result.hpp"

namespace sim::json {

class Value;

// The members of an object, ordered by key in byte order, one per key: a
// sorted vector rather than a node per member, since trees are built and
// read far more often than single members are added.
class Object {
 public:
  using Member = std::pair<std::string, Value>;
  using iterator = std::vector<Member>::iterator;
  using const_iterator = std::vector<Member>::const_iterator;

  Object() = default;
  // As a map's: of members given twice, the first is kept.
  Object(std::initializer_list<Member> members);
  // Members whose keys are all different, in any order.
  static Object from_members(std::vector<Member> members);
  // Members whose keys are all different and already in byte order, as a
  // reader that sorted them hands them over.
  static Object from_sorted_members(std::vector<Member> members);

  // Keys must not be changed through an iterator.
  // Defined after Value: a member's type is complete only there.
  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;
  std::size_t size() const;
  bool empty() const;
  const std::vector<Member>& members() const { return members_; }

  iterator find(std::string_view key);
  const_iterator find(std::string_view key) const;
  bool contains(std::string_view key) const;
  std::size_t count(std::string_view key) const;
  // The member of the key, added as null when absent.
  Value& operator[](std::string_view key);
  std::pair<iterator, bool> insert_or_assign(std::string_view key, Value v);
  std::pair<iterator, bool> try_emplace(std::string_view key, Value v);
  std::pair<iterator, bool> emplace(std::string_view key, Value v);
  std::pair<iterator, bool> insert(Member member);
  // The member of the key; panics when absent, as a map's throws.
  Value& at(std::string_view key);
  const Value& at(std::string_view key) const;
  std::size_t erase(std::string_view key);
  void clear();

  bool operator==(const Object& other) const;

 private:
  iterator lower_bound(std::string_view key);

  std::vector<Member> members_;
};

// A parsed JSON document held in memory. Objects keep their members ordered by
// key in byte order, so text printed from a tree lists members alphabetically.
class Value {
 public:
  using Array = std::vector<Value>;
  using Object = json::Object;
  enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

  Value() {}
  Value(std::nullptr_t) {}
  Value(bool b) : kind_(Kind::Bool), b_(b) {}
  Value(double f) : kind_(Kind::Number), n_{Number::Kind::Float, 0, 0, f} {}
  Value(std::uint64_t u) : kind_(Kind::Number), n_{Number::Kind::Unsigned, u, 0, 0.0} {}
  Value(std::int64_t i);
  Value(int i) : Value(static_cast<std::int64_t>(i)) {}
  Value(Number n) : kind_(Kind::Number), n_(n) {}
  Value(std::string s) : kind_(Kind::String), s_(std::move(s)) {}
  Value(const char* s) : kind_(Kind::String), s_(s) {}
  Value(Array a) : kind_(Kind::Array), a_(std::move(a)) {}
  Value(Object o) : kind_(Kind::Object), o_(std::move(o)) {}

  Value(const Value& v) { construct(v); }
  // Scalars are moved in line: trees move millions of them while built.
  Value(Value&& v) noexcept {
    switch (v.kind_) {
      case Kind::Null: break;
      case Kind::Bool: b_ = v.b_; break;
      case Kind::Number: n_ = v.n_; break;
      default: construct(std::move(v)); return;
    }
    kind_ = v.kind_;
  }
  Value& operator=(const Value& v) {
    if (this != &v) {
      Value copy(v);
      destroy();
      construct(std::move(copy));
    }
    return *this;
  }
  // Through a temporary: the value given may live inside this one.
  Value& operator=(Value&& v) noexcept {
    if (this != &v) {
      Value moved(std::move(v));
      destroy();
      construct(std::move(moved));
    }
    return *this;
  }
  ~Value() { destroy(); }

  Kind kind() const { return kind_; }
  bool is_null() const { return kind_ == Kind::Null; }

  const bool* as_bool() const { return kind_ == Kind::Bool ? &b_ : nullptr; }
  const Number* as_number() const { return kind_ == Kind::Number ? &n_ : nullptr; }
  const std::string* as_string() const { return kind_ == Kind::String ? &s_ : nullptr; }
  const Array* as_array() const { return kind_ == Kind::Array ? &a_ : nullptr; }
  Array* as_array() { return kind_ == Kind::Array ? &a_ : nullptr; }
  const Object* as_object() const { return kind_ == Kind::Object ? &o_ : nullptr; }
  Object* as_object() { return kind_ == Kind::Object ? &o_ : nullptr; }

  // The member of an object, or nullptr.
  const Value* get(std::string_view key) const;

  bool operator==(const Value& other) const;

  // A value is itself written and read like any record.
  void write_json(Writer& w) const;
  static Status read_json(Source& s, Value& out);

 private:
  // A tagged union of its own rather than std::variant: trees hold millions
  // of values, and building and dropping a scalar then costs a test of the
  // kind, not a call through a table.
  void construct(const Value& v);
  void construct(Value&& v) noexcept;
  void destroy() noexcept {
    if (kind_ >= Kind::String) destroy_heavy();
    kind_ = Kind::Null;
  }
  void destroy_heavy() noexcept;

  Kind kind_ = Kind::Null;
  union {
    bool b_;
    Number n_;
    std::string s_;
    Array a_;
    Object o_;
  };
};

inline Object::iterator Object::begin() { return members_.begin(); }
inline Object::iterator Object::end() { return members_.end(); }
inline Object::const_iterator Object::begin() const { return members_.begin(); }
inline Object::const_iterator Object::end() const { return members_.end(); }
inline std::size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }
inline std::size_t Object::count(std::string_view key) const { return contains(key) ? 1 : 0; }
inline void Object::clear() { members_.clear(); }

// ---------------------------------------------------------------------------
// Back ends

// Compact text (indent empty, no line breaks) or pretty text (each member on
// its own line, one indent deeper than its object), appended to `out`. While
// it writes, `out` is sized to its capacity and written through a cursor;
// finish() (or the destructor) trims it to the text written.
class TextWriter final : public Writer {
 public:
  explicit TextWriter(std::string& out, bool pretty = false, std::string_view indent = "  ");
  ~TextWriter() override { finish(); }
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  void finish();

  void bool_(bool v) override;
  void unsigned_(std::uint64_t v) override;
  void signed_(std::int64_t v) override;
  void float_(double v) override;
  void float32(float v) override;
  void string(std::string_view v) override;
  void none() override;
  void some() override {}
  void open_record(std::string_view) override { open('{'); }
  bool field(std::string_view key) override;
  void close_record() override { close('}'); }
  void open_list() override { open('['); }
  void element() override;
  void close_list() override { close(']'); }
  void open_tuple() override { open('['); }
  void close_tuple() override { close(']'); }
  void open_newtype(std::string_view) override {}
  void close_newtype() override {}
  void unit_variant(std::string_view name, std::uint32_t, std::string_view) override { string(name); }
  void open_newtype_variant(std::string_view name, std::uint32_t) override;
  void close_newtype_variant() override { close('}'); }
  void open_struct_variant(std::string_view name, std::uint32_t) override;
  void close_struct_variant() override;
  void open_tagged(std::string_view tag_key, std::string_view variant, std::string_view) override;
  void close_tagged() override { close('}'); }

 private:
  void open(char c);
  void close(char c);
  void newline();
  // Room for n more bytes at the cursor.
  char* room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - pos_) < n) grow(n);
    return pos_;
  }
  void grow(std::size_t n);
  void put(char c) { *room(1) = c, ++pos_; }
  void put(std::string_view s);

  std::string& out_;
  char* pos_ = nullptr;
  char* end_ = nullptr;
  bool finished_ = false;
  bool pretty_;
  std::string_view indent_;
  std::size_t depth_ = 0;  // open containers
  bool first_ = true;      // nothing written yet in the innermost open container
};

// Builds a value tree.
class ValueWriter final : public Writer {
 public:
  Value take() { return std::move(root_); }

  void bool_(bool v) override { put(Value(v)); }
  void unsigned_(std::uint64_t v) override { put(Value(v)); }
  void signed_(std::int64_t v) override { put(Value(v)); }
  void float_(double v) override;
  void float32(float v) override { float_(static_cast<double>(v)); }
  void string(std::string_view v) override { put(Value(std::string(v))); }
  void none() override { put(Value()); }
  void some() override {}
  void open_record(std::string_view) override { open(Value(Value::Object{})); }
  bool field(std::string_view key) override {
    key_ = key;
    return true;
  }
  void close_record() override { stack_.pop_back(); }
  void open_list() override { open(Value(Value::Array{})); }
  void element() override {}
  void close_list() override { stack_.pop_back(); }
  void open_tuple() override { open_list(); }
  void close_tuple() override { close_list(); }
  void open_newtype(std::string_view) override {}
  void close_newtype() override {}
  void unit_variant(std::string_view name, std::uint32_t, std::string_view) override { string(name); }
  void open_newtype_variant(std::string_view name, std::uint32_t) override;
  void close_newtype_variant() override { stack_.pop_back(); }
  void open_struct_variant(std::string_view name, std::uint32_t) override;
  void close_struct_variant() override {
    stack_.pop_back();
    stack_.pop_back();
  }
  void open_tagged(std::string_view tag_key, std::string_view variant, std::string_view) override;
  void close_tagged() override { stack_.pop_back(); }

 private:
  Value* put(Value v);
  void open(Value container) { stack_.push_back(put(std::move(container))); }

  Value root_;
  std::vector<Value*> stack_;
  std::string key_;
};

// The one-line diagnostic text: `Vec2 { x: 1.5, y: -2.0 }`.
class TextFormWriter final : public Writer {
 public:
  explicit TextFormWriter(std::string& out) : out_(out) {}

  void bool_(bool v) override { out_ += v ? "true" : "false"; }
  void unsigned_(std::uint64_t v) override { out_ += std::to_string(v); }
  void signed_(std::int64_t v) override { out_ += std::to_string(v); }
  void float_(double v) override;
  void float32(float v) override;
  void string(std::string_view v) override;
  void none() override { out_ += "None"; }
  void some() override { out_ += "Some("; }
  void end_some() override { out_ += ')'; }
  void open_record(std::string_view type_name) override;
  bool field(std::string_view key) override;
  void close_record() override;
  void open_list() override;
  void element() override;
  void close_list() override;
  void open_tuple() override;
  void close_tuple() override;
  void open_newtype(std::string_view type_name) override;
  void close_newtype() override { out_ += ')'; }
  void unit_variant(std::string_view, std::uint32_t, std::string_view shown) override { out_ += shown; }
  void open_newtype_variant(std::string_view name, std::uint32_t) override { open_newtype(name); }
  void close_newtype_variant() override { out_ += ')'; }
  void open_struct_variant(std::string_view name, std::uint32_t) override { open_record(name); }
  void close_struct_variant() override { close_record(); }
  void open_tagged(std::string_view, std::string_view, std::string_view shown) override { open_record(shown); }
  void close_tagged() override { close_record(); }
  bool honours_omission() const override { return false; }

 private:
  std::string& out_;
  std::vector<std::uint32_t> counts_;
};


// ---------------------------------------------------------------------------
// Entry points

// Reads a whole document from text: nothing but whitespace may follow it.
Status read_document(std::string_view text, const std::function<Status(Source&)>& read);
Status read_tree(const Value& v, const std::function<Status(Source&)>& read);
// The same, with `then` run between reading the value and refusing trailing
// text, for readers whose later steps are reported before a fault at the
// end of the text. A failure of `then` is returned as it is.
Status read_document_then(std::string_view text, const std::function<Status(Source&)>& read,
                          const std::function<Status()>& then);

namespace detail {

// Text is written into a buffer each thread keeps (up to a bound), then
// copied out at its final size: growing a fresh string page by page for
// every document costs more than the writing. A text written while another
// is being written (from inside a custom form) gets a buffer of its own.
class TextBuffer {
 public:
  TextBuffer();
  ~TextBuffer();
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;
  std::string& text() { return *text_; }

 private:
  std::string* text_;
  std::string own_;
  bool shared_ = false;
};

}  // namespace detail

template <class T>
std::string to_string(const T& v) {
  detail::TextBuffer buffer;
  TextWriter w(buffer.text());
  write_value(w, v);
  w.finish();
  return std::string(buffer.text());
}

template <class T>
std::string to_string_pretty(const T& v, std::string_view indent) {
  detail::TextBuffer buffer;
  TextWriter w(buffer.text(), true, indent);
  write_value(w, v);
  w.finish();
  return std::string(buffer.text());
}

template <class T>
Value to_value(const T& v) {
  ValueWriter w;
  write_value(w, v);
  return w.take();
}

template <class T>
std::string to_text(const T& v) {
  std::string out;
  TextFormWriter w(out);
  write_value(w, v);
  return out;
}

template <class T>
Result<T> from_str(std::string_view text) {
  T out{};
  if (auto st = read_document(text, [&](Source& s) { return read_value(s, out); }); !st)
    return std::unexpected(st.error().text());
  return out;
}

template <class T>
Result<T> from_value(const Value& v) {
  T out{};
  if (auto st = read_tree(v, [&](Source& s) { return read_value(s, out); }); !st)
    return std::unexpected(st.error().text());
  return out;
}

}  // namespace sim::json
