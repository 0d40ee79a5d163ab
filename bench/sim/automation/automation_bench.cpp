// The automation layout build: the rail-fed casemate, and a stress variant of
// it with six arms, three rails of six stops, a full-circle mount and four
// doors over the machinery. The crew layout is built once beforehand (it is
// cached per vehicle and measured by its own benchmark).

#include <benchmark/benchmark.h>

#include "sim/automation/build.hpp"
#include "sim/crew/layout.hpp"
#include "sim/design/design.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/door.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {
namespace {

Vehicle stressed() {
  Vehicle v = samples::rail_casemate().compile_vehicle();
  const std::vector<LoaderArm> arms = v.arms;
  const CompiledRail rail = v.rails.front();
  for (int k = 1; v.arms.size() < 6; ++k)
    for (LoaderArm a : arms) {
      if (v.arms.size() >= 6) break;
      a.name += std::to_string(k);
      a.pos = a.pos + Vec2{0.0, 0.15 * k};
      v.arms.push_back(a);
    }
  v.rails.clear();
  for (int k = 0; k < 3; ++k) {
    Rail r = rail.rail;
    r.name += std::to_string(k);
    for (Vec2& p : r.points) p = p + Vec2{0.0, 0.15 * k};
    r.stops.clear();
    for (int s = 1; s <= 4; ++s) r.stops.push_back(rail.length * s / 5.0);
    v.rails.push_back(CompiledRail::of(r));
  }
  for (CompiledMount& m : v.mounts) m.traverse.full_circle = true;
  for (int k = 0; k < 4; ++k) {
    CompiledDoor d;
    const Vec2 c = v.arms[static_cast<std::size_t>(k)].pos + Vec2{0.3, 0.0};
    d.quad = {c + Vec2{-0.05, -0.2}, c + Vec2{0.05, -0.2}, c + Vec2{0.05, 0.2}, c + Vec2{-0.05, 0.2}};
    d.travel_time = 1.0;
    v.doors.push_back(d);
  }
  return v;
}

void run(benchmark::State& state, const Vehicle& v) {
  (void)crew::layout(v);
  for (auto _ : state) {
    AutomationLayout l = automation::build(v);
    benchmark::DoNotOptimize(l);
  }
}

void BM_LayoutRailCasemate(benchmark::State& state) {
  const Vehicle v = samples::rail_casemate().compile_vehicle();
  run(state, v);
}
BENCHMARK(BM_LayoutRailCasemate)->Unit(benchmark::kMillisecond);

void BM_LayoutStress(benchmark::State& state) {
  const Vehicle v = stressed();
  run(state, v);
}
BENCHMARK(BM_LayoutStress)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sim
