/*
 * Turns a munition report into the strings, coloured cells and chart points that the report's tabs
 * lay out, and draws nothing itself. The functions keep no state and build their result afresh
 * from what they are given, so there is no order of calls to keep. Small helpers at the top settle
 * the units and the wording of absent values, and the row builders go through them or through the
 * statistics' own text methods. The references nested in a report are read in two places:
 * munition_how names them, and comparison_rows sends them through the same row builder as the
 * report itself.
 */
#include "client/bench/report/munition_view.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <cctype>

#include <fmt/format.h>

#include "client/editor/units.hpp"
#include "sim/core/format.hpp"

namespace client::bench::report {

namespace {

constexpr Rgba mun_chart_green = Rgba::opaque(110, 220, 130);
constexpr Rgba mun_chart_blue = Rgba::opaque(120, 170, 255);
constexpr Rgba mun_chart_amber = Rgba::opaque(255, 200, 80);

// The stat is held in metres and scaled by 1000 as it is written, so a caller must not scale it
// first.
std::string mun_mm_stat(const sb::Stat& s) { return fmt::format("{} mm", s.text(1000.0, 0)); }

// The plain-number counterpart of mun_mm_stat: 0.125 m reads "125 mm".
std::string mun_mm(double metres) { return fmt::format("{} mm", sim::fixed(metres * 1000.0, 0)); }

// A speed on arrival; "–" when the shell does not get there.
std::string mun_speed_text(std::optional<double> speed) {
  // The empty optional is tested first because it must not be dereferenced; the finite test then
  // sends infinity and NaN to the same dash.
  if (!speed || !std::isfinite(*speed)) return std::string(sb::dash);
  return fmt::format("{} m/s", sim::grouped(*speed, 0));
}

// The index of the row whose key is nearest `target`, the first of equally
// near ones; none for an empty list.
template <class T, class Key>
std::optional<std::size_t> mun_nearest(const std::vector<T>& rows, double target, Key key) {
  std::optional<std::size_t> best;
  double distance = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double d = std::fabs(key(rows[i]) - target);
    // `!best` takes the first row whatever its distance, and the strict `<` keeps the earlier of
    // two ties: for a target of 250 and keys 100 and 400, both are 150 off and index 0 stays.
    if (!best || d < distance) {
      best = i;
      distance = d;
    }
  }
  return best;
}

MunCell mun_plain(std::string text) { return MunCell{std::move(text), std::nullopt}; }

// Text and colour come from one call on the same counts, so the two cannot disagree.
MunCell mun_good_share(const sb::Share& s) {
  const ShareCell c = share_cell_good(s.yes, s.n);
  return MunCell{c.text, c.colour};
}

// An absent distance is worded, not dashed: here it is a result, an effect not reached even at
// contact.
std::string mun_distance_text(std::optional<double> metres) {
  return metres ? fmt::format("{} m", sim::fixed(*metres, 2)) : std::string("not even touching");
}

}  // namespace

std::string range_text(double range,
                       bool in_reach) { return fmt::format("{} m{}", sim::grouped(range, 0), in_reach ? "" : " *"); }

// ---- Summary ----

std::string munition_heading(const MunitionReport& r) { return fmt::format("{} from a {}", r.round, r.gun); }

std::string munition_coming(const MunitionReport& shown, std::string_view round, Level level) {
  const auto lower = [](std::string_view word) {
    std::string out(word);
    // `std::tolower` is undefined for negative values other than EOF, which a plain char may hold
    // for a non-ASCII byte, hence the cast to unsigned char first.
    if (!out.empty()) out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
    return out;
  };
  // The old round is named only when it differs from the one now running; a second run of the same
  // round reads "the last run's (" with no name between.
  const std::string of = shown.round == round ? "" : fmt::format(" of {}", shown.round);
  return fmt::format("Coming in: a {} run of {} is under way. The figures below are the last run's{} ({} run, seed "
                     "{}) until the new ones come.",
                     lower(sb::level_name(level)), round, of, lower(sb::level_name(shown.level)), shown.seed);
}

