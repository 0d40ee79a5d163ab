// Bytes as the body of a recording's operation: what reads must write and
// read back the same, and applying it to a small battle must never harm it.
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_target.hpp"
#include "net/admission/admission.hpp"
#include "net/ops/ops.hpp"
#include "sim/core/json.hpp"
#include "sim/design/samples.hpp"
#include "sim/maps/builtin.hpp"
#include "sim/world/world.hpp"

namespace fuzz_op {

namespace {

const std::vector<net::Design>& designs() {
  static const std::vector<net::Design> d = [] {
    auto a = net::check_design(sim::samples::casemate_tank().to_json());
    if (!a) __builtin_trap();
    return std::vector<net::Design>{net::Design{a->vehicle, a->name, a->json}};
  }();
  return d;
}

const sim::World& battle() {
  static const sim::World w = [] {
    sim::World w = sim::World::from_map(*sim::maps::by_name("Steppe"), 2);
    for (std::uint64_t i = 0; i < 2; ++i)
      w.add_unit(sim::Unit("T", static_cast<std::uint8_t>(i), sim::Brain{}, designs()[0].vehicle,
                           sim::Pose{{-20.0 + 40.0 * i, 0.0}, 0.0}));
    return w;
  }();
  return w;
}

}  // namespace

TAVROSEL_FUZZ_TARGET(op) {
  if (size > 8192) return 0;
  auto op = sim::json::from_str<net::Op>(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!op) return 0;
  const std::string text = sim::json::to_string(*op);
  auto again = sim::json::from_str<net::Op>(text);
  if (!again || sim::json::to_string(*again) != text) __builtin_trap();
  (void)op->debug_text();
  sim::World w = battle();
  if (net::ops::apply(w, designs(), *op)) {
    if (w.units.size() > 3) __builtin_trap();  // at most one past the end
    for (int i = 0; i < 3; ++i) w.step();
  }
  return 0;
}

}  // namespace fuzz_op
