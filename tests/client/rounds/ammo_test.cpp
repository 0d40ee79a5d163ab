/*
 * Checks the helpers that turn a round and its nested shells into rows, sentences, prices and
 * fixes. A path of batch indices ties them together: it names a shell inside carriers within
 * carriers, and the empty path is the round itself. Problems from the rule checker become issues
 * carrying such a path, which then finds the row to mark, the name to print and the shell to fix.
 * The expected sentences are compared in full, so a change of wording or rounding has to be made
 * here too.
 */
#include "client/rounds/ammo.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "client/rounds/fixes.hpp"
#include "sim/shell/gun.hpp"
#include "sim/shell/shell_fix.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace ammo_test {

namespace ammo = client::ammo;
using ammo::Path;

sim::ShellDesign stock(std::string_view name) { return sim::shell_model::stock_round(name).value(); }

// Puts each shell into a batch of three inside a stock carrier, replacing the batches it came
// with. Calls can be nested to build deeper trees, and the order of the shells gives their path
// indices.
sim::ShellDesign carrier_of(std::vector<sim::ShellDesign> shells) {
  sim::ShellDesign c = stock("75 mm AP-cluster");
  sim::Body::Carrier body;
  for (sim::ShellDesign& s : shells) {
    sim::Batch b;
    b.count = 3;
    b.shell = std::move(s);
    body.batches.push_back(std::move(b));
  }
  c.body.value = std::move(body);
  return c;
}

TEST(AmmoRows, TreeOrderFoldingAndPaths) {
  EXPECT_EQ(ammo::rows(stock("75 mm AP"), {}), (std::vector<ammo::Row>{{{}, 0, false, false}}));
  sim::ShellDesign empty = stock("75 mm AP");
  empty.body.value = sim::Body::Carrier{};
  // The third field marks a carrier, and it is set even when there are no batches to unfold.
  EXPECT_EQ(ammo::rows(empty, {}), (std::vector<ammo::Row>{{{}, 0, true, false}}));

  // Batch 0 is a carrier holding an AP shell, batch 1 a plain HE shell. Rows go depth first, so
  // {0, 0} comes before {1}.
  const sim::ShellDesign round = carrier_of({carrier_of({stock("75 mm AP")}), stock("75 mm HE")});
  const std::vector<ammo::Row> all = ammo::rows(round, {});
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[1].path, (Path{0}));
  EXPECT_EQ(all[2].path, (Path{0, 0}));
  EXPECT_EQ(all[3].path, (Path{1}));
  const std::vector<Path> folded{{0}, {1}};  // folding a plain shell changes nothing
  const std::vector<ammo::Row> some = ammo::rows(round, folded);
  // Folding {0} hides {0, 0} alone, which takes the four rows to three.
  ASSERT_EQ(some.size(), 3u);
  EXPECT_TRUE(some[1].folded);
  EXPECT_FALSE(some[2].folded);

  // The round itself lies in no batch, so the empty path gives null.
  EXPECT_EQ(ammo::batch(round, {}), nullptr);
  EXPECT_EQ(ammo::clamp_path(round, Path{5}), Path{});
  // A path is cut back to its longest part that still exists: {1} is a plain shell with nothing
  // inside, so the 3 is dropped. With {5} even the first step fails and the round itself is left.
  EXPECT_EQ(ammo::clamp_path(round, Path{1, 3}), (Path{1}));
  EXPECT_EQ(ammo::clamp_path(round, Path{0, 0}), (Path{0, 0}));
}

TEST(AmmoIssues, PathsAndFirstTextPerRow) {
  sim::Problem p;
  p.path = {1};
  p.batch = 2;
  p.text = "first";
  // The batch index is appended to the path of the carrier that holds it; without one, as below,
  // the path stays as it is.
  EXPECT_EQ(ammo::to_issue(p).path, (Path{1, 2}));
  sim::Problem whole;
  whole.path = {0};
  EXPECT_EQ(ammo::to_issue(whole).path, (Path{0}));

  const sim::ShellDesign round = carrier_of({stock("75 mm AP")});
  sim::Problem a, b;
  a.path = {0};
  a.text = "one";
  b.path = {0};
  b.text = "two";
  const std::vector<ammo::Issue> issues = ammo::to_issues(std::vector<sim::Problem>{a, b});
  const auto marked = ammo::problems(round, issues);
  // Two problems on the same row give one mark, with the text of the first.
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(marked[0].second, "one");
}

