#pragma once
// Helpers of the record tests: reading a record's text with one key taken out.

#include <string>
#include <string_view>

#include "sim/core/json.hpp"

namespace net::testing {

// What reading a T from `text` gives once `key` is taken out of its object:
// "read", or the reader's sentence.
template <class T>
std::string read_without(const std::string& text, std::string_view key) {
  auto tree = sim::json::from_str<sim::json::Value>(text);
  if (!tree || !tree->as_object()) return "not an object";
  tree->as_object()->erase(key);
  auto r = sim::json::from_value<T>(*tree);
  return r ? std::string("read") : r.error();
}

}  // namespace net::testing
