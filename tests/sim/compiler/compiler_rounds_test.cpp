// Racks, their rounds and loadouts, and the rack fit of autoloader racks.

#include <gtest/gtest.h>

#include "sim/compiler/autoloader.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/issue.hpp"
#include "sim/fittings/rack.hpp"
#include "tests/sim/compiler/compiler_fixtures.hpp"

namespace sim {
namespace {

using test::bare_design;

// One round of 0.6 m fits along the 1 m length, five lie across and eight layers are stacked: 1 x
// 5 x 8 = 40. The last argument is false for a rack served by hand; an autoloader rack holds half.
TEST(CompilerRounds, PackingRuleOfTheWorkedExample) {
  EXPECT_EQ(AmmoRack::capacity_as(1.0, 0.5, 0.6, 0.075, false), 40u);
}

// The two empty arguments leave only the stock shells to search. The result is used without a
// check, so the name must be one that resolves.
double stowed_length(std::string_view name) {
  return rack::resolve_shell({}, {}, name)->round.stowed.length;
}

// A hull design with a 75 mm gun and one rack that holds 40 of its round.
Blueprint rack_of_forty(std::uint32_t count) {
  Blueprint d = bare_design();
  Turret t;
  t.guns.push_back(GunSlot{test::gun_of(0.075), {}, 0.0});
  d.turrets.push_back(t);
  d.mounts.push_back(Mount{"A", {5.0, 0.0}, 0.0, 0, false, MountMode::Player});
  const double l = stowed_length("75 mm AP");
  AmmoRack r;
  r.name = "R";
  // Taking the length from the round keeps the count at 40 if the stock round changes: 1.1 lengths
  // hold one round along, never two. The fixed 1 m does so only for rounds longer than half a
  // metre.
  r.length = l > 0.5 ? 1.1 * l : 1.0;  // one round along, five across, eight layers
  r.width = 0.5;
  r.load.push_back({"75 mm AP", count});
  d.racks.push_back(r);
  return d;
}

TEST(CompilerRounds, LoadoutOfExactlyItsCapacityFits) {
  // A round of 0.5 m or less would fit twice along the 1 m rack, and the capacity of 40 that these
  // tests build on would no longer hold.
  ASSERT_GT(stowed_length("75 mm AP"), 0.5);
  const Vehicle v = rack_of_forty(40).compile_vehicle();
  EXPECT_EQ(test::count_kind(v.issues, 15), 0u);
  ASSERT_EQ(v.racks.size(), 1u);
  ASSERT_EQ(v.racks[0].rounds.size(), 1u);
  EXPECT_EQ(v.racks[0].rounds[0].second, 40u);
  // One distance for each gun of the vehicle, and this design has one.
  EXPECT_EQ(v.racks[0].gun_distances.size(), 1u);
}

// 44 rounds in a rack for 40 make 110 %. The compiled rack keeps all 44 and is not cut to what
// fits, so the vehicle still shows what the design asked for.
TEST(CompilerRounds, OverfullLoadoutIsReportedAndKept) {
  const Vehicle v = rack_of_forty(44).compile_vehicle();
  const Issue* i = test::find_kind(v.issues, 15);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->text, "the loadout does not fit: it takes 110 % of the rack (44 x 75 mm AP (holds 40))");
  EXPECT_EQ(i->subject, (Subject{Subject::Rack{0}}));
  EXPECT_EQ(v.racks[0].rounds[0].second, 44u);
}

// The unknown shell is reported and dropped. The line of zero rounds is passed over although its
// name is unknown too, so there is one issue and not two. The two lines of the same shell become
// one entry of 10 + 2 = 12.
TEST(CompilerRounds, LineChecks) {
  Blueprint d = rack_of_forty(10);
  d.racks[0].load.push_back({"no such round", 3});
  d.racks[0].load.push_back({"nothing at all", 0});  // skipped without a word
  d.racks[0].load.push_back({"75 mm AP", 2});        // merges with the first line
  const Vehicle v = d.compile_vehicle();
  const Issue* i = test::find_kind(v.issues, 16);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->text, "there is no shell called 'no such round' (neither the design's own nor a stock one)");
  EXPECT_EQ(test::count_kind(v.issues, 16), 1u);
  ASSERT_EQ(v.racks[0].rounds.size(), 1u);
  EXPECT_EQ(v.racks[0].rounds[0].second, 12u);
}

