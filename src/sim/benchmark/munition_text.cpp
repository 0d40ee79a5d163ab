// The Markdown text of a munition report, in the tank report's style:
// lengths in millimetres, the scatter in milliradians, shares in per cent,
// and "–" for whatever was not measured.

#include <cmath>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "sim/benchmark/munition_report.hpp"
#include "sim/benchmark/text.hpp"
#include "sim/core/format.hpp"
#include "sim/vehicle/price.hpp"

namespace sim::benchmark::text {

namespace {

// A missing speed and one that is not finite read the same in the table, as a dash.
std::string speed_text(const std::optional<double>& speed) {
  if (!speed || !std::isfinite(*speed)) return std::string(dash);
  return fixed(*speed, 0) + " m/s";
}

// An absent radius is a result here, not a gap: the effect did not occur even at contact, hence
// words instead of the dash.
std::string radius_text(const std::optional<double>& radius) {
  if (!radius) return "not even touching";
  return fixed(*radius, 2) + " m";
}

// "{:.0} %" of a share, "–" when nothing was counted.
std::string share_percent(const Share& s) {
  // Also avoids dividing by zero. A share of 9 in 15 prints as "60 %", while 0 in 15 prints as "0
  // %" and stays distinct from the dash.
  if (s.n == 0) return std::string(dash);
  return fixed(static_cast<double>(s.yes) / s.n * 100.0, 0) + " %";
}

std::string lower_level(Level level) {
  switch (level) {
    case Level::Quick: return "quick";
    case Level::Full: return "full";
    case Level::Thorough: return "thorough";
  }
  // Reached for a value outside the three enumerators; the switch has no default, so a compiler
  // can still warn about a level added later.
  return "quick";
}

void penetration(std::string& out, const MunitionReport& r) {
  out += "## Penetration against range\n\n";
  // The seed count is read from the first range row and stands for the whole table; an empty table
  // reports 0 seeds.
  out += fmt::format(
      "Thickest steel plate perforated square on, found by bisection with the real solver ({} seeds); nominal = the "
      "formula, square on, no ricochet or fuse.\n\n",
      r.range_pen.empty() ? 0u : r.range_pen.front().real.n);
  out += "| Range | Speed left | Perforated (real) | Nominal |\n|---:|---:|---:|---:|\n";
  // Thicknesses are held in metres. The first argument of text is the factor to the printed unit
  // and the second the decimals, so 0.085 with 1000.0 and 0 reads as 85 mm.
  for (const RangePen& p : r.range_pen)
    out += fmt::format("| {} m{} | {} | {} mm | {} mm |\n", fixed(p.range, 0),
                       p.in_reach ? "" : " (beyond the 600 m a shell flies in battle)", speed_text(p.speed),
                       p.real.text(1000.0, 0), fixed(p.nominal * 1000.0, 0));

  // The 100 m is written out here and not read from the report, so the heading has to be kept in
  // step with the distance used for measuring.
  out += fmt::format("\n## Penetration against angle ({} m)\n\n", fixed(100.0, 0));
  out += "Thickest steel plate perforated at each angle from square on, thickness measured square to the plate (and "
         "along the shell's path).\n\n";
  out += "| Angle | Plate | Along path |\n|---:|---:|---:|\n";
  for (const AnglePen& a : r.angle_pen)
    out += fmt::format("| {}\u00b0 | {} mm | {} mm |\n", fixed(a.angle_deg, 0), a.real.text(1000.0, 0),
                       fixed(a.along_path * 1000.0, 0));
  // The statistic is empty when no glancing angle was collected, and the sentence then says
  // "never" instead of printing a mean of nothing. The angle is already in degrees, hence the
  // factor of 1.0.
  out += fmt::format("\nStarts to glance off a {} mm plate (half its limit) at: {}.\n\n",
                     fixed(r.ricochet_plate * 1000.0, 0),
                     r.ricochet_from.n > 0 ? r.ricochet_from.text(1.0, 1) + "\u00b0 from square on"
                                           : std::string("never (up to 89\u00b0)"));

  out += fmt::format("## Against each material ({} m, square on)\n\n", fixed(100.0, 0));
  out += "| Material | Perforated (real) | Nominal |\n|---|---:|---:|\n";
  for (const MaterialPen& m : r.materials)
    out += fmt::format("| {} | {} mm | {} mm |\n", m.material, m.real.text(1000.0, 0), fixed(m.nominal * 1000.0, 0));
  // Skirt thickness and gap are constants of this text, while the two results come from the
  // report. The bare figure is a single number without a spread, so it goes through fixed.
  out += fmt::format(
      "\nSpaced armour: behind a {} mm steel skirt {} m in front, it perforates a main plate of {} mm (bare: {} "
      "mm).\n\n",
      fixed(10.0, 0), fixed(0.5, 1), r.spaced.text(1000.0, 0), fixed(r.bare * 1000.0, 0));
}

void behind_and_blast(std::string& out, const MunitionReport& r) {
  out += fmt::format("## Behind the armour ({} m, square on)\n\n", fixed(100.0, 0));
  // The 1.5 m and 1000 mm describe the block of the measurement and are literals here too. A depth
  // that reaches 1000 mm is to be read as passing through, not as an exact depth.
  out += fmt::format(
      "Fragments and spall flying on behind the plate, the cone nine in ten of them fill, and how deep the shell or "
      "jet goes into a steel block {} m behind ({} mm means through it).\n\n",
      fixed(1.5, 1), fixed(1000.0, 0));
  out += "| Plate | Perforated | Fragments + spall | Energy | Cone (half-angle) | Depth beyond |\n"
         "|---|---:|---:|---:|---:|---:|\n";
  // The perforated column is a share and shows a dash when nothing was counted; the other measured
  // columns are statistics with their own factor and decimals.
  for (const Behind& b : r.behind)
    out += fmt::format("| {} mm ({}) | {} | {} | {} kJ | {}\u00b0 | {} mm |\n", fixed(b.plate * 1000.0, 0), b.label,
                       share_percent(b.perforated), b.fragments.text(1.0, 0), b.energy_kj.text(1.0, 1),
                       b.cone_deg.text(1.0, 0), b.depth.text(1000.0, 0));

  out += "\n## Explosive effect\n\n";
  // The blast part closes this function, so returning early drops the effect table and nothing
  // else. Below this point the optional is known to hold a value.
  if (!r.blast) {
    out += "No bursting charge: no crater, no blast.\n";
    return;
  }
  const Blast& x = *r.blast;
  out += fmt::format(
      "{} kg of TNT. Each radius is the farthest a burst in the open still does it in half the tries.\n\n",
      fixed(x.tnt_kg, 3));
  out += "| Effect | Value |\n";
  out += "|---|---:|\n";
  out += fmt::format("| Crater in a plate it does not get through (radius) | {} mm |\n", x.crater.text(1000.0, 0));
  out += fmt::format("| Fragments of the burst | {} |\n", x.fragments.text(1.0, 0));
  // The three radii are optional single values, unlike the crater and fragment statistics above,
  // so an effect that never occurred gets its own wording.
  out += fmt::format("| Breaks a track (from its outer face) | {} |\n", radius_text(x.track));
  out += fmt::format("| Hurts a man in the open | {} |\n", radius_text(x.crew));
  out += fmt::format("| Holes a thin-skinned part ({} mm steel) | {} |\n", fixed(6.0, 0), radius_text(x.thin));
}

void panel(std::string& out, const MunitionReport& r) {
  out += "\n## Against the panel of stock vehicles\n\n";
  // The shot cap is taken from the first row, which speaks for all of them because target_cell
  // fills it from the same entry; without rows it reads 0.
  out += fmt::format(
      "Aimed at the centre with the gun's scatter; each run shoots a fresh vehicle once a reload until it is out of "
      "the fight (at most {} shots). Hits, perforations and one-shot knock-outs are of first shots; the rest per hit "
      "over all shots.\n\n",
      r.targets.empty() ? 0u : r.targets.front().cap);
  out += "| Vehicle | Aspect | Range | Hit | Perforate | Out in one | Shots to out | Parts lost/hit | Crew lost/hit | "
         "Fires/hit | Cook-offs/hit | Ricochets | cr per knock-out |\n"
         "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  for (const TargetCell& t : r.targets) {
    std::string shots;
    // The column has three forms: a mean alone, a mean followed by something like "(2 runs not
    // out)", or "not out in 10 shots" when no run succeeded. The mean leaves the capped runs out,
    // which is why their number is shown beside it.
    if (t.shots_to_ko.n > 0) {
      shots = t.shots_to_ko.text(1.0, 1);
      if (t.capped > 0) shots += fmt::format(" ({} runs not out)", t.capped);
    } else {
      shots = fmt::format("not out in {} shots", t.cap);
    }
    const PerHit& h = t.per_hit;
    // The thirteen values follow the header's column order. For a cell without hits the per-hit
    // figures read 0.00, while the ricochet share reads as a dash because its count is 0.
    out += fmt::format("| {} | {} | {} m | {} | {} | {} | {} | {} | {} | {} | {} | {} | {} |\n", t.vehicle, t.aspect,
                       fixed(t.range, 0), share_percent(t.hits), share_percent(t.perforated),
                       share_percent(t.one_shot), shots, fixed(h.destroyed, 2), fixed(h.killed, 2),
                       fixed(h.fires, 2), fixed(h.cook_offs, 2), share_percent(h.ricochets),
                       number_text(t.price_per_ko, 0, "cr"));
  }
}

void handling(std::string& out, const Handling& h) {
  out += "\n## Handling\n\n";
  // Scatter is held in radians, so 0.0015 prints as 1.50 mrad.
  out += fmt::format(
      "Muzzle velocity {} m/s; shell {} kg, complete round {} kg; muzzle energy {} kJ; scatter {} mrad (still, "
      "aimed).\n\n",
      fixed(h.muzzle_velocity, 0), fixed(h.mass, 2), fixed(h.round_mass, 2), fixed(h.muzzle_energy_kj, 0),
      fixed(h.scatter * 1000.0, 2));
  out += fmt::format("| Range | Time of flight | Speed left | Hit chance ({} m wide target) |\n", fixed(3.0, 0));
  out += "|---:|---:|---:|---:|\n";
  // The star marks ranges out of reach and points to the note below the table, which is printed
  // whether or not a row carries a star. Hit chance is a fraction, so 0.42 prints as 42 %.
  for (const HandlingRange& row : h.ranges)
    out += fmt::format("| {} m{} | {} | {} | {} % |\n", fixed(row.range, 0), row.in_reach ? "" : " *",
                       number_text(row.time, 2, "s"), speed_text(row.speed), fixed(row.hit_chance * 100.0, 0));
  out += "\n\\* beyond the 600 m a shell flies in battle.\n\n";

  out += fmt::format("- Loading by hand: {} s a round ({} rounds a minute in this gun by hand).\n",
                     fixed(h.hand_load, 1), fixed(h.rounds_per_minute, 1));
  // The pair holds the arm's name first and its seconds second; an empty optional means that no
  // arm can lift the round.
  out += fmt::format("- Loading by arm: {}.\n",
                     h.arm_load ? fmt::format("{} s a round with a {} arm (pick, a quarter turn, ram)",
                                              fixed(h.arm_load->second, 1), h.arm_load->first)
                                : std::string("no arm lifts it"));
  out += fmt::format("- Rounds in a standard {} \u00d7 {} m rack: {}.\n", fixed(0.7, 1), fixed(0.6, 1), h.per_rack);
  // The price is tested before it is formatted, so a value that is not finite becomes a dash.
  out += fmt::format("- Price: {} cr a round.\n",
                     std::isfinite(h.price) ? cost::thousands(h.price) : std::string(dash));
}

// One row of the comparison, from the report's headline figures (which
// are taken by the same rules).
void comparison_row(std::string& out, const MunitionReport& r, bool own) {
  // Columns are picked by position, so the order of the headlines is part of this table's layout:
  // a headline inserted before index 6 shifts figures under the wrong heading. Fewer than seven
  // make at() throw.
  const std::vector<Headline> heads = r.headlines();
  // Used for the first four columns, where a missing value prints as 0. The last three hand the
  // optional itself to number_text.
  const auto value = [&](std::size_t i) { return heads.at(i).value.value_or(0.0); };
  out += fmt::format("| {}{} | {} mm | {} mm | {} % | {} % | {} | {} | {} |\n", r.round, own ? " (this)" : "",
                     fixed(value(0), 0), fixed(value(1), 0), fixed(value(2), 0), fixed(value(3), 0),
                     number_text(heads.at(4).value, 1, ""), number_text(heads.at(5).value, 0, "cr"),
                     number_text(heads.at(6).value, 0, "cr"));
}

}  // namespace

