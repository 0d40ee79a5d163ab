// Bytes as a report.json: what reads must write and read back the same, and
// every record has a summary. The same bytes as one mark. A float past the
// range of 32 bits is refused as it is read, so nothing that reads holds an
// infinity that JSON could not write back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "net/report/report.hpp"
#include "sim/core/json.hpp"

namespace fuzz_report_facts {

TAVROSEL_FUZZ_TARGET(report_facts) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto facts = net::ReportFacts::from_json(text)) {
    (void)facts->markdown();
    if (auto json = facts->to_json()) {
      auto again = net::ReportFacts::from_json(*json);
      if (!again || !(*again == *facts)) std::abort();
    }
  }
  if (auto mark = sim::json::from_str<net::report::Mark>(text)) {
    auto again = sim::json::from_str<net::report::Mark>(sim::json::to_string(*mark));
    if (!again || !(*again == *mark)) std::abort();
  }
  return 0;
}

}  // namespace fuzz_report_facts