TEST(CompilerRounds, GunWithoutItsRoundAndRoundWithoutItsGun) {
  Blueprint d = rack_of_forty(10);
  // One swap causes both warnings: the 75 mm gun loses its only round, and the 37 mm rounds have
  // no gun to fire them. Neither is an issue.
  d.racks[0].load = {{"37 mm AP", 5}};
  const Vehicle v = d.compile_vehicle();
  const Issue* none = test::find_kind(v.warnings, 20);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->text, "no round stowed for the 75 mm gun of 'A': it cannot fire");
  const Issue* unused = test::find_kind(v.warnings, 21);
  ASSERT_NE(unused, nullptr);
  EXPECT_EQ(unused->text, "rack 'R' holds 37 mm AP rounds that no gun of this design fires");
}

// With no rack at all, a single warning for the design replaces the one for each gun without
// rounds, which would only repeat it.
TEST(CompilerRounds, NoRackAtAll) {
  Blueprint d = rack_of_forty(1);
  d.racks.clear();
  const Vehicle v = d.compile_vehicle();
  EXPECT_EQ(test::count_kind(v.warnings, 19), 1u);
  EXPECT_EQ(test::count_kind(v.warnings, 20), 0u);
}

// A turret with an autoloaded 105 mm gun, its rack A beside the breech and
// a hull rack B; both hold 10 rounds by hand, 5 when feeding an autoloader.
Blueprint autoloaded(std::uint32_t in_a, std::uint32_t in_b) {
  Blueprint d = bare_design();
  Turret t;
  Gun g = test::gun_of(0.105);
  g.feed = Feed{Feed::Autoloader{}};
  t.guns.push_back(GunSlot{g, {}, 0.0});
  t.name = "T";
  d.turrets.push_back(t);
  d.mounts.push_back(Mount{"A", {0.0, 0.0}, 0.0, 0, false, MountMode::Player});
  const double l = stowed_length("105 mm HEAT");
  AmmoRack a;
  a.name = "A";
  // Long enough for one round along and no more, so the capacity depends on the width and the
  // layers alone.
  a.length = 1.05 * l;
  a.width = 0.28;
  a.mount = 0;
  // The breech ends 0.63 m behind the pivot. The rack's centre is 0.6 round lengths further back
  // and its half length is 0.525, which leaves a gap of 0.075 round lengths between them.
  a.pos = {-g.breech_length - 0.6 * l, 0.0};
  a.load.push_back({"105 mm HEAT", in_a});
  d.racks.push_back(a);
  // Copied so that both racks have the same size; resetting the mount is what makes this one a
  // hull rack, whose position is then read in the hull's frame.
  AmmoRack b = a;
  b.name = "B";
  b.mount.reset();
  b.pos = {4.0, 0.0};
  b.load = {{"105 mm HEAT", in_b}};
  d.racks.push_back(b);
  return d;
}

// A may hold 5 of its 8 rounds, so 3 must go. B has 8 of the 10 it holds by hand and takes 2; the
// last one has nowhere to go and is dropped. The design is changed in place, and the note is the
// only record of the lost round.
TEST(CompilerRackFit, OverflowMovesToTheNearestHullRackAndTheRestIsLeftOut) {
  Blueprint d = autoloaded(8, 8);
  ASSERT_EQ(AmmoRack::capacity_as(d.racks[0].length, d.racks[0].width, stowed_length("105 mm HEAT"), 0.105, false),
            10u);
  const std::vector<std::string> notes = autoloader::fit_autoloader_racks(d);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0],
            "'A' feeds an autoloader, so it holds half the rounds of a hand-served rack its size: 2 x 105 mm HEAT moved "
            "to 'B', 1 x 105 mm HEAT left out");
  EXPECT_EQ(d.racks[0].load, (std::vector<RackLoad>{{"105 mm HEAT", 5}}));
  EXPECT_EQ(d.racks[1].load, (std::vector<RackLoad>{{"105 mm HEAT", 10}}));
}

