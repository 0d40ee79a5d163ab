/*
 * Turns prepared entries into one flat task list, has the ticker run it, and folds the returned
 * pieces into reports. A piece does not say which cell it belongs to, so entry_tasks and assemble
 * agree purely by position: plates at index 0, then the runs nested as vehicle, aspect, range, run
 * number. A change to the loop order in one needs the same change in the other. The jobs hold
 * references to the entries and their stands, which therefore have to outlive the run.
 */
#include "sim/benchmark/munition_run.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "sim/core/format.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/core/result.hpp"
#include "sim/design/mount.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/world/world.hpp"

namespace sim::benchmark::munition {

namespace {

// On the same scale as a panel run's cost, which is reload steps times shots. plates_task writes
// the negative out as its order, -1500, so the two change together.
constexpr double plates_cost = 1500.0;

std::string feed_text(const Feed& feed) {
  if (const auto* clip = std::get_if<Feed::Clip>(&feed.value)) return fmt::format("clips of {}", clip->rounds);
  if (std::holds_alternative<Feed::Autoloader>(feed.value)) return "autoloader";
  return "hand-loaded";
}

std::string payload_text(const Warhead& w) {
  if (const auto* e = std::get_if<Warhead::Explosive>(&w.value)) return fixed(e->filler_kg, 2) + " kg of TNT";
  if (std::holds_alternative<Warhead::ShapedCharge>(w.value)) return "shaped charge";
  if (const auto* c = std::get_if<Warhead::Cluster>(&w.value)) {
    std::string out = "carries ";
    for (std::size_t i = 0; i < c->payload.size(); ++i) {
      const Submunition& s = c->payload[i];
      // Widened before doubling, so a mirrored count cannot wrap: 3,000,000,000 mirrored is
      // 6,000,000,000, which the next line then limits to 4,294,967,295 for display.
      const std::uint64_t count = std::uint64_t{s.count} * (s.mirrored ? 2 : 1);
      const std::uint64_t shown = std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max());
      if (i > 0) out += " + ";
      out += fmt::format("{} x {}", shown, s.shell.name);
    }
    return out;
  }
  return "solid shot";
}

// The texts bring their own leading comma, so a fuse of any other kind adds nothing and the
// summary simply ends with the payload.
std::string_view fuse_text(const Fuse& f) {
  if (std::holds_alternative<Fuse::Impact>(f.value)) return ", impact fuse";
  if (std::holds_alternative<Fuse::Delayed>(f.value)) return ", delay fuse";
  if (std::holds_alternative<Fuse::Timed>(f.value)) return ", time fuse";
  if (std::holds_alternative<Fuse::Proximity>(f.value)) return ", proximity fuse";
  return "";
}

Task<Piece> plates_task(const Prepared& entry) {
  Task<Piece> t;
  t.label = label_plates;
  t.cost = plates_cost;
  t.work = plates_cost;
  t.priority = 1;
  t.order = -1500;
  t.job = [&entry](const Halt& halt) -> Cancellable<Piece> {
    Cancellable<Plates> p = measure_plates(entry, halt);
    if (!p) return cancelled;
    return Piece{std::move(*p)};
  };
  return t;
}

// A panel cell's runs, folded into its row of the report.
TargetCell target_cell(const Prepared& entry, std::string_view vehicle, std::size_t aspect, double range,
                       std::span<Piece> runs) {
  TargetCell cell;
  cell.vehicle = vehicle;
  cell.aspect = aspect_names[aspect];
  cell.range = range;
  cell.cap = entry.run_shots;
  std::vector<double> shots;
  std::uint32_t first_hits = 0, first_perforated = 0, first_out = 0;
  double destroyed = 0.0, killed = 0.0, fires = 0.0, cook_offs = 0.0;
  std::uint32_t hits = 0, ricochets = 0;
  for (Piece& piece : runs) {
    const RunRecord* run = std::get_if<RunRecord>(&piece);
    // Reached when the slice handed over by assemble holds a piece that is not a run, which means
    // the task order and the slicing disagree.
    if (!run) panic("a panel task gave no run");
    // Perforations and one-shot knock-outs are counted among first shots that hit, which keeps
    // both at or below first_hits, their denominator further down.
    if (run->first_hit) {
      ++first_hits;
      if (run->first_perforated) ++first_perforated;
      if (run->first_out) ++first_out;
    }
    // A run that ended without a knock-out adds no shot count, so the mean covers the successful
    // runs alone and the rest show up in capped.
    if (run->out)
      shots.push_back(run->shots);
    else
      ++cell.capped;
    for (const HitTally& h : run->hits) {
      ++hits;
      destroyed += static_cast<double>(h.destroyed);
      killed += h.killed;
      fires += h.fires;
      cook_offs += h.cook_offs;
      if (h.ricochet) ++ricochets;
    }
  }
  const auto count = static_cast<std::uint32_t>(runs.size());
  cell.hits = Share{first_hits, count};
  // With 20 runs, 15 first hits and 9 of those perforating, hits is 15 of 20 and perforated is 9
  // of 15, not 9 of 20.
  cell.perforated = Share{first_perforated, first_hits};
  cell.one_shot = Share{first_out, first_hits};
  cell.shots_to_ko = Stat::of(shots);
  // Without a hit the sums are 0 and the divisor becomes 1, which gives 0 per hit instead of 0/0.
  const double per = geom::max_num(static_cast<double>(hits), 1.0);
  cell.per_hit = PerHit{hits, destroyed / per, killed / per, fires / per, cook_offs / per, Share{ricochets, hits}};
  if (cell.shots_to_ko.n > 0) cell.price_per_ko = entry.handling.price * cell.shots_to_ko.mean;
  return cell;
}

}  // namespace

