#pragma once
// Named threads. Every thread of the game is started by `spawn`, which names
// it (`sim::thread_name`: the system keeps the first 15 bytes of the name,
// which `top` and the debugger show; the whole name stays with the thread
// for logs) and runs its body under a catch of `sim::Panic`: a broken
// invariant on a network thread is logged with the thread's name, handed to
// the panic hook (the crash reporter installs itself there) and ends that
// thread alone. The benchmark's workers, in the simulation library, name
// themselves the same way.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "sim/core/thread_name.hpp"

namespace net {

// A thread started by `spawn`. Going out of scope joins it, so a thread never
// outlives what its owner handed it.
class NamedThread {
 public:
  NamedThread() = default;
  NamedThread(NamedThread&&) noexcept = default;
  NamedThread& operator=(NamedThread&& o) noexcept;
  ~NamedThread();

  const std::string& name() const { return name_; }
  bool joinable() const { return thread_.joinable(); }
  // Waits for the thread to end; false when it ended in a panic.
  bool join();
  // Lets the thread run on by itself: for a thread that owns (or shares)
  // everything it touches and must not hold up whoever started it.
  void detach();

 private:
  friend NamedThread spawn(std::string name, std::function<void()> body);
  std::thread thread_;
  std::string name_;
  std::shared_ptr<std::atomic<bool>> panicked_;
};

NamedThread spawn(std::string name, std::function<void()> body);

// The full name of the calling thread; empty for one never named.
inline const std::string& current_thread_name() { return sim::thread_name::current(); }

// The name the system keeps: the first 15 bytes, cut back to whole UTF-8
// characters.
inline std::string system_thread_name(std::string_view name) { return sim::thread_name::system_name(name); }

// Called, on the thread that panicked, with its full name and the message.
using PanicHook = std::function<void(std::string_view thread, std::string_view message)>;
void set_panic_hook(PanicHook hook);

}  // namespace net
