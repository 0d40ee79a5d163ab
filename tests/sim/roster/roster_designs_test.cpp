// Every stock design is an ordinary design that compiles, named by its table
// row, with its mounts numbered as its table gives them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/roster/designs.hpp"
#include "sim/roster/table.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {
namespace {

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
    const Blueprint d = roster::blueprint(e.design);
    EXPECT_EQ(d.name, e.name);
    const Vehicle v = d.compile_vehicle();
    EXPECT_EQ(v.issues, std::vector<Issue>{}) << e.name << ": " << (v.issues.empty() ? "" : v.issues[0].text);
    EXPECT_EQ(v.mounts.size(), d.mounts.size()) << e.name;
    EXPECT_EQ(v.engines.size(), d.engines.size()) << e.name;
    EXPECT_EQ(v.racks.size(), d.racks.size()) << e.name;
    EXPECT_EQ(v.stations.size(), d.stations.size()) << e.name;
    EXPECT_EQ(d.crew, d.stations.size()) << e.name;
    EXPECT_GT(v.full_mass.mass, 0.0) << e.name;
  }
}

TEST(RosterDesigns, MountsNumberedAsTheTablesGiveThem) {
  struct Case {
    StockDesign design;
    std::vector<std::string> mounts;
  };
  const Case cases[] = {
      {StockDesign::ScoutCar, {"turret"}},
      {StockDesign::Jackal, {"main gun"}},
      {StockDesign::AssaultGun, {"main gun"}},
      {StockDesign::MediumTank, {"main gun"}},
      {StockDesign::HeavyTank, {"main gun"}},
      {StockDesign::MultiTurret, {"bow gun", "left gun", "right gun", "tail gun"}},
      {StockDesign::Tavrosel, {"bow gun", "left sponson", "right sponson", "tail gun"}},
  };
  for (const Case& c : cases) EXPECT_EQ(mount_names(roster::blueprint(c.design)), c.mounts) << roster::entry(c.design).name;
  const Blueprint hydra = roster::blueprint(StockDesign::MultiTurret);
  EXPECT_FALSE(hydra.mounts[1].mirrored);
  EXPECT_TRUE(hydra.mounts[2].mirrored);
  EXPECT_EQ(hydra.turrets[hydra.mounts[1].turret].name, "side mantlet");
  EXPECT_EQ(hydra.turrets[hydra.mounts[3].turret].name, "tail mantlet");
}

TEST(RosterDesigns, RosterRoundsWhereTheGunsNeedThem) {
  EXPECT_EQ(shell_names(roster::blueprint(StockDesign::AssaultGun)),
            (std::vector<std::string>{"105 mm AP", "105 mm HE"}));
  EXPECT_EQ(shell_names(roster::blueprint(StockDesign::HeavyTank)), (std::vector<std::string>{"88 mm AP", "88 mm HE"}));
  EXPECT_EQ(shell_names(roster::blueprint(StockDesign::MultiTurret)),
            (std::vector<std::string>{"57 mm AP", "57 mm HE"}));
  EXPECT_EQ(shell_names(roster::blueprint(StockDesign::Tavrosel)),
            (std::vector<std::string>{"122 mm APHE", "122 mm HE"}));
  EXPECT_TRUE(roster::blueprint(StockDesign::Jackal).shells.empty());
}

TEST(RosterDesigns, ReadyRacksForTheAutoloadedGuns) {
  // The autoloader step gives each autoloaded gun without one a rack riding in its turret.
  const Blueprint warden = roster::medium_tank();
  int in_turret = 0;
  for (const AmmoRack& r : warden.racks) in_turret += r.mount == 0u ? 1 : 0;
  EXPECT_EQ(in_turret, 1);
  const Blueprint jackal = roster::blueprint(StockDesign::Jackal);
  for (const AmmoRack& r : jackal.racks) EXPECT_FALSE(r.mount.has_value());
}

TEST(RosterDesigns, SamplesAndTheMediumTankAsBuilt) {
  EXPECT_EQ(roster::blueprint(StockDesign::MediumTank), roster::medium_tank());
  EXPECT_EQ(roster::blueprint(StockDesign::CasemateTank).name, "casemate tank");
  EXPECT_EQ(roster::blueprint(StockDesign::GunCarrier).name, "twin gun carrier");
  EXPECT_EQ(roster::blueprint(StockDesign::Jackal), roster::blueprint(StockDesign::Jackal));
}

}  // namespace
}  // namespace sim
