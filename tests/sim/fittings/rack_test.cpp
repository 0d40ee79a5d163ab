/*
 * Checks ammunition racks from shape to contents: how many rounds fit, the outline, the JSON form,
 * finding a round's design by name, and compiling it for the guns on board. The later cases build
 * on the earlier steps, since compiling a load looks up designs, picks a gun for the muzzle
 * velocity and respects the capacity. Small helpers supply guns that differ only in calibre and
 * breech, and one stock round.
 */
#include "sim/fittings/rack.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "sim/core/json.hpp"
#include "sim/core/angles.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {

// The largest 32-bit unsigned value, where counts are held instead of wrapping round to 0.
constexpr std::uint32_t most = 4294967295u;

Gun gun(double caliber, double breech) { return Gun{caliber, 3.0, breech, 0.3, Feed{}}; }

// The lookup result is used without a check, so the name has to be that of a stock round.
ShellDesign ap75() { return *shell_model::stock_round("75 mm AP"); }

// Each round takes 1.3 times its width, and layers share a height of 0.8 m. In the first case a
// round needs 0.13 m, so 0.8 / 0.13 gives 6 layers. Lying across, 7 fit along the 1 m side in one
// row, which makes 42; lying along, 2 by 3 gives only 6 a layer. An autoloader holds half, rounded
// down (3 becomes 1), but keeps at least one where any fit.
TEST(RackCapacity, RoundsLieFlatInLayersOfTheBestDirection) {
  struct Case {
    double l, w, rl, rw;
    std::uint32_t hand, autoloader;
    const char* why;
  } cases[] = {
      {1.0, 0.5, 0.5, 0.1, 42, 21, "6 layers of 7 lying across; along only 6 fit"},
      {0.7, 0.7, 0.6, 0.5, 1, 1, "one layer as 0.8 / 0.65 is below 2; an autoloader keeps the one"},
      {0.6, 0.3, 0.55, 0.2, 3, 1, "3 layers of 1"},
      {1.0, 0.5, 1.2, 0.1, 0, 0, "longer than both sides"},
      {1.0, 0.5, 0.0, 0.1, 0, 0, "no length"},
      {1.0, 0.5, 0.5, 0.0, 0, 0, "no width"},
      {1.0, 0.5, nan, 0.1, 0, 0, "a length that is not a number counts as 0"},
      {nan, 0.5, 0.5, 0.1, 0, 0, "nor is a rack that is not a number"},
      {-1.0, 0.5, 0.5, 0.1, 0, 0, "negative rack"},
      {1e12, 1e12, 0.01, 0.01, most, most / 2, "held at the largest count"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AmmoRack::capacity_as(c.l, c.w, c.rl, c.rw, false), c.hand) << c.why;
    EXPECT_EQ(AmmoRack::capacity_as(c.l, c.w, c.rl, c.rw, true), c.autoloader) << c.why;
  }
}

TEST(RackOutline, CornersTurnWithTheRack) {
  AmmoRack r{"r", {1.0, 2.0}, 0.0, std::nullopt, 1.0, 0.5, {}};
  const auto c = r.outline();
  EXPECT_EQ(c[0], (Vec2{0.5, 1.75}));
  EXPECT_EQ(c[1], (Vec2{1.5, 1.75}));
  EXPECT_EQ(c[2], (Vec2{1.5, 2.25}));
  EXPECT_EQ(c[3], (Vec2{0.5, 2.25}));
  r.angle = sim::half_pi;
  const auto t = r.outline();
  // Corner 0 is (-0.5, -0.25) from the centre; a quarter turn makes that (0.25, -0.5), added to
  // (1, 2).
  EXPECT_NEAR(t[0].x, 1.25, 1e-12);
  EXPECT_NEAR(t[0].y, 1.5, 1e-12);
}

TEST(RackJson, WrittenInKeyOrderWithoutAnAbsentMount) {
  AmmoRack r{"front", {0.5, -0.25}, 0.0, std::nullopt, 1.0, 0.5, {{"75 mm AP", 20}}};
  EXPECT_EQ(json::to_string(r),
            R"({"name":"front","pos":{"x":0.5,"y":-0.25},"angle":0.0,"length":1.0,"width":0.5,)"
            R"("load":[{"shell":"75 mm AP","count":20}]})");
  r.mount = 1;
  // An empty load is still written as an empty list, unlike an absent mount.
  r.load.clear();
  EXPECT_EQ(json::to_string(r),
            R"({"name":"front","pos":{"x":0.5,"y":-0.25},"angle":0.0,"mount":1,"length":1.0,"width":0.5,"load":[]})");
  EXPECT_EQ(json::from_str<AmmoRack>(json::to_string(r)), r);
}

