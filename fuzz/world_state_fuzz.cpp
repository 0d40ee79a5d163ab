// World states from bytes: what reads must write back, read again and hash
// the same, hold only finite numbers, and, once it passes the checks a state
// from outside must pass with a vehicle attached to each unit, step without
// harm and keep every number finite.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_target.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "sim/state/checksums.hpp"
#include "sim/state/world_state.hpp"

namespace fuzz_world_state {

namespace {

// The vehicles a unit of a seed may have been made from, compiled once.
const std::vector<sim::Vehicle>& vehicles() {
  static const std::vector<sim::Vehicle> v = {
      sim::samples::light_tank().compile_vehicle(), sim::samples::armoured_car().compile_vehicle(),
      sim::samples::casemate_tank().compile_vehicle(), sim::samples::wedge_tank().compile_vehicle()};
  return v;
}

}  // namespace

TAVROSEL_FUZZ_TARGET(world_state) {
  using namespace sim;
  if (size > 16384) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto world = state::world_from_text(text);
  if (!world) return 0;
  if (world->units.size() > 8 || world->flying.size() > 64 || world->shots.size() > 64) return 0;
  const auto written = state::to_text(*world);
  if (!written) __builtin_trap();  // what was read holds only finite numbers and reads back
  const auto again = state::world_from_text(*written);
  if (!again) __builtin_trap();
  if (state::world_checksums(*world) != state::world_checksums(*again)) __builtin_trap();
  if (*state::to_text(*again) != *written) __builtin_trap();
  // Each unit takes the first vehicle its lists fit (the default one
  // included); a state that then passes the checks may be stepped.
  for (std::size_t i = 0; i < world->units.size(); ++i)
    for (std::size_t k = 0; k < vehicles().size() && !state::check_unit(*world, i); ++k)
      world->units[i].vehicle = vehicles()[k];
  if (!state::check_world(*world)) return 0;
  for (int i = 0; i < 5; ++i) world->step();
  if (!state::to_text(*world)) __builtin_trap();  // the step keeps every number finite
  return 0;
}

}  // namespace fuzz_world_state
