#include "sim/roster/builders.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "sim/core/maths.hpp"
#include "sim/core/result.hpp"

namespace sim::roster {

namespace {

constexpr double whole_turn = 2.0 * std::numbers::pi;

// The unit direction of the edge a → b; (0, 0) for an edge too short to have one.
Vec2 direction(Vec2 a, Vec2 b) {
  const Vec2 e = b - a;
  const double length = geom::length(e);
  if (length < 1e-12) return {};
  return {e.x / length, e.y / length};
}

// The inward normal of a counter-clockwise outline's edge.
Vec2 inward(Vec2 d) { return {-d.y, d.x}; }

Vec2 polar(double r, double angle) { return {r * maths::cos(angle), r * maths::sin(angle)}; }

}  // namespace

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

std::vector<Vec2> walled_hull(Blueprint& design, std::span<const Vec2> p, std::span<const Wall> walls,
                              std::span<const Port> ports) {
  const std::size_t n = p.size();
  if (walls.size() < n) panic("a walled hull needs one wall per outline edge");
  if (n == 0) return {};

  std::vector<Vec2> d(n), normal(n);
  std::vector<double> length(n);
  for (std::size_t i = 0; i < n; ++i) {
    d[i] = direction(p[i], p[(i + 1) % n]);
    normal[i] = inward(d[i]);
    length[i] = geom::length(p[(i + 1) % n] - p[i]);
  }

  // Inner corners: each the crossing of the two neighbouring edges moved in
  // by their walls.
  std::vector<Vec2> q(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t h = (i + n - 1) % n;
    const Vec2 a = p[i] + normal[i] * walls[i].thickness;
    const Vec2 b = p[h] + normal[h] * walls[h].thickness;
    const double c = d[h].x * d[i].y - d[h].y * d[i].x;
    if (std::fabs(c) < 1e-12) {
      q[i] = a;
    } else {
      const Vec2 ab = a - b;
      const double s = (ab.x * d[i].y - ab.y * d[i].x) / c;
      q[i] = b + d[h] * s;
    }
  }

  for (std::size_t i = 0; i < n; ++i) design.lines.push_back({p[i], p[(i + 1) % n], 0});
  for (std::size_t i = 0; i < n; ++i) design.lines.push_back({q[i], q[(i + 1) % n], 0});
  for (std::size_t i = 0; i < n; ++i) design.lines.push_back({p[i], q[i], 0});

  for (std::size_t k = 0; k < n; ++k) {
    const double t = walls[k].thickness;
    // The openings along this edge, by their start; equal starts keep the list's order.
    std::vector<std::pair<double, double>> open;
    for (const Port& port : ports) {
      if (port.edge != k) continue;
      const double u = geom::dot(port.at - p[k], d[k]);
      open.push_back({u - port.width / 2.0, u + port.width / 2.0});
    }
    std::stable_sort(open.begin(), open.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    // Two cross lines at each opening, half a millimetre past both faces of the wall.
    for (const auto& [start, end] : open) {
      for (const double ue : {start, end}) {
        const Vec2 at = p[k] + d[k] * ue;
        design.lines.push_back({at - normal[k] * 0.0005, at + normal[k] * (t + 0.0005), 0});
      }
    }
    // One paint mark in the middle of each stretch of wall between openings.
    auto paint = [&](double u0, double u1) {
      if (u1 - u0 > 0.001) design.paints.push_back({p[k] + d[k] * ((u0 + u1) / 2.0) + normal[k] * (t / 2.0), walls[k].material});
    };
    double from = 0.0;
    for (const auto& [start, end] : open) {
      paint(from, start);
      from = end;
    }
    paint(from, length[k]);
  }
  return q;
}

Turret mantlet(std::string name, std::vector<GunSlot> guns, double inner_radius, double outer_radius,
               double half_arc_deg, MaterialId material, double drive_kw) {
  const double a = radians(half_arc_deg);
  double sweep = std::fmod(2.0 * a, whole_turn);
  if (sweep < 1e-12) sweep = whole_turn;
  const double last = geom::min_num(sweep, whole_turn) - a;

  Turret t;
  t.name = std::move(name);
  t.lines.push_back({polar(inner_radius, -a), polar(outer_radius, -a), 0});
  t.lines.push_back({polar(inner_radius, last), polar(outer_radius, last), 0});
  t.arcs.push_back(StructArc{{0.0, 0.0}, inner_radius, -a, sweep, 0});
  t.arcs.push_back(StructArc{{0.0, 0.0}, outer_radius, -a, sweep, 0});
  const double middle = (inner_radius + outer_radius) / 2.0;
  t.paints.push_back({polar(middle, 0.6 * a), material});
  t.paints.push_back({polar(middle, -0.6 * a), material});
  t.guns = std::move(guns);
  t.drive.power = drive_kw * 1000.0;
  // Carving nothing is as good as carving: a gun may already stand clear.
  (void)t.carve_gun_slots(MaterialTable::standard());
  return t;
}

std::size_t mount(Blueprint& design, std::string name, double x, double y, double rest_deg, Turret turret) {
  design.turrets.push_back(std::move(turret));
  Mount m;
  m.name = std::move(name);
  m.pivot = {x, y};
  m.rest_angle = radians(rest_deg);
  m.turret = static_cast<std::uint32_t>(design.turrets.size() - 1);
  m.mirrored = false;
  m.mode = MountMode::Player;
  design.mounts.push_back(std::move(m));
  return design.mounts.size() - 1;
}

}  // namespace sim::roster
