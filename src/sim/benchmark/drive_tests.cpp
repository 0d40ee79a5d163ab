/*
 * Measures a vehicle's driving figures by stepping a world that holds one unit and reading that
 * unit's speed and pose, with 60 steps counted as one second. drive_test picks one of four
 * measurements, and each builds its own world with bare, so none sees the state another left
 * behind. Forward and reverse share run_up for the acceleration, while the other two step with
 * fixed controls. The halt is looked at before each step, and once it is set the figures gathered
 * so far are dropped for a cancelled result.
 */
#include "sim/benchmark/drive_tests.hpp"

#include <cmath>

#include "sim/core/minmax.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/world/world.hpp"
#include "sim/core/angles.hpp"

namespace sim::benchmark {

namespace {

Controls driving(double throttle, double steer) {
  Controls c;
  c.throttle = throttle;
  c.steer = steer;
  return c;
}

// Length of the whole velocity, so sideways sliding counts here, unlike in the speeds run_up
// records.
double speed_of(const Unit& u) { return geom::length(u.velocity); }

double fastest(const std::vector<double>& speeds) {
  double top = 0.0;
  for (double v : speeds) top = geom::max_num(top, v);
  return top;
}

// Steps the world once with the controls, unless the halt is set.
bool step_with(World& w, const Controls& c, const Halt& halt) {
  if (halt.is_set()) return false;
  w.units[0].controls = c;
  w.step();
  return true;
}

Cancellable<Mobility> forward(const Vehicle& vehicle, std::uint64_t seed, const Halt& halt) {
  World w = bare(vehicle, seed, Brain{Brain::Player{}});
  const Cancellable<std::vector<double>> speeds = run_up(w, driving(1.0, 0.0), 120.0, halt);
  if (!speeds) return cancelled;
  Mobility m;
  m.top_speed = fastest(*speeds);
  // A vehicle that hardly moves gets no time to 90 %, since noise would pass the threshold at
  // once.
  if (m.top_speed > 0.05)
    for (std::size_t i = 0; i < speeds->size(); ++i)
      if ((*speeds)[i] >= 0.9 * m.top_speed) {
        // Sample i is taken after step i + 1, so i = 179 means 3.0 s.
        m.to_90 = static_cast<double>(i + 1) / 60.0;
        break;
      }

  const Unit& u = w.units[0];
  if (u.stores.fuel_limited) {
    double litres = 0.0;
    for (const FuelTank& t : vehicle.tanks) litres += t.fuel_capacity();
    m.fuel_litres = litres;
    m.burn_rate = u.stores.burn_rate;
    if (u.stores.burn_rate > 0.0) {
      m.endurance_s = litres / u.stores.burn_rate;
      // Metres to km: 4000 s at 15 m/s gives 60 km.
      m.endurance_km = *m.endurance_s * m.top_speed / 1000.0;
    }
  }

  // The turn runs on a copy, so w keeps its run-up speed and straight course for the stopping test
  // below.
  World turning = w;
  for (int i = 0; i < 480; ++i)
    if (!step_with(turning, driving(1.0, 0.5), halt)) return cancelled;
  const Unit& t = turning.units[0];
  const double omega = std::fabs(t.angular_velocity);
  if (omega > 0.001) {
    m.turning_speed = speed_of(t);
    // Diameter, twice v / omega: 10 m/s at 0.5 rad/s gives 40 m. The check above keeps a nearly
    // straight course from dividing by almost zero.
    m.turning_circle = 2.0 * speed_of(t) / omega;
  }

  double distance = 0.0;
  for (int i = 0; i < 2400; ++i) {
    if (!step_with(w, Controls{}, halt)) return cancelled;
    const double v = speed_of(w.units[0]);
    distance += v / 60.0;
    // If the unit still moves after 2400 steps (40 s), no stopping distance is set.
    if (v < 0.05) {
      m.stopping = distance;
      break;
    }
  }
  return m;
}

Cancellable<Mobility> reverse(const Vehicle& vehicle, std::uint64_t seed, const Halt& halt) {
  World w = bare(vehicle, seed, Brain{Brain::Player{}});
  const Cancellable<std::vector<double>> speeds = run_up(w, driving(-1.0, 0.0), 90.0, halt);
  if (!speeds) return cancelled;
  Mobility m;
  m.reverse_speed = fastest(*speeds);
  return m;
}

Cancellable<Mobility> pivot(const Vehicle& vehicle, std::uint64_t seed, const Halt& halt) {
  World w = bare(vehicle, seed, Brain{Brain::Player{}});
  Mobility m;
  double turned = 0.0;
  double heading = w.units[0].pose.angle;
  for (int i = 1; i <= 3600; ++i) {
    if (!step_with(w, driving(0.0, 1.0), halt)) return cancelled;
    const double now = w.units[0].pose.angle;
    // The remainder takes the short way round, so a heading going from 3.13 to -3.13 adds about
    // 0.02, not -6.26. The sum is signed, so swinging back cancels out.
    turned += std::remainder(now - heading, two_pi);
    heading = now;
    if (std::fabs(turned) >= two_pi) {
      m.pivot_turn = static_cast<double>(i) / 60.0;
      break;
    }
  }
  return m;
}

Cancellable<Mobility> crippled(const Vehicle& vehicle, std::uint64_t seed, const Halt& halt) {
  World w = bare(vehicle, seed, Brain{Brain::Player{}});
  Unit& u = w.units[0];
  u.scrap = 0.0;
  for (double& bin : u.stores.scrap) bin = 0.0;
  if (!u.tracks.empty())
    u.tracks[0] = Component{0.0, true};
  else if (!u.wheels.empty())
    u.wheels[0].part = Component{0.0, true};
  double sum = 0.0;
  for (int i = 1; i <= 1200; ++i) {
    if (!step_with(w, driving(1.0, 0.0), halt)) return cancelled;
    // Averages the last 300 steps only, leaving the first 15 s for the speed to settle.
    if (i > 900) sum += speed_of(w.units[0]);
  }
  Mobility m;
  m.crippled_speed = sum / 300.0;
  return m;
}

}  // namespace

World bare(const Vehicle& vehicle, std::uint64_t seed, Brain brain) {
  World w = *World::make(1000000.0, seed);
  w.add_unit(Unit("bench", 0, brain, vehicle, Pose{}));
  return w;
}

Cancellable<std::vector<double>> run_up(World& world, const Controls& controls, double limit_s, const Halt& halt) {
  std::vector<double> speeds;
  for (std::size_t i = 0;; ++i) {
    if (!step_with(world, controls, halt)) return cancelled;
    speeds.push_back(std::fabs(world.units[0].forward_speed()));
    const double t = static_cast<double>(i + 1) / 60.0;
    if (t >= limit_s) break;
    // Levelled off means gaining at most 0.2 % plus 0.005 m/s over 180 steps (3 s): at 10 m/s,
    // 0.025 m/s or less. A falling speed or a unit that never moves also ends the run, but not
    // before 5 s have passed.
    if (i >= 180 && t > 5.0 && speeds[i] - speeds[i - 180] <= 0.002 * speeds[i] + 0.005) break;
  }
  return speeds;
}

Cancellable<Mobility> drive_test(const Vehicle& vehicle, std::uint64_t seed, DriveTest test, const Halt& halt) {
  switch (test) {
    case DriveTest::Forward: return forward(vehicle, seed, halt);
    case DriveTest::Reverse: return reverse(vehicle, seed, halt);
    case DriveTest::Pivot: return pivot(vehicle, seed, halt);
    case DriveTest::Crippled: return crippled(vehicle, seed, halt);
  }
  return Mobility{};
}

}  // namespace sim::benchmark
