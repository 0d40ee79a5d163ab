/*
 * Checks which parts of a round a career may not use yet, and what the player is told and offered
 * about it. Each test builds a career from a list of bought research ids, takes a stock round,
 * changes it and asks for its locks, fixes or menu marks. Most rounds have their fuse cleared
 * first, so that a single cause is left to lock them. Locks are read by position, so their order
 * is part of what is tested.
 */
#include "client/rounds/ammo_career.hpp"

#include "client/ammo/fields.hpp"

#include <gtest/gtest.h>

namespace ammo_career_test {

namespace ammo = client::ammo;

sim::ShellDesign stock(std::string_view name) { return sim::shell_model::stock_round(name).value(); }

// The ids are moved into the career first, so the research has to be derived from c.bought; the
// parameter is empty by then. The default 120 points fall short of the 150 that high explosive
// costs.
ammo::CareerLink link(std::vector<std::string> bought, std::uint32_t points = 120) {
  sim::Career c = sim::Career::make("Ace").value();
  c.bought = std::move(bought);
  c.points = points;
  return {sim::Research::from_bought(c.bought), c};
}

TEST(AmmoCareer, KindLocksThenCalibre) {
  sim::ShellDesign solid = stock("75 mm AP");
  solid.fuse = {};
  // 30 mm is open with nothing bought, while 75 mm below is not.
  solid.caliber = 0.03;
  EXPECT_TRUE(ammo::round_locks(solid, link({})).empty());
  solid.caliber = 0.075;
  const auto only = ammo::round_locks(solid, link({}));
  ASSERT_EQ(only.size(), 1u);
  EXPECT_EQ(only[0].subject, ammo::LockSubject::Calibre);

  sim::ShellDesign he = stock("75 mm HE");
  he.fuse.value = sim::Fuse::Timed{1, true, 0};
  // Both calibre nodes are bought, so 75 mm passes and just the filling and the timed fuse lock,
  // in that order.
  const auto locks = ammo::round_locks(he, link({"calibre-57", "calibre-75"}));
  ASSERT_EQ(locks.size(), 2u);
  EXPECT_EQ(locks[0].text, "high explosive: research High explosive (150 RP)");
  EXPECT_EQ(locks[0].fix->label(), "Make it solid shot");
  EXPECT_EQ(locks[1].subject, ammo::LockSubject::Fuse);
  EXPECT_EQ(locks[1].fix->label(), "Impact fuse instead");
}

TEST(AmmoCareer, CalibreNodesAndMargins) {
  const ammo::CareerLink limited = link({"calibre-57"});
  ASSERT_TRUE(limited.research.calibre);
  sim::ShellDesign s = stock("75 mm AP");
  s.fuse = {};
  // Calibres are in metres: 0.0001 mm over the limit is forgiven, 0.01 mm over is not.
  s.caliber = *limited.research.calibre + 1e-7;
  EXPECT_TRUE(ammo::round_locks(s, limited).empty());
  s.caliber = *limited.research.calibre + 1e-5;
  EXPECT_EQ(ammo::round_locks(s, limited).size(), 1u);
  const auto names = [&](double calibre) {
    s.caliber = calibre;
    const auto locks = ammo::round_locks(s, limited);
    return std::string(locks.at(0).node->title);
  };
  EXPECT_EQ(names(0.075), "75 mm guns");
  // The node named is the one that would open the calibre: 80 mm is past the 75 mm guns, so it
  // needs the 88 mm ones.
  EXPECT_EQ(names(0.080), "88 mm guns");
  EXPECT_EQ(names(0.120), "Heavy guns");
  // The lambda changes s itself and left it at 120 mm.
  s.caliber = 0.075;
  const auto lock = ammo::round_locks(s, limited).at(0);
  EXPECT_TRUE(lock.fix->apply(s));
  EXPECT_TRUE(ammo::round_locks(s, limited).empty());
}

TEST(AmmoCareer, BodiesFixesAndStanding) {
  sim::ShellDesign s = stock("75 mm AP");
  s.fuse = {};
  // A shaped charge put into a round without a fuse brings an impact fuse along; going back to
  // solid below keeps the fuse that is there.
  ammo::with_body(s, ammo::BodyKind::ShapedCharge);
  EXPECT_TRUE(std::holds_alternative<sim::Fuse::Impact>(s.fuse.value));
  EXPECT_EQ(std::get<sim::Body::ShapedCharge>(s.body.value).standoff_calibres, 1.0);
  s.fuse.value = sim::Fuse::Timed{1, false, 0};
  ammo::with_body(s, ammo::BodyKind::Solid);
  EXPECT_TRUE(std::holds_alternative<sim::Fuse::Timed>(s.fuse.value));

  sim::ShellDesign impact = stock("75 mm HE");
  impact.fuse.value = sim::Fuse::Impact{};
  // False means nothing changed: the round already has an impact fuse.
  EXPECT_FALSE(ammo::RoundFix{ammo::RoundFix::ImpactFuse{}}.apply(impact));
  sim::ShellDesign carrier = stock("75 mm AP-cluster");
  EXPECT_TRUE(ammo::RoundFix{ammo::RoundFix::SolidShot{}}.apply(carrier));
  EXPECT_TRUE(std::holds_alternative<sim::Body::Solid>(carrier.body.value));

  const sim::research::Node& he = *sim::research::find("ammo-he");
  // Being bought counts before the points do, so 0 points still reads as researched.
  EXPECT_EQ(ammo::node_standing(link({"ammo-he"}, 0).career, he), "High explosive is researched");
  EXPECT_EQ(ammo::node_standing(link({}, 200).career, he),
            "High explosive costs 150 RP; this career has 200: it can be researched now");
  EXPECT_EQ(ammo::node_standing(link({}, 100).career, he), "High explosive costs 150 RP; this career has 100");
}

// The Fields tab's body and fuse menus as the career sees them: a locked
// entry names its research and says why in its hover text.
TEST(AmmoCareer, MenuMarks) {
  const ammo::CareerLink career = link({"calibre-57", "calibre-75"});
  const sim::ShellDesign ap = stock("75 mm AP");
  // The last argument picks the menu: false for bodies, true for fuses.
  const auto bodies = ammo::career_marks(career, ap, false);
  ASSERT_EQ(bodies.size(), 4u);
  EXPECT_EQ(bodies[0].first, "Solid shot");
  EXPECT_TRUE(bodies[0].second.empty());
  EXPECT_EQ(bodies[1].first, "Explosive (research High explosive, 150 RP)");
  EXPECT_TRUE(bodies[1].second.starts_with("\n\nCareer 'Ace': not allowed in this career yet: high explosive: "))
      << bodies[1].second;
  const auto fuses = ammo::career_marks(career, stock("75 mm HE"), true);
  ASSERT_EQ(fuses.size(), 5u);
  EXPECT_TRUE(fuses[0].second.empty());
  EXPECT_TRUE(fuses[1].second.empty());
  EXPECT_FALSE(fuses[3].second.empty());  // a timed fuse needs research
  EXPECT_NE(fuses[3].first.find("(research "), std::string::npos) << fuses[3].first;
}

}  // namespace ammo_career_test
