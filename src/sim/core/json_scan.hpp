#pragma once
// What a value's stored form holds, found by walking its description without
// writing anything: where its first number that is not finite stands (which
// the JSON writers would put as null, and no reader takes back), and how
// deeply its arrays and objects nest (which the readers limit).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/core/describe.hpp"

namespace sim::json {

class ScanWriter final : public Writer {
 public:
  // The path of the first number that is not finite ("units[1].velocity.x").
  std::optional<std::string> non_finite;
  // The deepest nesting of arrays and objects of the JSON form.
  std::size_t depth = 0;

  void bool_(bool) override {}
  void unsigned_(std::uint64_t) override {}
  void signed_(std::int64_t) override {}
  void float_(double v) override;
  void float32(float v) override { float_(static_cast<double>(v)); }
  void string(std::string_view) override {}
  void none() override {}
  void some() override {}
  void open_record(std::string_view) override { push(Frame::Record, 1); }
  bool field(std::string_view key) override;
  void close_record() override { pop(); }
  void open_list() override { push(Frame::List, 1); }
  void element() override { ++frames_.back().index; }
  void close_list() override { pop(); }
  void open_tuple() override { open_list(); }
  void close_tuple() override { close_list(); }
  void open_newtype(std::string_view) override {}
  void close_newtype() override {}
  void unit_variant(std::string_view, std::uint32_t, std::string_view) override {}
  // {"Name": value}: one object round the value.
  void open_newtype_variant(std::string_view, std::uint32_t) override { levels_ += 1; note(); }
  void close_newtype_variant() override { levels_ -= 1; }
  // {"Name": {fields}}: two.
  void open_struct_variant(std::string_view, std::uint32_t) override { push(Frame::Record, 2); }
  void close_struct_variant() override { pop(); }
  void open_tagged(std::string_view, std::string_view, std::string_view) override { push(Frame::Record, 1); }
  void close_tagged() override { pop(); }

 private:
  struct Frame {
    enum Kind { Record, List } kind;
    std::string key;
    std::size_t index = 0;   // elements begun so far
    std::size_t levels = 0;  // of JSON nesting it opened
  };
  void push(Frame::Kind k, std::size_t levels);
  void pop();
  void note();
  std::string path() const;

  std::vector<Frame> frames_;
  std::size_t levels_ = 0;
};

struct Scan {
  std::optional<std::string> non_finite;
  std::size_t depth = 0;
};

template <class T>
Scan scan(const T& v) {
  ScanWriter w;
  write_value(w, v);
  return {std::move(w.non_finite), w.depth};
}

}  // namespace sim::json