std::string munition_how(const MunitionReport& r) {
  std::string out = fmt::format("{}. {} run, seed {}. References: {}.", r.summary, sb::level_name(r.level), r.seed,
                                r.reference_note);
  // Without references there is no mean to explain, and the name lists below would be empty.
  if (r.references.empty()) return out;
  // The comparison table below may show only some of its rows in the
  // window's height: the mean is said of every round it is taken over.
  const auto listed = [](const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // The separator goes in before name i, and the last one is "and": one name gives "a", two
      // give "a and b", three give "a, b and c".
      if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
      text += names[i];
    }
    return text;
  };
  // `none_out` is a part of `all`, so equal sizes mean that no reference put anything out. The
  // note is dropped then, since there are no other rounds left for the means to be of.
  std::vector<std::string> all, none_out;
  for (const MunitionReport& ref : r.references) {
    all.push_back(ref.round);
    if (!ref.mean_shots_to_ko()) none_out.push_back(ref.round);
  }
  // A round that put nothing out has no shots or price per knock-out, and
  // those two means are of the others.
  const std::string left_out =
      none_out.empty() || none_out.size() == all.size()
          ? std::string()
          : fmt::format(" ({} put nothing out: not in the knock-out means)", listed(none_out));
  // The column's name is joined by a no-break space: the wrap breaks only
  // at ordinary blanks, and "Stock" alone at a line's end read as a word of
  // the sentence.
  return fmt::format("{} Stock\u00a0(mean) is the mean of {}{}.", out, listed(all), left_out);
}

// The pushes are positional: their order is the order of the table's columns. comparison_rows uses
// this for the report and for each reference, so a figure added here appears in all rows at the
// same place.
std::vector<std::string> comparison_row(const MunitionReport& r, std::string_view name) {
  std::vector<std::string> row{std::string(name)};
  // Only a row at exactly 100.0 m counts here, unlike the angle and the hit chance below, which
  // take the nearest row. A report without that row shows "0 mm".
  const auto at_100 = std::ranges::find_if(r.range_pen, [](const sb::RangePen& p) { return p.range == 100.0; });
  row.push_back(at_100 == r.range_pen.end() ? "0 mm" : mun_mm(at_100->real.mean));
  // With rows at 0, 30, 55 and 70 degrees this takes 55, being 5 off against 10. An empty list
  // gives "0 mm".
  const std::optional<std::size_t> a = mun_nearest(r.angle_pen, 60.0, [](const sb::AnglePen& p) { return p.angle_deg; });
  row.push_back(a ? mun_mm(r.angle_pen[*a].real.mean) : "0 mm");
  const std::optional<std::size_t> h =
      mun_nearest(r.handling.ranges, 250.0, [](const sb::HandlingRange& p) { return p.range; });
  // `hit_chance` is a fraction, so 0.83 reads "83 %"; with no ranges at all the column shows 0.
  row.push_back(fmt::format("{} %", sim::fixed(h ? r.handling.ranges[*h].hit_chance * 100.0 : 0.0, 0)));
  // Shots are pooled over the target cells before dividing, so a cell weighs by its number of
  // shots: 1 of 10 and 9 of 30 give 10 of 40, 25 %, where the mean of the two shares would be 20
  // %.
  std::uint64_t yes = 0, n = 0;
  for (const sb::TargetCell& c : r.targets) {
    yes += c.one_shot.yes;
    n += c.one_shot.n;
  }
  row.push_back(fmt::format("{} %",
                            sim::fixed(n == 0 ? 0.0 : 100.0 * static_cast<double>(yes) / static_cast<double>(n), 0)));
  // Empty for a round that put nothing out, so both columns that use it have to test it before
  // reading the value.
  const std::optional<double> shots = r.mean_shots_to_ko();
  // A bare number: number_text would leave the space before an empty unit.
  row.push_back(shots && std::isfinite(*shots) ? sim::fixed(*shots, 1) : std::string(sb::dash));
  row.push_back(fmt::format("{} cr", sim::fixed(r.handling.price, 1)));
  // The product is formed only when there is a mean; otherwise the empty optional is handed on. At
  // 12.5 cr a round and 4 shots the figure is 50 cr.
  row.push_back(sb::number_text(shots ? std::optional(r.handling.price * *shots) : std::nullopt, 0, "cr"));
  return row;
}

std::vector<std::vector<std::string>> comparison_rows(const MunitionReport& r) {
  std::vector<std::vector<std::string>> rows;
  if (r.references.empty()) return rows;
  rows.push_back(comparison_row(r, fmt::format("{} (this)", r.round)));
  for (const MunitionReport& ref : r.references) rows.push_back(comparison_row(ref, ref.round));
  return rows;
}

// ---- Penetration ----

