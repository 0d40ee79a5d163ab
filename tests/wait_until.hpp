#pragma once
// Waiting in tests for what another thread or process brings about (a
// message, a state, a log line), up to a time limit, instead of sleeping a
// guessed time: the test goes on the moment the condition holds, and a
// slow machine only makes it wait longer, never fail.

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace waiting {

inline constexpr std::chrono::milliseconds default_limit{5000};

// Whether `holds()` came true within `within`; it is asked at once, then
// every millisecond.
template <class Test>
bool wait_until(Test&& holds, std::chrono::milliseconds within = default_limit) {
  const auto end = std::chrono::steady_clock::now() + within;
  for (;;) {
    if (holds()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The calling thread's id in the kernel, for `blocked`.
inline pid_t this_thread_id() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// Whether the thread of this process is asleep in the kernel (in a read, a
// write, an accept, a wait with a time-out): what a test waits for before
// it wakes a thread that must be blocked.
inline bool blocked(pid_t thread) {
  std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // "id (name) state ...": the name may hold anything, the state follows its last ')'.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  const char state = stat[close + 2];
  return state == 'S' || state == 'D';
}

}  // namespace waiting
