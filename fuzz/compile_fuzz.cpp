// Feeds arbitrary bytes to the reading of a design that arrives from a peer
// and compiles whatever it admits, then builds its crew and automation
// layouts, as the match server and the client do: nothing may crash or hang,
// compiling twice gives the same vehicle and the layouts cover it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "sim/automation/build.hpp"
#include "sim/compiler/autoloader.hpp"
#include "sim/crew/layout.hpp"
#include "sim/design/design.hpp"
#include "sim/intake/design_file.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace fuzz_compile {

TAVROSEL_FUZZ_TARGET(compile) {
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
  const sim::CrewLayout& crew = sim::crew::layout(a);
  if (crew.stations.size() < a.stations.size()) __builtin_trap();
  const sim::AutomationLayout& automation = sim::automation::layout(a);
  if (automation.chains.size() != a.guns.size() || automation.estimates.size() != a.guns.size()) __builtin_trap();
  // The second vehicle's layouts are its own, and the same.
  if (!(sim::automation::layout(b) == automation)) __builtin_trap();
  return 0;
}

}  // namespace fuzz_compile
