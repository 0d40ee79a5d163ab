// Building the crew layout of each sample design: as drawn (closed hulls keep
// the hull floor plan) and with a doorway-sized gap cut in the rear wall, so
// that the open plan is built and weighed against it too.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

#include "sim/armour/blueprint.hpp"
#include "sim/crew/layout.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace {

using namespace sim;

const std::function<Blueprint()> makers[] = {samples::light_tank, samples::casemate_tank, samples::rail_casemate,
                                             samples::armoured_car, samples::twin_gun_carrier};

Blueprint with_rear_gap(Blueprint d) {
  double rear = 1e300;
  for (const StructLine& l : d.lines) rear = std::min({rear, l.a.x, l.b.x});
  const std::vector<std::vector<Vec2>> gap = {
      {{rear - 0.1, -0.3}, {rear + 0.15, -0.3}, {rear + 0.15, 0.3}, {rear - 0.1, 0.3}}};
  (void)blueprint::carve(d.lines, d.arcs, d.paints, gap, d.materials);
  return d;
}

void BM_CrewLayoutBuild(benchmark::State& state) {
  Blueprint d = makers[state.range(0)]();
  const bool open = state.range(1) != 0;
  if (open) d = with_rear_gap(std::move(d));
  const Vehicle v = d.compile_vehicle();
  bool was_open = false;
  for (auto _ : state) {
    CrewLayout l = CrewLayout::build(v);
    was_open = l.open;
    benchmark::DoNotOptimize(l);
  }
  state.SetLabel(d.name + (open ? ", rear gap" : "") + (was_open ? " (open plan kept)" : " (hull plan kept)"));
}
BENCHMARK(BM_CrewLayoutBuild)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
