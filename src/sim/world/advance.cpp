// One step of one unit: doors, the crew, engine power, turret traverse, the
// crew riding turret floors, the loading machinery, running gear and motion,
// and the gun timers, in that order, each seeing what the one before did.
// Engine power is spent in that order too: turret drives, then the loading
// machinery, then the tyre pump and the drive.

#include <cmath>

#include "sim/core/maths.hpp"
#include "sim/unit/unit.hpp"

namespace sim {

namespace {

// Turns every active mount toward its aim within a common share of the
// engine power; gives the power the turret drives drew.
double traverse(Unit& u, double power, const std::optional<Vec2>& aim) {
  const Vehicle& v = u.vehicle;
  const std::size_t n = std::min(v.mounts.size(), u.mounts.size());
  struct Turn {
    double target = 0.0;
    bool manned = false;
    bool active = false;
  };
  std::vector<Turn> turns(n);
  double demand = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const CompiledMount& m = v.mounts[i];
    MountState& state = u.mounts[i];
    Turn& t = turns[i];
    t.manned = m.guns.empty();
    for (const CrewMember& c : u.crew_members) {
      if (t.manned) break;
      const auto* lay = std::get_if<Task::Lay>(&c.task.value);
      t.manned = lay && lay->mount == i && u.at_post(c);
    }
    t.target = state.angle;
    double error = 0.0;
    if (const std::optional<Vec2> p = u.mount_aim(i, aim)) {
      t.target = u.bearing_from_mount(i, *p);
      const Traverse& tr = m.traverse;
      if (tr.full_circle) {
        error = world::wrap_upper(t.target - state.angle);
      } else {
        const double d = world::wrap_upper(t.target - tr.centre);
        double offset;
        if (d >= -tr.room_neg && d <= tr.room_pos) offset = d;
        else if (d + 2.0 * std::numbers::pi >= -tr.room_neg && d + 2.0 * std::numbers::pi <= tr.room_pos) offset = d + 2.0 * std::numbers::pi;
        else if (d - 2.0 * std::numbers::pi >= -tr.room_neg && d - 2.0 * std::numbers::pi <= tr.room_pos) offset = d - 2.0 * std::numbers::pi;
        else if (std::abs(world::wrap_upper(d + tr.room_neg)) < std::abs(world::wrap_upper(d - tr.room_pos))) offset = -tr.room_neg;
        else offset = tr.room_pos;
        error = tr.centre + offset - state.angle;
      }
    }
    t.active = t.manned && (std::abs(error) > 0.0001 || std::abs(state.velocity) > 1e-6);
    if (!t.manned) state.velocity = 0.0;
    if (t.active) demand += geom::max_num(m.power, 0.0);
  }
  const double share = demand > 0.0 ? geom::min_num(power / demand, 1.0) : 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!turns[i].active) continue;
    const CompiledMount& m = v.mounts[i];
    MountState& state = u.mounts[i];
    if (!(share > 0.0)) {
      state.velocity = 0.0;
      continue;
    }
    double p = m.power * share;
    if (!std::isfinite(p)) p = 0.0;
    p = geom::max_num(p, 0.0);
    const double mass = geom::max_num(m.body.mass + m.carried.mass, 1.0);
    const double inertia = geom::max_num(m.body.inertia + m.carried.inertia, 1.0);
    const double k = geom::max_num(std::sqrt(inertia / mass), 0.05);
    const double top = geom::min_num(p / (0.3 * 9.81 * mass * k), 2.0);
    const double accel = top > 0.0 ? p * 0.5 / inertia : 0.0;
    std::tie(state.angle, state.velocity) =
        m.traverse.drive(state.angle, state.velocity, turns[i].target, top, accel, world::dt);
  }
  return n == 0 ? 0.0 : demand * share;
}

}  // namespace

std::vector<std::string> Unit::advance() {
  std::vector<std::string> log;

  // 1-2. Doors: one state per door, each moved one step; requests act next step.
  door::update(doors, vehicle.doors);

  // 3. Which chain feeds each gun.
  plan_supply();

  // 4. The crew's work; its lines start the step's log.
  log = crew_tick();

  // 5. A knocked-out unit ignores its controls.
  const bool knocked = is_knocked_out();
  const std::optional<Vec2> aim = knocked ? std::nullopt : controls.aim;
  double throttle = knocked ? 0.0 : controls.throttle;
  double steer = knocked ? 0.0 : controls.steer;

  // 6. Only a driver at the controls passes throttle and steer on.
  if (!driven()) throttle = steer = 0.0;

  // 7. Engine power of this step, W.
  const double power = power_generated();

  // 8. Turret traverse.
  mount_power_used = traverse(*this, power, aim);

  // 9. Crew riding turret floors turn with them.
  for (CrewMember& c : crew_members) {
    if (!c.aboard || c.aboard->mount >= vehicle.mounts.size()) continue;
    const std::size_t m = c.aboard->mount;
    const double angle = m < mounts.size() ? mounts[m].angle : vehicle.mounts[m].traverse.centre;
    c.pos = vehicle.mounts[m].pivot + c.aboard->at.rotated(angle);
  }

  // 10. The loading machinery, with what the turrets left.
  run_machinery(power);

  // 11. Running gear and motion with the power left.
  const double left = geom::max_num(power - mount_power_used - automation.power_used, 0.0);
  // Nothing since 5 changes what the knock-out rule reads.
  std::vector<std::string> gear = run_gear(left, throttle, steer, knocked);
  log.insert(log.end(), std::make_move_iterator(gear.begin()), std::make_move_iterator(gear.end()));

  // 12. The guns' reload, ram and unload timers.
  serve_guns(power);
  return log;
}

}  // namespace sim
