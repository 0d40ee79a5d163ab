// Where a gun's next round comes from: the rack nearest its breech holding
// the round, each rack's distance kept between calls under all it is worked
// out from. Whatever the calls before, the answer must be the one measured
// afresh: across turret turns, racks riding a turret, broken and emptied
// racks, another round chosen and racks of other sizes at the same place.

#include <gtest/gtest.h>

#include <limits>

#include "sim/fittings/rack.hpp"
#include "sim/unit/unit.hpp"
#include "tests/sim/crew/crew_fixtures.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::crew_round_source_test {
namespace {

// The rack entry measured afresh: every rack the gun may draw from, its
// outline at the present turret angles and its distance from the breech,
// nearer only when strictly nearer.
std::optional<RoundSource> measured(const Unit& u, std::size_t g) {
  const Vehicle& v = u.vehicle;
  if (g >= v.guns.size() || g >= u.shells.size() || !u.shells[g]) return std::nullopt;
  const std::optional<Vec2> breech = u.breech_point(g);
  const std::vector<double> angles = u.mount_angles();
  const bool ready_only = std::holds_alternative<Feed::Autoloader>(v.guns[g].gun.feed.value);
  std::optional<RoundSource> best;
  for (std::size_t r = 0; r < v.racks.size() && r < u.stores.racks.size() && r < u.stores.rounds.size(); ++r) {
    if (u.stores.racks[r].broken) continue;
    if (ready_only && (g >= v.ready_racks.size() ||
                       std::find(v.ready_racks[g].begin(), v.ready_racks[g].end(), r) == v.ready_racks[g].end()))
      continue;
    double distance = std::numeric_limits<double>::infinity();
    if (breech) distance = geom::point_convex_distance(*breech, v.rack_outline(r, angles));
    else if (g < v.racks[r].gun_distances.size()) distance = v.racks[r].gun_distances[g];
    for (std::size_t e = 0; e < v.racks[r].rounds.size() && e < u.stores.rounds[r].size(); ++e) {
      if (v.racks[r].rounds[e].first.name != u.shells[g]->name || u.stores.rounds[r][e] == 0) continue;
      if (!best || distance < best->distance) best = RoundSource{r, e, distance};
    }
  }
  return best;
}

// The casemate with its left rack riding the gun's mount, 1.2 m out from the pivot.
Vehicle turret_rack() {
  Vehicle v = test::casemate();
  v.racks[0].mount_pose = std::pair{std::size_t{0}, Pose{{-0.2, 1.2}, 0.3}};
  return v;
}

// The same rack turning on the pivot itself: only its angle moves.
Vehicle pivot_rack() {
  Vehicle v = test::casemate();
  v.racks[0].mount_pose = std::pair{std::size_t{0}, Pose{{0.0, 0.0}, 0.3}};
  return v;
}

// The casemate with its right rack made wider where it stands.
Vehicle wide_rack() {
  Vehicle v = test::casemate();
  v.racks[1].rack.width *= 1.5;
  return v;
}

struct Change {
  const char* what;
  void (*apply)(Unit&);
};

const Change changes[] = {
    {"as built", [](Unit&) {}},
    {"turret turned", [](Unit& u) { u.mounts[0].angle += 0.4; }},
    {"turret turned by 1e-12 rad", [](Unit& u) { u.mounts[0].angle += 1e-12; }},
    {"turret turned back", [](Unit& u) { u.mounts[0].angle -= 0.4; }},
    {"turret turned half round", [](Unit& u) { u.mounts[0].angle += 3.0; }},
    {"left rack broken", [](Unit& u) { u.stores.racks[0].broken = true; }},
    {"left rack mended", [](Unit& u) { u.stores.racks[0].broken = false; }},
    {"first entries emptied", [](Unit& u) {
       u.stores.rounds[0][0] = 0;
       u.stores.rounds[1][0] = 0;
     }},
    {"another round chosen", [](Unit& u) { u.shells[0] = u.vehicle.racks[0].rounds[2].first; }},
    {"that round gone from the left rack", [](Unit& u) { u.stores.rounds[0][2] = 0; }},
    {"and from the right", [](Unit& u) { u.stores.rounds[1][2] = 0; }},
    {"right rack refilled", [](Unit& u) { u.stores.rounds[1][2] = 3; }},
    {"no round chosen", [](Unit& u) { u.shells[0].reset(); }},
};

TEST(CrewRoundSource, KeptDistancesGiveTheFreshAnswer) {
  const Vehicle vehicles[] = {test::casemate(), turret_rack(), pivot_rack(), wide_rack()};
  // The units are asked in turn, so each finds the others' distances kept.
  std::vector<Unit> units;
  for (const Vehicle& v : vehicles) units.push_back(test::unit_of(v));
  for (const Change& c : changes)
    for (int again = 0; again < 2; ++again)
      for (std::size_t k = 0; k < units.size(); ++k) {
        Unit& u = units[k];
        if (again == 0) c.apply(u);
        const std::optional<RoundSource> fresh = measured(u, 0);
        EXPECT_EQ(u.round_source(0), fresh) << c.what << ", vehicle " << k;
        EXPECT_EQ(u.any_round_source(0), fresh.has_value()) << c.what << ", vehicle " << k;
        EXPECT_EQ(u.any_round_source(5), false);
      }
  // The racks riding the turret move with it: the turns above gave them
  // other distances (the test would prove nothing if they did not).
  for (const Vehicle& v : {turret_rack(), pivot_rack()}) {
    Unit u = test::unit_of(v);
    u.stores.rounds[1][0] = 0;
    std::vector<double> seen;
    for (double a : {0.0, 0.4, 3.0}) {
      u.mounts[0].angle = a;
      seen.push_back(measured(u, 0)->distance);
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
  }
}

}  // namespace
}  // namespace sim::crew_round_source_test
