#pragma once
// The one random generator of the system: SplitMix64. Every draw of a battle
// is keyed from seeds, ticks and indices into one of these; nothing draws
// from a global generator or the clock.

#include <cstdint>

namespace sim {

struct SplitMix64 {
  static constexpr std::uint64_t gamma = 0x9e3779b97f4a7c15ULL;

  std::uint64_t state = 0;

  // The output function: a bijection of 64-bit words.
  static constexpr std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  constexpr std::uint64_t next() { return mix(state += gamma); }
  // A uniform number in [0, 1): the top 53 bits of a draw.
  constexpr double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
};

}  // namespace sim
