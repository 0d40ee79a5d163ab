// Admitting the slowest designs known (tests/data/slow_designs): each
// design's text through `check_design` whole, as the match server's reader
// thread takes a design a peer submits (reading, the server's materials, the
// compile with every check, the price), and then the crew and automation
// layouts a client builds for a vehicle it is sent. One benchmark per file,
// named after it: BM_AdmitSlowDesign/<file> and BM_AdmitSlowDesignAndLayOut/<file>.
// Each iteration admits afresh (the layouts are kept per vehicle, and each
// iteration's vehicle is new).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "net/admission/admission.hpp"
#include "sim/automation/build.hpp"
#include "sim/crew/layout.hpp"

namespace {

std::vector<std::pair<std::string, std::string>> slow_designs() {
  std::vector<std::pair<std::string, std::string>> out;
  const std::filesystem::path folder = std::filesystem::path(TAVROSEL_SOURCE_DIR) / "tests/data/slow_designs";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    out.emplace_back(entry.path().stem().string(), text.str());
  }
  std::sort(out.begin(), out.end());
  return out;
}

void check(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto accepted = net::check_design(text);
    benchmark::DoNotOptimize(accepted);
  }
  state.counters["KB"] = static_cast<double>(text.size()) / 1024.0;
}

// A refused design goes no further.
void check_and_lay_out(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto accepted = net::check_design(text);
    if (accepted) {
      benchmark::DoNotOptimize(sim::crew::layout(accepted->vehicle).stations.size());
      benchmark::DoNotOptimize(sim::automation::layout(accepted->vehicle).chains.size());
    }
    benchmark::DoNotOptimize(accepted);
  }
}

const bool registered = [] {
  for (const auto& [name, text] : slow_designs()) {
    benchmark::RegisterBenchmark(("BM_AdmitSlowDesign/" + name).c_str(),
                                 [text](benchmark::State& s) { check(s, text); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_AdmitSlowDesignAndLayOut/" + name).c_str(),
                                 [text](benchmark::State& s) { check_and_lay_out(s, text); })
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
