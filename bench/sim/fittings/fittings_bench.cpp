// The running gear's load sharing, which the world step runs for every unit
// every tick, and the door update, the first step of every unit's advance.

#include <benchmark/benchmark.h>

#include "sim/core/rng.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/vehicle/running.hpp"

namespace {

// A wheeled vehicle of `axles` axles, two wheels each, with two tracks, its
// centre of mass ahead of the middle so that the rear wheels lift off.
sim::Vehicle many_contacts(int axles) {
  sim::Vehicle v;
  for (int i = 0; i < axles; ++i) {
    sim::Wheel w;
    w.pos = {3.0 - 0.5 * i, 1.2};
    w.diameter = 0.9;
    w.width = 0.3;
    v.wheels.push_back(w);
    w.pos.y = -1.2;
    v.wheels.push_back(w);
  }
  v.tracks = {sim::Track{{-2, 0.6}, {2, 0.6}, 0.4}, sim::Track{{-2, -0.6}, {2, -0.6}, 0.4}};
  return v;
}

void running_loads(benchmark::State& state) {
  const sim::Vehicle v = many_contacts(static_cast<int>(state.range(0)));
  const sim::MassRecord mass{{2.5, 0.3}, 20000.0, 0.0};
  std::vector<double> stiffness(v.wheels.size(), 1.0);
  stiffness[0] = 0.3;  // one flat tyre
  for (auto _ : state) benchmark::DoNotOptimize(sim::running::running_loads(v, mass, stiffness));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.wheels.size() + 10));
  state.SetLabel(std::to_string(v.wheels.size() + 10) + " contacts");
}
BENCHMARK(running_loads)->Arg(2)->Arg(8)->Arg(32);

void door_update(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<sim::CompiledDoor> doors(n);
  sim::SplitMix64 rng(1);
  for (std::size_t i = 0; i < n; ++i) {
    doors[i].travel_time = 0.5 + 4.0 * rng.unit();
    doors[i].mode = i % 5 == 0 ? sim::DoorMode::KeepOpen : sim::DoorMode::Auto;
  }
  std::vector<sim::DoorState> states;
  sim::door::update(states, doors);
  std::uint64_t tick = 0;
  for (auto _ : state) {
    // A few crew members and an arm ask for doors along their way each tick.
    for (std::size_t k = 0; k < 4; ++k) {
      const std::size_t i = (tick * 7 + k * 13) % n;
      states[i].want(sim::DoorUser{sim::DoorUser::Crew{static_cast<std::uint32_t>(k)}});
    }
    states[tick % n].want(sim::DoorUser{sim::DoorUser::Arm{0}});
    sim::door::update(states, doors);
    ++tick;
    benchmark::DoNotOptimize(states.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
BENCHMARK(door_update)->Arg(8)->Arg(64)->Arg(512);

}  // namespace
