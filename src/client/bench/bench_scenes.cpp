// The prepared scenes of the benchmark's report: the report window open on
// a chosen tab with chosen selections, a shot pinned, or a report still
// coming in, staged on the benchmark's state after its run.
#include "client/bench/bench_scenes.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <stdexcept>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "client/bench/state.hpp"
#include "client/range/hit_preview.hpp"
#include "sim/benchmark/prepare.hpp"
#include "sim/benchmark/tank_run.hpp"
#include "sim/design/design.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client::bench_scenes {

namespace {

namespace sb = sim::benchmark;
using bench::BenchState;
using bench::ShotKey;
using bench::TankTab;
using B = scenes::BenchScene;

// Bearings and ranges are compared with exact equality, so a value is found only if it is bit for
// bit the number the list holds; nearby values give nullopt.
std::optional<std::size_t> index_of(std::span<const double> values, double v) {
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i] == v) return i;
  return std::nullopt;
}

// The key of a try of a cell, when the cell's bearing and range are the report's.
std::optional<ShotKey> key_of(const sb::TankReport& r, std::uint64_t run, const sb::ResistCell& c, const sb::Try& t) {
  // A ShotKey holds positions in the report's lists, not degrees or metres. With bearings {0, 90}
  // and ranges {100, 300}, a cell at 90 and 300 gets the indices 1 and 1.
  const std::optional<std::size_t> b = index_of(r.bearings, c.bearing), g = index_of(r.ranges, c.range);
  if (!b || !g) return std::nullopt;
  return ShotKey{run, *b, *g, c.round, t.k};
}

// The hit of the round scoring highest, the first among equals.
template <class Score>
std::optional<ShotKey> best_hit(const sb::TankReport& r, std::uint64_t run, std::optional<std::uint64_t> round,
                                Score score, bool burning_only) {
  // Walks the cells in report order and keeps the best key so far. The score may be of any type
  // with a default value and an ordering, a number or a pair alike. Without a usable hit the
  // result stays empty.
  std::optional<ShotKey> best;
  decltype(score(std::declval<const sb::Try&>())) top{};
  for (const sb::ResistCell& c : r.cells) {
    // An empty round lets the cells of all rounds compete.
    if (round && c.round != *round) continue;
    for (const sb::Try& t : c.tries) {
      // With burning_only, a hit must also have an aftermath record that reports a fire; a try
      // without the record is passed over.
      if (!t.hit || (burning_only && !(t.aftermath && t.aftermath->fire))) continue;
      const std::optional<ShotKey> key = key_of(r, run, c, t);
      if (!key) continue;
      const auto s = score(t);
      // The first usable hit is taken whatever its score, so a hit scoring 0 can still win. After
      // that the strict comparison leaves an equal later score behind.
      if (!best || s > top) {
        best = key;
        top = s;
      }
    }
  }
  return best;
}

// A name the report does not list gives 0, the same answer as for the first round.
std::uint64_t round_named(const sb::TankReport& r, std::string_view name) {
  for (std::size_t i = 0; i < r.rounds.size(); ++i)
    if (r.rounds[i] == name) return i;
  return 0;
}

