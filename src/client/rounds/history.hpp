#pragma once
// The round's own undo history: full copies of the round, each with the
// path of the carrier tree selected with it. Each entry belongs to the
// editing session it was taken in: a session lasts from opening a round
// until another round is opened, whatever the round is renamed to meanwhile.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sim/shell/shell_model.hpp"

namespace client::ammo {

struct History {
  struct Entry {
    sim::ShellDesign round;
    std::vector<std::size_t> path;
    std::uint64_t session = 0;
  };
  // At most this many undo steps are remembered.
  static constexpr std::size_t limit = 20;

  std::vector<Entry> undo;  // oldest first
  std::vector<Entry> redo;  // newest last
  std::uint64_t session = 0;  // the current editing session

  // The entry at the back of the list, when it was taken in this session.
  bool current(const std::vector<Entry>& list) const { return !list.empty() && list.back().session == session; }

  // Records the round before a change: the oldest step leaves past the
  // limit, and what could be redone is forgotten.
  void remember(const sim::ShellDesign& round, std::span<const std::size_t> path);
};

}  // namespace client::ammo
