#pragma once
// Walks over what a value's stored form holds, without writing anything.
// `PathWriter` knows where each value stands ("lines[3].a.x") for checks that
// name what they refuse; `scan` finds the path of the first number that is
// not finite (which the JSON writers would put as null, and no reader takes
// back) and how deeply the form's arrays and objects nest (which the
// readers limit); `all_finite` only whether every number is finite, keeping
// no path, for checks that run often and need the path only to refuse.

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/core/describe.hpp"

namespace sim::json {

class PathWriter : public Writer {
 public:
  void bool_(bool) override {}
  void unsigned_(std::uint64_t) override {}
  void signed_(std::int64_t) override {}
  void float_(double) override {}
  void float32(float v) override { float_(static_cast<double>(v)); }
  void string(std::string_view) override {}
  void none() override {}
  void some() override {}
  void open_record(std::string_view) override { push(Frame::Record); }
  bool field(std::string_view key) override;
  void close_record() override { frames_.pop_back(); }
  void open_list() override { push(Frame::List); }
  void element() override { ++frames_.back().index; }
  void close_list() override { frames_.pop_back(); }
  void open_tuple() override { open_list(); }
  void close_tuple() override { close_list(); }
  void open_newtype(std::string_view) override {}
  void close_newtype() override {}
  void unit_variant(std::string_view, std::uint32_t, std::string_view) override {}
  void open_newtype_variant(std::string_view, std::uint32_t) override {}
  void close_newtype_variant() override {}
  void open_struct_variant(std::string_view, std::uint32_t) override { push(Frame::Record); }
  void close_struct_variant() override { frames_.pop_back(); }
  void open_tagged(std::string_view, std::string_view, std::string_view) override { push(Frame::Record); }
  void close_tagged() override { frames_.pop_back(); }

 protected:
  // Where the walk stands: record keys joined by dots, list positions in brackets.
  std::string path() const;

 private:
  struct Frame {
    enum Kind { Record, List } kind;
    std::string key;
    std::size_t index = 0;  // elements begun so far
  };
  void push(Frame::Kind k) { frames_.push_back({k, {}, 0}); }
  std::vector<Frame> frames_;
};

// The first number that is not finite, and the deepest nesting of arrays and
// objects of the JSON form.
class ScanWriter final : public PathWriter {
 public:
  std::optional<std::string> non_finite;
  std::size_t depth = 0;

  void float_(double v) override;
  void open_record(std::string_view t) override { PathWriter::open_record(t), enter(1); }
  void close_record() override { PathWriter::close_record(), leave(1); }
  void open_list() override { PathWriter::open_list(), enter(1); }
  void close_list() override { PathWriter::close_list(), leave(1); }
  // {"Name": value}: one object round the value; {"Name": {fields}}: two.
  void open_newtype_variant(std::string_view n, std::uint32_t i) override { PathWriter::open_newtype_variant(n, i), enter(1); }
  void close_newtype_variant() override { PathWriter::close_newtype_variant(), leave(1); }
  void open_struct_variant(std::string_view n, std::uint32_t i) override { PathWriter::open_struct_variant(n, i), enter(2); }
  void close_struct_variant() override { PathWriter::close_struct_variant(), leave(2); }
  void open_tagged(std::string_view k, std::string_view v, std::string_view s) override {
    PathWriter::open_tagged(k, v, s), enter(1);
  }
  void close_tagged() override { PathWriter::close_tagged(), leave(1); }

 private:
  void enter(std::size_t levels) {
    levels_ += levels;
    if (levels_ > depth) depth = levels_;
  }
  void leave(std::size_t levels) { levels_ -= levels; }
  std::size_t levels_ = 0;
};

struct Scan {
  std::optional<std::string> non_finite;
  std::size_t depth = 0;
};

// Whether every number is finite: the scan's walk without its paths.
class FiniteWriter final : public Writer {
 public:
  bool finite = true;

  void bool_(bool) override {}
  void unsigned_(std::uint64_t) override {}
  void signed_(std::int64_t) override {}
  void float_(double v) override { finite = finite && std::isfinite(v); }
  void float32(float v) override { float_(static_cast<double>(v)); }
  void string(std::string_view) override {}
  void none() override {}
  void some() override {}
  void open_record(std::string_view) override {}
  bool field(std::string_view) override { return true; }
  void close_record() override {}
  void open_list() override {}
  void element() override {}
  void close_list() override {}
  void open_tuple() override {}
  void close_tuple() override {}
  void open_newtype(std::string_view) override {}
  void close_newtype() override {}
  void unit_variant(std::string_view, std::uint32_t, std::string_view) override {}
  void open_newtype_variant(std::string_view, std::uint32_t) override {}
  void close_newtype_variant() override {}
  void open_struct_variant(std::string_view, std::uint32_t) override {}
  void close_struct_variant() override {}
  void open_tagged(std::string_view, std::string_view, std::string_view) override {}
  void close_tagged() override {}
};

template <class T>
bool all_finite(const T& v) {
  FiniteWriter w;
  write_value(w, v);
  return w.finite;
}

template <class T>
Scan scan(const T& v) {
  ScanWriter w;
  write_value(w, v);
  return {std::move(w.non_finite), w.depth};
}

}  // namespace sim::json
