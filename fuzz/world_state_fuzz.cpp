// World states from bytes: what reads must write back, read again and hash
// the same, hold only finite numbers, and, once it passes the checks a state
// from outside must pass, step without harm.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sim/state/checksums.hpp"
#include "sim/state/world_state.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
  // The units hold the default vehicle; a state that fits it may be stepped.
  if (!state::check_world(*world)) return 0;
  for (int i = 0; i < 5; ++i) world->step();
  if (!state::to_text(*world)) __builtin_trap();  // the step keeps every number finite
  return 0;
}
