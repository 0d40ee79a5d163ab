// The ten headline figures of a tank report, each against the same figure
// averaged over the stock designs it is compared with.

#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "sim/benchmark/tank_report.hpp"
#include "sim/core/minmax.hpp"
#include "sim/vehicle/price.hpp"

namespace sim::benchmark {

namespace {

bool pending_has(const TankReport& r, auto pred) {
  if (!r.partial) return false;
  for (const Pending& p : r.partial->pending)
    if (pred(p)) return true;
  return false;
}

// The summed yes and n of one share kind over the cells of an aspect (all
// cells for an empty one).
Share summed(const TankReport& r, std::string_view aspect, Measure m) {
  Share s;
  for (const ResistCell& c : r.cells) {
    if (!aspect.empty() && aspect_of(c.bearing) != aspect) continue;
    const Share& x = c.share(m);
    s.yes += x.yes;
    s.n += x.n;
  }
  return s;
}

std::optional<double> share_figure(const TankReport& r, std::string_view aspect, Measure m) {
  const Share s = summed(r, aspect, m);
  if (s.n == 0) return std::nullopt;
  return static_cast<double>(s.yes) / s.n;
}

std::optional<double> top_speed(const TankReport& r) {
  if (pending_has(r, [](const Pending& p) {
        const auto* d = std::get_if<Pending::Drive>(&p.value);
        return d && d->test == DriveTest::Forward;
      }))
    return std::nullopt;
  return r.mobility.top_speed;
}

// The first repair job of that kind, if the report has one.
const Repair* first_job(const TankReport& r, std::string_view kind) {
  for (const Repair& j : r.repairs)
    if (j.job.starts_with(kind)) return &j;
  return nullptr;
}

std::optional<double> job_seconds(const TankReport& r, std::string_view kind) {
  const Repair* j = first_job(r, kind);
  return j ? j->seconds : std::nullopt;
}

std::optional<double> track_repair(const TankReport& r) { return job_seconds(r, "Broken track"); }
std::optional<double> wheel_repair(const TankReport& r) { return job_seconds(r, "Broken wheel"); }

// A design on wheels alone has its broken wheel timed instead of a track.
// Its running gear is known before any repair is timed, so a report still
// running names the row as the finished one will; a report kept from
// before that was recorded tells by its jobs.
bool on_wheels(const TankReport& r) {
  return r.mobility.wheels_only || (!first_job(r, "Broken track") && first_job(r, "Broken wheel"));
}

std::optional<double> main_gun_rate(const TankReport& r) {
  if (pending_has(r, [](const Pending& p) { return std::holds_alternative<Pending::Mount>(p.value); }))
    return std::nullopt;
  const std::vector<GunFire>& guns = r.firepower.guns;
  for (const GunFire& g : guns)
    if (g.primary) return g.rounds_per_minute;
  if (!guns.empty()) return guns.front().rounds_per_minute;
  return std::nullopt;
}

struct Row {
  std::string_view label;
  std::string_view unit;
  double factor;
  unsigned decimals;
  bool higher_is_better;
  std::string_view how;
  std::function<std::optional<double>(const TankReport&)> figure;
};

const std::vector<Row>& rows() {
  static const std::vector<Row> table{
      {"Price", "cr", 1.0, 0, false, "what the design costs as compiled",
       [](const TankReport& r) -> std::optional<double> { return r.price; }},
      {"Top speed", "km/h", 3.6, 1, true, "full throttle from rest in a bare world until the speed stops growing",
       top_speed},
      {"Disabled from the front", "%", 100.0, 0, false,
       "share of panel hits from within 45\u00b0 of the front after which it cannot move, cannot fire or is out of the "
       "fight",
       [](const TankReport& r) { return share_figure(r, "front", Measure::Disabled); }},
      {"Disabled from the side", "%", 100.0, 0, false, "the same from the sides",
       [](const TankReport& r) { return share_figure(r, "side", Measure::Disabled); }},
      {"Disabled from the rear", "%", 100.0, 0, false, "the same from within 45\u00b0 of the rear",
       [](const TankReport& r) { return share_figure(r, "rear", Measure::Disabled); }},
      {"Out of the fight, all sides", "%", 100.0, 0, false,
       "share of all panel hits that put it out of the fight (no engine it can bring back, crew dead or burnt out)",
       [](const TankReport& r) { return share_figure(r, "", Measure::Out); }},
      {"Hits survived, front, 75 mm AP", "hits", 1.0, 1, true,
       "75 mm AP hits at 100 m taken before the one that put it out (cap counted as survived)",
       [](const TankReport& r) { return r.hits_survived(); }},
      {"Track repair", "s", 1.0, 0, false, "crew and scrap as designed bring a broken track back", track_repair},
      {"Main gun rate", "rpm", 1.0, 1, true, "rounds a minute kept up by the main gun with crew and racks as designed",
       main_gun_rate},
      {"First shot 90\u00b0 off", "s", 1.0, 1, false, "seconds until the first round at a target 50 m off on the left",
       [](const TankReport& r) { return r.firepower.first_shot; }},
  };
  return table;
}

// The running gear's row of a design on wheels alone: its own figure, and
// a stock mean only of stock designs that have one (tracked designs do
// not), so a wheel is never rated against a track.
const Row& wheel_row() {
  static const Row row{"Wheel repair", "s", 1.0, 0, false, "crew and scrap as designed bring a broken wheel back",
                       wheel_repair};
  return row;
}
constexpr std::size_t running_gear_row = 7;

// The ± of the hits-survived row: half the 95 % interval of its mean with
// the capped runs counted at the cap, and the runs behind it.
void survive_spread(const TankReport& r, Headline& h) {
  for (std::size_t i = 0; i < r.rounds.size(); ++i) {
    if (r.rounds[i] != "75 mm AP") continue;
    for (const Survive& row : r.survive) {
      if (row.round != i || row.aspect != "front") continue;
      const double n = row.hits.n, c = row.capped, C = row.cap, mu = row.hits.mean, s = row.hits.sd;
      const double N = n + c;
      if (!(N > 0.0)) return;
      const double Q = n == 0.0 ? 0.0 : n * mu * mu + (n - 1.0) * s * s;
      const double M = (n * mu + c * C) / N;
      const double V = N == 1.0 ? 0.0 : geom::max_num((C * C * c + Q - M * M * N) / (N - 1.0), 0.0);
      h.pm = 1.96 * std::sqrt(V / N);
      const auto runs = static_cast<std::uint64_t>(N);
      h.note = fmt::format("{} run{}", runs, runs == 1 ? "" : "s");
      return;
    }
    return;
  }
}

}  // namespace

std::vector<Headline> TankReport::headlines() const {
  std::vector<Headline> out;
  const std::vector<Row>& table = rows();
  out.reserve(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Row& row = i == running_gear_row && on_wheels(*this) ? wheel_row() : table[i];
    Headline h;
    h.label = row.label;
    h.unit = row.unit;
    h.decimals = row.decimals;
    h.higher_is_better = row.higher_is_better;
    h.how = row.how;
    if (std::optional<double> v = row.figure(*this)) h.value = *v * row.factor;
    double sum = 0.0;
    std::size_t count = 0;
    for (const TankReport& ref : references)
      if (std::optional<double> v = row.figure(ref)) {
        sum += *v;
        ++count;
      }
    if (count > 0) h.reference = sum / static_cast<double>(count) * row.factor;

    // The spread, from the report's own cells and rows.
    if (i >= 2 && i <= 5) {
      const std::string_view aspect = i == 2 ? "front" : i == 3 ? "side" : i == 4 ? "rear" : "";
      const Share s = summed(*this, aspect, i == 5 ? Measure::Out : Measure::Disabled);
      if (s.n > 0) {
        h.pm = wilson_half_width(s.yes, s.n, z_squared) * 100.0;
        h.note = fmt::format("{} hits", cost::thousands(s.n));
      }
    }
    if (h.label.starts_with("Hits survived")) survive_spread(*this, h);
    out.push_back(std::move(h));
  }
  return out;
}

}  // namespace sim::benchmark
