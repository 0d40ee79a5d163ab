/*
 * Turns a tank report into JSON and back, derives figures from its cells and rows, and replaces
 * numbers that are not finite. The derived figures are computed afresh from the stored lists on
 * each call and leave the report unchanged; `keep_finite` is what modifies it. It has to run
 * before `to_json`, or a non-finite number in a required field is written as null and the text
 * does not read back.
 */
#include "sim/benchmark/tank_report.hpp"

#include <cmath>

#include "sim/core/json.hpp"

namespace sim::benchmark {

std::string TankReport::to_json() const { return json::to_string(*this); }

Result<TankReport> TankReport::from_json(std::string_view text) { return json::from_str<TankReport>(text); }

// A capped run ended without a loss, so it enters the mean with the cap as its hits. With 8 runs
// of mean 3 and 2 runs capped at 10 the result is (8 × 3 + 2 × 10) / 10 = 4.4. None when the round
// or its front row is absent, or when no run has come back.
std::optional<double> TankReport::hits_survived() const {
  for (std::size_t r = 0; r < rounds.size(); ++r) {
    if (rounds[r] != "75 mm AP") continue;
    for (const Survive& row : survive) {
      if (row.round != r || row.aspect != "front") continue;
      const double n = row.hits.n, c = row.capped;
      if (n + c == 0.0) return std::nullopt;
      return (n * row.hits.mean + c * row.cap) / (n + c);
    }
    return std::nullopt;
  }
  return std::nullopt;
}

DamageControl TankReport::damage_control(std::string_view side) const {
  DamageControl dc;
  std::vector<double> times;
  for (const ResistCell& c : cells) {
    if (!side.empty() && aspect_of(c.bearing) != side) continue;
    for (const Try& t : c.tries) {
      if (!t.hit) continue;
      ++dc.hits;
      if (t.cook_offs != 0) ++dc.racks_by_shot;
      // `t.killed` is the total and `t.shot.killed` the part due to the shot itself: 3 and 1 give
      // 1 by shot and 2 after. The comparison on the next line keeps the difference from going
      // below zero.
      dc.crew_by_shot += std::min(t.killed, t.shot.killed);
      if (t.killed > t.shot.killed) dc.crew_after += t.killed - t.shot.killed;
      if (!t.shot.out) {
        ++dc.survived_shot;
        if (t.out) ++dc.then_lost;
      }
      if (!t.aftermath) continue;
      const Aftermath& a = *t.aftermath;
      ++dc.aftermaths;
      if (a.fire) {
        ++dc.fires_started;
        // A fire that went out because a rack cooked or the vehicle burnt out is not under
        // control, and its time stays out of the mean.
        if (a.fires_out && a.cooked == 0 && !a.burnt_out) {
          ++dc.under_control;
          times.push_back(*a.fires_out);
        }
      }
      if (a.cooked > 0) ++dc.racks_after;
      if (a.burnt_out) ++dc.burnt_out;
      if (a.unresolved) ++dc.unresolved;
    }
  }
  dc.time_to_put_out = Stat::of(times);
  return dc;
}

// Exact comparison of doubles works because `skeleton` copies each cell's bearing and range from
// these same lists. An unknown round matches no cell. The pointer refers into `cells` and ends
// with any reallocation of it.
const ResistCell* TankReport::cell(std::size_t bearing, std::size_t range, std::uint64_t round) const {
  if (bearing >= bearings.size() || range >= ranges.size()) return nullptr;
  for (const ResistCell& c : cells)
    if (c.bearing == bearings[bearing] && c.range == ranges[range] && c.round == round) return &c;
  return nullptr;
}

// ---- Keeping every number finite -------------------------------------------

namespace {

// A required number becomes 0, an optional one none. Each overload for a struct calls overloads
// declared above it, so the order matters.
void finite(double& x) {
  if (!std::isfinite(x)) x = 0.0;
}
void finite(std::optional<double>& x) {
  if (x && !std::isfinite(*x)) x.reset();
}
void finite(Vec2& v) {
  finite(v.x);
  finite(v.y);
}
void finite(Stat& s) {
  finite(s.mean);
  finite(s.sd);
  finite(s.min);
  finite(s.max);
}
void finite(Phase& p) { finite(p.harm); }
void finite(Aftermath& a) {
  finite(a.seconds);
  finite(a.fires_out);
}
void finite(Try& t) {
  finite(t.across);
  finite(t.off);
  finite(t.spare);
  finite(t.shot);
  finite(t.harm);
  if (t.aftermath) finite(*t.aftermath);
}

}  // namespace

// Goes through the references recursively, since they are written in the same JSON text.
void TankReport::keep_finite() {
  finite(price);
  for (Vec2& v : outline) finite(v);
  Mobility& m = mobility;
  for (double* x : {&m.mass_t, &m.power_kw, &m.power_to_weight, &m.top_speed, &m.reverse_speed}) finite(*x);
  for (std::optional<double>* x : {&m.ground_pressure_kpa, &m.to_90, &m.stopping, &m.pivot_turn, &m.turning_circle,
                                   &m.turning_speed, &m.crippled_speed, &m.fuel_litres, &m.burn_rate, &m.endurance_s,
                                   &m.endurance_km})
    finite(*x);
  finite(firepower.first_shot);
  finite(firepower.moving_speed);
  for (GunFire& g : firepower.guns) {
    finite(g.seconds);
    finite(g.rounds_per_minute);
    finite(g.lasts_min);
    for (double& x : g.group_still) finite(x);
    for (double& x : g.group_moving) finite(x);
  }
  for (Repair& r : repairs) {
    finite(r.seconds);
    finite(r.scrap);
  }
  for (double& b : bearings) finite(b);
  for (double& r : ranges) finite(r);
  for (ResistCell& c : cells) {
    finite(c.bearing);
    finite(c.range);
    finite(c.spare);
    for (Try& t : c.tries) finite(t);
  }
  for (Survive& s : survive) finite(s.hits);
  for (TankReport& r : references) r.keep_finite();
  finite(sampling.spacing);
  finite(sampling.target);
  finite(sampling.survive_target);
  finite(sampling.survive_rel);
  for (WeakSpot& w : weak_spots) {
    finite(w.bearing);
    finite(w.from);
    finite(w.to);
    finite(w.elsewhere);
  }
}

}  // namespace sim::benchmark

namespace sim {
TAVROSEL_JSON_DEFINE(benchmark::Level);
TAVROSEL_JSON_DEFINE(benchmark::DriveTest);
TAVROSEL_JSON_DEFINE(benchmark::Mobility);
TAVROSEL_JSON_DEFINE(benchmark::GunFire);
TAVROSEL_JSON_DEFINE(benchmark::Firepower);
TAVROSEL_JSON_DEFINE(benchmark::Repair);
TAVROSEL_JSON_DEFINE(benchmark::Sampling);
TAVROSEL_JSON_DEFINE(benchmark::Pending);
TAVROSEL_JSON_DEFINE(benchmark::Partial);
TAVROSEL_JSON_DEFINE(benchmark::TankReport);
}  // namespace sim
