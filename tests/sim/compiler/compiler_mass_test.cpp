// The mass stage: part masses from their sizes, scrap in its bins counted
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/vehicle/price.hpp"
// once, and the vehicle's aggregates.

#include <gtest/gtest.h>

#include "tests/sim/compiler/compiler_fixtures.hpp"
#include "sim/armour/blueprint.hpp"

namespace sim {
namespace {

using test::bare_design;

TEST(CompilerMass, PartMassesFromTheirSizes) {
  struct Case {
    const char* what;
    void (*add)(Blueprint&);
    double kg;
  } cases[] = {
      {"wheel 1 m across, 0.3 m tyre",
       [](Blueprint& d) {
         Wheel w;
         w.diameter = 1.0;
         w.width = 0.3;
         d.wheels.push_back(w);
       },
       135.0},
      {"engine of 300 kW", [](Blueprint& d) { d.engines.push_back(Engine{"e", {}, 0.0, 300000.0}); }, 1550.0},
      {"crane arm of 2 m reach",
       [](Blueprint& d) {
         LoaderArm a;
         a.reach = 2.0;
         a.class_ = ArmClass::crane;
         d.arms.push_back(a);
       },
       4300.0},
      {"rail of 1 m and 3 m",
       [](Blueprint& d) { d.rails.push_back(Rail{"r", {{0.0, 0.0}, {1.0, 0.0}, {1.0, 3.0}}, {}}); }, 140.0},
  };
  for (const Case& c : cases) {
    Blueprint d = bare_design();
    c.add(d);
    const Vehicle v = d.compile_vehicle();
    EXPECT_NEAR(v.empty_mass.mass, c.kg, 1e-9) << c.what;
  }
}

TEST(CompilerMass, ArmourWeighsItsNetAreaInTheMassThePriceAndTheAccount) {
  // A 6 x 3 m ring of steel 0.1 m thick: one face, 18 m² within its outer
  // edge, with the 5.8 x 2.8 m room inside it a hole of 16.24 m². By hand:
  // 1.76 m², 2 m tall at 7850 kg/m³.
  Blueprint d = bare_design();
  d.add_rect(-3.0, -1.5, 3.0, 1.5);
  d.add_rect(-2.9, -1.4, 2.9, 1.4);
  d.paints.push_back({{-2.95, 0.0}, test::steel});
  const double kg = 1.76 * 2.0 * 7850.0;
  const Vehicle v = d.compile_vehicle();
  const FaceId ring = v.hull.arrangement.locate({-2.95, 0.0});
  ASSERT_NE(ring, 0u);
  EXPECT_NEAR(v.hull.arrangement.faces[ring].area, 18.0, 1e-9) << "the ring's area within its outer edge";
  EXPECT_NEAR(face_armour_kg(v.hull, ring), kg, 1e-6);
  EXPECT_NEAR(armour_kg(v.hull), kg, 1e-6);
  EXPECT_NEAR(v.empty_mass.mass, kg, 1e-6);  // nothing else aboard: no crew, no scrap
  const cost::PriceBreakdown price = v.price();
  ASSERT_FALSE(price.items.empty());
  EXPECT_EQ(price.items[0].name, "hull armour: steel");
  EXPECT_EQ(price.items[0].detail, "27,632 kg");
}

TEST(CompilerMass, RailMassIsSharedAlongItsSegments) {
  Blueprint d = bare_design();
  d.rails.push_back(Rail{"r", {{0.0, 0.0}, {1.0, 0.0}, {1.0, 3.0}}, {}});
  const Vehicle v = d.compile_vehicle();
  // 35 kg at (0.5, 0) and 105 kg at (1, 1.5).
  EXPECT_NEAR(v.empty_mass.centre.x, (35.0 * 0.5 + 105.0 * 1.0) / 140.0, 1e-12);
  EXPECT_NEAR(v.empty_mass.centre.y, (105.0 * 1.5) / 140.0, 1e-12);
}

TEST(CompilerMass, ScrapInItsBinsIsCountedOnce) {
  Blueprint d = bare_design();
  d.scrap = 3000.0;
  for (const double y : {-1.0, 1.0}) {
    ScrapBin b;
    b.name = "bin";
    b.pos = {0.0, y};
    b.length = 1.0;
    b.width = 1.0;
    d.scrap_bins.push_back(b);
  }
  const Vehicle v = d.compile_vehicle();
  EXPECT_DOUBLE_EQ(v.scrap, 2400.0);
  // Two empty bins of 40 kg, the 2400 kg they hold, and the 600 kg that did
  // not fit riding loose: the 3000 kg asked for, once.
  EXPECT_NEAR(v.empty_mass.mass, 80.0 + 3000.0, 1e-9);
  const Issue* w = test::find_kind(v.warnings, 57);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->text, "the scrap bins hold 2,400 kg; 3,000 kg of scrap asked for: 600 kg left behind");
}

TEST(CompilerMass, ScrapWithoutBinsRidesWithTheCrew) {
  Blueprint d = bare_design();
  d.scrap = 300.0;
  d.crew = 2;
  d.engines.push_back(Engine{"e", {1.0, 0.0}, 0.0, 0.0});  // left out: no power
  const Vehicle v = d.compile_vehicle();
  EXPECT_DOUBLE_EQ(v.scrap, 300.0);
  EXPECT_NEAR(v.empty_mass.mass, 180.0 + 300.0, 1e-9);
  EXPECT_EQ(v.empty_mass.centre, (Vec2{0.0, 0.0}));
  EXPECT_NE(test::find_kind(v.warnings, 56), nullptr);
  EXPECT_NE(test::find_kind(v.warnings, 18), nullptr);
}

TEST(CompilerMass, NotANumberScrapCountsAsNone) {
  Blueprint d = bare_design();
  d.scrap = std::numeric_limits<double>::quiet_NaN();
  const Vehicle v = d.compile_vehicle();
  EXPECT_EQ(v.scrap, 0.0);
  EXPECT_EQ(v.empty_mass.mass, 0.0);
}

}  // namespace
}  // namespace sim
