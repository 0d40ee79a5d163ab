// Feeds arbitrary bytes to the hit report reader, as a client reads the
// list of hits of a server's tick message: a refusal must be a sentence; an
// accepted list must write and read back unchanged, and so must each report
// on its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "sim/core/json.hpp"
#include "sim/hit_report/report.hpp"

namespace fuzz_hit_report {

TAVROSEL_FUZZ_TARGET(hit_report) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto list = sim::hit_report::read_list(text);
  if (!list) {
    if (list.error().empty()) __builtin_trap();
  } else {
    std::string again = "[";
    for (std::size_t i = 0; i < list->size(); ++i) {
      if (i) again += ',';
      sim::hit_report::write((*list)[i], again);
    }
    again += ']';
    auto back = sim::hit_report::read_list(again);
    if (!back || !(*back == *list)) __builtin_trap();
  }
  if (auto one = sim::json::from_str<sim::HitReport>(text)) {
    std::string out;
    sim::hit_report::write(*one, out);
    auto back = sim::json::from_str<sim::HitReport>(out);
    if (!back || !(*back == *one)) __builtin_trap();
  } else if (one.error().empty()) {
    __builtin_trap();
  }
  return 0;
}

}  // namespace fuzz_hit_report
