#pragma once
// A process-wide table of values that are costly to build and never change
// once built, shared by every world stepped on any thread. The lock is held
// only to look up and to record; a value is built with it released. The
// first caller of a key builds; callers of the same key that come while it
// builds wait for its value instead of building their own. A build that
// fails (throws) marks its key: callers of it then build for themselves
// without keeping the result, so nobody waits on it again and the table is
// never retried into.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "sim/core/function_ref.hpp"

namespace sim::rose {

class SharedCache {
 public:
  using Key = std::array<std::uint64_t, 3>;
  using Value = std::shared_ptr<const void>;

  // The value kept under the key, or the one `build` makes (kept unless the
  // key was marked failed). Exceptions of `build` reach the caller that ran it.
  Value get(const Key& key, FunctionRef<Value()> build);

  // Values kept, and builds run (kept or not).
  std::size_t size() const;
  std::size_t builds() const;
  // Keys whose build failed.
  std::size_t failed() const;

 private:
  enum class State : std::uint8_t { Building, Ready, Failed };
  struct Entry {
    State state = State::Building;
    Value value;
  };

  mutable std::mutex mutex_;
  std::condition_variable done_;
  std::map<Key, Entry> entries_;
  std::size_t builds_ = 0;
};

}  // namespace sim::rose
