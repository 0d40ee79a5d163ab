#include "net/platform/thread.hpp"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "sim/core/result.hpp"

namespace net {

namespace {

thread_local std::string this_thread_name;

std::mutex hook_mutex;
PanicHook hook;

void report_panic(std::string_view message) {
  fmt::print(stderr, "thread '{}' panicked: {}\n", this_thread_name, message);
  std::fflush(stderr);
  PanicHook h;
  {
    std::lock_guard lock(hook_mutex);
    h = hook;
  }
  if (h) h(this_thread_name, message);
}

}  // namespace

std::string system_thread_name(std::string_view name) {
  std::size_t n = std::min<std::size_t>(name.size(), 15);
  // Back up over continuation bytes so that no character is cut in half.
  if (n < name.size())
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  return std::string(name.substr(0, n));
}

NamedThread spawn(std::string name, std::function<void()> body) {
  NamedThread t;
  t.name_ = name;
  t.panicked_ = std::make_shared<std::atomic<bool>>(false);
  t.thread_ = std::thread([name = std::move(name), body = std::move(body), panicked = t.panicked_] {
    this_thread_name = name;
    ::pthread_setname_np(::pthread_self(), system_thread_name(name).c_str());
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
  return !(panicked_ && panicked_->load());
}

void NamedThread::detach() {
  if (thread_.joinable()) thread_.detach();
}

const std::string& current_thread_name() { return this_thread_name; }

void set_panic_hook(PanicHook h) {
  std::lock_guard lock(hook_mutex);
  hook = std::move(h);
}

}  // namespace net
