/*
 * Starts threads that carry a name and survive as a flag and a report when their body throws.
 * `spawn` shares one atomic flag between the handle and the thread; a caught exception sets it, is
 * printed and goes to the hook, and `join` reads it afterwards.
 */
#include "net/platform/thread.hpp"

#include <cstdio>
#include <exception>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "sim/core/result.hpp"

namespace net {

namespace {

std::mutex hook_mutex;
PanicHook hook;

void report_panic(std::string_view message) {
  fmt::print(stderr, "thread '{}' panicked: {}\n", current_thread_name(), message);
  std::fflush(stderr);
  PanicHook h;
  {
    std::lock_guard lock(hook_mutex);
    // Copied under the lock and called outside it, so a hook may itself call `set_panic_hook`
    // without a deadlock.
    h = hook;
  }
  if (h) h(current_thread_name(), message);
}

}  // namespace

NamedThread spawn(std::string name, std::function<void()> body) {
  NamedThread t;
  t.name_ = name;
  // Shared ownership keeps the flag alive for the thread when the handle is moved, detached or
  // destroyed.
  t.panicked_ = std::make_shared<std::atomic<bool>>(false);
  t.thread_ = std::thread([name = std::move(name), body = std::move(body), panicked = t.panicked_] {
    sim::thread_name::set(name);
    try {
      body();
    } catch (const sim::Panic& p) {
      panicked->store(true);
      report_panic(p.what());
    } catch (const std::exception& e) {
      // Any other escape (an allocation refused, say) ends the thread the same way.
      panicked->store(true);
      report_panic(e.what());
    }
  });
  return t;
}

NamedThread& NamedThread::operator=(NamedThread&& o) noexcept {
  if (this != &o) {
    // Assigning over a `std::thread` that is still joinable ends the program, so the old thread is
    // waited for first.
    if (thread_.joinable()) thread_.join();
    thread_ = std::move(o.thread_);
    name_ = std::move(o.name_);
    panicked_ = std::move(o.panicked_);
  }
  return *this;
}

NamedThread::~NamedThread() {
  if (thread_.joinable()) thread_.join();
}

bool NamedThread::join() {
  if (thread_.joinable()) thread_.join();
  // A handle that never had a thread has no flag and counts as ended well.
  return !(panicked_ && panicked_->load());
}

void NamedThread::detach() {
  if (thread_.joinable()) thread_.detach();
}

void set_panic_hook(PanicHook h) {
  std::lock_guard lock(hook_mutex);
  hook = std::move(h);
}

}  // namespace net
