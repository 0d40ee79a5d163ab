#pragma once
// Stock rounds and the process's memory of munition reports as the
// munition tests use them, written once so that the unity build's batches
// see one definition of each.

#include <mutex>
#include <string_view>

#include "sim/benchmark/munition_memory.hpp"
#include "sim/design/mount.hpp"
#include "sim/shell/shell.hpp"
#include "sim/shell/shell_model.hpp"

namespace sim::benchmark::munition_fixtures {

// A stock round's design by name.
inline ShellDesign stock(std::string_view name) { return *shell_model::stock_round(name); }

// A stock round as it leaves the standard gun of its calibre.
inline Shell stock_shell(std::string_view name) {
  const ShellDesign d = stock(name);
  return d.to_shell_at(d.velocity(Gun::standard(d.caliber)));
}

// The memory is the process's: a test that needs an empty one starts with this.
inline void forget_everything() {
  std::lock_guard lock(munition::cache().mutex);
  munition::cache().entries.clear();
}

}  // namespace sim::benchmark::munition_fixtures
