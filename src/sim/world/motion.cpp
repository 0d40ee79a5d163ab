// The ground-vehicle model of a battle: a rigid body in the plane on one
// contact per track and per wheel. Each step the drive force is shared out
// over the driven contacts within power and grip, then rolling resistance
// and side grip act by impulses in four sweeps. A fixed number of passes and
// sweeps, no iteration to convergence, so a step costs the same every time
// and gives the same bits on every machine.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <span>
#include <utility>

#include "sim/core/maths.hpp"
#include "sim/core/result.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/vehicle/running.hpp"
#include "sim/unit/unit.hpp"

namespace sim {

namespace {

using geom::max_num;
using geom::min_num;

constexpr double g = 9.81;
constexpr double dt = world::dt;
constexpr double steer_rate = 0.011666666666666665;  // rad a step: 0.7 rad/s

double clampd(double x, double lo, double hi) { return min_num(max_num(x, lo), hi); }

// Vec2::rotated by one angle, operation for operation, its sine and cosine
// taken once for every vector it turns.
struct Turn {
  double s = 0.0;
  double c = 0.0;

  explicit Turn(double a) : s(maths::sin(a)), c(maths::cos(a)) {}
  Vec2 of(Vec2 v) const { return {(v.x * c) - (v.y * s), (v.y * c) + (v.x * s)}; }
  // v.rotated(-a) for the angle a this turn was taken of. maths::sin is odd
  // and maths::cos even to the bit for every finite angle (the reduction by
  // pi/2 gives -n and a negated remainder for -a, the kernels are odd and
  // even in it), so the turn back uses the same sine with its sign changed.
  // A NaN's sign would not follow, so a turn of an angle not finite is
  // taken afresh.
  Vec2 back(Vec2 v, double a) const {
    if (!std::isfinite(a)) return v.rotated(-a);
    const double ns = -s;
    return {(v.x * c) - (v.y * ns), (v.y * c) + (v.x * ns)};
  }
};

bool same_bits(std::span<const double> a, std::span<const double> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return false;
  return true;
}

struct Sample {
  double t = 0.0;
  double weight = 0.0;
};

constexpr Sample track_samples[5] = {{0.0, 0.125}, {0.25, 0.25}, {0.5, 0.25}, {0.75, 0.25}, {1.0, 0.125}};
constexpr Sample wheel_samples[1] = {{0.5, 1.0}};

struct GroundContact {
  Vec2 a, b;          // ends relative to the centre of mass, hull frame
  Vec2 mid;
  Vec2 dir;           // rolling direction, unit or zero
  std::span<const Sample> samples;
  double load = 0.0;  // N
  double arm = 0.0;   // lever of the rolling force about the centre of mass
  double efficiency = 0.0;
  double grip_drive = 0.0, grip_brake = 0.0;
  double rolling = 0.0;
  double speed_scale = 0.0;
  double grip_side = 0.0, slide_factor = 0.0, peak_slip = 0.0;
  bool driven = false, differential = false, free_rolling = false;

  void place(Vec2 from, Vec2 to) {
    a = from;
    b = to;
    mid = a + (b - a) * 0.5;
    arm = dir.y * mid.x - dir.x * mid.y;
  }
};

// The body's motion in its own frame, changed by impulses at contacts.
struct Motion {
  double vf = 0.0, vl = 0.0, w = 0.0;  // forward, sideways (m/s), turning (rad/s)
  double m = 0.0, inertia = 0.0;

