#pragma once
// The munition benchmark's one entry: a designed round fired from a gun,
// measured at a level beside up to four stock rounds of its calibre (or of
// the nearest stock calibre) at the quick level, whose reports hang under
// its own. Reports measured before in this process come from the memory of
// munition reports; every new one is stored there. Every munition
// benchmark runs with the seed 1.

#include <cstdint>
#include <string>
#include <vector>

#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/munition_report.hpp"
namespace sim {
struct Gun;
struct ShellDesign;
}  // namespace sim

namespace sim::benchmark::munition {

inline constexpr std::uint64_t munition_seed = 1;

// The gun the round is fired from: the given one when its calibre is within
// 0.5 mm of the round's and its chamber takes the round's charge, else the
// standard gun of the round's calibre.
Gun chosen_gun(const ShellDesign& round, const Gun& gun);
// The stock rounds it is compared with, in the stock list's order: those of
// its calibre, or when there are none those of the nearest stock calibre,
// less any equal to it, at most four.
std::vector<ShellDesign> reference_rounds(const ShellDesign& round);
// The memory's key of an entry: design, gun, level and seed, each written
// out whole, joined by "|".
std::string memory_key(const ShellDesign& design, const Gun& gun, Level level, std::uint64_t seed);

// The round's report with its references; Cancelled exactly when halted,
// and then nothing is remembered. The ticker carries the thread count, the
// progress callback and the halt.
Cancellable<MunitionReport> benchmark(const ShellDesign& round, const Gun& gun, Level level, Ticker& ticker);

}  // namespace sim::benchmark::munition
