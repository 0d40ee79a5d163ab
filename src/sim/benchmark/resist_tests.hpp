#pragma once
// The resistance shots and hits-survived runs of the tank benchmark. A shot
// fires one panel round from one bearing and range at one aim point across
// the vehicle's side; a run fires shot after shot of one round from one side
// at the same vehicle, the damage adding up, and counts the hits it takes.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/prepare.hpp"
#include "sim/benchmark/resist.hpp"
#include "sim/hit_report/report.hpp"

namespace sim {
struct World;
}  // namespace sim

namespace sim::benchmark {

// A resistance shot with its hit report and the world after it, as the
// runner's preview replays it.
struct Replayed {
  Try shot;
  std::optional<HitReport> report;
  std::shared_ptr<World> world;  // never null
};

// The first output of a SplitMix64 generator whose state is
// (key × γ) xor seed xor (k × 0xD1B54A32D192ED03).
std::uint64_t mix(std::uint64_t seed, std::uint64_t key, std::uint64_t k);

// The dispersion handed to a reported shot of a panel round, rad.
double panel_spread(const Shell& round);

// Try k of the cell of bearing b, range g (0: 100 m, 1: 300 m) and round r.
Cancellable<Replayed> resist_shot(const Prepared& p, std::size_t b, std::size_t g, std::size_t r, std::uint32_t k,
                                  const Halt& halt = {});

// Run k of round r from side s (0 front, 1 side, 2 rear): the hits survived
// (none when still in the fight after the last shot) and whether the last
// hit put it out only through what followed it.
Cancellable<std::pair<std::optional<std::uint32_t>, bool>> survival_run(const Prepared& p, std::size_t r,
                                                                        std::size_t s, std::uint32_t k,
                                                                        const Halt& halt);

}  // namespace sim::benchmark