std::string munition(const MunitionReport& r) {
  std::string out;
  out += fmt::format("# Munition benchmark: {}\n\n", r.round);
  out += fmt::format("{}. Fired from a {}. Level: {}, seed {}.\n\n", r.summary, r.gun, lower_level(r.level), r.seed);
  out += "## Summary\n\n";
  const std::vector<Headline> heads = r.headlines();
  // The column title follows the references: with none there is no mean to announce, and it reads
  // plainly "Reference".
  headlines_table(out, heads, r.references.empty() ? "Reference" : "Stock rounds (mean)");
  std::string names;
  for (std::size_t i = 0; i < r.references.size(); ++i) {
    if (i > 0) names += ", ";
    names += r.references[i].round;
  }
  // The note is printed in either case; the names in brackets are added when there is at least one
  // reference.
  out += fmt::format("\nReferences: {}{}.\n\n", r.reference_note, r.references.empty() ? "" : " (" + names + ")");
  penetration(out, r);
  behind_and_blast(out, r);
  panel(out, r);
  handling(out, r.handling);
  // The round itself comes first as the row to compare with. Only this report's direct references
  // get rows; references held by those are not followed.
  if (!r.references.empty()) {
    out += "\n## Compared with\n\n";
    out += "| Round | Pen. 100 m | Pen. 60\u00b0 | Hit 250 m | Out in one | Shots to out | cr/round | cr/knock-out |\n"
           "|---|---:|---:|---:|---:|---:|---:|---:|\n";
    comparison_row(out, r, true);
    for (const MunitionReport& ref : r.references) comparison_row(out, ref, false);
  }
  return out;
}

}  // namespace sim::benchmark::text
