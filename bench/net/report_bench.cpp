// Bug-report uploads: a 25 MiB report of 400 files packed, sent and stored
// over loopback; the receiver's unpacking and storing alone; packing alone;
// and the safe names of 10,000 sent paths.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "net/report/receiver.hpp"
#include "sim/core/rng.hpp"

namespace {

namespace fs = std::filesystem;
namespace ru = net::report_upload;

// A folder of its own, removed at the end of the program.
struct Scratch {
  fs::path path;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "tavrosel-report-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters in place, so the pattern has to be
    // a writable string, and path is taken from it afterwards.
    if (!::mkdtemp(pattern.data())) std::abort();
    path = pattern;
  }
  ~Scratch() {
    // The error_code overload reports a failed removal here instead of throwing, since an
    // exception leaving a destructor would end the program.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

// Text as logs, journals and designs hold it: words from a small vocabulary,
// which deflate packs to about a third.
std::string text_of(std::size_t bytes, std::uint64_t seed) {
  static const char* words[] = {"tick", "unit", "armour", "\"x\": 12.5,", "shell", "turret", "loader", "0.016",
                                "crew", "design", "{\"t\": 600}", "fired", "ricochet", "hull", "track", "seed"};
  sim::SplitMix64 rng{seed};
  std::string out;
  // The loop stops at the first size of at least bytes. The longest words have 10 characters and a
  // separator adds one, so the text overshoots by at most 10 and the spare 16 avoid a
  // reallocation.
  out.reserve(bytes + 16);
  while (out.size() < bytes) {
    out += words[rng.next() % 16];
    out += rng.next() % 8 == 0 ? '\n' : ' ';
  }
  out.resize(bytes);
  return out;
}

// 400 files whose stream is exactly the 25 MiB the receiver takes.
const fs::path& big_report() {
  static const fs::path folder = [] {
    const fs::path f = scratch().path / "report";
    fs::create_directories(f / "history");
    // Counts what the stream holds besides file content: 2 bytes once, then 6 bytes and the name
    // for each file. The 30 history names have 15 characters and the 370 design names 21, so it
    // comes to 2 + 30 * 21 + 370 * 27 = 10622.
    std::uint64_t overhead = 2;
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) {
      names.push_back(i < 30 ? fmt::format("history/{:02}.json", i) : fmt::format("designs/{:03}-tank.json", i));
      overhead += 2 + names.back().size() + 4;
    }
    fs::create_directories(f / "designs");
    const std::uint64_t content = 26214400 - overhead;
    for (int i = 0; i < 400; ++i) {
      // The division leaves a remainder, which the first file takes so that the total stays exact:
      // 26203778 bytes give 65509 to each file and 178 more to file 0.
      const std::uint64_t size = content / 400 + (i == 0 ? content % 400 : 0);
      // The file's index is the seed, so contents differ between files but repeat from run to run.
      std::ofstream(f / names[i], std::ios::binary) << text_of(size, i);
    }
    return f;
  }();
  return folder;
}

const ru::PackedReport& packed() {
  static const ru::PackedReport p = *ru::pack_folder(big_report());
  return p;
}

void BM_PackFolder(benchmark::State& state) {
  // Writes the report's files before the clock starts; the calls inside the loop then just return
  // the folder.
  big_report();
  std::size_t block = 0;
  for (auto _ : state) {
    auto p = ru::pack_folder(big_report());
    block = p->block.size();
    benchmark::DoNotOptimize(p->block.data());
  }
  // The rate counts unpacked bytes, so it does not move with how well the text compresses.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 26214400));
  state.counters["packed_bytes"] = static_cast<double>(block);
}
BENCHMARK(BM_PackFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0);

net::ReceiverConfig bench_config(const fs::path& dir) {
  net::ReceiverConfig c;
  // Port 0 lets the system pick a free port; the sender reads the real one from the receiver's
  // addr.
  c.bind = "127.0.0.1:0";
  c.dir = dir;
  // A run sends many reports from one address in a short time, so the hourly allowance is set far
  // above what it can reach.
  c.per_hour = 1000000;
  return c;
}

// Empties the folder but keeps the folder itself, because the receiver goes on storing into it.
void clear(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
}

// Packed, sent over loopback, unpacked and stored: what a player's upload costs end to end.
void BM_PackSendStore(benchmark::State& state) {
  const fs::path store = scratch().path / "store-send";
  auto receiver = ru::spawn_receiver(bench_config(store));
  const std::string address = fmt::format("127.0.0.1:{}", receiver->addr.port());
  big_report();
  for (auto _ : state) {
    auto p = ru::pack_folder(big_report());
    auto sent = ru::send_packed(address, "", *p, std::chrono::seconds(5), std::chrono::seconds(20));
    if (!sent) state.SkipWithError(sent.error().c_str());
    // Emptying the store is not part of an upload's cost, and without it the store would grow with
    // each iteration.
    state.PauseTiming();
    clear(store);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 26214400));
}
BENCHMARK(BM_PackSendStore)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_ReceiveStore(benchmark::State& state) {
  const fs::path store = scratch().path / "store-receive";
  ru::Shared shared;
  shared.config = bench_config(store);
  // The lock is held for this one statement and released before receive is handed the same shared
  // object.
  if (auto s = shared.state.lock()) **s = *ru::open_dir(store);
  net::Bytes bytes = ru::header("0.4.0", "", packed().block.size(), packed().unpacked_len);
  bytes.insert(bytes.end(), packed().block.begin(), packed().block.end());
  for (auto _ : state) {
    // A new connection for each iteration, so that reading starts again at the header.
    ru::MemoryConnection conn(bytes);
    const ru::Outcome out = ru::receive(shared, conn, {"127.0.0.1", "127.0.0.1"}, ru::Clock::now() + std::chrono::hours(1));
    if (!std::holds_alternative<ru::Outcome::Served>(out.value))
      state.SkipWithError(std::get<ru::Outcome::Refusal>(out.value).reason.c_str());
    state.PauseTiming();
    clear(store);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * packed().unpacked_len));
}
BENCHMARK(BM_ReceiveStore)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_SafePath10000(benchmark::State& state) {
  std::vector<std::string> paths;
  sim::SplitMix64 rng{5};
  static const char* parts[] = {"history", "00.json", "designs", "01-tank.json", "..", "CON.txt", "a b", "café",
                                ".hidden", "log.txt", "replay.tvr", "deep"};
  for (int i = 0; i < 10000; ++i) {
    std::string p;
    const int n = 1 + static_cast<int>(rng.next() % 4);
    for (int k = 0; k < n; ++k) {
      // About one separator in five is a backslash, so both kinds of path reach safe_path.
      if (k) p += rng.next() % 5 ? '/' : '\\';
      p += parts[rng.next() % 12];
    }
    paths.push_back(p);
  }
  for (auto _ : state) {
    std::size_t components = 0;
    for (const std::string& p : paths)
      if (auto c = ru::safe_path(p)) components += c->size();
    benchmark::DoNotOptimize(components);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * paths.size()));
}
BENCHMARK(BM_SafePath10000);

}  // namespace
