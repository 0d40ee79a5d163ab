#pragma once
// Waiting in tests for what another thread or process brings about (a
// message, a state, a log line), up to a time limit, instead of sleeping a
// guessed time: the test goes on the moment the condition holds, and a
// slow machine only makes it wait longer, never fail.

#include <chrono>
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

}  // namespace waiting
