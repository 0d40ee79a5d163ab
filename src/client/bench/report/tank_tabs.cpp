// The tank report's Summary, Mobility, Firepower and Repair tabs and the
// headline table both reports' Summary tabs open with.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <imgui.h>

#include "client/bench/report/draw.hpp"
#include "client/bench/report/tabs.hpp"
#include "sim/benchmark/tank_report.hpp"
#include "sim/design/design.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/core/format.hpp"

namespace client::bench::report {

namespace {

// Fills a cell whose figure is not measured yet or does not exist; the two read alike on purpose
// wherever no separate word such as "cannot" is given.
constexpr std::string_view dash = sb::dash;

// Whether a test of kind V is still outstanding, V being one of the alternatives p.value can hold.
// A report without its partial section answers false for every kind, so the tabs then take a
// missing value for a result.
template <class V>
bool pending(const TankReport& r) {
  if (!r.partial) return false;
  return std::ranges::any_of(r.partial->pending, [](const sb::Pending& p) { return std::holds_alternative<V>(p.value); });
}

// Asks for one drive test by name. pending<Drive> would be true while any drive test is
// outstanding, and would blank figures that are already measured, so the test inside the
// alternative is compared as well.
bool drive_pending(const TankReport& r, sb::DriveTest test) {
  if (!r.partial) return false;
  return std::ranges::any_of(r.partial->pending, [&](const sb::Pending& p) {
    const auto* d = std::get_if<sb::Pending::Drive>(&p.value);
    return d && d->test == test;
  });
}

// Like pending, but counts, for the notes that say how many mounts or repair jobs have no rows
// yet.
template <class V>
std::size_t pending_count(const TankReport& r) {
  if (!r.partial) return 0;
  return static_cast<std::size_t>(std::ranges::count_if(
      r.partial->pending, [](const sb::Pending& p) { return std::holds_alternative<V>(p.value); }));
}

// Takes metres per second, the unit the report's speeds are kept in: 12.5 becomes 12.5 × 3.6 =
// "45.0 km/h".
std::string kmh(double metres_per_second) { return fmt::format("{} km/h", sim::fixed(metres_per_second * 3.6, 1)); }

// Writes a verdict into the current cell and leaves the cell empty when there is none. same_word
// is the text for a verdict that is neither better nor worse. With a prefix the figure comes first
// and the word follows in brackets, as in "45.0 km/h (better)"; without one the word stands alone.
void verdict_cell(std::optional<Verdict> v, std::string_view same_word, std::string_view prefix) {
  if (!v) return;
  const Rgba colour = *v == Verdict::Better ? green : *v == Verdict::Worse ? red : amber;
  const std::string_view word = *v == Verdict::Better ? "better" : *v == Verdict::Worse ? "worse" : same_word;
  draw::coloured(prefix.empty() ? std::string(word) : fmt::format("{} ({})", prefix, word), colour);
}

}  // namespace

// With a design kept beside the report the state compares the two. Without one there is nothing to
// compare, so a kept report counts as changed, and having no report at all counts as unchanged.
bool design_changed(const BenchState& s) {
  return s.report_design ? s.report_design_changed() : s.tank_report != nullptr;
}

// One row per headline of this run; those of the previous run are looked up by label and never add
// rows of their own. When begin_grid returns false nothing may be drawn into the table and
// end_grid must not be called, hence the early return, a pattern every grid in these tabs follows.
void headlines(const char* id, std::span<const sb::Headline> now, const std::vector<sb::Headline>* previous) {
  if (!draw::begin_grid(id, 5, 14, 6)) return;
  // Column setup has to come before the first cell. The 300 points are the width the label and its
  // explanation are wrapped to below, so the three numbers change together.
  ImGui::TableSetupColumn("Figure", ImGuiTableColumnFlags_WidthFixed, 300.0f);
  for (const char* heading : {"Figure", "This", "Stock (mean)", "Rating", "Last run"}) {
    draw::cell();
    draw::strong(heading);
  }
  for (const sb::Headline& h : now) {
    draw::cell();
    // The sentence about the 95 % interval hangs on the note: a headline without a note shows just
    // how it was measured.
    const std::string explanation =
        h.note.empty() ? h.how : fmt::format("{} ({}; \u00b1 is the 95 % interval)", h.how, h.note);
    // The group turns the two texts into one item, so that the hover text after it belongs to the
    // label as well as to the explanation.
    ImGui::BeginGroup();
    draw::wrapped_in(h.label, 300.0f);
    draw::wrapped_in(explanation, grey, 300.0f);
    ImGui::EndGroup();
    draw::hover(explanation);
    draw::cell();
    draw::label(h.value_pm_text());
    draw::cell();
    draw::label(sb::number_text(h.reference, h.decimals, h.unit));
    draw::cell();
    // No prefix, as the stock mean already has a column of its own to the left.
    verdict_cell(verdict(h, h.value, h.reference), "similar", "");
    draw::cell();
    // Matched by label and not by position, so a headline that one of the runs lacks does not
    // shift the rows after it. The first match wins.
    const sb::Headline* last = nullptr;
    if (previous)
      for (const sb::Headline& p : *previous)
        if (p.label == h.label) {
          last = &p;
          break;
        }
    // Three cases: no such headline in the last run gives a dash; a value in both runs gives the
    // last figure with a verdict; a value missing on either side gives the last figure bare, since
    // there is nothing to compare.
    if (!last) {
      draw::coloured(dash, grey);
    } else if (h.value && last->value) {
      // The verdict is on this run, with the last one as the measure: "40 (better)" means that
      // this run beats the 40 of the last run, not that 40 was the better figure.
      const std::optional<Verdict> v = verdict(h, h.value, last->value);
      verdict_cell(v, last_run_word(h, *last).value_or(""), sb::number_text(last->value, last->decimals, last->unit));
    } else {
      draw::label(sb::number_text(last->value, last->decimals, last->unit));
    }
  }
  draw::end_grid();
}

std::string tank_how(const TankReport& r) {
  std::string refs;
  for (const TankReport& ref : r.references) {
    if (!refs.empty()) refs += ", ";
    refs += fmt::format("{} ({} cr)", ref.name, sim::cost::thousands(ref.price));
  }
  // The design's own rounds, so that the report says which it fires (the
  // rounds of the resistance tests are fired at it).
  std::vector<std::string> own;
  // Each round is named once, in the order of the guns, and a gun without a round is skipped: guns
  // firing AP, AP, HE and nothing give "AP, HE". With no round at all the whole sentence is left
  // out.
  for (const sb::GunFire& g : r.firepower.guns)
    if (!g.round.empty() && std::ranges::find(own, g.round) == own.end()) own.push_back(g.round);
  const std::string fires = own.empty() ? "" : fmt::format(" Its guns fire {}.", fmt::join(own, ", "));
  // The stock designs are attached when the run ends: a run under way has
  // none yet, and "none" read as if it never would.
  if (refs.empty()) {
    // A stopped run keeps its partial section just as one under way does, so the cancelled flag is
    // what tells them apart.
    refs = !r.partial              ? "none"
           : r.partial->cancelled ? "none, the run was stopped before them"
                                  : "they come when the run ends";
  }
  return fmt::format("{} run, seed {}.{} Rated against the mean of the stock designs nearest its price (quick "
                     "runs): {}.",
                     sb::level_name(r.level), r.seed, fires, refs);
}

// previous may be null, in which case the Last run column shows dashes. The headlines are worked
// out from the report anew at each call.
void tank_summary(const TankReport& r, const std::vector<sb::Headline>* previous) {
  draw::heading(fmt::format("{} - {} cr", r.name, sim::cost::thousands(r.price)));
  draw::how(tank_how(r));
  draw::gap(4);
  const std::vector<sb::Headline> heads = r.headlines();
  headlines("tank_headlines", heads, previous);
  draw::gap(8);
  draw::strong("Findings");
  draw::how("Worked out from the numbers of this report, most important first.");
  // Numbered from 1 in the order the report holds them. Nothing is sorted here, so the ranking is
  // the report's.
  for (std::size_t i = 0; i < r.findings.size(); ++i) {
    draw::label(fmt::format("{}.", i + 1));
    ImGui::SameLine();
    draw::wrapped(r.findings[i], Rgba::opaque(230, 230, 230));
  }
  if (r.findings.empty())
    draw::weak(r.partial ? "The findings come at the end of the run." : "Nothing stands out.");
}

// Draws the drive figures, then a short comparison with the stock designs. Figures come in one
// test at a time during a run, so each row decides for itself whether its test is done.
void mobility(const TankReport& r) {
  const sb::Mobility& m = r.mobility;
  draw::how(
      "Driven in a bare world: full throttle from rest until the speed stops growing, then throttle off; full "
      "reverse; full steering standing still; half steering at full throttle from top speed; full throttle with a "
      "track or wheel broken and no scrap to mend it.");
  // The forward test stands behind several rows, the top speed, the speed of the turning circle
  // and the fuel endurance, and both flags are used again in the stock table, so they are read
  // once here.
  const bool forward = drive_pending(r, sb::DriveTest::Forward);
  const bool pivot = drive_pending(r, sb::DriveTest::Pivot);
  if (draw::begin_grid("bench_mobility", 2, 16, 4)) {
    draw::kv("Mass", fmt::format("{} t", sim::fixed(m.mass_t, 1)));
    draw::kv("Power to weight",
             fmt::format("{} kW/t ({} kW)", sim::fixed(m.power_to_weight, 1), sim::fixed(m.power_kw, 0)));
    draw::kv("Ground pressure", sb::number_text(m.ground_pressure_kpa, 0, "kPa"));
    // A vehicle that cannot drive gets one row saying so in place of the measured rows, which
    // would have no meaning for it.
    if (!m.drivable) {
      draw::kv("Drives", "no: no engine or no running gear");
    } else {
      // Measured on the ground, so it may differ from the speed the design's
      // summary works out from its power and running gear.
      draw::kv("Top speed forward", forward ? std::string(dash) : kmh(m.top_speed) + " measured");
      draw::kv("Top speed in reverse",
               drive_pending(r, sb::DriveTest::Reverse) ? std::string(dash) : kmh(m.reverse_speed));
      draw::kv("Rest to 90 % of top speed", sb::number_text(m.to_90, 1, "s"));
      draw::kv("Stopping distance from top speed", sb::number_text(m.stopping, 1, "m"));
      // The pending check has to come first: a turn not tested yet has no value either, and would
      // otherwise read as "cannot".
      draw::kv("Full turn on the spot", pivot            ? std::string(dash)
                                        : m.pivot_turn ? fmt::format("{} s", sim::fixed(*m.pivot_turn, 1))
                                                       : std::string("cannot"));
      // A dash while the forward test is outstanding, and also when the finished test gave no
      // speed; the check keeps the optional from being read empty.
      const std::string speed =
          forward || !m.turning_speed ? std::string(dash) : kmh(*m.turning_speed);
      draw::kv("Turning circle, half steering",
               fmt::format("{} at {}", sb::number_text(m.turning_circle, 1, "m"), speed));
      draw::kv(fmt::format("Speed with {} broken", m.lost),
               m.crippled_speed ? kmh(*m.crippled_speed) : std::string(dash));
      // The order of the cases matters. Before the forward test is done, missing litres must not
      // read as "unlimited"; after it, no litres means no tank, and litres without an endurance
      // give the amount alone. With everything known, 5400 s prints as 90 min, followed by
      // distance, litres and burn rate.
      std::string fuel;
      if (forward) fuel = dash;
      else if (!m.fuel_litres) fuel = "unlimited (no tank)";
      else if (!m.endurance_s) fuel = fmt::format("{} l", sim::fixed(*m.fuel_litres, 0));
      else
        fuel = fmt::format("{} min, {} km ({} l at {} l/s)", sim::fixed(*m.endurance_s / 60, 0),
                           sim::fixed(m.endurance_km.value_or(0.0), 0), sim::fixed(*m.fuel_litres, 0),
                           sim::fixed(m.burn_rate.value_or(0.0), 2));
      draw::kv("Fuel endurance at full throttle", fuel);
    }
    draw::end_grid();
  }
  // Without references the table would hold this design's row alone, so it is left out, heading
  // included.
  if (r.references.empty()) return;
  draw::gap(8);
  draw::strong("Stock designs of about its price");
  if (!draw::begin_grid("bench_mobility_stock", 4, 16, 3)) return;
  for (const char* h : {"Design", "Top speed", "Power to weight", "Turn on the spot"}) {
    draw::cell();
    draw::strong(h);
  }
  // The same cells for this design and for the stock ones, so that the columns compare like with
  // like. This design is drawn first, above its references.
  const auto row = [&](const TankReport& d) {
    draw::cell();
    draw::label(d.name);
    draw::cell();
    draw::label(forward ? std::string(dash) : kmh(d.mobility.top_speed));
    draw::cell();
    draw::label(fmt::format("{} kW/t", sim::fixed(d.mobility.power_to_weight, 1)));
    draw::cell();
    draw::label(pivot                    ? std::string(dash)
                : d.mobility.pivot_turn ? fmt::format("{} s", sim::fixed(*d.mobility.pivot_turn, 1))
                                        : std::string("cannot"));
  };
  row(r);
  for (const TankReport& ref : r.references) row(ref);
  draw::end_grid();
}

// The time to the first round stands above the table because it is one figure for the whole
// vehicle, while the table has a row per gun.
void firepower(const TankReport& r) {
  const sb::Firepower& f = r.firepower;
  draw::how(
      "A target 50 m off on the left: seconds until the first round leaves, the design's own gunner laying the gun "
      "(and turning the hull if he must). Then each mount fires along its rest line with crew, racks and loaders as "
      "designed. Groups hold 19 shots in 20.");
  // Pending is tested before the value, as in the mobility tab: an empty first_shot means "none
  // within a minute" once that test is over.
  const std::string first = pending<sb::Pending::FirstShot>(r) ? std::string(dash)
                            : f.first_shot ? fmt::format("{} s", sim::fixed(*f.first_shot, 1))
                                           : std::string("none within a minute");
  draw::label(fmt::format("First round at a target 90\u00b0 off: {}", first));
  // Counts mounts although the rows below are guns, because one mount may carry several. Nothing
  // is drawn once none is outstanding.
  if (const std::size_t m = pending_count<sb::Pending::Mount>(r); m > 0)
    draw::coloured(fmt::format("{} mount{} still firing: {} not listed yet.", m, m == 1 ? "" : "s",
                               m == 1 ? "its guns" : "their guns"),
                   grey);
  draw::gap(4);
  if (draw::begin_grid("bench_firepower", 8, 12, 3)) {
    for (const char* h : {"Gun", "Round", "Rounds/min", "Aboard", "Lasts", "Group 100 / 300 m", "Moving 100 / 300 m",
                          "Fired"}) {
      draw::cell();
      draw::strong(h);
    }
    for (const sb::GunFire& g : f.guns) {
      draw::cell();
      draw::label(fmt::format("{}{}", g.gun, g.primary ? " (main)" : ""));
      draw::cell();
      draw::label(g.round.empty() ? std::string(dash) : g.round);
      draw::cell();
      draw::label(fmt::format("{}{}", sim::fixed(g.rounds_per_minute, 1), g.ran_dry ? " (ran dry)" : ""));
      draw::cell();
      // An empty rounds_aboard stands for unlimited rounds, not for an unknown number; a gun with
      // none left to carry prints 0.
      draw::label(g.rounds_aboard ? std::to_string(*g.rounds_aboard) : std::string("unlimited"));
      draw::cell();
      draw::label(sb::number_text(g.lasts_min, 1, "min"));
      draw::cell();
      // Index 0 is the group at 100 m and index 1 the one at 300 m, as the column headings say;
      // the moving groups are laid out alike.
      draw::label(fmt::format("{} / {} m", sim::fixed(g.group_still[0], 2), sim::fixed(g.group_still[1], 2)));
      draw::cell();
      draw::label(fmt::format("{} / {} m", sim::fixed(g.group_moving[0], 2), sim::fixed(g.group_moving[1], 2)));
      draw::cell();
      draw::label(fmt::format("{} in {} s", g.rounds_fired, sim::fixed(g.seconds, 0)));
    }
    draw::end_grid();
  }
  // moving_speed is printed as the report holds it and is not halved here.
  draw::how(fmt::format("Moving groups are figured at half the top speed ({}).", kmh(f.moving_speed)));
}

// Three parts: the jobs timed one by one, the parts the crew cannot reach, and how the crew coped
// with fires and racks after the resistance hits.
void repair(const TankReport& r) {
  draw::how(
      "One job at a time on a fresh vehicle in a bare world, crew and scrap as designed: the world is stepped until "
      "the job is done or the time limit.");
  if (const std::size_t j = pending_count<sb::Pending::Repair>(r); j > 0)
    draw::coloured(fmt::format("{} job{} still under way: not listed yet.", j, j == 1 ? "" : "s"), grey);
  if (draw::begin_grid("bench_repair", 4, 14, 4)) {
    for (const char* h : {"Job", "Time", "Scrap", "Note"}) {
      draw::cell();
      draw::strong(h);
    }
    for (const sb::Repair& job : r.repairs) {
      draw::cell();
      draw::label(job.job);
      draw::cell();
      // The done flag decides the cell, not the presence of a time, so a job that ran into the
      // limit shows "not done" whatever its seconds say.
      if (job.done) draw::coloured(fmt::format("{} s", sim::fixed(job.seconds.value_or(0.0), 0)), green);
      else draw::coloured("not done", red);
      draw::cell();
      draw::label(fmt::format("{} kg", sim::fixed(job.scrap, 1)));
      draw::cell();
      draw::wrapped_in(job.note, 360.0f);
    }
    draw::end_grid();
  }
  if (!r.unreachable.empty()) {
    draw::gap(6);
    draw::coloured("Out of the crew's reach:", amber);
    for (const std::string& u : r.unreachable) draw::label(fmt::format("- {}", u));
  }
  draw::gap(10);
  draw::strong("Damage control after hits");
  // The limit in this text is written out here and not read from the report, so a change to the
  // test's limit has to be made here too.
  draw::how(fmt::format(
      "Every resistance hit that left fire or rounds cooking off was followed on, the crew fighting it as they would "
      "by default, until nothing burned or cooked off, the vehicle was out of the fight, or {} s. Under control: "
      "every fire out by then, no rack gone off from it, not burnt out. Racks off: the hits whose shot set a rack "
      "off, and those that went on to burn or cook off a rack's rounds after it.",
      sim::fixed(60.0, 0)));
  if (!draw::begin_grid("bench_damage_control", 10, 12, 3)) return;
  for (const char* h : {"Aspect", "Hits", "Fires", "Under control", "Out in", "Racks off: shot", "after",
                        "Crew lost: shot", "after", "Survived the shot, then lost"}) {
    draw::cell();
    draw::strong(h);
  }
  // The first of each pair is the key handed to damage_control, the second the name shown in the
  // table.
  constexpr std::pair<std::string_view, std::string_view> sides[] = {
      {"front", "front"}, {"side", "sides"}, {"rear", "rear"}, {"", "all"}};
  for (const auto& [side, name] : sides) {
    const sb::DamageControl d = r.damage_control(side);
    draw::cell();
    draw::label(name);
    for (const std::uint32_t v : {d.hits, d.fires_started}) {
      draw::cell();
      draw::label(std::to_string(v));
    }
    draw::cell();
    // Without a fire there is no share to work out, and the check also keeps the division from a
    // zero divisor. With 6 of 8 fires under control the cell reads "6 (75 %)", and the colour is
    // taken for the 0.25 that were not, as share_colour is given the bad share.
    if (d.fires_started == 0) {
      draw::coloured(dash, grey);
    } else {
      const double share = static_cast<double>(d.under_control) / d.fires_started;
      draw::coloured(fmt::format("{} ({} %)", d.under_control, sim::fixed(share * 100, 0)), share_colour(1 - share));
    }
    draw::cell();
    // n is the number of fires the time was taken over; with none there is no mean to print.
    draw::label(d.time_to_put_out.n == 0 ? std::string(dash) : fmt::format("{} s", d.time_to_put_out.text(1, 0)));
    // The order has to follow the headings: racks by the shot, racks after, crew by the shot, crew
    // after.
    for (const std::uint32_t v : {d.racks_by_shot, d.racks_after, d.crew_by_shot, d.crew_after}) {
      draw::cell();
      draw::label(std::to_string(v));
    }
    draw::cell();
    // The share is of the hits whose shot the vehicle survived, not of all hits: 3 lost out of 50
    // survivors is "3 (6 %)". The 100.0 makes the division a floating one, and a single loss is
    // enough for amber.
    if (d.survived_shot == 0) draw::label(dash);
    else
      draw::coloured(fmt::format("{} ({} %)", d.then_lost, sim::fixed(100.0 * d.then_lost / d.survived_shot, 0)),
                     d.then_lost == 0 ? green : amber);
  }
  draw::end_grid();
}

}  // namespace client::bench::report
