// The roster's rounds go to the first gun of their calibre, in the order of
// the round list, and only to guns within half a millimetre of it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/design/legacy_shell.hpp"
#include "sim/roster/parts.hpp"
#include "sim/roster/rounds.hpp"

namespace sim {
namespace {

Turret with_guns(std::vector<double> calibres) {
  Turret t;
  for (const double c : calibres) t.guns.push_back(roster::slot(Gun{c, c * 48.0, c * 6.0, c * 4.5, Feed{}}));
  return t;
}

std::vector<std::string> names(const std::vector<ShellDesign>& shells) {
  std::vector<std::string> out;
  for (const ShellDesign& s : shells) out.push_back(s.name);
  return out;
}

TEST(RosterRounds, NoGunsNoRounds) {
  EXPECT_TRUE(roster::roster_shells_for({}).empty());
  const Turret empty;
  EXPECT_TRUE(roster::roster_shells_for({&empty, 1}).empty());
  const Turret small = with_guns({0.037, 0.075});
  EXPECT_TRUE(roster::roster_shells_for({&small, 1}).empty());
}

TEST(RosterRounds, CalibreWithinHalfAMillimetre) {
  const Turret close = with_guns({0.0574});
  EXPECT_EQ(names(roster::roster_shells_for({&close, 1})), (std::vector<std::string>{"57 mm AP", "57 mm HE"}));
  const Turret off = with_guns({0.0575});
  EXPECT_TRUE(roster::roster_shells_for({&off, 1}).empty());
}

TEST(RosterRounds, ListOrderWhateverTheTurretOrder) {
  const Turret turrets[] = {with_guns({0.122}), with_guns({0.057})};
  EXPECT_EQ(names(roster::roster_shells_for(turrets)),
            (std::vector<std::string>{"57 mm AP", "57 mm HE", "122 mm APHE", "122 mm HE"}));
}

TEST(RosterRounds, FirstGunOfACalibreIsConvertedFor) {
  // Two 88 mm guns of different barrels: the rounds are fitted to the first.
  Turret first = with_guns({0.088});
  Turret second = with_guns({0.088});
  second.guns[0].gun.barrel_length = 2.0;
  second.guns[0].gun.breech_length = 0.9;
  const Turret turrets[] = {first, second};
  const auto shells = roster::roster_shells_for(turrets);
  ASSERT_EQ(shells.size(), 2u);
  std::vector<std::string> notes;
  const Shell ap = legacy_shell::record("88 mm AP", 0.088, 10.2, 840.0, 1.0, 68.0, Warhead{Warhead::Solid{}},
                                     Fuse{Fuse::None{}});
  const ShellDesign for_first = shell_model::convert(ap, first.guns[0].gun, true, notes);
  ASSERT_NE(for_first, shell_model::convert(ap, second.guns[0].gun, true, notes));  // the guns tell apart
  EXPECT_EQ(shells[0], for_first);
  EXPECT_EQ(shells[0].name, "88 mm AP");
}

}  // namespace
}  // namespace sim
