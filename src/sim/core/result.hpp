#pragma once
// Failures a player or a peer can cause are returned; broken invariants panic.

#include <expected>
#include <stdexcept>
#include <string>

namespace sim {

// The error is one plain-English sentence meant for the player.
template <class T>
using Result = std::expected<T, std::string>;

// Thrown by panic(); the top of every named thread catches it.
struct Panic : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void panic(const std::string& message);

}  // namespace sim
