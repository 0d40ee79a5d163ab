// Peak heap of reading the largest server frame a peer may send: a
// compressed payload that inflates to the 64 MiB limit, and one that claims
// to inflate past it. Every allocation of the program is counted, so this
// has a program of its own.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "net/wire/frame.hpp"

namespace {
std::size_t live = 0;
std::size_t peak = 0;
}  // namespace

void* operator new(std::size_t n) {
  auto* p = static_cast<std::size_t*>(std::malloc(n + 16));
  if (!p) throw std::bad_alloc();
  *p = n;
  live += n;
  if (live > peak) peak = live;
  return reinterpret_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  auto* base = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - 16);
  live -= *base;
  std::free(base);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

void read_peak(benchmark::State& state, std::size_t inflated) {
  const net::Bytes f = net::frame::encode(net::Bytes(inflated, '7'), true);
  double extra = 0;
  for (auto _ : state) {
    const std::size_t before = live;
    peak = live;
    net::MemoryInput in(f);
    auto r = net::frame::read(in, net::frame::server_limit);
    benchmark::DoNotOptimize(r.has_value());
    extra = static_cast<double>(peak - before);
  }
  state.counters["frame_bytes"] = static_cast<double>(f.size());
  state.counters["peak_MiB"] = extra / (1 << 20);
}

void BM_ReadLargestFrame(benchmark::State& state) { read_peak(state, net::frame::server_limit); }
BENCHMARK(BM_ReadLargestFrame)->Iterations(3);

void BM_ReadFrameThatInflatesPastTheLimit(benchmark::State& state) { read_peak(state, 4 * net::frame::server_limit); }
BENCHMARK(BM_ReadFrameThatInflatesPastTheLimit)->Iterations(3);

}  // namespace
