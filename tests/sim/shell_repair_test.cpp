/*
 * Checks which problems a spoiled shell design reports, which fixes are offered for them, and what
 * the automatic repair makes of the design. Tests build a design with the helpers, spoil a field
 * or two, and read the fixes from problems_for, whose order is part of what is compared. The
 * repair tests call fix_all_for instead, which changes the design in place and returns a report of
 * its steps, as pairs of a path and a text. An empty path means the design itself, and {0} the
 * sub-munition of its first batch. Two flags in the report mark the drastic outcomes, replaced and
 * made_solid.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/json.hpp"
#include "sim/shell_fix.hpp"

namespace sim {
namespace {

// NaN equals nothing, itself included, so a fix that still carried it could not pass the equality
// checks below.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The valid baseline that tests spoil. The wall follows the calibre at a tenth of it, 7.5 mm for
// 75 mm, so changing the calibre afterwards leaves the old wall in place and the wall may need
// setting too.
ShellDesign he(double caliber = 0.075) {
  return ShellDesign{"he", caliber, 4.0, Nose::Pointed, 0.1 * caliber, std::nullopt, Body{Body::Explosive{}},
                     Fuse{Fuse::Impact{}}, 4.0};
}

// Wraps the sub-munition in a single batch, so tests can reach it as batches[0]. The shell around
// it keeps the measures, fuse and charge of he().
ShellDesign carrier_of(ShellDesign sub, std::uint32_t count, double throw_speed = 100.0) {
  ShellDesign c = he();
  c.name = "carrier";
  Body::Carrier body;
  body.batches.push_back(Batch{count, std::move(sub), 60.0, 0.0, false, false, throw_speed});
  c.body = Body{std::move(body)};
  return c;
}

// No gunpowder charge, because a sub-munition that has one is itself a problem, as the repair
// order test shows with its grain.
ShellDesign small(std::string name = "small") {
  ShellDesign s = he(0.02);
  s.name = std::move(name);
  s.length_calibres = 2.5;
  s.wall = 0.002;
  s.charge_calibres = 0.0;
  return s;
}

FixAction number(DesignNumber n, double v) { return FixAction{FixAction::SetNumber{n, v}}; }

// The fixes offered for the one problem of this rule.
std::vector<FixAction> offered(const ShellDesign& d, Rule rule, std::span<const Gun> guns = {}) {
  // Returns a copy of the fixes, since the list of problems is a temporary that ends with the
  // loop.
  for (const Problem& p : d.problems_for(guns))
    if (p.rule == rule) return p.fixes;
  // This marks the test as failed but lets it go on, so callers receive an empty list. They must
  // check for that before using an index, or use at(0), which throws.
  ADD_FAILURE() << "no problem " << json::to_text(rule);
  return {};
}

TEST(ShellProposals, NumbersBroughtIntoRange) {
  const auto with = [](auto change) {
    ShellDesign d = he();
    change(d);
    return d;
  };
  // Wall limits go by the calibre: 0.003 for 0.06 is a twentieth, 0.04 for 0.1 is two fifths. A
  // value out of range moves to the nearest limit, as a length of 7.0 goes to 5.0, while NaN has
  // no nearest limit and gets a set value, here 3.0.
  const struct {
    ShellDesign design;
    Rule rule;
    FixAction first;
  } cases[] = {
      {with([](ShellDesign& d) { d.caliber = nan; d.wall = 0.0075; }), Rule::CalibreOutOfRange,
       number(DesignNumber::Caliber, 0.075)},
      {with([](ShellDesign& d) { d.length_calibres = nan; }), Rule::LengthOutOfRange,
       number(DesignNumber::LengthCalibres, 3.0)},
      {with([](ShellDesign& d) { d.length_calibres = 7.0; }), Rule::LengthOutOfRange,
       number(DesignNumber::LengthCalibres, 5.0)},
      {with([](ShellDesign& d) { d.caliber = 0.06; d.wall = 0.002; }), Rule::WallTooThin, number(DesignNumber::Wall, 0.003)},
      {with([](ShellDesign& d) { d.caliber = 0.1; d.wall = 0.045; }), Rule::WallTooThick, number(DesignNumber::Wall, 0.04)},
      {with([](ShellDesign& d) { d.charge_calibres = nan; }), Rule::ChargeOutOfRange,
       number(DesignNumber::ChargeCalibres, 4.5)},
      {with([](ShellDesign& d) { d.fuse = Fuse{Fuse::Proximity{50, 20, true}}; }), Rule::ProximityOutOfRange,
       FixAction{FixAction::SetFuse{Fuse{Fuse::Proximity{20, 20, true}}}}},
      {with([](ShellDesign& d) { d.fuse = Fuse{Fuse::Proximity{0, 20, false}}; }), Rule::ProximityOutOfRange,
       FixAction{FixAction::SetFuse{Fuse{Fuse::Proximity{3, 20, false}}}}},
      {with([](ShellDesign& d) { d.fuse = Fuse{Fuse::Proximity{5, nan, false}}; }), Rule::NegativeArming,
       FixAction{FixAction::SetFuse{Fuse{Fuse::Proximity{5, 20, false}}}}},
      {with([](ShellDesign& d) { d.fuse = Fuse{Fuse::Delayed{-1, 0.01}}; }), Rule::NegativeDelay,
       FixAction{FixAction::SetFuse{Fuse{Fuse::Delayed{0.0025, 0.01}}}}},
      {with([](ShellDesign& d) { d.fuse = Fuse{Fuse::Timed{0, true, 4}}; }), Rule::BadFuseTime,
       number(DesignNumber::FuseTime, 1.0)},
  };
  for (const auto& c : cases) {
    const auto fixes = offered(c.design, c.rule);
    // Guards the index on the next line. A failed ASSERT leaves the whole test, so the cases after
    // it do not run.
    ASSERT_FALSE(fixes.empty()) << json::to_text(c.rule);
    EXPECT_EQ(fixes[0], c.first) << fixes[0].describe();
  }
  // A sub-munition of no calibre is offered the size of a bomblet.
  ShellDesign sub = small();
  sub.caliber = nan;
  const auto sp = carrier_of(sub, 1).problems_for({});
  ASSERT_FALSE(sp.empty());
  EXPECT_EQ(sp[0].rule, Rule::CalibreOutOfRange);
  EXPECT_EQ(sp[0].fixes.at(0), number(DesignNumber::Caliber, 0.02));
}

TEST(ShellProposals, OnlyCandidatesThatMendTheirProblemSurvive) {
  ShellDesign ball = he();
  ball.nose = Nose::Ball;
  const auto problems = ball.problems_for({});
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].rule, Rule::SolidBall);
  EXPECT_EQ(problems[0].fixes, (std::vector<FixAction>{FixAction{FixAction::MakeSolid{}},
                                                       FixAction{FixAction::SetNose{Nose::Blunt}}}));
  EXPECT_EQ(problems[1].rule, Rule::NoRoomForFuse);
  // Making a ball explosive fails, so only removing the fuse is offered.
  EXPECT_EQ(problems[1].fixes, std::vector<FixAction>{FixAction{FixAction::SetFuse{Fuse{}}}});
  // The same design seen through find_all has no fixes on its first problem, where problems_for
  // offers two.
  EXPECT_EQ(ball.find_all({}).at(0).fixes.size(), 0u);
}

TEST(ShellProposals, BatchesAndPayloads) {
  // The fix holds the old and the new speeds as lists with one entry per batch. Zero becomes the
  // ordinary 100, while 5000 comes down only as far as 3000.
  const auto speed_fix = [](double v) {
    return offered(carrier_of(small(), 1, v), Rule::ThrowSpeedOutOfRange).at(0);
  };
  EXPECT_EQ(speed_fix(0.0), (FixAction{FixAction::SetThrowSpeeds{{0.0}, {100.0}}}));
  EXPECT_EQ(speed_fix(5000.0), (FixAction{FixAction::SetThrowSpeeds{{5000.0}, {3000.0}}}));

  // The largest count that fits: it fits, one more does not.
  ShellDesign crowded = carrier_of(small(), 40);
  const auto fixes = offered(crowded, Rule::PayloadTooBig);
  ASSERT_FALSE(fixes.empty());
  const auto& counts = std::get<FixAction::SetCounts>(fixes[0].value);
  EXPECT_EQ(counts.old, std::vector<std::uint32_t>{40});
  EXPECT_EQ(counts.names, std::vector<std::string>{"small"});
  ASSERT_EQ(counts.new_.size(), 1u);
  // Works on a copy, so crowded keeps its 40 and both counts are tried against the same shell.
  const auto fits = [&](std::uint32_t n) {
    ShellDesign d = crowded;
    std::get<Body::Carrier>(d.body.value).batches[0].count = n;
    return shell_model::payload_fits(d);
  };
  EXPECT_TRUE(fits(counts.new_[0]));
  EXPECT_FALSE(fits(counts.new_[0] + 1));
  EXPECT_EQ(shell_fix::fewer_subs(crowded, std::vector<std::uint32_t>{1}), std::nullopt);
  // A slower throw also makes room, in whole metres per second.
  const auto slower = shell_fix::slower_throw(carrier_of(small(), 12, 3000.0));
  ASSERT_TRUE(slower);
  EXPECT_EQ((*slower)[0], std::floor((*slower)[0]));
  EXPECT_LT((*slower)[0], 3000.0);
}

TEST(ShellProposals, TntShareSearches) {
  ShellDesign thin = he();
  thin.wall = 0.004;
  // A 4 mm wall is above the 3.75 mm minimum for 75 mm, so the design draws an advisory rather
  // than a problem: its share of TNT by mass is over a quarter. The wall fix comes first and the
  // cavity fix second.
  const auto adv = thin.advisories();
  ASSERT_EQ(adv.size(), 1u);
  ASSERT_EQ(adv[0].fixes.size(), 2u);
  const double wall = std::get<FixAction::SetNumber>(adv[0].fixes[0].value).value;
  const double cavity = std::get<FixAction::SetNumber>(adv[0].fixes[1].value).value;
  const auto share = [](ShellDesign d) {
    const Derived der = d.derive();
    return der.tnt_kg / der.mass;
  };
  ShellDesign walled = thin;
  walled.wall = wall;
  EXPECT_LE(share(walled), 0.25);
  walled.wall = wall - 0.0001;  // the thinnest to a tenth of a millimetre
  EXPECT_GT(share(walled), 0.25);
  ShellDesign shorter = thin;
  shorter.cavity_length = cavity;
  EXPECT_LE(share(shorter), 0.25);
  // The cavity is a whole number of millimetres. The 1e-9 keeps a product that lands just under a
  // whole number from being floored to the one below.
  EXPECT_EQ(cavity, std::floor(cavity * 1000.0 + 1e-9) / 1000.0);
  EXPECT_EQ(shell_fix::solve_wall_for_share(shell_model::stock_rounds()[0]), std::nullopt);  // a solid shot
}

TEST(ShellRepair, ValidDesignsAreLeftAlone) {
  // Taken by value because the repair writes to the design. The gun is made for the round's own
  // calibre, and an empty report means no step was taken and neither flag was set.
  for (ShellDesign d : shell_model::stock_rounds()) {
    const ShellDesign before = d;
    const FixReport r = d.fix_all_for(std::vector<Gun>{Gun::standard(d.caliber)});
    EXPECT_EQ(r, FixReport{}) << d.name;
    EXPECT_EQ(d, before);
  }
}

TEST(ShellRepair, DeepestFirstAndInPriorityOrder) {
  // The sub-munition's charge before the carrier's own wall, the wall before
  // the fuse that does not fit, and a payload too big last.
  ShellDesign sub = small("grain");
  sub.charge_calibres = 2.0;
  ShellDesign d = carrier_of(sub, 200);
  d.wall = 0.001;
  d.cavity_length = 0.02;
  d.fuse = Fuse{Fuse::Proximity{3, 20, false}};
  const FixReport r = d.fix_all_for({});
  EXPECT_FALSE(r.replaced);
  ASSERT_GE(r.changes.size(), 3u);
  EXPECT_EQ(r.changes[0], (std::pair{std::vector<std::size_t>{0}, std::string("Take out the gunpowder")}));
  // A twentieth of 75 mm is 3.75 mm, which rounded up to a tenth gives 3.8. Rounding down to 3.7
  // would leave the wall too thin.
  EXPECT_EQ(r.changes[1], (std::pair{std::vector<std::size_t>{}, std::string("Make the wall 3.8 mm thick")}));
  EXPECT_EQ(r.changes[2], (std::pair{std::vector<std::size_t>{}, std::string("Hollow the body as far as it goes")}));
  // The message is evaluated only when the check fails, so the index never touches an empty list.
  EXPECT_TRUE(d.find_all({}).empty()) << d.find_all({})[0].text;
  EXPECT_EQ(r.changes.back().second.substr(0, 6), "Carry ");
}

TEST(ShellRepair, ThePlainShotIsTheLastResort) {
  // A chamber of under half a calibre in every gun of its calibre has no fix.
  const Gun stub{0.075, 3.6, 0.075 * 1.9, 0.3, Feed{}};
  ShellDesign d = he();
  d.name = "stubby";
  const FixReport r = d.fix_all_for(std::vector<Gun>{stub});
  EXPECT_TRUE(r.replaced);
  EXPECT_FALSE(r.made_solid);
  // A replacement is told by the flag alone, without a step in the list. The new shot keeps only
  // the name and calibre from the old design.
  EXPECT_TRUE(r.changes.empty());
  EXPECT_EQ(d, (ShellDesign{"stubby", 0.075, 3.0, Nose::Pointed, 0.0, std::nullopt, Body{}, Fuse{}, 0.5}));

  // Fuses are mended like numbers.
  const Gun short_gun{0.075, 3.6, 0.3, 0.3, Feed{}};
  ShellDesign replaced = he();
  replaced.fuse = Fuse{Fuse::Proximity{nan, 20, false}};
  const FixReport two = replaced.fix_all_for(std::vector<Gun>{stub, short_gun});
  // Not replaced: the longer of the two chambers takes the charge.
  EXPECT_FALSE(two.replaced);
  // The third number of short_gun is 4 calibres (0.3 / 0.075) and allows a charge of 2.5, so 1.5
  // are lost. The stub's 1.9 less the same 1.5 leaves 0.4, short of the 0.5 that even the plain
  // shot carries.
  EXPECT_EQ(replaced.charge_calibres, 2.5);
  EXPECT_EQ(two.changes.back().second, "Set the gunpowder charge to 2.5 calibres");

  // Two faults in one call: the calibre must be a number again before the charge of 9 can be
  // measured against a gun of 0.075.
  ShellDesign lone = he();
  lone.charge_calibres = 9.0;
  lone.caliber = nan;
  const FixReport l = lone.fix_all_for(std::vector<Gun>{short_gun});
  EXPECT_FALSE(l.replaced);
  EXPECT_EQ(lone.caliber, 0.075);
  EXPECT_EQ(lone.charge_calibres, 2.5);
  EXPECT_TRUE(lone.is_valid_for(std::vector<Gun>{short_gun}));
}

TEST(ShellRepair, CarriersThatCannotBeMendedAreMadeSolid) {
  // One slug that fits the bore and the cavity but not once packed, thrown at
  // 1 m/s, in a body as long and thin-walled as it may be: nothing mends it.
  ShellDesign slug{"slug", 0.06, 5.0, Nose::Blunt, 0.0, std::nullopt, Body{}, Fuse{}, 0.0};
  ShellDesign d = carrier_of(slug, 1, 1.0);
  d.length_calibres = 5.0;
  d.wall = 0.0038;
  const auto problems = d.problems_for({});
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].rule, Rule::PayloadTooBig);
  EXPECT_TRUE(problems[0].fixes.empty());
  const FixReport r = d.fix_all_for({});
  EXPECT_TRUE(r.made_solid);
  EXPECT_FALSE(r.replaced);
  // Unlike a replacement, making the shell solid is listed as a step, and the flag is set as well.
  EXPECT_EQ(r.changes, (std::vector<std::pair<std::vector<std::size_t>, std::string>>{{{}, "Make it a solid shot"}}));
  EXPECT_TRUE(d.is_valid_for({}));
}

}  // namespace
}  // namespace sim
