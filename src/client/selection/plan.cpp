// The plan of what a change of the selection takes along, and the
// questions asked of it: how an arc moves, which maps it admits, what must
// be re-seated after it.
#include "client/selection/plan.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "client/selection/geometry.hpp"
#include "client/sketch/scope.hpp"
#include "sim/core/maths.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/station.hpp"
#include "sim/fittings/stores.hpp"

namespace client {

using select::arc_end;
using select::arc_start;
using select::holds;
using select::is_full;
using select::same;
using sim::Vec2;

// ---- Maps -------------------------------------------------------------------------------------

namespace select {

// Only the terms that mix x with y, and the y offset, change sign. A quarter turn with axes (0, 1)
// and (-1, 0) becomes (0, -1) and (1, 0), the opposite turn; a move by (2, 3) becomes (2, -3).
Affine mirror_of(const Affine& m) {
  return {{m.x_axis.x, -m.x_axis.y}, {-m.y_axis.x, m.y_axis.y}, {m.offset.x, -m.offset.y}};
}

bool is_identity(const Affine& m, double tolerance) {
  return sim::geom::length(m.x_axis - Vec2{1.0, 0.0}) <= tolerance &&
         sim::geom::length(m.y_axis - Vec2{0.0, 1.0}) <= tolerance && sim::geom::length(m.offset) <= tolerance;
}

Affine scope_frame(const sim::Blueprint& design, Scope scope, std::optional<std::size_t> mount) {
  if (scope.is_hull() || !mount || *mount >= design.mounts.size()) return Affine::identity();
  const sim::Mount& m = design.mounts[*mount];
  const double c = sim::maths::cos(m.rest_angle), s = sim::maths::sin(m.rest_angle);
  // A mirrored mount flips the turret's y before the rest turn. At rest angle 0 the turret point
  // (1, 2) then lands at the pivot plus (1, -2).
  const double v = m.mirrored ? -1.0 : 1.0;
  return {{c, s}, {-v * s, v * c}, m.pivot};
}

}  // namespace select

// ---- The plan's questions -----------------------------------------------------------------------

std::optional<Motion> Plan::motion_at(Vec2 p) const {
  for (const auto& [q, motion] : points)
    if (same(q, p)) return motion;
  return std::nullopt;
}

Motion Plan::arc_motion(std::size_t index, const sim::StructArc& arc) const {
  // An arc's own entry wins over whatever its ends would say.
  for (const auto& [i, motion] : arcs)
    if (i == index) return motion;
  if (is_full(arc)) return Motion::Stays;
  // An end off the plan counts as staying, so an arc with one Moved end and one unplanned end
  // comes out as Stretched, as does one with a Moved and a Mirrored end.
  const Motion s = motion_at(arc_start(arc)).value_or(Motion::Stays);
  const Motion e = motion_at(arc_end(arc)).value_or(Motion::Stays);
  if (s == Motion::Stays && e == Motion::Stays) return Motion::Stays;
  if (s == e) return s;
  return Motion::Stretched;
}

std::optional<Affine> Plan::allow(const Affine& m) const {
  if (!touches_axis) return m;
  // Tested before the general case: a move by (0.5, 0.2) is cut to (0.5, 0), where the test below
  // would refuse it for its y offset.
  if (sim::geom::length(m.x_axis - Vec2{1.0, 0.0}) < 1e-12 && sim::geom::length(m.y_axis - Vec2{0.0, 1.0}) < 1e-12)
    return Affine::translation({m.offset.x, 0.0});
  // These three terms are where the map differs from its mirror_of. With them at zero both halves
  // of a pair move by one map and points on the axis stay on it: a scale about a pivot on the axis
  // passes, a quarter turn does not.
  if (std::fabs(2.0 * m.x_axis.y) <= 1e-9 && std::fabs(2.0 * m.y_axis.x) <= 1e-9 && std::fabs(2.0 * m.offset.y) <= 1e-9)
    return m;
  return std::nullopt;
}

// Each index is checked against its list first, so one past the end finds no mount and gives
// false. The mount counts whether its entry is Moved or Mirrored.
bool Plan::rides_with_mount(const sim::Blueprint& d, SelPart p) const {
  std::optional<std::size_t> m;
  if (p.kind == SelPart::Kind::Rack && p.index < d.racks.size()) m = d.racks[p.index].mount;
  if (p.kind == SelPart::Kind::ScrapBin && p.index < d.scrap_bins.size()) m = d.scrap_bins[p.index].mount;
  if (p.kind == SelPart::Kind::Station && p.index < d.stations.size() && d.stations[p.index].mount)
    m = *d.stations[p.index].mount;
  if (!m) return false;
  return std::any_of(parts.begin(), parts.end(),
                     [&](const auto& e) { return e.first.kind == SelPart::Kind::Mount && e.first.index == *m; });
}

std::pair<std::vector<sim::Content>, std::vector<SelPart>> Plan::dropped(const sim::Blueprint& before) const {
  std::vector<sim::Content> stores;
  std::vector<SelPart> others;
  for (const auto& [p, motion] : parts) {
    if (p.kind != SelPart::Kind::Rack && p.kind != SelPart::Kind::ScrapBin && p.kind != SelPart::Kind::Station) {
      others.push_back(p);
      continue;
    }
    // Indices are looked up in the design before the change. A carried store lands in neither
    // list, as it needs no new seat.
    if (rides_with_mount(before, p)) continue;
    stores.push_back(p.kind == SelPart::Kind::Rack       ? sim::Content::rack(p.index)
                     : p.kind == SelPart::Kind::ScrapBin ? sim::Content::scrap_bin(p.index)
                                                         : sim::Content::station(p.index));
  }
  return {std::move(stores), std::move(others)};
}


}  // namespace client
