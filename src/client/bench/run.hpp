#pragma once
// The one function that performs a benchmark for the game, whoever asks:
// the worker process, the game's own "benchmark" thread when no worker can
// be used, and `BenchState::run_now` (the prepared scenes). For a design it
// is the top of the tank benchmark: compile and price the design, choose the
// stock designs nearest its price, reuse what the process remembers of
// them, prepare and run everything in one go and attach the references and
// findings. Every benchmark here runs with the seed 1.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "client/bench/protocol.hpp"
#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/memory.hpp"

namespace sim {
struct Blueprint;
}

namespace client::bench {

inline constexpr std::uint64_t bench_seed = 1;

// The thread count a run uses: the given one, or one per processor when it
// is 0; in both cases 1 to 32.
unsigned run_threads(std::uint64_t threads);

// The outcome; none when the run was stopped by the ticker's halt.
std::optional<Outcome> run(Subject subject, Level level, sim::benchmark::Ticker& ticker);

namespace tank {

// The stock designs a design is compared with: 2 at Quick, 3 at Full and
// Thorough.
std::size_t reference_count(Level level);

// Indices into `stock` of the `count` entries nearest `price` (ascending
// |stock price - price|, ties kept in stock order), leaving out any whose
// display name is `name`: a stock design is never compared with itself.
std::vector<std::size_t> nearest_priced(std::span<const sim::benchmark::StockEntry> stock, std::string_view name,
                                        double price, std::size_t count);

// The design's report with its references and findings; Cancelled when halted
// (nothing is remembered then).
sim::benchmark::Cancellable<TankReport> benchmark(const sim::Blueprint& design, Level level,
                                                  sim::benchmark::Ticker& ticker);

}  // namespace tank

}  // namespace client::bench