// Five is exactly the limit, so there is neither a note nor a change, even though B stands empty.
TEST(CompilerRackFit, RackAtItsAutoloaderCapacityIsLeftAlone) {
  Blueprint d = autoloaded(5, 0);
  const Blueprint before = d;
  EXPECT_TRUE(autoloader::fit_autoloader_racks(d).empty());
  EXPECT_EQ(d, before);
}

TEST(CompilerAutoloader, OneReadyRackListPerGunEvenWithoutRacks) {
  Blueprint d = autoloaded(5, 0);
  d.racks.clear();
  const Vehicle v = d.compile_vehicle();
  // The list runs parallel to the guns and is indexed by gun, so a gun without a ready rack needs
  // an empty entry and not a missing one.
  ASSERT_EQ(v.ready_racks.size(), v.guns.size());
  EXPECT_TRUE(v.ready_racks[0].empty());
  // With no racks in the design the autoloader's own issue is not raised.
  EXPECT_EQ(test::count_kind(v.issues, 61), 0u);
}

// Only the rack in the turret feeds the autoloader. Its capacity is halved from 10 to 5, so 6
// rounds make 120 %, and the text adds why the rack holds so few.
TEST(CompilerAutoloader, ReadyRackAndItsOverfullLoadout) {
  const Vehicle v = autoloaded(6, 0).compile_vehicle();
  ASSERT_EQ(v.ready_racks.size(), 1u);
  EXPECT_EQ(v.ready_racks[0], (std::vector<std::size_t>{0}));
  EXPECT_TRUE(v.racks[0].autoloader_rack);
  EXPECT_FALSE(v.racks[1].autoloader_rack);
  const Issue* i = test::find_kind(v.issues, 15);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->text,
            "the loadout does not fit: it takes 120 % of the rack, an autoloader rack: half the rounds of a "
            "hand-served rack this size (6 x 105 mm HEAT (holds 5))");
}

TEST(CompilerAutoloader, GunWithoutAReadyRack) {
  Blueprint d = autoloaded(5, 5);
  // Taking out A moves B to index 0, which is the rack the next line places. B belongs to the
  // hull, so it cannot serve as a ready rack however near it is.
  d.racks.erase(d.racks.begin());
  d.racks[0].pos = {0.0, -6.0};  // clear of the barrel: the turret turns all round
  const Vehicle v = d.compile_vehicle();
  const Issue* i = test::find_kind(v.issues, 61);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->text,
            "the autoloader of 'A' has no rack in its turret within 1.5 m of the breech: add a rack to the turret 'T' "
            "beside the breech, or load the gun by hand or by arms");
  EXPECT_EQ(i->subject, (Subject{Subject::Mount{0}}));
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// Reading applies the fit by itself: the file is written with 8 rounds in each rack, and the
// design read back has 5 in A. The notes come with the design, so the caller can show what was
// moved or left out.
TEST(CompilerRackFit, ReadingADesignFileFitsItsAutoloaderRacks) {
  const Blueprint d = autoloaded(8, 8);
  auto read = Blueprint::from_json(d.to_json());
  ASSERT_TRUE(read) << read.error();
  ASSERT_EQ(read->load_notes.size(), 1u);
  EXPECT_TRUE(read->load_notes[0].starts_with("'A' feeds an autoloader"));
  EXPECT_EQ(read->racks[0].load, (std::vector<RackLoad>{{"105 mm HEAT", 5}}));
}

}  // namespace
}  // namespace sim
