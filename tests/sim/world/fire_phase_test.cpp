// The fire phase: fuel burnt and leaked, fires growing, dying down and
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
// harming what is near, burning out, and cook-offs going off as shots.

#include <gtest/gtest.h>

#include <limits>

#include "tests/sim/world/weapons_fixtures.hpp"

namespace sim {
namespace {

// A light tank alone with its fuel and rounds, nothing moving.
struct Burning {
  World world = test::square();
  Burning() { world.add_unit(test::manned("tank", 0, Brain{Brain::Player{}}, test::light_tank(), Pose{})); }
  Unit& unit() { return world.units[0]; }
  // Runs fire phases until the predicate holds; how many it took (0 when it never did).
  template <class Done>
  int phases_until(Done done, int limit) {
    for (int n = 1; n <= limit; ++n) {
      world.burn();
      if (done()) return n;
    }
    return 0;
  }
  bool logged(std::string_view text) const {
    return std::any_of(world.log.begin(), world.log.end(), [&](const LogEntry& e) { return e.text == text; });
  }
};

TEST(FirePhase, AnUnfedRackFireBurnsItselfOutInItsFortySixthPhase) {
  Burning b;
  for (auto& c : b.unit().stores.rounds[0]) c = 0;
  for (double& f : b.unit().stores.fuel) f = 0.0;  // nothing to spread to
  b.unit().ignite(Store{Store::Rack{0}}, 0.3);
  const int n = b.phases_until([&] { return b.unit().stores.fires.empty(); }, 100);
  EXPECT_EQ(n, 46);
  EXPECT_TRUE(b.logged("tank: fire in rack '37 mm rack' has burnt itself out"));
}

TEST(FirePhase, AFedTankFireGrowsUnlessFought) {
  Burning b;
  b.unit().ignite(Store{Store::Tank{0}}, 0.3);
  for (int i = 0; i < 349; ++i) b.world.burn();
  EXPECT_LT(b.unit().stores.fires.at(0).strength, 1.0);
  b.world.burn();
  EXPECT_NEAR(b.unit().stores.fires.at(0).strength, 1.0, 1e-9);
  // A fire fought in a step does not grow in it; the phase clears the mark.
  Burning f;
  f.unit().ignite(Store{Store::Tank{0}}, 0.3);
  f.unit().stores.fires[0].fought = true;
  f.world.burn();
  EXPECT_EQ(f.unit().stores.fires[0].strength, 0.3);
  EXPECT_FALSE(f.unit().stores.fires[0].fought);
}

TEST(FirePhase, ATankFireBurnsItsFuelAndBurnsTheUnitOut) {
  Burning b;
  for (auto& rack : b.unit().stores.rounds) std::fill(rack.begin(), rack.end(), 0u);  // nothing cooks off
  b.unit().ignite(Store{Store::Tank{0}}, 1.0);
  const double before = b.unit().stores.fuel[0];
  b.world.burn();
  EXPECT_NEAR(before - b.unit().stores.fuel[0], 0.01, 1e-12);
  EXPECT_NEAR(b.unit().stores.fire_rate, 0.6, 1e-9);
  // 3600 additions of 1/60 fall just short of 60 seconds.
  const int n = b.phases_until([&] { return b.unit().stores.burnt_out; }, 4000);
  EXPECT_EQ(n + 1, 3601);
  EXPECT_TRUE(b.logged("tank: burnt out"));
  EXPECT_TRUE(b.unit().is_knocked_out());
  EXPECT_TRUE(b.logged("tank is knocked out"));

  // With a rack fire fed by rounds that have no propellant to cook off.
  Burning two;
  for (CompiledRack& rack : two.unit().vehicle.racks)
    for (RackRound& e : rack.rounds) e.first.round.stowed.gunpowder_kg = 0.0;
  two.unit().ignite(Store{Store::Tank{0}}, 1.0);
  two.unit().ignite(Store{Store::Rack{0}}, 1.0);
  EXPECT_EQ(two.phases_until([&] { return two.unit().stores.burnt_out; }, 4000), 1801);
}

TEST(FirePhase, EnginesBurnFuelAndOnlyTheirBurnRunsItOut) {
  Burning b;
  Unit& u = b.unit();
  u.drive_power_used = 3.6e6 / 6.5 * 60.0;  // one litre a step
  u.stores.fuel = {0.5};
  b.world.burn();
  EXPECT_EQ(u.stores.fuel[0], 0.0);
  EXPECT_NEAR(u.stores.burn_rate, 30.0, 1e-9);
  EXPECT_TRUE(b.logged("tank: out of fuel"));

  Burning leak;
  leak.unit().stores.fuel = {1e-9};
  leak.unit().stores.tanks[0].broken = true;  // no recorded holes: leaks as through 0.02 m²
  leak.world.burn();
  EXPECT_EQ(leak.unit().stores.fuel[0], 0.0);
  EXPECT_GT(leak.unit().stores.leak_rate, 0.0);
  EXPECT_FALSE(leak.logged("tank: out of fuel"));

  Burning rate;
  rate.unit().stores.tanks[0].broken = true;
  rate.unit().stores.holes[0] = 0.02;  // still 0.02 m² in all
  const double full = rate.unit().stores.fuel[0];
  rate.world.burn();
  EXPECT_NEAR(full - rate.unit().stores.fuel[0], 0.02 * 0.2 * 1000.0 / 60.0, 1e-9);
}

TEST(FirePhase, FireHarmsTheCrewByNearness) {
  Burning b;
  Unit& u = b.unit();
  u.ignite(Store{Store::Tank{0}}, 1.0);
  const FuelTank& tank = u.vehicle.tanks[0];
  u.crew_members[0].pos = tank.pos;                                   // inside: full harm
  u.crew_members[1].pos = tank.pos + Vec2{0.0, tank.width / 2 + 1.6};  // over 1.5 m out: none
  b.world.burn();
  EXPECT_NEAR(u.crew_members[0].health, 1.0 - 0.03 / 60.0, 1e-12);
  EXPECT_EQ(u.crew_members[1].health, 1.0);
  Burning hardy;
  hardy.unit().upgrades.hardy = 3;
  hardy.unit().ignite(Store{Store::Tank{0}}, 1.0);
  hardy.unit().crew_members[0].pos = tank.pos;
  hardy.world.burn();
  EXPECT_NEAR(hardy.unit().crew_members[0].health, 1.0 - 0.03 / 60.0 / 1.3, 1e-12);
}

TEST(FirePhase, AFireThatKillsSaysHowMany) {
  Burning b;
  Unit& u = b.unit();
  u.ignite(Store{Store::Tank{0}}, 1.0);
  u.crew_members[0].pos = u.crew_members[1].pos = u.vehicle.tanks[0].pos;
  u.crew_members[0].health = u.crew_members[1].health = 1e-4;
  b.world.burn();
  EXPECT_TRUE(b.logged("tank: 2 crew killed by the fire"));
  for (CrewMember& m : u.crew_members) {
    if (m.health <= 0.0) continue;
    m.pos = u.vehicle.tanks[0].pos;
    m.health = 1e-4;
  }
  b.world.burn();
  EXPECT_TRUE(b.logged("tank: the whole crew is dead"));
}

TEST(FirePhase, RacksNearAFireCookOffOnlyWithPropellant) {
  Burning b;
  Unit& u = b.unit();
  for (double& f : u.stores.fuel) f = 0.0;
  u.ignite(Store{Store::Rack{0}}, 1.0);
  const std::uint32_t before = u.stores.rounds[0][0];
  for (int i = 0; i < 120; ++i) b.world.burn();
  // Heat soaked up is spent a round at a time while there is propellant.
  EXPECT_LT(u.stores.rounds[0][0], before);

  Burning dry;
  Unit& d = dry.unit();
  for (double& f : d.stores.fuel) f = 0.0;
  for (RackRound& e : d.vehicle.racks[0].rounds) e.first.round.stowed.gunpowder_kg = 0.0;
  d.ignite(Store{Store::Rack{0}}, 1.0);
  dry.world.burn();
  EXPECT_EQ(d.stores.cooking[0], 0.0);
}

TEST(FirePhase, DueCookOffsExplodeAsShotsAndKeepTheirGap) {
  Burning b;
  Unit& u = b.unit();
  u.stores.cook_offs.push_back(CookOff{0, {-0.3, 0.85}, 0.5, 1.0, {"a", "b"}, 0.0});
  u.stores.cook_offs.push_back(CookOff{0, {-0.3, 0.85}, 0.5, 1.0, {"c"}, 0.05});
  b.world.burn();
  ASSERT_EQ(b.world.shots.size(), 1u);
  const Shot& s = b.world.shots[0];
  EXPECT_EQ(s.shell_name, "cook-off: a, b");
  EXPECT_EQ(s.shooter, 0u);
  EXPECT_EQ(s.mount, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(s.origin, u.pose.to_world({-0.3, 0.85}));
  EXPECT_FALSE(s.result.events.empty());
  EXPECT_EQ(s.segment_units.size(), s.result.segments.size());
  EXPECT_EQ(s.event_units.size(), s.result.events.size());
  // The next group waits at least 0.15 s after this one.
  ASSERT_EQ(u.stores.cook_offs.size(), 1u);
  EXPECT_GE(u.stores.cook_offs[0].delay, 0.15 - 1e-12);
}

TEST(FirePhase, AGunWhoseRoundRanOutUnfiredMovesOnToWhatIsLeft) {
  // The casemate's chosen round lost from its racks without a shot (holed
  // racks, say) and none in its breech: the gun takes the first round it
  // still has within reach.
  const auto casemate = [](bool limited) {
    World w = test::square();
    w.add_unit(test::manned("casemate", 0, Brain{Brain::Player{}}, test::casemate(), Pose{}));
    Unit& u = w.units[0];
    u.stores.ammo_limited = limited;
    u.gun_service.at(0).breech = Breech{Breech::Empty{}};
    const std::string gone = u.shells.at(0)->name;
    for (std::size_t r = 0; r < u.vehicle.racks.size(); ++r)
      for (std::size_t e = 0; e < u.vehicle.racks[r].rounds.size(); ++e)
        if (u.vehicle.racks[r].rounds[e].first.name == gone) u.stores.rounds[r][e] = 0;
    return w;
  };
  World w = casemate(true);
  Unit& u = w.units[0];
  const std::string gone = u.shells[0]->name;
  ASSERT_EQ(u.count_rounds(gone, true), 0u);
  const std::vector<Shell> left = u.shell_choices(0);
  ASSERT_FALSE(left.empty());
  ASSERT_NE(left.front().name, gone);
  w.burn();
  ASSERT_TRUE(u.shells[0]);
  EXPECT_EQ(u.shells[0]->name, left.front().name);

  // Without limited ammunition nothing runs out, and nothing is switched.
  World free = casemate(false);
  free.burn();
  EXPECT_EQ(free.units[0].shells[0]->name, gone);
}

TEST(FirePhase, AClearedWreckIsPassedOver) {
  Burning b;
  b.unit().ignite(Store{Store::Tank{0}}, 0.5);
  b.unit().cleared = true;
  b.unit().drive_power_used = 1e6;
  const UnitStores before = b.unit().stores;
  b.world.burn();
  EXPECT_EQ(b.unit().stores, before);
}

}  // namespace
}  // namespace sim
