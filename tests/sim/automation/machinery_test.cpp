// The loading machinery at work: the power share, swings at the class's
// rate, hand-overs between arms, doors and walls in a boom's way, breeches
// that take a round only when ready, carts that accelerate, brake and halt
// short of shut doorways, and the status sentences of the arms.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "sim/automation/motion.hpp"
#include "sim/automation/status.hpp"
#include "sim/fittings/rack.hpp"
#include "tests/sim/world/rail_casemate_fixture.hpp"

namespace sim {
namespace {

constexpr double dt = 1.0 / 60.0;

// The rail-fed casemate: arm 0 the lift (rack to the rail's first end), the
// cart carrying the round along the rail, arm 1 the rammer (the far end to the breech).
Unit casemate() {
  Unit u("c", 0, Brain{}, test::rail_casemate(), Pose{});
  EXPECT_TRUE(u.automation.chains[0]);
  return u;
}

TEST(Machinery, PowerIsSharedOutAmongArmsAndCartsWithJobs) {
  Unit u = casemate();
  u.vehicle.arms[0].class_ = ArmClass::medium;  // 5000 W
  u.automation.arms[1].part.broken = true;      // the rammer has no job
  u.automation.carts[0].at = 0.5;               // the empty cart runs back to the lift (2000 W)
  u.mount_power_used = 1000.0;
  const double angle = u.automation.arms[0].angle;
  u.run_machinery(4500.0);  // 3500 W left: a share of one half
  const ArmState& lift = u.automation.arms[0];
  ASSERT_EQ(lift.phase, ArmPhase::swinging);
  EXPECT_NEAR(std::abs(mount::wrap(lift.angle - angle)), 0.5 * dt * 2.2, 1e-12);
  EXPECT_DOUBLE_EQ(u.automation.power_used, 3500.0);
  EXPECT_EQ(u.automation.arms[1].phase, ArmPhase::broken);
  // The cart's top speed is halved too.
  double fastest = 0.0;
  for (int i = 0; i < 40; ++i) {
    u.run_machinery(4500.0);
    fastest = geom::max_num(fastest, std::abs(u.automation.carts[0].speed));
  }
  EXPECT_DOUBLE_EQ(fastest, 0.75);
}

TEST(Machinery, WithoutPowerArmsStallAndCartsCoastToAStop) {
  Unit u = casemate();
  u.automation.arms[0].busy = 0.1;
  u.automation.carts[0].at = 0.5;
  u.automation.carts[0].speed = -0.5;
  u.mount_power_used = 9000.0;
  u.run_machinery(9000.0);
  EXPECT_EQ(u.automation.arms[0].phase, ArmPhase::stalled);
  EXPECT_EQ(u.automation.arms[0].busy, 0.1);
  EXPECT_EQ(u.automation.arms[0].serving, std::optional<std::uint64_t>{0});
  EXPECT_EQ(u.arm_status(0)->text, "no power");
  EXPECT_DOUBLE_EQ(u.automation.carts[0].speed, -0.5 + 2.0 * dt);  // α = 300 / 150
  EXPECT_DOUBLE_EQ(u.automation.power_used, 0.0);
}

TEST(Machinery, ALoadedArmSwingsSlowerAndPutsDownInItsTime) {
  // A light arm of reach 1 m: 2.5 rad/s empty; with 15 kg, 2.5 / 1.5.
  Unit u = casemate();
  LoaderArm& rammer = u.vehicle.arms[1];
  rammer.reach = 1.0;
  ArmState& arm = u.automation.arms[1];
  const double mass = u.round_mass(0, 0);
  ASSERT_GT(mass, 0.0);
  arm.holding = Load{0, 0, 0, 1};
  const auto touch = u.vehicle.arm_touch(1, Spot::breech(0), u.mount_angles());
  ASSERT_TRUE(touch);
  arm.angle = mount::wrap(touch->bearing - 0.5);
  u.automation.arms[0].part.broken = true;
  u.automation.carts[0].part.broken = true;
  u.gun_service[0].breech = Breech{Breech::Empty{}};
  u.reload[0] = 0.0;
  const double before = arm.angle;
  u.run_machinery(1e6);
  const double rate = 2.5 / (1.0 + 0.5 * mass / 15.0);
  EXPECT_NEAR(mount::wrap(arm.angle - before), rate * dt, 1e-12);
  // Once there, the put-down takes 0.4 s × (1 + m / 15) of full-power time.
  int steps = 0;
  while (arm.phase != ArmPhase::putting && steps < 600) {
    u.run_machinery(1e6);
    ++steps;
  }
  ASSERT_EQ(arm.phase, ArmPhase::putting);
  EXPECT_EQ(u.arm_status(1)->text, "putting down with 75 mm AP for the 75 mm gun of 'main gun'");
  const double need = 0.4 * (1.0 + mass / 15.0);
  int putting = 1;
  while (arm.holding && putting < 600) {
    u.run_machinery(1e6);
    ++putting;
  }
  // The step that reached the breech counted the time it had left.
  EXPECT_GE(putting * dt, need);
  EXPECT_LT(putting * dt, need + 2.0 * dt);
  EXPECT_FALSE(arm.holding);
  EXPECT_EQ(arm.phase, ArmPhase::idle);
  EXPECT_EQ(u.gun_service[0].breech, (Breech{Breech::Round{0, 0}}));
  EXPECT_EQ(u.gun_service[0].ram, 0.0);
  EXPECT_EQ(arm.busy, 0.0);
}

// The boom walls of the unit's vehicle replaced by these (hull frame).
void walls_of(Unit& u, std::vector<WallSegment> walls) {
  auto cache = std::make_shared<OnceCache<std::vector<std::vector<WallSegment>>>>();
  cache->get([&] { return std::vector<std::vector<WallSegment>>{std::move(walls)}; });
  u.vehicle.boom_walls_cache = cache;
}

TEST(Machinery, AFullCircleArmBlockedTheShortWaySwingsTheLongWay) {
  // The lift turns from 0 towards its rack at -π/2; a wall by its pedestal
  // at -π/4 blocks that way round.
  Unit open = casemate();
  walls_of(open, {});
  open.run_machinery(1e6);
  EXPECT_LT(open.automation.arms[0].angle, 0.0);  // unblocked, the short way
  for (const double arc : {automation::full_circle, 3.3}) {
    Unit u = casemate();
    const Vec2 pos = u.vehicle.arms[0].pos;
    const Vec2 d{std::sqrt(0.5), -std::sqrt(0.5)};
    walls_of(u, {{pos + d * 0.03, pos + d * 0.1}});
    u.vehicle.arms[0].arc = arc;
    ASSERT_EQ(u.automation.arms[0].angle, 0.0);
    u.run_machinery(1e6);
    const ArmState& lift = u.automation.arms[0];
    if (arc == automation::full_circle) {
      EXPECT_EQ(lift.phase, ArmPhase::swinging);
      EXPECT_GT(lift.angle, 0.0);  // the long way, counter-clockwise
    } else {
      EXPECT_EQ(lift.phase, ArmPhase::waiting);
      EXPECT_EQ(lift.angle, 0.0);
    }
  }
  // The boom sweeps the pedestal's radius (0.12 m for a light arm), even
  // when the hand was drawn in nearer than that before the swing.
  Unit near = casemate();
  const Vec2 pos = near.vehicle.arms[0].pos;
  const Vec2 d{std::sqrt(0.5), -std::sqrt(0.5)};
  walls_of(near, {{pos + d * 0.08, pos + d * 0.1}});
  near.vehicle.arms[0].arc = 3.3;
  near.automation.arms[0].hand = 0.05;
  near.run_machinery(1e6);
  EXPECT_EQ(near.automation.arms[0].phase, ArmPhase::waiting);
}

TEST(Machinery, ABreechTakesARoundOnlyWhenEmptyAndReloaded) {
  Unit u = casemate();
  u.gun_service[0].breech = Breech{Breech::Empty{}};
  u.reload[0] = 0.0;
  EXPECT_TRUE(u.accepts(Spot::breech(0), 0, 1));
  EXPECT_FALSE(u.accepts(Spot::breech(0), 1, 1));  // another gun's round
  u.reload[0] = 0.01;
  EXPECT_FALSE(u.accepts(Spot::breech(0), 0, 1));
  u.reload[0] = 0.0;
  u.gun_service[0].breech = Breech{Breech::Round{0, 0}};
  EXPECT_FALSE(u.accepts(Spot::breech(0), 0, 1));
  u.gun_service[0].breech = Breech{Breech::Empty{}};
  u.guns[0].broken = true;
  EXPECT_FALSE(u.accepts(Spot::breech(0), 0, 1));
  EXPECT_FALSE(u.accepts(Spot::rack(0), 0, 1));  // nothing is ever put back into a rack
}

TEST(Machinery, ACartStopTakesALoadOnlyWhenTheCartWaitsThereEmpty) {
  Unit u = casemate();
  CartState& cart = u.automation.carts[0];
  const auto job = u.cart_job(0);
  ASSERT_TRUE(job);
  const auto [gun, from, to] = *job;
  const Spot stop = Spot::stop(0, from);
  cart.at = u.vehicle.rails[0].stop_distances[from];
  EXPECT_TRUE(u.accepts(stop, gun, 0));
  cart.speed = 1e-12;
  EXPECT_FALSE(u.accepts(stop, gun, 0));
  cart.speed = 0.0;
  cart.at += 2e-6;
  EXPECT_FALSE(u.accepts(stop, gun, 0));
  cart.at -= 2e-6;
  cart.load = Load{gun, 0, 0, 1};
  EXPECT_FALSE(u.accepts(stop, gun, 0));
  cart.load.reset();
  EXPECT_FALSE(u.accepts(Spot::stop(0, to), gun, 0));  // not where its job starts
}

TEST(Machinery, AnArmHandsOverOnlyToAnArmThatServesTheGunAndMeetsIt) {
  Unit u = casemate();
  // The lift next to the rammer, handing to it directly.
  u.vehicle.arms[0].pos = {0.7, -0.65};
  Chain chain{0, 0, {}};
  chain.links.push_back(Link{Link::Arm{0, Spot::rack(0), Spot::arm(1)}});
  chain.links.push_back(Link{Link::Arm{1, Spot::arm(0), Spot::breech(0)}});
  u.automation.chains[0] = chain;
  u.automation.arms[0].holding = Load{0, 0, 0, 1};
  const auto beta = u.vehicle.arm_touch(1, Spot::arm(0), u.mount_angles());
  ASSERT_TRUE(beta);
  ArmState& receiver = u.automation.arms[1];
  // Only a boom swung to meet the giver's hand takes the round.
  for (const auto& [off, takes] : std::vector<std::pair<double, bool>>{
           {0.0, true}, {0.9e-4, true}, {-0.9e-4, true}, {1.1e-4, false}, {0.3, false}, {-2.0, false}}) {
    receiver.angle = beta->bearing + off;
    EXPECT_EQ(u.accepts(Spot::arm(1), 0, 0), takes) << off;
  }
  receiver.angle = beta->bearing;
  EXPECT_FALSE(u.accepts(Spot::arm(1), 1, 0));  // a round of a gun it does not serve
  EXPECT_FALSE(u.accepts(Spot::arm(1), 0, 2));  // from an arm it does not take from
  receiver.part.broken = true;                  // a broken arm has no job
  EXPECT_FALSE(u.accepts(Spot::arm(1), 0, 0));
  receiver.part.broken = false;
  receiver.holding = Load{0, 0, 0, 1};
  EXPECT_FALSE(u.accepts(Spot::arm(1), 0, 0));  // its hand is full
  EXPECT_FALSE(u.accepts(Spot::arm(2), 0, 0));  // no such arm
  receiver.holding.reset();
  // The receiver's own job takes from the rack: it is not waiting for the lift.
  chain.links[1] = Link{Link::Arm{1, Spot::rack(0), Spot::breech(0)}};
  u.automation.chains[0] = chain;
  EXPECT_FALSE(u.accepts(Spot::arm(1), 0, 0));

  // In the step the giver waits, holding the round, until the receiver has
  // swung round to it; then it puts the round down into the receiver's hand.
  chain.links[1] = Link{Link::Arm{1, Spot::arm(0), Spot::breech(0)}};
  u.automation.chains[0] = chain;
  receiver.angle = mount::wrap(beta->bearing + 1.0);
  u.automation.arms[0].angle = u.vehicle.arm_touch(0, Spot::arm(1), u.mount_angles())->bearing;
  u.automation.carts[0].part.broken = true;
  u.run_machinery(1e6);
  EXPECT_EQ(u.automation.arms[0].phase, ArmPhase::waiting);
  EXPECT_EQ(receiver.phase, ArmPhase::swinging);
  int steps = 0;
  while (u.automation.arms[0].holding && steps < 600) {
    u.run_machinery(1e6);
    ++steps;
    if (u.automation.arms[0].phase == ArmPhase::putting) {
      EXPECT_LE(std::abs(mount::wrap(receiver.angle - beta->bearing)), 1e-4);
    }
  }
  EXPECT_FALSE(u.automation.arms[0].holding);
  EXPECT_EQ(receiver.holding, (std::optional<Load>{Load{0, 0, 0, 1}}));
}

// A door whose shut leaf lies across the lift's boom on its way down to the rack.
Unit doored_casemate() {
  Unit u = casemate();
  CompiledDoor door;
  door.name = "rack door";
  door.pos = u.vehicle.arms[0].pos + Vec2{0.0, -0.2};
  door.dir = {1.0, 0.0};
  door.width = 0.2;
  door.thickness = 0.05;
  door.quad = CompiledDoor::leaf_quad(door.pos, door.dir, door.width, door.thickness);
  u.vehicle.doors.push_back(door);
  u.doors.push_back(DoorState{});
  return u;
}

TEST(Machinery, AnArmKeepsTheDoorsAcrossItsBoomOpenWhileItWorks) {
  // Turning from 0 to the rack below it, the lift asks for the shut door and waits.
  Unit u = doored_casemate();
  const auto touch = u.vehicle.arm_touch(0, Spot::rack(0), u.mount_angles());
  ASSERT_TRUE(touch);
  ASSERT_EQ(u.vehicle.doors_across(u.vehicle.arms[0].pos,
                                   u.vehicle.arms[0].pos + Vec2::from_angle(touch->bearing) * touch->distance),
            (std::vector<std::size_t>{0}));
  u.run_machinery(1e6);
  EXPECT_EQ(u.automation.arms[0].phase, ArmPhase::waiting);
  EXPECT_EQ(u.automation.arms[0].angle, 0.0);
  EXPECT_EQ(u.doors[0].wanted, (std::vector<DoorUser>{DoorUser{DoorUser::Arm{0}}}));
  // Once the door is fully open it swings.
  u.doors[0].open = 0.999999999;
  u.run_machinery(1e6);
  EXPECT_EQ(u.automation.arms[0].phase, ArmPhase::swinging);

  // Already pointing at the rack, it does not pick up through the shut door:
  // it asks for it and waits, and picks up once the door is open, asking
  // for it still while its hand works there.
  Unit still = doored_casemate();
  ArmState& lift = still.automation.arms[0];
  lift.angle = touch->bearing;
  lift.hand = touch->distance;
  still.run_machinery(1e6);
  EXPECT_EQ(lift.phase, ArmPhase::waiting);
  EXPECT_EQ(lift.busy, 0.0);
  EXPECT_EQ(still.doors[0].wanted, (std::vector<DoorUser>{DoorUser{DoorUser::Arm{0}}}));
  still.doors[0].open = 0.999999999;
  still.doors[0].wanted.clear();
  still.run_machinery(1e6);
  EXPECT_EQ(lift.phase, ArmPhase::picking);
  EXPECT_GT(lift.busy, 0.0);
  EXPECT_EQ(still.doors[0].wanted, (std::vector<DoorUser>{DoorUser{DoorUser::Arm{0}}}));
}

TEST(Machinery, CartsAccelerateBrakeAndHaltOnTheStop) {
  // A 300 kg load: α = 1 m/s², top speed 1.5 √0.5.
  double at = 0.0, speed = 0.0, fastest = 0.0, slowest_moving = 1.0;
  int steps = 0;
  while (steps < 2000) {
    std::tie(at, speed) = automation::cart_motion(at, speed, 3.0, 300.0, 1.0, 4.0);
    ++steps;
    fastest = geom::max_num(fastest, speed);
    if (speed > 0.0) slowest_moving = geom::min_num(slowest_moving, speed);
    if (speed == 0.0) break;
  }
  EXPECT_EQ(at, 3.0);
  EXPECT_NEAR(fastest, 1.5 * std::sqrt(0.5), 1e-12);
  EXPECT_GE(slowest_moving, 1.0 * dt - 1e-12);  // the first step's speed, before the 0.05 m/s floor applies
  // A cart that stands at its target stays there; one clamped at the rail's end stops there.
  EXPECT_EQ(automation::cart_motion(3.0, 0.0, 3.0 + 5e-7, 300.0, 1.0, 4.0), (std::pair{3.0 + 5e-7, 0.0}));
  EXPECT_EQ(automation::cart_motion(3.999, 1.0, 10.0, 150.0, 1.0, 4.0).first, 4.0);
}

TEST(Machinery, ACartHaltsShortOfAShutDoorway) {
  const std::vector<RailDoor> doorways = {{0, 2.0, 2.4}};
  const std::vector<double> shut = {0.5};
  const std::vector<double> open = {0.999999999};
  // Far ahead: the door is not asked for yet, but the cart heads for the
  // point 0.005 m short of the stretch widened by 0.15 m.
  auto plan = automation::plan_doorways(0.0, 3.0, 1.0, doorways, shut);
  EXPECT_DOUBLE_EQ(plan.target, 2.0 - 0.15 - 0.005);
  EXPECT_TRUE(plan.asked.empty());
  // Within a metre of the widened stretch it asks.
  plan = automation::plan_doorways(0.9, 3.0, 1.0, doorways, shut);
  EXPECT_EQ(plan.asked, (std::vector<std::size_t>{0}));
  EXPECT_DOUBLE_EQ(plan.target, 1.845);
  // Without power it asks for nothing; coming the other way it halts past the far side.
  EXPECT_TRUE(automation::plan_doorways(0.9, 3.0, 0.0, doorways, shut).asked.empty());
  EXPECT_DOUBLE_EQ(automation::plan_doorways(3.5, 0.0, 1.0, doorways, shut).target, 2.4 + 0.15 + 0.005);
  // A door fully open lets it through; a target short of the doorway is kept.
  EXPECT_DOUBLE_EQ(automation::plan_doorways(0.9, 3.0, 1.0, doorways, open).target, 3.0);
  EXPECT_DOUBLE_EQ(automation::plan_doorways(0.0, 1.7, 1.0, doorways, shut).target, 1.7);
  // Standing on the halt point it stays there, asking while it waits.
  plan = automation::plan_doorways(1.845, 3.0, 1.0, doorways, shut);
  EXPECT_DOUBLE_EQ(plan.target, 1.845);
  EXPECT_EQ(plan.asked.size(), 1u);
  // On either end of the widened stretch the cart is in it, and asks.
  EXPECT_EQ(automation::plan_doorways(2.55, 3.0, 1.0, doorways, open).asked, (std::vector<std::size_t>{0}));
  EXPECT_EQ(automation::plan_doorways(1.85, 0.0, 1.0, doorways, open).asked, (std::vector<std::size_t>{0}));
  // A door without a state counts as shut.
  EXPECT_DOUBLE_EQ(automation::plan_doorways(0.9, 3.0, 1.0, doorways, {}).target, 1.845);
}

TEST(Machinery, StatusSentencesFollowThePhase) {
  Unit u = casemate();
  ArmState& arm = u.automation.arms[0];
  const std::string gun = u.vehicle.gun_name(0);
  const std::string round = u.vehicle.racks[0].rounds[0].first.name;
  arm.serving = 0;
  const auto text = [&](ArmPhase p) {
    arm.phase = p;
    return u.arm_status(0)->text;
  };
  arm.holding = Load{0, 0, 0, 1};
  EXPECT_EQ(text(ArmPhase::putting), "putting down with " + round + " for the " + gun);
  arm.holding->count = 3;
  EXPECT_EQ(text(ArmPhase::putting), "putting down with 3 x " + round + " for the " + gun);
  EXPECT_EQ(text(ArmPhase::swinging), "swinging with 3 x " + round + " for the " + gun);
  EXPECT_EQ(text(ArmPhase::stalled), "no power");
  EXPECT_EQ(text(ArmPhase::broken), "broken");
  arm.holding = Load{0, 9, 0, 1};  // a rack line the vehicle has not
  EXPECT_EQ(text(ArmPhase::waiting), "waiting with  for the " + gun);
  arm.holding.reset();
  EXPECT_EQ(text(ArmPhase::waiting), "waiting for the " + gun);
  EXPECT_EQ(text(ArmPhase::picking), "picking up a round for the " + gun);
  arm.serving.reset();
  EXPECT_EQ(text(ArmPhase::idle), "idle");
  EXPECT_FALSE(u.arm_status(2));
  EXPECT_EQ(u.arm_statuses().size(), 2u);

  const Vec2 hand = u.arm_status(0)->hand;
  EXPECT_NEAR(geom::length(hand - u.vehicle.arms[0].pos), arm.hand, 1e-12);
  CartState& cart = u.automation.carts[0];
  const Rail& rail = u.vehicle.rails[0].rail;
  cart.at = -0.5;
  EXPECT_EQ(u.cart_status(0)->point, rail.points.front());
  cart.at = 99.0;
  EXPECT_EQ(u.cart_status(0)->point, rail.points.back());
  EXPECT_EQ(u.cart_status(0)->rail, "feed rail");
  EXPECT_FALSE(u.cart_status(1));
}

}  // namespace
}  // namespace sim
