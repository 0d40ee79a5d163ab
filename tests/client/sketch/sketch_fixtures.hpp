#pragma once
// Small scopes the sketch tests build on, and the residuals of a settled one.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "client/sketch/equations.hpp"
#include "client/sketch/settling.hpp"
#include "sim/design/design.hpp"

namespace client::sketch::test {

using sim::Constraint;
using sim::LineRef;
using sim::Measure;
using sim::PointRef;
using sim::Vec2;

inline sim::StructLine line(Vec2 a, Vec2 b, std::uint32_t id) { return {a, b, id}; }

inline sim::StructArc arc(Vec2 centre, double radius, double start, double sweep, std::uint32_t id) {
  return {centre, radius, start, sweep, id};
}

inline sim::Dimension dimension(Measure m, std::string value) { return {std::move(m), std::move(value), {}}; }

// The largest residual of the scope's equations at its pieces (every
// dimension whose value evaluates held to it).
inline double worst_residual(const sim::Blueprint& d, Scope scope = Scope::hull()) {
  const sim::Sketch& sketch = scope.is_hull() ? d.sketch : d.turrets[*scope.turret].sketch;
  const ScopePieces pieces = scope.is_hull() ? ScopePieces{d.lines, d.arcs}
                                             : ScopePieces{d.turrets[*scope.turret].lines, d.turrets[*scope.turret].arcs};
  const Topology t = Topology::build(pieces, sketch);
  const std::vector<double> x = t.values(pieces);
  const auto values = sketching::options(sketching::dimension_values(d, scope));
  const System sys = build_system(t, sketch, values, x);
  double worst = 0.0;
  for (const Equation& e : sys.equations) worst = std::max(worst, std::fabs(e.value(x)));
  return worst;
}

// A rectangle of four lines (ids first .. first + 3) from (x0, y0) to (x1, y1),
// drawn counter-clockwise from its lower left corner, kept square by two
// horizontal and two vertical constraints.
inline void rectangle(std::vector<sim::StructLine>& lines, sim::Sketch& sketch, double x0, double y0, double x1,
                      double y1, std::uint32_t first) {
  lines.push_back(line({x0, y0}, {x1, y0}, first));
  lines.push_back(line({x1, y0}, {x1, y1}, first + 1));
  lines.push_back(line({x1, y1}, {x0, y1}, first + 2));
  lines.push_back(line({x0, y1}, {x0, y0}, first + 3));
  sketch.constraints.push_back({Constraint::Horizontal{PointRef::start(first), PointRef::end(first)}});
  sketch.constraints.push_back({Constraint::Vertical{PointRef::start(first + 1), PointRef::end(first + 1)}});
  sketch.constraints.push_back({Constraint::Horizontal{PointRef::start(first + 2), PointRef::end(first + 2)}});
  sketch.constraints.push_back({Constraint::Vertical{PointRef::start(first + 3), PointRef::end(first + 3)}});
}

}  // namespace client::sketch::test
