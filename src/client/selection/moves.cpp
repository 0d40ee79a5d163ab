// Rigid changes of the selection: arcs and gun slots following a map and a
// plan applied to a copy of the design.
#include "client/selection/moves.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "client/selection/clean.hpp"
#include "client/selection/geometry.hpp"
#include "client/selection/paint.hpp"
#include "client/sketch/scope.hpp"
#include "client/sketch/settling.hpp"
#include "client/sketch/sketch.hpp"
#include "sim/core/maths.hpp"
#include "sim/design/design.hpp"
#include "sim/core/angles.hpp"

namespace client {

using sim::Vec2;

namespace select {

sim::StructArc transform_arc(const sim::StructArc& arc, const Affine& map) {
  sim::StructArc out = arc;
  out.center = map.apply(arc.center);
  // Under a mirror the old end's image is the new start, so the arc still
  // runs counter-clockwise from its start.
  out.start = map.reflects() ? map.turn(arc.start + std::min(arc.sweep, two_pi)) : map.turn(arc.start);
  return out;
}

void move_slot(sim::GunSlot& slot, const Affine& map) {
  slot.offset = map.apply(slot.offset);
  slot.angle = map.turn(slot.angle);
}

}  // namespace select

// ---- Applying a plan ------------------------------------------------------------------------

void Plan::move_drawing(sim::Blueprint& copy, const Affine& t, bool scaled) const {
  if (points.empty() && arcs.empty()) return;
  const auto owner = drawing_in(copy, scope);
  if (!owner) return;
  const Affine t2 = select::mirror_of(t);
  const auto image = [&](Motion m, Vec2 p) {
    if (m == Motion::Stays) return p;
    return m == Motion::Moved ? t.apply(p) : t2.apply(p);
  };
  const auto end_image = [&](Vec2 p) { return image(motion_at(p).value_or(Motion::Stays), p); };
  // An arc moving whole keeps its shape: a scale maps its centre and
  // multiplies its radius by the x axis's stretch.
  const auto whole = [&](const sim::StructArc& a, const Affine& m) {
    if (!scaled) return select::transform_arc(a, m);
    sim::StructArc out = a;
    out.center = m.apply(a.center);
    out.radius = a.radius * std::sqrt(m.x_axis.x * m.x_axis.x + m.x_axis.y * m.x_axis.y);
    return out;
  };
  for (sim::StructLine& l : *owner->lines) {
    l.a = end_image(l.a);
    l.b = end_image(l.b);
  }
  std::vector<sim::StructArc>& drawn = *owner->arcs;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    switch (arc_motion(i, drawn[i])) {
      case Motion::Stays: break;
      case Motion::Moved: drawn[i] = whole(drawn[i], t); break;
      case Motion::Mirrored: drawn[i] = whole(drawn[i], t2); break;
      case Motion::Stretched:
        drawn[i] = sketch::stretch_arc(drawn[i], end_image(select::arc_start(drawn[i])), end_image(select::arc_end(drawn[i])));
        break;
    }
  }
  std::vector<select::Source> sources;
  sources.reserve(regions.size());
  for (const Region& r : regions) {
    select::Source s{r.quads, r.material, static_cast<std::uint8_t>(r.motion == Motion::Stays ? 0 : 1)};
    if (r.motion != Motion::Stays)
      for (sim::Quad& q : s.quads)
        for (Vec2& c : q) c = image(r.motion, c);
    sources.push_back(std::move(s));
  }
  std::vector<sim::PaintMark> marks;
  marks.reserve(paints.size());
  for (const auto& [mark, motion] : paints) marks.push_back({image(motion, mark.at), mark.material});
  *owner->paints = select::transfer_paint(sources, *owner->lines, *owner->arcs, marks);
}

sim::Blueprint Plan::apply(const sim::Blueprint& design, const Affine& t) const {
  const Affine t2 = select::mirror_of(t);
  sim::Blueprint copy = design;
  move_drawing(copy, t, false);
  for (const auto& [p, motion] : parts) {
    if (rides_with_mount(design, p)) continue;
    part_kind::move_by(part_kind_of(p.kind), copy, scope, p.index, motion == Motion::Moved ? t : t2);
  }
  return copy;
}


}  // namespace client
