// Feeds arbitrary bytes to the reading of a design that arrives from a peer
// and compiles whatever it admits, as the match server and the client do:
// neither may crash or hang, and compiling twice gives the same vehicle.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sim/compiler/autoloader.hpp"
#include "sim/design/design.hpp"
#include "sim/design/design_file.hpp"
#include "sim/vehicle/vehicle.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto design = sim::design_file::from_peer(text);
  if (!design) {
    if (design.error().empty()) __builtin_trap();
    return 0;
  }
  const sim::Vehicle a = design->compile_vehicle();
  const sim::Vehicle b = design->compile_vehicle();
  if (a.issues != b.issues || a.warnings != b.warnings || !(a.full_mass == b.full_mass)) __builtin_trap();
  if (a.ready_racks.size() != a.guns.size()) __builtin_trap();
  return 0;
}
