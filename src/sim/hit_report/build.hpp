#pragma once
// Building the hit reports of one strike, in two phases: a `Draft` filled by
// the world's strike before any damage is applied (what cannot be seen
// afterwards: each touched unit's state, the craters on it, the holes in its
// inner parts, the materials struck), and `Draft::finish` after the damage
// and the crew's harm, which compares each unit with its snapshot and
// explains the shot record path by path.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sim/ballistics/shot.hpp"
#include "sim/vehicle/unit_stores.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/shell/shell.hpp"
#include "sim/unit/records.hpp"

namespace sim {
struct Target;
struct Unit;
struct Vehicle;
}  // namespace sim

namespace sim::hit_report {

// The condition of one part that can be damaged.
struct PartCondition {
  Part part;
  double health = 1.0;
  bool intact = true;  // not broken
  bool operator==(const PartCondition&) const = default;
};

// The readable name of a part, as the report's parts list shows it.
std::string part_name(const Vehicle& v, const Part& part);

// Every damageable part of a unit, group by group: guns, engines, tracks,
// tanks, racks, arms, rails, doors, wheels, med bays, scrap bins.
std::vector<PartCondition> part_health(const Unit& unit);

// Appends every round the given round carries as sub-munitions, at every
// depth, in pre-order (a round is followed by what it carries).
void carried(const Shell& shell, std::vector<Shell>& out);

// Whether a unit counts as out: knocked out, or unable to move and not
// moving again within a minute.
bool counts_out(const Unit& unit);

// A touched unit as it stood before the damage.
struct Before {
  std::vector<PartCondition> parts;
  std::vector<std::pair<double, Vec2>> crew;  // each member's health and place (vehicle frame)
  std::vector<Store> fires;                   // the store of each fire burning
  std::vector<std::size_t> cook_offs;         // the rack of each cook-off pending
  std::size_t unit = 0;
  Pose pose;
  bool was_out = false;

  // The snapshot of units[unit].
  static Before of(std::span<const Unit> units, std::size_t unit);
};

// A crater on a touched unit, its centre in the unit's own frame.
struct CraterMark {
  Vec2 at;
  std::size_t unit = 0;
  double radius = 0.0;
  double time = 0.0;
};

// The material struck at one impact event.
struct MaterialNote {
  std::size_t event = 0;  // into the shot record's events
  std::string name;
  double resistance = 0.0;  // specific energy, J/m³
};

// What the builder reads of the battle it reports on: its units, the
// reports of its recent strikes and its clock.
struct Battle {
  std::span<const Unit> units;
  std::span<const HitReport> reports;
  std::uint64_t tick = 0;
  double time = 0.0;
};

struct Draft {
  std::vector<Before> befores;                              // ascending unit index
  std::vector<CraterMark> craters;                          // in crater order
  std::vector<std::pair<std::size_t, std::uint32_t>> harmful;  // (unit, projectile) of each hole in an inner part
  std::vector<MaterialNote> materials;                      // ascending event index

  // The reports of the strike, one per affected unit in ascending unit
  // index; `segment_units` holds the unit each segment lies in.
  std::vector<HitReport> finish(const Battle& world, const ShotResult& result, std::span<const Owner> owners,
                                std::span<const std::optional<std::uint64_t>> segment_units, const Shell& fired,
                                std::uint64_t shooter, std::uint64_t gun) &&;
};

// The draft of a strike, before its damage: the material of each impact on
// a unit, and of each unit in `touched` (ascending indices) its craters, the
// projectiles that holed its inner parts and its state. `owners` says whose
// each of `targets` is.
Draft draft_of(std::span<const Unit> units, const ShotResult& result, std::span<const Target> targets,
               std::span<const Owner> owners, std::span<const std::size_t> touched);

// The index of one shot record the builder works from: its rounds, and per
// projectile its kind, segments and events.
class Book {
 public:
  Book(const ShotResult& result, const Shell& fired);

  const ShotResult& result() const { return result_; }
  const Shell& fired() const { return fired_; }
  const std::vector<Shell>& shells() const { return shells_; }
  // Projectile ids run from 0 below this.
  std::uint32_t ids() const { return static_cast<std::uint32_t>(kinds_.size()); }
  std::optional<ProjectileKind> kind(std::uint32_t id) const;
  std::span<const std::uint32_t> segments_of(std::uint32_t id) const;
  std::span<const std::uint32_t> events_of(std::uint32_t id) const;
  // The round a projectile came from: the fired one, or for a sub-munition
  // the carried round whose mass is nearest its first segment's.
  const Shell& shell_of(std::uint32_t id) const;

 private:
  const ShotResult& result_;
  const Shell& fired_;
  std::vector<Shell> shells_;
  std::vector<std::optional<ProjectileKind>> kinds_;
  std::vector<std::uint32_t> segment_start_, segment_list_;  // per id, a run of segment indices
  std::vector<std::uint32_t> event_start_, event_list_;
};

// World points brought into a unit's frame as it stood before the strike:
// the point less the position, turned by the negated heading (the portable
// sine and cosine of the negated angle).
struct LocalFrame {
  Vec2 pos;
  double c = 1.0, s = 0.0;
  explicit LocalFrame(const Pose& pose);
  Vec2 operator()(Vec2 p) const {
    const double dx = p.x - pos.x, dy = p.y - pos.y;
    return {c * dx - s * dy, c * dy + s * dx};
  }
};

// What the path builder needs of one unit besides the book.
struct PathSubject {
  const Before* before = nullptr;
  LocalFrame local{Pose{}};
  std::span<const Owner> owners;
  std::span<const MaterialNote> materials;
  double radius = 0.0;              // the report radius R
  std::array<Vec2, 4> outline{};    // the vehicle's outline corners, its own frame
};

// The path of projectile `id` on the unit, when it belongs in the report.
std::optional<HitPath> path(const Book& book, const PathSubject& subject, std::uint32_t id);

// The parameters (t0, t1) of the part of segment a-b (a unit's own frame)
// inside the circle of that radius round the origin; none when it misses.
std::optional<std::pair<double, double>> clip_to_circle(Vec2 a, Vec2 b, double radius);

// Rounded to 1 mm per coordinate, and to n decimals when finite.
Vec2 round_mm(Vec2 p);
double round_to(double x, int decimals);
// A time rounded to 1e-5 s; one that is not finite becomes 0.
double round_time(double t);

}  // namespace sim::hit_report
