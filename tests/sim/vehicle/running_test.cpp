/*
 * Checks how a vehicle's weight reaches its wheels and tracks, and what follows from that: rolling
 * resistance, traction, top speed, the running report and the wheel status lines. Most cases start
 * from a square four-wheel stance or a pair of tracks and compare results with formulas worked out
 * by hand. Loads come first, since gear terms are built on them, and resistance and top speed on
 * the gear terms. Each test builds its own vehicle, so no state passes from one to another.
 */
#include "sim/fittings/drivetrain.hpp"
#include "sim/vehicle/running.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "sim/core/rng.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {

// The default size gives diameter times width = 0.25, the factor behind many of the expected
// numbers below; changing a default means reworking them.
Wheel wheel(double x, double y, double d = 1.0, double w = 0.25) {
  Wheel out;
  out.pos = {x, y};
  out.diameter = d;
  out.width = w;
  return out;
}

Vehicle four_wheels() {
  Vehicle v;
  // The order matters, because tests address wheels by index: left front, right front, left rear,
  // right rear. Positive x is ahead and positive y is left.
  v.wheels = {wheel(1, 1), wheel(1, -1), wheel(-1, 1), wheel(-1, -1)};
  // Labels are stored apart from the wheels, so they are filled in here for the tests that expect
  // names such as "left front wheel".
  v.wheel_labels = wheels::wheel_labels(v.wheels);
  return v;
}

MassRecord at(double x, double y, double mass = 1000.0) { return MassRecord{{x, y}, mass, 0.0}; }

TEST(RunningLoads, FourWheelsShareByWhereTheCentreIs) {
  const Vehicle v = four_wheels();
  const double w = 1000.0 * running::g;
  const auto even = running::running_loads(v, at(0, 0), {});
  for (double l : even.on_wheels) EXPECT_NEAR(l, w / 4, 1e-6);
  EXPECT_TRUE(even.on_tracks.empty());

  const auto ahead = running::running_loads(v, at(0.5, 0), std::vector<double>{1, 1});  // the rest count as 1
  // With axles at x = 1 and -1 and the centre at 0.5, the front axle carries (1 + 0.5) / 2 = 3/4
  // of the weight, so each front wheel takes 3/8.
  EXPECT_NEAR(ahead.on_wheels[0], 3 * w / 8, 1e-6);
  EXPECT_NEAR(ahead.on_wheels[1], 3 * w / 8, 1e-6);
  EXPECT_NEAR(ahead.on_wheels[2], w / 8, 1e-6);
  EXPECT_NEAR(ahead.on_wheels[3], w / 8, 1e-6);

  // The centre lies ahead of the front axle, where plain lever arithmetic would give the rear axle
  // -1/4 of the weight. The rear loads must be exactly zero instead, with the front pair carrying
  // everything.
  const auto beyond = running::running_loads(v, at(1.5, 0), {});
  EXPECT_EQ(beyond.on_wheels[2], 0.0);
  EXPECT_EQ(beyond.on_wheels[3], 0.0);
  EXPECT_NEAR(beyond.on_wheels[0], w / 2, 1e-4 * w);  // about half: the two front contacts sit on one line
  EXPECT_NEAR(beyond.on_wheels[1], w / 2, 1e-4 * w);  // about half: the two front contacts sit on one line
}

TEST(RunningLoads, TracksShareByArea) {
  Vehicle v;
  v.tracks = {Track{{-2, 1}, {2, 1}, 0.4}, Track{{-2, -1}, {2, -1}, 0.4}};
  const double w = 1000.0 * running::g;
  // The centre is far off the middle, yet the shares stay equal: with tracks alone only their
  // areas count.
  const auto equal = running::running_loads(v, at(1.7, 0.5), {});
  EXPECT_EQ(equal.on_tracks, (std::vector<double>{w / 2, w / 2}));
  // Areas are now 4 × 0.8 = 3.2 and 4 × 0.4 = 1.6, hence shares of 2/3 and 1/3.
  v.tracks[0].width = 0.8;
  const auto unequal = running::running_loads(v, at(0, 0), {});
  EXPECT_NEAR(unequal.on_tracks[0], 2 * w / 3, 1e-9);
  EXPECT_NEAR(unequal.on_tracks[1], w / 3, 1e-9);

  // Without running gear the results are empty, and the top speed is zero whatever the power.
  Vehicle none;
  const auto nothing = running::running_loads(none, at(0, 0), {});
  EXPECT_TRUE(nothing.on_tracks.empty() && nothing.on_wheels.empty());
  EXPECT_TRUE(running::gear_terms(none, at(0, 0), {}).empty());
  EXPECT_EQ(running::top_speed_with(none, at(0, 0), {}, 1e6), 0.0);
}

