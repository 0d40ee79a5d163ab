#pragma once
// The panel of vehicles a round is measured against: five stock designs,
// each on a test stand, and one run of shots at one of them: fire, let the
// shot's aftermath play out, reload, fire again, until the vehicle is out
// of the fight or the run has fired its last shot.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/stand.hpp"
#include "sim/geom/geom.hpp"
#include "sim/shell/shell.hpp"

namespace sim {
struct Vehicle;
}  // namespace sim

namespace sim::benchmark::munition {

// A stock vehicle of the panel, compiled.
struct PanelVehicle {
  std::string name;  // its display name
  std::shared_ptr<const Vehicle> vehicle;  // never null
};

// The scout car, light tank, casemate tank, medium tank and heavy tank, in
// that order: built once per process, on the first call (on up to five
// threads), later calls wait for it and ignore their thread count.
const std::vector<PanelVehicle>& panel_on(unsigned threads);

// The stands of one benchmark call, one per vehicle in the list's order,
// read-only once made and shared by every entry and task of the call.
struct Panel {
  std::vector<std::pair<std::string, Stand>> stands;

  // A stand per vehicle with the seed, built on up to `threads` threads.
  static Panel make(std::span<const PanelVehicle> vehicles, std::uint64_t seed, unsigned threads);
};

// One hit of a run.
struct HitTally {
  std::uint64_t destroyed = 0;  // parts
  std::uint32_t killed = 0;     // crew members
  std::uint32_t fires = 0;
  std::uint32_t cook_offs = 0;
  bool ricochet = false;
  bool operator==(const HitTally&) const = default;
};

// What one run did.
struct RunRecord {
  std::vector<HitTally> hits;  // one per shot that hit, in shot order
  bool out = false;            // the vehicle was put out of the fight
  std::uint32_t shots = 0;     // shots fired until then, misses included; 0 when not out
  bool first_hit = false;      // the first shot's outcome; all false with no shot
  bool first_perforated = false;
  bool first_out = false;
  std::uint32_t fired = 0;     // shots fired in the run
  bool operator==(const RunRecord&) const = default;
};

// The world steps of a reload of `seconds`: to the nearest whole step,
// halves away from zero, none for a negative one.
std::uint64_t reload_steps(double seconds);

// Fires at the stand's vehicle from `from` at `aim` up to `cap` shots,
// reloading between them, on a copy of the stand's world seeded with
// `world_seed`; the aim error draws from `aim_seed` on. Cancelled when the
// halt is seen before a shot or a step.
Cancellable<RunRecord> panel_run(const Stand& stand, const Shell& shell, Vec2 from, Vec2 aim, double scatter,
                                 double reload, std::uint32_t cap, std::uint64_t world_seed, std::uint64_t aim_seed,
                                 const Halt& halt);

}  // namespace sim::benchmark::munition
