// The units a phase poses once: the bound that spares posing far units
// holds every posed target, and the targets handed out are those a fresh
// posing of every unit gives, in the same order.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "sim/crew/sample_vehicles.hpp"
#include "tests/sim/world/rail_casemate_fixture.hpp"
#include "tests/sim/world/weapons_fixtures.hpp"

namespace sim {
namespace {

const Vehicle& posed_twin_carrier() {
  static const Vehicle v = samples::twin_gun_carrier().compile_vehicle();
  return v;
}

struct PosedCase {
  std::string name;
  const Vehicle* (*vehicle)();
};

const PosedCase posed_cases[] = {
    {"light tank", [] { return &test::light_tank(); }},
    {"armoured car", [] { return &test::armoured_car(); }},
    {"casemate", [] { return &test::casemate(); }},
    {"doored tank", [] { return &test::doored_tank(); }},
    {"rail casemate", [] { return &test::rail_casemate(); }},
    {"twin gun carrier", [] { return &posed_twin_carrier(); }},
};

std::vector<Target> posed_fresh_targets(const Unit& u) {
  return u.vehicle.targets_with_doors(u.pose, u.mount_angles(), u.door_openings());
}

// The radius round the unit that holds its armour, posed afresh.
double posed_fresh_reach(const Unit& u) {
  double reach = 0.0;
  for (const Target& t : posed_fresh_targets(u)) {
    if (!t.hull->arrangement.bounds) continue;
    const auto& [lo, hi] = *t.hull->arrangement.bounds;
    const Vec2 far{geom::max_num(std::fabs(lo.x), std::fabs(hi.x)), geom::max_num(std::fabs(lo.y), std::fabs(hi.y))};
    reach = geom::max_num(reach, geom::length(t.pose.pos - u.pose.pos) + geom::length(far));
  }
  return reach;
}

// Every unit's turrets turned and doors opened to one of several settings.
void turn_and_open(Unit& u, double turn, double open) {
  for (MountState& m : u.mounts) m.angle = turn;
  for (DoorState& d : u.doors) d.open = open;
}

TEST(PosedUnits, TheReachBoundHoldsEveryPostureOfEveryDesign) {
  const Pose poses[] = {{{0, 0}, 0.0}, {{-7.25, 3.5}, 2.5}, {{140.0, -139.0}, -1.0}, {{1e5, 2e5}, 100.0}};
  const double turns[] = {0.0, 1.0, -3.1, 3.14159, 12.0};
  const double opens[] = {0.0, 0.3, 1.0};
  for (const PosedCase& c : posed_cases) {
    for (const Pose& pose : poses)
      for (const double turn : turns)
        for (const double open : opens) {
          Unit u("u", 0, Brain{}, *c.vehicle(), pose);
          turn_and_open(u, turn, open);
          const double bound = PosedUnits::reach_bound(u);
          const double reach = posed_fresh_reach(u);
          EXPECT_GE(bound, reach) << c.name << " turned " << turn << " open " << open;
          // A bound far above the reach would pose units no shell can meet.
          EXPECT_LT(bound, 2.0 * reach + 1.0) << c.name;
        }
  }
}

TEST(PosedUnits, ANonFiniteOffsetLeavesTheBoundTurningNoUnitAway) {
  Vehicle v = test::light_tank();
  ASSERT_FALSE(v.guns.empty());
  v.guns[0].offset.x = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(PosedUnits::reach_bound(Unit("u", 0, Brain{}, v, Pose{})) <= 1e300);
  v.guns[0].offset.x = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(PosedUnits::reach_bound(Unit("u", 0, Brain{}, v, Pose{})) <= 1e300);
}

// World::targets_among less the units farther than their reach from a-b,
// every unit posed afresh: what PosedUnits::near stands for.
HitTargets posed_fresh_near(const World& w, Vec2 a, Vec2 b, double margin, std::optional<std::size_t> leave_out) {
  const HitTargets every = w.targets_among(leave_out);
  HitTargets out;
  std::size_t k = 0;
  for (std::size_t i = 0; i < w.units.size(); ++i) {
    const Unit& u = w.units[i];
    if (u.cleared || (leave_out && *leave_out == i)) continue;
    const std::size_t n = posed_fresh_targets(u).size();
    if (geom::point_segment_distance(u.pose.pos, a, b) <= posed_fresh_reach(u) + margin + 1e-6) {
      for (std::size_t j = k; j < k + n; ++j) {
        out.targets.push_back(every.targets[j]);
        out.owners.push_back(every.owners[j]);
      }
    }
    k += n;
  }
  for (; k < every.targets.size(); ++k) {
    out.targets.push_back(every.targets[k]);
    out.owners.push_back(every.owners[k]);
  }
  return out;
}

void expect_same_targets(const HitTargets& got, const HitTargets& want, const std::string& what) {
  ASSERT_EQ(got.targets.size(), want.targets.size()) << what;
  ASSERT_EQ(got.owners, want.owners) << what;
  for (std::size_t k = 0; k < got.targets.size(); ++k) {
    EXPECT_EQ(got.targets[k].hull, want.targets[k].hull) << what << " target " << k;
    EXPECT_EQ(got.targets[k].pose, want.targets[k].pose) << what << " target " << k;
  }
}

TEST(PosedUnits, NearAndAllHandOutWhatAFreshPosingDoes) {
  World w = test::square();
  for (std::size_t i = 0; i < std::size(posed_cases); ++i) {
    Unit u(fmt::format("u{}", i), static_cast<std::uint8_t>(i % 2), Brain{}, *posed_cases[i].vehicle(),
           Pose{{-60.0 + 20.0 * static_cast<double>(i), 5.0 * static_cast<double>(i % 3)}, 0.4 * static_cast<double>(i)});
    turn_and_open(u, 0.9 * static_cast<double>(i), i % 2 ? 0.5 : 0.0);
    w.add_unit(std::move(u));
  }
  w.units[2].cleared = true;
  w.obstacles.push_back(Obstacle::block({50, 40}, 2, 2, 0, MaterialId{3}));

  struct Line {
    Vec2 a, b;
    double margin;
    std::optional<std::size_t> leave_out;
  };
  const Line lines[] = {
      {{-100, 0}, {100, 0}, 0.5, std::nullopt},   // along the row: every unit
      {{-60, 30}, {-60, -30}, 0.0, std::nullopt}, // across the first unit only
      {{-60, 30}, {-60, -30}, 0.0, 0},            // the same, its shooter left out
      {{0, 100}, {0, 90}, 1.0, std::nullopt},     // far from all
      {{-40, 3.5}, {-40, 3.5}, 0.0, std::nullopt},// a point just off a hull
      {{-40, 9}, {-20, 9}, 21.0, 3},              // a proximity fuse's width
  };
  // Each request in turn on one set of posed units, and on a set of its own,
  // so that both a unit posed late and one posed first are checked.
  const PosedUnits shared(w);
  for (std::size_t l = 0; l < std::size(lines); ++l) {
    const Line& line = lines[l];
    const HitTargets want = posed_fresh_near(w, line.a, line.b, line.margin, line.leave_out);
    const std::vector<std::size_t> none{0};  // the one obstacle
    expect_same_targets(shared.near(line.a, line.b, line.margin, line.leave_out, none), want, "shared line " + std::to_string(l));
    expect_same_targets(PosedUnits(w).near(line.a, line.b, line.margin, line.leave_out, none), want,
                "own line " + std::to_string(l));
  }
  const HitTargets every = w.targets_among(std::nullopt);
  expect_same_targets(shared.all(), every, "all after near");
  expect_same_targets(PosedUnits(w).all(), every, "all first");
}

}  // namespace
}  // namespace sim