TEST(RunningLoads, HalfTrackAndNoNegativeLoads) {
  Vehicle v;
  v.tracks = {Track{{-2, 1}, {0, 1}, 0.3}, Track{{-2, -1}, {0, -1}, 0.3}};
  v.wheels = {wheel(2, 1), wheel(2, -1)};
  const double w = 3000.0 * running::g;
  const auto loads = running::running_loads(v, at(0.0, 0.0, 3000.0), {});
  ASSERT_EQ(loads.on_tracks.size(), 2u);
  ASSERT_EQ(loads.on_wheels.size(), 2u);
  double total = 0.0;
  for (double l : loads.on_tracks) total += l;
  for (double l : loads.on_wheels) total += l;
  // Only the sum is checked: however tracks and wheels divide the weight, none may be lost.
  EXPECT_NEAR(total, w, 1e-6 * w);

  // Wherever the centre is, a positive mass gives no negative load.
  SplitMix64 rng(7);
  for (int i = 0; i < 200; ++i) {
    // The range reaches well past the gear, which spans -2 to 2 in x and -1 to 1 in y, so many
    // centres fall outside the stance.
    const double x = rng.unit() * 8.0 - 4.0;
    const double y = rng.unit() * 4.0 - 2.0;
    const auto l = running::running_loads(v, at(x, y), std::vector<double>{rng.unit()});
    for (double t : l.on_tracks) EXPECT_GE(t, 0.0);
    for (double t : l.on_wheels) EXPECT_GE(t, 0.0);
  }
}

TEST(GearTerms, TyresAndTracks) {
  Vehicle v = four_wheels();
  std::vector<WheelState> states(4);
  states[0].part.broken = true;
  // Flat but not broken: this wheel keeps some traction, while the broken one has none.
  states[1].pressure = 0.0;
  const auto terms = running::gear_terms(v, at(0, 0), states);
  ASSERT_EQ(terms.size(), 4u);
  EXPECT_EQ(terms[0].rolling, 0.5);
  EXPECT_EQ(terms[0].traction, 0.0);
  EXPECT_EQ(terms[0].speed_scale, 25.0);
  // The load is read back from the result, so the checks below test the tyre formulas and not the
  // load sharing.
  const double l = terms[1].load;
  EXPECT_NEAR(terms[1].traction, 0.275 * l, 1e-9);
  const double s = 0.25;
  const double base = (l / (0.45 * s) / 600000.0 + 1.0) * 0.015;
  // The overload factor stays at 1 until the load passes 0.75 of 0.3 × 0.25 × 8000 = 600 kg, that
  // is 450 kg; at 600 kg it would be (1 - 0.75) × 4 + 1 = 2.
  const double over = std::max((l / (0.3 * s * 8000.0 * running::g) - 0.75) * 4.0, 0.0) + 1.0;
  EXPECT_NEAR(terms[1].rolling, (0.25 + base) * over, 1e-12);

  Vehicle tracked;
  tracked.tracks = {Track{{-2, 1}, {2, 1}, 0.5}, Track{{-2, -1}, {2, -1}, 0.5}};
  const auto tt = running::gear_terms(tracked, at(0, 0, 20000.0), {});
  ASSERT_EQ(tt.size(), 2u);
  EXPECT_EQ(tt[0].speed_scale, 0.0);
  // Two tracks of 4 × 0.5 give 4 of area in all, so the weight divided by 4 is the ground
  // pressure.
  EXPECT_NEAR(tt[0].rolling, ((20000.0 * running::g) / 4.0 / 80000.0 + 1.0) * 0.04, 1e-15);
  EXPECT_NEAR(tt[0].traction, 0.8 * tt[0].load, 1e-9);
  // A tracked vehicle's resistance does not grow with speed: P / sum(load × rolling).
  const double r = running::resistance(tt, 0.0);
  EXPECT_NEAR(running::top_speed_with(tracked, at(0, 0, 20000.0), {}, 200000.0), 200000.0 / r, 1e-9);
  EXPECT_EQ(running::top_speed_with(tracked, at(0, 0, 20000.0), {}, 0.0), 0.0);
  // Unbounded, this power would give an enormous speed; the result is capped at 200.
  EXPECT_EQ(running::top_speed_with(tracked, at(0, 0, 20000.0), {}, 1e12), 200.0);
}