  // Speed of the contact along its direction at its middle.
  double along(const GroundContact& c) const { return (c.mid.x * w + vl) * c.dir.y + (vf - c.mid.y * w) * c.dir.x; }
  void push(const GroundContact& c, double j) {
    vf += c.dir.x * j / m;
    vl += c.dir.y * j / m;
    w += c.arm * j / inertia;
  }
};

double wheel_rolling(const Wheel& wheel, const WheelState& s, double load) {
  if (s.part.broken) return 0.5;
  const double p = clampd(s.pressure, 0.0, 1.0);
  const double area = max_num(wheel.diameter, 0.0) * max_num(wheel.width, 0.0);
  const double flat = 0.25 * (1.0 - p);
  const double deflection = max_num((flat + 0.2) * area, 1e-6);
  const double capacity = (0.7 * p + 0.3) * area * 8000.0 * g;
  const double overload = capacity > 0.0 ? 1.0 + max_num((load / capacity - 0.75) * 4.0, 0.0) : 2.0;
  return ((1.0 - p) * flat + ((max_num(load, 0.0) / deflection) / 600000.0 + 1.0) * 0.015) * overload;
}

struct DriveBounds {
  double lo = 0.0, hi = 0.0;
};

struct SweepSpot {
  Vec2 p;
  double e = 0.0;
  double mass = 0.0;  // 1/m + e²/I
};

// The running gear's lists, kept per thread from one call to the next so
// that a step allocates nothing once they have grown to the vehicle.
struct GearLists {
  std::vector<GroundContact> cs;
  std::vector<double> speeds, forces, contact_mass, turn, stiffness;
  std::vector<DriveBounds> bounds;
  std::vector<SweepSpot> spots;
  std::vector<Vec2> wheel_dirs;  // each wheel's rolling direction as the contacts took it
  std::vector<double> shared_stiffness;  // the tyres' stiffness the contacts' loads were shared out with
};

GearLists& gear_lists() {
  thread_local GearLists lists;
  return lists;
}

// The drive forces of one pass of the distribution with power p; gives the
// regained power.
double distribute(GearLists& lists, double p, double f_want, double m_want, double t, bool freewheel) {
  std::vector<double>& forces = lists.forces;
  const std::vector<GroundContact>& cs = lists.cs;
  const std::vector<double>& speeds = lists.speeds;
  std::size_t nd = 0;
  for (const GroundContact& c : cs) nd += c.driven;
  const double n = static_cast<double>(nd > 0 ? nd : 1);
  std::vector<DriveBounds>& bounds = lists.bounds;
  bounds.assign(cs.size(), DriveBounds{});
  double arms = 0.0;
  for (std::size_t j = 0; j < cs.size(); ++j) {
    const GroundContact& c = cs[j];
    if (!c.driven) continue;
    const double s = speeds[j];
    double drive = min_num((p / n) / max_num(std::abs(s), running::slowest_push), c.grip_drive * c.load) * c.efficiency;
    double brake = c.grip_brake * c.load;
    if (freewheel) {
      drive = min_num(drive, 0.15 * c.load);
      brake = min_num(brake, 0.15 * c.load);
    }
    if (std::abs(s) < 0.05) bounds[j] = {-drive, drive};
    else if (s > 0.0) bounds[j] = {-brake, drive};
    else bounds[j] = {-drive, brake};
    if (c.differential) arms += c.arm * c.arm;
  }
  std::vector<double>& turn = lists.turn;
  turn.assign(cs.size(), 0.0);
  if (arms > 1e-9) {
    const double r = 1.0 - 0.2 * std::abs(t);
    for (std::size_t j = 0; j < cs.size(); ++j)
      if (cs[j].driven && cs[j].differential)
        turn[j] = clampd(cs[j].arm * m_want / arms, bounds[j].lo * r, bounds[j].hi * r);
  }
  double lower = -std::numeric_limits<double>::infinity();
  double upper = std::numeric_limits<double>::infinity();
  for (std::size_t j = 0; j < cs.size(); ++j) {
    if (!cs[j].driven) continue;
    lower = max_num(lower, bounds[j].lo - turn[j]);
    upper = min_num(upper, bounds[j].hi - turn[j]);
  }
  const double common = lower > upper ? (lower + upper) * 0.5 : clampd(f_want / n, lower, upper);
  double regained = 0.0;
  for (std::size_t j = 0; j < cs.size(); ++j) {
    forces[j] = cs[j].driven ? turn[j] + common : 0.0;
    const double work = forces[j] * speeds[j];
    if (work < 0.0) regained += std::abs(work);
  }
  return 0.8 * regained;
}


// 1. Wheel list: a state for every wheel of the vehicle. Gives how many
// wheels the steps run over.
std::size_t list_wheels(Unit& u) {
  while (u.wheels.size() < u.vehicle.wheels.size()) u.wheels.emplace_back();
  const std::size_t nw = std::min(u.vehicle.wheels.size(), u.wheels.size());
  // Filled by the contacts (8) for the wear (13): the steering stands from 2 on.
  gear_lists().wheel_dirs.clear();
  return nw;
}

// 2. Steering: each wheel turns toward its target at 0.7 rad/s.
void steer_wheels(Unit& u, std::size_t nw, double steer) {
  const Vehicle& v = u.vehicle;
  const bool steered = v.steering == SteeringKind::Steered;
  const double curve = clampd(steer, -1.0, 1.0) * v.turning.curvature;
  for (std::size_t i = 0; i < nw; ++i) {
    const Wheel& wheel = v.wheels[i];
    double target = 0.0;
    if (steered && wheel.steered && curve != 0.0) {
      target = maths::atan2((wheel.pos.x - v.turning.pivot_x) * curve, 1.0 - (wheel.pos.y - v.turning.centre_y) * curve);
      if (target > std::numbers::pi / 2) target -= std::numbers::pi;
      else if (target < -std::numbers::pi / 2) target += std::numbers::pi;
      target = clampd(target, -wheel.lock, wheel.lock);
    }
    u.wheels[i].steer += clampd(target - u.wheels[i].steer, -steer_rate, steer_rate);
  }
}

// 3. Air escapes through holes, faster the fuller the tyre.
void leak_air(Unit& u, std::size_t nw) {
  for (std::size_t i = 0; i < nw; ++i) {
    WheelState& s = u.wheels[i];
    if (s.part.broken) {
      s.pressure = 0.0;
      continue;
    }
    if (s.holes > 0.0 && s.pressure > 0.0) {
      const double volume = max_num(u.vehicle.wheels[i].air_volume(), 1e-6);
      s.pressure = max_num(s.pressure + std::sqrt(s.pressure) * (-80.0 * s.holes / volume) * dt, 0.0);
      if (s.pressure < 0.0001) s.pressure = 0.0;
    }
  }
}

// 4. The pump refills sound tyres from the power left. Gives the power it draws.
double pump_air(Unit& u, std::size_t nw, double power) {
  if (!(power > 0.0)) return 0.0;
  std::size_t k = 0;
  for (std::size_t i = 0; i < nw; ++i)
    k += !u.wheels[i].part.broken && u.wheels[i].holes <= 0.0 && u.wheels[i].pressure < 1.0;
  if (k == 0) return 0.0;
  const double f = min_num(power / 5000.0, 1.0);
  for (std::size_t i = 0; i < nw; ++i) {
    WheelState& s = u.wheels[i];
    if (s.part.broken || s.holes > 0.0 || !(s.pressure < 1.0)) continue;
    const double volume = max_num(u.vehicle.wheels[i].air_volume(), 1e-6);
    s.pressure = min_num(s.pressure + (f * 0.005 / static_cast<double>(k)) / volume * dt, 1.0);
  }
  return f * 5000.0;
}

// What the driver asks of the contacts (9): the mean rolling speed of the
// driven ones, the force and the turning moment wanted.
struct DriverAsks {
  double mean = 0.0;
  double f_want = 0.0;
  double m_want = 0.0;
};

// The running gear's motion from the steps on the ground (5 to 13): the
// unit, its body as it stands after the pump, the loads shared out over
// the wheels, the body's motion in its own frame and the turns of its
// heading.
struct GearRun {
  Unit& u;
  const Vehicle& v;
  const std::size_t nw;
  const bool wheeled;
  const bool steered;
  const BodyMass mass;
  const Vec2 c;
  // The loads shared out over the wheels in 8, and whether they were: the
  // stiffness they were shared out with stays in the thread's lists.
  RunningLoads shared_out;
  bool shared = false;
  const double theta;
  // The turn of the hull's heading, kept for whatever the heading turns
  // next: the new heading's once the hull has turned.
  Turn facing;
  const Turn heading;
  Motion mo;

