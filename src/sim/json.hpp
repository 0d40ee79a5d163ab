#pragma once
// The one JSON reader and writer of the system. Records are written and read
// through their field descriptions (describe.hpp); this header adds the value
// tree, the text and tree back ends and the entry points.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/describe.hpp"
#include "sim/result.hpp"

namespace sim::json {

// A parsed JSON document held in memory. Objects keep their members ordered by
// key in byte order, so text printed from a tree lists members alphabetically.
class Value {
 public:
  using Array = std::vector<Value>;
  using Object = std::map<std::string, Value, std::less<>>;
  enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  Value(double f) : data_(Number{Number::Kind::Float, 0, 0, f}) {}
  Value(std::uint64_t u) : data_(Number{Number::Kind::Unsigned, u, 0, 0.0}) {}
  Value(std::int64_t i);
  Value(int i) : Value(static_cast<std::int64_t>(i)) {}
  Value(Number n) : data_(n) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(Array a) : data_(std::move(a)) {}
  Value(Object o) : data_(std::move(o)) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_null() const { return kind() == Kind::Null; }

  const bool* as_bool() const { return std::get_if<bool>(&data_); }
  const Number* as_number() const { return std::get_if<Number>(&data_); }
  const std::string* as_string() const { return std::get_if<std::string>(&data_); }
  const Array* as_array() const { return std::get_if<Array>(&data_); }
  Array* as_array() { return std::get_if<Array>(&data_); }
  const Object* as_object() const { return std::get_if<Object>(&data_); }
  Object* as_object() { return std::get_if<Object>(&data_); }

  // The member of an object, or nullptr.
  const Value* get(std::string_view key) const;

  bool operator==(const Value&) const = default;

  // A value is itself written and read like any record.
  void write_json(Writer& w) const;
  static Status read_json(Source& s, Value& out);

 private:
  std::variant<std::monostate, bool, Number, std::string, Array, Object> data_;
};

Value from_content(Content&& c);
Content to_content(const Value& v);

// ---------------------------------------------------------------------------
// Back ends

// Compact text (indent empty, no line breaks) or pretty text (each member on
// its own line, one indent deeper than its object).
class TextWriter final : public Writer {
 public:
  explicit TextWriter(std::string& out, bool pretty = false, std::string_view indent = "  ")
      : out_(out), pretty_(pretty), indent_(indent) {}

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

  std::string& out_;
  bool pretty_;
  std::string_view indent_;
  std::vector<std::uint32_t> counts_;  // members or elements written, per open container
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

template <class T>
std::string to_string(const T& v) {
  std::string out;
  TextWriter w(out);
  write_value(w, v);
  return out;
}

template <class T>
std::string to_string_pretty(const T& v, std::string_view indent) {
  std::string out;
  TextWriter w(out, true, indent);
  write_value(w, v);
  return out;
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
