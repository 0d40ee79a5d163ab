// The sample vehicles: they compile, their crew layouts and issue lists stay
// as pinned, and their design files read back to the same text.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/core/format.hpp"
#include "sim/crew/layout.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {
namespace {

// The name must equal the name inside the blueprint that make returns, which the tests check. make
// builds a new blueprint at each call, so two calls can be compared.
struct Sample {
  const char* name;
  std::function<Blueprint()> make;
};

// The order is tied to the pinned lists further down, which are matched to it by index. A sample
// added, removed or moved here needs the same change there.
const Sample samples_list[] = {
    {"light tank", samples::light_tank},       {"casemate tank", samples::casemate_tank},
    {"rail-fed casemate", samples::rail_casemate}, {"armoured car", samples::armoured_car},
    {"twin gun carrier", samples::twin_gun_carrier},
};

// One line per station, per warning and per issue: what the pins compare.
std::vector<std::string> summary(const Vehicle& v, const CrewLayout& l) {
  // The lines come in a fixed order: plan, stations, warnings, estimates, issues. The pins compare
  // whole lists, so an extra, missing or reordered line fails as surely as a changed one.
  std::vector<std::string> out;
  out.push_back(std::string(l.open ? "open" : "hull") + " plan, home " +
                (l.home ? std::to_string(*l.home) : "none") + ", " + std::to_string(l.hull.piece_count) + " pieces");
  // Positions are rounded to three decimals, so tiny differences in the arithmetic do not break a
  // pin. A station off the floor gets a suffix, which none of the pinned lines has.
  for (const LayoutStation& s : l.stations)
    out.push_back("station " + crew::describe(s.role, v) + " at (" + fixed(s.pos.x, 3) + ", " + fixed(s.pos.y, 3) +
                  ")" + (s.on_floor ? "" : " off the floor"));
  for (const CrewWarning& w : l.warnings) out.push_back("warning " + std::to_string(w.issue.kind) + ": " + w.issue.text);
  // An empty estimate still gets a line, so the lines after it keep their places and a lost
  // estimate shows as such.
  for (const std::optional<LoadingEstimate>& e : l.estimates) out.push_back(e ? "estimate " + e->describe() : "no estimate");
  for (const Issue& i : v.issues) out.push_back("issue " + std::to_string(i.kind) + ": " + i.text);
  return out;
}

TEST(CrewSamples, DesignsAreTheSameOnEveryCallAndReadBackByteForByte) {
  for (const Sample& s : samples_list) {
    SCOPED_TRACE(s.name);
    const Blueprint d = s.make();
    EXPECT_EQ(d.name, s.name);
    // Two separate calls must write the same text, so a sample may not depend on anything that
    // changes from call to call.
    EXPECT_EQ(d.to_json(), s.make().to_json());
    const std::string text = d.to_json();
    auto back = Blueprint::from_json(text);
    ASSERT_TRUE(back) << back.error();
    // Comparing the text written again, rather than the fields, also catches a value that is read
    // back slightly off or a key that is dropped.
    EXPECT_EQ(back->to_json(), text);
  }
}

TEST(CrewSamples, TwinGunCarrierSharesOneTurret) {
  const Blueprint d = samples::twin_gun_carrier();
  // The sizes are asserted first because the lines below index into both lists. Both mounts must
  // name turret 0, with just the second one mirrored.
  ASSERT_EQ(d.turrets.size(), 1u);
  ASSERT_EQ(d.mounts.size(), 2u);
  EXPECT_EQ(d.mounts[0].turret, 0u);
  EXPECT_EQ(d.mounts[1].turret, 0u);
  EXPECT_FALSE(d.mounts[0].mirrored);
  EXPECT_TRUE(d.mounts[1].mirrored);
  // These lengths are compared exactly, without a tolerance.
  EXPECT_EQ(samples::light_tank().scrap_bins[0].length, 0.56);
  EXPECT_EQ(samples::armoured_car().scrap_bins[0].length, 0.2);
}

// The samples' crew stations all stand on one closed hull floor, so none gets
// a warning and every hand-served gun gets an estimate.
TEST(CrewSamples, LayoutsAndIssuesArePinned) {
  const std::vector<std::vector<std::string>> expected = {
      {
        "hull plan, home 0, 1 pieces",
        "station gunner of 'turret' at (2.000, 0.650)",
        "station driver at (2.000, -0.650)",
        "station loader of the 37 mm gun of 'turret' at (0.650, 0.600)",
        "station commander at (0.650, -0.650)",
        "estimate about 1.8 s: 1.6 s handling + 0.2 s fetching",
        "estimate about 0.1 s: 0.1 s handling, rounds at hand",
      },
      {
        "hull plan, home 0, 1 pieces",
        "station driver at (2.150, 1.200)",
        "station gunner of 'main gun' at (1.300, 0.250)",
        "station loader of 'main gun' at (1.300, -0.350)",
        "station commander at (0.800, 0.500)",
        "estimate about 5.9 s: 5.3 s handling + 0.6 s fetching",
      },
      {
        "hull plan, home 0, 1 pieces",
        "station driver at (2.150, 1.200)",
        "station gunner of 'main gun' at (1.300, 0.250)",
        "station loader of 'main gun' at (1.300, -0.350)",
        "station commander at (0.800, 0.500)",
        "estimate about 7.3 s: 5.3 s handling + 2.0 s fetching",
      },
      {
        "hull plan, home 0, 1 pieces",
        "station gunner of 'turret' at (1.400, 0.500)",
        "station driver at (1.400, -0.500)",
        "station commander at (-0.300, 0.000)",
        "estimate about 1.7 s: 1.6 s handling + 0.1 s fetching",
        "estimate about 0.1 s: 0.1 s handling, rounds at hand",
      },
      {
        "hull plan, home 0, 1 pieces",
        "station driver at (1.350, -0.700)",
        "station gunner of 'left turret' at (2.750, 0.750)",
        "station gunner of 'right turret' at (2.750, -0.750)",
        "station loader of the 37 mm gun of 'left turret' at (1.350, 0.750)",
        "estimate about 1.8 s: 1.7 s handling + 0.1 s fetching",
        "estimate about 0.1 s: 0.1 s handling, rounds at hand",
        "estimate about 1.8 s: 1.7 s handling + 0.1 s fetching",
        "estimate about 0.1 s: 0.1 s handling, rounds at hand",
      },
  };
  // Runs over samples_list, so expected needs at least as many lists. The light tank's, for
  // example, has seven lines: one for the plan, four stations and two estimates. The two casemates
  // differ only in their fetching time, 5.3 + 0.6 = 5.9 s against 5.3 + 2.0 = 7.3 s. No list has a
  // warning or issue line, so a new one of either fails the test.
  for (std::size_t i = 0; i < std::size(samples_list); ++i) {
    SCOPED_TRACE(samples_list[i].name);
    const Vehicle v = samples_list[i].make().compile_vehicle();
    EXPECT_EQ(summary(v, crew::layout(v)), expected[i]);
  }
}

}  // namespace
}  // namespace sim
