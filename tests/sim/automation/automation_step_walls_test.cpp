// The walls an arm is given in a step of the machinery (StepWalls): every
// touch test and every swing test over them answers what it answers over
// all the vehicle's boom walls, for booms towards the walls' ends and along
// their lines as well as anywhere in reach, with the mounts at several
// angles; and the lists are found again whenever what they rest on changes
// (the arm moved, given another reach or class, the vehicle's walls
// replaced, a mount's pivot moved), on the same thread as the stale ones.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "sim/automation/reach.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/rng.hpp"
#include "sim/fittings/door.hpp"
#include "tests/sim/numbers.hpp"
#include "tests/sim/world/rail_casemate_fixture.hpp"

namespace sim::step_walls_test {
namespace {

using automation::StepWalls;
using Lists = std::vector<std::vector<WallSegment>>;

Vec2 dir(double a) { return Vec2{maths::cos(a), maths::sin(a)}; }

std::size_t count(automation::WallParts parts, std::span<const automation::TurnedWalls> turned) {
  std::size_t n = 0;
  for (const std::span<const WallSegment> part : parts) n += part.size();
  for (const automation::TurnedWalls& m : turned) n += m.walls.size();
  return n;
}

std::size_t count(const automation::BoomWalls& walls) {
  return count(walls.parts, walls.turned) + (walls.by_direction ? walls.by_direction->all.size() : 0);
}

std::size_t count(const automation::SwingWalls& walls) { return count(walls.parts, walls.turned); }

// The points a boom from the arm's pedestal is tried towards: anywhere
// within a little more than its reach; each wall's ends and middle and
// points on its line just before and beyond them; and points in directions
// a hair off each wall's line, at the reach (for walls near enough).
std::vector<Vec2> targets(const LoaderArm& arm, std::span<const WallSegment> walls, SplitMix64& rng) {
  std::vector<Vec2> out;
  const Vec2 o = arm.pos;
  for (int i = 0; i < 200; ++i) out.push_back(o + dir(rng.unit() * 2.0 * pi) * ((arm.reach + 0.01) * rng.unit()));
  for (const double r : {arm.reach, arm.reach + 1e-9, arm.reach - 1e-9})
    for (int i = 0; i < 64; ++i) out.push_back(o + dir(i * pi / 32.0) * r);
  // Booms along the edges of the direction sectors (steps of 1/8 of a
  // quarter turn's "diamond"), and a hair either side.
  for (int q = 0; q < 4; ++q)
    for (int j = 0; j <= 8; ++j)
      for (const double hair : {0.0, 1e-15, -1e-15, 1e-10}) {
        const double f = j / 8.0 + hair;
        const Vec2 quarter[4] = {{1.0 - f, f}, {-f, 1.0 - f}, {-(1.0 - f), -f}, {f, -(1.0 - f)}};
        out.push_back(o + quarter[q] * (arm.reach / geom::length(quarter[q])));
        out.push_back(o + quarter[q] * (0.5 * arm.reach / geom::length(quarter[q])));
      }
  for (const auto& [a, b] : walls) {
    // Walls out of reach give points the test turns down before any wall.
    if (geom::min_num(geom::length(a - o), geom::length(b - o)) > arm.reach + 0.1) continue;
    for (const double s : {-0.5, -1e-9, 0.0, 0.5, 1.0, 1.0 + 1e-9, 1.5}) out.push_back(a + (b - a) * s);
    const double along = maths::atan2(b.y - a.y, b.x - a.x);
    for (const double off : {0.0, 1e-15, -1e-15, 1e-12, -1e-12, pi, pi + 1e-15})
      out.push_back(o + dir(along + off) * arm.reach);
  }
  return out;
}

struct Mismatches {
  std::size_t touch = 0, swing = 0;
};

// Every answer of arm `a`'s lists against the same over all the walls.
Mismatches compare(const Vehicle& v, std::size_t a, std::span<const double> angles, SplitMix64& rng) {
  StepWalls step(v, angles);
  const StepWalls::ForArm near = step.arm(a);
  const std::vector<WallSegment> all = v.boom_walls(angles);
  const LoaderArm& arm = v.arms[a];
  Mismatches m;
  for (const Vec2 p : targets(arm, all, rng))
    if (automation::touch_point_among(arm, p, near.boom) != automation::touch_point(arm, p, all)) ++m.touch;
  const double pedestal = arm.rating().pedestal_half_width;
  const std::span<const WallSegment> every[1] = {all};
  for (int i = 0; i < 400; ++i) {
    // The swing's radius never passes the pedestal's half width.
    const double r = i % 8 == 0 ? pedestal : pedestal * rng.unit();
    const double start = (rng.unit() - 0.5) * 4.0 * pi;
    const double sweep = (rng.unit() - 0.5) * 4.0 * pi;
    if (automation::swing_meets(near.swing, arm.pos, r, start, sweep) !=
        automation::swing_meets(automation::SwingWalls{automation::WallParts(every), {}}, arm.pos, r, start, sweep))
      ++m.swing;
  }
  return m;
}

void expect_same(const Vehicle& v, const std::string& what, SplitMix64& rng) {
  SCOPED_TRACE(what);
  const double centre = v.mounts.empty() ? 0.0 : v.mounts[0].traverse.centre;
  for (const double turn : {0.0, -0.7, 2.5, 1e-12}) {
    const std::vector<double> angles(v.mounts.size(), centre + turn);
    for (std::size_t a = 0; a < v.arms.size(); ++a) {
      const Mismatches m = compare(v, a, angles, rng);
      EXPECT_EQ(m.touch, 0u) << "arm " << a << " at turn " << turn;
      EXPECT_EQ(m.swing, 0u) << "arm " << a << " at turn " << turn;
    }
  }
  // No angles given: the mounts stand at rest.
  for (std::size_t a = 0; a < v.arms.size(); ++a) {
    const Mismatches m = compare(v, a, {}, rng);
    EXPECT_EQ(m.touch + m.swing, 0u) << "arm " << a << " at rest";
  }
}

// Walls that test the bounds hardest for an arm at o: on lines through the
// pedestal but beyond the reach, a hair off such lines, nearly parallel to a
// boom and just beyond its end, tiny ones and long ones across the reach.
std::vector<WallSegment> awkward_walls(Vec2 o, double reach) {
  std::vector<WallSegment> out;
  for (int i = 0; i < 12; ++i) {
    const double a = i * pi / 6.0 + 0.1;
    const Vec2 d = dir(a), n{-d.y, d.x};
    out.push_back({o + d * (reach + 0.002), o + d * (reach + 3.0)});
    out.push_back({o + d * (reach + 1e-6) + n * 1e-13, o + d * (reach + 5.0) - n * 1e-13});
    out.push_back({o + d * (reach + 0.5) + n * 1e-9, o + d * (reach + 0.5) + n * 2e-9});
    out.push_back({o + d * reach * 0.5 - n * 4.0, o + d * reach * 0.5 + n * 4.0});
    out.push_back({o + d * (reach + 0.01) - n * 4.0, o + d * (reach + 0.01) + n * 4.0});
    out.push_back({o + d * (reach + 1e-7) + n * 1e-3, o + d * (reach + 1e-7) - n * 1e-3});
    out.push_back({o + d * 0.05, o + d * 0.05 + n * 0.01});  // by the pedestal
  }
  return out;
}

void replace_walls(Vehicle& v, Lists lists) {
  auto cache = std::make_shared<OnceCache<Lists>>();
  cache->get([&] { return std::move(lists); });
  v.boom_walls_cache = cache;
}

TEST(StepWalls, TheRailCasematesArmsAreGivenWhatTheirTestsCanMeet) {
  const Vehicle& v = test::rail_casemate();
  ASSERT_EQ(v.arms.size(), 2u);
  ASSERT_EQ(v.mounts.size(), 1u);
  const std::vector<double> angles = v.rest_angles();
  StepWalls step(v, angles);
  // The lift stands far from the hull's walls and the gun shield: it is
  // given no wall at all; the rammer beside the shield is given the shield.
  EXPECT_EQ(count(step.arm(0).boom), 0u);
  EXPECT_EQ(count(step.arm(0).swing), 0u);
  const std::size_t shield = door::wall_lists(v)[1].size();
  EXPECT_GE(count(step.arm(1).boom), shield);
  EXPECT_LT(count(step.arm(1).boom), v.boom_walls(angles).size());
  SplitMix64 rng{7};
  expect_same(v, "as compiled", rng);
}

TEST(StepWalls, ListsFollowEveryChangeTheyRestOn) {
  SplitMix64 rng{11};
  Vehicle v = test::rail_casemate();
  expect_same(v, "as compiled", rng);  // the thread now keeps these lists

  // Each change below is made to the same vehicle, whose lists the thread
  // has kept; the answers must be those of the changed vehicle.
  const struct {
    const char* what;
    void (*change)(Vehicle&);
  } changes[] = {
      {"the lift beside the shield", [](Vehicle& v) { v.arms[0].pos = {1.4, 0.2}; }},
      {"the lift's reach at its longest", [](Vehicle& v) { v.arms[0].reach = 3.0; }},
      {"the rammer a heavy arm", [](Vehicle& v) { v.arms[1].class_ = ArmClass::heavy; }},
      {"the rammer by the hull's side", [](Vehicle& v) { v.arms[1].pos = {0.0, -1.3}; }},
      {"the shield's pivot moved", [](Vehicle& v) { v.mounts[0].pivot = {0.5, -0.4}; }},
      {"awkward walls for the lift",
       [](Vehicle& v) {
         Lists lists = door::wall_lists(v);
         lists[0] = awkward_walls(v.arms[0].pos, v.arms[0].reach);
         replace_walls(v, std::move(lists));
       }},
      {"awkward walls in the shield for the rammer",
       [](Vehicle& v) {
         Lists lists = door::wall_lists(v);
         // In the shield's frame, so that they turn with it.
         const Vec2 o = v.arms[1].pos - v.mounts[0].pivot;
         lists[1] = awkward_walls(o, v.arms[1].reach);
         replace_walls(v, std::move(lists));
       }},
      {"the lift on the shield's pivot among awkward walls of the shield",
       [](Vehicle& v) {
         v.arms[0].pos = v.mounts[0].pivot;
         Lists lists = door::wall_lists(v);
         lists[1] = awkward_walls(Vec2{}, v.arms[0].reach);
         replace_walls(v, std::move(lists));
       }},
      {"the hull's walls alone", [](Vehicle& v) { replace_walls(v, Lists{door::wall_lists(v)[0]}); }},
  };
  for (const auto& c : changes) {
    c.change(v);
    expect_same(v, c.what, rng);
  }
}

TEST(StepWalls, ArmsOfManyVehiclesOnOneThread) {
  // More vehicles than the thread keeps lists for, stepped in turn twice:
  // lists dropped and found again give the same answers.
  SplitMix64 rng{5};
  std::vector<Vehicle> vehicles;
  for (int i = 0; i < 40; ++i) {
    Vehicle v = test::rail_casemate();
    v.boom_walls_cache = std::make_shared<OnceCache<Lists>>();
    v.arms[i % 2].pos += Vec2{0.01 * i, 0.0};
    vehicles.push_back(std::move(v));
  }
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < vehicles.size(); i += 13) {
      const Vehicle& v = vehicles[i];
      const std::vector<double> angles(1, 0.4 * static_cast<double>(i));
      for (std::size_t a = 0; a < v.arms.size(); ++a) {
        const Mismatches m = compare(v, a, angles, rng);
        EXPECT_EQ(m.touch + m.swing, 0u) << "vehicle " << i << " arm " << a;
      }
      // Touch every vehicle in between so that lists are dropped.
      for (std::size_t k = 0; k < vehicles.size(); ++k) {
        StepWalls step(vehicles[k], angles);
        (void)step.arm(k % 2);
      }
    }
}

}  // namespace
}  // namespace sim::step_walls_test
