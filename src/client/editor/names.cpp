/*
 * Counts upward from a start number until the caller's test lets a name through, which must happen
 * eventually.
 */
#include "client/editor/names.hpp"

#include <fmt/format.h>

namespace client::names {

std::string fresh(std::string_view word, std::size_t from, sim::FunctionRef<bool(const std::string&)> taken) {
  for (std::size_t n = from;; ++n) {
    std::string name = fmt::format("{} {}", word, n);
    if (!taken(name)) return name;
  }
}

}  // namespace client::names
