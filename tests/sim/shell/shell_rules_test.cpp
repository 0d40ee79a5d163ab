/*
 * Breaks the design rules for shells, mostly one at a time, and compares the reported rule, its
 * wording and its place. Fixtures start from a valid explosive shell, and carriers are built by
 * wrapping batches around further designs. A place is a path of batch indexes down to the shell
 * concerned, plus an optional batch index when the fault lies in a batch of that shell. The order
 * of problems is pinned too, because many tests compare whole lists of rules.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "sim/shell/shell_fix.hpp"
#include "tests/sim/numbers.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::shell_rules_test {
namespace {

// A valid 75 mm explosive shell: 4 calibres, a 10 mm wall, an impact fuse.
ShellDesign he(double charge = 4.0) {
  // The body is 4 * 75 = 300 mm long and the cavity 75 - 2 * 10 = 55 mm wide. No cavity length is
  // given; the longest that fits this body is 234 mm. The charge is counted in calibres, so 4.0
  // means 300 mm of gunpowder.
  return ShellDesign{"he", 0.075, 4.0, Nose::Pointed, 0.01, std::nullopt, Body{Body::Explosive{}},
                     Fuse{Fuse::Impact{}}, charge};
}

ShellDesign bomblet(std::string name = "bomblet") {
  // he(0.0) leaves out the gunpowder, which a carried shell may not have. At 20 mm the wall may be
  // 1 to 8 mm, and the 2 mm set below lies within that.
  ShellDesign b = he(0.0);
  b.name = std::move(name);
  b.caliber = 0.02;
  b.wall = 0.002;
  b.length_calibres = 3.0;
  return b;
}

ShellDesign carrier(std::vector<Batch> batches) {
  // The carrier keeps the 75 mm body, the impact fuse and the 4-calibre charge of he(), which are
  // valid, so a problem reported on it comes from what it carries.
  ShellDesign c = he();
  c.name = "carrier";
  Body::Carrier body;
  body.batches = std::move(batches);
  c.body = Body{std::move(body)};
  return c;
}

Batch batch(ShellDesign shell, std::uint32_t count = 2) {
  // Spread 60 degrees, direction 0 and a throw speed of 100 m/s are all inside their limits; tests
  // change single fields to leave them.
  return Batch{count, std::move(shell), 60.0, 0.0, false, false, 100.0};
}

std::vector<Rule> rules_of(const std::vector<Problem>& ps) {
  // Keeps the order of discovery and any repeats, so a comparison also pins which rule is judged
  // first.
  std::vector<Rule> out;
  for (const auto& p : ps) out.push_back(p.rule);
  return out;
}

// With an empty list of guns the chamber is not judged, which leaves the rules of the design
// itself.
std::vector<Problem> problems(const ShellDesign& d) { return d.find_all({}); }

TEST(ShellRules, OneSentencePerBrokenRule) {
  // Starts from a fresh he() for each case, so changes do not add up from one case to the next.
  const auto with = [](auto change) {
    ShellDesign d = he();
    change(d);
    return d;
  };
  // The thinnest wall is the larger of 5 % of the calibre and 1 mm: 60 mm gives 3.0 mm, while 10
  // mm gives 0.5 mm and is raised to 1.0 mm. The cavity cut to 10 mm holds pi / 4 * 5.5 * 5.5 * 1
  // = 23.8 cm³, enough for the 21 cm³ of an impact fuse but not for a proximity fuse.
  const struct {
    ShellDesign design;
    Rule rule;
    std::string_view text;
  } cases[] = {
      {with([](ShellDesign& d) { d.length_calibres = 1.0; }), Rule::LengthOutOfRange,
       "a pointed shell is 2 to 5 calibres long (this one is 1.00)"},
      {with([](ShellDesign& d) { d.length_calibres = nan; }), Rule::LengthOutOfRange,
       "a pointed shell is 2 to 5 calibres long (this one is NaN)"},
      {with([](ShellDesign& d) { d.nose = Nose::Capped; d.length_calibres = 5.1; }), Rule::LengthOutOfRange,
       "a capped shell is 2 to 5 calibres long (this one is 5.10)"},
      {with([](ShellDesign& d) { d.caliber = 0.06; d.wall = 0.002; }), Rule::WallTooThin,
       "the wall must be at least 3.0 mm (5 % of the calibre, and 1 mm)"},
      {with([](ShellDesign& d) { d.caliber = 0.01; d.wall = 0.0008; d.length_calibres = 5.0; }), Rule::WallTooThin,
       "the wall must be at least 1.0 mm (5 % of the calibre, and 1 mm)"},
      {with([](ShellDesign& d) { d.wall = 0.031; }), Rule::WallTooThick, "the wall can be at most 30.0 mm (40 % of the calibre)"},
      {with([](ShellDesign& d) { d.cavity_length = 0.5; }), Rule::BadCavity,
       "the cavity can be at most 234 mm long in this body (it is 500 mm)"},
      {with([](ShellDesign& d) { d.cavity_length = 0.01; d.fuse = Fuse{Fuse::Proximity{3, 20, false}}; }),
       Rule::FuseTooBig, "the cavity holds 24 cm³; a proximity fuse needs 127 cm³"},
      {with([](ShellDesign& d) { d.body = Body{}; d.fuse = Fuse{Fuse::Proximity{3, 20, false}}; }), Rule::NoRoomForFuse,
       "a solid shot has no room for a proximity fuse: make it explosive"},
      {with([](ShellDesign& d) { d.cavity_length = 0.0; d.fuse = Fuse{}; }), Rule::NoRoomForTnt,
       "the cavity has no room left for TNT"},
      {with([](ShellDesign& d) { d.body = Body{Body::ShapedCharge{2.5, Liner::Standard}}; }), Rule::StandOffOutOfRange,
       "the stand-off must be 0 to 2 calibres"},
      {with([](ShellDesign& d) { d.body = Body{Body::ShapedCharge{2.0, Liner::Standard}}; d.cavity_length = 0.1; }),
       Rule::NoRoomForCharge, "the stand-off leaves no room for the charge"},
      {with([](ShellDesign& d) { d.charge_calibres = 20.0; }), Rule::ChargeOutOfRange,
       "the gunpowder charge must be 0.5 to 15 calibres long"},
      {with([](ShellDesign& d) { d.fuse = Fuse{Fuse::Delayed{-0.1, 0.01}}; }), Rule::NegativeDelay,
       "fuse delay and sensitivity cannot be negative"},
      {with([](ShellDesign& d) { d.fuse = Fuse{Fuse::Delayed{0.1, nan}}; }), Rule::NegativeDelay,
       "fuse delay and sensitivity cannot be negative"},
      {with([](ShellDesign& d) { d.fuse = Fuse{Fuse::Proximity{25, 20, false}}; }), Rule::ProximityOutOfRange,
       "a proximity fuse senses between 0 and 20 m"},
      {with([](ShellDesign& d) { d.fuse = Fuse{Fuse::Proximity{5, -1, false}}; }), Rule::NegativeArming,
       "the arming distance cannot be negative"},
      {carrier({}), Rule::EmptyCarrier, "a carrier shell needs something to carry"},
  };
  for (const auto& c : cases) {
    const auto ps = problems(c.design);
    // The message is built only when the size is not 1, so a non-empty list has at least two
    // entries there and ps[1] exists. The entry shown is the unexpected second one.
    ASSERT_EQ(ps.size(), 1u) << c.text << ": " << (ps.empty() ? "none" : ps[1].text);
    EXPECT_EQ(ps[0].rule, c.rule) << c.text;
    EXPECT_EQ(ps[0].text, c.text);
    // own_text leaves out the names of the shells on the way down. At the top level there are
    // none, so both texts agree.
    EXPECT_EQ(ps[0].own_text, c.text);
    EXPECT_TRUE(ps[0].path.empty());
    // The batch index is optional. Unset means the fault is in the shell itself, which is not the
    // same as a set index of 0.
    EXPECT_FALSE(ps[0].batch);
  }
  EXPECT_TRUE(problems(he()).empty());
  // A cavity that cannot be judged counts as none, and the fuse then has no room.
  ShellDesign bad_cavity = he();
  bad_cavity.cavity_length = -1.0;
  const auto bc = problems(bad_cavity);
  ASSERT_EQ(rules_of(bc), (std::vector<Rule>{Rule::BadCavity, Rule::FuseTooBig}));
  EXPECT_EQ(bc[0].text, "the cavity's length must be a positive number");
  EXPECT_EQ(bc[1].text, "the cavity holds 0 cm³; an impact fuse needs 21 cm³");
  for (const auto& s : shell_model::stock_rounds()) EXPECT_TRUE(problems(s).empty()) << s.name << ": " << problems(s)[0].text;
}

TEST(ShellRules, CalibreStopsEverythingAndBallsAndBluntNoses) {
  // A length of -4 calibres would be a problem of its own at a sound calibre. At 1.5 mm the
  // calibre is below its 2 mm limit and nothing further is reported.
  ShellDesign tiny = he(nan);
  tiny.caliber = 0.0015;
  tiny.length_calibres = -4;
  tiny.fuse = Fuse{Fuse::Timed{-1, true, nan}};
  const auto ps = problems(tiny);
  ASSERT_EQ(rules_of(ps), std::vector<Rule>{Rule::CalibreOutOfRange});
  EXPECT_EQ(ps[0].text, "the calibre must be between 2 and 1000 mm");

  ShellDesign blunt = he();
  blunt.nose = Nose::Blunt;
  // One calibre is refused for a pointed nose, whose range starts at 2, but allowed for a blunt
  // one.
  blunt.length_calibres = 1.0;
  EXPECT_TRUE(problems(blunt).empty());

  ShellDesign ball = he();
  // The fixture keeps its explosive body and its impact fuse, and each of the two gives one
  // problem in a solid ball.
  ball.nose = Nose::Ball;
  ball.wall = 0.0;  // not judged: a ball is not hollow
  const auto bp = problems(ball);
  ASSERT_EQ(rules_of(bp), (std::vector<Rule>{Rule::SolidBall, Rule::NoRoomForFuse}));
  EXPECT_EQ(bp[0].text, "a ball is solid: give it a pointed or blunt nose to hollow it");
  EXPECT_EQ(bp[1].text, "a ball has no room for an impact fuse");
}

TEST(ShellRules, BatchesPathsAndPrefixes) {
  ShellDesign inner = bomblet("slug");
  inner.fuse = Fuse{Fuse::Timed{1.0, true, 0.0}};  // set by the gunner, yet thrown
  Batch wide = batch(inner);
  wide.spread_deg = 400.0;
  // wide is the second batch, index 1. Its 400 degree spread belongs to the batch, so it is
  // reported on the carrier with batch 1; the fuse belongs to the shell inside, so it is reported
  // with path {1} and no batch.
  ShellDesign c = carrier({batch(bomblet()), wide});
  const auto ps = problems(c);
  ASSERT_EQ(rules_of(ps), (std::vector<Rule>{Rule::SpreadOutOfRange, Rule::AimSetSubmunition}));
  EXPECT_EQ(ps[0].batch, 1u);
  EXPECT_TRUE(ps[0].path.empty());
  EXPECT_EQ(ps[0].text, "spread must be between 0 and 360 degrees");
  EXPECT_EQ(ps[1].path, std::vector<std::size_t>{1});
  EXPECT_FALSE(ps[1].batch);
  EXPECT_EQ(ps[1].text, "slug: only the shell the gun fires can have its fuse set by the gunner");
  EXPECT_EQ(ps[1].own_text, "only the shell the gun fires can have its fuse set by the gunner");
  // The same fuse on the fired shell is allowed.
  ShellDesign fired = he();
  fired.fuse = inner.fuse;
  EXPECT_TRUE(problems(fired).empty());

  // Two levels down, the names stack outermost first, and the batch's own
  // checks come before the problems inside it.
  ShellDesign deep_inner = bomblet("grain");
  deep_inner.charge_calibres = 1.0;
  // The count of 0 gives the EmptyBatch problem. The grain inside is still checked, and its
  // gunpowder is still reported.
  ShellDesign middle = carrier({batch(deep_inner, 0)});
  middle.name = "middle";
  // 50 mm fits the 55 mm cavity and 4 * 50 = 200 mm fits its 234 mm, so the middle shell adds no
  // width or length problem of its own.
  middle.caliber = 0.05;
  middle.charge_calibres = 0.0;
  Batch too_fast = batch(middle, 1);
  too_fast.throw_speed = 4000.0;
  too_fast.direction_deg = -181.0;
  const auto dp = problems(carrier({too_fast}));
  // Whether the payload fits is judged last, once the walk is back at the outer carrier, so
  // PayloadTooBig follows the problems of the shells inside.
  ASSERT_EQ(rules_of(dp), (std::vector<Rule>{Rule::DirectionOutOfRange, Rule::ThrowSpeedOutOfRange, Rule::EmptyBatch,
                                             Rule::ChargeInSubmunition, Rule::PayloadTooBig}));
  EXPECT_EQ(dp[1].text,
            "the throw speed must be above 0 and at most 3000 m/s (no amount of TNT throws anything faster than 3394 m/s)");
  // Path {0} leads to the middle shell, and batch 0 is the empty batch within it.
  EXPECT_EQ(dp[2].path, std::vector<std::size_t>{0});
  EXPECT_EQ(dp[2].batch, 0u);
  EXPECT_EQ(dp[2].text, "middle: a batch of sub-munitions cannot be empty");
  EXPECT_EQ(dp[3].path, (std::vector<std::size_t>{0, 0}));
  EXPECT_EQ(dp[3].text, "middle: grain: a sub-munition is thrown, not fired: it has no gunpowder");
  // Thrown at 3000 m/s, the middle carrier needs far more TNT than the top one holds.
  EXPECT_TRUE(dp[4].path.empty());

  // A peer's huge name is cut in the prefix, never inside a UTF-8 sequence.
  ShellDesign named = bomblet(std::string(199, 'x') + "é" + std::string(1000, 'y'));
  named.charge_calibres = 1.0;
  // The two bytes of é are the 200th and 201st of the name, so a cut after 200 bytes would split
  // it. The whole letter is dropped and an ellipsis follows the 199 x.
  const auto np = problems(carrier({batch(named)}));
  ASSERT_EQ(np.size(), 1u);
  EXPECT_EQ(np[0].text, std::string(199, 'x') + "…: a sub-munition is thrown, not fired: it has no gunpowder");

  // find_problems keeps the path it is given and restores it.
  std::vector<std::size_t> path{7};
  std::vector<Problem> found;
  // The path works as a stack of batch indexes. Starting from {7}, the grain that was at {0, 0} is
  // reported at {7, 0, 0}, and afterwards the caller's {7} is left.
  carrier({too_fast}).find_problems(true, path, found);
  EXPECT_EQ(path, std::vector<std::size_t>{7});
  EXPECT_EQ(found[3].path, (std::vector<std::size_t>{7, 0, 0}));
}

TEST(ShellRules, SubMunitionsMustFitThePayloadTheCavity) {
  // The cavity is 55 mm wide, so the 60 mm ball in the second batch cannot enter, while the 20 mm
  // bomblets can.
  const auto fp = problems(carrier({batch(bomblet(), 2), batch(ShellDesign{"ball", 0.06, 3, Nose::Ball, 0, std::nullopt,
                                                                            Body{}, Fuse{}, 0.0})}));
  ASSERT_EQ(rules_of(fp), std::vector<Rule>{Rule::SubTooWide});
  EXPECT_EQ(fp[0].text, "ball (60 mm) is wider than the cavity (55 mm)");
  EXPECT_EQ(fp[0].batch, 1u);

  ShellDesign long_one = bomblet("rod");
  long_one.caliber = 0.05;
  long_one.wall = 0.003;
  // 5 * 50 = 250 mm against a cavity of 234 mm. At 50 mm across, the rod still passes the width
  // rule.
  long_one.length_calibres = 5.0;
  const auto lp = problems(carrier({batch(long_one, 1)}));
  // Further problems may follow the first one, and the test leaves them open.
  ASSERT_GE(lp.size(), 1u);
  EXPECT_EQ(lp[0].rule, Rule::SubTooLong);
  EXPECT_EQ(lp[0].text, "rod (250 mm) is longer than the cavity (234 mm)");

  // One bomblet fits easily, but sixty of them with their TNT do not. The volumes in the sentence
  // are computed, so the test fixes its beginning and its end.
  const auto pp = problems(carrier({batch(bomblet(), 60)}));
  ASSERT_EQ(rules_of(pp), std::vector<Rule>{Rule::PayloadTooBig});
  EXPECT_TRUE(pp[0].text.starts_with("the payload and the TNT that throws it need ")) << pp[0].text;
  EXPECT_TRUE(pp[0].text.ends_with(" L too much)")) << pp[0].text;

  ShellDesign four = he();
  // Each turn wraps the shell in one more carrier, which gives four levels. A 75 mm shell is also
  // too wide for a 55 mm cavity, so only the first problem is compared.
  for (int i = 0; i < 4; ++i) four = carrier({batch(four, 1)});
  const auto np = problems(four);
  ASSERT_FALSE(np.empty());
  EXPECT_EQ(np[0].rule, Rule::NestedTooDeep);
  EXPECT_EQ(np[0].text, "shells may be nested at most 3 deep");
}

TEST(ShellRules, ChamberOfTheGunsOfThisCalibre) {
  const ShellDesign d = he(5.0);
  // The breech is 5 calibres long and the chamber 3.5, a difference of 1.5. A 5-calibre charge
  // therefore needs (5 + 1.5) * 75 = 487.5 mm of breech, which the sentence gives as 488 mm.
  const Gun short_breech{0.075, 3.6, 5.0 * 0.075, 0.3, Feed{}};  // a chamber of 3.5 calibres
  // A gun counts when its calibre is close to the shell's: the 100 mm gun here and the 75.5 mm gun
  // below are passed over, while a 75.2 mm gun is taken.
  const auto ps = d.find_all(std::vector<Gun>{Gun::standard(0.1), short_breech});
  ASSERT_EQ(rules_of(ps), std::vector<Rule>{Rule::ChamberTooShort});
  EXPECT_EQ(ps[0].text,
            "he: its charge is 5.00 calibres long (1.69 kg of gunpowder); the gun's chamber is 3.50 calibres "
            "(1.18 kg). Shorten the charge, or lengthen the breech to 488 mm");
  // One gun of the calibre with room enough is all it takes.
  EXPECT_TRUE(d.find_all(std::vector<Gun>{short_breech, Gun{0.0752, 3.6, 0.6, 0.3, Feed{}}}).empty());
  // No gun of the calibre: no chamber problem.
  EXPECT_TRUE(d.find_all(std::vector<Gun>{Gun::standard(0.0755)}).empty());
  // Validity depends on the guns given: the same design fails with this one and passes with an
  // empty list.
  EXPECT_FALSE(d.is_valid_for(std::vector<Gun>{short_breech}));
  EXPECT_TRUE(d.is_valid_for({}));
  // A charge out of range is told alone, whatever the guns.
  EXPECT_EQ(rules_of(he(20.0).find_all(std::vector<Gun>{short_breech})), std::vector<Rule>{Rule::ChargeOutOfRange});
}

TEST(ShellRules, TooMuchTntIsOnlyAnAdvisory) {
  const auto share = [](double wall) {
    ShellDesign d = he();
    d.wall = wall;
    const Derived der = d.derive();
    return der.tnt_kg / der.mass;
  };
  ShellDesign thin = he();
  // 4 mm is above the 5 % limit of 3.75 mm, so the design stays valid while its share of TNT
  // rises.
  thin.wall = 0.004;
  // Guards the fixture: if the share fell to 25 % or less, the advisory expected below would have
  // no ground.
  ASSERT_GT(share(0.004), 0.25);
  EXPECT_TRUE(problems(thin).empty());
  const auto adv = shell_fix::advisory_walk(thin);
  ASSERT_EQ(rules_of(adv), std::vector<Rule>{Rule::TooMuchTnt});
  // The percentage is worked out from derive() instead of written down, so a change in the mass
  // model does not break the wording check.
  EXPECT_EQ(adv[0].text, fmt::format("it is {:.0f}% TNT by mass; real explosive rounds carry up to about 25% (the "
                                     "heaviest stock round, the 152 mm HE, has 13%)",
                                     share(0.004) * 100.0));
  EXPECT_TRUE(shell_fix::advisory_walk(he()).empty());
  // Inside a carrier the path leads to the shell; the carrier itself never counts.
  ShellDesign sub = thin;
  sub.caliber = 0.02;
  sub.wall = 0.001;
  sub.charge_calibres = 0.0;
  const auto nested = shell_fix::advisory_walk(carrier({batch(bomblet()), batch(sub, 1)}));
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested[0].path, std::vector<std::size_t>{1});
  // Unlike the problems from find_all, the advisory has no shell name in front, even for a carried
  // shell.
  EXPECT_EQ(nested[0].text, nested[0].own_text);
}

}  // namespace
}  // namespace sim::shell_rules_test
