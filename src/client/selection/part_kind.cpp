/*
 * Gives the selection code one way to read, resize and move parts of different kinds, by switching
 * on the kind and reaching into the matching list of the blueprint. Lookups go through `entry` or
 * the blueprint's at_rest, so a missing part gives an empty result or an unchanged design. Racks,
 * scrap bins and stations are read and written as poses at rest, because they may be carried by a
 * mount; guns need the scope's turret to be found. Moves apply an Affine, whose `apply` serves
 * positions and whose `turn` serves directions. The helpers for angles, rounding and outlines come
 * first.
 */
#include "client/selection/part_kind.hpp"

#include <cmath>
#include <limits>

#include "client/selection/moves.hpp"
#include "sim/core/maths.hpp"
#include "sim/design/design.hpp"
#include "sim/core/angles.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/station.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"

namespace client {

using sim::Blueprint;
using sim::Content;
using sim::Pose;
using sim::Vec2;

// Brings an angle into the range from -pi up to pi by shifting it half a turn, taking the
// remainder and shifting back. std::fmod keeps the sign of its input, hence the correction for
// negatives. 270° becomes 450°, then 90°, then -90°; pi itself becomes -pi.
double wrap_angle(double a) {
  double w = std::fmod(a + pi, two_pi);
  if (w < 0.0) w += two_pi;
  return w - pi;
}

// Counts steps of 0.0001, so values that differ by rounding noise usually compare equal as
// integers: 0.12344 gives 1234. NaN gives 0 and huge values stop at the integer limits, since
// casting a double outside the range of the integer type is undefined.
std::int64_t quantise(double v) {
  if (std::isnan(v)) return 0;
  const double q = std::round(v / 0.0001);
  if (q >= 9.223372036854775e18) return std::numeric_limits<std::int64_t>::max();
  if (q <= -9.223372036854775e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(q);
}

std::pair<std::int64_t, std::int64_t> quantise(Vec2 p) { return {quantise(p.x), quantise(p.y)}; }

// Counts the edges crossed by a ray from p towards greater x; an odd count means inside. In the
// square from (0,0) to (4,4), the point (1,2) has only the right edge ahead of it. An empty
// outline holds nothing.
bool outline_holds(std::span<const Vec2> corners, Vec2 p) {
  bool inside = false;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Vec2 a = corners[i], b = corners[(i + 1) % corners.size()];
    // Comparing with > at both ends counts a corner shared by a rising pair of edges once. It also
    // skips level edges, so the division by b.y - a.y never meets zero.
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

PartKind part_kind_of(Picked::Kind kind) {
  switch (kind) {
    case Picked::Kind::Gun: return PartKind::Gun;
    case Picked::Kind::Engine: return PartKind::Engine;
    case Picked::Kind::Track: return PartKind::Track;
    case Picked::Kind::Mount: return PartKind::Mount;
    case Picked::Kind::Tank: return PartKind::Tank;
    case Picked::Kind::Rack: return PartKind::Rack;
    case Picked::Kind::Station: return PartKind::Station;
    case Picked::Kind::Arm: return PartKind::Arm;
    case Picked::Kind::Rail: return PartKind::Rail;
    case Picked::Kind::Door: return PartKind::Door;
    case Picked::Kind::Wheel: return PartKind::Wheel;
    case Picked::Kind::MedBay: return PartKind::MedBay;
    case Picked::Kind::ScrapBin: return PartKind::ScrapBin;
  }
  return PartKind::Engine;
}

// Unit vectors along the box's length and across it, the second a quarter turn counter-clockwise
// from the first: at 90° they are (0, 1) and (-1, 0).
std::pair<Vec2, Vec2> SizeBox::axes(double a) {
  const double c = sim::maths::cos(a), s = sim::maths::sin(a);
  return {{c, s}, {-s, c}};
}

// The offset is chosen so that the centre maps to itself. For a quarter turn about (2, 0), the
// centre turns to (0, 2) and the offset is (2, -2), which brings it back to (2, 0).
Affine Affine::turn_about(Vec2 centre, double angle) {
  const double c = sim::maths::cos(angle), s = sim::maths::sin(angle);
  const Vec2 turned = centre.rotated(angle);
  return {{c, s}, {-s, c}, centre - turned};
}

Vec2 Affine::apply(Vec2 p) const { return x_axis * p.x + y_axis * p.y + offset; }

// Maps the direction as a vector and reads its angle back, which also works for mirrors: flipping
// y takes 30° to -30°. The offset is left out because a direction has no position. Whole turns in
// the input are lost.
double Affine::turn(double angle) const {
  const Vec2 d = x_axis * sim::maths::cos(angle) + y_axis * sim::maths::sin(angle);
  return sim::maths::atan2(d.y, d.x);
}

// True when the determinant of the two axes is negative. For the mirror (1, 0), (0, -1) the test
// is 0 > -1; for no motion it is 0 > 1, which fails.
bool Affine::reflects() const { return x_axis.y * y_axis.x > x_axis.x * y_axis.y; }

namespace part_kind {

namespace {

// The carried content behind a kind, for the three kinds that may ride in a turret.
std::optional<Content> content_of(PartKind kind, std::size_t index) {
  // Callers dereference the result without a check, so they must ask only for these three kinds; a
  // new carried kind needs its case here as well.
  switch (kind) {
    case PartKind::Rack: return Content::rack(index);
    case PartKind::ScrapBin: return Content::scrap_bin(index);
    case PartKind::Station: return Content::station(index);
    default: return std::nullopt;
  }
}

// Turns an index past the end into null, so the functions below can test and fetch in one step.
template <class T>
const T* entry(const std::vector<T>& list, std::size_t index) {
  return index < list.size() ? &list[index] : nullptr;
}
template <class T>
T* entry(std::vector<T>& list, std::size_t index) {
  return index < list.size() ? &list[index] : nullptr;
}

// The index counts slots within the scope's turret; outside a turret scope there is no gun to
// find.
const sim::GunSlot* slot_in(const Blueprint& design, Scope scope, std::size_t index) {
  if (!scope.turret || *scope.turret >= design.turrets.size()) return nullptr;
  return entry(design.turrets[*scope.turret].guns, index);
}

}  // namespace

std::size_t count(PartKind kind, const Blueprint& d) {
  switch (kind) {
    case PartKind::Engine: return d.engines.size();
    case PartKind::Track: return d.tracks.size();
    case PartKind::Mount: return d.mounts.size();
    case PartKind::Tank: return d.tanks.size();
    case PartKind::Rack: return d.racks.size();
    case PartKind::ScrapBin: return d.scrap_bins.size();
    case PartKind::MedBay: return d.medbays.size();
    case PartKind::Station: return d.stations.size();
    case PartKind::Arm: return d.arms.size();
    case PartKind::Rail: return d.rails.size();
    case PartKind::Door: return d.doors.size();
    case PartKind::Wheel: return d.wheels.size();
    // Guns have no list of their own in the design; they sit in the turrets, and this function
    // receives no scope to choose one.
    case PartKind::Gun: return 0;
  }
  return 0;
}

// The point a part is moved by. Parts that can be carried give their position at rest, not the one
// stored relative to an owner.
std::optional<Vec2> anchor(PartKind kind, const Blueprint& d, Scope scope, std::size_t i) {
  switch (kind) {
    case PartKind::Engine:
      if (const auto* e = entry(d.engines, i)) return e->pos;
      return std::nullopt;
    case PartKind::Track:
      if (const auto* t = entry(d.tracks, i)) return (t->a + t->b) * 0.5;
      return std::nullopt;
    case PartKind::Mount:
      if (const auto* m = entry(d.mounts, i)) return m->pivot;
      return std::nullopt;
    case PartKind::Gun:
      if (const auto* g = slot_in(d, scope, i)) return g->offset;
      return std::nullopt;
    case PartKind::Tank:
      if (const auto* t = entry(d.tanks, i)) return t->pos;
      return std::nullopt;
    case PartKind::MedBay:
      if (const auto* b = entry(d.medbays, i)) return b->pos;
      return std::nullopt;
    case PartKind::Rack:
    case PartKind::ScrapBin:
    case PartKind::Station:
      // The inner dereference holds because content_of has a value for each of these three kinds.
      if (const auto pose = d.at_rest(*content_of(kind, i))) return pose->pos;
      return std::nullopt;
    case PartKind::Arm:
      if (const auto* a = entry(d.arms, i)) return a->pos;
      return std::nullopt;
    case PartKind::Rail: {
      const auto* r = entry(d.rails, i);
      if (!r) return std::nullopt;
      // An existing rail with no points still has an anchor, the origin, and the division by the
      // point count is avoided.
      if (r->points.empty()) return Vec2{};
      Vec2 sum;
      for (const Vec2& p : r->points) sum += p;
      return sum * (1.0 / static_cast<double>(r->points.size()));
    }
    case PartKind::Door:
      if (const auto* door = entry(d.doors, i)) return door->pos;
      return std::nullopt;
    case PartKind::Wheel:
      if (const auto* w = entry(d.wheels, i)) return w->pos;
      return std::nullopt;
  }
  return std::nullopt;
}

// Empty both for a missing part and for a kind without an angle of its own, so callers cannot tell
// the two apart from this result.
std::optional<double> angle(PartKind kind, const Blueprint& d, Scope scope, std::size_t i) {
  switch (kind) {
    case PartKind::Engine:
      if (const auto* e = entry(d.engines, i)) return e->angle;
      return std::nullopt;
    case PartKind::Mount:
      if (const auto* m = entry(d.mounts, i)) return m->rest_angle;
      return std::nullopt;
    case PartKind::Gun:
      if (const auto* g = slot_in(d, scope, i)) return g->angle;
      return std::nullopt;
    case PartKind::Tank:
      if (const auto* t = entry(d.tanks, i)) return t->angle;
      return std::nullopt;
    case PartKind::MedBay:
      if (const auto* b = entry(d.medbays, i)) return b->angle;
      return std::nullopt;
    case PartKind::Rack:
    case PartKind::ScrapBin:
      if (const auto pose = d.at_rest(*content_of(kind, i))) return pose->angle;
      return std::nullopt;
    case PartKind::Arm:
      // An arm whose arc is a full turn or more reports no angle. The negated test means that a
      // NaN arc still reports the facing.
      if (const auto* a = entry(d.arms, i); a && !(a->arc >= full_turn)) return a->facing;
      return std::nullopt;
    case PartKind::Wheel:
      if (const auto* w = entry(d.wheels, i)) return w->angle;
      return std::nullopt;
    case PartKind::Track:
    case PartKind::Station:
    case PartKind::Rail:
    case PartKind::Door:
      return std::nullopt;
  }
  return std::nullopt;
}

// Length runs along the box's angle and width across it. Kinds that fall to the default have no
// box.
std::optional<SizeBox> size_box(PartKind kind, const Blueprint& d, std::size_t i) {
  switch (kind) {
    case PartKind::Track: {
      const auto* t = entry(d.tracks, i);
      if (!t) return std::nullopt;
      // A track stores ends, not a centre and angle, so the box is derived: ends (0, 0) and (3, 4)
      // give centre (1.5, 2) and length 5.
      const Vec2 e = t->b - t->a;
      return SizeBox{(t->a + t->b) * 0.5, sim::maths::atan2(e.y, e.x), sim::geom::length(e), t->width};
    }
    case PartKind::Tank:
      if (const auto* t = entry(d.tanks, i)) return SizeBox{t->pos, t->angle, t->length, t->width};
      return std::nullopt;
    case PartKind::MedBay:
      if (const auto* b = entry(d.medbays, i)) return SizeBox{b->pos, b->angle, b->length, b->width};
      return std::nullopt;
    case PartKind::Wheel:
      // A wheel's diameter takes the place of length; set_size_box writes it back the same way.
      if (const auto* w = entry(d.wheels, i)) return SizeBox{w->pos, w->angle, w->diameter, w->width};
      return std::nullopt;
    case PartKind::Rack: {
      const auto pose = d.at_rest(Content::rack(i));
      if (!pose) return std::nullopt;
      return SizeBox{pose->pos, pose->angle, d.racks[i].length, d.racks[i].width};
    }
    case PartKind::ScrapBin: {
      const auto pose = d.at_rest(Content::scrap_bin(i));
      if (!pose) return std::nullopt;
      return SizeBox{pose->pos, pose->angle, d.scrap_bins[i].length, d.scrap_bins[i].width};
    }
    default:
      return std::nullopt;
  }
}

namespace {

// Racks and scrap bins: the centre placed back in the owner's frame at the
// item's angle at rest; only the position and the sizes change.
template <class Item>
void set_carried_box(Blueprint& d, Item& item, Content content, const SizeBox& box) {
  const auto pose = d.at_rest(content);
  if (!pose) return;
  // place_at_rest receives a whole pose, angle included. Saving the stored angle first and
  // restoring it last keeps it exactly as it was, so repeated resizing cannot make it drift.
  const double stored_angle = item.angle;
  d.place_at_rest(content, Pose{box.centre, pose->angle});
  item.length = box.length;
  item.width = box.width;
  item.angle = stored_angle;
}

}  // namespace

// The inverse of size_box for position and sizes. Only a track uses the box's angle; the other
// kinds keep their own. Sizes are stored as given, so any limits must be applied before the call.
void set_size_box(PartKind kind, Blueprint& d, std::size_t i, const SizeBox& box) {
  switch (kind) {
    case PartKind::Track:
      if (auto* t = entry(d.tracks, i)) {
        const Vec2 u = SizeBox::axes(box.angle).first;
        // Half the length each way from the centre: centre (1.5, 2), length 5 and direction (0.6,
        // 0.8) restore the ends (0, 0) and (3, 4).
        t->a = box.centre - u * (box.length / 2.0);
        t->b = box.centre + u * (box.length / 2.0);
        t->width = box.width;
      }
      return;
    case PartKind::Tank:
      if (auto* t = entry(d.tanks, i)) {
        t->pos = box.centre;
        t->length = box.length;
        t->width = box.width;
      }
      return;
    case PartKind::MedBay:
      if (auto* b = entry(d.medbays, i)) {
        b->pos = box.centre;
        b->length = box.length;
        b->width = box.width;
      }
      return;
    case PartKind::Wheel:
      if (auto* w = entry(d.wheels, i)) {
        w->pos = box.centre;
        w->diameter = box.length;
        w->width = box.width;
      }
      return;
    case PartKind::Rack:
      if (auto* r = entry(d.racks, i)) set_carried_box(d, *r, Content::rack(i), box);
      return;
    case PartKind::ScrapBin:
      if (auto* b = entry(d.scrap_bins, i)) set_carried_box(d, *b, Content::scrap_bin(i), box);
      return;
    default:
      return;
  }
}

// The points that stand for a part: both ends of a track, every point of a rail, and the anchor
// for other kinds. A missing part gives an empty list.
std::vector<Vec2> box_points(PartKind kind, const Blueprint& d, Scope scope, std::size_t i) {
  if (kind == PartKind::Track) {
    if (const auto* t = entry(d.tracks, i)) return {t->a, t->b};
    return {};
  }
  if (kind == PartKind::Rail) {
    if (const auto* r = entry(d.rails, i)) return r->points;
    return {};
  }
  if (const auto a = anchor(kind, d, scope, i)) return {*a};
  return {};
}

// Applies the map to the part's current values, so calling it twice moves the part twice; a drag
// must start each step from the design as it began.
void move_by(PartKind kind, Blueprint& d, Scope scope, std::size_t i, const Affine& m) {
  switch (kind) {
    case PartKind::Engine:
      if (auto* e = entry(d.engines, i)) {
        e->pos = m.apply(e->pos);
        e->angle = m.turn(e->angle);
      }
      return;
    case PartKind::Tank:
      if (auto* t = entry(d.tanks, i)) {
        t->pos = m.apply(t->pos);
        t->angle = m.turn(t->angle);
      }
      return;
    case PartKind::MedBay:
      if (auto* b = entry(d.medbays, i)) {
        b->pos = m.apply(b->pos);
        b->angle = m.turn(b->angle);
      }
      return;
    case PartKind::Track:
      if (auto* t = entry(d.tracks, i)) {
        // Mapping the ends is enough, as the track's direction follows from them.
        t->a = m.apply(t->a);
        t->b = m.apply(t->b);
      }
      return;
    case PartKind::Mount:
      if (auto* mount = entry(d.mounts, i)) {
        mount->pivot = m.apply(mount->pivot);
        mount->rest_angle = m.turn(mount->rest_angle);
        // Turning the rest angle cannot express a change of handedness, so a mirror also toggles
        // the mount's flag and has its contents mirrored. A second mirror toggles the flag back.
        if (m.reflects()) {
          mount->mirrored = !mount->mirrored;
          d.mirror_contents(i);
        }
      }
      return;
    case PartKind::Gun:
      if (scope.turret && *scope.turret < d.turrets.size())
        if (auto* g = entry(d.turrets[*scope.turret].guns, i)) select::move_slot(*g, m);
      return;
    case PartKind::Rack:
    case PartKind::ScrapBin:
    case PartKind::Station: {
      const Content item = *content_of(kind, i);
      const auto pose = d.at_rest(item);
      if (!pose) return;
      // The owner is read from the item and handed back unchanged, so a move does not transfer it
      // to another mount.
      std::optional<std::size_t> owner;
      if (kind == PartKind::Rack) owner = d.racks[i].mount;
      else if (kind == PartKind::ScrapBin) owner = d.scrap_bins[i].mount;
      else if (d.stations[i].mount) owner = *d.stations[i].mount;
      d.place_in(item, owner, Pose{m.apply(pose->pos), m.turn(pose->angle)});
      return;
    }
    case PartKind::Arm:
      if (auto* a = entry(d.arms, i)) {
        a->pos = m.apply(a->pos);
        // `turn` can return pi as well as -pi for the same direction; wrapping folds pi onto -pi.
        a->facing = wrap_angle(m.turn(a->facing));
      }
      return;
    case PartKind::Rail:
      if (auto* r = entry(d.rails, i))
        for (Vec2& p : r->points) p = m.apply(p);
      return;
    case PartKind::Door:
      if (auto* door = entry(d.doors, i)) {
        // Here the door follows the map in full, position and angle, unlike write_part, which
        // holds it to its wall's line.
        door->pos = m.apply(door->pos);
        door->angle = wrap_angle(m.turn(door->angle));
      }
      return;
    case PartKind::Wheel:
      if (auto* w = entry(d.wheels, i)) {
        w->pos = m.apply(w->pos);
        w->angle = wrap_angle(m.turn(w->angle));
      }
      return;
  }
}

}  // namespace part_kind

}  // namespace client
