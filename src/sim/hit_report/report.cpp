/*
 * Appends a hit report to a caller's buffer as JSON text and parses arrays of them back, with a
 * hand-written reader for the one value that may be infinite.
 */
#include "sim/hit_report/report.hpp"

#include <limits>

#include "sim/core/json.hpp"

namespace sim::hit_report {

json::Status Depth::read_json(json::Source& s, Depth& out) {
  auto present = s.read_option();
  if (!present) return std::unexpected(std::move(present.error()));
  if (!*present) {
    // Every non-finite number is written as null, so a NaN or -∞ depth also comes back as +∞; 0.25
    // comes back through read_double.
    out.m = std::numeric_limits<double>::infinity();
    return {};
  }
  return s.read_double(out.m, "f64");
}

void write(const HitReport& report, std::string& out) {
  json::TextWriter w(out);
  json::write_value(w, report);
  w.finish();
}

Result<std::vector<HitReport>> read_list(std::string_view text) {
  return json::from_str<std::vector<HitReport>>(text);
}

}  // namespace sim::hit_report

namespace sim {

// These match the header's TAVROSEL_JSON_DECLARE lines one for one; Depth is in neither list, as
// it has its own write_json and read_json.
TAVROSEL_JSON_DEFINE(hit_report::WarheadKind);
TAVROSEL_JSON_DEFINE(hit_report::Outcome);
TAVROSEL_JSON_DEFINE(hit_report::StageResult);
TAVROSEL_JSON_DEFINE(hit_report::Stage);
TAVROSEL_JSON_DEFINE(hit_report::HitPath);
TAVROSEL_JSON_DEFINE(hit_report::Spray);
TAVROSEL_JSON_DEFINE(hit_report::Mark);
TAVROSEL_JSON_DEFINE(hit_report::PartDamage);
TAVROSEL_JSON_DEFINE(hit_report::CrewHarm);
TAVROSEL_JSON_DEFINE(hit_report::HitReport);
TAVROSEL_JSON_DEFINE(std::vector<hit_report::HitReport>);

}  // namespace sim
