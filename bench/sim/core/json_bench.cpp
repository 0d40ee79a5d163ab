// Reading and writing a large document through the field descriptions, and
// the checksum walk over the same records beside a plain FNV-1a loop over the
// bytes it feeds. RapidJSON (its full-precision DOM parse and its compact
// writer) and simdjson's DOM parse run on the same texts in the same process,
// so the figures compare on one machine and one core. Two documents: one of
// poses (mostly full-precision doubles) and one of short strings, the latter
// also laid out as other writers lay text out (a space after each comma and
// colon).
#include <fmt/format.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <bit>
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
// figure least disturbed by other work, and the one docs/benchmarks.md quotes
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

// One document read whole, by each reader: records or a tree through the
// field descriptions, RapidJSON's full-precision DOM parse, simdjson's DOM.
template <class T>
void read_text(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto back = sim::json::from_str<T>(text);
    if (!back) state.SkipWithError(back.error().c_str());
    benchmark::DoNotOptimize(back);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void rapidjson_parse(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    if (d.HasParseError()) state.SkipWithError("rapidjson refused the text");
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

#ifdef TAVROSEL_HAVE_SIMDJSON
void simdjson_parse(benchmark::State& state, const std::string& text) {
  const simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element e;
    if (parser.parse(padded).get(e)) state.SkipWithError("simdjson refused the text");
    benchmark::DoNotOptimize(e);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
#endif

void BM_JsonRead(benchmark::State& state) { read_text<std::vector<Track>>(state, text()); }
BENCHMARK(BM_JsonRead)->ComputeStatistics("min", best);

void BM_JsonReadValueTree(benchmark::State& state) { read_text<sim::json::Value>(state, text()); }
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

void BM_RapidJsonParseFullPrecision(benchmark::State& state) { rapidjson_parse(state, text()); }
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
void BM_SimdjsonParse(benchmark::State& state) { simdjson_parse(state, text()); }
BENCHMARK(BM_SimdjsonParse)->ComputeStatistics("min", best);
#endif

// ---------------------------------------------------------------------------
// A document of short strings, as world states, lobby messages and design
// files are: 20,000 entries, each with two short strings (some holding an
// escaped quote or a tab, a few with letters beyond ASCII), three
// full-precision doubles, a short decimal, an unsigned integer, a bool and a
// list of zero to three short strings.

struct Entry {
  std::string id;
  std::string name;
  double x = 0.0, y = 0.0, z = 0.0;
  double price = 0.0;
  std::uint32_t count = 0;
  bool active = false;
  std::vector<std::string> tags;
  static constexpr std::string_view type_name = "Entry";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("id", &Entry::id), J::field("name", &Entry::name), J::field("x", &Entry::x),
                   J::field("y", &Entry::y), J::field("z", &Entry::z), J::field("price", &Entry::price),
                   J::field("count", &Entry::count), J::field("active", &Entry::active),
                   J::field("tags", &Entry::tags));
  }
};

std::vector<Entry> string_document() {
  static constexpr std::string_view words[] = {"alder", "birch", "cedar", "dune",  "ember", "fjord",
                                               "grove", "heath", "iris",  "juniper", "kestrel", "larch",
                                               "marsh", "north", "oak",   "pine"};
  static constexpr std::string_view foreign[] = {"Łódź", "Ærø", "Müller", "Škoda", "Ørsted"};
  std::vector<Entry> entries;
  std::uint64_t x = 7;
  auto draw = [&] {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    return x >> 11;
  };
  auto coordinate = [&] { return static_cast<double>(draw()) * 0x1.0p-53 * 2000.0 - 1000.0; };
  for (int i = 0; i < 20000; ++i) {
    Entry e;
    e.id = fmt::format("e{}", 100000 + i);
    e.name = std::string(words[draw() % 16]) + " " + std::string(words[draw() % 16]);
    if (i % 7 == 0) e.name += " \"" + std::to_string(i % 100) + "\"";
    if (i % 11 == 0) e.name += "\tB";
    if (i % 50 == 0) e.name = std::string(foreign[draw() % 5]) + " " + e.name;
    e.x = coordinate();
    e.y = coordinate();
    e.z = coordinate();
    e.price = static_cast<double>(draw() % 100000) / 100.0;
    e.count = static_cast<std::uint32_t>(draw() % 100000);
    e.active = draw() % 2 == 0;
    for (std::uint64_t k = 0, n = draw() % 4; k < n; ++k) e.tags.emplace_back(words[draw() % 16]);
    entries.push_back(std::move(e));
  }
  return entries;
}

const std::vector<Entry>& strings_doc() {
  static const std::vector<Entry> d = string_document();
  return d;
}

const std::string& strings_text() {
  static const std::string t = sim::json::to_string(strings_doc());
  return t;
}

// The same document as other writers lay it out: a space after each comma
// and colon between values, as Python's json module writes by default.
std::string spaced(std::string_view compact) {
  std::string out;
  out.reserve(compact.size() + compact.size() / 8);
  bool in_string = false;
  for (std::size_t i = 0; i < compact.size(); ++i) {
    const char c = compact[i];
    out += c;
    if (in_string) {
      if (c == '\\') out += compact[++i];
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == ',' || c == ':') {
      out += ' ';
    }
  }
  return out;
}

const std::string& spaced_text() {
  static const std::string t = spaced(strings_text());
  return t;
}

void BM_StringsSpacedRead(benchmark::State& state) { read_text<std::vector<Entry>>(state, spaced_text()); }
BENCHMARK(BM_StringsSpacedRead)->ComputeStatistics("min", best);

void BM_StringsSpacedReadValueTree(benchmark::State& state) { read_text<sim::json::Value>(state, spaced_text()); }
BENCHMARK(BM_StringsSpacedReadValueTree)->ComputeStatistics("min", best);

void BM_StringsSpacedRapidJsonParseFullPrecision(benchmark::State& state) { rapidjson_parse(state, spaced_text()); }
BENCHMARK(BM_StringsSpacedRapidJsonParseFullPrecision)->ComputeStatistics("min", best);

void BM_StringsRead(benchmark::State& state) { read_text<std::vector<Entry>>(state, strings_text()); }
BENCHMARK(BM_StringsRead)->ComputeStatistics("min", best);

void BM_StringsReadValueTree(benchmark::State& state) { read_text<sim::json::Value>(state, strings_text()); }
BENCHMARK(BM_StringsReadValueTree)->ComputeStatistics("min", best);

void BM_StringsRapidJsonParseFullPrecision(benchmark::State& state) { rapidjson_parse(state, strings_text()); }
BENCHMARK(BM_StringsRapidJsonParseFullPrecision)->ComputeStatistics("min", best);

#ifdef TAVROSEL_HAVE_SIMDJSON
void BM_StringsSimdjsonParse(benchmark::State& state) { simdjson_parse(state, strings_text()); }
BENCHMARK(BM_StringsSimdjsonParse)->ComputeStatistics("min", best);
#endif

// The bytes the checksum walk feeds for the document, as it feeds them: a
// tag before each value, eight bytes per number and per end-mark count.
std::vector<std::uint8_t> fed_bytes(const std::vector<Track>& doc) {
  std::vector<std::uint8_t> b;
  const auto u64 = [&](std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const auto f64 = [&](double v) {
    b.push_back(0x04);
    u64(std::bit_cast<std::uint64_t>(v));
  };
  const auto end = [&](std::uint64_t count) {
    b.push_back(0xff);
    u64(count);
  };
  const auto vec2 = [&](const sim::Vec2& v) {
    b.push_back(0x15);
    f64(v.x);
    f64(v.y);
    end(2);
  };
  b.push_back(0x10);
  for (const Track& t : doc) {
    b.push_back(0x15);
    b.push_back(0x07);
    u64(t.name.size());
    b.insert(b.end(), t.name.begin(), t.name.end());
    b.push_back(0x03);
    u64(t.team);
    b.push_back(0x10);
    for (const sim::Pose& p : t.poses) {
      b.push_back(0x15);
      vec2(p.pos);
      f64(p.angle);
      end(2);
    }
    end(t.poses.size());
    if (t.aim) {
      b.push_back(0x0a);
      vec2(*t.aim);
    } else {
      b.push_back(0x09);
    }
    if (!t.marks.empty()) {
      b.push_back(0x10);
      for (double m : t.marks) f64(m);
      end(t.marks.size());
    }
    end(t.marks.empty() ? 4 : 5);
  }
  end(doc.size());
  return b;
}

void BM_Checksum(benchmark::State& state) {
  const std::size_t bytes = fed_bytes(doc()).size();
  for (auto _ : state) benchmark::DoNotOptimize(sim::checksum::hash_of(doc()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Checksum)->ComputeStatistics("min", best);

// What the walk is measured against: a plain FNV-1a loop over exactly the
// bytes it feeds.
void BM_ChecksumPlainLoop(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = fed_bytes(doc());
  std::uint64_t h = 0;
  for (auto _ : state) {
    h = sim::checksum::Hasher::offset_basis;
    for (std::uint8_t b : bytes) h = (h ^ b) * sim::checksum::Hasher::prime;
    benchmark::DoNotOptimize(h);
  }
  if (h != sim::checksum::hash_of(doc())) state.SkipWithError("the bytes are not the ones the walk feeds");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ChecksumPlainLoop)->ComputeStatistics("min", best);

}  // namespace
