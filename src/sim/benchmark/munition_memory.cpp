/*
 * Holds one process-wide list of keyed reports behind a mutex. Reading and adding both pass a
 * callback to one helper, which locks, runs it on the list, and does nothing once a callback has
 * thrown.
 */
#include "sim/benchmark/munition_memory.hpp"

namespace sim::benchmark::munition {

namespace {

// Runs f with the memory locked; a failure inside marks it broken.
template <class F>
void with_munition_memory(F f) {
  MunitionMemory& m = cache();
  std::lock_guard lock(m.mutex);
  if (m.broken) return;
  try {
    f(m.entries);
  } catch (...) {
    // The exception still reaches this caller; later calls return quietly, reads with an empty
    // result.
    m.broken = true;
    throw;
  }
}

}  // namespace

MunitionMemory& cache() {
  static MunitionMemory memory;
  return memory;
}

std::vector<KeyedReport> remembered() {
  std::vector<KeyedReport> out;
  with_munition_memory([&](const std::vector<KeyedReport>& entries) { out = entries; });
  return out;
}

void remember(std::string_view key, const MunitionReport& report) {
  with_munition_memory([&](std::vector<KeyedReport>& entries) {
    for (const KeyedReport& e : entries)
      if (e.first == key) return;
    // Runs after the duplicate check, so a key already held pushes nothing out. With 65 entries
    // the front one goes before the new one is appended.
    if (entries.size() >= memory_capacity) entries.erase(entries.begin());
    entries.emplace_back(std::string(key), report);
  });
}

void learn(std::vector<KeyedReport> entries) {
  for (KeyedReport& e : entries) remember(e.first, e.second);
}

std::optional<MunitionReport> recall(std::string_view key) {
  std::optional<MunitionReport> out;
  with_munition_memory([&](const std::vector<KeyedReport>& entries) {
    for (const KeyedReport& e : entries)
      if (e.first == key) {
        out = e.second;
        return;
      }
  });
  return out;
}

}  // namespace sim::benchmark::munition
