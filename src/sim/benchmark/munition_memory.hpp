#pragma once
// The memory of munition reports: every report measured in this process,
// under a text key that names exactly what was measured (round, gun, level
// and seed), so that a later benchmark takes the report instead of
// measuring again. It keeps the newest 65, oldest first, one per key (the
// first report of a key stays); the game and its benchmark workers hand it
// back and forth as "munition_memory".

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/benchmark/munition_report.hpp"

namespace sim::benchmark::munition {

// The most entries the memory keeps.
inline constexpr std::size_t memory_capacity = 65;

// One mutex round the list; every access holds it for its whole duration
// and for nothing else.
struct MunitionMemory {
  std::mutex mutex;
  std::vector<KeyedReport> entries;  // oldest first
  bool broken = false;  // a failure while it was held: from then on it is not used
};

MunitionMemory& cache();
// A copy of every entry, oldest first; empty when the memory is broken.
std::vector<KeyedReport> remembered();
// Keeps a copy under the key unless the key is held already; the oldest
// entry makes room when the memory is full.
void remember(std::string_view key, const MunitionReport& report);
// remember() for each entry, in order.
void learn(std::vector<KeyedReport> entries);
// A copy of the report held under the key; none when there is none or the
// memory is broken.
std::optional<MunitionReport> recall(std::string_view key);

}  // namespace sim::benchmark::munition
