#pragma once
// Names the editor gives new parts: a word, a space and a number ("rack 3",
// "arm 2", "med bay 1"). The number starts at the count of such parts plus
// one and goes up while a part of the kind already has the name (compared
// exactly).

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "sim/core/function_ref.hpp"

namespace client::names {

// "{word} {n}" for the first n from `from` up that `taken` refuses.
std::string fresh(std::string_view word, std::size_t from, sim::FunctionRef<bool(const std::string&)> taken);

// The fresh name among the entries of a list (anything with a `name`), counted from its size.
template <class T>
std::string fresh_in(std::span<const T> list, std::string_view word) {
  return fresh(word, list.size() + 1, [&](const std::string& name) {
    for (const T& e : list)
      if (e.name == name) return true;
    return false;
  });
}

}  // namespace client::names