  GearRun(Unit& unit, std::size_t wheels, BodyMass body)
      : u(unit),
        v(unit.vehicle),
        nw(wheels),
        wheeled(!unit.vehicle.wheels.empty()),
        steered(unit.vehicle.steering == SteeringKind::Steered),
        mass(body),
        c(body.centre),
        theta(unit.pose.angle),
        facing(theta),
        heading(facing),
        mo{0.0, 0.0, 0.0, 0.0, 0.0} {
    const Vec2 local = heading.back(u.velocity, theta);
    mo = Motion{local.x, local.y, u.angular_velocity, mass.mass, mass.inertia};
  }

  // Something to stand on, and a mass to move.
  bool on_the_ground() const {
    return !((v.tracks.empty() && !wheeled) || !(mass.mass > 0.0) || !(mass.inertia > 0.0));
  }

  // The hull turns about its centre of mass. Each angle's sine and cosine
  // is taken once for the vectors it turns.
  void integrate() {
    const double turned = theta + mo.w * dt;
    const Turn& before = heading;
    const Turn after(turned);
    const Vec2 own{mo.vf, mo.vl};
    u.pose.pos = u.pose.pos + before.of(c) + before.of(own) * dt - after.of(c);
    u.pose.angle = turned;
    u.velocity = after.of(own);
    u.angular_velocity = mo.w;
    facing = after;
  }

