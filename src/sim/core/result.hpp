#pragma once
// Failures a player or a peer can cause are returned; broken invariants panic.

#include <expected>
#include <source_location>
#include <stdexcept>
#include <string>

namespace sim {

// The error is one plain-English sentence meant for the player.
template <class T>
using Result = std::expected<T, std::string>;

// Thrown by panic(); the top of every named thread catches it. `where` is
// the call of panic() (line 0 when the thrower did not say), which a crash
// report gives as its place.
struct Panic : std::runtime_error {
  using std::runtime_error::runtime_error;
  Panic(const std::string& message, std::source_location at) : std::runtime_error(message), where(at) {}
  std::source_location where{};
};

[[noreturn]] void panic(const std::string& message, std::source_location where = std::source_location::current());

}  // namespace sim
