// Bytes as a report.json: what reads must write and read back the same
// (floats beyond a 32-bit float's range excepted: they read as infinity,
// which JSON cannot hold), and every record has a summary. The same bytes
// as one mark.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "net/report/report.hpp"
#include "sim/core/json.hpp"

namespace fuzz_report_facts {

namespace {

bool finite(const net::ReportFacts& f) {
  const auto all = [](const auto& xs) {
    for (float x : xs)
      if (!std::isfinite(x)) return false;
    return true;
  };
  for (const net::WindowFact& w : f.windows)
    if (!all(w.rect)) return false;
  for (const net::report::Mark& m : f.marks) {
    const bool ok = std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, net::report::Mark::Pen>) {
            for (const auto& p : v.points)
              if (!all(p)) return false;
            return std::isfinite(v.width);
          } else if constexpr (std::is_same_v<V, net::report::Mark::Text>) {
            return std::isfinite(v.size) && all(v.at);
          } else if constexpr (std::is_same_v<V, net::report::Mark::Arrow>) {
            return std::isfinite(v.width) && all(v.from) && all(v.to);
          } else {
            return std::isfinite(v.width) && all(v.min) && all(v.max);
          }
        },
        m.value);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

TAVROSEL_FUZZ_TARGET(report_facts) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto facts = net::ReportFacts::from_json(text)) {
    (void)facts->markdown();
    if (auto json = facts->to_json()) {
      auto again = net::ReportFacts::from_json(*json);
      if (finite(*facts) && (!again || !(*again == *facts))) std::abort();
    }
  }
  if (auto mark = sim::json::from_str<net::report::Mark>(text)) {
    auto again = sim::json::from_str<net::report::Mark>(sim::json::to_string(*mark));
    net::ReportFacts f;
    f.marks.push_back(*mark);
    if (finite(f) && (!again || !(*again == *mark))) std::abort();
  }
  return 0;
}

}  // namespace fuzz_report_facts