  // 5. A wreck coasts to a stop.
  void coast() {
    u.drive_power_used = 0.0;
    const double speed = geom::length(u.velocity);
    if (speed > 0.0) {
      const double slower = max_num(speed - 1.0 / 12.0, 0.0);
      u.velocity = u.velocity * (slower / speed);
    }
    if (u.angular_velocity != 0.0) {
      const double slower = max_num(std::abs(u.angular_velocity) - 0.01, 0.0);
      u.angular_velocity = u.angular_velocity > 0.0 ? slower : -slower;
    }
    if (u.velocity.x != 0.0 || u.velocity.y != 0.0 || u.angular_velocity != 0.0) {
      const Vec2 l = heading.back(u.velocity, theta);
      mo.vf = l.x;
      mo.vl = l.y;
      mo.w = u.angular_velocity;
      integrate();
    }
  }

  // 6. Nothing to stand on, or no mass: it stands.
  void stand() {
    u.velocity = {};
    u.angular_velocity = 0.0;
    u.drive_power_used = 0.0;
  }

  // 8. Contacts: one per track, its load by its area unless wheels share
  // it out, and one per wheel.
  void lay_contacts(GearLists& lists) {
    RunningLoads& loads = shared_out;
    if (wheeled) {
      std::vector<double>& stiffness = lists.shared_stiffness;
      stiffness.clear();
      for (std::size_t i = 0; i < nw; ++i) stiffness.push_back(u.wheels[i].stiffness());
      loads = running::running_loads(v, mass, stiffness);
      shared = true;
    }
    std::vector<GroundContact>& cs = lists.cs;
    cs.clear();
    lay_track_contacts(cs, loads);
    lay_wheel_contacts(cs, loads, lists.wheel_dirs);
  }

  void lay_track_contacts(std::vector<GroundContact>& cs, const RunningLoads& loads) const {
    const std::size_t nt = std::min(v.tracks.size(), u.tracks.size());
    // Without a wound anywhere no part has lost any of its volume.
    const bool unwounded =
        std::all_of(u.wounds.begin(), u.wounds.end(), [](const std::vector<Wound>& w) { return w.empty(); });
    double total_area = 0.0;
    for (const Track& tr : v.tracks) total_area += max_num(tr.width, 0.0) * tr.length();
    for (std::size_t i = 0; i < nt; ++i) {
      const Track& tr = v.tracks[i];
      GroundContact k;
      const Vec2 along = tr.b - tr.a;
      const double len = geom::length(along);
      k.dir = len < 1e-12 ? Vec2{} : along * (1.0 / len);
      k.place(tr.a - c, tr.b - c);
      k.samples = track_samples;
      const double area = max_num(tr.width, 0.0) * len;
      if (wheeled) k.load = i < loads.on_tracks.size() ? loads.on_tracks[i] : 0.0;
      else if (total_area > 0.0) k.load = mass.mass * g * area / total_area;
      else k.load = mass.mass * g / static_cast<double>(v.tracks.size());
      k.rolling = area > 0.0 ? 0.04 * (1.0 + (k.load / area) / 80000.0) : 1.0;
      if (u.tracks[i].broken) k.rolling += 0.6;
      const double lost = unwounded ? 0.0 : u.volume_lost(Part{Part::Track{static_cast<std::uint32_t>(i)}});
      k.efficiency = Unit::condition(&u.tracks[i]) * max_num(1.0 - 4.0 * lost, 0.2);
      k.grip_drive = k.grip_brake = 0.8;
      k.grip_side = 0.5;
      k.slide_factor = 0.7;
      k.peak_slip = 0.15;
      k.driven = !u.tracks[i].broken;
      k.differential = true;
      cs.push_back(k);
    }
  }

