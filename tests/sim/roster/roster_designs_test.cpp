// Every stock design is an ordinary design that compiles, named by its table
// row, with its mounts numbered as its table gives them; the boss vehicle's
// figures, its bow port and liner, its cheek ready racks, and the one shared
// design every caller copies. One file, so that each design is built once.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/issue.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/roster/boss.hpp"
#include "sim/roster/builders.hpp"
#include "sim/roster/designs.hpp"
#include "sim/roster/table.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {
namespace {

// Building the designs with autoloaders compiles many candidate ready
// racks: each design is built once for the whole file.
const Blueprint& built(StockDesign d) {
  // Slots are indexed by the enum's value, so each variant must stay below 11. A slot is filled on
  // first use and not reset afterwards, which keeps the returned references good for the rest of
  // the run. Tests must treat the designs as read-only, since they share them.
  static std::array<std::optional<Blueprint>, 11> designs;
  auto& slot = designs[static_cast<std::size_t>(d)];
  if (!slot) slot = roster::blueprint(d);
  return *slot;
}

std::vector<std::string> mount_names(const Blueprint& d) {
  std::vector<std::string> out;
  for (const Mount& m : d.mounts) out.push_back(m.name);
  return out;
}

std::vector<std::string> shell_names(const Blueprint& d) {
  std::vector<std::string> out;
  for (const ShellDesign& s : d.shells) out.push_back(s.name);
  return out;
}

TEST(RosterDesigns, EveryStockDesignCompilesUnderItsRowsName) {
  for (const roster::Entry& e : roster::ENTRIES) {
    const Blueprint& d = built(e.design);
    EXPECT_EQ(d.name, e.name);
    const Vehicle v = d.compile_vehicle();
    EXPECT_EQ(v.issues, std::vector<Issue>{}) << e.name << ": " << (v.issues.empty() ? "" : v.issues[0].text);
    // Compiling must neither drop nor add parts: the counts are compared with the blueprint's own,
    // so this holds for any design without a table of expected numbers here.
    EXPECT_EQ(v.mounts.size(), d.mounts.size()) << e.name;
    EXPECT_EQ(v.engines.size(), d.engines.size()) << e.name;
    EXPECT_EQ(v.racks.size(), d.racks.size()) << e.name;
    EXPECT_EQ(v.stations.size(), d.stations.size()) << e.name;
    // The crew figure and the station list are separate fields; a design that gains a station has
    // to raise its crew as well.
    EXPECT_EQ(d.crew, d.stations.size()) << e.name;
    EXPECT_GT(v.full_mass.mass, 0.0) << e.name;
  }
}

TEST(RosterDesigns, MountsNumberedAsTheTablesGiveThem) {
  struct Case {
    StockDesign design;
    std::vector<std::string> mounts;
  };
  // The position in each list is the mount's number. Reordering a design's mounts fails here even
  // if the names stay the same, and the indexed checks further down rely on the same order.
  const Case cases[] = {
      {StockDesign::ScoutCar, {"turret"}},
      {StockDesign::Jackal, {"main gun"}},
      {StockDesign::AssaultGun, {"main gun"}},
      {StockDesign::MediumTank, {"main gun"}},
      {StockDesign::HeavyTank, {"main gun"}},
      {StockDesign::MultiTurret, {"bow gun", "left gun", "right gun", "tail gun"}},
      {StockDesign::Tavrosel, {"bow gun", "left sponson", "right sponson", "tail gun"}},
  };
  for (const Case& c : cases) EXPECT_EQ(mount_names(built(c.design)), c.mounts) << roster::entry(c.design).name;
  const Blueprint& hydra = built(StockDesign::MultiTurret);
  // Mounts 1 and 2 are the left and right guns, and only the right one of the pair is mirrored.
  EXPECT_FALSE(hydra.mounts[1].mirrored);
  EXPECT_TRUE(hydra.mounts[2].mirrored);
  // A mount refers to its turret by index into the turret list, so the name is looked up through
  // that index and not through the mount's own number.
  EXPECT_EQ(hydra.turrets[hydra.mounts[1].turret].name, "side mantlet");
  EXPECT_EQ(hydra.turrets[hydra.mounts[3].turret].name, "tail mantlet");
}

TEST(RosterDesigns, RosterRoundsWhereTheGunsNeedThem) {
  EXPECT_EQ(shell_names(built(StockDesign::AssaultGun)),
            (std::vector<std::string>{"105 mm AP", "105 mm HE"}));
  EXPECT_EQ(shell_names(built(StockDesign::HeavyTank)), (std::vector<std::string>{"88 mm AP", "88 mm HE"}));
  EXPECT_EQ(shell_names(built(StockDesign::MultiTurret)),
            (std::vector<std::string>{"57 mm AP", "57 mm HE"}));
  EXPECT_EQ(shell_names(built(StockDesign::Tavrosel)),
            (std::vector<std::string>{"122 mm APHE", "122 mm HE"}));
  EXPECT_TRUE(built(StockDesign::Jackal).shells.empty());
}

TEST(RosterDesigns, ReadyRacksForTheAutoloadedGuns) {
  // The autoloader step gives each autoloaded gun without one a rack riding in its turret.
  const Blueprint& warden = built(StockDesign::MediumTank);
  int in_turret = 0;
  // The rack's mount is optional, and an empty optional never equals 0u, so racks fixed in the
  // hull are not counted. Exactly one rack may ride on mount 0.
  for (const AmmoRack& r : warden.racks) in_turret += r.mount == 0u ? 1 : 0;
  EXPECT_EQ(in_turret, 1);
  const Blueprint& jackal = built(StockDesign::Jackal);
  // No rack here may name a mount, so the autoloader step must not have added a turret rack to
  // this design.
  for (const AmmoRack& r : jackal.racks) EXPECT_FALSE(r.mount.has_value());
}

TEST(RosterDesigns, SamplesAndTheMediumTankAsBuilt) {
  // The left side is the cached design and the right side is built anew, so these also check that
  // building gives equal results each time. The Jackal line compares two results of the same call
  // and tests only that.
  EXPECT_EQ(built(StockDesign::MediumTank), roster::medium_tank());
  EXPECT_EQ(built(StockDesign::CasemateTank), samples::casemate_tank());
  EXPECT_EQ(built(StockDesign::GunCarrier), samples::twin_gun_carrier());
  EXPECT_EQ(built(StockDesign::LightTank), samples::light_tank());
  EXPECT_EQ(built(StockDesign::Jackal), roster::blueprint(StockDesign::Jackal));
}

// ---- The boss vehicle ----

const Blueprint& boss() { return built(StockDesign::Battleship); }

TEST(RosterBoss, Figures) {
  const Blueprint& b = boss();
  EXPECT_EQ(b.name, "Behemoth land battleship");
  EXPECT_EQ(b.turrets.size(), 10u);
  std::vector<std::string> mounts;
  for (const Mount& m : b.mounts) mounts.push_back(m.name);
  EXPECT_EQ(mounts, (std::vector<std::string>{"bow gun", "left cheek gun", "right cheek gun", "left broadside",
                                              "right broadside", "stern gun", "left quarter turret",
                                              "right quarter turret", "left waist turret", "right waist turret"}));
  // In mount order: the right-hand mount of every pair is mirrored, while the left-hand ones and
  // the bow and stern guns are not.
  const bool mirrored[] = {false, false, true, false, true, false, false, true, false, true};
  for (std::size_t m = 0; m < 10; ++m) {
    EXPECT_EQ(b.mounts[m].mirrored, mirrored[m]) << m;
    // Mounts 0 to 5 are fired by players; the quarter and waist turrets, 6 to 9, work on their
    // own.
    EXPECT_EQ(b.mounts[m].mode, m >= 6 ? MountMode::Automatic : MountMode::Player) << m;
  }
  EXPECT_EQ(b.crew, 26u);
  EXPECT_EQ(b.stations.size(), 26u);
  EXPECT_EQ(b.tracks.size(), 4u);
  EXPECT_EQ(b.engines.size(), 2u);
  EXPECT_EQ(b.tanks.size(), 4u);
  EXPECT_EQ(b.arms.size(), 3u);
  EXPECT_EQ(b.rails.size(), 1u);
  EXPECT_EQ(b.doors.size(), 6u);
  EXPECT_EQ(b.medbays.size(), 1u);
  EXPECT_EQ(b.scrap_bins.size(), 2u);
  EXPECT_EQ(b.scrap, 1500.0);
  std::vector<std::string> shells;
  for (const ShellDesign& s : b.shells) shells.push_back(s.name);
  EXPECT_EQ(shells, (std::vector<std::string>{"88 mm AP", "88 mm HE", "105 mm AP", "105 mm HE", "152 mm AP",
                                              "152 mm APHE"}));
}

TEST(RosterBoss, PivotsFromTheHull) {
  const Blueprint& b = boss();
  EXPECT_NEAR(b.mounts[0].pivot.x, 8.3, 1e-12);
  EXPECT_EQ(b.mounts[0].pivot.y, 0.0);
  // Expected values written to four decimals can be off by 0.00005, so these use 1e-4, while the
  // round figures keep 1e-12. Positive y is the left side, so the right cheek has the left one's y
  // negated.
  EXPECT_NEAR(b.mounts[1].pivot.x, 6.3816, 1e-4);
  EXPECT_NEAR(b.mounts[1].pivot.y, 1.1107, 1e-4);
  EXPECT_NEAR(b.mounts[2].pivot.y, -1.1107, 1e-4);
  EXPECT_NEAR(b.mounts[3].pivot.y, 1.43, 1e-12);
  EXPECT_NEAR(b.mounts[5].pivot.x, -8.6, 1e-12);
  EXPECT_NEAR(b.mounts[6].pivot.x, -8.5037, 1e-4);
  EXPECT_NEAR(b.mounts[6].pivot.y, 1.2863, 1e-4);
  // The angle is given to a thousandth of a degree. Rounding can be off by 0.0005 degrees, about
  // 0.0000087 radians, which just fits the 1e-5 tolerance.
  EXPECT_NEAR(b.mounts[6].rest_angle, roster::radians(131.186), 1e-5);
  EXPECT_NEAR(b.mounts[7].rest_angle, roster::radians(-131.186), 1e-5);
  EXPECT_NEAR(b.mounts[9].pivot.y, -1.65, 1e-12);
}

TEST(RosterBoss, BowPortAndLinerLeaveOneChannel) {
  const Vehicle v = boss().compile_vehicle();
  EXPECT_EQ(v.issues, std::vector<Issue>{}) << (v.issues.empty() ? "" : v.issues[0].text);
  // Reads the compiled hull at a point in hull coordinates, so the checks see the result after
  // lines and paints have been turned into material. The open channel reads 0.
  const auto material = [&](double x, double y) { return v.hull.material_at({x, y}).value; };
  // The bow wall is 230 mm of hardened steel either side of the 1.3 m port.
  EXPECT_EQ(material(9.3, 0.0), 0);
  // Half of 1.3 m is 0.65, so 0.6 is still inside the port and 0.7 is already in the wall. The two
  // probes pin the port's edge to within 0.1 m.
  EXPECT_EQ(material(9.3, 0.6), 0);
  EXPECT_EQ(material(9.3, 0.7), roster::hardened.value);
  EXPECT_EQ(material(9.3, -0.7), roster::hardened.value);
  // Behind it, composite either side of the same channel.
  EXPECT_EQ(material(9.13, 0.0), 0);
  EXPECT_EQ(material(9.13, 0.705), roster::composite.value);
  EXPECT_EQ(material(9.13, -0.705), roster::composite.value);
  // Bulkheads of steel, the magazine lined with composite.
  EXPECT_EQ(material(-1.6, 1.0), roster::steel.value);
  EXPECT_EQ(material(4.1, 2.035), roster::composite.value);
}

TEST(RosterBoss, CheekReadyRacksMirrorEachOther) {
  const Blueprint& b = boss();
  // The racks are found by name because their place in the list is not part of what is tested. The
  // pointers refer into the cached design, which outlives the test.
  const AmmoRack* right = nullptr;
  const AmmoRack* left = nullptr;
  for (const AmmoRack& r : b.racks) {
    if (r.name == "right cheek ready rack") right = &r;
    if (r.name == "left cheek ready rack") left = &r;
  }
  // These must stop the test, as the lines below dereference both pointers.
  ASSERT_NE(right, nullptr);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(right->mount, 2u);
  EXPECT_EQ(left->mount, 1u);
  EXPECT_EQ(left->pos.x, right->pos.x);
  // Mirroring across the hull's long axis keeps x and negates y and the angle. The comparisons are
  // exact, so the two racks may not differ even by rounding.
  EXPECT_EQ(left->pos.y, -right->pos.y);
  EXPECT_EQ(left->angle, -right->angle);
  EXPECT_EQ(left->load, right->load);
}

TEST(RosterBoss, OneSharedDesignCopiedToEveryCaller) {
  Blueprint a = roster::blueprint(StockDesign::Battleship);
  // A second copy, taken before the first is changed, so that it can serve as the reference at the
  // end.
  const Blueprint b = roster::blueprint(StockDesign::Battleship);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, boss());
  // If the first copy shared storage with the common design, the new name and the emptied mounts
  // would show up in the final comparison.
  a.name = "changed";
  a.mounts.clear();
  EXPECT_EQ(roster::boss::battleship(), b);
}

}  // namespace
}  // namespace sim
