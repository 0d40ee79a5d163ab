#pragma once
// The round's own undo history: full copies of the round, each with the
// path of the carrier tree selected with it. Entries record no owner: a
// round's entries are told apart by the round's name.

#include <cstddef>
#include <span>
#include <vector>

#include "sim/shell/shell_model.hpp"

namespace client::ammo {

struct History {
  struct Entry {
    sim::ShellDesign round;
    std::vector<std::size_t> path;
  };
  // At most this many undo steps are remembered.
  static constexpr std::size_t limit = 20;

  std::vector<Entry> undo;  // oldest first
  std::vector<Entry> redo;  // newest last

  // Records the round before a change: the oldest step leaves past the
  // limit, and what could be redone is forgotten.
  void remember(const sim::ShellDesign& round, std::span<const std::size_t> path);
};

}  // namespace client::ammo
