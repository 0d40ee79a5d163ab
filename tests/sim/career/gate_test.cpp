// The career gate's checks, in their order, with their sentences, research
// and fixes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/career/gate.hpp"
#include "sim/career/starter.hpp"
#include "sim/compiler/compiler.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/roster/builders.hpp"
#include "sim/roster/parts.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {
namespace {

// Checks which parts of a design are locked for a given state of research, and compares the
// sentence, the research node and the offered fix of each lock. Designs are built by hand so that
// only the parts under test can raise a lock, and the order of the returned locks is part of what
// is expected. This starting research is the shared baseline; tests that need more take a copy and
// widen it, or build one from bought keys.
const Research start = Research::start();

// Gives the research that follows from these keys without a career, points or purchases.
// Requirements need not be listed: a test below passes medbay without crew-4.
Research researched(std::vector<std::string> keys) { return Research::from_bought(keys); }

Gun gun(double calibre, Feed feed = Feed{}) { return Gun{calibre, calibre * 48.0, calibre * 6.0, calibre * 4.5, feed}; }

// A box hull with one mount per gun given, nothing else.
Blueprint with_mounts(std::vector<Gun> guns) {
  Blueprint d = samples::box_hull(5.0, 2.6, 0.03);
  // Three is the most the starting research allows, so the crew raises no lock unless a test
  // changes it.
  d.crew = 3;
  double x = 1.5;
  // Mounts are numbered from 0, and the lock sentences quote these names. Each stands 1 m behind
  // the last: 1.5, 0.5, -0.5.
  for (std::size_t i = 0; i < guns.size(); ++i, x -= 1.0)
    roster::mount(d, "mount " + std::to_string(i), x, 0.0, 0.0,
                  roster::mantlet("shield", {roster::slot(guns[i])}, 0.4, 0.5, 60.0, roster::steel, 2.0));
  return d;
}

// The locks of a design whose armour does not matter to the case.
std::vector<gate::Lock> locks(const Blueprint& d, const Research& r = start) {
  // An empty vehicle has no armour to report, so the design need not be compiled. Tests about
  // armour must pass the compiled vehicle instead.
  return gate::allowed_with(d, compiler::empty_vehicle(), r);
}

// Keeps the sentences only, so one comparison covers their number and order and a failure prints
// them all. Nodes and fixes have to be checked separately.
std::vector<std::string> texts(const std::vector<gate::Lock>& locks) {
  std::vector<std::string> out;
  for (const gate::Lock& l : locks) out.push_back(l.text);
  return out;
}

TEST(Gate, StarterDesignsNeedNoResearch) {
  for (const Blueprint& d : starter::designs()) {
    const auto found = gate::allowed_with(d, d.compile_vehicle(), start);
    // Compared with an empty list instead of asking for empty(), so a failure shows which locks
    // were found.
    EXPECT_EQ(texts(found), std::vector<std::string>{}) << d.name;
  }
}

TEST(Gate, CalibreNamesTheCheapestNodeAllowingIt) {
  struct Case {
    double calibre;
    const char* text;  // none: allowed
    const char* node;
  };
  // Several nodes would admit a 75 mm gun, and the cheapest is named. A 60 mm gun is sent to the
  // node titled 57 mm guns, so the title is not the exact limit. The last case is a ten-thousandth
  // of a millimetre over 40 mm and must still pass.
  const Case cases[] = {
      {0.075, "a gun of 'mount 0' is 75 mm; this career allows up to 40 mm: research 75 mm guns (250 RP)",
       "calibre-75"},
      {0.06, "a gun of 'mount 0' is 60 mm; this career allows up to 40 mm: research 57 mm guns (100 RP)", "calibre-57"},
      {0.111, "a gun of 'mount 0' is 111 mm; this career allows up to 40 mm: research Heavy guns (950 RP)",
       "calibre-any"},
      {0.04 + 1e-7, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const auto found = locks(with_mounts({gun(c.calibre)}));
    if (!c.text) {
      EXPECT_TRUE(found.empty()) << c.calibre;
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << c.calibre;
    EXPECT_EQ(found[0].text, c.text);
    EXPECT_EQ(found[0].node, c.node);
    // No fix is offered for a calibre that is too large.
    EXPECT_FALSE(found[0].fix.has_value());
  }
}

// Locks come mount by mount, calibre and then automatic start, not all calibres first.
TEST(Gate, EachMountsCalibreBeforeItsAutomaticStart) {
  Blueprint d = with_mounts({gun(0.075), gun(0.088)});
  for (Mount& m : d.mounts) m.mode = MountMode::Automatic;
  Research r = start;
  // Room for both mounts, so no lock about their number joins the four expected.
  r.mounts = 2;
  const auto found = locks(d, r);
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].node, "calibre-75");
  EXPECT_EQ(found[1].text, "'mount 0' starts automatic: research Automatic turrets (300 RP)");
  EXPECT_EQ(found[1].fix, LockFix{LockFix::StartUnderControl{}});
  EXPECT_EQ(found[2].node, "calibre-88");
  EXPECT_EQ(found[3].text, "'mount 1' starts automatic: research Automatic turrets (300 RP)");
}

TEST(Gate, BothFeedsSwitchedByHandTogether) {
  Research r = start;
  // An empty limit means no limit: the 75 mm gun and the second mount pass, leaving only the feeds
  // to be refused.
  r.calibre = std::nullopt;
  r.mounts = std::nullopt;
  const auto found = locks(with_mounts({gun(0.02, Feed{Feed::Clip{10}}), gun(0.075, Feed{Feed::Autoloader{}})}), r);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].text, "clip-fed guns: research Clip feed (120 RP)");
  EXPECT_EQ(found[1].text, "autoloaded guns: research Autoloaders (450 RP)");
  // The two flags stand for clip and autoloader. Both locks carry the same fix, so applying either
  // one clears both.
  const LockFix both{LockFix::LoadByHand{true, true}};
  EXPECT_EQ(found[0].fix, both);
  EXPECT_EQ(found[1].fix, both);
  EXPECT_EQ(found[1].fix->label(), "Load by hand");
  r.unlocks.push_back(Unlock{Unlock::Clip{}});
  const auto autoloader_only = locks(with_mounts({gun(0.02, Feed{Feed::Clip{10}}), gun(0.075, Feed{Feed::Autoloader{}})}), r);
  ASSERT_EQ(autoloader_only.size(), 1u);
  // With clips unlocked, the fix must leave the clip-fed gun as it is and change only the
  // autoloader.
  EXPECT_EQ(autoloader_only[0].fix, (LockFix{LockFix::LoadByHand{false, true}}));
}