  void lay_wheel_contacts(std::vector<GroundContact>& cs, const RunningLoads& loads,
                          std::vector<Vec2>& wheel_dirs) const {
    for (std::size_t i = 0; i < nw; ++i) {
      const Wheel& wheel = v.wheels[i];
      const WheelState& st = u.wheels[i];
      GroundContact k;
      k.dir = Vec2::from_angle(wheel.angle + st.steer);
      wheel_dirs.push_back(k.dir);
      k.place(wheel.pos - c, wheel.pos - c);
      k.samples = wheel_samples;
      const double mu = st.part.broken ? 0.4 : 0.5 + 0.5 * clampd(st.pressure, 0.0, 1.0);
      k.grip_drive = k.grip_brake = 0.55 * mu;
      k.grip_side = 0.45 * mu;
      k.speed_scale = 25.0;
      k.slide_factor = 0.7;
      k.peak_slip = 0.12;
      k.load = i < loads.on_wheels.size() ? loads.on_wheels[i] : 0.0;
      k.efficiency = Unit::condition(&st.part);
      k.rolling = wheel_rolling(wheel, st, k.load);
      k.driven = wheel.driven && !st.part.broken;
      k.differential = !steered;
      k.free_rolling = !wheel.driven;
      cs.push_back(k);
    }
  }

  // The turning rate the steered wheels ask for at the mean speed: the mean
  // over them of the tangent of each one's angle over its lever.
  double steered_turn(double mean) const {
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < nw; ++i) {
      const Wheel& wheel = v.wheels[i];
      if (!wheel.steered || std::abs(wheel.pos.x - v.turning.pivot_x) < 0.05) continue;
      const double tau = maths::tan(u.wheels[i].steer);
      const double q = (wheel.pos.x - v.turning.pivot_x) + (wheel.pos.y - v.turning.centre_y) * tau;
      if (std::abs(q) > 1e-6) {
        sum += tau / q;
        ++count;
      }
    }
    return (count > 0 ? sum / static_cast<double>(count) : 0.0) * mean;
  }

  // 9. What the driver asks for: the driven contacts' speeds now, and the
  // force and turning moment that bring the speed and the turn to the
  // throttle's and the steering's.
  DriverAsks driver_asks(GearLists& lists, double vmax, double t, double s) const {
    const std::vector<GroundContact>& cs = lists.cs;
    std::vector<double>& speeds = lists.speeds;
    speeds.assign(cs.size(), 0.0);
    double mean = 0.0;
    std::size_t nd = 0;
    for (std::size_t j = 0; j < cs.size(); ++j) {
      if (!cs[j].driven) continue;
      speeds[j] = mo.along(cs[j]);
      mean += speeds[j];
      ++nd;
    }
    if (nd > 0) mean /= static_cast<double>(nd);
    double w_want = 0.0;
    if (steered) {
      w_want = steered_turn(mean);
    } else {
      const double a = v.tracks.empty() ? 7.0632 : 7.848;
      w_want = s * min_num(a / max_num(std::abs(mean), 0.1), 1.5);
    }
    const double f_want = (vmax * t - mean) * mo.m / 0.3;
    const double m_want = (w_want - mo.w) * mo.inertia / 0.3;
    return {mean, f_want, m_want};
  }

  // 10. The drive, shared out twice: braking power regained in the first
  // pass adds to the budget of the second. Gives how hard the free-rolling
  // wheels brake.
  double share_drive(GearLists& lists, const DriverAsks& ask, double drive_power, double t, bool freewheel) {
    const std::vector<GroundContact>& cs = lists.cs;
    const std::vector<double>& speeds = lists.speeds;
    std::vector<double>& forces = lists.forces;
    forces.assign(cs.size(), 0.0);
    const double regained = distribute(lists, drive_power, ask.f_want, ask.m_want, t, freewheel);
    const double regained2 = distribute(lists, drive_power + regained, ask.f_want, ask.m_want, t, freewheel);
    double work = 0.0;
    for (std::size_t j = 0; j < cs.size(); ++j) {
      if (!cs[j].driven) continue;
      mo.push(cs[j], forces[j] * dt);
      if (forces[j] * speeds[j] > 0.0) work += forces[j] * speeds[j];
    }
    u.drive_power_used = min_num(max_num(work - regained2, 0.0), drive_power);
    return ask.mean * ask.f_want < 0.0 && !freewheel ? min_num(std::abs(ask.f_want) / (mo.m * g * 0.55), 1.0) : 0.0;
  }

