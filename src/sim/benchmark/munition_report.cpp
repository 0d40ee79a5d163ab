/*
 * Writes munition reports as JSON and reads them back, one at a time or as a keyed list, and
 * clears non-finite numbers out of a report. The clearing walks the report's parts with small
 * helpers: a plain number becomes 0, an optional one becomes absent. It has to run before writing
 * for the text to read back.
 */
#include "sim/benchmark/munition_report.hpp"

#include <cmath>

#include "sim/core/json.hpp"

namespace sim::benchmark {

std::string MunitionReport::to_json() const { return json::to_string(*this); }

Result<MunitionReport> MunitionReport::from_json(std::string_view text) {
  return json::from_str<MunitionReport>(text);
}

std::string keyed_reports_to_json(const std::vector<KeyedReport>& reports) { return json::to_string(reports); }

Result<std::vector<KeyedReport>> keyed_reports_from_json(std::string_view text) {
  return json::from_str<std::vector<KeyedReport>>(text);
}

// ---- Keeping every number finite -------------------------------------------

namespace {

void finite_number(double& x) {
  if (!std::isfinite(x)) x = 0.0;
}
void finite_number(std::optional<double>& x) {
  if (x && !std::isfinite(*x)) x.reset();
}
// Only the four floating-point values are touched; the sample count stays as it was.
void finite_stat(Stat& s) {
  for (double* x : {&s.mean, &s.sd, &s.min, &s.max}) finite_number(*x);
}

void finite_handling(Handling& h) {
  for (double* x : {&h.muzzle_velocity, &h.mass, &h.round_mass, &h.muzzle_energy_kj, &h.scatter, &h.hand_load,
                    &h.rounds_per_minute, &h.price})
    finite_number(*x);
  for (HandlingRange& r : h.ranges) {
    finite_number(r.range);
    finite_number(r.time);
    finite_number(r.speed);
    finite_number(r.hit_chance);
  }
  // The seconds inside the pair are not optional, so the whole pair is dropped instead of naming
  // an arm with a time of 0.
  if (h.arm_load && !std::isfinite(h.arm_load->second)) h.arm_load.reset();
}

}  // namespace

// The fields are listed by hand: a new floating-point field in any report struct needs its own
// line here, or a non-finite value in it is written as null and fails to read back.
void MunitionReport::keep_finite() {
  finite_number(caliber_mm);
  finite_handling(handling);
  for (RangePen& r : range_pen) {
    finite_number(r.range);
    finite_number(r.speed);
    finite_number(r.nominal);
    finite_stat(r.real);
  }
  for (AnglePen& a : angle_pen) {
    finite_number(a.angle_deg);
    finite_stat(a.real);
    finite_number(a.along_path);
  }
  finite_stat(ricochet_from);
  finite_number(ricochet_plate);
  for (MaterialPen& m : materials) {
    finite_stat(m.real);
    finite_number(m.nominal);
  }
  finite_stat(spaced);
  finite_number(bare);
  for (Behind& b : behind) {
    finite_number(b.plate);
    for (Stat* s : {&b.fragments, &b.energy_kj, &b.cone_deg, &b.depth}) finite_stat(*s);
  }
  if (blast) {
    finite_number(blast->tnt_kg);
    finite_stat(blast->crater);
    finite_stat(blast->fragments);
    // These pointers select the optional overload, so a bad distance becomes "none" and not a
    // distance of 0 m.
    for (std::optional<double>* x : {&blast->track, &blast->crew, &blast->thin}) finite_number(*x);
  }
  for (TargetCell& t : targets) {
    finite_number(t.range);
    finite_stat(t.shots_to_ko);
    PerHit& p = t.per_hit;
    for (double* x : {&p.destroyed, &p.killed, &p.fires, &p.cook_offs}) finite_number(*x);
    finite_number(t.price_per_ko);
  }
  // The recursion ends because a reference's own list of references is empty.
  for (MunitionReport& r : references) r.keep_finite();
}

}  // namespace sim::benchmark

namespace sim {
// Each definition here answers a declaration at the end of the header; a new report struct needs
// both.
TAVROSEL_JSON_DEFINE(benchmark::HandlingRange);
TAVROSEL_JSON_DEFINE(benchmark::Handling);
TAVROSEL_JSON_DEFINE(benchmark::RangePen);
TAVROSEL_JSON_DEFINE(benchmark::AnglePen);
TAVROSEL_JSON_DEFINE(benchmark::MaterialPen);
TAVROSEL_JSON_DEFINE(benchmark::Behind);
TAVROSEL_JSON_DEFINE(benchmark::Blast);
TAVROSEL_JSON_DEFINE(benchmark::PerHit);
TAVROSEL_JSON_DEFINE(benchmark::TargetCell);
TAVROSEL_JSON_DEFINE(benchmark::MunitionReport);
TAVROSEL_JSON_DEFINE(std::vector<benchmark::KeyedReport>);
}  // namespace sim
