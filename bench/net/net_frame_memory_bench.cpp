// Peak heap of reading the largest server frame a peer may send: a
// compressed payload that inflates to the 64 MiB limit, and one that claims
// to inflate past it; and the worst server message of that size decoded,
// a tick whose shots are the smallest JSON values the payload can hold.
// Every allocation of the program is counted, so this has a program of its
// own.
#include <benchmark/benchmark.h>

#include "bench/heap_count.hpp"
#include "net/protocol/server_msg.hpp"
#include "net/wire/frame.hpp"
#include "sim/core/json.hpp"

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

// A tick message of exactly the limit whose shots are `value` repeated.
net::Bytes worst_tick(std::string_view value) {
  net::ServerMsg msg{net::ServerMsg::Tick{net::TickUpdate{}}};
  std::string text = sim::json::to_string(msg);
  const std::string empty = "\"shots\":[]";
  const std::size_t at = text.find(empty);
  if (at == std::string::npos) return {};
  const std::size_t room = net::frame::server_limit - text.size();
  std::string values;
  values.reserve(room);
  while (values.size() + value.size() + 1 <= room) {
    if (!values.empty()) values.push_back(',');
    values.append(value);
  }
  text.insert(at + empty.size() - 1, values);
  return net::Bytes(text.begin(), text.end());
}

void decode_peak(benchmark::State& state, std::string_view value) {
  const net::Bytes payload = worst_tick(value);
  const net::Bytes f = net::frame::encode(payload, true);
  double extra = 0;
  bool ok = false;
  for (auto _ : state)
    extra = static_cast<double>(heap_count::peak_of([&] {
      net::MemoryInput in(f);
      auto r = net::frame::read(in, net::frame::server_limit);
      auto msg = net::frame::decode<net::ServerMsg>(*r);
      ok = msg.has_value();
      benchmark::DoNotOptimize(msg);
    }));
  state.counters["payload_MiB"] = static_cast<double>(payload.size()) / (1 << 20);
  state.counters["peak_MiB"] = extra / (1 << 20);
  state.counters["decoded"] = ok ? 1 : 0;
}

void BM_DecodeWorstTickOfZeros(benchmark::State& state) { decode_peak(state, "0"); }
BENCHMARK(BM_DecodeWorstTickOfZeros)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_DecodeWorstTickOfEmptyLists(benchmark::State& state) { decode_peak(state, "[]"); }
BENCHMARK(BM_DecodeWorstTickOfEmptyLists)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