  // 11. Rolling resistance and side grip, four sweeps. The mass and the
  // inertia stay as they are through the sweeps, and so does every
  // sample's place and the mass it meets: those are worked out once.
  void roll_and_grip(GearLists& lists, double braking) {
    const std::vector<GroundContact>& cs = lists.cs;
    std::size_t ns = 0;
    for (const GroundContact& k : cs) ns += k.samples.size();
    const double nc = static_cast<double>(cs.size());
    std::vector<double>& contact_mass = lists.contact_mass;
    contact_mass.assign(cs.size(), 0.0);
    std::vector<SweepSpot>& spots = lists.spots;
    spots.clear();
    spots.reserve(ns);
    for (std::size_t j = 0; j < cs.size(); ++j) {
      const GroundContact& k = cs[j];
      contact_mass[j] = 1.0 / mo.m + k.arm * k.arm / mo.inertia;
      for (const Sample& sm : k.samples) {
        SweepSpot q;
        q.p = k.a + (k.b - k.a) * sm.t;
        q.e = q.p.x * k.dir.x + q.p.y * k.dir.y;
        q.mass = 1.0 / mo.m + q.e * q.e / mo.inertia;
        spots.push_back(q);
      }
    }
    for (int sweep = 0; sweep < 4; ++sweep) {
      std::size_t at = 0;
      for (std::size_t ci = 0; ci < cs.size(); ++ci) {
        const GroundContact& k = cs[ci];
        const double along = mo.along(k);
        double r = k.rolling;
        if (k.speed_scale > 0.0) {
          const double q = along / k.speed_scale;
          r = k.rolling * (1.0 + q * q);
        }
        double resist = r * k.load;
        if (k.free_rolling) resist += k.grip_brake * braking * k.load;
        const double cap = resist * dt / 4.0;
        mo.push(k, clampd(-along / contact_mass[ci] / nc, -cap, cap));
        for (const Sample& sm : k.samples) {
          const SweepSpot& spot = spots[at++];
          const Vec2 p = spot.p;
          const double side = (mo.w * p.x + mo.vl) * k.dir.x - (mo.vf - mo.w * p.y) * k.dir.y;
          const double ratio = (std::abs(side) / max_num(std::abs(along), 1.0)) / k.peak_slip;
          double grip = ratio;
          if (ratio > 1.0) {
            const double g5 = k.speed_scale > 0.0 ? min_num(std::abs(side) / 5.0, 1.0) : 1.0;
            grip = 1.0 - (1.0 - k.slide_factor) * g5 * min_num((ratio - 1.0) / 2.0, 1.0);
          }
          const double limit = grip * k.grip_side * k.load * sm.weight * dt / 4.0;
          const double e = spot.e;
          const double j = clampd(-side / spot.mass / static_cast<double>(ns), -limit, limit);
          mo.vl += k.dir.x * j / mo.m;
          mo.vf -= k.dir.y * j / mo.m;
          mo.w += e * j / mo.inertia;
        }
      }
    }
  }

  // 7 to 12: the vehicle on the ground drives.
  void drive(double drive_power, double throttle, double steer) {
    // 7. Frame and limits.
    const double vmax = v.rated_top_speed();
    const double t = clampd(throttle, -1.0, 1.0);
    const double s = clampd(steer, -1.0, 1.0);
    const bool freewheel = u.shoved && t == 0.0 && s == 0.0;
    // 8. Contacts.
    GearLists& lists = gear_lists();
    lay_contacts(lists);
    // 9. What the driver asks for.
    const DriverAsks ask = driver_asks(lists, vmax, t, s);
    // 10. The drive, shared out twice.
    const double braking = share_drive(lists, ask, drive_power, t, freewheel);
    // 11. Rolling resistance and side grip, four sweeps.
    roll_and_grip(lists, braking);
    // 12. Rest, then integration.
    const double speed = std::sqrt(mo.vf * mo.vf + mo.vl * mo.vl);
    if (t == 0.0 && (s == 0.0 || steered) && speed < 0.005 && std::abs(mo.w) < 0.005) mo.vf = mo.vl = mo.w = 0.0;
    integrate();
  }

