/*
 * Checks the capacities and empty masses of tanks and bins, how scrap is shared among bins, their
 * JSON form, and which stores get placed. The expected values pin the rules: both capacities grow
 * with the length times width, and a negative or NaN size gives 0 rather than an error. Tanks and
 * bins share most of their JSON fields, but only a bin has a mount.
 */
#include "sim/fittings/stores.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "sim/core/json.hpp"
#include "sim/fittings/rack.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {

ScrapBin bin(double length, double width) { return ScrapBin{"b", {}, 0.0, std::nullopt, length, width}; }

TEST(StoreCapacity, TankLitresAndBinKilograms) {
  EXPECT_DOUBLE_EQ((FuelTank{"t", {}, 0.0, 1.0, 0.5}).fuel_capacity(), 380.0);
  EXPECT_DOUBLE_EQ(bin(1.0, 0.5).scrap_capacity(), 600.0);
  // 1.0 by 0.5 m holds 380 litres, or 760 per square metre; a negative length must not turn into a
  // negative volume.
  EXPECT_EQ((FuelTank{"t", {}, 0.0, -1.0, 0.5}).fuel_capacity(), 0.0);
  EXPECT_EQ(bin(nan, 0.5).scrap_capacity(), 0.0);
  EXPECT_DOUBLE_EQ((FuelTank{"t", {}, 0.0, 1.0, 0.5}).empty_mass(), 15.0 + 0.12 * 380.0);
  EXPECT_DOUBLE_EQ(bin(1.0, 0.5).empty_mass(), 25.0);
  EXPECT_DOUBLE_EQ(stores::empty_rack_mass(1.0, 0.5), 25.0);
}

TEST(StoreScrap, SpreadToTheSameFractionOfEveryBin) {
  // Capacity is 900 kg in all, so 450 kg fills each bin to half: 300 and 150. 1200 kg stops at
  // full bins, and infinity counts as no scrap instead of filling them.
  const std::vector<ScrapBin> bins{bin(1.0, 0.5), bin(0.5, 0.5)};  // 600 and 300 kg
  struct Case {
    double scrap;
    double first, second;
  } cases[] = {{450.0, 300.0, 150.0}, {1200.0, 600.0, 300.0}, {-5.0, 0.0, 0.0}, {nan, 0.0, 0.0},
               {std::numeric_limits<double>::infinity(), 0.0, 0.0}};
  for (const Case& c : cases) {
    const auto held = stores::spread_scrap(bins, c.scrap);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_DOUBLE_EQ(held[0], c.first) << c.scrap;
    EXPECT_DOUBLE_EQ(held[1], c.second) << c.scrap;
  }
  EXPECT_TRUE(stores::spread_scrap({}, 100.0).empty());
  // A bin with no capacity still gets its entry, and 0 kg rather than the NaN of 0 / 0.
  EXPECT_EQ(stores::spread_scrap(std::vector{bin(0.0, 0.0)}, 100.0), std::vector<double>{0.0});
}

TEST(StoreJson, MountOnlyOnBinsAndOnlyWhenPresent) {
  const FuelTank t{"main", {1.0, 0.0}, 0.0, 1.0, 0.5};
  EXPECT_EQ(json::to_string(t), R"({"name":"main","pos":{"x":1.0,"y":0.0},"angle":0.0,"length":1.0,"width":0.5})");
  ScrapBin b = bin(1.0, 0.5);
  EXPECT_EQ(json::to_string(b), R"({"name":"b","pos":{"x":0.0,"y":0.0},"angle":0.0,"length":1.0,"width":0.5})");
  // Mount 0 is a real mount and must be written; only an empty optional leaves the field out.
  b.mount = 0;
  EXPECT_EQ(json::to_string(b),
            R"({"name":"b","pos":{"x":0.0,"y":0.0},"angle":0.0,"mount":0,"length":1.0,"width":0.5})");

  // A tank ignores the unknown mount field, and a missing angle reads as 0.
  auto tank = json::from_str<FuelTank>(R"({"name":"t","pos":{"x":0,"y":0},"mount":3,"length":1,"width":2})");
  ASSERT_TRUE(tank) << tank.error();
  EXPECT_EQ(tank->angle, 0.0);
  auto arr = json::from_str<ScrapBin>(R"(["b",{"x":0,"y":0},0,null,1,1])");
  ASSERT_TRUE(arr) << arr.error();
  EXPECT_FALSE(arr->mount);
  EXPECT_NE(json::from_str<FuelTank>(R"({"name":"t","pos":{"x":0,"y":0},"length":1})").error().find("missing field `width`"),
            std::string::npos);
  EXPECT_NE(json::from_str<ScrapBin>(R"(["b",{"x":0,"y":0},0,null,1])").error().find("struct ScrapBin with 6 elements"),
            std::string::npos);
}

TEST(StorePlacing, TanksThenRacksThenBinsThatPassTheShapeTest) {
  // t0 is too narrow at 0.04 and t1 has a NaN length, so only t2 passes, at a width of exactly
  // 0.05. Its subject is Tank{2}: the number is the place in the input list, not among the stores
  // that were kept.
  const std::vector<FuelTank> tanks{{"t0", {}, 0.0, 1.0, 0.04}, {"t1", {}, 0.0, nan, 1.0}, {"t2", {}, 0.0, 1.0, 0.05}};
  const std::vector<AmmoRack> racks{{"r", {1, 1}, 0.0, std::nullopt, 0.5, 0.5, {}}};
  const std::vector<ScrapBin> bins{bin(0.5, 0.5)};
  const auto placed = stores::compile_stores(tanks, racks, bins);
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0].subject, (Subject{Subject::Tank{2}}));
  EXPECT_EQ(placed[1].subject, (Subject{Subject::Rack{0}}));
  EXPECT_EQ(placed[1].outline, racks[0].outline());
  EXPECT_EQ(placed[2].subject, (Subject{Subject::ScrapBin{0}}));
}

}  // namespace
}  // namespace sim