TEST(RackJson, ReadingDefaultsAndRefusals) {
  // Angle, mount and load may be missing, a null mount means none, and the unknown key x is
  // ignored.
  auto plain = json::from_str<AmmoRack>(R"({"length":1,"width":0.5,"pos":{"x":0,"y":0},"name":"a","mount":null,"x":3})");
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_EQ(plain->angle, 0.0);
  EXPECT_FALSE(plain->mount);
  EXPECT_TRUE(plain->load.empty());

  // In array form the values follow the order name, position, angle, mount, length, width, load,
  // and the load may be left off the end.
  auto arr = json::from_str<AmmoRack>(R"(["a",{"x":0,"y":0},0.5,2,1.0,0.5])");
  ASSERT_TRUE(arr) << arr.error();
  EXPECT_EQ(arr->mount, std::optional<std::size_t>(2));
  EXPECT_TRUE(arr->load.empty());
  auto line = json::from_str<RackLoad>(R"(["75 mm HE",3])");
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, (RackLoad{"75 mm HE", 3}));

  // The short array holds two values yet is reported as length 4: angle and mount can be absent,
  // so the first value truly missed is the length, at index 4.
  const std::pair<const char*, const char*> refused[] = {
      {R"({"pos":{"x":0,"y":0},"length":1,"width":1})", "missing field `name`"},
      {R"({"name":"a","name":"b","pos":{"x":0,"y":0},"length":1,"width":1})", "duplicate field `name`"},
      {R"({"name":"a","pos":{"x":0,"y":0},"length":1,"width":1,"mount":-1})", "invalid value: integer `-1`"},
      {R"({"name":"a","pos":{"x":0,"y":0},"length":1,"width":1,"mount":1.5})", "invalid type: floating point `1.5`"},
      {R"({"shell":"a","count":4294967296})", "invalid value: integer `4294967296`"},
      {R"({"shell":"a"})", "missing field `count`"},
      {R"(["a",{"x":0,"y":0}])", "invalid length 4, expected struct AmmoRack with 7 elements"},
      {R"(3)", "expected struct AmmoRack"},
  };
  for (const auto& [text, sentence] : refused) {
    // The sample's text decides which type reads it: those that mention a shell are load lines,
    // the rest are racks.
    const std::string t = text;
    const std::string err = t.find("shell") != std::string::npos ? json::from_str<RackLoad>(t).error()
                                                                 : json::from_str<AmmoRack>(t).error();
    EXPECT_NE(err.find(sentence), std::string::npos) << text << " gave " << err;
  }
}

TEST(RackRounds, OwnDesignsHideStockRoundsOnlyByTheirExactName) {
  ShellDesign mine = ap75();
  mine.caliber = 0.0754;  // tell it apart from the stock one
  std::vector<ShellDesign> own{mine};
  ShellDesign custom = ap75();
  custom.name = "Custom";
  own.push_back(custom);

  // The vehicle's own design wins on an exact match. In any other case of letters the search goes
  // on to the stock rounds, so Custom, which has no stock twin, is not found as custom.
  EXPECT_EQ(rack::resolve_design(own, "75 mm AP")->caliber, 0.0754);
  EXPECT_EQ(rack::resolve_design(own, "75 MM ap")->caliber, 0.075);  // the stock round, any case
  EXPECT_TRUE(rack::resolve_design(own, "Custom"));
  EXPECT_FALSE(rack::resolve_design(own, "custom"));
  EXPECT_FALSE(rack::resolve_design(own, "nothing"));
  EXPECT_FALSE(rack::resolve_shell(own, {}, "nothing"));
}