  // 13. Wheels wear running flat, scrubbing sideways and overloaded. The
  // loads shared out in 8 stand while the tyres are as they were then.
  void wear_wheels(std::vector<std::string>& log) {
    if (!(wheeled && mass.mass > 0.0)) return;
    std::vector<double>& stiffness = gear_lists().stiffness;
    stiffness.clear();
    for (std::size_t i = 0; i < nw; ++i) stiffness.push_back(u.wheels[i].stiffness());
    if (!shared || !same_bits(gear_lists().shared_stiffness, stiffness))
      shared_out = running::running_loads(v, mass, stiffness);
    const RunningLoads& loads = shared_out;
    const std::vector<Vec2>& wheel_dirs = gear_lists().wheel_dirs;
    const Vec2 l = facing.back(u.velocity, u.pose.angle);
    const double w = u.angular_velocity;
    for (std::size_t i = 0; i < nw; ++i) {
      WheelState& st = u.wheels[i];
      if (st.part.broken) continue;
      const Wheel& wheel = v.wheels[i];
      const Vec2 wv{l.x - (wheel.pos.y - c.y) * w, l.y + (wheel.pos.x - c.x) * w};
      const Vec2 dir = wheel_dirs.size() == nw ? wheel_dirs[i] : Vec2::from_angle(wheel.angle + st.steer);
      const double roll = std::abs(geom::dot(wv, dir));
      const double scrub = std::abs(geom::cross(dir, wv));
      const double load = i < loads.on_wheels.size() ? loads.on_wheels[i] : 0.0;
      const double capacity = max_num(wheel.diameter, 0.0) * max_num(wheel.width, 0.0) * 8000.0 * g;
      double wear = 0.0;
      if (st.pressure < 0.15 && roll > 3.0) wear += (roll - 3.0) * 0.002 * roll * dt;
      if (scrub > max_num(roll, 1.0)) wear += min_num(load / max_num(capacity, 1.0), 2.0) * scrub * 0.0005 * dt;
      const double over = load / max_num(capacity * (0.7 * clampd(st.pressure, 0.0, 1.0) + 0.3), 1.0) - 1.0;
      if (over > 0.0) wear += over * 0.002 * roll * dt;
      if (!(wear > 0.0)) continue;
      st.part.health = max_num(st.part.health - wear, 0.0);
      if (st.part.health <= 0.0) {
        st.part.broken = true;
        st.pressure = 0.0;
        log.push_back(v.wheel_name(i) + " destroyed");
      }
    }
  }
};

}  // namespace

std::vector<std::string> Unit::run_gear(double power, double throttle, double steer, bool knocked_out) {
#ifndef NDEBUG
  if (knocked_out != is_knocked_out()) panic("Unit::run_gear: " + name + " is not as knocked out as it was told");
#endif
  std::vector<std::string> log;
  // 1. Wheel list.
  const std::size_t nw = list_wheels(*this);
  // 2. Steering: each wheel turns toward its target at 0.7 rad/s.
  steer_wheels(*this, nw, steer);
  // 3. Air escapes through holes, faster the fuller the tyre.
  leak_air(*this, nw);
  // 4. The pump refills sound tyres from the power left.
  const double pump = pump_air(*this, nw, power);
  const double drive_power = max_num(power - pump, 0.0);

  GearRun run(*this, nw, body());
  if (knocked_out) {
    // 5. A wreck coasts to a stop.
    run.coast();
  } else if (!run.on_the_ground()) {
    // 6. Nothing to stand on, or no mass: it stands.
    run.stand();
  } else {
    // 7 to 12. It drives: frame and limits, contacts, what the driver asks
    // for, the drive, rolling resistance and side grip, rest and integration.
    run.drive(drive_power, throttle, steer);
  }
  // 13. Wheels wear running flat, scrubbing sideways and overloaded.
  run.wear_wheels(log);
  // 14. The pump's draw counts as driving.
  if (run.wheeled) drive_power_used += pump;
  return log;
}

}  // namespace sim