TEST(AmmoIssues, RowTextNamesTheShellOnce) {
  // A sub-munition's problem, as the rule checker words it, names its shell in
  // front of the sentence; the row gives that name once.
  sim::ShellDesign pod = stock("75 mm HE");
  pod.name = "pod";
  // Two walls of 40 mm make 80 mm, more than the 75 mm shell is wide, so a problem is certain.
  pod.wall = 0.04;
  const sim::ShellDesign round = carrier_of({pod});
  const std::vector<sim::Problem> found = round.find_all({});
  const auto inner = std::ranges::find_if(found, [](const sim::Problem& p) { return p.path == Path{0}; });
  ASSERT_NE(inner, found.end());
  ASSERT_TRUE(inner->text.starts_with("pod: "));
  // own_text is the sentence without the name in front. The row adds the name itself, so using
  // text here would print it twice.
  const ammo::Issue issue = ammo::to_issue(*inner);
  EXPECT_EQ(ammo::issue_text(round, issue, false), "pod: " + inner->own_text);
  EXPECT_EQ(ammo::issue_text(round, issue, true), "Heads up, pod: " + inner->own_text);
  // With the batches gone the issue's path leads nowhere, and the name becomes a question mark
  // instead of the lookup failing.
  sim::ShellDesign gone = round;
  gone.body.value = sim::Body::Carrier{};
  EXPECT_EQ(ammo::issue_text(gone, issue, false), "?: " + inner->own_text);

  // A charge too long for the gun: that sentence names the shell itself.
  sim::ShellDesign long_charge = stock("75 mm AP");
  const sim::Gun gun = sim::Gun::standard(long_charge.caliber);
  // One calibre longer than this gun's chamber, so the rule is broken whatever the standard gun's
  // measures are.
  long_charge.charge_calibres = sim::shell_model::chamber_calibres(gun.caliber, gun.breech_length) + 1.0;
  const std::vector<sim::Problem> chamber = long_charge.find_all(std::span(&gun, 1));
  const auto too_long =
      std::ranges::find_if(chamber, [](const sim::Problem& p) { return p.rule == sim::Rule::ChamberTooShort; });
  ASSERT_NE(too_long, chamber.end());
  const std::string row = ammo::issue_text(long_charge, ammo::to_issue(*too_long), false);
  EXPECT_TRUE(row.starts_with("75 mm AP: its charge is ")) << row;
  // The search starts at 1 to pass over the name at the front, so a hit would be a second mention.
  EXPECT_EQ(row.find("75 mm AP", 1), std::string::npos) << row;
}

TEST(AmmoTexts, TableOfCases) {
  // Angles are rounded before they are worded: 0.4° becomes 0, which is ahead even when mirrored.
  // Negative angles are to the right.
  EXPECT_EQ(ammo::direction_text(0.4, true), "ahead");
  EXPECT_EQ(ammo::direction_text(-90, false), "90° right");
  EXPECT_EQ(ammo::direction_text(45, true), "45° left and right");
  EXPECT_EQ(ammo::direction_text(180, false), "backwards");
  // 359.5 rounds to a full circle and 0.49 to none, so neither is shown as a fan.
  EXPECT_EQ(ammo::spread_text(359.5), "all round");
  EXPECT_EQ(ammo::spread_text(0.49), "straight ahead");
  EXPECT_EQ(ammo::spread_text(60), "60° fan");
  EXPECT_EQ(ammo::calibre_text(0.0754), "75.4");
  // Millimetres to one decimal, with a trailing zero dropped: 75.02 becomes 75.0 and reads 75.
  EXPECT_EQ(ammo::calibre_text(0.07502), "75");
  EXPECT_EQ(ammo::mass_text(0.999), "999 g");
  EXPECT_EQ(ammo::mass_text(1.0), "1.00 kg");
  EXPECT_EQ(ammo::mass_text(-0.5), "-500 g");

  sim::ShellDesign named = stock("75 mm AP");
  // The name already starts with the calibre, so it is not put in front again; the bomblet's name
  // lacks it.
  EXPECT_EQ(ammo::with_calibre(named), "75 mm AP");
  named.name = "bomblet";
  named.caliber = 0.02;
  EXPECT_EQ(ammo::with_calibre(named), "20 mm bomblet");

  sim::Batch b;
  b.count = 7;
  b.shell = named;
  b.spread_deg = 360;
  b.over_ground = true;
  // A full circle leaves out both the direction and the words about the ground, though over_ground
  // is set.
  EXPECT_EQ(ammo::batch_text(b), "7 × 20 mm bomblet, all round");
  b.spread_deg = 40;
  b.direction_deg = 90;
  b.mirrored = true;
  EXPECT_EQ(ammo::batch_text(b), "7 × 20 mm bomblet, 90° left and right, 40° fan, over the ground");

  EXPECT_EQ(ammo::fuse_hint({sim::Fuse::Timed{1, false, 0}}, true), "Goes off a set time after being thrown out.");
  EXPECT_EQ(ammo::fuse_hint({sim::Fuse::Timed{1, true, -12.34}}, false),
            "The gunner sets it as the shell is fired, to go off 12.3 m short of the point aimed at, allowing for the "
            "shell slowing down.");
  // It arms at 2 m but senses at 3 m, which is what brings in the last sentence.
  EXPECT_EQ(ammo::fuse_hint({sim::Fuse::Proximity{3, 2, false}}, false),
            "Goes off level with any vehicle or obstacle it passes within 3.0 m, once 2 m from the muzzle; striking "
            "something sets it off too. It arms closer than it senses, so it may go off beside its own vehicle.");
}