TEST(RunningReport, WheeledVehicle) {
  Vehicle v = four_wheels();
  v.wheels[0].steered = true;
  v.full_mass = at(0, 0, 2000.0);
  v.engines = {Engine{"e", {}, 0.0, 100000.0}};
  v.turning.pivots = true;
  v.turning.steering = SteeringKind::Differential;
  v.top_speed = running::top_speed_with(v, v.full_mass, std::vector<WheelState>(4), 100000.0);
  const RunningReport r = v.running_report();
  ASSERT_EQ(r.wheel_reports.size(), 4u);
  EXPECT_EQ(r.wheel_reports[0].label, "left front wheel");
  EXPECT_FALSE(r.wheel_reports[0].steers);  // steered wheel, differential steering
  EXPECT_TRUE(r.wheel_reports[0].lock_outlines.empty());
  EXPECT_NEAR(r.wheel_reports[0].load_kg, 500.0, 1e-9);
  EXPECT_EQ(r.wheel_reports[0].capacity_kg, 2000.0);
  // 500 kg carried against a capacity of 2000 kg.
  EXPECT_NEAR(r.wheel_reports[0].load_share, 0.25, 1e-12);
  EXPECT_NEAR(r.wheel_reports[0].ground_pressure, 500.0 * running::g / 0.05, 1e-6);
  EXPECT_EQ(r.wheel_reports[0].mass_kg, 112.5);
  EXPECT_EQ(r.wheel_capacity_kg, 8000.0);
  EXPECT_NEAR(r.wheel_load_kg, 2000.0, 1e-9);
  EXPECT_EQ(r.top_speed, v.top_speed);
  EXPECT_GT(r.launch, 0.0);
  ASSERT_TRUE(r.time_to_30);
  EXPECT_GT(*r.time_to_30, 0.0);
  EXPECT_TRUE(std::isfinite(r.time_to_half));
  EXPECT_EQ(r.mass, 2000.0);
  // Square stance: tyres far to the sides drive, those ahead and behind scrub.
  EXPECT_TRUE(r.pivots);

  // A long wheelbase scrubs too hard to turn on the spot.
  Vehicle longer = v;
  // The request to pivot is still set in the copy, so the refusal comes from the stance alone.
  longer.wheels = {wheel(3, 0.5), wheel(3, -0.5), wheel(-3, 0.5), wheel(-3, -0.5)};
  EXPECT_FALSE(longer.running_report().pivots);

  // A wheel at exactly its rating is fully loaded.
  Vehicle rated = v;
  // Four wheels rated at 2000 kg each carry exactly 8000 kg.
  rated.full_mass = at(0, 0, 8000.0);
  EXPECT_NEAR(rated.running_report().wheel_reports[0].load_share, 1.0, 1e-12);

  Vehicle steered = v;
  // The same wheel, marked as steered all along, now steers and gains two lock outlines, because
  // the steering kind decides whether the mark counts.
  steered.turning.steering = SteeringKind::Steered;
  steered.turning.pivots = false;
  const RunningReport sr = steered.running_report();
  EXPECT_TRUE(sr.wheel_reports[0].steers);
  EXPECT_EQ(sr.wheel_reports[0].lock_outlines.size(), 2u);
  EXPECT_FALSE(sr.pivots);
}

TEST(RunningReport, WithoutEnginesOrWheels) {
  Vehicle v;
  v.tracks = {Track{{-2, 1}, {2, 1}, 0.5}, Track{{-2, -1}, {2, -1}, 0.5}};
  v.full_mass = at(0, 0, 20000.0);
  v.turning.pivots = true;
  const RunningReport r = v.running_report();
  EXPECT_EQ(r.top_speed, 0.0);
  EXPECT_EQ(r.launch, 0.0);
  // A speed never reached has no time, while half of a zero top speed is reached at once.
  EXPECT_FALSE(r.time_to_30);
  EXPECT_EQ(r.time_to_half, 0.0);
  EXPECT_TRUE(r.pivots);
  EXPECT_EQ(r.track_capacity_kg, (std::vector<double>{50000.0, 50000.0}));
  EXPECT_NEAR(r.track_loads_kg[0], 10000.0, 1e-9);

  v.engines = {Engine{"e", {}, 0.0, 300000.0}};
  const RunningReport fast = v.running_report();
  // Resistance expressed in kilograms; the next check multiplies it by g to get a force, and power
  // over force is the speed.
  const double f = ((20000.0 * running::g) / 4.0 / 80000.0 + 1.0) * 0.04 * 20000.0;
  EXPECT_EQ(fast.top_speed, 300000.0 / (f * running::g));
  ASSERT_TRUE(fast.time_to_30);
  EXPECT_LE(fast.time_to_half, *fast.time_to_30 + 300.0);
}

// ---- Wheel status -------------------------------------------------------------