std::array<Series, 2> range_series(const MunitionReport& r) {
  std::array<Series, 2> s{Series{"real", mun_chart_green, {}}, Series{"nominal", mun_chart_blue, {}}};
  for (const sb::RangePen& p : r.range_pen) {
    // The points go in by index, so s[0] has to stay the real curve and s[1] the nominal one.
    // Range stays in metres on the x axis; only the thickness is scaled.
    s[0].points.emplace_back(p.range, p.real.mean * 1000.0);
    s[1].points.emplace_back(p.range, p.nominal * 1000.0);
  }
  return s;
}

std::array<Series, 2> angle_series(const MunitionReport& r) {
  std::array<Series, 2> s{Series{"plate", mun_chart_green, {}}, Series{"along the path", mun_chart_amber, {}}};
  for (const sb::AnglePen& p : r.angle_pen) {
    // Both curves get one point from each row and so share their x values, in degrees.
    s[0].points.emplace_back(p.angle_deg, p.real.mean * 1000.0);
    s[1].points.emplace_back(p.angle_deg, p.along_path * 1000.0);
  }
  return s;
}

std::vector<std::vector<std::string>> range_pen_rows(const MunitionReport& r) {
  std::vector<std::vector<std::string>> rows;
  for (const sb::RangePen& p : r.range_pen)
    rows.push_back({range_text(p.range, p.in_reach), mun_speed_text(p.speed), mun_mm_stat(p.real), mun_mm(p.nominal)});
  return rows;
}

std::string ricochet_line(const MunitionReport& r) {
  // No sample in `ricochet_from` means that no glancing angle was found, and the sentence says so
  // instead of printing an empty statistic.
  const std::string angle = r.ricochet_from.n > 0 ? fmt::format("{}° from square on", r.ricochet_from.text(1.0, 1))
                                                  : std::string("no angle up to 89°");
  return fmt::format("Starts to glance off a {} mm plate at {}.", sim::fixed(r.ricochet_plate * 1000.0, 0), angle);
}

std::vector<std::vector<std::string>> material_rows(const MunitionReport& r) {
  std::vector<std::vector<std::string>> rows;
  for (const sb::MaterialPen& m : r.materials) rows.push_back({m.material, mun_mm_stat(m.real), mun_mm(m.nominal)});
  return rows;
}

std::string spaced_line(const MunitionReport& r) {
  // The skirt's 10 mm and the 0.5 m gap are written here and not read from the report; only the
  // two penetrations come from it. They have to agree with the set-up that `spaced` was measured
  // with.
  return fmt::format(
      "Spaced armour: behind a {} mm skirt {} m in front it gets through {} mm of main plate (bare: {} "
      "mm).",
      sim::fixed(10.0, 0), sim::fixed(0.5, 1), r.spaced.text(1000.0, 0), sim::fixed(r.bare * 1000.0, 0));
}

// ---- Behind the armour and blast ----

std::vector<MunRow> behind_rows(const MunitionReport& r) {
  std::vector<MunRow> rows;
  for (const sb::Behind& b : r.behind) {
    // The factor 1.0 leaves a value in its own unit, as for the fragment count and the energy
    // already in kJ. The cone gets a bare dash without samples, so that no degree sign follows it.
    rows.push_back({mun_plain(fmt::format("{} mm ({})", sim::fixed(b.plate * 1000.0, 0), b.label)),
                    mun_good_share(b.perforated),
                    mun_plain(b.fragments.text(1.0, 0)), mun_plain(fmt::format("{} kJ", b.energy_kj.text(1.0, 1))),
                    mun_plain(b.cone_deg.n > 0 ? fmt::format("{}°", b.cone_deg.text(1.0, 0)) : std::string(sb::dash)),
                    mun_plain(mun_mm_stat(b.depth))});
  }
  return rows;
}

std::optional<std::vector<KeyValue>> blast_rows(const MunitionReport& r) {
  // The empty optional has to be passed on before the dereference below.
  if (!r.blast) return std::nullopt;
  const sb::Blast& b = *r.blast;
  return std::vector<KeyValue>{
      {"TNT", fmt::format("{} kg", sim::fixed(b.tnt_kg, 3))},
      {"Crater in a plate it does not get through (radius)", mun_mm_stat(b.crater)},
      {"Fragments of the burst", b.fragments.text(1.0, 0)},
      {"Breaks a track (from its outer face)", mun_distance_text(b.track)},
      {"Hurts a man in the open", mun_distance_text(b.crew)},
      {"Holes a thin-skinned part (6 mm steel)", mun_distance_text(b.thin)},
  };
}

// ---- Against vehicles ----