// The report of a run of the design coming in: the first part of its live
// events applied, with the share of its shots that part holds.
void stage_coming_in(BenchState& b, const sim::Blueprint& design, double share) {
  // The run is carried out in full here, on the calling thread, before anything is staged, because
  // both the share and the fraction are measured against the finished report.
  const sim::Vehicle vehicle = design.compile_vehicle();
  sb::Cancellable<sb::Prepared> prepared = sb::Prepared::make(vehicle, sb::Level::Quick, 1);
  if (!prepared) broken("not cancelled");
  std::vector<sb::live::Event> events;
  sb::Ticker ticker = sb::Ticker::make(sb::Halt{}, 1u);
  // The sink keeps a reference to the local events, so the vector has to outlive the run below.
  ticker.live_sink = [&events](const sb::live::Event& e) { events.push_back(e); };
  sb::Cancellable<std::vector<sb::TankReport>> reports = sb::run_prepared(std::span(&*prepared, 1), ticker);
  if (!reports) broken("not cancelled");
  if (reports->empty()) broken("one report");
  const sb::TankReport& final_report = reports->back();
  // The count is taken from the cells and is at least 1. With 40 cells and a share of 0.25 it is
  // 10 + 1 = 11 events; the min in the loop stops at the end of a shorter list.
  const auto n = static_cast<std::size_t>(std::floor(static_cast<double>(final_report.cells.size()) * share)) + 1;
  sb::live::Live live;
  for (std::size_t i = 0; i < std::min(n, events.size()); ++i) live.apply(events[i]);
  std::optional<sb::TankReport> partial = live.report();
  if (!partial) broken("begun");
  const auto tries = [](const sb::TankReport& r) {
    std::size_t n = 0;
    for (const sb::ResistCell& c : r.cells) n += c.tries.size();
    return n;
  };
  const std::size_t all = tries(final_report);
  // The fraction counts tries rather than cells, so it can differ from the share asked for.
  // Without any tries it is 0, which avoids dividing zero by zero. It has to be computed before
  // the partial report is moved away on the next step.
  b.staged_fraction = all == 0 ? 0.0 : static_cast<double>(tries(*partial)) / static_cast<double>(all);
  b.staged_report = std::make_shared<const sb::TankReport>(std::move(*partial));
}

}  // namespace

[[noreturn]] void broken(std::string_view expected) {
  throw std::logic_error(fmt::format("a prepared benchmark scene expected {}", expected));
}

// The munition scenes' round: the stock 75 mm APHE, its name compared
// without regard to ASCII case.
sim::ShellDesign scene_round() {
  // Only the letters A to Z are changed, so the comparison does not depend on the locale.
  const auto lower = [](std::string_view text) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  };
  for (sim::ShellDesign& r : sim::shell_model::stock_rounds())
    if (lower(r.name) == "75 mm aphe") return std::move(r);
  // Needs no return after it, since broken never comes back.
  broken("the stock round 75 mm APHE");
}

