#pragma once
// A value behind a mutex that remembers a panic: when a thread stops on a
// broken invariant (an exception leaves the scope) while it holds the lock,
// the value may be half changed, and every later `lock` says so by giving
// nothing. Callers decide what a poisoned value means for them (answer
// "busy", skip their bookkeeping, drop a log line); none waits or stops on it.

#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace net {

template <class T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  class Lock {
   public:
    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }
    Lock(Lock&& o) noexcept
        : owner_(std::exchange(o.owner_, nullptr)), lock_(std::move(o.lock_)), unwinding_(o.unwinding_) {}
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    Lock& operator=(Lock&&) = delete;
    ~Lock() {
      if (owner_ && std::uncaught_exceptions() > unwinding_) owner_->poisoned_ = true;
    }

   private:
    friend class Guarded;
    explicit Lock(Guarded& owner)
        : owner_(&owner), lock_(owner.mutex_), unwinding_(std::uncaught_exceptions()) {}
    Guarded* owner_;
    std::unique_lock<std::mutex> lock_;
    int unwinding_;  // exceptions already in flight when the lock was taken
  };

  // The value under the lock, or nothing when a panic poisoned it.
  std::optional<Lock> lock() {
    Lock l(*this);
    if (poisoned_) return std::nullopt;
    return std::optional<Lock>(std::move(l));
  }
  bool poisoned() {
    std::lock_guard g(mutex_);
    return poisoned_;
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;  // guarded by mutex_
  T value_{};
};

}  // namespace net