std::string targets_how(const MunitionReport& r) {
  // `front()` is undefined on an empty vector, so a report without target cells gives a cap of 0.
  return fmt::format(
      "Each vehicle stands alone, crew at their stations; the round is aimed at its centre with the gun's scatter "
      "and the world steps as in battle. A run shoots a fresh vehicle once a reload until it is out of the fight (at "
      "most {} shots). Hit, perforated and out-in-one are of first shots; the rest per hit.",
      sim::grouped(static_cast<std::int64_t>(r.targets.empty() ? 0u : r.targets.front().cap)));
}

std::vector<MunRow> target_rows(const MunitionReport& r) {
  std::vector<MunRow> rows;
  for (const sb::TargetCell& c : r.targets) {
    MunRow row{mun_plain(c.vehicle), mun_plain(c.aspect), mun_plain(fmt::format("{} m", sim::fixed(c.range, 0)))};
    // Multiplying by 100.0 first makes the division floating point: 3 hits of 4 give 75 %, where
    // whole numbers would give 0. No shots give a dash instead of a division by zero.
    row.push_back(mun_plain(c.hits.n == 0 ? std::string(sb::dash)
                                      : fmt::format("{} %", sim::fixed(100.0 * c.hits.yes / c.hits.n, 0))));
    row.push_back(mun_good_share(c.perforated));
    row.push_back(mun_good_share(c.one_shot));
    // One of three texts: the shots alone when `capped` is 0, the shots with "(3 not out)" when it
    // is 3, and "not in 10" when there is no sample and the cap is 10.
    if (c.shots_to_ko.n > 0)
      row.push_back(mun_plain(c.capped > 0 ? fmt::format("{} ({} not out)", c.shots_to_ko.text(1.0, 1), c.capped)
                                       : c.shots_to_ko.text(1.0, 1)));
    else row.push_back(mun_plain(fmt::format("not in {}", c.cap)));
    // The order in the braces is the order of these four columns.
    for (const double v : {c.per_hit.destroyed, c.per_hit.killed, c.per_hit.fires, c.per_hit.cook_offs})
      row.push_back(mun_plain(sim::fixed(v, 2)));
    row.push_back(mun_plain(sb::number_text(c.price_per_ko, 0, "cr")));
    rows.push_back(std::move(row));
  }
  return rows;
}

// ---- Handling ----

std::vector<KeyValue> handling_rows(const MunitionReport& r) {
  const sb::Handling& h = r.handling;
  // Two values change unit on the way: the muzzle energy goes from kilojoules to joules for
  // units::energy, and the scatter from radians to milliradians, 0.0004 becoming 0.4. `arm_load`
  // is a pair with the arm in `first` and the seconds in `second`, empty when there is none.
  return {
      {"Muzzle velocity in this gun", fmt::format("{} m/s", sim::grouped(h.muzzle_velocity, 0))},
      {"Shell / complete round", fmt::format("{} kg / {} kg", sim::fixed(h.mass, 2), sim::fixed(h.round_mass, 2))},
      {"Muzzle energy", units::energy(h.muzzle_energy_kj * 1000.0)},
      {"Scatter (still, aimed)", fmt::format("{} mrad", sim::fixed(h.scatter * 1000.0, 2))},
      {"Loading by hand",
       fmt::format("{} s ({} rounds a minute)", sim::fixed(h.hand_load, 1), sim::fixed(h.rounds_per_minute, 1))},
      {"Loading by arm",
       h.arm_load ? fmt::format("{} s with a {} arm", sim::fixed(h.arm_load->second, 1), h.arm_load->first)
                                    : std::string("no arm lifts it")},
      {"Rounds in a standard 0.7 × 0.6 m rack", sim::grouped(static_cast<std::int64_t>(h.per_rack))},
      {"Price", fmt::format("{} cr a round", sim::fixed(h.price, 1))},
  };
}

std::vector<MunRow> flight_rows(const MunitionReport& r) {
  std::vector<MunRow> rows;
  // share_colour gets the chance of a miss, so a hit chance of 0.9 is coloured like a share of
  // 0.1. The clamp keeps its input within 0 to 1.
  for (const sb::HandlingRange& f : r.handling.ranges)
    rows.push_back({mun_plain(range_text(f.range, f.in_reach)), mun_plain(sb::number_text(f.time, 2, "s")),
                    mun_plain(mun_speed_text(f.speed)),
                    MunCell{fmt::format("{} %", sim::fixed(f.hit_chance * 100.0, 0)),
                            share_colour(std::clamp(1.0 - f.hit_chance, 0.0, 1.0))}});
  return rows;
}

}  // namespace client::bench::report
