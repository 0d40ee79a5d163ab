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
#include "sim/unit/tracks.hpp"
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
constexpr double turn_probe = 0.05;    // rad: how far a turn that way is tried (0.15 m at a 3 m end)
constexpr double turning_rate = 0.05;  // rad/s: slower than this a pivot all but stands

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
  const double steer = u.controls.steer;
  // A turn key alone pivots only a vehicle that steers its two sides apart;
  // steered wheels do not turn a vehicle that stands.
  const bool pivots = throttle == 0.0 && steer != 0.0 && u.vehicle.steering != sim::SteeringKind::Steered;
  if ((throttle == 0.0 && !pivots) || u.cleared || u.is_knocked_out() || u.immobile()) return std::nullopt;
  if (!(sim::geom::length(u.velocity) * 3.6 < creeping_kmh)) return std::nullopt;
  if (pivots && !(std::fabs(u.angular_velocity) < turning_rate)) return std::nullopt;
  if (!(u.power_generated() > 0.0) || stuck_line(u)) return std::nullopt;
  // Held whatever lies ahead: with nobody at the controls the keys do not
  // reach the running gear, and a broken track keeps it where it is; the
  // alarms say which, and backing off would not help.
  if (!u.driven() || (!u.vehicle.tracks.empty() && !sim::ai::tracks_ready(u))) return std::nullopt;
  const sim::geom::Box here = u.quad();
  sim::geom::Box there = here;
  Blocked way = Blocked::Turning;
  if (pivots) {
    // The hull a little further round its centre of mass, the way the key
    // turns it (left, positive steer, turns it anticlockwise).
    const sim::Vec2 c = u.com();
    const double a = steer > 0.0 ? turn_probe : -turn_probe;
    const double ca = std::cos(a), sa = std::sin(a);
    for (sim::Vec2& p : there) {
      const sim::Vec2 d = p - c;
      p = sim::Vec2{c.x + ca * d.x - sa * d.y, c.y + sa * d.x + ca * d.y};
    }
  } else {
    const double sign = throttle > 0.0 ? 1.0 : -1.0;
    const sim::Vec2 step{sign * probe * std::cos(u.pose.angle), sign * probe * std::sin(u.pose.angle)};
    way = throttle > 0.0 ? Blocked::Ahead : Blocked::Behind;
    // The map's edge keeps the centre of mass inside its square.
    const sim::Vec2 centre = u.com() + step;
    if (world.half_size > 0.0 && (std::fabs(centre.x) > world.half_size || std::fabs(centre.y) > world.half_size))
      return way;
    for (sim::Vec2& c : there) c += step;
  }
  double reach = 0.0;
  for (const sim::Vec2& c : u.vehicle.outline) reach = std::max(reach, sim::geom::length(c));
  reach += probe;
  // Pressed harder into it by the step or the turn: what lies beside the
  // hull, which a step along it does not press into, does not hold it.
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
  switch (way) {
    case Blocked::Ahead: return controls::shown("Blocked ahead: back off ({back}) or turn ({left}/{right})");
    case Blocked::Behind: return controls::shown("Blocked behind: drive on ({forward}) or turn ({left}/{right})");
    case Blocked::Turning: break;
  }
  return controls::shown("Blocked: back off ({back}) or drive on ({forward})");
}

}  // namespace client::moving_off
