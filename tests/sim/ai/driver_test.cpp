// The frame of the computer driver: preparation, the think schedule, the
// target and its sighting, the round change, knocked-out units and states
// that name units that are not there.

#include <gtest/gtest.h>

#include <numbers>

#include "sim/ai/driver.hpp"
#include "sim/ai/facing.hpp"
#include "sim/ai/matchup.hpp"
#include "sim/ai/gunnery.hpp"
#include "sim/ai/primitives.hpp"
#include "tests/sim/ai/ai_fixtures.hpp"

namespace sim {
namespace {

using test::light_tank;

// Radians in one degree, so that the traverse limits below can be written in degrees.
constexpr double deg = std::numbers::pi / 180.0;

// Eleven units on a field; the one asked about is a Hunter.
World crowd(std::size_t hunter, AiSkill skill) {
  // Every unit is on team 0, so no enemy can be targeted and only the schedule shows. Units stand
  // 10 m apart from x = -50 to x = 50, added in order so that a unit's index equals its k.
  World w = test::square();
  w.time = 5.0;
  for (std::size_t k = 0; k < 11; ++k) {
    const Pose at{{static_cast<double>(k) * 10.0 - 50.0, 60.0}, 0.0};
    if (k == hunter) w.add_unit(test::hunter("hunter", 0, skill, light_tank(), at));
    else w.add_unit(Unit("other", 0, Brain{Brain::Dummy{}}, light_tank(), at));
  }
  return w;
}

// The first think is put off by the unit's index modulo 5, in ticks of 1/60 s: unit 7 waits 7 % 5
// = 2 ticks, unit 10 waits none. The short progress check falls due 1 s after preparation and the
// long one 6 s after it, both measured from where the unit stands now.
TEST(Driver, PreparationStaggersTheFirstThinkOverFiveTicks) {
  World seven = crowd(7, AiSkill::Normal);
  ai::drive(seven, 7, AiSkill::Normal);
  const AiState& s = seven.units[7].ai;
  EXPECT_TRUE(s.prepared);
  EXPECT_EQ(s.next_think, 5.0 + 2.0 / 60.0);
  EXPECT_EQ(s.check_at, 6.0);
  EXPECT_EQ(s.long_check_at, 11.0);
  EXPECT_EQ(s.check_pos, seven.units[7].com());
  EXPECT_EQ(s.long_check_pos, seven.units[7].com());
  EXPECT_EQ(s.check_heading, 0.0);
  // Preparation also makes the gunner entries: the light tank gets one, for mount 0. Tests that
  // set prepared by hand skip this and start with no gunners.
  ASSERT_EQ(s.turrets.size(), 1u);
  EXPECT_EQ(s.turrets[0].mount, 0u);
  // Unit 10 thinks in the very call that prepares it.
  World ten = crowd(10, AiSkill::Normal);
  // A Normal unit's interval is 0.25 s, which is 15 ticks. The due time lies 1e-9 s under it, so a
  // clock sum that rounds slightly low still reaches it on the fifteenth step rather than the
  // sixteenth.
  ai::drive(ten, 10, AiSkill::Normal);
  EXPECT_EQ(ten.units[10].ai.next_think, 0.25 + 5.0 - 1e-9);
}

// Thinks are detected from outside: next_think changes when the unit thinks, and the gaps between
// those ticks must equal the skill's interval exactly. Unit 0 has no stagger, so its first
// recorded change is already a think.
TEST(Driver, ANormalUnitThinksEveryFifteenSteps) {
  for (const auto& [skill, steps] : {std::pair{AiSkill::Easy, 30}, {AiSkill::Normal, 15}, {AiSkill::Hard, 9}}) {
    World w = test::square();
    w.add_unit(test::hunter("hunter", 0, skill, light_tank(), Pose{}));
    std::vector<std::uint64_t> thinks;
    // A value next_think does not take here, so that the first think is recorded as a change too.
    double next = -1.0;
    for (int k = 0; k < 100; ++k) {
      w.step();
      if (w.units[0].ai.next_think != next) {
        // The step has already advanced the tick counter, so the think belongs to the tick before.
        thinks.push_back(w.tick - 1);
        next = w.units[0].ai.next_think;
      }
    }
    // Without this the loop below could pass with no gap to compare. Even Easy, at 30 steps,
    // thinks at steps 0, 30, 60 and 90 of the 100.
    ASSERT_GE(thinks.size(), 3u);
    for (std::size_t k = 1; k < thinks.size(); ++k) EXPECT_EQ(thinks[k] - thinks[k - 1], static_cast<std::uint64_t>(steps));
  }
}

// A burnt-out unit takes no decisions, yet a round change asked for earlier is still carried out,
// and the request is cleared whether or not the gun can meet it.
TEST(Driver, AKnockedOutUnitHasZeroControlsButItsRoundChangeIsMade) {
  World w = test::square();
  w.add_unit(test::hunter("hunter", 0, AiSkill::Normal, light_tank(), Pose{}));
  w.add_unit(Unit("enemy", 1, Brain{}, light_tank(), Pose{{50, 0}, 0.0}));
  Unit& u = w.units[0];
  u.stores.ammo_limited = false;
  // The sample carries one kind of round per gun: offer its main gun a second.
  std::size_t gun = 0;
  while (gun < u.vehicle.guns.size() && !u.vehicle.guns[gun].main) ++gun;
  ASSERT_LT(gun, u.vehicle.guns.size());
  ASSERT_TRUE(u.shells[gun]);
  // Copied before the push below, and alike but for the name, because a round change finds its
  // round by name.
  Shell second = *u.shells[gun];
  second.name = "second round";
  u.vehicle.guns[gun].rounds.push_back(second);
  const std::optional<std::string> other = second.name;
  ASSERT_EQ(u.shell_choices(gun).size(), 2u);
  // Every control starts non-zero, so the comparison with Controls{} proves that the call cleared
  // them.
  u.controls = Controls{1.0, 1.0, Vec2{1, 1}, true, true};
  u.stores.burnt_out = true;
  // Marked as prepared so that preparation does not pick rounds itself; the change of round can
  // then come only from want_shell.
  u.ai.prepared = true;
  u.ai.want_shell = std::pair<std::uint64_t, std::string>{gun, *other};
  ai::drive(w, 0, AiSkill::Normal);
  EXPECT_EQ(u.controls, Controls{});
  EXPECT_FALSE(u.ai.want_shell);
  EXPECT_EQ(u.shells[gun]->name, *other);
  // A name the gun no longer offers is dropped silently.
  u.ai.want_shell = std::pair<std::uint64_t, std::string>{gun, "no such round"};
  // The loaded round must survive an unknown name: the gun keeps what the previous call gave it.
  ai::drive(w, 0, AiSkill::Normal);
  EXPECT_FALSE(u.ai.want_shell);
  EXPECT_EQ(u.shells[gun]->name, *other);
}

// Each gun is judged on its own list of rounds, secondary guns included, so the expected name is
// worked out afresh for each from the ammunition the vehicle has for it.
TEST(Driver, PreparationPicksEachGunsPreferredRound) {
  World w = test::square();
  w.add_unit(test::hunter("hunter", 0, AiSkill::Easy, light_tank(), Pose{}));
  w.units[0].stores.ammo_limited = false;
  ai::drive(w, 0, AiSkill::Easy);
  const Unit& u = w.units[0];
  for (std::size_t g = 0; g < u.vehicle.guns.size(); ++g) {
    const auto preferred = ai::preferred_shell(world::ammunition_for(u.vehicle, u.vehicle.guns[g].gun));
    ASSERT_TRUE(preferred);
    EXPECT_EQ(u.shells[g]->name, preferred->name);
  }
}

// One think picks the nearer of two visible enemies, at 80 m rather than 120 m, notes when it was
// first seen and draws an aim error. Unit 0 has no stagger, so all this happens in the call that
// also prepares it.
TEST(Driver, TheTargetIsChosenAndSeenAtTheThink) {
  World w = test::square();
  w.add_unit(test::hunter("hunter", 0, AiSkill::Normal, light_tank(), Pose{}));
  w.add_unit(Unit("near", 1, Brain{}, light_tank(), Pose{{80, 0}, 0.0}));
  w.add_unit(Unit("far", 1, Brain{}, light_tank(), Pose{{120, 0}, 0.0}));
  w.time = 2.0;
  ai::drive(w, 0, AiSkill::Normal);
  const AiState& s = w.units[0].ai;
  EXPECT_EQ(s.target, std::optional<std::uint64_t>{1});
  EXPECT_TRUE(s.target_visible);
  EXPECT_EQ(s.seen_since, 2.0);
  EXPECT_EQ(s.draws, 1u) << "an aim error drawn for the new target";
  // The noise depends on the world's seed and not on a global generator, so the test can recompute
  // the offset and compare it exactly.
  EXPECT_EQ(s.aim_offset, ai::noise(w.seed, 0, 0) * ai::aim_error(AiSkill::Normal));
  EXPECT_TRUE(w.units[0].controls.aim);
  // Seen on at the next think: the sighting keeps its time.
  w.time = 2.5;
  // The next think was due just before 2.25, so this call does think again. Keeping the same
  // target must neither restart the sighting, which the reaction time is counted from, nor draw a
  // new aim error.
  ai::drive(w, 0, AiSkill::Normal);
  EXPECT_EQ(w.units[0].ai.seen_since, 2.0);
  EXPECT_EQ(w.units[0].ai.draws, 1u);
}

// The 72 bearings are 5 degrees apart. With 165 degrees of room on either side, the gun covers 33
// bearings each way and the one straight ahead, 67 in all, which is enough; with 160 degrees it
// covers 32 + 32 + 1 = 65, one too few. The last two cases allow the full circle and vary the
// calibre alone: 19 mm is too small, 19.5 mm is large enough.
TEST(Driver, AllRoundNeedsSixtySixOfSeventyTwoBearingsOfALargeGun) {
  const auto all_round = [](double room, double calibre) {
    Vehicle v = light_tank();
    v.mounts[0].traverse = Traverse{0.0, room, room, false, false};
    // Only the main guns of the turret are altered, so the calibre under test is the one that
    // decides.
    for (std::size_t g : v.mounts[0].guns)
      if (v.guns[g].main) v.guns[g].gun.caliber = calibre;
    World w = test::square();
    w.add_unit(test::hunter("hunter", 0, AiSkill::Normal, v, Pose{}));
    ai::drive(w, 0, AiSkill::Normal);
    return w.units[0].ai.all_round;
  };
  EXPECT_TRUE(all_round(165.0 * deg, 0.037));
  EXPECT_FALSE(all_round(160.0 * deg, 0.037));
  EXPECT_FALSE(all_round(std::numbers::pi, 0.019));
  EXPECT_TRUE(all_round(std::numbers::pi, 0.0195));
}

// The facing is optional: it is set only when one side is clearly better armoured. When set, it is
// one of sixteen directions 22.5 degrees apart, relative to the hull, in the half-open range from
// -pi to pi; a quarter turn to the right, for example, is k = -4.
TEST(Driver, ArmourFacingNamesTheOneSideThatStandsOut) {
  World w = test::square();
  w.add_unit(test::hunter("hunter", 0, AiSkill::Normal, light_tank(), Pose{}));
  Vehicle bare = light_tank();
  bare.hull = Hull{};
  w.add_unit(test::hunter("bare", 0, AiSkill::Normal, bare, Pose{{0, 20}, 0.0}));
  ai::drive(w, 0, AiSkill::Normal);
  ai::drive(w, 1, AiSkill::Normal);
  EXPECT_FALSE(w.units[1].ai.armour_facing) << "no armour anywhere: no side stands out";
  if (const auto& facing = w.units[0].ai.armour_facing) {
    EXPECT_GE(*facing, -std::numbers::pi);
    EXPECT_LT(*facing, std::numbers::pi);
    const double k = *facing / (std::numbers::pi / 8.0);
    EXPECT_EQ(k, std::round(k));
  }
}

// The target is a plain index, so a stored state can name a unit the world does not have. Both the
// driver and the gunner must check it before looking the unit up.
TEST(Driver, AStoredTargetThatNamesNoUnitIsNotEngaged) {
  World w = test::square();
  w.add_unit(test::hunter("hunter", 0, AiSkill::Hard, light_tank(), Pose{}));
  AiState& s = w.units[0].ai;
  s.prepared = true;
  // With the think this far off, nothing chooses a new target, so the act phase has to cope with
  // the stale one by itself.
  s.next_think = 1e9;
  s.target = 999;
  s.target_visible = true;
  s.blocked_since = 0.5;
  // Setting prepared skipped the making of gunners, so one is added by hand.
  s.turrets.push_back(TurretGunner{});
  s.turrets[0].target = 999;
  w.step();
  const Unit& u = w.units[0];
  EXPECT_FALSE(u.controls.aim);
  EXPECT_FALSE(u.controls.fire);
  EXPECT_FALSE(u.ai.blocked_since);
  EXPECT_FALSE(u.ai.turrets[0].target) << "the gunner drops it";
}

// A way point that is not a number must not reach the controls, where it would spread into the
// unit's motion. Thinking and both progress checks are put off, so the bad path is neither
// replaced nor cleared before it is driven.
TEST(Driver, ControlsStayFiniteWhateverTheState) {
  World w = test::square();
  w.add_unit(test::hunter("hunter", 0, AiSkill::Normal, test::armoured_car(), Pose{}));
  AiState& s = w.units[0].ai;
  s.prepared = true;
  s.next_think = 1e9;
  s.moving = true;
  s.path = {{std::numeric_limits<double>::quiet_NaN(), 0.0}};
  s.check_at = 1e9;
  s.long_check_at = 1e9;
  w.step();
  const Controls& c = w.units[0].controls;
  EXPECT_TRUE(std::isfinite(c.throttle));
  EXPECT_TRUE(std::isfinite(c.steer));
}

// A Hunter of that skill and mind facing a casemate 80 m off, thinking now.
World facing_a_casemate(AiSkill skill, Mind mind) {
  // The casemate is the hypotenuse of 70 m and 40 m away, about 80.6 m, and some 30 degrees off
  // the Hunter's bow, so the Hunter has a reason to turn. Unit 0 thinks in its first call, so the
  // mind must be set before that call.
  World w = test::square();
  w.add_unit(test::hunter("hunter", 0, skill, light_tank(), Pose{}));
  w.add_unit(Unit("casemate", 1, Brain{}, test::casemate(), Pose{{70, 40}, std::numbers::pi}));
  w.units[0].ai.mind = mind;
  w.time = 3.0;
  return w;
}

// The second number of Mind is a set of switches. From generation 1 on, a Normal unit spreads its
// aim points unless the switch of value 2 is set; it then falls back to weak spots unless the
// switch of value 1 is set too. So 2 gives weak spots and 3 = 1 + 2 gives no choice. Generation 0
// does not spread, so at Hard the value 1 alone already leaves nothing.
TEST(Driver, TheAimPointIsChosenAcrossTheTargetWhenLearningAndAtWeakSpotsOtherwise) {
  const auto aim_of = [](AiSkill skill, Mind mind) {
    World w = facing_a_casemate(skill, mind);
    ai::drive(w, 0, skill);
    return w.units[0].ai.aim;
  };
  // False for an empty choice as well as for a weak spot, which is why the weak-spot cases also
  // assert that a choice exists.
  const auto spread = [](const std::optional<AimChoice>& c) {
    return c && std::holds_alternative<aim_kind::Spread>(c->kind.value);
  };
  EXPECT_FALSE(aim_of(AiSkill::Easy, Mind{1, 0}));
  EXPECT_TRUE(spread(aim_of(AiSkill::Normal, Mind{1, 0})));
  EXPECT_TRUE(spread(aim_of(AiSkill::Normal, Mind{1, 1})) ) << "bit 1 alone leaves learning on";
  const auto weak = aim_of(AiSkill::Normal, Mind{1, 2});
  ASSERT_TRUE(weak);
  EXPECT_FALSE(spread(weak));
  EXPECT_FALSE(aim_of(AiSkill::Normal, Mind{1, 3}));
  ASSERT_TRUE(aim_of(AiSkill::Hard, Mind{0, 0}));
  EXPECT_FALSE(spread(aim_of(AiSkill::Hard, Mind{0, 0})));
  EXPECT_FALSE(aim_of(AiSkill::Hard, Mind{0, 1}));
}

// The time of the next look depends on the result: 2 s on when nothing better is found (3 + 2 =
// 5), 8 s on after a change (5 + 8 = 13). The switch of value 4 turns the looking off, and
// shell_at then stays at 0.
TEST(Driver, AHardUnitLooksForABetterRoundAtMostEveryTwoSeconds) {
  World w = facing_a_casemate(AiSkill::Hard, Mind{1, 0});
  ai::drive(w, 0, AiSkill::Hard);
  const AiState& s = w.units[0].ai;
  // The light tank's gun is offered one round only: no better one, checked again in 2 s.
  EXPECT_EQ(s.shell_at, 5.0);
  EXPECT_FALSE(s.want_shell);
  World normal = facing_a_casemate(AiSkill::Normal, Mind{1, 0});
  ai::drive(normal, 0, AiSkill::Normal);
  EXPECT_EQ(normal.units[0].ai.shell_at, 0.0) << "only Hard units look";
  World off = facing_a_casemate(AiSkill::Hard, Mind{1, 4});
  ai::drive(off, 0, AiSkill::Hard);
  EXPECT_EQ(off.units[0].ai.shell_at, 0.0);

  // Offered later a round that gets through the casemate's armour, it asks
  // for it at the next look, the round is changed at the end of the call,
  // and the next look is in 8 s.
  World better = facing_a_casemate(AiSkill::Hard, Mind{1, 0});
  Unit& u = better.units[0];
  u.stores.ammo_limited = false;
  ai::drive(better, 0, AiSkill::Hard);
  EXPECT_EQ(u.ai.shell_at, 5.0);
  const std::size_t gun = test::gun_of(u.vehicle, 0.037);
  Shell piercing = *u.shells[gun];
  piercing.name = "37 mm piercing";
  piercing.penetrator_quality *= 20.0;
  u.vehicle.guns[gun].rounds.push_back(piercing);
  // The unit does think at 4.0, its last think being a second old, but shell_at is still 5.0, so
  // the new round goes unnoticed.
  better.time = 4.0;
  ai::drive(better, 0, AiSkill::Hard);
  EXPECT_EQ(u.shells[gun]->name, "37 mm AP") << "not looked for again before 2 s";
  better.time = 5.0;
  ai::drive(better, 0, AiSkill::Hard);
  EXPECT_EQ(u.ai.shell_at, 13.0);
  // The request was made and met within the same call, so only the loaded round shows it.
  EXPECT_FALSE(u.ai.want_shell);
  EXPECT_EQ(u.shells[gun]->name, "37 mm piercing");
}

// A new target is measured in the think that chooses it, and the next measurement is due 2 s
// later, at 3 + 2 = 5. The stored distance must be the first value of the same calculation made
// directly on the units.
TEST(Driver, TheFightingDistanceIsMeasuredForANewTargetAtOnceThenEveryTwoSeconds) {
  World w = facing_a_casemate(AiSkill::Normal, Mind{1, 0});
  ai::drive(w, 0, AiSkill::Normal);
  const AiState& s = w.units[0].ai;
  EXPECT_EQ(s.fight_target, std::optional<std::uint64_t>{1});
  EXPECT_EQ(s.matchup_at, 5.0);
  const auto expected = matchup::fighting_distance(w.units, 0, 1, AiSkill::Normal);
  ASSERT_TRUE(expected);
  EXPECT_EQ(s.fight_at, expected->first);
  World first = facing_a_casemate(AiSkill::Normal, Mind{0, 0});
  ai::drive(first, 0, AiSkill::Normal);
  EXPECT_EQ(first.units[0].ai.matchup_at, 0.0) << "the first generation keeps the skill's distance";
}

TEST(Driver, AStandingUnitInFacingModeTurnsToTheFacingDecision) {
  World w = facing_a_casemate(AiSkill::Hard, Mind{1, 0});
  // Worked out before the drive, from the state the driver will see; the call itself changes the
  // unit's state.
  const auto decided = facing::decide(w, 0, AiSkill::Hard, 1, std::nullopt);
  ai::drive(w, 0, AiSkill::Hard);
  const AiState& s = w.units[0].ai;
  EXPECT_EQ(s.face_at, 3.5);
  ASSERT_TRUE(decided);
  // Turns of 0.06 rad (about 3.4 degrees) or less are not worth making and leave face empty. The
  // difference is wrapped, so headings on either side of pi count as close together.
  if (std::fabs(mount::wrap(decided->heading - w.units[0].pose.angle)) > 0.06) {
    EXPECT_EQ(s.face, decided->heading);
  } else {
    EXPECT_FALSE(s.face);
  }
  World easy = facing_a_casemate(AiSkill::Easy, Mind{1, 0});
  ai::drive(easy, 0, AiSkill::Easy);
  EXPECT_EQ(easy.units[0].ai.face_at, 0.0) << "Easy units never face";
}

}  // namespace
}  // namespace sim