TEST(AmmoGuns, StandardGunAndChamber) {
  const sim::Vehicle none;
  const ammo::NamedGun g = ammo::gun_for(none, 0.0, std::nullopt);
  EXPECT_EQ(g.name, "a standard 0 mm gun (L/48)");
  // The gun is held to at least 1 mm although its name shows the 0 mm asked for.
  EXPECT_DOUBLE_EQ(g.gun.caliber, 0.001);

  sim::Gun zero;
  const ammo::Fired f = ammo::fired_from(stock("75 mm AP"), zero);
  // A gun without measures gives zeros here, not the result of a division by zero.
  EXPECT_EQ(f.chamber_calibres, 0.0);
  EXPECT_EQ(f.capacity_kg, 0.0);
  EXPECT_FALSE(f.fits);
  sim::ShellDesign no_charge = stock("75 mm AP");
  no_charge.charge_calibres = 1e-9;
  // A charge this small counts as none, so it fits even a chamber of length 0.
  EXPECT_TRUE(ammo::fired_from(no_charge, zero).fits);
}

TEST(AmmoGroups, ByCalibreInOrder) {
  std::vector<sim::ShellDesign> rounds{stock("105 mm HEAT"), stock("75 mm AP"), stock("75 mm HE")};
  const auto groups = ammo::group_by_calibre(rounds);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].first, "75 mm");
  // These are indices into rounds, in their order there. The groups go by rising calibre, so 75 mm
  // comes first although a 105 mm round leads the list.
  EXPECT_EQ(groups[0].second, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(groups[1].first, "105 mm");
}

TEST(AmmoFields, PricesInCredits) {
  EXPECT_EQ(ammo::cr_text(0.5), "0.50 cr");
  // Decimals shrink as the price grows: two for 0.5, one just below a thousand, none above it.
  EXPECT_EQ(ammo::cr_text(999.94), "999.9 cr");
  EXPECT_EQ(ammo::cr_text(1234.6), "1,235 cr");
}

// A round's price is its true total rounded once, as the Cost window's
// ammunition is: the sum of its lines as they read (66.6 cr for the 105 mm
// HEAT round) is not its price (66.5 cr), and 50 rounds cost 50 times the
// true price, rounded once, not 50 times the figure shown.
TEST(AmmoFields, ARoundsPriceIsItsTrueTotalRoundedOnce) {
  for (const sim::ShellDesign& round : sim::shell_model::stock_rounds())
    for (const bool complete : {true, false}) {
      const sim::cost::RoundPrice price = ammo::round_price_of(round, complete);
      EXPECT_EQ(price, sim::cost::round_price(round, complete)) << round.name;
      double lines = 0.0;
      for (const sim::cost::RoundItem& item : price.items) lines += item.price;
      EXPECT_NEAR(price.total, lines, 1e-9) << round.name;
    }
  const sim::cost::RoundPrice heat = ammo::round_price_of(stock("105 mm HEAT"), true);
  double shown = 0.0;
  // stod stops at the space before the unit. It would also stop at a thousands comma, so this sum
  // relies on each line being below 1,000 cr.
  for (const sim::cost::RoundItem& item : heat.items) shown += std::stod(ammo::cr_text(item.price));
  EXPECT_EQ(ammo::cr_text(shown), "66.6 cr");
  EXPECT_EQ(ammo::cr_text(heat.total), "66.5 cr");
  EXPECT_EQ(ammo::cr_text(50.0 * heat.total), sim::cost::thousands(50.0 * heat.total) + " cr");
}

TEST(AmmoFixes, PastTenseAndApplying) {
  EXPECT_EQ(ammo::past("Make the wall 4 mm thick"), "Made the wall 4 mm thick");
  EXPECT_EQ(ammo::past("Use an impact fuse"), "Now uses an impact fuse");
  EXPECT_EQ(ammo::past("Shrink"), "Shrank");
  // A sentence whose first word has no known past form comes back unchanged.
  EXPECT_EQ(ammo::past("Widen it"), "Widen it");

  sim::ShellDesign thick = stock("75 mm HE");
  // 34 mm on each side leaves 75 - 68 = 7 mm for the filling, which is enough to raise a problem
  // with a fix.
  thick.wall = 0.034;
  const std::vector<sim::Problem> problems = thick.problems_for({});
  ASSERT_FALSE(problems.empty());
  ASSERT_FALSE(problems.front().fixes.empty());
  const ammo::Issue issue = ammo::to_issue(problems.front());
  // The index is one past the last fix, so nothing is applied and the result is empty.
  EXPECT_FALSE(ammo::apply_issue_fix(thick, issue, issue.problem.fixes.size()));
  const auto done = ammo::apply_issue_fix(thick, issue, 0);
  ASSERT_TRUE(done);
  // The fix changes the round in place and hands back the sentence for what was done.
  EXPECT_EQ(done->second, ammo::past(issue.problem.fixes.front().describe()));
  EXPECT_LT(thick.wall, 0.034);
}

}  // namespace ammo_test
