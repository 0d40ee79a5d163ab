/*
 * Measures the box around the whole design and tells whether a part sits on the centre line. The
 * box mixes two sources: hull, mounts, engines and tracks come from the compiled vehicle, tanks
 * and racks from the design itself. Both methods only read the editor's state.
 */
#include <cmath>
#include <limits>

#include "client/editor/carried.hpp"
#include "client/editor/editor_state.hpp"
#include "sim/core/minmax.hpp"

namespace client {

using sim::Vec2;

std::optional<std::pair<Vec2, Vec2>> EditorState::bounds() const {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // The corners start inside out, so the first point included sets both of them.
  Vec2 lo{inf, inf}, hi{-inf, -inf};
  bool any = false;
  const auto include = [&](Vec2 p) {
    any = true;
    lo = {sim::geom::min_num(lo.x, p.x), sim::geom::min_num(lo.y, p.y)};
    hi = {sim::geom::max_num(hi.x, p.x), sim::geom::max_num(hi.y, p.y)};
  };
  const sim::Vehicle& v = compiled.vehicle;
  if (const auto& b = v.hull.arrangement.bounds) {
    include(b->first);
    include(b->second);
  }
  for (const sim::CompiledMount& m : v.mounts) {
    const double r = m.radius;
    // A radius that is zero, negative or not finite adds no circle, but the mount's guns are still
    // counted.
    if (r > 0.0 && std::isfinite(r)) {
      include(m.pivot - Vec2{r, r});
      include(m.pivot + Vec2{r, r});
    }
    for (const std::size_t g : m.guns) {
      if (g >= v.guns.size()) continue;
      const sim::CompiledGun& gun = v.guns[g];
      // The muzzle is found in the mount's frame, then turned to the centre of its traverse. With
      // no offset, angle 0, a 3 m barrel and a centre of 90 degrees, it lies 3 m along +y from the
      // pivot.
      const Vec2 muzzle = gun.offset + Vec2::from_angle(gun.angle) * gun.gun.barrel_length;
      include(m.pivot + muzzle.rotated(m.traverse.centre));
    }
  }
  for (const sim::Engine& e : v.engines)
    for (const Vec2& c : e.outline()) include(c);
  for (const sim::Track& t : v.tracks)
    for (const Vec2& c : t.outline()) include(c);
  for (const sim::FuelTank& t : design.tanks)
    for (const Vec2& c : t.outline()) include(c);
  for (std::size_t i = 0; i < design.racks.size(); ++i)
    if (const auto r = carried::rack_placed(design, i))
      for (const Vec2& c : r->outline()) include(c);
  if (!any) return std::nullopt;
  return std::pair{lo, hi};
}

// A track must have both ends on the line; other parts are judged by their anchor, and one without
// an anchor is not on it.
bool EditorState::part_on_axis(const Picked& p) const {
  const auto on_axis = [](double y) { return std::fabs(y) < axis_tolerance; };
  if (p.kind == Picked::Kind::Track) {
    if (p.index >= design.tracks.size()) return false;
    return on_axis(design.tracks[p.index].a.y) && on_axis(design.tracks[p.index].b.y);
  }
  std::optional<Vec2> anchor;
  if (p.kind == Picked::Kind::Gun) {
    if (p.index >= design.mounts.size()) return false;
    // For a gun, `index` names the mount and `slot` the gun, looked up in the scope of that
    // mount's turret.
    anchor = part_kind::anchor(PartKind::Gun, design, Scope::of_turret(design.mounts[p.index].turret), p.slot);
  } else {
    anchor = part_kind::anchor(part_kind_of(p.kind), design, Scope::hull(), p.index);
  }
  return anchor && on_axis(anchor->y);
}

}  // namespace client
