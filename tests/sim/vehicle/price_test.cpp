/*
 * Checks prices from the bottom up: the texts that show credits, budgets and masses, then the cost
 * of a single round, then the itemised price of a vehicle. Vehicles are built by hand with few
 * parts, so that an item can be found by its position in the breakdown. A rack's ammunition is
 * priced through the same round_price() that the round tests check on its own. Many prices are
 * compared for exact equality, so the expected sums repeat the order of the arithmetic and not
 * just its value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include <numbers>

#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/vehicle/price.hpp"

namespace sim {
namespace {

using cost::Group;

TEST(PriceTexts, Thousands) {
  // Halves round away from zero, as 999.5 and -1234.5 show. A small negative that rounds to
  // nothing loses its sign, NaN reads as 0, and values beyond the 64-bit range are held at its
  // ends.
  const std::vector<std::pair<double, std::string>> cases = {
      {1234567.4, "1,234,567"}, {999.5, "1,000"}, {-1234.5, "-1,235"}, {-0.4, "0"}, {12.0, "12"},
      {999.0, "999"},           {1000.0, "1,000"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {1e300, "9,223,372,036,854,775,807"},  // held at the largest 64-bit integer
      {-1e300, "-9,223,372,036,854,775,808"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(cost::thousands(x), text) << x;
}

TEST(PriceTexts, BudgetsAndMasses) {
  // No budget at all means unlimited, while a budget of 0 is a real limit. Only some amounts carry
  // a class name; 35,000 is shown bare.
  EXPECT_EQ(cost::budget_text(std::nullopt), "unlimited");
  EXPECT_EQ(cost::budget_text(40000u), "Medium (40,000 cr)");
  EXPECT_EQ(cost::budget_text(20000u), "Light (20,000 cr)");
  EXPECT_EQ(cost::budget_text(35000u), "35,000 cr");
  EXPECT_EQ(cost::budget_text(0u), "0 cr");
  // The number of decimals is chosen before rounding. 9.96 is below ten and gets one decimal,
  // giving "10.0 kg", while 10.0 itself gets none.
  EXPECT_EQ(cost::kg_text(9.96), "10.0 kg");
  EXPECT_EQ(cost::kg_text(0.35), "0.3 kg");  // stored just below 0.35
  EXPECT_EQ(cost::kg_text(10.0), "10 kg");
  EXPECT_EQ(cost::kg_text(1234.56), "1,235 kg");
  EXPECT_EQ(cost::kg_text(-5.0), "-5.0 kg");
  EXPECT_EQ(cost::kg_text(std::numeric_limits<double>::quiet_NaN()), "0 kg");
  // A material is looked up by its whole name without regard to case. Extra words or a leading
  // space miss the list, and a miss gives no price instead of a price of zero.
  EXPECT_EQ(cost::material_price("WOOD"), 0.2);
  EXPECT_EQ(cost::material_price("Hardened Steel"), 2.0);
  EXPECT_EQ(cost::material_price("empty"), std::nullopt);
  EXPECT_EQ(cost::material_price("steel plate"), std::nullopt);
  EXPECT_EQ(cost::material_price(" steel"), std::nullopt);
}

TEST(PriceTexts, NoPriceThatIsNotANumberPassesABudget) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(cost::within_budget(nan, 40000u));
  // Comparisons with NaN are false, so asking only whether the price exceeds the budget would let
  // it through. An unlimited budget still demands a finite price.
  EXPECT_FALSE(cost::within_budget(nan, std::nullopt));
  EXPECT_FALSE(cost::within_budget(inf, std::nullopt));
  // The budget is inclusive: a price equal to it passes.
  EXPECT_TRUE(cost::within_budget(40000.0, 40000u));
  EXPECT_FALSE(cost::within_budget(40000.5, 40000u));
  EXPECT_TRUE(cost::within_budget(1e9, std::nullopt));
}

TEST(RoundPrice, LinesOfAPlainShotAndOfFuses) {
  ShellDesign shot = *shell_model::stock_round("75 mm AP");
  // With an empty fuse and a plain nose, only the metal and the body are left to price.
  shot.fuse = Fuse{};
  shot.nose = Nose::Pointed;
  const cost::RoundPrice bare = cost::round_price(shot, false);
  ASSERT_EQ(bare.items.size(), 2u);
  EXPECT_EQ(bare.items[0].label.rfind("steel ", 0), 0u);
  EXPECT_EQ(bare.items[1].label, "body");
  EXPECT_EQ(bare.items[1].price, 0.1);
  // Pricing the full round adds two lines right after the metal, the propellant and its case.
  const cost::RoundPrice full = cost::round_price(shot, true);
  ASSERT_EQ(full.items.size(), 4u);
  EXPECT_EQ(full.items[1].label.rfind("gunpowder ", 0), 0u);
  EXPECT_EQ(full.items[2].label.rfind("brass case ", 0), 0u);
  // The total must equal the sum taken in list order to the last bit. Adding the same prices in
  // another order could round differently.
  double sum = 0.0;
  for (const auto& item : full.items) sum += item.price;
  EXPECT_EQ(full.total, sum);

  ShellDesign timed = shot;
  timed.fuse = Fuse{Fuse::Timed{1.0, true, 0.0}};
  EXPECT_EQ(cost::round_price(timed, false).items.back().label, "time fuse set by the gunner");
  EXPECT_EQ(cost::round_price(timed, false).items.back().price, 25.0);
}

TEST(RoundPrice, CarrierBatchesPriceTheirSubMunitions) {
  ShellDesign carrier = *shell_model::stock_round("75 mm AP-cluster");
  auto& body = std::get<Body::Carrier>(carrier.body.value);
  ASSERT_FALSE(body.batches.empty());
  body.batches.resize(1);
  // Mirroring doubles the batch, so a count of 4 makes the 8 pieces expected in the last line.
  body.batches[0].count = 4;
  body.batches[0].mirrored = true;
  const cost::RoundPrice p = cost::round_price(carrier, false);
  // A sub-munition is priced without propellant or case, and 0.2 is added for each piece.
  const double each = cost::round_price(body.batches[0].shell, false).total + 0.2;
  std::vector<std::string> labels;
  for (const auto& item : p.items) labels.push_back(item.label);
  ASSERT_GE(labels.size(), 3u);
  EXPECT_EQ(labels[labels.size() - 3], "carrier");
  EXPECT_EQ(labels[labels.size() - 2], "aimed batch");
  EXPECT_EQ(p.items.back().price, 8.0 * each);
  EXPECT_EQ(p.items.back().label.rfind("8 × ", 0), 0u);
}

// A vehicle whose hull is one 1 m² steel face.
Vehicle one_square_vehicle() {
  // Crew and scrap are set to zero so that neither adds to the price, and the hull's armour stays
  // the first item.
  Vehicle v;
  const std::vector<StructLine> lines = {{{0, 0}, {1, 0}, 0}, {{1, 0}, {1, 1}, 0}, {{1, 1}, {0, 1}, 0}, {{0, 1}, {0, 0}, 0}};
  const std::vector<PaintMark> paints = {{{0.5, 0.5}, MaterialId{1}}};
  v.hull = blueprint::compile_shape(lines, {}, paints, MaterialTable::standard().materials);
  v.crew = 0;
  v.scrap = 0.0;
  return v;
}

// The details read in the unit's own decimals, whatever the digits of the
// double worked out: 76.2 mm by 3.5 m is L/45.93..., 90.5 kW of an engine
// stays 90.5, and 0.3 x 0.7 x 0.76 m³ of fuel is 159.6 L.
TEST(VehiclePrice, DetailsInTheirUnitsDecimals) {
  Vehicle v = one_square_vehicle();
  CompiledMount mount;
  mount.name = "turret";
  // A mount names its guns by index into the vehicle's list. The gun may be pushed afterwards,
  // because nothing looks it up before price() runs.
  mount.guns = {0};
  v.mounts.push_back(mount);
  CompiledGun gun;
  gun.gun = Gun{0.0762, 3.5, 1.0, 0.3, Feed{}};
  v.guns.push_back(gun);
  sim::Engine engine;
  engine.name = "e";
  engine.power = 90500.0;
  v.engines.push_back(engine);
  v.tanks.push_back(FuelTank{"main", {}, 0.0, 0.3, 0.7});
  const cost::PriceBreakdown p = v.price();
  std::vector<std::string> details;
  for (const auto& item : p.items) details.push_back(item.detail);
  // Details are matched by their beginning, so what follows the figure under test does not matter.
  const auto has = [&](std::string_view start) {
    return std::ranges::any_of(details, [&](const std::string& d) { return d.starts_with(start); });
  };
  EXPECT_TRUE(has("76.2 mm L/45.9, ")) << ::testing::PrintToString(details);
  EXPECT_TRUE(has("90.5 kW")) << ::testing::PrintToString(details);
  EXPECT_TRUE(has("160 L, full")) << ::testing::PrintToString(details);
}

TEST(VehiclePrice, ArmourGunsTanksAndTheQuestionsAsked) {
  Vehicle empty;
  empty.crew = 0;
  empty.scrap = 0.0;
  const cost::PriceBreakdown nothing = empty.price();
  EXPECT_TRUE(nothing.items.empty());
  // The sum of no items is negative zero, which the text form must still show as "0" without a
  // sign.
  EXPECT_TRUE(std::signbit(nothing.total()));
  EXPECT_EQ(cost::thousands(nothing.total()), "0");

  Vehicle v = one_square_vehicle();
  CompiledMount mount;
  mount.name = "turret";
  mount.guns = {0};
  mount.power = 2000.0;
  v.mounts.push_back(mount);
  CompiledGun gun;
  gun.gun = Gun{0.075, 3.6, 1.0, 0.3, Feed{}};
  v.guns.push_back(gun);
  v.tanks.push_back(FuelTank{"main", {}, 0.0, 0.5, 0.4});
  const cost::PriceBreakdown p = v.price();

  ASSERT_EQ(p.items.size(), 4u);
  EXPECT_EQ(p.items[0].name, "hull armour: steel");
  // Steel costs 1 cr/kg, so the armour's price equals its mass.
  EXPECT_EQ(p.items[0].detail, "15,700 kg");
  EXPECT_EQ(p.items[0].price, 15700.0);
  EXPECT_EQ(p.items[0].part, std::nullopt);
  EXPECT_EQ(p.items[1].name, "75 mm gun of 'turret'");
  // The length is given in calibres: 3.6 / 0.075 = 48.
  EXPECT_EQ(p.items[1].detail, "75 mm L/48, 433 kg");
  EXPECT_EQ(p.items[2].name, "drive of 'turret'");
  EXPECT_EQ(p.items[2].detail, "2.0 kW");
  EXPECT_EQ(p.items[2].price, 600.0);
  EXPECT_EQ(p.items[3].detail, "152 L, full");  // 0.5 x 0.4 x 0.76 m³, whose double is 152.00000000000003
  EXPECT_EQ(p.items[3].part, Part{Part::Tank{0}});

  // The argument is an upper limit, so asking for six of four items gives four, dearest first. The
  // result points into p.items, so the breakdown must outlive it.
  const auto top = p.top(6);
  ASSERT_EQ(top.size(), 4u);
  EXPECT_EQ(top[0], &p.items[0]);
  const auto groups = p.by_group();
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].first, Group::Armour);
  EXPECT_EQ(cost::label(Group::FuelAndTanks), "fuel and tanks");
}

TEST(VehiclePrice, FeedsWheelsAndUnlistedMaterials) {
  Vehicle v = one_square_vehicle();
  v.hull.table.materials[1].name = "Steel";  // the list ignores letter case
  // This mount has no drive power and so adds no line, which puts the two guns at items 1 and 2.
  v.mounts.push_back(CompiledMount{});
  CompiledGun gun;
  gun.gun = Gun{0.075, 3.6, 1.0, 0.3, Feed{Feed::Clip{5}}};
  v.guns.push_back(gun);
  gun.gun.feed = Feed{Feed::Autoloader{}};
  v.guns.push_back(gun);
  Wheel w;
  w.diameter = 1.0;
  w.width = 0.3;
  w.driven = true;
  w.steered = true;
  v.wheels = {w, w};
  const cost::PriceBreakdown p = v.price();
  EXPECT_EQ(p.items[0].price, 15700.0);
  EXPECT_TRUE(p.notes.empty());
  // The mass is a solid block three calibres square plus a tube between the bore and 1.6 calibres:
  // about 238.4 + 194.8 = 433.2 kg, the 433 kg shown for the same gun in the test above.
  const double m = ((0.075 * 3.0) * (0.075 * 3.0) * 1.0 * 0.6 * 7850.0) +
                   (((0.075 * 1.6) * (0.075 * 1.6) - 0.075 * 0.075) * (std::numbers::pi / 4.0) * 3.6 * 7850.0);
  // The gun alone comes to about 433.2 x 8 + 200 = 3,666 cr. The clip adds 15 per cent, for about
  // 4,215, and the autoloader adds half plus 1,500, for about 6,998.
  const double b = m * 8.0 + 200.0;
  EXPECT_EQ(p.items[1].price, b + b * 0.15);
  EXPECT_NE(p.items[1].detail.find(", clips of 5"), std::string::npos);
  EXPECT_EQ(p.items[2].price, b + (b * 0.5 + 1500.0));
  EXPECT_NE(p.items[2].detail.find(", autoloader"), std::string::npos);
  // Two wheels, then the compressor once.
  std::size_t wheels = 0, compressors = 0;
  for (const auto& item : p.items) {
    if (item.part && std::holds_alternative<Part::Wheel>(item.part->value)) {
      ++wheels;
      // For a wheel both driven and steered this is 1.2 x 135 + 150 = 312 cr.
      EXPECT_EQ(item.price, 1.2 * ((0.3 * 1.0) * 450.0) + 150.0);
    }
    if (item.name == "tyre compressor") ++compressors;
  }
  EXPECT_EQ(wheels, 2u);
  EXPECT_EQ(compressors, 1u);

  // Renaming the material changes only its rate. The mass stays at 15,700 kg, so the price rises
  // to 78,500 cr and a note says why.
  v.hull.table.materials[1].name = "unobtainium";
  const cost::PriceBreakdown dear = v.price();
  EXPECT_EQ(dear.items[0].price, 15700.0 * 5.0);
  ASSERT_EQ(dear.notes.size(), 1u);
  EXPECT_EQ(dear.notes[0], "'unobtainium' is not on the price list: priced as the dearest material (5 cr/kg)");
}

TEST(VehiclePrice, RackEntriesFindTheirRoundsOnce) {
  Vehicle v;
  v.crew = 0;
  v.scrap = 0.0;
  CompiledRack rack;
  rack.rack.name = "r";
  rack.rack.length = 0.7;
  rack.rack.width = 0.6;
  // Four entries give two lines. Names match without regard to case, an unknown round and a count
  // of zero add nothing, and a round listed again gets a line of its own instead of being merged.
  rack.rack.load = {{"75 MM AP", 10}, {"nothing known", 5}, {"75 mm AP", 0}, {"75 mm AP", 2}};
  v.racks.push_back(rack);
  const cost::PriceBreakdown p = v.price();
  ASSERT_EQ(p.items.size(), 3u);
  EXPECT_EQ(p.items[0].name, "rack 'r'");
  EXPECT_EQ(p.items[0].detail, "0.70 × 0.60 m");
  // Rounds in a rack are priced complete, with propellant and case.
  const double each = cost::round_price(*shell_model::stock_round("75 mm AP"), true).total;
  // The line keeps the spelling of the rack's entry, not that of the stock round it matched.
  EXPECT_EQ(p.items[1].name, "r: 10 × 75 MM AP");
  EXPECT_EQ(p.items[1].price, 10.0 * each);
  EXPECT_EQ(p.items[2].price, 2.0 * each);
  EXPECT_EQ(p.items[1].group, Group::Ammunition);
}

}  // namespace
}  // namespace sim
