/*
 * Turns the figures of a benchmark report into the short texts and colours its window shows, and
 * saves a report's text to disk. The functions share no state: each works from its arguments
 * alone, and only save_report touches the disk. A share runs through wilson for its interval, then
 * share_colour, then paled, so a cell shows both how bad a figure is and how sure. The crew
 * figures split a try's totals against the part kept in t.shot, through killed_in and harm_in.
 * Where nothing was measured, the cells give a dash and the verdicts give nullopt, not a zero.
 */
#include "client/bench/report/figures.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "client/settings/settings_file.hpp"
#include "sim/benchmark/tank_report.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/core/format.hpp"

namespace client::bench::report {

namespace fs = std::filesystem;

namespace {

// The clamp must come before the cast, since converting a double outside 0..255 to a byte is
// undefined. The fraction is dropped, not rounded: 182.5 gives 182.
std::uint8_t channel(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

std::string percent(double share) { return fmt::format("{} %", sim::fixed(share * 100.0, 0)); }

// The first line of a file; empty when it cannot be read.
std::string first_line(const fs::path& path) {
  // Binary mode leaves line endings as they are on disk, so a trailing carriage return survives
  // here just as it does in first_line_of, and the two stay comparable.
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (in) std::getline(in, line);
  return line;
}

// With no newline, find gives npos and substr returns the whole text.
std::string_view first_line_of(std::string_view text) { return text.substr(0, text.find('\n')); }

}  // namespace

// Two straight blends that meet at amber (255, 200, 80) when t is 0.5. At 0.25, a is 0.5 and the
// colour is (182, 210, 105).
Rgba share_colour(double badness) {
  const float t = std::clamp(static_cast<float>(badness), 0.0f, 1.0f);
  if (t < 0.5f) {
    const double a = 2.0 * t;
    return Rgba::opaque(channel(110 + 145 * a), channel(220 - 20 * a), channel(130 - 50 * a));
  }
  const double a = 2.0 * (t - 0.5);
  return Rgba::opaque(channel(255), channel(200 - 100 * a), channel(80 + 10 * a));
}

Rgba paled(Rgba c, double k) {
  const auto move = [&](std::uint8_t v) { return channel(v + (105.0 - v) * k); };
  return Rgba::opaque(move(c.r), move(c.g), move(c.b));
}

// Unlike the plain p ± z·sqrt(p(1-p)/n), this keeps a width when every try went one way: 0 of 10
// gives about 0 to 0.28, not 0 to 0. For 5 of 10 it gives about 0.24 to 0.76, half 0.26. With n
// zero all fields stay 0, so callers test for that first.
Interval wilson(std::uint32_t yes, std::uint32_t n) {
  Interval w;
  if (n == 0) return w;
  constexpr double z = 1.96, z2 = 3.8416;
  const double nn = n;
  w.p = yes / nn;
  const double d = 1 + z2 / nn;
  const double centre = (w.p + z2 / (2 * nn)) / d;
  const double half = z * std::sqrt(w.p * (1 - w.p) / nn + z2 / (4 * nn * nn)) / d;
  // Rounding can put an end just outside 0..1; half is taken after the clipping so that it matches
  // the ends shown.
  w.lo = std::max(centre - half, 0.0);
  w.hi = std::min(centre + half, 1.0);
  w.half = (w.hi - w.lo) / 2;
  return w;
}

ShareCell share_cell(const sb::Share& share) {
  if (share.n == 0) return {std::string(sb::dash), grey, {}};
  const Interval w = wilson(share.yes, share.n);
  ShareCell c;
  // Paling starts once the half width passes 0.1 and grows by 0.4 for each further 0.1, up to
  // 0.65. A half of 0.2 pales by 0.4; 5 of 10 (0.26) already reaches the limit.
  c.colour = paled(share_colour(w.p), std::clamp((w.half - 0.1) * 4, 0.0, 0.65));
  c.text = fmt::format("{} % \u00b1{}", sim::fixed(w.p * 100, 0), sim::fixed(w.half * 100, 0));
  c.hover = fmt::format("{} of {} hits; the 95 % interval runs from {} % to {} %", sim::grouped(static_cast<std::int64_t>(share.yes)), sim::grouped(static_cast<std::int64_t>(share.n)),
                        sim::fixed(w.lo * 100, 0), sim::fixed(w.hi * 100, 0));
  return c;
}

// share_colour takes high as bad, so the share is turned round before colouring: 4 of 5 is
// coloured as badness 0.2.
ShareCell share_cell_good(std::uint32_t yes, std::uint32_t n) {
  if (n == 0) return {std::string(sb::dash), grey, {}};
  const double p = static_cast<double>(yes) / n;
  return {percent(p), share_colour(std::clamp(1 - p, 0.0, 1.0)), {}};
}

// The margin is 3 points for a percentage, else 5 % of the other value's size, with a tiny floor
// for when that is 0. Against 200 with higher better, 209 is Similar and 211 Better; with lower
// better, 211 is Worse. A difference of exactly the margin is Similar.
std::optional<Verdict> verdict(const sb::Headline& h, std::optional<double> value, std::optional<double> other) {
  if (!value || !other) return std::nullopt;
  const double t = h.unit == "%" ? 3.0 : 0.05 * std::max(std::fabs(*other), 1e-9);
  const double d = h.higher_is_better ? *value - *other : *other - *value;
  if (d > t) return Verdict::Better;
  if (d < -t) return Verdict::Worse;
  return Verdict::Similar;
}

std::optional<std::string_view> last_run_word(const sb::Headline& now, const sb::Headline& last) {
  const std::optional<Verdict> v = verdict(now, now.value, last.value);
  if (!v) return std::nullopt;
  if (*v == Verdict::Better) return "better";
  if (*v == Verdict::Worse) return "worse";
  const bool alike =
      sb::number_text(now.value, now.decimals, now.unit) == sb::number_text(last.value, last.decimals, last.unit);
  return alike ? "same" : "similar";
}

// Counts every try, whether or not it hit.
std::uint64_t shots_in(const sb::TankReport& r) {
  std::uint64_t shots = 0;
  for (const sb::ResistCell& c : r.cells) shots += c.tries.size();
  return shots;
}

std::string partial_note(const sb::TankReport& r, bool live) {
  if (!r.partial) return {};
  const std::uint64_t shots = shots_in(r);
  std::size_t shot_at = 0;
  for (const sb::ResistCell& c : r.cells)
    if (!c.tries.empty()) ++shot_at;
  const std::size_t cells = r.cells.size();
  // The min keeps this unsigned subtraction from wrapping round should cells_open exceed the
  // number of cells.
  const std::size_t settled = cells - std::min<std::size_t>(cells, r.partial->cells_open);
  const std::string n = sim::cost::thousands(static_cast<double>(shots));
  if (live)
    return fmt::format(
        "Coming in: {} shots so far; {} of {} cells (a wedge at one range) shot at, {} settled. Black wedges and "
        "dashes are not measured yet; pale wedges are still uncertain and sharpen as shots come in.",
        n, shot_at, cells, settled);
  return fmt::format(
      "Partial: the run was stopped before its end. {} shots; {} of {} cells shot at, {} settled; black wedges and "
      "dashes were not measured, and there are no findings or stock designs to compare with.",
      n, shot_at, cells, settled);
}

// Runs stopped at the cap count as if they had ended there, so they raise the mean and the spread.
// Three runs of mean 4 and sd 1, plus one capped at 10, give a mean of 22 / 4 = 5.5, a variance of
// (50 + 100 - 121) / 3 = 9.67 and the text "5.5 ± 3.0 (4 runs, 1 not out)".
std::string survive_text(const sb::Survive* e) {
  if (!e) return std::string(sb::dash);
  const double n = e->hits.n, c = e->capped, runs = n + c;
  if (runs == 0) return std::string(sb::dash);
  const double cap = e->cap;
  const double mean = (n * e->hits.mean + c * cap) / runs;
  // Rebuilds the sum of squares from the stored mean and sd, so that the capped runs can be added
  // to it.
  const double s2 = n > 0 ? (n - 1) * e->hits.sd * e->hits.sd + n * e->hits.mean * e->hits.mean : 0.0;
  double v = runs == 1 ? 0.0 : (s2 + c * cap * cap - runs * mean * mean) / (runs - 1);
  // Rounding can leave a variance just below zero; written as a negated test, this catches NaN
  // too, before the square root.
  if (!(v > 0)) v = 0.0;
  const double half = 1.96 * std::sqrt(v / runs);
  const std::string value = half > 0.05 ? fmt::format("{} \u00b1 {}", sim::fixed(mean, 1),
                                                      sim::fixed(half, 1)) : sim::fixed(mean, 1);
  const std::string capped = e->capped > 0 ? fmt::format(", {} not out", sim::grouped(static_cast<std::int64_t>(e->capped))) : std::string();
  // The sum is widened to 64 bits before adding; the trailing ellipsis marks an entry that is not
  // settled yet.
  return fmt::format("{} ({} runs{}){}", value, sim::grouped(static_cast<std::int64_t>(std::uint64_t{e->hits.n} + e->capped)), capped, e->settled ? "" : " \u2026");
}

// The min and the guarded difference make ByShot and After add up to InTheEnd. With 5 killed, 2 of
// them by the shot, the views give 2, 5 and 3.
std::uint32_t killed_in(const sb::Try& t, sb::ShareBasis view) {
  switch (view) {
    case sb::ShareBasis::ByShot: return std::min(t.killed, t.shot.killed);
    case sb::ShareBasis::InTheEnd: return t.killed;
    case sb::ShareBasis::After: return t.killed > t.shot.killed ? t.killed - t.shot.killed : 0;
  }
  return t.killed;
}

double harm_in(const sb::Try& t, sb::ShareBasis view) {
  switch (view) {
    // std::min with NaN as its first argument would return NaN, so a try without a final harm
    // falls back to the shot's own.
    case sb::ShareBasis::ByShot: return std::isnan(t.harm) ? t.shot.harm : std::min(t.harm, t.shot.harm);
    case sb::ShareBasis::InTheEnd: return t.harm;
    case sb::ShareBasis::After: return std::max(t.harm - t.shot.harm, 0.0);
  }
  return t.harm;
}

// Tries that missed are left out of every figure. worst_try is an index into cell.tries, not a
// shot number, so it holds only while that vector is unchanged.
CrewCount crew_count(const sb::ResistCell& cell, sb::ShareBasis view) {
  CrewCount c;
  for (std::size_t i = 0; i < cell.tries.size(); ++i) {
    const sb::Try& t = cell.tries[i];
    if (!t.hit) continue;
    const std::uint32_t k = killed_in(t, view);
    ++c.hits;
    c.killed += k;
    c.harm += harm_in(t, view);
    // Among hits that killed as many, the one of the smallest shot number:
    // the tries need not stand in the order of their numbers.
    if (!c.worst_try || k > c.worst || (k == c.worst && t.k < cell.tries[*c.worst_try].k)) {
      c.worst = k;
      c.worst_try = i;
    }
    ++c.by_kills[std::min<std::uint32_t>(k, 3)];
  }
  return c;
}

std::string kills_text(const CrewCount& c) {
  return fmt::format("none {}, one {}, two {}, three or more {}", c.by_kills[0], c.by_kills[1], c.by_kills[2],
                     c.by_kills[3]);
}

std::string_view side_of(double bearing) {
  // fmod keeps the sign of its input, so negative bearings are shifted up: -30 becomes 330, the
  // front. The bounds 45, 135, 225 and 315 belong to front or rear, not to the side.
  double d = std::fmod(bearing, 360.0);
  if (d < 0) d += 360.0;
  if (d >= 315 || d <= 45) return "front";
  if (d >= 135 && d <= 225) return "rear";
  return "side";
}

std::string capital(std::string_view text) {
  std::string out(text);
  // Every name capitalised here starts with an ASCII letter.
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

std::string_view view_label(sb::ShareBasis view) {
  switch (view) {
    case sb::ShareBasis::ByShot: return "the shot only";
    case sb::ShareBasis::InTheEnd: return "with its aftermath";
    case sb::ShareBasis::After: return "the aftermath only";
  }
  return "with its aftermath";
}

// Phrases come in a fixed order: fire, spread, cook-off, crew, state. The crew and state phrases
// name only what the shot itself had not already done. Without an aftermath record the list is
// empty.
std::vector<std::string> aftermath_phrases(const sb::Try& t) {
  std::vector<std::string> out;
  if (!t.aftermath) return out;
  const sb::Aftermath& a = *t.aftermath;
  // The order of the tests matters: a fire that went out is told first, then one that burnt out,
  // and the time watched is given only when neither applies and the vehicle is not out.
  if (a.fire) {
    if (a.fires_out)
      out.push_back(a.fought ? fmt::format("fire put out after {} s", sim::fixed(*a.fires_out, 0))
                             : fmt::format("fire burnt itself out after {} s", sim::fixed(*a.fires_out, 0)));
    else if (a.burnt_out)
      out.emplace_back("burnt out");
    else if (t.out)
      out.emplace_back("still burning when it was out of the fight");
    else
      out.push_back(fmt::format("still burning after {} s", sim::fixed(a.seconds, 0)));
  }
  if (a.spread > 0) out.push_back(fmt::format("fire spread to {} more store{}", a.spread, a.spread == 1 ? "" : "s"));
  if (a.cooked > 0) out.push_back(fmt::format("{} rack{} cooked off", a.cooked, a.cooked == 1 ? "" : "s"));
  else if (t.cook_offs > 0) out.emplace_back("the rounds set off went off");
  if (t.killed > t.shot.killed) out.push_back(fmt::format("{} crew lost", t.killed - t.shot.killed));
  else if (std::max(t.harm - t.shot.harm, 0.0) > 0.05) out.emplace_back("crew burnt");
  if (t.out && !t.shot.out) out.emplace_back("out of the fight");
  else if (t.hit && (t.immobile || t.silenced) && !t.shot.out && !t.shot.immobile && !t.shot.silenced)
    out.emplace_back("disabled");
  return out;
}

// An aim offset under half a percent would read as "0 %", so it is called the middle. An across of
// -0.25 reads "25 % of the half-width left of the middle".
std::string aim_line(const sb::Try& t) {
  const std::string aim =
      std::fabs(t.across) < 0.005
          ? std::string("at the middle")
          : fmt::format("{} % of the half-width {} of the middle", sim::fixed(std::fabs(t.across) * 100, 0),
                        t.across < 0 ? "left" : "right");
  return fmt::format("aimed {}; it went {} m {} of the middle of what the shooter saw", aim,
                     sim::fixed(std::fabs(t.off), 2),
                     t.off < 0 ? "left" : "right");
}

// Takes its own copy of the try, so the end state can be overwritten with the shot's before the
// usual summary() words it.
std::string shot_alone_summary(sb::Try t) {
  t.out = t.shot.out;
  t.immobile = t.shot.immobile;
  t.silenced = t.shot.silenced;
  t.killed = std::min(t.killed, t.shot.killed);
  return t.summary();
}

// "T-34/85 (Late)" first becomes "t-34-85-late-", then loses the end dash. Bytes outside ASCII
// count as separators.
std::string slug(std::string_view name) {
  std::string out;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') out.push_back(static_cast<char>(c - 'A' + 'a'));
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out.push_back(ch);
    else if (out.empty() || out.back() != '-') out.push_back('-');
  }
  const std::size_t a = out.find_first_not_of('-');
  // Nothing but dashes, or nothing at all: substr from npos would throw.
  if (a == std::string::npos) return {};
  return out.substr(a, out.find_last_not_of('-') - a + 1);
}

// Failures come back as a sentence, the folder being made first. The first line of the text is
// what identifies a report, so it must differ between reports that should not replace each other.
sim::Result<fs::path> save_report(const fs::path& folder, std::string_view name, std::string_view text) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(fmt::format("Could not save: {}", ec.message()));
  std::string stem = slug(name);
  if (stem.empty()) stem = "design";
  const std::string_view heading = first_line_of(text);
  fs::path path;
  // Tries "x-benchmark.md", then "x-benchmark-2.md" and so on, stopping at the first name that is
  // free or whose file starts with this heading.
  for (unsigned n = 1;; ++n) {
    path = folder / (n == 1 ? stem + "-benchmark.md" : fmt::format("{}-benchmark-{}.md", stem, n));
    // A name free, or holding this same report before: that is the file.
    if (!fs::exists(path, ec) || first_line(path) == heading) break;
  }
  if (auto written = settings_file::write(path, text); !written)
    return std::unexpected(fmt::format("Could not save {}: {}", path.string(), written.error()));
  return path;
}

}  // namespace client::bench::report