// The digits keep cells apart while there are at most ten aspects and ten ranges: vehicle 2,
// aspect 1, range 1 gives 1211. Renumbering changes the seeds of the runs.
std::uint64_t cell_number(std::size_t vehicle, std::size_t aspect, std::size_t range) {
  return 1000 + 100 * std::uint64_t{vehicle} + 10 * std::uint64_t{aspect} + std::uint64_t{range};
}

double reload_time(const Shell& shell, const Gun& gun) {
  double t = hand_load_time(shell);
  if (const auto* clip = std::get_if<Feed::Clip>(&gun.feed.value)) {
    // A clip of 5 takes 1 + 0.35 * 4 = 2.4 times the hand load, so 4 s becomes 9.6 s. Rounds
    // beyond 60 add nothing, and a clip of 0 keeps the hand-load time.
    if (clip->rounds > 0) t = t * (1.0 + 0.35 * (static_cast<double>(std::min<std::uint32_t>(clip->rounds, 60)) - 1.0));
  } else if (std::holds_alternative<Feed::Autoloader>(gun.feed.value)) {
    t = geom::max_num(t * 0.6, 0.1);
  }
  return geom::min_num(geom::max_num(t, 1.0), 15.0);
}

Vec2 aim_point(const Stand& stand, double bearing_deg) {
  const double theta = bearing_deg * std::numbers::pi / 180.0;
  // Unit vector square to the bearing; at bearing 0 it is (0, 1), so the aim shifts along y and
  // never towards or away from the gun.
  const Vec2 w{-maths::sin(theta), maths::cos(theta)};
  const Vec2 position = stand.world->units.at(0).pose.pos;
  double lo = inf, hi = -inf;
  for (const Vec2& corner : stand.vehicle->outline) {
    const Vec2 c = corner - position;
    const double across = c.x * w.x + c.y * w.y;
    lo = geom::min_num(lo, across);
    hi = geom::max_num(hi, across);
  }
  // If the outline reaches from -1.0 to 1.4 m across, the aim moves 0.2 m along w. This needs an
  // outline with at least one corner, as lo and hi otherwise keep their starting values.
  return position + w * ((lo + hi) / 2.0);
}

std::vector<Task<Piece>> entry_tasks(const Prepared& entry) {
  std::vector<Task<Piece>> tasks;
  tasks.push_back(plates_task(entry));

  const double reload = reload_time(entry.shell, *entry.gun);
  // Steps of 1/60 s per reload, at most 400 a shot, times the shots: 5 s and 10 shots cost 3000.
  // The outer clamp keeps the integer conversion on the next line in range.
  const double cost = std::clamp(geom::min_num(reload / (1.0 / 60.0), 400.0) * entry.run_shots, 0.0, 1e15);
  const auto order = -static_cast<std::int64_t>(cost);
  const double scatter = entry.handling.scatter;
  const Panel& panel = *entry.panel;
  for (std::size_t v = 0; v < panel.stands.size(); ++v) {
    const Stand& stand = panel.stands[v].second;
    for (std::size_t a = 0; a < aspect_bearings.size(); ++a) {
      const double theta = aspect_bearings[a] * std::numbers::pi / 180.0;
      const Vec2 u{maths::cos(theta), maths::sin(theta)};
      const Vec2 aim = aim_point(stand, aspect_bearings[a]);
      for (std::size_t r = 0; r < panel_ranges.size(); ++r) {
        // Measured from the aim point, not the vehicle's position, so the line of fire runs
        // exactly along the bearing and the distance is the panel range.
        const Vec2 from = aim + u * panel_ranges[r];
        const std::uint64_t cell = cell_number(v, a, r);
        for (std::uint32_t k = 0; k < entry.runs; ++k) {
          Task<Piece> t;
          t.label = label_panel;
          t.cost = cost;
          t.work = cost;
          t.priority = 1;
          t.order = order;
          t.job = [&entry, &stand, from, aim, scatter, reload, cell, k](const Halt& halt) -> Cancellable<Piece> {
            // Both seeds depend on the entry's seed, the cell and k, not on the shell. The offset
            // of 50000 keeps the aim numbers clear of the world numbers for fewer than 500
            // vehicles.
            Cancellable<RunRecord> run =
                panel_run(stand, entry.shell, from, aim, scatter, reload, entry.run_shots,
                          shot_seed(entry.seed, cell, k), shot_seed(entry.seed, cell + 50000, k), halt);
            if (!run) return cancelled;
            return Piece{std::move(*run)};
          };
          tasks.push_back(std::move(t));
        }
      }
    }
  }
  return tasks;
}

