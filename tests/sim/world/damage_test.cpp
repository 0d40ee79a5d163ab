// Damage to parts: litres shot away, wound channels, tyres, scrap bins,
#include "sim/fittings/stores.hpp"
// tanks that catch fire, racks whose rounds are struck, and the order of
// the lines a shot writes.

#include <gtest/gtest.h>

#include <numbers>

#include "tests/sim/world/weapons_fixtures.hpp"

namespace sim {
namespace {

using test::crater;
using test::hole;

std::size_t part_index(const Vehicle& v, const Part& p) {
  for (std::size_t k = 0; k < v.parts.size(); ++k)
    if (v.parts[k] == p) return k;
  return v.parts.size();
}

TEST(Damage, SmallHolesDamageButFileNoWound) {
  test::Range r;
  const Part engine{Part::Engine{0}};
  const std::size_t k = part_index(r.unit().vehicle, engine);
  ShotResult shot;
  // 0.015 m wide and 0.113 m long is just under 2e-5 m³.
  shot.holes = {hole(r.body(engine), {0, 0}, {0.113, 0}, 0.015)};
  r.damage(shot);
  EXPECT_TRUE(r.unit().wounds[k].empty());
  EXPECT_LT(r.unit().engines[0].health, 1.0);
  shot.holes = {hole(r.body(engine), {0, 0}, {0.114, 0}, 0.015)};
  r.damage(shot);
  ASSERT_EQ(r.unit().wounds[k].size(), 1u);
  EXPECT_EQ(r.unit().wounds[k][0].radius, 0.0075);
  // A fragment's hole (not projectile 0) damages but files nothing.
  shot.holes = {hole(r.body(engine), {0, 0}, {0.3, 0}, 0.02, true, 5)};
  const double before = r.unit().engines[0].health;
  r.damage(shot);
  EXPECT_EQ(r.unit().wounds[k].size(), 1u);
  EXPECT_LT(r.unit().engines[0].health, before);
  // A hole that stops inside is pulled back by its radius.
  shot.holes = {hole(r.body(engine), {0, 0}, {0.2, 0}, 0.04, false)};
  r.damage(shot);
  ASSERT_EQ(r.unit().wounds[k].size(), 2u);
  EXPECT_NEAR(r.unit().wounds[k][1].b.x, 0.18, 1e-12);
}

TEST(Damage, PartDamageByKindAndTheSturdyUpgrade) {
  test::Range r;
  ShotResult shot;
  const double litres = 1000.0 * std::numbers::pi * 0.05 * 0.05 / 4.0 * 0.2;  // a 50 mm hole 0.2 m long
  shot.holes = {hole(r.body(Part{Part::Engine{0}}), {0, 0}, {0.2, 0}, 0.05),
                hole(r.body(Part{Part::Track{0}}), {0, 0}, {0.2, 0}, 0.05)};
  r.damage(shot);
  EXPECT_NEAR(r.unit().engines[0].health, 1.0 - 0.5 * litres, 1e-12);
  EXPECT_NEAR(r.unit().tracks[0].health, 1.0 - litres / 1.5, 1e-12);
  test::Range sturdy;
  sturdy.unit().upgrades.sturdy = 5;  // counts as 3
  sturdy.damage(shot);
  EXPECT_NEAR(sturdy.unit().engines[0].health, 1.0 - 0.5 * litres / 1.45, 1e-12);
}

TEST(Damage, WoundsAreKeptFortyEightToAPart) {
  test::Range r;
  const Part engine{Part::Engine{0}};
  const std::size_t k = part_index(r.unit().vehicle, engine);
  ShotResult shot;
  for (int i = 0; i < 48; ++i) shot.craters.push_back(crater(r.body(engine), {0.01 * i, 0}, 0.05 + 0.001 * i));
  r.damage(shot);
  ASSERT_EQ(r.unit().wounds[k].size(), 48u);
  shot.craters = {crater(r.body(engine), {1, 1}, 0.2)};
  r.damage(shot);
  ASSERT_EQ(r.unit().wounds[k].size(), 48u);
  // The smallest (the first) went; the new one is last.
  EXPECT_DOUBLE_EQ(r.unit().wounds[k].front().radius, 0.051);
  EXPECT_EQ(r.unit().wounds[k].back().radius, 0.2);
  EXPECT_EQ(r.unit().wound_litres[k].size(), 48u);
}

TEST(Damage, CratersSpareATankFromFireFourTimesInTen) {
  // Over many strikes (each in its own tick), a tank with fuel catches fire
  // from one crater with chance 0.6 and from two with 0.84.
  for (const auto& [craters, lit] : {std::pair{1, 0.6}, std::pair{2, 0.84}}) {
    test::Range r;
    ShotResult shot;
    for (int i = 0; i < craters; ++i) shot.craters.push_back(crater(r.body(Part{Part::Tank{0}}), {0, 0}, 0.01));
    int fires = 0;
    const int trials = 600;
    for (int t = 0; t < trials; ++t) {
      r.world.tick = static_cast<std::uint64_t>(t);
      r.unit().stores.fires.clear();
      r.damage(shot);
      fires += r.unit().stores.fires.empty() ? 0 : 1;
    }
    EXPECT_NEAR(fires / static_cast<double>(trials), lit, 0.06) << craters;
  }
}

TEST(Damage, ATankLitTwiceBurnsHarderWithoutANewLine) {
  test::Range r;
  const std::size_t tank = r.body(Part{Part::Tank{0}});
  ShotResult shot;
  shot.segments = {test::open_segment(1, ProjectileKind::Jet, {0, 0}, {1, 0}, 3000, 0.1)};
  for (int i = 0; i < 30; ++i) shot.holes.push_back(hole(tank, {0, 0}, {0.01, 0}, 0.001, true, 1));
  r.damage(shot);
  ASSERT_EQ(r.unit().stores.fires.size(), 1u);
  EXPECT_EQ(r.unit().stores.fires[0].strength, 0.3);
  EXPECT_EQ(r.world.log.back().text, "target: fuel tank 'fuel tank' is on fire");
  const std::size_t lines = r.world.log.size();
  r.damage(shot);
  EXPECT_EQ(r.unit().stores.fires[0].strength, 0.6);
  EXPECT_EQ(r.world.log.size(), lines);
  // The tank's holes never pass 0.02 m².
  EXPECT_LE(r.unit().stores.holes[0], 0.02);
  shot.holes = {hole(tank, {0, 0}, {0.01, 0}, 0.3)};
  r.damage(shot);
  EXPECT_EQ(r.unit().stores.holes[0], 0.02);
}

TEST(Damage, LinesComeBinsThenStoresThenPartsThenLosses) {
  test::Range r(test::doored_tank());
  ASSERT_EQ(r.unit().vehicle.doors.size(), 1u);
  r.unit().crew = 0;  // an unmanned hulk is out once its engine is gone
  ShotResult shot;
  shot.segments = {test::open_segment(1, ProjectileKind::Jet, {0, 0}, {1, 0}, 3000, 0.1)};
  shot.holes.push_back(hole(r.body(Part{Part::ScrapBin{0}}), {0, 0}, {0.3, 0}, 0.2));
  for (int i = 0; i < 30; ++i) shot.holes.push_back(hole(r.body(Part{Part::Tank{0}}), {0, 0}, {0.01, 0}, 0.001, true, 1));
  shot.holes.push_back(hole(r.body(Part{Part::Door{0}}), {0, 0}, {0.3, 0}, 0.2));
  shot.holes.push_back(hole(r.body(Part{Part::Engine{0}}), {0, 0}, {0.5, 0}, 0.2));
  ASSERT_FALSE(r.unit().is_knocked_out());
  r.damage(shot);
  const std::vector<std::string> lines = r.log_texts();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(lines[0].starts_with("target: scrap bin '")) << lines[0];
  EXPECT_NE(lines[0].find(" wrecked, "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" kg of scrap scattered"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "target: fuel tank 'fuel tank' is on fire");
  EXPECT_EQ(lines[2], "target: door 'rear door' jammed shut");
  EXPECT_EQ(lines[3], "target: engine 'petrol engine' destroyed");
  EXPECT_EQ(lines[4], "target is knocked out");
}

// A bin hit says what it scattered in whole kilograms; one that scatters
// less than reads as a kilogram writes nothing, unless it wrecked the bin.
// A crater of radius r shoots away 300 pi r^2 litres; the bin takes a
// quarter of that as damage (wrecked at 1) and loses half the damage's
// share of its scrap.
TEST(Damage, ABinHitSaysWhatItScattered) {
  struct Case {
    double scrap_kg, radius;
    const char* line;  // after "target: scrap bin '<name>' "; none for no line
    double left_kg;
  };
  const double share = 37.5 * std::numbers::pi * 0.01 * 0.01;  // r = 0.01: 1.18 % of the scrap
  const Case cases[] = {
      {0.0, 0.01, nullptr, 0.0},
      {10.0, 0.01, nullptr, 10.0 * (1.0 - share)},  // 0.12 kg scattered
      {100.0, 0.01, "hit, 1 kg of scrap scattered", 100.0 * (1.0 - share)},
      {0.0, 0.1, "wrecked", 0.0},  // 2.36 of damage wrecks it
      {100.0, 0.1, "wrecked, 100 kg of scrap scattered", 0.0},
  };
  for (const Case& c : cases) {
    test::Range r;
    r.unit().stores.scrap.at(0) = c.scrap_kg;
    ShotResult shot;
    shot.craters = {crater(r.body(Part{Part::ScrapBin{0}}), {0, 0}, c.radius)};
    r.damage(shot);
    EXPECT_NEAR(r.unit().stores.scrap[0], c.left_kg, 1e-9) << c.scrap_kg << " kg, r " << c.radius;
    if (!c.line) {
      EXPECT_TRUE(r.world.log.empty()) << r.world.log.front().text;
      continue;
    }
    ASSERT_EQ(r.world.log.size(), 1u);
    EXPECT_EQ(r.world.log[0].text,
              "target: scrap bin '" + r.unit().vehicle.scrap_bins[0].name + "' " + std::string(c.line));
  }
}

TEST(Damage, TyresArePuncturedAndOverloadedWheelsSufferMore) {
  test::Range r(test::armoured_car());
  const std::size_t wheel = r.body(Part{Part::Wheel{0}});
  ShotResult shot;
  shot.holes = {hole(wheel, {0, 0}, {0.02, 0}, 0.02)};  // a through hole: its area counts twice
  r.damage(shot);
  const WheelState& w = r.unit().wheels[0];
  EXPECT_EQ(w.punctures, 1u);
  EXPECT_DOUBLE_EQ(w.holes, 2.0 * std::numbers::pi * 0.02 * 0.02 / 4.0);
  ASSERT_FALSE(r.world.log.empty());
  const std::string label = r.unit().vehicle.wheel_labels[0];
  const std::string tyre = label.ends_with(" wheel") ? label.substr(0, label.size() - 6) : label;
  EXPECT_EQ(r.world.log.back().text, "target: " + tyre + " tyre punctured");
  const double lost = 1.0 - w.part.health;

  // The same hit on a soft tyre carrying more than it should.
  test::Range soft(test::armoured_car());
  soft.unit().wheels[0].pressure = 0.0;
  soft.damage(shot);
  EXPECT_GT(1.0 - soft.unit().wheels[0].part.health, lost);
}

TEST(Damage, RackStrikesReachRoundsAndGunsAreKnockedOut) {
  test::Range r;
  const std::uint32_t before = r.unit().stores.rounds[0][0];
  ShotResult shot;
  // A shell (projectile 0) through the 37 mm rack: penetrator strike of its rounds.
  shot.holes = {hole(r.body(Part{Part::Rack{0}}), {0, 0}, {0.3, 0}, 0.037)};
  r.damage(shot);
  EXPECT_LT(r.unit().stores.rounds[0][0], before);
  EXPECT_LT(r.unit().stores.racks[0].health, 1.0);

  test::Range g;
  shot.holes = {hole(g.body(Part{Part::Gun{0}}), {0, 0}, {1.0, 0}, 0.3)};
  g.damage(shot);
  EXPECT_TRUE(g.unit().guns[0].broken);
  const std::vector<std::string> lines = g.log_texts();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "target: 37 mm gun of 'turret' knocked out");

  // The turret's machine gun is named by its own calibre, as every other
  // reading names it: 7.92 mm, not a rounded 8.
  test::Range mg;
  shot.holes = {hole(mg.body(Part{Part::Gun{1}}), {0, 0}, {1.0, 0}, 0.3)};
  mg.damage(shot);
  ASSERT_TRUE(mg.unit().guns[1].broken);
  const std::vector<std::string> mg_lines = mg.log_texts();
  ASSERT_FALSE(mg_lines.empty());
  EXPECT_EQ(mg_lines[0], "target: 7.92 mm gun of 'turret' knocked out");
  EXPECT_EQ(mg_lines[0], "target: " + mg.unit().vehicle.gun_name(1) + " knocked out");
}

}  // namespace
}  // namespace sim
