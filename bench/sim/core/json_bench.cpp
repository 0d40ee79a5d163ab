// Reading and writing a large document through the field descriptions, and
// the checksum walk over the same records. RapidJSON (its full-precision DOM
// parse and its compact writer) and simdjson's DOM parse run on the same text
// in the same process, so the figures compare on one machine and one core.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#ifdef TAVROSEL_HAVE_SIMDJSON
#include <simdjson.h>
#endif

#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"
#include "sim/geom/geom.hpp"

namespace {

// The machine these run on is shared: the best of the repetitions is the
// figure least disturbed by other work, and the one the README quotes
// (--benchmark_repetitions=9 --benchmark_enable_random_interleaving=true).
double best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Freed memory stays mapped between runs. Fresh pages are very costly on
// the virtual machines these run on, and a reader that hands its memory
// back after each document (RapidJSON's pool does) would otherwise be timed
// on page faults rather than on reading.
const bool heap_kept = [] {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  return true;
}();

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

// 2000 records of 20 poses each: about 3.5 MB of compact text, mostly
// full-precision doubles, as world states are.
std::vector<Track> document() {
  std::vector<Track> tracks;
  std::uint64_t x = 42;
  auto next = [&] {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(x >> 11) * 0x1.0p-53 * 2000.0 - 1000.0;
  };
  for (int i = 0; i < 2000; ++i) {
    Track t;
    t.name = "unit " + std::to_string(i);
    t.team = static_cast<std::uint32_t>(i % 3);
    for (int k = 0; k < 20; ++k) t.poses.push_back({{next(), next()}, next()});
    if (i % 2) t.aim = sim::Vec2{next(), next()};
    for (int k = 0; k < i % 5; ++k) t.marks.push_back(next());
    tracks.push_back(std::move(t));
  }
  return tracks;
}

const std::vector<Track>& doc() {
  static const std::vector<Track> d = document();
  return d;
}

const std::string& text() {
  static const std::string t = sim::json::to_string(doc());
  return t;
}

void BM_JsonWrite(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = sim::json::to_string(doc());
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_JsonWrite)->ComputeStatistics("min", best);

void BM_JsonWritePretty(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = sim::json::to_string_pretty(doc(), "  ");
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_JsonWritePretty)->ComputeStatistics("min", best);

void BM_JsonRead(benchmark::State& state) {
  for (auto _ : state) {
    auto back = sim::json::from_str<std::vector<Track>>(text());
    if (!back) state.SkipWithError(back.error().c_str());
    benchmark::DoNotOptimize(back);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_JsonRead)->ComputeStatistics("min", best);

void BM_JsonReadValueTree(benchmark::State& state) {
  for (auto _ : state) {
    auto v = sim::json::from_str<sim::json::Value>(text());
    if (!v) state.SkipWithError(v.error().c_str());
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_JsonReadValueTree)->ComputeStatistics("min", best);

// Records from a tree already in memory; the figure is in bytes of the text
// the tree stands for.
void BM_JsonFromValueTree(benchmark::State& state) {
  const sim::json::Value tree = sim::json::to_value(doc());
  for (auto _ : state) {
    auto back = sim::json::from_value<std::vector<Track>>(tree);
    if (!back) state.SkipWithError(back.error().c_str());
    benchmark::DoNotOptimize(back);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_JsonFromValueTree)->ComputeStatistics("min", best);

void BM_RapidJsonParseFullPrecision(benchmark::State& state) {
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseFullPrecisionFlag>(text().data(), text().size());
    if (d.HasParseError()) state.SkipWithError("rapidjson refused the text");
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_RapidJsonParseFullPrecision)->ComputeStatistics("min", best);

// The same records handed to RapidJSON's compact writer member by member,
// as a hand-written writer would.
void BM_RapidJsonWrite(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartArray();
    for (const Track& t : doc()) {
      w.StartObject();
      w.Key("name");
      w.String(t.name.data(), static_cast<rapidjson::SizeType>(t.name.size()));
      w.Key("team");
      w.Uint(t.team);
      w.Key("poses");
      w.StartArray();
      for (const sim::Pose& p : t.poses) {
        w.StartObject();
        w.Key("pos");
        w.StartObject();
        w.Key("x");
        w.Double(p.pos.x);
        w.Key("y");
        w.Double(p.pos.y);
        w.EndObject();
        w.Key("angle");
        w.Double(p.angle);
        w.EndObject();
      }
      w.EndArray();
      w.Key("aim");
      if (t.aim) {
        w.StartObject();
        w.Key("x");
        w.Double(t.aim->x);
        w.Key("y");
        w.Double(t.aim->y);
        w.EndObject();
      } else {
        w.Null();
      }
      if (!t.marks.empty()) {
        w.Key("marks");
        w.StartArray();
        for (double m : t.marks) w.Double(m);
        w.EndArray();
      }
      w.EndObject();
    }
    w.EndArray();
    bytes = buffer.GetSize();
    benchmark::DoNotOptimize(buffer.GetString());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_RapidJsonWrite)->ComputeStatistics("min", best);

#ifdef TAVROSEL_HAVE_SIMDJSON
void BM_SimdjsonParse(benchmark::State& state) {
  const simdjson::padded_string padded(text());
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element e;
    if (parser.parse(padded).get(e)) state.SkipWithError("simdjson refused the text");
    benchmark::DoNotOptimize(e);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_SimdjsonParse)->ComputeStatistics("min", best);
#endif

// The bytes the checksum walk feeds for the document: a tag before each
// value, 8 bytes per number and per end-mark count.
std::size_t fed_bytes(const std::vector<Track>& doc) {
  std::size_t n = 1 + 9;  // the outer list and its end mark
  for (const Track& t : doc) {
    n += 1 + 9;                             // record and end mark
    n += 1 + 8 + t.name.size();             // name
    n += 9;                                 // team
    n += 1 + t.poses.size() * 47 + 9;       // poses
    n += t.aim ? 1 + 28 : 1;                // aim
    if (!t.marks.empty()) n += 1 + 9 * t.marks.size() + 9;
  }
  return n;
}

void BM_Checksum(benchmark::State& state) {
  const std::size_t bytes = fed_bytes(doc());
  for (auto _ : state) benchmark::DoNotOptimize(sim::checksum::hash_of(doc()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Checksum)->ComputeStatistics("min", best);

}  // namespace