struct Unitish {
  Vehicle vehicle = four_wheels();
  std::vector<WheelState> states = std::vector<WheelState>(4);
  UnitStores stores;
  std::vector<std::uint32_t> workers = std::vector<std::uint32_t>(4, 0);

  WheelStatus status(std::size_t i, double power = 100000.0) const {
    const WheelStatusInputs in{{}, power, workers};
    // The result is dereferenced unchecked, so the index must name an existing wheel.
    return *running::wheel_status(vehicle, states, i, in);
  }
};

TEST(WheelStatusLine, Conditions) {
  Unitish u;
  EXPECT_EQ(u.status(0).text, "left front tyre: sound");
  u.states[0].holes = 0.01;
  u.states[0].punctures = 1;
  u.states[0].pressure = 0.5;
  EXPECT_EQ(u.status(0).text, "left front tyre: punctured (1 hole), 50 % and falling");
  // The text counts punctures, not the hole size, which stays at 0.01 here.
  u.states[0].punctures = 2;
  // The limit belongs to the punctured side: 0.15 is still falling, 0.149 is flat.
  u.states[0].pressure = 0.15;
  EXPECT_EQ(u.status(0).text, "left front tyre: punctured (2 holes), 15 % and falling");
  u.states[0].pressure = 0.149;
  EXPECT_EQ(u.status(0).condition, WheelCondition::Flat);
  EXPECT_EQ(u.status(0).text, "left front tyre flat: on the rim");
  u.workers[0] = 1;
  EXPECT_EQ(u.status(0).text, "left front tyre flat: on the rim, being repaired");
  // Broken outranks flat: the pressure is still 0.149, but the text now speaks of the wheel, not
  // the tyre.
  u.states[0].part.broken = true;
  u.workers[0] = 2;
  EXPECT_EQ(u.status(0).text, "left front wheel destroyed: being changed");
  u.workers[0] = 0;
  EXPECT_EQ(u.status(0).text, "left front wheel destroyed");

  Unitish r;
  // A shortfall of 5e-10 counts as full, so a rounding remainder does not show as inflating.
  r.states[1].pressure = 0.9999999995;
  EXPECT_EQ(r.status(1).condition, WheelCondition::Sound);
  r.states[1].pressure = 0.99;
  const WheelStatus inflating = r.status(1);
  EXPECT_EQ(inflating.text, "right front tyre: repaired, inflating (99 %)");
  ASSERT_TRUE(inflating.fill_time);
  // The missing hundredth of the tyre's 0.05 volume, 0.0005, filled at 0.005, takes 0.1.
  const double one = 0.2 * 1.0 * 0.25 * 0.01 / 0.005;
  EXPECT_NEAR(*inflating.fill_time, one, 1e-12);
  r.states[2].pressure = 0.99;  // two refilling tyres share the compressor
  EXPECT_NEAR(*r.status(1).fill_time, 2 * one, 1e-12);
  EXPECT_EQ(r.status(1, 0.0).text, "right front tyre: repaired, 99 %: no power for the compressor");
  EXPECT_FALSE(r.status(1, 0.0).fill_time);

  Vehicle named = four_wheels();
  // One label for four wheels: the others fall back to their number counted from one, so index 1
  // becomes "wheel 2".
  named.wheel_labels = {"spare"};
  const std::vector<WheelState> states(4);
  EXPECT_EQ(running::wheel_status(named, states, 0, {})->text, "spare tyre: sound");
  EXPECT_EQ(running::wheel_status(named, states, 1, {})->label, "wheel 2");
  EXPECT_FALSE(running::wheel_status(named, states, 4, {}));
  // The shorter list sets the count: two states for four wheels give two statuses.
  EXPECT_EQ(running::wheel_statuses(named, std::vector<WheelState>(2), {}).size(), 2u);
}

TEST(WheelStatusLine, LoadsAndStiffness) {
  Vehicle v = four_wheels();
  const std::vector<WheelState> states(4);
  const auto loads = running::wheel_loads_kg(v, at(0, 0, 400.0), states);
  ASSERT_EQ(loads.size(), 4u);
  EXPECT_NEAR(loads[0], 100.0, 1e-9);
  // The status takes its load from these inputs, and an empty worker list is accepted.
  const WheelStatusInputs in{loads, 1.0, {}};
  const WheelStatus s = *running::wheel_status(v, states, 0, in);
  EXPECT_NEAR(s.load_kg, 100.0, 1e-9);
  EXPECT_EQ(s.stiffness, 2000.0);
  EXPECT_EQ(s.outline, v.wheels[0].outline(0.0));
}

}  // namespace
}  // namespace sim
