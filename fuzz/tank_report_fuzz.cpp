// Feeds arbitrary bytes to the tank report reader, as the game reads a
// report back from a benchmark worker or from its report memory: a refusal
// must be a sentence; an accepted report must write and read back
// unchanged, and its text and headline figures must be made without fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "sim/benchmark/tank_report.hpp"
#include "sim/benchmark/text.hpp"

namespace fuzz_tank_report {

TAVROSEL_FUZZ_TARGET(tank_report) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const sim::Result<sim::benchmark::TankReport> report = sim::benchmark::TankReport::from_json(text);
  if (!report) {
    if (report.error().empty()) __builtin_trap();
    return 0;
  }
  const std::string written = report->to_json();
  const sim::Result<sim::benchmark::TankReport> back = sim::benchmark::TankReport::from_json(written);
  if (!back || !(*back == *report) || back->to_json() != written) __builtin_trap();
  const std::string markdown = sim::benchmark::text::tank(*report);
  if (!markdown.starts_with("# Tank benchmark: ")) __builtin_trap();
  (void)report->damage_control("side");
  (void)report->hits_survived();
  return 0;
}

}  // namespace fuzz_tank_report