std::string gun_text(const Gun& gun) {
  // A barrel of 3.6 m at a caliber of 0.075 m gives L/48; the floor under the caliber avoids a
  // division by zero.
  return fmt::format("{} mm L/{}, {}", fixed(gun.caliber * 1000.0, 0),
                     fixed(gun.barrel_length / geom::max_num(gun.caliber, 1e-6), 0), feed_text(gun.feed));
}

std::string summary_text(const Shell& shell) {
  return fmt::format("{} mm, {} kg, {} m/s, {}{}", fixed(shell.diameter * 1000.0, 0), fixed(shell.mass, 2),
                     fixed(shell.muzzle_velocity, 0), payload_text(shell.warhead), fuse_text(shell.fuse));
}

MunitionReport assemble(const Prepared& entry, std::span<Piece> pieces) {
  if (pieces.empty()) panic("an entry's pieces are missing");
  Plates* plates = std::get_if<Plates>(&pieces[0]);
  if (!plates) panic("an entry's first piece is not its plates");
  MunitionReport r;
  r.round = entry.design->name;
  r.caliber_mm = 1000.0 * entry.design->caliber;
  r.gun = gun_text(*entry.gun);
  r.summary = summary_text(entry.shell);
  r.level = entry.level;
  r.seed = entry.seed;
  r.handling = entry.handling;
  // The lists are moved out of the plates piece, so the same pieces cannot be assembled a second
  // time.
  r.range_pen = std::move(plates->range_pen);
  r.angle_pen = std::move(plates->angle_pen);
  r.ricochet_from = Stat::of(plates->ricochet);
  r.ricochet_plate = plates->ricochet_plate;
  r.materials = std::move(plates->materials);
  r.spaced = plates->spaced;
  r.bare = plates->bare;
  r.behind = std::move(plates->behind);
  r.blast = std::move(plates->blast);

  std::size_t next = 1;
  const Panel& panel = *entry.panel;
  for (const std::pair<std::string, Stand>& vehicle : panel.stands)
    for (std::size_t a = 0; a < aspect_bearings.size(); ++a)
      for (double range : panel_ranges) {
        // Checked before slicing, because subspan beyond the end is undefined. With 20 runs a
        // cell, the first takes pieces 1 to 20 and the second 21 to 40.
        if (pieces.size() < next + entry.runs) panic("a panel cell's runs are missing");
        r.targets.push_back(target_cell(entry, vehicle.first, a, range, pieces.subspan(next, entry.runs)));
        next += entry.runs;
      }
  // Comes last so that it also covers the target rows added by the loop.
  r.keep_finite();
  return r;
}

Cancellable<std::vector<MunitionReport>> run_prepared(std::span<const Prepared> entries, Ticker& ticker) {
  std::vector<Task<Piece>> tasks;
  std::vector<std::size_t> first;  // per entry: its first task
  for (const Prepared& e : entries) {
    first.push_back(tasks.size());
    for (Task<Piece>& t : entry_tasks(e)) tasks.push_back(std::move(t));
  }
  Cancellable<std::vector<Piece>> pieces = ticker.run_tasks(std::move(tasks));
  if (!pieces) return cancelled;
  std::vector<MunitionReport> reports;
  reports.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // An entry ends where the next one starts, and the last at the end of the pieces: with 601
    // tasks each, two entries take 0 to 600 and 601 to 1201.
    const std::size_t end = i + 1 < entries.size() ? first[i + 1] : pieces->size();
    reports.push_back(assemble(entries[i], std::span(*pieces).subspan(first[i], end - first[i])));
  }
  return reports;
}

}  // namespace sim::benchmark::munition
