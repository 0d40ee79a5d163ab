// Two thresholds of the crew's walks and med bays: how long a climb onto
// another floor takes, and how near a casualty must lie to be in a bay.

#include <gtest/gtest.h>

#include "sim/aboard/helpers.hpp"
#include "sim/crew/layout.hpp"
#include "sim/nav/floors.hpp"
#include "tests/sim/crew/crew_fixtures.hpp"

namespace sim {
namespace {

// A climb takes 6 s at full health and longer when hurt: the member stays
// put while it lasts and is set on the next floor in the call after.
TEST(CrewEdges, AClimbEndsInThe361stStepAtFullHealthAndThe515thAtHalf) {
  for (const auto& [health, calls] : {std::pair{1.0, 361}, std::pair{0.5, 515}}) {
    Unit u = test::unit_of(test::casemate());
    u.crew_tick();
    CrewMember& m = u.crew_members[0];
    const Vec2 start = m.pos;
    m.health = health;
    m.path.clear();
    m.aboard.reset();
    m.legs = {crew::Leg{std::nullopt, {start + Vec2{0.1, 0.0}}, true}};
    m.climbing = 0.0;
    const Floors floors;
    int n = 0;
    int entered = 2;
    while (entered == 2 && n < 1000) {
      entered = u.enter_leg(floors, 0);
      ++n;
      if (entered == 2) {
        EXPECT_EQ(u.crew_members[0].pos, start);
      }
    }
    EXPECT_EQ(n, calls) << health;
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(u.crew_members[0].pos, (start + Vec2{0.1, 0.0}));
    EXPECT_EQ(u.crew_members[0].climbing, 0.0);
    EXPECT_TRUE(u.crew_members[0].legs.empty());
  }
}

// A casualty lies in a bay within 0.600001 m of it, a hair beyond arm's
// length.
TEST(CrewEdges, ACasualtyLiesInABayWithinAHairPastArmsLength) {
  for (const auto& [d, there] : {std::pair{0.6000005, true}, std::pair{0.600002, false}}) {
    Unit u = test::unit_of(test::casemate_with_bay());
    u.crew_tick();
    CrewMember& down = u.crew_members[1];
    down.health = 0.0;
    down.aboard.reset();
    down.pos = test::at_reach(u.vehicle, Thing{Thing::MedBay{0}}, d, {-0.9, 1.5});
    u.medbays.resize(1);
    u.medbays[0].patient = 1;
    EXPECT_EQ(u.patient_there(0), (std::pair<bool, std::size_t>{there, 1})) << d;
  }
}

}  // namespace
}  // namespace sim
