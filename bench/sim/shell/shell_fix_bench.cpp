// The shell rules and the repair loop: the rules run on every edit of a shell
// or a vehicle design, and the loop behind every "fix everything" command.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "sim/shell/shell_fix.hpp"
#include "sim/shell/shell_model.hpp"

namespace {

using sim::Batch;
using sim::Body;
using sim::Gun;
using sim::ShellDesign;
namespace shell_fix = sim::shell_fix;

ShellDesign carrier(const char* name, double caliber, std::vector<Batch> batches) {
  ShellDesign s;
  s.name = name;
  s.caliber = caliber;
  s.length_calibres = 5.0;
  s.nose = sim::Nose::Blunt;
  s.wall = 0.06 * caliber;
  s.body = Body{Body::Carrier{std::move(batches)}};
  s.fuse = sim::Fuse{sim::Fuse::Impact{}};
  return s;
}

Batch batch(ShellDesign shell, std::uint32_t count, double throw_speed) {
  return Batch{count, std::move(shell), 60.0, 0.0, false, false, throw_speed};
}

// A valid carrier three levels deep, two batches at each level, the
// AP-cluster's bomblets at the bottom.
ShellDesign three_levels() {
  const ShellDesign cluster = *sim::shell_model::stock_round("75 mm AP-cluster");
  ShellDesign bomblet = std::get<Body::Carrier>(cluster.body.value).batches[0].shell;
  bomblet.caliber = 0.012;
  ShellDesign small = carrier("small", 0.04, {batch(bomblet, 2, 60.0), batch(bomblet, 1, 40.0)});
  ShellDesign middle = carrier("middle", 0.1, {batch(small, 2, 60.0), batch(small, 1, 40.0)});
  ShellDesign top = carrier("top", 0.3, {batch(middle, 2, 80.0), batch(middle, 1, 50.0)});
  top.charge_calibres = 3.0;
  return top;
}

// The repair loop's hardest case among those it can meet: six levels of
// carriers, every number of the round wrong, every payload too big, so that
// every pass searches counts and speeds before the nesting is cut.
ShellDesign hostile() {
  ShellDesign inner = *sim::shell_model::stock_round("7.92 mm ball");
  inner.charge_calibres = 2.0;
  for (int level = 5; level >= 0; --level) {
    const double d = 0.8 * std::pow(0.5, level);
    ShellDesign c = carrier("level", d, {batch(inner, 5000, 4000.0), batch(inner, 0, NAN)});
    c.wall = NAN;
    c.charge_calibres = level == 0 ? 40.0 : 1.0;
    c.fuse = sim::Fuse{sim::Fuse::Timed{-1.0, true, NAN}};
    inner = std::move(c);
  }
  return inner;
}

void find_all_stock_rounds(benchmark::State& state) {
  const auto rounds = sim::shell_model::stock_rounds();
  std::vector<std::vector<Gun>> guns;
  for (const ShellDesign& s : rounds) guns.push_back({Gun::standard(s.caliber)});
  for (auto _ : state) {
    for (std::size_t i = 0; i < rounds.size(); ++i) benchmark::DoNotOptimize(rounds[i].find_all(guns[i]));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rounds.size()));
}
BENCHMARK(find_all_stock_rounds);

void find_all_three_levels(benchmark::State& state) {
  const ShellDesign s = three_levels();
  if (!s.is_valid_for({})) state.SkipWithError("the three-level carrier should be valid");
  for (auto _ : state) benchmark::DoNotOptimize(s.find_all({}));
}
BENCHMARK(find_all_three_levels);

void problems_for_hostile(benchmark::State& state) {
  const ShellDesign s = hostile();
  for (auto _ : state) benchmark::DoNotOptimize(s.problems_for({}));
}
BENCHMARK(problems_for_hostile)->Unit(benchmark::kMillisecond);

void fix_all_hostile(benchmark::State& state) {
  const ShellDesign start = hostile();
  std::size_t changes = 0;
  for (auto _ : state) {
    ShellDesign s = start;
    changes = s.fix_all_for({}).changes.size();
    benchmark::DoNotOptimize(s);
  }
  state.counters["changes"] = static_cast<double>(changes);
}
BENCHMARK(fix_all_hostile)->Unit(benchmark::kMillisecond);

}  // namespace
