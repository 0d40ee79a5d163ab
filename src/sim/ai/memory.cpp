// What a computer gunner learns from its own hits: the spots on enemy
// vehicles where its rounds failed or got through, remembered for 20 s.

#include <algorithm>

#include "sim/unit/aim.hpp"
#include "sim/ai/passage.hpp"
#include "sim/world/world.hpp"

namespace sim {

namespace {

constexpr std::size_t most_spots = 8;
constexpr double remembered = 20.0;  // s after the last hit booked on a spot
constexpr double near_spot = 0.8;    // m: hits nearer than this share a spot
constexpr double near_aim = 1.6;     // m: hits this close to the aim point are booked on it

// A single failure proves nothing yet: a spot counts after two in a row or one piercing. lessons
// goes up when a spot starts or stops counting.
bool counts(const ai::Spot& s) { return s.failed >= 2 || s.pierced; }

// The unit and part an event's body belongs to, when a unit's.
const Owner::Unit* owner_of(const Shot& shot, const Event& e) {
  if (!e.target || *e.target >= shot.owners.size()) return nullptr;
  return std::get_if<Owner::Unit>(&shot.owners[*e.target].value);
}

}  // namespace

void AimMemory::observe(const World& world, std::size_t me, std::optional<std::span<const std::size_t>> guns,
                        const std::optional<AimChoice>& choice) {
  const double now = world.time;
  bool forgot = false;
  std::erase_if(spots, [&](const ai::Spot& s) {
    if (!(now >= s.until)) return false;
    forgot = forgot || counts(s);
    return true;
  });
  if (forgot) ++lessons;

  // read moves forward inside the loop, so shots are compared with its value from before;
  // otherwise the second of two shots with the same time would be skipped.
  const double seen = read;
  for (const Shot& shot : world.shots) {
    if (shot.shooter != me || !(shot.time > seen)) continue;
    if (guns && std::find(guns->begin(), guns->end(), shot.mount) == guns->end()) continue;

    std::optional<std::uint64_t> target;
    Vec2 impact;
    double plate = 0.0;
    bool armour_first = false;
    bool pierced = false;
    std::optional<double> stopped;
    for (const Event& e : shot.result.events) {
      if (e.kind != ProjectileKind::Shell && e.kind != ProjectileKind::Jet && e.kind != ProjectileKind::Submunition)
        continue;
      const Owner::Unit* owner = owner_of(shot, e);
      // The first unit struck is the one learned about; later events on other bodies are ignored.
      if (target && !(owner && owner->unit == *target)) continue;
      if (const auto* hit = std::get_if<EventKind::Impact>(&e.event.value)) {
        if (!target && owner) {
          target = owner->unit;
          impact = e.pos;
          plate = hit->los_thickness;
          armour_first = aim::is_armour(owner->part);
        }
      } else if (std::holds_alternative<EventKind::Perforation>(e.event.value)) {
        if (owner && aim::is_armour(owner->part)) pierced = true;
      } else if (const auto* stop = std::get_if<EventKind::Stopped>(&e.event.value)) {
        if (e.projectile == 0 && e.kind == ProjectileKind::Shell && !stopped) stopped = stop->depth;
      }
    }
    if (target && *target < shot.unit_poses.size()) {
      const Pose& pose = shot.unit_poses[*target];
      // Kept in the target's own frame, by its pose stored with the shot, so the spot stays on the
      // same plate when the vehicle moves or turns.
      const Vec2 local = pose.to_local(impact);
      const Vec2 off = impact - shot.origin;
      const double l = geom::length(off);
      const Vec2 dir = l < 1e-12 ? Vec2{} : Vec2{off.x / l, off.y / l}.rotated(-pose.angle);
      // Piercing armour, or striking a part that is not armour first, is a success. A round
      // stopped at half the plate's line-of-sight thickness or deeper books nothing, being
      // neither: for 0.10 a stop at 0.06 is ignored, one at 0.03 is a failure.
      if (pierced || !armour_first) {
        note(*target, local, dir, true, pierced, choice, now);
      } else if (!(stopped && *stopped >= 0.5 * plate)) {
        note(*target, local, dir, false, false, choice, now);
      }
    }
    read = std::max(read, shot.time);
  }
}

void AimMemory::note(std::size_t target, Vec2 point, std::optional<Vec2> dir, bool success, bool pierced,
                     const std::optional<AimChoice>& choice, double now) {
  if (choice && choice->target == target) {
    const Vec2 off = choice->local - point;
    // With a direction, the miss is measured across the line of flight only: a hit 3 m along it
    // from the aim point but 0.5 m to the side still books on the aim point.
    const double miss = dir ? std::fabs(geom::cross(off, *dir)) : geom::length(off);
    if (miss < near_aim) point = choice->local;
  }
  auto spot = std::find_if(spots.begin(), spots.end(), [&](const ai::Spot& s) {
    return s.target == target && geom::length(s.at - point) < near_spot;
  });
  if (spot == spots.end()) {
    // The list is in order of creation, so the spot first made gives way, however recently it was
    // hit.
    if (spots.size() >= most_spots) spots.erase(spots.begin());
    spots.push_back(ai::Spot{target, point, 0, false, now});
    spot = spots.end() - 1;
  }
  const bool was_failing = spot->failed >= 2;
  const bool was_pierced = spot->pierced;
  // One success clears the failures, while pierced stays set until the spot is forgotten. The
  // count stops at 255 to fit its byte.
  spot->failed = success ? 0 : static_cast<std::uint8_t>(std::min(spot->failed + 1, 255));
  spot->pierced = spot->pierced || pierced;
  spot->until = now + remembered;
  // The second failure in a row raises lessons, the third does not, and a success after them
  // raises it again.
  if (spot->pierced != was_pierced || (spot->failed >= 2) != was_failing) ++lessons;
}

}  // namespace sim
