// A complete tank report from what a live run has collected: the measured
// pieces folded into the skeleton's report, and what is still missing in
// its partial record.

#include <algorithm>
#include <cmath>
#include <compare>

#include "sim/benchmark/live.hpp"
#include "sim/benchmark/weak_spots.hpp"
#include "sim/core/minmax.hpp"

namespace sim::benchmark::live {

// Both counts start again from zero, so folding the same row twice gives the same result. A run
// without a hit count adds to capped only and stays out of the statistic and of by_aftermath: runs
// of 4, none and 6 give capped 1 and a Stat over 4 and 6. The row's settled flag is left to
// report().
void fold_runs(Survive& row, std::span<const RunResult> runs) {
  std::vector<double> hits;
  row.capped = 0;
  row.by_aftermath = 0;
  for (const RunResult& r : runs) {
    if (!r.hits) {
      ++row.capped;
      continue;
    }
    hits.push_back(static_cast<double>(*r.hits));
    if (r.by_aftermath) ++row.by_aftermath;
  }
  row.hits = Stat::of(hits);
}

namespace {

// Each drive carries a whole Mobility, but only the fields its own test measures are taken over,
// so one drive cannot overwrite what another has found.
void copy_drive(Mobility& to, const Mobility& from, DriveTest test) {
  switch (test) {
    case DriveTest::Forward:
      to.top_speed = from.top_speed;
      to.to_90 = from.to_90;
      to.stopping = from.stopping;
      to.turning_circle = from.turning_circle;
      to.turning_speed = from.turning_speed;
      to.fuel_litres = from.fuel_litres;
      to.burn_rate = from.burn_rate;
      to.endurance_s = from.endurance_s;
      to.endurance_km = from.endurance_km;
      break;
    case DriveTest::Reverse: to.reverse_speed = from.reverse_speed; break;
    case DriveTest::Pivot: to.pivot_turn = from.pivot_turn; break;
    case DriveTest::Crippled: to.crippled_speed = from.crippled_speed; break;
  }
}

// The rate is rounds fired over minutes: 12 rounds in 120 s make 6 a minute, and 30 aboard then
// last 5 minutes. seconds must not be zero.
GunFire gun_fire(const std::tuple<std::string, bool, std::uint64_t>& gun, const GunCount& c, double seconds,
                 double moving_speed) {
  GunFire g;
  g.gun = std::get<0>(gun);
  g.primary = std::get<1>(gun);
  g.round = c.round;
  g.rounds_fired = c.fired;
  g.seconds = seconds;
  g.rounds_per_minute = c.fired / (seconds / 60.0);
  g.rounds_aboard = c.aboard;
  // Without a rate or a count of rounds aboard, lasts_min stays unset.
  if (g.rounds_per_minute > 0.0 && c.aboard) g.lasts_min = *c.aboard / g.rounds_per_minute;
  // A gun that fired and then fell silent for more than the last 20 s counts as run dry; one that
  // never fired does not. In a 120 s test the last shot must come before 100 s.
  g.ran_dry = c.fired > 0 && c.last_shot < seconds - 20.0;
  g.group_still = {c.group * 100.0, c.group * 300.0};
  // Movement widens the group by a quarter for each unit of speed, forwards or backwards, up to
  // fourfold: a speed of 8 triples it, and from 12 on the factor stays at 4.
  const double moving = geom::min_num(1.0 + 0.25 * std::fabs(moving_speed), 4.0);
  g.group_moving = {g.group_still[0] * moving, g.group_still[1] * moving};
  return g;
}

// The text between the first quote of a job and the next (or the end).
std::optional<std::string> quoted_name(std::string_view job) {
  const std::size_t open = job.find('\'');
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t close = job.find('\'', open + 1);
  const std::string_view name = job.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
  // The quotes are put back so that a search finds the whole name only: 'gun' with its quotes does
  // not match inside 'gunner'. If the closing quote is absent, the rest of the text is the name.
  std::string quoted;
  quoted.reserve(name.size() + 2);
  quoted.push_back('\'');
  quoted.append(name);
  quoted.push_back('\'');
  return quoted;
}

// Rebuilds the cell from all its tries, clearing earlier results first. hits is a share of all
// tries, the other shares are of hits only: 10 tries with 8 hits and 4 perforations give 8 of 10
// and 4 of 8.
void fold_cell(ResistCell& cell, const std::vector<Try>& tries, bool settled) {
  cell.hits = {};
  cell.perforated = cell.immobile = cell.silenced = cell.out = cell.disabled = {};
  cell.killed = cell.fires = cell.cook_offs = 0;
  cell.parts.clear();
  cell.worst_part.reset();
  cell.spare.reset();
  std::vector<double> spares;
  for (const Try& t : tries) {
    ++cell.hits.n;
    if (!t.hit) continue;
    ++cell.hits.yes;
    for (Share* s : {&cell.perforated, &cell.immobile, &cell.silenced, &cell.out, &cell.disabled}) ++s->n;
    if (t.perforated) ++cell.perforated.yes;
    if (t.immobile) ++cell.immobile.yes;
    if (t.silenced) ++cell.silenced.yes;
    if (t.out) ++cell.out.yes;
    // A hit with several of these effects still counts once here, so disabled can be less than the
    // sum of the three.
    if (t.immobile || t.silenced || t.out) ++cell.disabled.yes;
    cell.killed += t.killed;
    cell.fires += t.fires;
    cell.cook_offs += t.cook_offs;
    // Parts are counted by name. When two share the highest count, the alphabetically first
    // becomes worst_part, whatever the order of the tries.
    for (const std::string& part : t.destroyed) {
      auto it = std::find_if(cell.parts.begin(), cell.parts.end(), [&](const auto& p) { return p.first == part; });
      if (it == cell.parts.end())
        cell.parts.emplace_back(part, 1);
      else
        ++it->second;
    }
    if (t.perforated && t.spare) spares.push_back(*t.spare);
  }
  for (const auto& p : cell.parts)
    if (!cell.worst_part || p.second > cell.worst_part->second ||
        (p.second == cell.worst_part->second && p.first < cell.worst_part->first))
      cell.worst_part = p;
  if (!spares.empty()) {
    // strong_order ranks every double, NaN included, where a plain less-than would break the
    // ordering std::sort relies on. The value then taken is the median, the upper of the two
    // middle ones for an even count: the third of four.
    std::sort(spares.begin(), spares.end(), [](double a, double b) { return std::strong_order(a, b) < 0; });
    cell.spare = spares[spares.size() / 2];
  }
  cell.tries = tries;
  cell.settled = settled;
}

}  // namespace

// Works on a copy of the skeleton's report, so it can be called at any point of a run. The order
// matters: mobility comes before the guns' moving speed, cells before weak spots, and settled
// flags before the partial record.
std::optional<TankReport> Live::report() const {
  if (!skeleton) return std::nullopt;
  const Skeleton& sk = *skeleton;
  TankReport r = sk.report;
  std::vector<Pending> pending;

  // 2. Mobility.
  if (sk.drivable)
    for (const DriveTest test : all_drive_tests) {
      // A test without a drive yet leaves the skeleton's figures in place and is listed as
      // pending.
      const auto it = std::find_if(drives.begin(), drives.end(), [&](const auto& d) { return d.first == test; });
      if (it != drives.end())
        copy_drive(r.mobility, it->second, test);
      else
        pending.push_back(Pending{Pending::Drive{test}});
    }

  // 3-4. Firepower.
  r.firepower.first_shot.reset();
  r.firepower.guns.clear();
  r.firepower.moving_speed = 0.5 * r.mobility.top_speed;
  if (!sk.guns.empty()) {
    if (!first_shot)
      pending.push_back(Pending{Pending::FirstShot{}});
    else
      r.firepower.first_shot = *first_shot;
    for (std::size_t m = 0; m < mounts.size(); ++m)
      if (!mounts[m]) pending.push_back(Pending{Pending::Mount{m}});
    for (std::size_t i = 0; i < sk.guns.size(); ++i) {
      const std::uint64_t mount = std::get<2>(sk.guns[i]);
      // A gun whose mount has no result gets no row; the loop above has already listed each empty
      // mount as pending.
      if (mount >= mounts.size() || !mounts[mount]) continue;
      const auto& counts = *mounts[mount];
      // Counts are matched by the gun's index in sk.guns, not by its name.
      const auto c = std::find_if(counts.begin(), counts.end(), [&](const GunCount& g) { return g.gun == i; });
      if (c != counts.end()) r.firepower.guns.push_back(gun_fire(sk.guns[i], *c, sk.fire_seconds, r.firepower.moving_speed));
    }
  }

  // 5. Repairs.
  r.repairs.clear();
  for (std::size_t j = 0; j < repairs.size(); ++j) {
    // There are two levels of emptiness: an empty outer value means the repair is still to be run,
    // an empty inner one that it ran and gave no row.
    if (!repairs[j])
      pending.push_back(Pending{Pending::Repair{j}});
    else if (*repairs[j])
      r.repairs.push_back(**repairs[j]);
  }

  // 6. Jobs nobody got to on a part the design's warnings say is out of reach.
  for (Repair& job : r.repairs) {
    if (job.done || !job.note.starts_with("nobody got to it")) continue;
    const std::optional<std::string> name = quoted_name(job.job);
    if (!name) continue;
    if (std::any_of(r.unreachable.begin(), r.unreachable.end(),
                    [&](const std::string& line) { return line.find(*name) != std::string::npos; }))
      job.note = "the crew cannot reach it (see the design's warnings)";
  }

  // 7-8. Cells and rows.
  for (std::size_t i = 0; i < r.cells.size(); ++i)
    fold_cell(r.cells[i], i < cells.size() ? cells[i] : std::vector<Try>{}, i < cell_settled.size() && cell_settled[i]);
  for (std::size_t i = 0; i < r.survive.size(); ++i) {
    // A row with nothing collected is folded from an empty span, which clears its counts, and it
    // stays unsettled and so counts as open below.
    fold_runs(r.survive[i], i < runs.size() ? std::span<const RunResult>(runs[i]) : std::span<const RunResult>{});
    r.survive[i].settled = i < row_settled.size() && row_settled[i];
  }

  // 9. Weak spots.
  r.weak_spots = find_weak_spots(r.cells, r.bearings, r.ranges, r.rounds.size());

  // 10. The partial record.
  Partial partial;
  for (const ResistCell& c : r.cells)
    if (!c.settled) ++partial.cells_open;
  for (const Survive& s : r.survive)
    if (!s.settled) ++partial.rows_open;
  partial.cancelled = cancelled;
  // Cancelling alone is enough to mark the report partial, even when nothing is pending or open.
  if (!pending.empty() || partial.cells_open > 0 || partial.rows_open > 0 || cancelled) {
    partial.pending = std::move(pending);
    r.partial = std::move(partial);
  } else {
    r.partial.reset();
  }
  // Comes last so that it also covers the figures folded in above.
  r.keep_finite();
  return r;
}

}  // namespace sim::benchmark::live