// The scenes that pick a row or a shot read b.tank_report without testing it, so a finished report
// has to be in place before the call. The scenes still coming in build their own in
// b.staged_report instead.
std::string stage_report(BenchState& b, scenes::BenchScene s, const sim::Blueprint& design) {
  const std::uint64_t run = b.report_run;

  std::string line = fmt::format("The tank benchmark of the {}", design.name);
  // An empty key leaves an earlier pin as it was. A real one also clears the start time and the
  // list that belonged to the pin before it. The playhead is shared state of the hit preview and
  // is moved in both cases.
  const auto pin = [&](std::optional<ShotKey> key) {
    if (key) {
      b.previews.pinned = key;
      b.previews.pinned_started.reset();
      b.previews.pinned_list.clear();
    }
    hit_preview::PLAYHEAD = 60.0;
  };
  switch (s) {
    case B::Munition: case B::Penetration: case B::Against: break;
    case B::Tank: b.tank_tab = TankTab::Summary; break;
    case B::Wheels:
      // The Summary at its repair row: a design on wheels alone.
      b.tank_tab = TankTab::Summary;
      b.scroll_to = 300.0f;
      break;
    case B::Rose:
      b.tank_tab = TankTab::Rose;
      b.rose_range = 1;
      b.held_wedge = std::pair<std::size_t, std::size_t>{2, 4};
      break;
    case B::Table: case B::TableShot:
      b.tank_tab = TankTab::Table;
      b.round_filter = 2;
      if (s == B::TableShot)
        for (std::size_t i = 0; i < b.tank_report->cells.size(); ++i) {
          // The held row is the cell's index in the whole report, not its place among the rows
          // left by the round filter. If no cell matches, held_row is not touched.
          const sb::ResistCell& c = b.tank_report->cells[i];
          if (c.round == 2 && c.range == 300.0 && c.bearing == 270.0) {
            b.held_row = i;
            break;
          }
        }
      break;
    case B::Shot: {
      b.tank_tab = TankTab::Rose;
      b.rose_range = 1;
      b.held_wedge = std::pair<std::size_t, std::size_t>{2, 4};
      const sb::TankReport& r = *b.tank_report;
      // A report without a bearing of 90 falls back on its first one. The index is not used until
      // the next line has made sure that there are bearings, a second range and cells.
      const std::size_t bearing = index_of(r.bearings, 90.0).value_or(0);
      if (r.bearings.empty() || r.ranges.size() < 2 || r.cells.empty()) broken("a cell");
      const sb::ResistCell* cell = nullptr;
      for (const sb::ResistCell& c : r.cells)
        if (c.bearing == r.bearings[bearing] && c.range == r.ranges[1] && c.round == 4) {
          cell = &c;
          break;
        }
      if (!cell) broken("a cell");
      std::optional<ShotKey> key;
      // The worst try is an index into the cell's tries, and it may be absent. In that case the
      // key stays empty and no new shot is pinned.
      if (const std::optional<std::size_t> w = cell->worst(); w && *w < cell->tries.size())
        key = ShotKey{run, bearing, 1, 4, cell->tries[*w].k};
      pin(key);
      break;
    }
    case B::ShotKills: case B::ShotClean: {
      b.tank_tab = TankTab::Rose;
      const sb::TankReport& r = *b.tank_report;
      const std::uint64_t round = round_named(r, "105 mm HEAT");
      // The first scene ranks hits by crew killed, the other gives 1 to a perforation that killed
      // nobody and 0 to the rest. If no hit qualifies, all scores are 0 and the round's first hit
      // is pinned.
      if (s == B::ShotKills)
        pin(best_hit(r, run, round, [](const sb::Try& t) { return t.killed; }, false));
      else
        pin(best_hit(r, run, round, [](const sb::Try& t) { return t.perforated && t.killed == 0 ? 1 : 0; }, false));
      break;
    }
    case B::Auto:
      b.tank_tab = TankTab::Summary;
      b.auto_forced = true;
      b.auto_ = true;
      break;
    case B::ComingIn:
      // The Summary of a run under way: the stock designs it is rated
      // against come at its end.
      stage_coming_in(b, design, 0.5);
      line = fmt::format("The tank benchmark of the {}, coming in", design.name);
      b.tank_tab = TankTab::Summary;
      break;
    case B::RoseQuarter: case B::RoseHalf:
      // The quarter and the half differ only in the share of events applied; tab, range and wedge
      // are the same for both.
      stage_coming_in(b, design, s == B::RoseQuarter ? 0.25 : 0.5);
      line = fmt::format("The tank benchmark of the {}, coming in", design.name);
      b.tank_tab = TankTab::Rose;
      b.rose_range = 0;
      b.held_wedge = std::pair<std::size_t, std::size_t>{2, 1};
      break;
    case B::WeakSpots:
      line = "The weak spots found on the casemate tank";
      b.tank_tab = TankTab::Rose;
      b.held_spot = 0;
      b.scroll_to = 190.0f;
      break;
    case B::Aftermath: case B::DamageControl: case B::ShotAftermath:
      line = "The casemate tank's hits and what followed them";
      // This break leaves the whole switch, so the repair tab is not replaced by the rose tab set
      // below.
      if (s == B::DamageControl) {
        b.tank_tab = TankTab::Repair;
        break;
      }
      b.tank_tab = TankTab::Rose;
      if (s == B::Aftermath) {
        b.view = bench::View::After;
        b.rose_range = 0;
        b.held_wedge = std::pair<std::size_t, std::size_t>{3, 2};
        break;
      }
      {
        // The burning hit that lost the most crew after the shot, then the most harm.
        const auto after = [](const sb::Try& t) {
          // The pair is compared by its first number, then by its second. A hit with 1 killed by
          // the shot and 3 in the end, harm going from 0.2 to 0.9, scores {2, 0.7} and beats {1,
          // 5.0}. Both differences stop at zero, which keeps the unsigned one from wrapping round.
          return std::pair{t.killed > t.shot.killed ? t.killed - t.shot.killed : 0u,
                           std::max(t.harm - t.shot.harm, 0.0)};
        };
        pin(best_hit(*b.tank_report, run, std::nullopt, after, true));
      }
      break;
    case B::CrewRose: case B::CrewWorst:
      line = "The Warden's crew lost per hit";
      b.tank_tab = TankTab::Rose;
      b.rose_crew = s == B::CrewRose ? bench::CrewMeasure::KilledPerHit : bench::CrewMeasure::WorstHit;
      b.rose_range = 0;
      b.held_wedge = std::pair<std::size_t, std::size_t>{5, 2};
      break;
  }
  return line;
}

}  // namespace client::bench_scenes
