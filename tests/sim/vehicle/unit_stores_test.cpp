/*
 * Derives a unit's starting stores from its vehicle and checks the JSON form they are kept in. A
 * vehicle with no tanks or racks gives empty stores without limits, while a fitted one gives lists
 * that run parallel to its tanks, racks and bins. Stores written out and read back must compare
 * equal.
 */
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/shell/shell.hpp"
#include "sim/vehicle/unit_stores.hpp"

#include <gtest/gtest.h>

#include "sim/core/json.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {
namespace {

TEST(UnitStoresFresh, FromTheVehicle) {
  Vehicle empty;
  const UnitStores none = UnitStores::fresh(empty);
  EXPECT_FALSE(none.fuel_limited);
  EXPECT_FALSE(none.ammo_limited);
  EXPECT_TRUE(none.fuel.empty() && none.tanks.empty() && none.holes.empty());
  EXPECT_TRUE(none.racks.empty() && none.rounds.empty() && none.cooking.empty());

  Vehicle v;
  v.tanks = {FuelTank{"t", {}, 0.0, 1.0, 0.5}};
  CompiledRack rack;
  Shell a;
  a.name = "A";
  Shell b;
  b.name = "B";
  Shell c;
  c.name = "C";
  // B has no rounds but keeps its place, so the counts come out as {5, 0, 2} and their indices
  // match the rack's own list.
  rack.rounds = {{a, 5}, {b, 0}, {c, 2}};
  v.racks = {rack};
  // The bins differ two to one in size, 1.0 by 0.5 against 0.5 by 0.5, so the 450 of scrap is
  // shared as 300 and 150.
  v.scrap_bins = {ScrapBin{"b1", {}, 0.0, std::nullopt, 1.0, 0.5}, ScrapBin{"b2", {}, 0.0, std::nullopt, 0.5, 0.5}};
  v.scrap = 450.0;
  const UnitStores s = UnitStores::fresh(v);
  EXPECT_TRUE(s.fuel_limited);
  EXPECT_TRUE(s.ammo_limited);
  ASSERT_EQ(s.fuel.size(), 1u);
  EXPECT_DOUBLE_EQ(s.fuel[0], 380.0);
  EXPECT_EQ(s.holes, std::vector<double>{0.0});
  EXPECT_EQ(s.rounds, (std::vector<std::vector<std::uint32_t>>{{5, 0, 2}}));
  EXPECT_EQ(s.cooking, std::vector<double>{0.0});
  ASSERT_EQ(s.scrap.size(), 2u);
  EXPECT_DOUBLE_EQ(s.scrap[0], 300.0);
  EXPECT_DOUBLE_EQ(s.scrap[1], 150.0);
  EXPECT_EQ(s.scrap_bins.size(), 2u);
  EXPECT_FALSE(s.burnt_out || s.scrap_limited);
  EXPECT_EQ(json::from_str<UnitStores>(json::to_string(s)), s);
}

TEST(UnitStoresJson, OmissionsAndRefusals) {
  UnitStores s;
  const std::string text = json::to_string(s);
  // The three scrap keys are left out while they hold their defaults; once set below, they close
  // the object.
  EXPECT_EQ(text,
            R"({"fuel_limited":false,"ammo_limited":false,"fuel":[],"tanks":[],"holes":[],"racks":[],"rounds":[],)"
            R"("cooking":[],"fires":[],"cook_offs":[],"burn_rate":0.0,"leak_rate":0.0,"fire_rate":0.0,)"
            R"("fire_seconds":0.0,"burnt_out":false,"casualties":0})");
  EXPECT_EQ(json::from_str<UnitStores>(text), s);
  EXPECT_EQ(json::from_value<UnitStores>(json::to_value(s)), s);

  s.scrap_limited = true;
  s.scrap = {12.5};
  s.scrap_bins = {Component{0.5, true}};
  s.fires = {Fire{Store{Store::Rack{1}}, {0.5, 0.25}, 0.3, 2.0, true}};
  s.cook_offs = {CookOff{0, {1, 2}, 0.5, 3.0, {"75 mm HE", "75 mm HE"}, 0.25}};
  const std::string full = json::to_string(s);
  EXPECT_NE(full.find(R"("fires":[{"source":{"Rack":1},"pos":{"x":0.5,"y":0.25},"strength":0.3,"age":2.0,"fought":true}])"),
            std::string::npos);
  EXPECT_NE(full.find(R"("scrap_limited":true,"scrap":[12.5],"scrap_bins":[{"health":0.5,"broken":true}]})"),
            std::string::npos);
  EXPECT_EQ(json::from_str<UnitStores>(full), s);

  // Cuts the text before its last key and closes the brace again, so casualties is the one field
  // missing.
  const std::string no_casualties = text.substr(0, text.find(",\"casualties\"")) + "}";
  EXPECT_NE(json::from_str<UnitStores>(no_casualties).error().find("missing field `casualties`"), std::string::npos);
  // An array gives the values in key order. These sixteen end with casualties, and the scrap
  // fields after it may be absent; the fifteen further down stop before casualties and are
  // refused.
  auto arr = json::from_str<UnitStores>(R"([true,false,[1.5],[{"health":1,"broken":false}],[0],[],[],[],[],[],0,0,0,0,false,3])");
  ASSERT_TRUE(arr) << arr.error();
  EXPECT_EQ(arr->casualties, 3u);
  EXPECT_TRUE(arr->scrap.empty());
  EXPECT_FALSE(json::from_str<UnitStores>(R"([true,false,[1.5],[],[0],[],[],[],[],[],0,0,0,0,false])"));
  EXPECT_FALSE(json::from_str<Store>(R"({"Hull":1})"));
  EXPECT_FALSE(json::from_str<Store>(R"("Tank")"));
  EXPECT_EQ(json::from_str<Store>(R"({"Tank":3})"), (Store{Store::Tank{3}}));
}

}  // namespace
}  // namespace sim