TEST(Gate, MountsCrewAndEngines) {
  Blueprint d = with_mounts({gun(0.03), gun(0.03)});
  d.crew = 4;
  d.engines.push_back(Engine{"a", {-1.0, 0.5}, 0.0, 90000.0});
  d.engines.push_back(Engine{"b", {-1.0, -0.5}, 0.0, 45000.0});
  // Negative power must not offset the rest: the sum is 90 + 45 = 135 kW, not 105.
  d.engines.push_back(Engine{"reversed", {-2.0, 0.0}, 0.0, -30000.0});
  const auto found = locks(d);
  EXPECT_EQ(texts(found), (std::vector<std::string>{
                              "2 mounts; this career allows 1: research Second mount (150 RP)",
                              "a crew of 4; this career allows 3: research Larger crews I (70 RP)",
                              "engines of 135 kW in all; this career allows 80 kW: research Engines up to 180 kW (200 RP)",
                          }));
  // The fixes are read through the optional below, so the test stops here if the first one is
  // missing.
  ASSERT_TRUE(found[1].fix.has_value());
  EXPECT_EQ(found[1].fix->label(), "Crew to 3");
  // Fixes bring the design down to what is allowed now, 80 kW, while the node names the step that
  // would admit 135 kW.
  EXPECT_EQ(found[2].fix->label(), "Engines down to 80 kW");
  EXPECT_EQ(found[2].node, "engines-180");
}

TEST(Gate, ArmourByNameWhateverItsCase) {
  Blueprint d = samples::box_hull(4.0, 2.0, 0.05);
  d.crew = 3;
  // Matching ignores case and surrounding spaces, but the sentence quotes the name exactly as
  // written, spaces included.
  d.materials.materials[1].name = "  Hardened STEEL ";
  auto found = gate::allowed_with(d, d.compile_vehicle(), start);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].text, "armour of   Hardened STEEL : research Hardened steel (300 RP)");
  EXPECT_EQ(found[0].node, "hardened-steel");
  EXPECT_TRUE(gate::allowed_with(d, d.compile_vehicle(), researched({"hardened-steel"})).empty());
  d.materials.materials[1].name = "titanium";
  // The vehicle is compiled again after the rename, so that the gate sees the new name.
  found = gate::allowed_with(d, d.compile_vehicle(), start);
  EXPECT_EQ(texts(found), std::vector<std::string>{"armour of titanium: no research allows it"});
}

