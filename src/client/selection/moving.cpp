/*
 * Writes one step of a part drag into a blueprint. Where the step belongs to the mirror twin,
 * target, start points and angle are reflected first, so the switch below treats part and twin
 * alike. Each kind then stores the result in its own fields, and racks, scrap bins and stations go
 * through the blueprint's place_in with their current owner. A stale index writes nothing. Tracks
 * and doors are placed from the drag's start values and rails from their current mean, so writing
 * the same target twice gives the same design.
 */
#include "client/selection/moving.hpp"

#include "client/selection/part_kind.hpp"
#include "client/sketch/scope.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/station.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"

namespace client {

using sim::Content;
using sim::Pose;
using sim::Vec2;

namespace select {

void write_part(sim::Blueprint& d, const PartDrag& drag, const Picked& part, std::optional<Vec2> target, bool turn,
                double angle, bool twin) {
  // Copies, because the drag record is const and the twin needs these points reflected while the
  // picked part needs them as they are.
  Vec2 anchor = drag.anchor, track_a = drag.track_a, track_b = drag.track_b;
  if (twin) {
    if (target) target = mirrored(*target);
    anchor = mirrored(anchor);
    track_a = mirrored(track_a);
    track_b = mirrored(track_b);
    // A reflection about y = 0 reverses the sense of turning, so 30° for the part is -30° for its
    // twin.
    angle = -angle;
  }
  const std::size_t i = part.index;
  const auto place = [&](Content item, std::optional<std::size_t> owner) {
    const auto rest = d.at_rest(item);
    if (!rest) return;
    // Whichever of position and angle this step leaves alone is filled in from the pose at rest,
    // since place_in takes a whole pose.
    const Vec2 at = target ? *target : rest->pos;
    d.place_in(item, owner, Pose{at, turn ? wrap_angle(angle) : rest->angle});
  };
  switch (part.kind) {
    case Picked::Kind::Gun:
      // A gun is reached through its mount, then that mount's turret, then the slot; each index is
      // checked before the next one uses it.
      if (i < d.mounts.size() && d.mounts[i].turret < d.turrets.size() &&
          part.slot < d.turrets[d.mounts[i].turret].guns.size()) {
        sim::GunSlot& s = d.turrets[d.mounts[i].turret].guns[part.slot];
        if (target) s.offset = *target;
        if (turn) s.angle = angle;
      }
      return;
    case Picked::Kind::Engine:
      if (i < d.engines.size()) {
        if (target) d.engines[i].pos = *target;
        if (turn) d.engines[i].angle = angle;
      }
      return;
    case Picked::Kind::Tank:
      if (i < d.tanks.size()) {
        if (target) d.tanks[i].pos = *target;
        if (turn) d.tanks[i].angle = angle;
      }
      return;
    case Picked::Kind::MedBay:
      if (i < d.medbays.size()) {
        if (target) d.medbays[i].pos = *target;
        if (turn) d.medbays[i].angle = angle;
      }
      return;
    case Picked::Kind::Mount:
      if (i < d.mounts.size()) {
        if (target) d.mounts[i].pivot = *target;
        if (turn) d.mounts[i].rest_angle = angle;
      }
      return;
    case Picked::Kind::Track:
      if (i < d.tracks.size() && target) {
        // Both ends shift by the same vector from where they began, which keeps length and
        // direction. With the anchor at (2, 0) and the target at (5, 1), each end moves by (3, 1).
        d.tracks[i].a = track_a + (*target - anchor);
        d.tracks[i].b = track_b + (*target - anchor);
      }
      return;
    case Picked::Kind::Rack:
      if (i < d.racks.size()) place(Content::rack(i), d.racks[i].mount);
      return;
    case Picked::Kind::ScrapBin:
      if (i < d.scrap_bins.size()) place(Content::scrap_bin(i), d.scrap_bins[i].mount);
      return;
    case Picked::Kind::Station:
      if (i < d.stations.size() && target) {
        // Stations keep their mount, if they have one, and are written with angle 0; a step
        // without a target leaves them untouched.
        std::optional<std::size_t> owner;
        if (d.stations[i].mount) owner = *d.stations[i].mount;
        d.place_in(Content::station(i), owner, Pose{*target, 0.0});
      }
      return;
    case Picked::Kind::Arm:
      if (i < d.arms.size()) {
        if (target) d.arms[i].pos = *target;
        if (turn) d.arms[i].facing = wrap_angle(angle);
      }
      return;
    case Picked::Kind::Rail:
      if (i < d.rails.size() && target && !d.rails[i].points.empty()) {
        // The mean of the points is the rail's anchor, so shifting all of them by target minus
        // mean keeps the shape and puts the anchor on the target.
        Vec2 mean;
        for (const Vec2& p : d.rails[i].points) mean += p;
        mean = mean * (1.0 / static_cast<double>(d.rails[i].points.size()));
        const Vec2 by = *target - mean;
        for (Vec2& p : d.rails[i].points) p += by;
      }
      return;
    case Picked::Kind::Door:
      if (i < d.doors.size() && target) {
        // A door only slides along its own wall.
        const Vec2 u = Vec2::from_angle(d.doors[i].angle);
        // Only the part of the movement along u survives. For a wall at angle 0, anchor (2, 1) and
        // target (5, 3), the door goes to (5, 1).
        d.doors[i].pos = anchor + u * sim::geom::dot(*target - anchor, u);
      }
      return;
    case Picked::Kind::Wheel:
      if (i < d.wheels.size()) {
        if (target) d.wheels[i].pos = *target;
        if (turn) d.wheels[i].angle = wrap_angle(angle);
      }
      return;
  }
}

}  // namespace select

}  // namespace client
