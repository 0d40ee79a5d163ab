// The floors and the joint of a stock vehicle whose crewed turrets slew, as
// the crew tick makes them each step: the floors of the new angles made from
// the last step's, then the joint kept or built anew. The roster's crewed
// turrets (the multi-turret tank's, the heavy tank's and the three of the
// tavrosel) carry long barrels, so their masks reach over most of the hull.
// Every crewed turret turns to and fro across 1.2 rad at 0.6 rad/s.

#include <benchmark/benchmark.h>

#include <cmath>

#include "sim/crew/layout.hpp"
#include "sim/nav/floors.hpp"
#include "sim/nav/joint.hpp"
#include "sim/roster/designs.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/unit/unit.hpp"

namespace sim {
namespace {

const Vehicle& stock(StockDesign d) {
  static const Vehicle multi = roster::blueprint(StockDesign::MultiTurret).compile_vehicle();
  static const Vehicle heavy = roster::blueprint(StockDesign::HeavyTank).compile_vehicle();
  static const Vehicle tavrosel = roster::blueprint(StockDesign::Tavrosel).compile_vehicle();
  return d == StockDesign::MultiTurret ? multi : d == StockDesign::HeavyTank ? heavy : tavrosel;
}

void turning(benchmark::State& state, StockDesign design) {
  const Vehicle& v = stock(design);
  const CrewLayout& layout = crew::layout(v);
  Unit u("bench", 0, Brain{Brain::Player{}}, v, Pose{});
  long step = 0;
  std::size_t steps = 0, whole = 0, joints = 0;
  const auto tick = [&] {
    const double t = static_cast<double>(step++) / 60.0;
    const double phase = std::fmod(t, 4.0);
    const double angle = phase < 2.0 ? -0.6 + 0.6 * phase : 0.6 - 0.6 * (phase - 2.0);
    for (std::size_t m = 0; m < u.mounts.size(); ++m) u.mounts[m].angle = v.mounts[m].traverse.centre + angle;
    // What the crew tick does first each step: its own entries follow the angles.
    const auto key = u.floor_key(layout);
    std::shared_ptr<const Floors> fresh = u.floors_now(layout);
    if (fresh->masking && fresh->masking->floor && !fresh->masking->renumbered) ++whole;
    u.crew_nav.hull = std::pair{key, fresh->hull};
    u.crew_nav.floors = std::pair{key, std::move(fresh)};
    const std::shared_ptr<const Joint> last = u.crew_nav.joint ? u.crew_nav.joint->second : nullptr;
    std::shared_ptr<const Joint> joint = u.joint_now(layout);
    if (last && joint && !(joint->reach == last->reach && joint->joins == last->joins)) ++joints;
    u.crew_nav.joint = std::pair{u.joint_key(layout), std::move(joint)};
    ++steps;
  };
  for (int i = 0; i < 60; ++i) tick();
  for (auto _ : state) tick();
  state.counters["cells"] = static_cast<double>(layout.hull.size());
  // Steps whose hull pieces were numbered whole, and whose joint reached or
  // joined otherwise than the step before.
  state.counters["whole"] = static_cast<double>(whole) / static_cast<double>(steps);
  state.counters["new_joint"] = static_cast<double>(joints) / static_cast<double>(steps);
}

void BM_TurningFloorsMultiTurret(benchmark::State& s) { turning(s, StockDesign::MultiTurret); }
void BM_TurningFloorsHeavyTank(benchmark::State& s) { turning(s, StockDesign::HeavyTank); }
void BM_TurningFloorsTavrosel(benchmark::State& s) { turning(s, StockDesign::Tavrosel); }

BENCHMARK(BM_TurningFloorsMultiTurret)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurningFloorsHeavyTank)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurningFloorsTavrosel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sim
