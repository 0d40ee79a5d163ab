/*
 * Turns a tank report into one Markdown string. The entry point tank() passes that string through
 * the section writers one after another, and each appends its heading, its explanation and its
 * tables. The bearing-by-round tables share one routine that asks a callback for the text of each
 * cell; the callback finds the resistance cell and counts over its tries. Shares with nothing to
 * divide by become a dash rather than 0 %, so a reader can tell "not measured" from "never
 * happened". The writers share no state but the string, yet their order matters, since some rely
 * on the blank line left by the one before.
 */
#include "sim/benchmark/text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "sim/benchmark/stand.hpp"
#include "sim/benchmark/tank_report.hpp"
#include "sim/core/format.hpp"
#include "sim/core/minmax.hpp"
#include "sim/vehicle/price.hpp"

namespace sim::benchmark::text {

namespace {

std::string num(std::uint64_t v) { return std::to_string(v); }

// "{:.0} %" of part / whole, or the dash when there is nothing to divide by.
std::string percent(double part, double whole) {
  // Written as a negated comparison so that a NaN base gives the dash as well as zero or a
  // negative one. With a part of 1 and a whole of 4 the result is "25 %".
  if (!(whole > 0.0)) return std::string(dash);
  return fixed(part / whole * 100.0, 0) + " %";
}

// One metre per second is 3.6 km/h, so 10 m/s reads "36.0 km/h".
std::string kmh(double metres_per_second) { return fixed(metres_per_second * 3.6, 1) + " km/h"; }

std::string bearing_label(double bearing) {
  return fixed(bearing, 0) + "\u00b0 " + std::string(bearing_name(bearing));
}

// The first cell of exactly that bearing, range and round.
const ResistCell* lookup(const TankReport& r, double bearing, double range, std::uint64_t round) {
  // Bearing and range are compared as exact doubles, so callers must pass the values the cells
  // were made with, as the report's own lists give them; a recomputed angle that differs in the
  // last bit finds nothing. A combination without a cell gives null, which each caller turns into
  // a dash or skips. The pointer refers into the report and lasts only as long as its cells do.
  for (const ResistCell& c : r.cells)
    if (c.bearing == bearing && c.range == range && c.round == round) return &c;
  return nullptr;
}

// The one definition of "disabled" for the counts made here from single tries, used both for the
// state right after the shot and for the state at the end of the aftermath.
bool disabling(bool immobile, bool silenced, bool out) { return immobile || silenced || out; }
// Reads the state stored under t.shot, the instant of the hit; the flags of the same names
// directly on the try are those at the end of the aftermath.
bool shot_disabled(const Try& t) { return disabling(t.shot.immobile, t.shot.silenced, t.shot.out); }

// Among the cell's hits, the share the shot alone disabled.
std::string by_shot_text(const ResistCell* c) {
  // A missing cell and a cell without a single hit both end as a dash, the second through the zero
  // base in percent.
  if (!c) return std::string(dash);
  std::uint32_t hits = 0, yes = 0;
  for (const Try& t : c->tries) {
    // Misses stay out of the base: with 10 shots, 4 hits and 1 of them disabling, the text is "25
    // %", not "10 %".
    if (!t.hit) continue;
    ++hits;
    if (shot_disabled(t)) ++yes;
  }
  return percent(yes, hits);
}

// Among the hits the shot left able to move and fire, the share disabled
// at the end of the aftermath.
std::string after_text(const ResistCell* c) {
  if (!c) return std::string(dash);
  std::uint32_t able = 0, yes = 0;
  for (const Try& t : c->tries) {
    // Hits already disabling at the instant leave the base too. With 10 hits, 4 disabled by the
    // shot and 3 of the other 6 disabled later, this gives 50 %, so the figure cannot be added to
    // that of by_shot_text, which has all hits as its base.
    if (!t.hit || shot_disabled(t)) continue;
    ++able;
    if (disabling(t.immobile, t.silenced, t.out)) ++yes;
  }
  return percent(yes, able);
}

// A table of bearings down and rounds across.
void matrix(std::string& out, const TankReport& r,
            const std::function<std::string(double bearing, std::uint64_t round)>& cell) {
  // The heading row, the alignment row and each body row must have one column per round plus the
  // bearing, or the Markdown table breaks; all three therefore loop over r.rounds.
  out += "| Bearing |";
  for (const std::string& name : r.rounds) {
    out += ' ';
    out += name;
    out += " |";
  }
  out += "\n|---|";
  for (std::size_t i = 0; i < r.rounds.size(); ++i) out += "---:|";
  out += "\n";
  for (double b : r.bearings) {
    out += "| ";
    out += bearing_label(b);
    out += " |";
    // The callback gets the index of the round, not its name, because the cells refer to rounds by
    // index.
    for (std::uint64_t k = 0; k < r.rounds.size(); ++k) {
      out += ' ';
      out += cell(b, k);
      out += " |";
    }
    out += "\n";
  }
  // The blank line ends the table, so that the caller can append the next heading straight away.
  out += "\n";
}

// "{} ({:.0} %)" of a count over its base, the count multiplied first.
std::string count_share(std::uint32_t count, std::uint32_t base) {
  // With a zero base the count is dropped as well and only the dash is shown. Otherwise 1 of 4
  // gives "1 (25 %)".
  if (base == 0) return std::string(dash);
  return fmt::format("{} ({} %)", count, fixed(static_cast<double>(count) * 100.0 / base, 0));
}

// Merges two kinds of runs into one mean and interval: those that ended with the vehicle out,
// known only by count, mean and standard deviation, and those stopped at the cap, which count as
// exactly the cap. For 3 runs of mean 4 and deviation 1 plus 1 run capped at 8, the mean is (8 +
// 12) / 4 = 5, the variance 14 / 3, and the text "5.0 ± 2.1 (4 runs, 1 not out in 8)".
std::string survive_text(const TankReport& r, const std::string& round_name, std::string_view aspect) {
  std::optional<std::uint64_t> index;
  // The rows refer to the round by index, so the name is resolved first; if two rounds had the
  // same name, the first would be used for both.
  for (std::uint64_t i = 0; i < r.rounds.size(); ++i)
    if (r.rounds[i] == round_name) {
      index = i;
      break;
    }
  if (!index) return std::string(dash);
  const Survive* row = nullptr;
  for (const Survive& s : r.survive)
    if (s.round == *index && s.aspect == aspect) {
      row = &s;
      break;
    }
  if (!row) return std::string(dash);
  const double n = row->hits.n, c = row->capped, cap = row->cap;
  const double runs = n + c;
  // A row in which no run was finished or capped has no mean, and going on would divide zero by
  // zero.
  if (runs == 0.0) return std::string(dash);
  const double mu = row->hits.mean, sd = row->hits.sd;
  const double mean = (c * cap + n * mu) / runs;
  // Rebuilds the sum of the squared hit counts from mean and deviation, taking sd as computed with
  // n - 1. In the example this is 3 * 16 + 2 * 1 = 50. With no finished runs the term is zero, and
  // the capped runs alone supply the mean.
  const double squares = n > 0.0 ? n * mu * mu + (n - 1.0) * sd * sd : 0.0;
  // A single run has no spread and would divide by zero. The lower limit of 0 catches a tiny
  // negative result of rounding when the runs are nearly equal, which would make the square root
  // below NaN.
  const double variance =
      runs == 1.0 ? 0.0 : geom::max_num((cap * cap * c + squares - mean * mean * runs) / (runs - 1.0), 0.0);
  // Half the 95 % interval of the mean under the normal approximation, 1.96 standard errors.
  const double half = 1.96 * std::sqrt(variance / runs);
  std::string suffix = row->capped > 0 ? fmt::format(", {} not out in {}", row->capped, row->cap) : std::string();
  // Appended after the note on capped runs, or to an empty suffix; both begin with a comma because
  // they follow the word "runs" inside the brackets.
  if (row->by_aftermath > 0) suffix = fmt::format("{}, {} put out in the aftermath of the last hit", suffix, row->by_aftermath);
  const auto total = row->hits.n + static_cast<std::uint64_t>(row->capped);
  // At one decimal a half width this small would say next to nothing, so it is left out. That also
  // covers a single run and runs that all ended alike, where it is 0.
  if (half > 0.05) return fmt::format("{} \u00b1 {} ({} runs{})", fixed(mean, 1), fixed(half, 1), total, suffix);
  return fmt::format("{} ({} runs{})", fixed(mean, 1), total, suffix);
}

// Changes ASCII letters only and independently of the locale; the bytes of multi-byte UTF-8
// characters lie outside A to Z and pass through untouched.
std::string lower(std::string_view s) {
  std::string o(s);
  for (char& ch : o)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return o;
}

std::string upper_first(std::string_view s) {
  std::string o(s);
  // The test for an empty string must come first, since the first character is read right after
  // it.
  if (!o.empty() && o[0] >= 'a' && o[0] <= 'z') o[0] = static_cast<char>(o[0] - 'a' + 'A');
  return o;
}

// ---- Sections --------------------------------------------------------------

void opening(std::string& out, const TankReport& r) {
  out += fmt::format("# Tank benchmark: {}\n\n", r.name);
  out += fmt::format("Price {} cr. Level: {}, seed {}.\n\n", cost::thousands(r.price), lower(level_name(r.level)), r.seed);
  // Present only in a report taken before the run was complete. The text then explains the dashes
  // and why findings and references may be absent, so that a reader does not take "Nothing stands
  // out." below for a result.
  if (r.partial) {
    const Partial& p = *r.partial;
    const std::string others =
        p.pending.empty() ? std::string() : fmt::format(", and {} other tests had not finished", p.pending.size());
    out += fmt::format(
        "**Partial report**: {}. {} resistance cells and {} hits-survived rows could still have taken more "
        "shots{}; figures shown as \u2013 were not measured; findings and the stock designs for comparison come "
        "at the end of a run.\n\n",
        p.cancelled ? "the run was stopped before its end" : "saved while the run was still going", p.cells_open,
        p.rows_open, others);
  }
  out += "## Summary\n\n";
  const auto heads = r.headlines();
  // The title of the reference column depends on whether stock designs were measured; the list of
  // their names and prices under the table appears under the same condition.
  headlines_table(out, heads, r.references.empty() ? "Reference" : "Stock designs (mean)");
  if (!r.references.empty()) {
    out += "\nReferences: the stock designs nearest its price, quick level: ";
    for (std::size_t i = 0; i < r.references.size(); ++i) {
      if (i > 0) out += ", ";
      out += fmt::format("{} ({} cr)", r.references[i].name, cost::thousands(r.references[i].price));
    }
    out += ".\n";
  }
  out += "\n## Findings\n\n";
  for (std::size_t i = 0; i < r.findings.size(); ++i) out += fmt::format("{}. {}\n", i + 1, r.findings[i]);
  if (r.findings.empty()) out += "Nothing stands out.\n";
}

void mobility(std::string& out, const Mobility& m) {
  const std::string lost = m.lost.empty() ? std::string("nothing") : m.lost;
  out += "\n## Mobility\n\n";
  out += fmt::format(
      "Driven in a bare world: full throttle from rest until the speed stops growing, then throttle off; full "
      "reverse; full steering standing, half steering at speed; full throttle with {} broken and no scrap to mend "
      "it.\n\n",
      lost);
  out += "| Figure | Value |\n|---|---:|\n";
  out += fmt::format("| Mass | {} t |\n", fixed(m.mass_t, 1));
  out += fmt::format("| Power to weight | {} kW/t ({} kW) |\n", fixed(m.power_to_weight, 1), fixed(m.power_kw, 0));
  // The pressure can be absent or infinite; both become a dash, as an infinite number would
  // otherwise be printed as such.
  const bool pressure = m.ground_pressure_kpa && std::isfinite(*m.ground_pressure_kpa);
  out += fmt::format("| Ground pressure | {} |\n",
                     pressure ? fixed(*m.ground_pressure_kpa, 0) + " kPa" : std::string(dash));
  // A vehicle that cannot drive keeps the rows on mass, power and pressure, which need no test
  // drive, and the table ends here instead of filling up with dashes.
  if (!m.drivable) {
    out += "| Drives | no (no engine or no running gear) |\n";
    return;
  }
  out += fmt::format("| Top speed forward | {} |\n", kmh(m.top_speed));
  out += fmt::format("| Top speed in reverse | {} |\n", kmh(m.reverse_speed));
  out += fmt::format("| Rest to 90 % of top speed | {} |\n", number_text(m.to_90, 1, "s"));
  out += fmt::format("| Stopping distance from top speed | {} |\n", number_text(m.stopping, 1, "m"));
  out += fmt::format("| Full turn on the spot | {} |\n", m.pivot_turn ? fixed(*m.pivot_turn, 1) + " s" : "cannot");
  out += fmt::format("| Turning circle at half steering, full throttle (diameter) | {} at {} |\n",
                     number_text(m.turning_circle, 1, "m"),
                     m.turning_speed ? kmh(*m.turning_speed) : std::string(dash));
  out += fmt::format("| Speed with {} broken | {} |\n", m.lost,
                     m.crippled_speed ? kmh(*m.crippled_speed) : std::string(dash));
  // Three cases: no fuel figure means there is no tank and fuel never runs out; litres without an
  // endurance print the amount alone; with both, the seconds are turned into minutes, so 5400 s
  // reads "90 min".
  if (!m.fuel_litres) {
    out += "| Fuel | unlimited (no tank) |\n";
  } else if (!m.endurance_s) {
    out += fmt::format("| Fuel | {} l |\n", fixed(*m.fuel_litres, 0));
  } else {
    out += fmt::format("| Fuel endurance at full throttle | {} min, {} km ({} l at {} l/s) |\n",
                       fixed(*m.endurance_s / 60.0, 0), fixed(m.endurance_km.value_or(0.0), 0),
                       fixed(*m.fuel_litres, 0), fixed(m.burn_rate.value_or(0.0), 2));
  }
}

void firepower(std::string& out, const Firepower& f) {
  out += "\n## Firepower\n\n";
  out += fmt::format("First round at a target 50 m off on the left (90\u00b0): {}.\n\n",
                     f.first_shot ? fixed(*f.first_shot, 1) + " s" : "none within a minute");
  // Must come before the next paragraph, which reads the firing time from the first gun and lets
  // it stand for every mount.
  if (f.guns.empty()) return;
  out += fmt::format(
      "Each mount fired along its rest line for {} s with crew, racks and loaders as designed. Groups hold 19 "
      "shots in 20, standing and moving at {}.\n\n",
      fixed(f.guns[0].seconds, 0), kmh(f.moving_speed));
  out += "| Gun | Round | Rounds/min | Aboard | Lasts | Group 100 m | Group 300 m | Moving 100 m | Moving 300 m |\n"
         "|---|---|---:|---:|---:|---:|---:|---:|---:|\n";
  for (const GunFire& g : f.guns) {
    // No figure and an infinite one both show a dash: ammunition that does not run down has no
    // time in minutes.
    const bool lasts = g.lasts_min && std::isfinite(*g.lasts_min);
    // Elements 0 and 1 of the group arrays fill the 100 m and 300 m columns, standing first and
    // then moving. A missing count of rounds aboard reads "unlimited", not a dash.
    out += fmt::format("| {}{} | {} | {}{} | {} | {} | {} m | {} m | {} m | {} m |\n", g.gun,
                       g.primary ? " (main)" : "", g.round.empty() ? std::string(dash) : g.round,
                       fixed(g.rounds_per_minute, 1), g.ran_dry ? " (ran dry)" : "",
                       g.rounds_aboard ? num(*g.rounds_aboard) : std::string("unlimited"),
                       lasts ? fixed(*g.lasts_min, 1) + " min" : std::string(dash), fixed(g.group_still[0], 2),
                       fixed(g.group_still[1], 2), fixed(g.group_moving[0], 2), fixed(g.group_moving[1], 2));
  }
}

void repair(std::string& out, const TankReport& r) {
  out += "\n## Repair\n\n";
  out += "One job at a time on a fresh vehicle, crew and scrap as designed, the world stepped until it is done.\n\n";
  out += "| Job | Time | Scrap | Note |\n|---|---:|---:|---|\n";
  for (const Repair& j : r.repairs)
    out += fmt::format("| {} | {} | {} kg | {} |\n", j.job, j.seconds ? fixed(*j.seconds, 0) + " s" : "not done",
                       fixed(j.scrap, 1), j.note);
  if (!r.unreachable.empty()) {
    out += "\nOut of the crew's reach:\n\n";
    for (const std::string& u : r.unreachable) out += "- " + u + "\n";
  }
  out += "\n### Damage control after hits\n\n";
  out += fmt::format(
      "Every resistance hit that left fire or rounds cooking off was followed on, the crew fighting it as they "
      "would by default, until nothing burned or cooked off, the vehicle was out of the fight, or {} s. A fire is "
      "under control when every fire is out by then, no rack went off from it and the vehicle did not burn "
      "out.\n\n",
      fixed(60.0, 0));
  out += "| Aspect | Hits | Fires started | Under control | Time to put out | Racks set off by the shot | Racks cooked "
         "off after | Burnt out | Crew lost to the shot | Crew lost after | Survived the shot | Then lost |\n"
         "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  // Each pair holds the aspect asked of damage_control and the label of the row. The last row is
  // the one over all aspects.
  constexpr std::string_view aspects[4][2] = {{"front", "front"}, {"side", "sides"}, {"rear", "rear"}, {"", "all"}};
  for (const auto& [aspect, label] : aspects) {
    const DamageControl dc = r.damage_control(aspect);
    // Without a single timed fire there is no mean to print, so the unit is dropped together with
    // the number.
    const std::string time =
        dc.time_to_put_out.n > 0 ? dc.time_to_put_out.text(1.0, 0) + " s" : std::string(dash);
    // The shares have different bases: fires under control are of the fires started, survivors of
    // the hits, and later losses of the survivors. With 10 hits, 8 survived and 2 of those lost
    // afterwards, the last two columns read "8 (80 %)" and "2 (25 %)".
    out += fmt::format("| {} | {} | {} | {} | {} | {} | {} | {} | {} | {} | {} | {} |\n", label, dc.hits,
                       dc.fires_started, count_share(dc.under_control, dc.fires_started), time, dc.racks_by_shot,
                       dc.racks_after, dc.burnt_out, dc.crew_by_shot, dc.crew_after,
                       count_share(dc.survived_shot, dc.hits), count_share(dc.then_lost, dc.survived_shot));
  }
}

void resistance_intro(std::string& out, const TankReport& r) {
  std::uint64_t shots = 0, hits = 0;
  for (const ResistCell& c : r.cells) {
    // In this share n counts the shots and yes the hits among them; in the outcome shares of the
    // same cell the base is the hits.
    shots += c.hits.n;
    hits += c.hits.yes;
  }
  std::string ranges;
  for (std::size_t i = 0; i < r.ranges.size(); ++i) {
    if (i > 0) ranges += " and ";
    ranges += fixed(r.ranges[i], 0) + " m";
  }
  const Sampling& s = r.sampling;
  // The most strips a pass can have if the least number of passes is to fit into the shot limit.
  // With 200 tries, 2 passes and a strip limit of 60 it is 200 / 2 = 100, then cut to 60. The
  // inner maximum avoids division by zero, the next line keeps at least one strip, and a strip
  // limit of 0 means no limit.
  std::uint64_t most = std::uint64_t{s.max_tries} / std::max(s.min_passes, std::uint32_t{1});
  most = std::max(most, std::uint64_t{1});
  if (s.max_strips != 0) most = std::min(most, std::uint64_t{s.max_strips});
  std::string strips = "0";
  // The strip counts can differ between bearings, so the text gives a span such as "8 to 12", or
  // one number when lowest and highest agree.
  if (!r.strips.empty()) {
    std::uint32_t lo = r.strips[0], hi = r.strips[0];
    for (std::uint32_t v : r.strips) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    strips = lo == hi ? num(lo) : fmt::format("{} to {}", lo, hi);
  }
  out += "\n## Resistance\n\n";
  out += fmt::format(
      "Shot from {} bearings at {} by each round from a standard gun of its calibre, with its scatter, each shot "
      "on a fresh vehicle: {} shots, {} hits. Aimed across what the shooter sees in strips one every {} m (at "
      "least {}, at most {} a pass; {} from these bearings), each shot at a point drawn within its strip; every "
      "bearing, range and round gets at least {} pass{} over its strips, then another pass at a time while its "
      "hits did not all do the same and the 95 % interval of a share (perforated, disabled, out) is wider than "
      "\u00b1 {} points, up to {} shots. Shares are of hits; \u00b1 is half the width of the 95 % interval. "
      "Disabled: after the hit it cannot move (no engine running, a track broken, a wheel lost), cannot fire (no "
      "main gun working) or is out of the fight.\n\n",
      r.bearings.size(), ranges, cost::thousands(static_cast<double>(shots)), cost::thousands(static_cast<double>(hits)),
      fixed(s.spacing, 2), s.min_strips, most, strips, s.min_passes, s.min_passes == 1 ? "" : "es",
      fixed(s.target * 100.0, 0), s.max_tries);
}

void by_bearing(std::string& out, const TankReport& r) {
  out += "### By bearing (all rounds, both ranges)\n\n";
  out += "| Bearing | Hits | Disabled | Cannot move | Cannot fire | Out of the fight | Perforated |\n"
         "|---|---:|---:|---:|---:|---:|---:|\n";
  for (double b : r.bearings) {
    // One running share per measure, filled by position in all_measures but read below by the
    // enum's value. The list must therefore follow the order of the enum and hold no more than
    // five measures, or columns would be swapped or the array overrun.
    Share sum[5]{};
    for (const ResistCell& c : r.cells) {
      if (c.bearing != b) continue;
      for (std::size_t k = 0; k < all_measures.size(); ++k) {
        const Share& x = c.share(all_measures[k]);
        // Counts are pooled before dividing, so every hit weighs the same: 1 of 2 and 1 of 8 give
        // 2 of 10, or 20 %, where the mean of the two shares would be about 31 %.
        sum[k].yes += x.yes;
        sum[k].n += x.n;
      }
    }
    const auto at = [&](Measure m) { return sum[static_cast<std::size_t>(m)]; };
    out += fmt::format("| {} | {} | {} | {} | {} | {} | {} |\n", bearing_label(b), at(Measure::Disabled).n,
                       at(Measure::Disabled).text_pm(), at(Measure::Immobile).text_pm(),
                       at(Measure::Silenced).text_pm(), at(Measure::Out).text_pm(),
                       at(Measure::Perforated).text_pm());
  }
  out += "\n";
}

void outcome_matrices(std::string& out, const TankReport& r) {
  if (!r.ranges.empty()) {
    for (Measure m : {Measure::Disabled, Measure::Out})
      for (double range : r.ranges) {
        out += fmt::format("### {}, {} m\n\n", upper_first(measure_label(m)), fixed(range, 0));
        matrix(out, r, [&](double b, std::uint64_t k) {
          const ResistCell* c = lookup(r, b, range, k);
          // No cell and a cell without hits look the same in the table: this line handles the
          // first, and the zero base in percent the second.
          if (!c) return std::string(dash);
          const Share& s = c->share(m);
          return percent(s.yes, s.n);
        });
      }
  }
  // These tables are counted from the single tries, because the shares stored in a cell do not
  // separate the instant of the shot from its aftermath.
  for (double range : r.ranges) {
    out += fmt::format("### Disabled by the shot alone, {} m\n\n", fixed(range, 0));
    matrix(out, r, [&](double b, std::uint64_t k) { return by_shot_text(lookup(r, b, range, k)); });
    out += fmt::format(
        "### Disabled only in the aftermath, {} m (share of hits the shot had left able to move and fire)\n\n",
        fixed(range, 0));
    matrix(out, r, [&](double b, std::uint64_t k) { return after_text(lookup(r, b, range, k)); });
  }
  out += "### Crew per hit\n\n";
  out += fmt::format(
      "Of {} crew: by bearing and round, both ranges, the mean crew killed by a hit (the shot and what follows "
      "it), the mean harmed (wounds weighed by the harm, a man killed from whole counting one) and the most one "
      "hit killed.\n\n",
      r.crew);
  matrix(out, r, [&](double b, std::uint64_t k) {
    std::uint64_t hits = 0, killed = 0;
    std::uint32_t worst = 0;
    double harm = 0.0;
    // Both ranges are pooled before the division, so a range with more hits has more weight in the
    // means. The worst case is the maximum over single hits, not over cells.
    for (double range : r.ranges) {
      const ResistCell* c = lookup(r, b, range, k);
      if (!c) continue;
      for (const Try& t : c->tries) {
        if (!t.hit) continue;
        ++hits;
        killed += t.killed;
        harm += t.harm;
        worst = std::max(worst, t.killed);
      }
    }
    if (hits == 0) return std::string(dash);
    const double h = static_cast<double>(hits);
    return fmt::format("{} killed, {} harmed, worst {}", fixed(static_cast<double>(killed) / h, 2), fixed(harm / h, 2),
                       worst);
  });
}

void detail(std::string& out, const TankReport& r) {
  out += "### Detail\n\n";
  out += "Shots and hits behind each row; \u00b1 is half the width of the 95 % interval of the disabled share (a dash "
         "where nothing was measured). Disabled and crew lost are at the end of each hit's aftermath; \"by the "
         "shot\" counts the instant alone, \"after\" what followed it.\n\n";
  out += "| Round | Range | Bearing | Shots | Hits | Perforated | Cannot move | Cannot fire | Out | Disabled | \u00b1 | "
         "Disabled by the shot | Crew lost | Crew by the shot / after | Crew harmed | Worst hit | Fires | Cook-offs | "
         "Part lost most |\n"
         "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n";
  for (const ResistCell& c : r.cells) {
    const auto pc = [](const Share& s) { return percent(s.yes, s.n); };
    // The interval is computed only with at least one hit behind it, and scaled from a fraction to
    // percentage points.
    const std::string pm = c.disabled.n > 0
                               ? fixed(wilson_half_width(c.disabled.yes, c.disabled.n, z_squared) * 100.0, 0)
                               : std::string(dash);
    std::uint64_t by_shot = 0, after = 0, hits = 0;
    std::uint32_t worst = 0;
    double harm = 0.0;
    for (const Try& t : c.tries) {
      if (!t.hit) continue;
      ++hits;
      // Splits the dead of each hit so that both parts add up to t.killed: 2 at the instant and 3
      // in the end count as 2 and 1. Were the instant count the larger one, the minimum and the
      // comparison on the next line would keep the sum right and stop the unsigned subtraction
      // from wrapping round.
      by_shot += std::min(t.shot.killed, t.killed);
      after += t.killed > t.shot.killed ? t.killed - t.shot.killed : 0;
      harm += t.harm;
      worst = std::max(worst, t.killed);
    }
    const std::string harmed = hits > 0 ? fixed(harm / static_cast<double>(hits), 2) : std::string(dash);
    const std::string part =
        c.worst_part ? fmt::format("{} ({})", c.worst_part->first, c.worst_part->second) : std::string(dash);
    // An index beyond the list of rounds gives a dash instead of reading past its end.
    const std::string round = c.round < r.rounds.size() ? r.rounds[c.round] : std::string(dash);
    out += fmt::format(
        "| {} | {} m | {}\u00b0 | {} | {} | {} | {} | {} | {} | {} | {} | {} | {} | {} / {} | {} | {} | {} | {} | {} "
        "|\n",
        round, fixed(c.range, 0), fixed(c.bearing, 0), c.hits.n, c.hits.yes, pc(c.perforated), pc(c.immobile),
        pc(c.silenced), pc(c.out), pc(c.disabled), pm, by_shot_text(&c), c.killed, by_shot, after, harmed, worst,
        c.fires, c.cook_offs, part);
  }
}

void weak_spots(std::string& out, const TankReport& r) {
  out += "\n### Weak spots found\n\n";
  // Returning here leaves the section with its sentence alone, without an empty table under it.
  if (r.weak_spots.empty()) {
    out += "None: from no bearing did hits through one stretch of what the shooter sees disable it at least half the "
           "time and clearly more often than elsewhere on that side.\n";
    return;
  }
  out += "Stretches of what a shooter sees (as he sees it, from the middle of the vehicle's width) where a single hit "
         "disabled it at least half the time and clearly more often than hits elsewhere on that side; the lightest "
         "round that does it, both ranges together.\n\n";
  out += "| Bearing | Where | Round | Disabled | Out | Elsewhere on that side |\n|---|---|---|---:|---:|---:|\n";
  for (const WeakSpot& w : r.weak_spots) {
    const std::string round = w.round < r.rounds.size() ? r.rounds[w.round] : std::string(dash);
    out += fmt::format("| {} | {} | {} | {} of {} hits | {} | {} % |\n", bearing_label(w.bearing), w.where_text(),
                       round, w.disabled, w.hits, w.out, fixed(w.elsewhere * 100.0, 0));
  }
}

void hits_survived(std::string& out, const TankReport& r) {
  const Sampling& s = r.sampling;
  out += "\n### Hits survived (100 m)\n\n";
  out += fmt::format(
      "Hits taken before the one that put it out, shooting on once a reload (a run not out by the cap counts the "
      "cap). At least {} runs; more while the 95 % interval is wider than \u00b1 {} hits and \u00b1 {} % of the "
      "mean, up to {} runs and about {} shots a row. Mean \u00b1 half the 95 % interval, runs behind it.\n\n",
      s.runs_min, fixed(s.survive_target, 1), fixed(s.survive_rel * 100.0, 0), s.runs_max, s.survive_shots);
  out += "| Round | Front | Side | Rear |\n|---|---:|---:|---:|\n";
  // One row per round in the report's order; a round or aspect without runs still gets its place,
  // filled with a dash.
  for (const std::string& name : r.rounds)
    out += fmt::format("| {} | {} | {} | {} |\n", name, survive_text(r, name, "front"), survive_text(r, name, "side"),
                       survive_text(r, name, "rear"));
}

}  // namespace

void headlines_table(std::string& out, std::span<const Headline> headlines, std::string_view reference_title) {
  out += fmt::format("| Figure | Value | {} | Rating | How measured |\n", reference_title);
  out += "|---|---:|---:|---|---|\n";
  for (const Headline& h : headlines) {
    std::string rating;
    // A rating needs both figures; without either one the column stays empty rather than saying
    // "similar".
    if (h.value && h.reference) {
      // Differences within the margin count as similar: 3 points for percentages, otherwise 5 % of
      // the reference. Against a reference of 40 the margin is 2, so 41 is similar and 43 better.
      // The small floor keeps the margin above zero when the reference is 0.
      const double margin = h.unit == "%" ? 3.0 : 0.05 * geom::max_num(std::abs(*h.reference), 1e-9);
      // Turned round for figures where less is better, so that a positive difference is an
      // advantage in either case.
      const double d = h.higher_is_better ? *h.value - *h.reference : *h.reference - *h.value;
      rating = d > margin ? "better" : d < -margin ? "worse" : "similar";
    }
    const std::string how =
        h.note.empty() ? h.how : fmt::format("{} ({}; \u00b1 is the 95 % interval)", h.how, h.note);
    out += fmt::format("| {} | {} | {} | {} | {} |\n", h.label, h.value_pm_text(),
                       number_text(h.reference, h.decimals, h.unit), rating, how);
  }
}

std::string tank(const TankReport& report) {
  std::string out;
  out.reserve(16384);
  // The sections must stay in this order: those from the bearing table to the detail table begin
  // with a bare heading and need the blank line that the section before them leaves at its end.
  opening(out, report);
  mobility(out, report.mobility);
  firepower(out, report.firepower);
  repair(out, report);
  resistance_intro(out, report);
  by_bearing(out, report);
  outcome_matrices(out, report);
  detail(out, report);
  weak_spots(out, report);
  hits_survived(out, report);
  return out;
}

}  // namespace sim::benchmark::text
