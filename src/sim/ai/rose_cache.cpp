/*
 * Lets one caller build a key's value while others asking for that key wait, moving the entry from
 * Building to Ready or Failed under the lock and waking the waiters after either change.
 */
#include "sim/ai/rose_cache.hpp"

namespace sim::rose {

SharedCache::Value SharedCache::get(const Key& key, FunctionRef<Value()> build) {
  std::unique_lock lock(mutex_);
  // `entry` stays valid while the lock is released, because map nodes do not move and nothing is
  // erased. A build may ask for other keys, but asking for its own would wait for itself forever.
  const auto [at, fresh] = entries_.try_emplace(key);
  Entry& entry = at->second;
  if (!fresh) {
    done_.wait(lock, [&] { return entry.state != State::Building; });
    if (entry.state == State::Ready) return entry.value;
    // The key's build failed once: build for this caller alone.
    ++builds_;
    lock.unlock();
    return build();
  }
  ++builds_;
  lock.unlock();
  Value value;
  try {
    value = build();
  } catch (...) {
    lock.lock();
    entry.state = State::Failed;
    lock.unlock();
    done_.notify_all();
    throw;
  }
  lock.lock();
  entry.value = value;
  entry.state = State::Ready;
  lock.unlock();
  done_.notify_all();
  return value;
}

std::size_t SharedCache::size() const {
  const std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& [key, entry] : entries_) n += entry.state == State::Ready ? 1 : 0;
  return n;
}

std::size_t SharedCache::builds() const {
  const std::lock_guard lock(mutex_);
  return builds_;
}

std::size_t SharedCache::failed() const {
  const std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& [key, entry] : entries_) n += entry.state == State::Failed ? 1 : 0;
  return n;
}

}  // namespace sim::rose
