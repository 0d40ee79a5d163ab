/*
 * Pins how a fix action reads, what it changes and when it is worth offering. The builders at the
 * top make an explosive shell, a carrier around given shells and a chain of nested carriers, and
 * the tests start from these so that expected figures follow from the calibre. The text tests
 * compare whole sentences, the apply tests edit a design through a path of batch indexes, and the
 * filter test asks whether a problem found in a design is gone once the fix is applied. The tests
 * share no state.
 */
#include "sim/shell/shell_fix.hpp"
#include "tests/sim/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// A namespace of its own: test files are compiled together in batches.
namespace sim::shell_fix_test {
namespace {

// The wall is a tenth of the calibre, so a 20 mm shell gets 2 mm and the default 75 mm one 7.5 mm;
// the wall checks below count on both. The cavity length is left unset, which means the full
// cavity.
ShellDesign he(std::string name = "he", double caliber = 0.075) {
  return ShellDesign{std::move(name), caliber, 4.0, Nose::Pointed, 0.1 * caliber, std::nullopt,
                     Body{Body::Explosive{}}, Fuse{Fuse::Impact{}}, 4.0};
}

// Starts from the explosive shell, so a carrier keeps the 75 mm calibre, 7.5 mm wall and impact
// fuse whatever it carries. Each given shell becomes a batch of two thrown at 100 m/s.
ShellDesign carrier(std::vector<ShellDesign> subs, std::string name = "carrier") {
  ShellDesign c = he(std::move(name));
  Body::Carrier body;
  for (auto& s : subs) body.batches.push_back(Batch{2, std::move(s), 60.0, 0.0, false, false, 100.0});
  c.body = Body{std::move(body)};
  return c;
}

// A chain of `levels` carriers around an explosive core.
ShellDesign chain(int levels) {
  // Built from the inside out: the core is wrapped first by the carrier with the highest number
  // and last by "level 1". With five levels the first turn names "level 5", so the number in a
  // name is the depth counted from outside.
  ShellDesign d = he("core", 0.01);
  for (int i = 0; i < levels; ++i) {
    // Moved in with push_back because an initializer list can only be copied from, which would
    // copy the whole tree built so far at each level.
    std::vector<ShellDesign> one;
    one.push_back(std::move(d));
    d = carrier(std::move(one), "level " + std::to_string(levels - i));
  }
  return d;
}

FixAction fix(auto alternative) { return FixAction{std::move(alternative)}; }

TEST(ShellFixText, NumbersAndMillimetres) {
  // Three significant digits are kept and trailing zeros dropped, but whole-number digits are not
  // cut: 99.96 rounds up to 100 while 1000000 stays in full. A figure as small as 1e-20 reads as
  // 0.
  const std::pair<double, std::string_view> numbers[] = {
      {0.0, "0"},       {2.5, "2.5"},     {4.56789, "4.57"}, {12.34, "12.3"},    {150.4, "150"},
      {0.0025, "0.0025"}, {0.012345, "0.0123"}, {0.5, "0.5"},  {-3.14159, "-3.14"}, {1e-20, "0"},
      {nan, "NaN"},     {inf, "inf"},     {-inf, "-inf"},    {99.96, "100"},     {1000000.0, "1000000"}};
  for (const auto& [x, text] : numbers) EXPECT_EQ(shell_fix::number_text(x), text) << x;
  const std::pair<double, std::string_view> mms[] = {
      {0.075, "75"}, {0.0754, "75.4"}, {0.07504, "75"}, {0.0751, "75.1"}, {0.0, "0"}, {-0.0125, "-12.5"},
      {nan, "NaN"},  {inf, "inf"},     {-inf, "-inf"}};
  for (const auto& [x, text] : mms) EXPECT_EQ(shell_fix::mm_text(x), text) << x;
}

TEST(ShellFixText, EverySentence) {
  // The wording depends on the values too. A charge of 0 reads as taking the gunpowder out, a name
  // ending in s gets no second one, and an empty name leaves a bare plural ending. One changed
  // throw speed is told in m/s and several as a percentage; NaN never equals itself, so an
  // unchanged NaN speed counts as changed.
  const std::pair<FixAction, std::string_view> cases[] = {
      {fix(FixAction::SetNumber{DesignNumber::Caliber, 0.0754}), "Set the calibre to 75.4 mm"},
      {fix(FixAction::SetNumber{DesignNumber::LengthCalibres, 3.25}), "Make it 3.25 calibres long"},
      {fix(FixAction::SetNumber{DesignNumber::Wall, 0.004}), "Make the wall 4 mm thick"},
      {fix(FixAction::SetNumber{DesignNumber::CavityLength, 0.1}), "Make the cavity 100 mm long"},
      {fix(FixAction::SetNumber{DesignNumber::StandoffCalibres, 2.0}), "Set the stand-off to 2 calibres"},
      {fix(FixAction::SetNumber{DesignNumber::ChargeCalibres, 0.0}), "Take out the gunpowder"},
      {fix(FixAction::SetNumber{DesignNumber::ChargeCalibres, 4.5}), "Set the gunpowder charge to 4.5 calibres"},
      {fix(FixAction::SetNumber{DesignNumber::FuseTime, 0.75}), "Set the fuse time to 0.75 s"},
      {fix(FixAction::FullCavity{}), "Hollow the body as far as it goes"},
      {fix(FixAction::SetNose{Nose::Blunt}), "Give it a blunt nose"},
      {fix(FixAction::MakeSolid{}), "Make it a solid shot"},
      {fix(FixAction::MakeExplosive{}), "Fill it with TNT (an explosive shell)"},
      {fix(FixAction::SetCounts{{"bomblet"}, {6}, {4}}), "Carry 4 instead of 6"},
      {fix(FixAction::SetCounts{{"bomblet", "slug"}, {6, 2}, {4, 1}}), "Carry 4 bomblets and 1 slug instead of 6 and 2"},
      {fix(FixAction::SetCounts{{"shells", ""}, {5, 5}, {3, 2}}), "Carry 3 shells and 2 s instead of 5 and 5"},
      {fix(FixAction::SetThrowSpeeds{{200, 150}, {100, 75}}), "Throw every batch out about 50% slower"},
      {fix(FixAction::SetThrowSpeeds{{200, 150}, {200, 75}}), "Throw them out at 75 m/s instead of 150 m/s"},
      {fix(FixAction::SetThrowSpeeds{{nan, 150}, {nan, 75}}), "Throw every batch out about 0% slower"},
      {fix(FixAction::ShrinkSub{0, "bomblet", 0.02, 0.016}), "Shrink the bomblet from 20 to 16 mm"},
      {fix(FixAction::SubLength{1, "slug", 4.0, 2.5}), "Make the slug 2.5 calibres long"},
      {fix(FixAction::SetSpread{0, 360.0}), "Set the spread to 360 degrees"},
      {fix(FixAction::SetDirection{0, -90.0}), "Set the direction to -90 degrees"},
      {fix(FixAction::AddBatch{}), "Add a batch of small bomblets"},
      {fix(FixAction::Flatten{1, true}), "Turn the carrier nested too deep into a solid shot"},
      {fix(FixAction::Flatten{3, false}), "Turn the 3 carriers nested too deep into an explosive round"},
      {fix(FixAction::SetFuse{Fuse{}}), "Remove the fuse"},
      {fix(FixAction::SetFuse{Fuse{Fuse::Impact{}}}), "Use an impact fuse"},
      {fix(FixAction::SetFuse{Fuse{Fuse::Delayed{0.0025, 0.015}}}),
       "Set the fuse delay to 2.5 ms and its sensitivity to 15 mm"},
      {fix(FixAction::SetFuse{Fuse{Fuse::Timed{1.0, true, -20.0}}}), "Set the fuse offset to -20 m"},
      {fix(FixAction::SetFuse{Fuse{Fuse::Timed{0.004, false, 0.0}}}), "Make the fuse a fixed time of 4 ms"},
      {fix(FixAction::SetFuse{Fuse{Fuse::Proximity{3.0, 20.0, false}}}),
       "Set the proximity fuse to sense within 3 m, armed after 20 m"},
  };
  for (const auto& [f, text] : cases) EXPECT_EQ(f.describe(), text);
}

TEST(ShellFixApply, PathsAndWhatEachFixChanges) {
  ShellDesign root = carrier({he("a", 0.02), he("b", 0.02)});
  const ShellDesign before = root;
  const FixAction wall = fix(FixAction::SetNumber{DesignNumber::Wall, 0.003});
  // A path through a shell that is no carrier, or past the last batch, changes nothing.
  EXPECT_FALSE(root.apply_fix(std::vector<std::size_t>{2}, wall));
  EXPECT_FALSE(root.apply_fix(std::vector<std::size_t>{0, 0}, wall));
  EXPECT_EQ(root, before);
  EXPECT_TRUE(root.apply_fix(std::vector<std::size_t>{1}, wall));
  EXPECT_EQ(std::get<Body::Carrier>(root.body.value).batches[1].shell.wall, 0.003);
  EXPECT_EQ(std::get<Body::Carrier>(root.body.value).batches[0].shell.wall, 0.002);

  ShellDesign shaped = he();
  shaped.body = Body{Body::ShapedCharge{0.5, Liner::Precision}};
  const FixAction standoff = fix(FixAction::SetNumber{DesignNumber::StandoffCalibres, 1.5});
  ShellDesign plain = he();
  EXPECT_FALSE(plain.apply_fix({}, standoff));
  EXPECT_TRUE(shaped.apply_fix({}, standoff));
  EXPECT_EQ(shaped.body, (Body{Body::ShapedCharge{1.5, Liner::Precision}}));
  // An impact fuse has no time to set. Once the fuse is timed the same action works, and replaces
  // the time without touching the other two settings.
  EXPECT_FALSE(plain.apply_fix({}, fix(FixAction::SetNumber{DesignNumber::FuseTime, 1.0})));
  plain.fuse = Fuse{Fuse::Timed{2.0, true, 5.0}};
  EXPECT_TRUE(plain.apply_fix({}, fix(FixAction::SetNumber{DesignNumber::FuseTime, 1.0})));
  EXPECT_EQ(plain.fuse, (Fuse{Fuse::Timed{1.0, true, 5.0}}));

  // Making a 40 mm shot explosive thickens a wall below the minimum only.
  ShellDesign shot{"shot", 0.04, 4.0, Nose::Pointed, 0.0005, 0.05, Body{}, Fuse{}, 4.0};
  EXPECT_TRUE(shot.apply_fix({}, fix(FixAction::MakeExplosive{})));
  // The 0.5 mm wall is replaced by a tenth of the calibre, 4 mm. The 3 mm wall tried next is kept
  // although it is under that tenth, so the tenth is the replacement and not the limit that
  // triggers it.
  EXPECT_EQ(shot.wall, 0.1 * 0.04);
  EXPECT_EQ(shot.body, Body{Body::Explosive{}});
  shot.wall = 0.003;
  shot.body = Body{};
  EXPECT_TRUE(shot.apply_fix({}, fix(FixAction::MakeExplosive{})));
  EXPECT_EQ(shot.wall, 0.003);
  shot.nose = Nose::Ball;
  EXPECT_FALSE(shot.apply_fix({}, fix(FixAction::MakeExplosive{})));

  ShellDesign solid = carrier({he("a", 0.02)});
  EXPECT_TRUE(solid.apply_fix({}, fix(FixAction::MakeSolid{})));
  EXPECT_EQ(solid.body, Body{});
  EXPECT_EQ(solid.fuse, Fuse{});
  EXPECT_EQ(solid.wall, 0.0075);  // kept

  ShellDesign counts = carrier({he("a", 0.02), he("b", 0.02)});
  // The lists hold one entry for a carrier of two batches; counts are set by position, so the
  // lengths have to agree.
  EXPECT_FALSE(counts.apply_fix({}, fix(FixAction::SetCounts{{"a"}, {2}, {1}})));
  EXPECT_TRUE(counts.apply_fix({}, fix(FixAction::SetCounts{{"a", "b"}, {2, 2}, {5, 1}})));
  EXPECT_TRUE(counts.apply_fix({}, fix(FixAction::SetThrowSpeeds{{100, 100}, {80, 90}})));
  const auto& batches = std::get<Body::Carrier>(counts.body.value).batches;
  EXPECT_EQ((std::tuple{batches[0].count, batches[1].count, batches[0].throw_speed, batches[1].throw_speed}),
            (std::tuple{5u, 1u, 80.0, 90.0}));
  ShellDesign adding = carrier({});
  EXPECT_TRUE(adding.apply_fix({}, fix(FixAction::AddBatch{})));
  // The added batch is the one default_for works out for the carrier as it stood before, here
  // rebuilt as an equal empty carrier.
  EXPECT_EQ(std::get<Body::Carrier>(adding.body.value).batches.at(0), Batch::default_for(carrier({})));
  ShellDesign not_carrier = he();
  EXPECT_FALSE(not_carrier.apply_fix({}, fix(FixAction::AddBatch{})));
  EXPECT_FALSE(not_carrier.apply_fix({}, fix(FixAction::SetSpread{0, 10.0})));
}

TEST(ShellFixApply, ShrinkKeepsTheShape) {
  ShellDesign sub{"sub", 0.02, 3.0, Nose::Pointed, 0.002, 0.015, Body{Body::Explosive{}}, Fuse{Fuse::Impact{}}, 0.0};
  ShellDesign c = carrier({sub});
  EXPECT_TRUE(c.apply_fix({}, fix(FixAction::ShrinkSub{0, "sub", 0.02, 0.016})));
  const ShellDesign& s = std::get<Body::Carrier>(c.body.value).batches[0].shell;
  EXPECT_EQ(s.caliber, 0.016);
  // Wall and set cavity scale with the calibre by 0.016 / 0.02 = 0.8: 2 mm becomes 1.6 mm and 15
  // mm becomes 12 mm. The tolerance allows for rounding in that product. The length is counted in
  // calibres and so needs no change.
  EXPECT_NEAR(s.wall, 0.0016, 1e-15);
  EXPECT_NEAR(*s.cavity_length, 0.012, 1e-15);
  EXPECT_EQ(s.length_calibres, 3.0);
  // Refused in turn: an index past the last batch, a target calibre of zero and one that is NaN.
  EXPECT_FALSE(c.apply_fix({}, fix(FixAction::ShrinkSub{1, "sub", 0.02, 0.016})));
  EXPECT_FALSE(c.apply_fix({}, fix(FixAction::ShrinkSub{0, "sub", 0.016, 0.0})));
  EXPECT_FALSE(c.apply_fix({}, fix(FixAction::ShrinkSub{0, "sub", 0.016, nan})));
}

TEST(ShellFixApply, FlattenTheCarriersNestedTooDeep) {
  ShellDesign five = chain(5);
  // Three levels of carrier are allowed, so of five the two innermost are too deep.
  EXPECT_EQ(shell_fix::count_deep(five, 0), 2u);
  ShellDesign explosive = five;
  EXPECT_TRUE(explosive.apply_fix({}, fix(FixAction::Flatten{2, false})));
  EXPECT_EQ(shell_fix::count_deep(explosive, 0), 0u);
  EXPECT_EQ(explosive.nesting(), 3u);
  const ShellDesign* s = &explosive;
  // Three steps down from "level 1" reach "level 4", the outermost carrier past the limit. It
  // takes the new body itself, and "level 5" and the core vanish with the batches it held.
  for (int i = 0; i < 3; ++i) s = &std::get<Body::Carrier>(s->body.value).batches[0].shell;
  EXPECT_EQ(s->name, "level 4");
  EXPECT_EQ(s->body, Body{Body::Explosive{}});
  EXPECT_EQ(s->fuse, Fuse{Fuse::Impact{}});  // an explosive round keeps its fuse

  ShellDesign solid = five;
  EXPECT_TRUE(solid.apply_fix({}, fix(FixAction::Flatten{2, true})));
  s = &solid;
  for (int i = 0; i < 3; ++i) s = &std::get<Body::Carrier>(s->body.value).batches[0].shell;
  EXPECT_EQ(s->body, Body{});
  EXPECT_EQ(s->fuse, Fuse{});
  EXPECT_EQ(shell_fix::count_deep(chain(3), 0), 0u);
  EXPECT_EQ(shell_fix::count_deep(chain(200), 0), 197u);
}

TEST(ShellFixFilter, OnlyFixesThatCureTheirProblemStay) {
  // A wall too thin, at the top level.
  ShellDesign thin = he();
  thin.wall = 0.001;
  const auto problems = thin.find_all({});
  ASSERT_EQ(problems.size(), 1u);
  const Problem& p = problems[0];
  EXPECT_TRUE(shell_fix::fix_takes_effect(thin, p, {}, fix(FixAction::SetNumber{DesignNumber::Wall, 0.0075})));
  // 2 mm is thicker than before but still under the minimum for 75 mm, so easing a problem is not
  // enough; it has to be gone.
  EXPECT_FALSE(shell_fix::fix_takes_effect(thin, p, {}, fix(FixAction::SetNumber{DesignNumber::Wall, 0.002})));
  EXPECT_TRUE(shell_fix::fix_takes_effect(thin, p, {}, fix(FixAction::MakeSolid{})));
  // A fix that cannot be applied is dropped; the design offered for is never changed.
  EXPECT_FALSE(shell_fix::fix_takes_effect(thin, p, {}, fix(FixAction::SetNumber{DesignNumber::FuseTime, 1.0})));
  EXPECT_EQ(thin.wall, 0.001);

  // A batch too fast: moving the problem to the other batch cures this one.
  ShellDesign c = carrier({he("a", 0.02), he("b", 0.02)});
  std::get<Body::Carrier>(c.body.value).batches[0].throw_speed = 5000.0;
  const auto cp = c.find_all({});
  const auto fast = std::find_if(cp.begin(), cp.end(), [](const Problem& q) { return q.rule == Rule::ThrowSpeedOutOfRange; });
  ASSERT_NE(fast, cp.end());
  EXPECT_TRUE(shell_fix::fix_takes_effect(c, *fast, {}, fix(FixAction::SetThrowSpeeds{{5000, 100}, {100, 5000}})));
  EXPECT_FALSE(shell_fix::fix_takes_effect(c, *fast, {}, fix(FixAction::SetThrowSpeeds{{5000, 100}, {4000, 100}})));

  // The TNT share: a fix that brings it under a quarter stays, one that leaves
  // it above is dropped, and so is none after which the shell is not explosive.
  ShellDesign rich = he();
  rich.wall = 0.004;
  const auto adv = shell_fix::advisory_walk(rich);
  ASSERT_EQ(adv.size(), 1u);
  EXPECT_TRUE(shell_fix::fix_takes_effect(rich, adv[0], {}, fix(FixAction::SetNumber{DesignNumber::Wall, 0.0075})));
  EXPECT_FALSE(shell_fix::fix_takes_effect(rich, adv[0], {}, fix(FixAction::SetNumber{DesignNumber::Wall, 0.0045})));
  EXPECT_TRUE(shell_fix::fix_takes_effect(rich, adv[0], {}, fix(FixAction::MakeSolid{})));
  // Inside a carrier the advisory follows its path; when the fix leaves no
  // explosive shell there, it is cured.
  ShellDesign holder = carrier({rich});
  std::get<Body::Carrier>(holder.body.value).batches[0].shell.charge_calibres = 0.0;
  const auto nested = shell_fix::advisory_walk(holder);
  ASSERT_EQ(nested.size(), 1u);
  // The same advisory with its path emptied points at the carrier itself. Taking out a fuse leaves
  // the rich filling in place, so the nested advisory stays; a carrier turned solid has no
  // explosive shell at the path, which counts as cured.
  Problem at_root = nested[0];
  at_root.path.clear();
  EXPECT_FALSE(shell_fix::fix_takes_effect(holder, nested[0], {}, fix(FixAction::SetFuse{Fuse{}})));
  EXPECT_TRUE(shell_fix::fix_takes_effect(holder, at_root, {}, fix(FixAction::MakeSolid{})));
}

}  // namespace
}  // namespace sim::shell_fix_test
