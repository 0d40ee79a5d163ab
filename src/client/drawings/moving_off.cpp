#include "client/drawings/moving_off.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include <fmt/format.h>

#include "client/platform/controls.hpp"
#include "sim/core/format.hpp"
#include "sim/geom/geom.hpp"
#include "sim/world/world.hpp"
#include "sim/vehicle/running.hpp"
#include "sim/unit/unit.hpp"

namespace client::moving_off {

namespace {

// Kilowatts that do roll it off: the resistance rounded up, never a figure
// that reads as the power it has.
std::string kw_needed(double watts) { return fmt::format("{} kW", sim::fixed(std::ceil(watts / 1000.0), 0)); }

bool has_gear(const sim::Vehicle& v) { return !v.tracks.empty() || !v.wheels.empty(); }

}  // namespace

std::vector<std::string> reasons(const sim::Vehicle& vehicle) { return sim::running::cannot_move(vehicle); }

std::optional<std::string> stuck_line(const sim::Unit& unit) {
  const sim::Vehicle& v = unit.vehicle;
  const double power = unit.power_generated();
  if (v.engines.empty() || !has_gear(v) || !(power > 0.0)) return std::nullopt;
  const sim::StandingStart start = sim::running::standing_start(v, unit.body(), unit.wheels, power);
  if (!start.stalls()) return std::nullopt;
  if (const std::optional<double> needed = start.power_needed())
    return fmt::format("Too heavy to move off: needs {}", kw_needed(*needed));
  return "Cannot grip hard enough to move off";
}

namespace {

constexpr double probe = 0.3;          // m: how far a step that way is tried
constexpr double deeper = 0.05;        // m: how much deeper it must press to be held by it
constexpr double creeping_kmh = 1.0;   // slower than this it all but stands

// How deep the box lies in the convex polygon, 0 when it does not.
double depth(const sim::geom::Box& box, std::span<const sim::Vec2> polygon) {
  const std::optional<sim::Vec2> push = sim::geom::convex_mtv(box, polygon);
  return push ? sim::geom::length(*push) : 0.0;
}

}  // namespace

std::optional<Blocked> blocked(const sim::World& world, std::size_t unit) {
  if (unit >= world.units.size()) return std::nullopt;
  const sim::Unit& u = world.units[unit];
  const double throttle = u.controls.throttle;
  if (throttle == 0.0 || u.cleared || u.is_knocked_out() || u.immobile()) return std::nullopt;
  if (!(sim::geom::length(u.velocity) * 3.6 < creeping_kmh)) return std::nullopt;
  if (!(u.power_generated() > 0.0) || stuck_line(u)) return std::nullopt;
  const double sign = throttle > 0.0 ? 1.0 : -1.0;
  const sim::Vec2 step{sign * probe * std::cos(u.pose.angle), sign * probe * std::sin(u.pose.angle)};
  const Blocked way = throttle > 0.0 ? Blocked::Ahead : Blocked::Behind;
  // The map's edge keeps the centre of mass inside its square.
  const sim::Vec2 centre = u.com() + step;
  if (world.half_size > 0.0 && (std::fabs(centre.x) > world.half_size || std::fabs(centre.y) > world.half_size))
    return way;
  const sim::geom::Box here = u.quad();
  sim::geom::Box there = here;
  for (sim::Vec2& c : there) c += step;
  double reach = 0.0;
  for (const sim::Vec2& c : u.vehicle.outline) reach = std::max(reach, sim::geom::length(c));
  reach += probe;
  // Pressed harder into it by the step: what lies beside the hull, which a
  // step along it does not press into, does not hold it.
  const auto holds = [&](std::span<const sim::Vec2> polygon) {
    return depth(there, polygon) > depth(here, polygon) + deeper;
  };
  for (const sim::Obstacle& o : world.obstacles) {
    if (o.water) continue;
    if (sim::geom::length(o.pos - u.pose.pos) > reach + std::hypot(o.length, o.width) / 2 + 1.0) continue;
    for (const std::vector<sim::Vec2>& piece : o.world_pieces())
      if (holds(piece)) return way;
  }
  for (std::size_t i = 0; i < world.units.size(); ++i) {
    const sim::Unit& other = world.units[i];
    if (i == unit || other.cleared) continue;
    const sim::geom::Box box = other.quad();
    if (holds(box)) return way;
  }
  return std::nullopt;
}

std::string blocked_line(Blocked way) {
  return controls::shown(way == Blocked::Ahead ? "Blocked ahead: back off ({back}) or turn ({left}/{right})"
                                               : "Blocked behind: drive on ({forward}) or turn ({left}/{right})");
}

}  // namespace client::moving_off
