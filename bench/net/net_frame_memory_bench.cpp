// Peak heap of reading the largest server frame a peer may send: a
// compressed payload that inflates to the 64 MiB limit, and one that claims
// to inflate past it. Every allocation of the program is counted, so this
// has a program of its own.
#include <benchmark/benchmark.h>

#include "bench/heap_count.hpp"
#include "net/wire/frame.hpp"

namespace {

void read_peak(benchmark::State& state, std::size_t inflated) {
  const net::Bytes f = net::frame::encode(net::Bytes(inflated, '7'), true);
  double extra = 0;
  for (auto _ : state)
    extra = static_cast<double>(heap_count::peak_of([&] {
      net::MemoryInput in(f);
      auto r = net::frame::read(in, net::frame::server_limit);
      benchmark::DoNotOptimize(r.has_value());
    }));
  state.counters["frame_bytes"] = static_cast<double>(f.size());
  state.counters["peak_MiB"] = extra / (1 << 20);
}

void BM_ReadLargestFrame(benchmark::State& state) { read_peak(state, net::frame::server_limit); }
BENCHMARK(BM_ReadLargestFrame)->Iterations(3);

void BM_ReadFrameThatInflatesPastTheLimit(benchmark::State& state) { read_peak(state, 4 * net::frame::server_limit); }
BENCHMARK(BM_ReadFrameThatInflatesPastTheLimit)->Iterations(3);

}  // namespace
