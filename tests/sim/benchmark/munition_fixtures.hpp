/*
 * Builds one fixed munition report by hand, with nothing simulated, so that other tests can
 * compare against known numbers. The function calls itself once, with `false`, to make the
 * reference report, and that inner call adds no references, which ends the recursion. The expected
 * headlines and JSON fragments in the tests repeat figures from here, so a number changed here has
 * to change there too.
 */
#pragma once
// A munition report with every kind of figure (present and absent
// optionals, a blast, a cluster summary, cells that did and did not knock
// out) for the tests of its JSON form, its headlines and its text.

#include <limits>

#include "sim/benchmark/munition_report.hpp"

namespace sim::benchmark::munition_fixtures {

inline MunitionReport sample_munition_report(bool with_reference = true) {
  MunitionReport r;
  // The quotes in the name make the JSON writer escape them.
  r.round = "75 mm \"test\" AP";
  r.caliber_mm = 75.0;
  r.gun = "75 mm L/48, hand-loaded";
  r.summary = "75 mm, 6.79 kg, 790 m/s, solid shot";
  r.level = Level::Quick;
  // The largest seed shows whether it is kept as a whole number.
  r.seed = std::numeric_limits<std::uint64_t>::max();
  Handling& h = r.handling;
  h.muzzle_velocity = 790.0;
  h.mass = 6.79;
  h.round_mass = 9.22;
  h.muzzle_energy_kj = 2120.0;
  h.scatter = 0.00297;
  h.ranges = {{50.0, 0.06, 787.0, 1.0, true},
              {250.0, 0.32, 768.0, 0.456, true},
              {1000.0, std::nullopt, std::nullopt, 0.36, false}};
  h.hand_load = 5.9;
  h.rounds_per_minute = 60.0 / 5.9;
  h.arm_load = std::pair<std::string, double>{"light", 2.5};
  h.per_rack = 56;
  h.price = 1250.0;
  r.range_pen = {{100.0, 782.0, 0.104, Stat{0.104, 0.001, 0.103, 0.105, 2}, true},
                 {1000.0, std::nullopt, 0.0, Stat{}, false}};
  r.angle_pen = {{45.0, Stat{0.074, 0.0, 0.074, 0.074, 2}, 0.1046}, {75.0, Stat{0.025, 0.0, 0.025, 0.025, 2}, 0.096}};
  r.ricochet_from = Stat{68.1, 0.5, 67.75, 68.5, 2};
  r.ricochet_plate = 0.052;
  r.materials = {{"steel", Stat{0.104, 0.0, 0.104, 0.104, 2}, 0.104}};
  r.spaced = Stat{0.094, 0.0, 0.094, 0.094, 2};
  r.bare = 0.104;
  r.behind = {{"thin", 0.0104, Share{4, 4}, Stat{8, 0, 8, 8, 4}, Stat{8.5, 1.4, 7, 10, 4}, Stat{}, Stat{0.094, 0, 0.094, 0.094, 4}}};
  r.blast = Blast{0.682, Stat{0.022, 0.0, 0.022, 0.022, 3}, Stat{35, 0, 35, 35, 3}, 0.5, std::nullopt, 20.0};
  TargetCell out;
  out.vehicle = "light tank";
  out.aspect = "side";
  out.range = 100.0;
  out.hits = Share{3, 3};
  out.perforated = Share{3, 3};
  out.one_shot = Share{1, 3};
  out.shots_to_ko = Stat{2.0, 1.0, 1.0, 3.0, 3};
  out.cap = 8;
  out.per_hit = PerHit{6, 0.5, 1.0, 0.25, 0.0, Share{1, 6}};
  // Agrees with the figures above: 2.0 shots on average at 1250 each.
  out.price_per_ko = 2500.0;
  TargetCell never;
  never.vehicle = "Bastion heavy tank";
  never.aspect = "front";
  never.range = 300.0;
  never.hits = Share{0, 3};
  // All three runs reached the cap of 8 shots, so `shots_to_ko` stays empty and no price per
  // knock-out is set.
  never.capped = 3;
  never.cap = 8;
  r.targets = {out, never};
  r.reference_note = "the stock 75 mm rounds, fired from the same gun, quick level";
  if (with_reference) {
    MunitionReport ref = sample_munition_report(false);
    ref.round = "75 mm HE";
    ref.reference_note.clear();
    ref.blast.reset();
    // At the same price of 1250, four shots put the reference's knock-out at 5000, twice the
    // sample's own.
    ref.targets[0].shots_to_ko = Stat{4.0, 0.0, 4.0, 4.0, 1};
    r.references.push_back(ref);
  }
  return r;
}

}  // namespace sim::benchmark::munition_fixtures
