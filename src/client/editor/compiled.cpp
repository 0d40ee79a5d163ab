#include "client/editor/compiled.hpp"

#include <algorithm>
#include <cmath>

#include "client/editor/snap.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/vehicle/running.hpp"

namespace client {

std::pair<std::vector<Fill>, std::size_t> fills_of(const sim::Hull& hull) {
  std::vector<Fill> fills;
  std::size_t painted = 0;
  const std::size_t faces = std::min(hull.arrangement.faces.size(), hull.face_material.size());
  for (std::size_t f = 1; f < faces; ++f) {
    const sim::MaterialId m = hull.face_material[f];
    if (m.value == 0) continue;
    for (const sim::Quad& q : hull.arrangement.fill_quads(f)) fills.push_back({m, q});
    ++painted;
  }
  return {std::move(fills), painted};
}

namespace {

// Whether any region of the hull carries a material: a design with no armour
// has no centre of mass to show, whatever its parts weigh.
bool has_armour(const sim::Hull& hull) {
  const std::size_t faces = std::min(hull.arrangement.faces.size(), hull.face_material.size());
  for (std::size_t f = 1; f < faces; ++f)
    if (hull.face_material[f].value != 0) return true;
  return false;
}

}  // namespace

Compiled Compiled::build(const sim::Blueprint& design) {
  Compiled c;
  c.vehicle = design.compile_vehicle();
  const sim::Vehicle& v = c.vehicle;

  auto [fills, painted] = fills_of(v.hull);
  c.hull_fills = std::move(fills);
  c.painted_faces = painted;
  c.mount_fills.reserve(v.mounts.size());
  for (const sim::CompiledMount& m : v.mounts) c.mount_fills.push_back(fills_of(m.hull).first);

  c.hull_snaps = snap_points(v.hull.arrangement.vertices, design.lines, design.arcs);
  c.turret_hulls.reserve(design.turrets.size());
  c.turret_snaps.reserve(design.turrets.size());
  for (const sim::Turret& t : design.turrets) {
    c.turret_hulls.push_back(sim::blueprint::compile_shape(t.lines, t.arcs, t.paints, design.materials.materials));
    c.turret_snaps.push_back(snap_points(c.turret_hulls.back().arrangement.vertices, t.lines, t.arcs));
  }

  // The centre of the whole vehicle ready for battle, the one its wheel
  // and track loads are shared about: the painted faces alone leave out
  // every part, and a door's leaf, which is cut out of its wall's faces.
  if (has_armour(v.hull) && v.full_mass.mass > 0.0 && std::isfinite(v.full_mass.centre.x) &&
      std::isfinite(v.full_mass.centre.y))
    c.centre = v.full_mass.centre;
  c.mass = v.full_mass.mass;
  double power = 0.0;
  for (const sim::Engine& e : v.engines) power += e.power;
  c.power_kw = power / 1000.0;
  if (c.mass > 0.0) c.power_per_tonne = (power / 1000.0) / (c.mass / 1000.0);
  // A vehicle its engines cannot roll off goes nowhere, whatever speed its
  // power would hold once rolling.
  c.top_speed_kmh = sim::running::standing_start(v).stalls() ? 0.0 : v.rated_top_speed() * 3.6;
  if (!v.tracks.empty() || !v.wheels.empty()) c.ground_pressure = v.ground_pressure() / 1000.0;
  c.line_count = design.lines.size();
  c.arc_count = design.arcs.size();
  c.face_count = v.hull.arrangement.faces.empty() ? 0 : v.hull.arrangement.faces.size() - 1;
  c.engine_count = v.engines.size();
  c.track_count = v.tracks.size();
  return c;
}

}  // namespace client
