/*
 * Appends undo steps and trims the list.
 */
#include "client/rounds/history.hpp"

namespace client::ammo {

void History::remember(const sim::ShellDesign& round, std::span<const std::size_t> path) {
  const bool full = undo.size() >= limit;
  undo.push_back({round, std::vector<std::size_t>(path.begin(), path.end()), session});
  // With 20 stored, the push makes 21; this restores 20.
  if (full) undo.erase(undo.begin());
  redo.clear();
}

}  // namespace client::ammo