TEST(RackRounds, CompiledAtTheFirstGunThatTakesIt) {
  ShellDesign d = ap75();
  d.caliber = 0.0754;
  // The round is 75.4 mm: this gun is 0.4 mm off and takes it, while the next is 0.9 mm off and
  // does not, so the velocity falls back to a standard gun of the round's own calibre.
  const Gun near = gun(0.075, 0.45);
  const Gun far = gun(0.0745, 0.45);
  EXPECT_EQ(rack::compile_round(d, std::vector{near}).muzzle_velocity, d.velocity(near));
  const double standard = d.velocity(Gun::standard(0.0754));
  EXPECT_EQ(rack::compile_round(d, std::vector{far}).muzzle_velocity, standard);
  EXPECT_EQ(rack::compile_round(d, {}).muzzle_velocity, standard);
  // The two velocities must differ, or the checks above could not tell which gun was used.
  EXPECT_NE(d.velocity(near), standard);

  // Same calibre twice; only the second chamber holds the 4.5 calibre case.
  const Gun short_chamber = gun(0.075, 0.3);
  // The case is 4.5 times 0.075, or about 0.34 m long, which fits this breech but not the 0.3 m
  // one before it.
  const Gun long_chamber = gun(0.075, 0.6);
  const ShellDesign ap = ap75();
  EXPECT_EQ(rack::compile_round(ap, std::vector{short_chamber, long_chamber}).muzzle_velocity,
            ap.velocity(long_chamber));
  EXPECT_EQ(rack::resolve_shell({}, std::vector{long_chamber}, "75 mm ap")->muzzle_velocity, ap.velocity(long_chamber));
}

TEST(RackLoadReplace, MergesDropsAndHolds) {
  std::vector<AmmoRack> racks(1);
  // Lines with the same name are summed into the first of them, and a line with no rounds is
  // dropped.
  EXPECT_TRUE(rack::set_rack_load(racks, 0, {{"A", 3}, {"B", 0}, {"A", 2}}));
  EXPECT_EQ(racks[0].load, (std::vector<RackLoad>{{"A", 5}}));
  // The new load replaces the old one, and a sum past the largest count stays at it.
  EXPECT_TRUE(rack::set_rack_load(racks, 0, {{"A", most}, {"C", 1}, {"A", 1}}));
  EXPECT_EQ(racks[0].load, (std::vector<RackLoad>{{"A", most}, {"C", 1}}));
  // There is no rack 1, so the call reports failure and changes nothing.
  EXPECT_FALSE(rack::set_rack_load(racks, 1, {{"A", 1}}));
  EXPECT_EQ(racks[0].load, (std::vector<RackLoad>{{"A", most}, {"C", 1}}));
}

TEST(RackLoadCompile, EntriesByCompiledNameInFirstSeenOrder) {
  AmmoRack r{"r", {}, 0.0, std::nullopt, 1.0, 0.6, {}};
  // Names that differ only in case lead to the same stock round: 4 + 2 gives 6 HE and 3 + 1 gives
  // 4 AP. The unknown name is skipped and the line with a count of 0 adds nothing.
  r.load = {{"75 mm HE", 4}, {"unknown", 5}, {"75 mm AP", 0}, {"75 mm ap", 3}, {"75 MM HE", 2}, {"75 mm AP", 1}};
  const std::vector<Gun> guns{gun(0.075, 0.45)};
  const auto rounds = rack::compile_load(r, {}, guns, false);
  ASSERT_EQ(rounds.size(), 2u);
  EXPECT_EQ(rounds[0].first.name, "75 mm HE");
  EXPECT_EQ(rounds[0].second, 6u);
  EXPECT_EQ(rounds[1].first.name, "75 mm AP");
  EXPECT_EQ(rounds[1].second, 4u);

  // A rack too small for the round holds none of it.
  AmmoRack tiny = r;
  tiny.length = 0.1;
  tiny.width = 0.1;
  EXPECT_TRUE(rack::compile_load(tiny, {}, guns, false).empty());

  // An own design that breaks a rule is not loaded.
  ShellDesign broken = ap75();
  broken.name = "bad";
  broken.caliber = -1.0;
  AmmoRack own = r;
  own.load = {{"bad", 2}};
  EXPECT_TRUE(rack::compile_load(own, std::vector{broken}, guns, false).empty());

  // The ten rounds fit the rack, so the fill stays below the tolerance.
  const double fill = rack::load_fill(1.0, 0.6, rounds, false);
  EXPECT_GT(fill, 0.0);
  EXPECT_LT(fill, rack::fill_tolerance);
}

TEST(RackShapeTest, FiniteAndAtLeastFiveCentimetres) {
  // A side of exactly 0.05 m passes, and a position or angle that is not a number fails whatever
  // the size.
  EXPECT_TRUE(rack::passes_shape_test({0, 0}, 0, 0.05, 0.05));
  EXPECT_FALSE(rack::passes_shape_test({0, 0}, 0, 0.04, 1.0));
  EXPECT_FALSE(rack::passes_shape_test({nan, 0}, 0, 1.0, 1.0));
  EXPECT_FALSE(rack::passes_shape_test({0, 0}, nan, 1.0, 1.0));
}

}  // namespace
}  // namespace sim
