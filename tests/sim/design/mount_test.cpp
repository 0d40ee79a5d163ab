/*
 * Checks a gun's mass, its validity check, its JSON and text forms, and the loading time computed
 * from calibre and shell mass. The gun tests start from one 75 mm gun and vary its feed or single
 * fields, so a failure points at the field that was changed. Reading and validating are tested
 * apart: a gun can be read from JSON and still be refused by its check. Masses and most loading
 * times are compared bit for bit, so reordering the arithmetic behind them can fail a test.
 */
#include "sim/design/mount.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/core/json.hpp"
#include "tests/sim/numbers.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::mount_test {
namespace {

// The values stand in the order caliber, barrel_length, breech_length, recoil_length, feed, in
// metres. The JSON tests below spell out the same four lengths, so a change here must be made
// there too.
Gun gun_75(Feed feed = {}) { return Gun{0.075, 3.6, 0.45, 0.3, feed}; }

TEST(GunMass, TubeAndBlockInSteelPlusTheFeed) {
  // Tube 194.76421465654434 kg and block 107.29968749999998 kg, summed in that order.
  const std::pair<Feed, double> cases[] = {
      {Feed{}, 302.0639021565443},
      {Feed{Feed::Clip{5}}, 332.27029237219875},           // a tenth more
      {Feed{Feed::Autoloader{}}, 487.7862679113348},       // 35 % and 80 kg more
  };
  // EXPECT_EQ on doubles allows no rounding slack. The clip case is 302.0639 * 1.1 = 332.2703, the
  // autoloader case 302.0639 * 1.35 + 80 = 487.7863, so the 80 kg are added after the factor.
  for (const auto& [feed, mass] : cases) EXPECT_EQ(gun_75(feed).mass(), mass) << json::to_text(feed);

  // Recoil length must not enter the mass: 5.0 m instead of 0.3 m gives the identical number.
  Gun longer_recoil = gun_75();
  longer_recoil.recoil_length = 5.0;
  EXPECT_EQ(longer_recoil.mass(), gun_75().mass());
}

// Two cases break two fields at once and so fix the order of the checks: calibre before barrel,
// barrel before breech. Zero of either sign is refused for the calibre but accepted for the recoil
// length.
TEST(GunValidate, FirstFailingNumberIsReported) {
  // Each call changes a fresh copy, so no case sees another's change.
  const auto with = [](auto change) {
    Gun g = gun_75();
    change(g);
    return g;
  };
  const std::pair<Gun, std::string_view> cases[] = {
      {gun_75(), ""},
      {with([](Gun& g) { g.caliber = nan; g.barrel_length = -1; }), "calibre must be a positive number"},
      {with([](Gun& g) { g.caliber = 0.0; }), "calibre must be a positive number"},
      {with([](Gun& g) { g.caliber = -0.0; }), "calibre must be a positive number"},
      {with([](Gun& g) { g.caliber = std::numeric_limits<double>::denorm_min(); }), ""},
      {with([](Gun& g) { g.barrel_length = inf; g.breech_length = -1; }), "barrel length must be a positive number"},
      {with([](Gun& g) { g.breech_length = -0.1; }), "breech length must be a positive number"},
      {with([](Gun& g) { g.recoil_length = -0.0; }), ""},
      {with([](Gun& g) { g.recoil_length = 0.0; }), ""},
      {with([](Gun& g) { g.recoil_length = -1e-300; }), "recoil length cannot be negative"},
      {with([](Gun& g) { g.recoil_length = nan; }), "recoil length cannot be negative"},
      {with([](Gun& g) { g.recoil_length = inf; }), "recoil length cannot be negative"},
      {with([](Gun& g) { g.feed = Feed{Feed::Clip{1}}; }), "a clip holds between 2 and 60 rounds"},
      {with([](Gun& g) { g.feed = Feed{Feed::Clip{2}}; }), ""},
      {with([](Gun& g) { g.feed = Feed{Feed::Clip{60}}; }), ""},
      {with([](Gun& g) { g.feed = Feed{Feed::Clip{61}}; }), "a clip holds between 2 and 60 rounds"},
      {with([](Gun& g) { g.feed = Feed{Feed::Clip{0}}; }), "a clip holds between 2 and 60 rounds"},
      {with([](Gun& g) { g.feed = Feed{Feed::Autoloader{}}; }), ""},
  };
  for (const auto& [gun, sentence] : cases) {
    const auto r = gun.validate();
    // An accepted gun maps to the empty string, which is why valid cases carry "" as their
    // sentence.
    EXPECT_EQ(r ? std::string() : r.error(), sentence) << json::to_text(gun);
  }
}

TEST(GunStandard, HandFedWithLengthsInCalibres) {
  // The expected lengths are written as products because the comparison is exact: 6.0 * 0.1 is
  // 0.6000000000000001 in doubles, not 0.6.
  EXPECT_EQ(Gun::standard(0.1), (Gun{0.1, 48.0 * 0.1, 6.0 * 0.1, 4.5 * 0.1, Feed{}}));
}

TEST(GunJson, WrittenWithEveryKeyAndTheFeedTagged) {
  EXPECT_EQ(json::to_string(gun_75(Feed{Feed::Clip{5}})),
            R"({"caliber":0.075,"barrel_length":3.6,"breech_length":0.45,"recoil_length":0.3,)"
            R"("feed":{"type":"clip","rounds":5}})");
  EXPECT_EQ(json::to_string(Feed{}), R"({"type":"manual"})");
  EXPECT_EQ(json::to_string(Feed{Feed::Autoloader{}}), R"({"type":"autoloader"})");
  EXPECT_EQ(json::to_text(gun_75()),
            "Gun { caliber: 0.075, barrel_length: 3.6, breech_length: 0.45, recoil_length: 0.3, feed: manual }");
  // One gun for each kind of feed goes through text and through the value tree; exact equality
  // also requires that the doubles are written with enough digits to come back unchanged.
  for (const Gun& g : {gun_75(), gun_75(Feed{Feed::Clip{7}}), gun_75(Feed{Feed::Autoloader{}})}) {
    EXPECT_EQ(json::from_str<Gun>(json::to_string(g)).value(), g);
    EXPECT_EQ(json::from_value<Gun>(json::to_value(g)).value(), g);
  }
}

TEST(GunJson, ReadingFormsAndRefusals) {
  // Held without braces so that gun_text can append members; what is appended has to bring its own
  // leading comma.
  constexpr std::string_view lengths = R"("caliber":0.075,"barrel_length":3.6,"breech_length":0.45,"recoil_length":0.3)";
  const auto gun_text = [&](std::string_view feed) {
    return "{" + std::string(lengths) + std::string(feed) + "}";
  };
  // No feed is a hand-fed gun; keys the reader does not know are skipped.
  EXPECT_EQ(json::from_str<Gun>(gun_text(R"(,"look":{"x":[1]})")).value(), gun_75());
  // The array form fills the fields in order, and the feed may be missing at its end.
  EXPECT_EQ(json::from_str<Gun>("[0.075, 3.6, 0.45, 0.3]").value(), gun_75());
  // A clip of 0 rounds is read; only the gun's check refuses it.
  EXPECT_EQ(json::from_str<Gun>(gun_text(R"(,"feed":{"rounds":0,"type":"clip"})")).value(),
            gun_75(Feed{Feed::Clip{0}}));
  EXPECT_EQ(json::from_str<Gun>(gun_text(R"(,"feed":{"type":"autoloader","rounds":3})")).value(),
            gun_75(Feed{Feed::Autoloader{}}));

  // Only the feed may be left out; a missing recoil_length is an error. 4294967296 is 2^32, one
  // more than a u32 holds, and 5.0 is refused for being written as a float although it is whole.
  const std::pair<std::string, std::string_view> refused[] = {
      {gun_text(R"(,"feed":{"type":"clip"})"), "missing field `rounds`"},
      {gun_text(R"(,"feed":{"type":"belt"})"),
       "unknown variant `belt`, expected one of `manual`, `clip`, `autoloader`"},
      {gun_text(R"(,"feed":{"type":"clip","rounds":4294967296})"), "invalid value: integer `4294967296`, expected u32"},
      {gun_text(R"(,"feed":{"type":"clip","rounds":5.0})"), "invalid type: floating point `5.0`, expected u32"},
      {gun_text(R"(,"feed":"manual")"), "invalid type: string \"manual\", expected internally tagged enum Feed"},
      {R"({"caliber":0.075,"barrel_length":3.6,"breech_length":0.45})", "missing field `recoil_length`"},
      {gun_text(R"(,"caliber":0.1)"), "duplicate field `caliber`"},
      {R"({"caliber":null,"barrel_length":3.6,"breech_length":0.45,"recoil_length":0.3})",
       "invalid type: null, expected f64"},
  };
  for (const auto& [text, sentence] : refused) {
    const auto r = json::from_str<Gun>(text);
    // Stops the whole test at a text that was wrongly read, since error() is only meaningful after
    // a failure.
    ASSERT_FALSE(r) << text;
    EXPECT_TRUE(r.error().starts_with(sentence)) << r.error();
  }
}

TEST(LoadingTime, RuleOfThumb) {
  // Up to 100 kg the base time is multiplied by q^2 + 1 with q = mass / 100: 5 kg gives 0.05^2 + 1
  // = 1.0025, hence 0.10025 from the base of 0.1.
  const struct {
    double caliber, mass, seconds;
    const char* why;
  } cases[] = {
      {0.075, 6.8, 5.911210437412773, "a field gun round"},
      {0.15, 45.0, 12.404469586851073, "a heavy round"},
      {0.1, 100.0, 22.554804791094465, "at 100 kg the weight factor is still q^2 + 1 = 2"},
      {0.0, 0.0, 0.1, "nothing to load still takes the base time"},
      {-1.0, 5.0, 0.10025, "a negative calibre counts as 0; 5 kg still weighs"},
      {0.1, -5.0, 0.1, "a negative mass counts as 0"},
      {nan, 5.0, 0.10025, "a NaN calibre counts as 0"},
      {0.1, nan, 0.1, "a NaN mass counts as 0"},
      {0.02, 0.05, 0.100000025, "a small round: base 0.1 times a weight factor just above 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(mount::loading_time(c.caliber, c.mass), c.seconds) << c.why;
}

TEST(LoadingTime, BaseJumpsAtBothThresholdsAndHeavyRoundsSlowLogarithmically) {
  // s = (d m / 16000)^(1/4); with d = 1 m, m = 16000 s^4 puts s where wanted.
  const auto at = [](double s) { return mount::loading_time(1.0, 16000.0 * s * s * s * s); };
  // The masses stay at about 0.1 kg or less here, so the weight factor is 1 to within about 1e-6
  // and the base shows alone. Each pair straddles a threshold: 0.1 jumps to 0.3 at s = 0.02, and
  // 3.3 to 4.25 at s = 0.05.
  EXPECT_NEAR(at(0.0199999), 0.1, 1e-6);
  EXPECT_NEAR(at(0.0200001), 0.3, 1e-4);
  EXPECT_NEAR(at(0.0499999), 3.3, 1e-4);
  EXPECT_NEAR(at(0.0500001), 4.25, 1e-4);
  // Just above 100 kg the logarithmic factor takes over, also about 2.
  const double d = 0.1;
  // The two weight factors must meet without a jump: ln(1.00000001) is nearly 0, so 0.25 ln(q) + 2
  // starts where q^2 + 1 ends.
  EXPECT_NEAR(mount::loading_time(d, 100.000001) / mount::loading_time(d, 100.0), 1.0, 1e-6);
  // 200 kg of a tiny calibre keeps the base at 0.1: the factor is 0.25 ln 2 + 2.
  EXPECT_NEAR(mount::loading_time(1e-9, 200.0), 0.1 * (0.25 * std::log(2.0) + 2.0), 1e-15);
}

}  // namespace
}  // namespace sim::mount_test
