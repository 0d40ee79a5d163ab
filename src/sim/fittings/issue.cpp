/*
 * Puts subjects in order, by kind and then by index, and sorts issue lists with it.
 */
#include "sim/fittings/issue.hpp"

#include <algorithm>

namespace sim {

std::optional<std::uint32_t> Subject::index() const {
  return std::visit(
      [](const auto& kind) -> std::optional<std::uint32_t> {
        // Design is the one kind without an index member, so it gives none.
        if constexpr (requires { kind.index; }) {
          return kind.index;
        } else {
          return std::nullopt;
        }
      },
      value);
}

std::strong_ordering Subject::operator<=>(const Subject& other) const {
  // The variant's position ranks the kinds: Engine 5 comes before Track 0.
  if (const auto by_kind = value.index() <=> other.value.index(); by_kind != 0) return by_kind;
  return index().value_or(0) <=> other.index().value_or(0);
}

namespace issue {

void sort(std::vector<Issue>& issues) {
  std::stable_sort(issues.begin(), issues.end(),
                   [](const Issue& a, const Issue& b) { return a.subject < b.subject; });
}

}  // namespace issue

}  // namespace sim