TEST(Gate, FittingsEachNeedTheirResearch) {
  Blueprint d = with_mounts({});
  d.scrap_bins.push_back(ScrapBin{});
  d.medbays.push_back(MedBay{});
  LoaderArm light = roster::arm("lift", {0.0, 0.0}, 0.5, ArmClass::light);
  LoaderArm crane = roster::arm("crane", {0.5, 0.0}, 0.5, ArmClass::crane);
  // With a light arm and a crane together, only the general loader arm lock is expected, and its
  // fix removes all arms. The heavy lock shows up below, once the crane is alone.
  d.arms = {light, crane};
  d.rails.push_back(Rail{"rail", {{0.0, 0.0}, {1.0, 0.0}}, {}});
  const auto found = locks(d);
  EXPECT_EQ(texts(found), (std::vector<std::string>{"scrap bins: research Field workshop (80 RP)",
                                                    "a med bay: research Med bay (250 RP)",
                                                    "loader arms: research Loader arms (300 RP)",
                                                    "ammunition rails: research Ammunition rails (350 RP)"}));
  EXPECT_EQ(found[0].fix->label(), "Remove the scrap bins");
  EXPECT_EQ(found[1].fix->label(), "Remove the med bay");
  EXPECT_EQ(found[2].fix->label(), "Remove the arms");
  EXPECT_EQ(found[3].fix->label(), "Remove the rails");
  d.arms = {crane};
  // Researching the other fittings leaves the crane as the one thing refused. The lock names the
  // heavy node directly, although plain loader arms are not researched either.
  const auto heavy = locks(d, researched({"scrap-bins", "medbay", "rails"}));
  ASSERT_EQ(heavy.size(), 1u);
  EXPECT_EQ(heavy[0].text, "heavy loader arms or cranes: research Heavy loader arms (650 RP)");
  EXPECT_EQ(heavy[0].fix->label(), "Remove the heavy arms");
}

TEST(Gate, RoundsNeedTheirKinds) {
  Blueprint d = with_mounts({});
  ShellDesign burst = *gate::round_named({}, "75 mm APHE");
  // The expected kind depends on this value, so a change to the stock round stops the test here
  // and not at a puzzling lock further down.
  ASSERT_LT(burst.derive().hollow, 0.15);
  burst.name = "airburst APHE";
  // The fuse needs research of its own, so this one round raises two locks.
  burst.fuse = Fuse{Fuse::Proximity{3.0, 20.0, false}};
  d.shells.push_back(burst);
  // Only two entries should count, and they share a name, so its locks appear once. The HE entry
  // holds 0 rounds, the unknown name is passed over, and solid AP needs no research.
  d.racks.push_back(samples::rack("rack", {0.0, 0.0}, 0.5, 0.5,
                                  {{"airburst APHE", 4}, {"75 mm HE", 0}, {"no such round", 3}, {"75 mm AP", 2},
                                   {"airburst APHE", 1}}));
  const auto found = locks(d);
  EXPECT_EQ(texts(found), (std::vector<std::string>{"rounds of 'airburst APHE': research Armour-piercing HE (250 RP)",
                                                    "rounds of 'airburst APHE': research Time and proximity fuses (400 RP)"}));
  EXPECT_EQ(found[0].fix->label(), "Solid shot instead");
}

TEST(Gate, KindsOfRound) {
  EXPECT_EQ(gate::ammo_of(*gate::round_named({}, "75 mm AP")), std::vector<AmmoKind>{});
  EXPECT_EQ(gate::ammo_of(*gate::round_named({}, "75 mm HE")), std::vector<AmmoKind>{AmmoKind::He});
  EXPECT_EQ(gate::ammo_of(*gate::round_named({}, "105 mm HEAT")), std::vector<AmmoKind>{AmmoKind::Heat});
  EXPECT_EQ(gate::ammo_of(*gate::round_named({}, "75 mm AP-cluster")), std::vector<AmmoKind>{AmmoKind::Carrier});
  // Round names must match in case, unlike armour names.
  EXPECT_FALSE(gate::round_named({}, "75 MM AP").has_value());  // exact names only
  ShellDesign own = *gate::round_named({}, "75 mm AP");
  // An AP round under the name of a stock HE round: comparing the bodies shows which of the two
  // the lookup returned.
  own.name = "75 mm HE";
  const ShellDesign mine[] = {own};
  EXPECT_EQ(gate::round_named(mine, "75 mm HE")->body, own.body);  // the design's own comes first
}

// Control characters are stripped from the name, so the newline and the escape go while "[2J"
// stays as plain text. Locks are joined with semicolons, and a null node gives the sentence that
// no research allows it.
TEST(Gate, RefusalShowsTheNameSafely) {
  const std::vector<gate::Lock> found = {gate::lock("clip-fed guns", research::find("clip-feed"), std::nullopt),
                                         gate::lock("armour of titanium", nullptr, std::nullopt)};
  EXPECT_EQ(gate::refusal("Ace\n\x1b[2J", found),
            "the career 'Ace[2J' has not researched everything this design uses: clip-fed guns: research Clip feed "
            "(120 RP); armour of titanium: no research allows it");
}

}  // namespace
}  // namespace sim
