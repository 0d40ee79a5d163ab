// Every sample design compiles to exactly the issues and warnings pinned
// here (none: the samples are clean designs), with the parts they are built
// from all kept.

#include <gtest/gtest.h>

#include "sim/design/samples.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/issue.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/rack.hpp"
#include "tests/sim/compiler/compiler_fixtures.hpp"

namespace sim {
namespace {

// One row of the table below: the name is streamed into each failure message, since four designs
// run through the same checks in one test.
struct Sample {
  const char* name;
  Blueprint design;
};

TEST(CompilerSamples, EverySampleCompilesClean) {
  const Sample samples[] = {
      {"box hull", samples::box_hull(4.0, 2.0, 0.05)},
      {"wedge tank", samples::wedge_tank()},
      {"casemate tank", samples::casemate_tank()},
      {"rail casemate", samples::rail_casemate()},
  };
  for (const Sample& s : samples) {
    const Vehicle v = s.design.compile_vehicle();
    // EXPECT rather than ASSERT lets the remaining samples run after one fails; the message quotes
    // just the first issue's text.
    EXPECT_EQ(v.issues, std::vector<Issue>{}) << s.name << ": " << (v.issues.empty() ? "" : v.issues[0].text);
    EXPECT_EQ(v.warnings, std::vector<Issue>{}) << s.name << ": "
                                                << (v.warnings.empty() ? "" : v.warnings[0].text);
    // Sizes are compared kind by kind, so a part dropped during compilation fails here even when
    // no issue was raised for it.
    EXPECT_EQ(v.mounts.size(), s.design.mounts.size()) << s.name;
    EXPECT_EQ(v.engines.size(), s.design.engines.size()) << s.name;
    EXPECT_EQ(v.racks.size(), s.design.racks.size()) << s.name;
    EXPECT_EQ(v.arms.size(), s.design.arms.size()) << s.name;
    EXPECT_EQ(v.rails.size(), s.design.rails.size()) << s.name;
    EXPECT_EQ(v.stations.size(), s.design.stations.size()) << s.name;
    EXPECT_GT(v.full_mass.mass, 0.0) << s.name;
  }
}

TEST(CompilerSamples, CasemateGunShieldTurnsInItsNotch) {
  const Vehicle v = samples::casemate_tank().compile_vehicle();
  // ASSERT stops the test here because mounts[0] on an empty vector would be undefined behaviour;
  // the guns check below does the same for guns[0].
  ASSERT_EQ(v.mounts.size(), 1u);
  const Traverse& t = v.mounts[0].traverse;
  // Neither blocked nor a full circle: the mount turns within limits, and both directions must
  // leave more than 0.1.
  EXPECT_FALSE(t.blocked);
  EXPECT_FALSE(t.full_circle);
  EXPECT_GT(t.room_pos, 0.1);
  EXPECT_GT(t.room_neg, 0.1);
  ASSERT_EQ(v.guns.size(), 1u);
  EXPECT_TRUE(v.guns[0].main);
  EXPECT_FALSE(v.guns[0].rounds.empty());
  EXPECT_EQ(v.ready_racks.size(), 1u);
}

}  // namespace
}  // namespace sim
