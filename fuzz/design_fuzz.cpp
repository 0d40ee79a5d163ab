// Feeds arbitrary bytes to the design file reader, as a design from another
// player would reach it; a refusal must be a sentence, and a design that reads
// must save, read back equal and save again to the same text. A design within
// the peer limits is also compiled and given its crew and automation layouts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "sim/automation/build.hpp"
#include "sim/crew/layout.hpp"
#include "sim/intake/design_file.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace fuzz_design {

namespace {

// Converting an older file's shells runs the shell repair for each: a few
// dozen keep one input cheap.
bool too_costly(std::string_view text) {
  std::size_t records = 0;
  for (std::size_t at = text.find("muzzle_velocity"); at != std::string_view::npos;
       at = text.find("muzzle_velocity", at + 1))
    if (++records > 16) return true;
  return false;
}

}  // namespace

TAVROSEL_FUZZ_TARGET(design) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!sim::design_file::check_size(text) || too_costly(text)) return 0;
  auto design = sim::Blueprint::from_json(text);
  if (!design) {
    if (design.error().empty()) __builtin_trap();
    return 0;
  }
  if (sim::design_file::check_counts(*design)) {
    const sim::Vehicle v = design->compile_vehicle();
    if (sim::crew::layout(v).stations.size() < v.stations.size()) __builtin_trap();
    if (sim::automation::layout(v).chains.size() != v.guns.size()) __builtin_trap();
  }
  (void)design->has_contents();
  (void)sim::design_file::file_name(design->name);

  const auto saved = design->save_text();
  if (!saved) return 0;  // refused with a sentence: nothing was written that could not be read
  auto back = sim::Blueprint::from_json(*saved);
  if (!back) __builtin_trap();
  // Notes tell what reading changed; the second reading changes nothing.
  design->shell_notes.clear();
  design->load_notes.clear();
  if (!back->shell_notes.empty() || !back->load_notes.empty()) __builtin_trap();
  if (!(*back == *design)) __builtin_trap();
  const auto again = back->save_text();
  if (!again || *again != *saved) __builtin_trap();
  return 0;
}

}  // namespace fuzz_design
