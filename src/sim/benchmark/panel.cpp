/*
 * Builds the stock vehicles and their stands, and fires runs of shots at them. The stands are
 * shared between tasks, so panel_run works on its own copy of the stand's world and the damage of
 * one run never reaches another. Within a run that copy is kept, so damage adds up from shot to
 * shot.
 */
#include "sim/benchmark/panel.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "sim/benchmark/reported_shot.hpp"
#include "sim/design/design.hpp"
#include "sim/roster/designs.hpp"
#include "sim/roster/table.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/world/world.hpp"

namespace sim::benchmark::munition {

namespace {

// The position here becomes the vehicle index in cell_number, so reordering the list changes the
// seeds of the runs as well as the order of the rows.
constexpr std::array<StockDesign, 5> panel_designs{StockDesign::ScoutCar, StockDesign::LightTank,
                                                   StockDesign::CasemateTank, StockDesign::MediumTank,
                                                   StockDesign::HeavyTank};

// 0 counts as 1, more than 32 as 32, and never more than the items.
unsigned building_threads(unsigned threads, std::size_t items) {
  const unsigned t = std::clamp(threads, 1u, 32u);
  return static_cast<unsigned>(std::min<std::size_t>(t, items));
}

std::vector<PanelVehicle> build_panel_vehicles(unsigned threads) {
  return par_map(panel_designs, building_threads(threads, panel_designs.size()), [](StockDesign d) {
    return PanelVehicle{std::string(roster::entry(d).name),
                        std::make_shared<const Vehicle>(roster::blueprint(d).compile_vehicle())};
  });
}

}  // namespace

const std::vector<PanelVehicle>& panel_on(unsigned threads) {
  static const std::vector<PanelVehicle> list = build_panel_vehicles(threads);
  return list;
}

Panel Panel::make(std::span<const PanelVehicle> vehicles, std::uint64_t seed, unsigned threads) {
  Panel p;
  p.stands = par_map(vehicles, building_threads(threads, vehicles.size()), [seed](const PanelVehicle& v) {
    return std::pair<std::string, Stand>(v.name, Stand(*v.vehicle, seed));
  });
  return p;
}

std::uint64_t reload_steps(double seconds) {
  // 2.5 s gives 150 steps.
  const double steps = std::round(seconds / (1.0 / 60.0));
  // Written as a negation so that a value that is not a number also gives 0.
  if (!(steps > 0.0)) return 0;
  // Just under the 64-bit limit of about 1.845e19, beyond which the conversion would be undefined.
  if (steps >= 1.8e19) return ~std::uint64_t{0};
  return static_cast<std::uint64_t>(steps);
}

Cancellable<RunRecord> panel_run(const Stand& stand, const Shell& shell, Vec2 from, Vec2 aim, double scatter,
                                 double reload, std::uint32_t cap, std::uint64_t world_seed, std::uint64_t aim_seed,
                                 const Halt& halt) {
  World world = *stand.world;
  world.seed = world_seed;
  std::uint64_t rng = aim_seed;
  const std::uint64_t between = reload_steps(reload);
  RunRecord run;
  for (std::uint32_t shot = 1; shot <= cap; ++shot) {
    Cancellable<Reported> r = shoot_reported(world, stand.reach, shell, from, aim, scatter, rng, 30.0, halt);
    if (!r) return cancelled;
    ++run.fired;
    const Struck& s = r->struck;
    if (shot == 1) {
      run.first_hit = s.hit;
      run.first_perforated = s.perforated;
      run.first_out = s.out;
    }
    if (s.hit) run.hits.push_back(HitTally{s.destroyed.size(), s.killed, s.fires, s.cook_offs, s.ricochet});
    if (s.out) {
      run.out = true;
      run.shots = shot;
      return run;
    }
    // No reload follows the last shot, as its steps could not change the record. Leaving here also
    // stops the counter from wrapping at the largest cap.
    if (shot == cap) break;
    for (std::uint64_t i = 0; i < between; ++i) {
      if (halt.is_set()) return cancelled;
      world.step();
    }
  }
  // Reached when the vehicle outlasted the cap, or at once for a cap of 0; out stays false and
  // shots stays 0.
  return run;
}

}  // namespace sim::benchmark::munition
