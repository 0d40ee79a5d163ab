// Reading and writing a large document through the field descriptions, and
// the checksum walk over the same records.
#include <benchmark/benchmark.h>

#include "sim/checksum.hpp"
#include "sim/geom.hpp"
#include "sim/json.hpp"

namespace {

// Times five benchmarks over one generated list of 2000 tracks: writing it to JSON text, reading
// the text into records or into a generic value tree, turning such a tree into records, and
// hashing the records. Each benchmark builds its own copy before its timed loop, and the fixed
// seed makes the copies equal. The first four report throughput against the size of the JSON text,
// so their rates compare directly; the checksum uses a byte count worked out by hand.
struct Track {
  std::string name;
  std::uint32_t team = 0;
  std::vector<sim::Pose> poses;
  std::optional<sim::Vec2> aim;
  std::vector<double> marks;
  static constexpr std::string_view type_name = "Track";
  static constexpr auto fields() {
    return std::tuple{sim::json::field("name", &Track::name), sim::json::field("team", &Track::team),
                      sim::json::field("poses", &Track::poses), sim::json::field("aim", &Track::aim),
                      sim::json::field("marks", &Track::marks).omit_empty()};
  }
};

std::vector<Track> document() {
  std::vector<Track> tracks;
  std::uint64_t x = 42;
  auto next = [&] {
    // Unsigned overflow wraps, which this generator relies on. The shift keeps the top 53 bits, as
    // many as a double holds exactly, so the scaled result lies from -1000 up to but not including
    // 1000.
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(x >> 11) * 0x1.0p-53 * 2000.0 - 1000.0;
  };
  for (int i = 0; i < 2000; ++i) {
    Track t;
    t.name = "unit " + std::to_string(i);
    t.team = static_cast<std::uint32_t>(i % 3);
    for (int k = 0; k < 20; ++k) t.poses.push_back({{next(), next()}, next()});
    // Odd tracks alone draw an aim, so both states of the optional are covered; track 0 has
    // neither aim nor marks, track 3 has an aim and three marks.
    if (i % 2) t.aim = sim::Vec2{next(), next()};
    for (int k = 0; k < i % 5; ++k) t.marks.push_back(next());
    tracks.push_back(std::move(t));
  }
  return tracks;
}

void BM_JsonWrite(benchmark::State& state) {
  const auto doc = document();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = sim::json::to_string(doc);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_JsonWrite);

void BM_JsonRead(benchmark::State& state) {
  const std::string text = sim::json::to_string(document());
  for (auto _ : state) {
    auto back = sim::json::from_str<std::vector<Track>>(text);
    benchmark::DoNotOptimize(back);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonRead);

void BM_JsonReadValueTree(benchmark::State& state) {
  const std::string text = sim::json::to_string(document());
  for (auto _ : state) {
    auto v = sim::json::from_str<sim::json::Value>(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonReadValueTree);

void BM_JsonFromValueTree(benchmark::State& state) {
  const auto doc = document();
  // Needed only for its length, the byte count of the rate; the loop never parses it.
  const std::string text = sim::json::to_string(doc);
  const sim::json::Value tree = sim::json::to_value(doc);
  for (auto _ : state) {
    auto back = sim::json::from_value<std::vector<Track>>(tree);
    benchmark::DoNotOptimize(back);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonFromValueTree);

// The bytes the checksum walk feeds for the document: a tag before each
// value, 8 bytes per number and per end-mark count.
std::size_t fed_bytes(const std::vector<Track>& doc) {
  std::size_t n = 1 + 9;  // the outer list and its end mark
  for (const Track& t : doc) {
    n += 1 + 9;                             // record and end mark
    n += 1 + 8 + t.name.size();             // name
    n += 9;                                 // team
    // A pose is 47 bytes: 10 for its own tag and end mark, 28 for the position (10 plus two
    // numbers of 9) and 9 for the angle.
    n += 1 + t.poses.size() * 47 + 9;       // poses
    n += t.aim ? 1 + 28 : 1;                // aim
    // Empty marks feed nothing, not even a tag, in line with omit_empty in the field list.
    if (!t.marks.empty()) n += 1 + 9 * t.marks.size() + 9;
  }
  return n;
}

void BM_Checksum(benchmark::State& state) {
  const auto doc = document();
  const std::size_t bytes = fed_bytes(doc);
  for (auto _ : state) benchmark::DoNotOptimize(sim::checksum::hash_of(doc));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Checksum);

}  // namespace
