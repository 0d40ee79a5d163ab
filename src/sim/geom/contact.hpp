#pragma once
// The contact between a unit's footprint and a convex polygon (another
// footprint or an obstacle piece): which way and how far to push the box out,
// and where the two touch, so the world step can apply the push at a point.

#include <optional>
#include <span>
#include <vector>

#include "sim/geom/geom.hpp"

namespace sim {

struct Contact {
  Vec2 normal;               // unit direction the box moves to leave the polygon, from the polygon's centre towards the box's
  double depth = 0.0;        // how far it moves along normal, metres (> 0)
  std::vector<Vec2> points;  // one or two contact points; two are ordered by the tangent coordinate, smallest first

  bool operator==(const Contact&) const = default;
};

namespace contact {

// None exactly when geom::convex_mtv finds no overlap (or one too short to
// have a direction). The points are taken from the part of the overlap that
// lies deepest against the normal.
std::optional<Contact> convex_contact(const geom::Box& box, std::span<const Vec2> polygon);
// The same from the push geom::convex_mtv(box, polygon) gives, for a caller
// that wants the push as well: convex_contact is convex_mtv and then this.
std::optional<Contact> convex_contact_from(const geom::Box& box, std::span<const Vec2> polygon,
                                           const std::optional<Vec2>& mtv);
// The same into `out`, whose point list keeps its room, for a caller that
// asks many times: false for none, `out` then left as it was.
bool convex_contact_from(const geom::Box& box, std::span<const Vec2> polygon, const std::optional<Vec2>& mtv,
                         Contact& out);

}  // namespace contact

}  // namespace sim
