// The starter designs every career may field.

#include <gtest/gtest.h>

#include "sim/career/starter.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/issue.hpp"
#include "sim/roster/builders.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {
namespace {

// Pins the design down to its coordinates and then compiles it. The size checks are ASSERTs
// because the lines after them index into those lists, and going on with a short list would read
// past its end.
TEST(Starter, RecruitIsASmallSteelBox) {
  const Blueprint r = starter::recruit();
  EXPECT_EQ(r.name, "Recruit");
  EXPECT_EQ(r.crew, 3u);
  ASSERT_FALSE(r.engines.empty());
  EXPECT_EQ(r.engines[0].name, "small petrol engine");
  EXPECT_EQ(r.engines[0].power, 65000.0);
  ASSERT_EQ(r.tracks.size(), 2u);
  EXPECT_EQ(r.tracks[0].a, (Vec2{-2.4, 1.5}));
  EXPECT_EQ(r.tracks[1].width, 0.3);
  // A ring of four walls and no port: 12 lines, one mark per wall.
  ASSERT_EQ(r.lines.size(), 12u);
  EXPECT_EQ(r.lines[0].a, (Vec2{-2.5, -1.3}));
  EXPECT_EQ(r.lines[1].a, (Vec2{2.5, -1.3}));
  EXPECT_TRUE(r.arcs.empty());
  ASSERT_EQ(r.paints.size(), 4u);
  // Walls in the order of the paint marks: right, front, left, rear. A mark sits halfway through
  // its wall, so it is offset inwards by half the thickness: the right side gives -1.3 + 0.01 =
  // -1.29 and the rear -2.5 + 0.006 = -2.494.
  const double thickness[] = {0.02, 0.03, 0.02, 0.012};
  EXPECT_NEAR(r.paints[0].at.y, -1.3 + thickness[0] / 2.0, 1e-12);  // right side
  EXPECT_NEAR(r.paints[1].at.x, 2.5 - thickness[1] / 2.0, 1e-12);   // front
  EXPECT_NEAR(r.paints[2].at.y, 1.3 - thickness[2] / 2.0, 1e-12);   // left side
  EXPECT_NEAR(r.paints[3].at.x, -2.5 + thickness[3] / 2.0, 1e-12);  // rear
  for (const PaintMark& p : r.paints) EXPECT_EQ(p.material, roster::steel);
  const Vehicle v = r.compile_vehicle();
  // Comparing with an empty list makes a failure print the text of the first issue; the
  // conditional keeps it from indexing an empty list.
  EXPECT_EQ(v.issues, std::vector<Issue>{}) << (v.issues.empty() ? "" : v.issues[0].text);
}

// The order matters as well as the contents: Recruit comes first and Hornet second.
TEST(Starter, NoScrapAboardEither) {
  const auto designs = starter::designs();
  ASSERT_EQ(designs.size(), 2u);
  EXPECT_EQ(designs[0], starter::recruit());
  EXPECT_EQ(designs[1].name, "Hornet");
  for (const Blueprint& d : designs) {
    EXPECT_EQ(d.scrap, 0.0) << d.name;
    EXPECT_TRUE(d.scrap_bins.empty()) << d.name;
  }
  auto again = starter::designs();
  EXPECT_EQ(again, designs);
  // Changing the returned list must not reach later callers, so a new call still has to give the
  // original name.
  again[0].name = "changed";
  EXPECT_EQ(starter::designs()[0].name, "Recruit");
}

}  // namespace
}  // namespace sim
