/*
 * Checks the warnings drawn from a finished automation layout: their texts, kinds, order, place
 * and subject. The tests fill a vehicle and a layout by hand, then let add_warnings append to
 * layout.warnings. The two structures must agree by index: reach entries follow the vehicle's
 * arms, stops its rails and chains its guns. The naming of spots and of obstacles is tested apart
 * from that, the latter on a small hull of armour and empty space.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/automation/automation.hpp"
#include "sim/automation/warnings.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/shell/shell.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/sim/numbers.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::automation_warnings_test {
namespace {

Shell round_of(std::string name, double kg) {
  Shell s;
  s.name = std::move(name);
  s.diameter = 0.075;
  s.round.stowed.mass = kg;
  return s;
}

struct Fixture {
  Vehicle v;
  AutomationLayout layout;
  Fixture() {
    CompiledMount m;
    m.name = "T";
    v.mounts = {m};
    CompiledGun g;
    g.gun.caliber = 0.075;
    // "AP" stands here twice, at 15 kg and at 99 kg. No AP warning is expected below, so the
    // heavier namesake must not be the one that is weighed.
    g.rounds = {round_of("AP", 15.0), round_of("HE", 20.0), round_of("AP", 99.0), round_of("SMK", 30.0)};
    v.guns = {g};
    v.mounts[0].guns = {0};
    CompiledRack r1, r2;
    r1.rack.name = "front";
    r1.rounds = {{round_of("AP", 15.0), 5}};
    r2.rack.name = "back";
    // The count of 0 lists SMK without stowing it. At 30 kg it would otherwise be reported as too
    // heavy for a light arm, which lifts 15 kg.
    r2.rounds = {{round_of("HE", 20.0), 5}, {round_of("SMK", 30.0), 0}};
    v.racks = {r1, r2};
    LoaderArm a;
    a.name = "A";
    a.reach = 1.0;
    a.pos = {1, 2};
    // Copies with the same reach and position, so differences between the arms' warnings come from
    // the layout alone.
    v.arms = {a, a, a, a};
    v.arms[1].name = "B";
    v.arms[2].name = "C";
    v.arms[3].name = "D";
    v.rails = {CompiledRail::of(Rail{"R", {{3, 0}, {5, 0}}, {}})};
    layout.reach.resize(4);
    // The flags differ on purpose: the false one on the second stop yields the "out of everyone's
    // reach" warning for the far end.
    layout.stops = {{StopReach{{}, {3, 0}, true}, StopReach{{}, {5, 0}, false}}};
    layout.rail_doors = {{}};
  }
};

std::vector<std::string> texts(const AutomationLayout& l) {
  std::vector<std::string> out;
  // With the kind put before the text, one vector comparison covers kind, wording and order
  // together.
  for (const Issue& i : l.warnings) out.push_back(std::to_string(i.kind) + " " + i.text);
  return out;
}

TEST(LayoutWarnings, SpotNames) {
  const Fixture f;
  EXPECT_EQ(automation::spot_name(f.v, Spot::rack(1)), "rack 'back'");
  // An index past the end must fall back to a general name instead of reading outside the
  // vehicle's lists.
  EXPECT_EQ(automation::spot_name(f.v, Spot::rack(9)), "a rack");
  EXPECT_EQ(automation::spot_name(f.v, Spot::stop(0, 1)), "the far end of rail 'R'");
  EXPECT_EQ(automation::spot_name(f.v, Spot::stop(4, 1)), "a rail stop");
  EXPECT_EQ(automation::spot_name(f.v, Spot::arm(3)), "arm 'D'");
  EXPECT_EQ(automation::spot_name(f.v, Spot::arm(4)), "an arm");
  EXPECT_EQ(automation::spot_name(f.v, Spot::breech(0)), "the breech of the 75 mm gun of 'T'");
}

TEST(LayoutWarnings, IdleObstructedAndHeavy) {
  Fixture f;
  // A: in the chain, swings blocked (a breech pair gives nothing), blocked by
  // a wall with no armour behind it.
  f.layout.reach[0].touches = {{Spot::rack(0), 0, 0.5}, {Spot::rack(1), 0, 0.5}};
  f.layout.reach[0].breeches = {BreechCover{}};
  f.layout.reach[0].blocked = {{Spot::stop(0, 0), {2, 2}}};
  f.layout.reach[0].blocked_swings = {{Spot::rack(0), Spot::rack(1)}, {Spot::breech(0), Spot::breech(0)}};
  // B reaches the breech only; C a rack only; D another arm only.
  f.layout.reach[1].breeches = {BreechCover{}};
  f.layout.reach[2].touches = {{Spot::rack(0), 0, 0.5}};
  f.layout.reach[3].touches = {{Spot::arm(0), 0, 0.5}};
  // Both chains run through arm 0 alone, which leaves B, C, D and the rail outside any chain and
  // due an idle warning.
  const Chain direct{0, 0, {Link{Link::Arm{0, Spot::rack(0), Spot::breech(0)}}}};
  const Chain again{0, 1, {Link{Link::Arm{0, Spot::rack(1), Spot::breech(0)}}}};
  f.layout.chains = {{{direct, 0.0}, {again, 0.0}}};
  automation::add_warnings(f.layout, f.v);
  EXPECT_EQ(texts(f.layout), (std::vector<std::string>{
                                 "44 arm 'A' cannot reach the first end of rail 'R': armour is in the way",
                                 "44 arm 'A' cannot swing between rack 'front' and rack 'back': armour is in the way",
                                 "32 arm 'B' can load the 75 mm gun of 'T' but nothing brings it rounds",
                                 "32 arm 'C' can take rounds from a rack but cannot pass them on towards any gun",
                                 "32 arm 'D' is not part of any chain from a rack to a breech",
                                 "30 the far end of rail 'R' is out of everyone's reach",
                                 "32 rail 'R' is not part of any chain from a rack to a breech",
                                 // 15 kg passes a light arm; HE once for both chains; SMK is not stowed.
                                 "31 a HE round (20 kg) is too heavy for arm 'A' (light, lifts 15 kg)",
                             }));
  EXPECT_EQ(f.layout.warnings[0].at, (Vec2{2, 2}));
  EXPECT_EQ(f.layout.warnings[0].subject, (Subject{Subject::Arm{0}}));

  // A clip of 80 counts as 60.
  Fixture clip;
  clip.v.guns[0].gun.feed.value = Feed::Clip{80};
  clip.layout.reach[0].touches = {{Spot::rack(0), 0, 0.5}};
  clip.layout.reach[0].breeches = {BreechCover{}};
  // This chain takes from rack 0, which holds AP alone, yet HE is reported: the weight check
  // covers rounds stowed in other racks too. 60 rounds of 20 kg make the 1,200 kg.
  clip.layout.chains = {{{direct, 0.0}}};
  automation::add_warnings(clip.layout, clip.v);
  EXPECT_EQ(texts(clip.layout).back(), "31 a clip of 60 HE rounds (1,200 kg) is too heavy for arm 'A' (light, lifts 15 kg)");
}

TEST(LayoutWarnings, ArmWithNothingAtAll) {
  Fixture f;
  // Rails and stops are matched by index, so they are emptied together.
  f.v.rails.clear();
  f.layout.stops.clear();
  f.layout.chains = {{}};
  automation::add_warnings(f.layout, f.v);
  // Fatal on failure because the next lines index the list. The stowed 20 kg HE adds no fifth
  // warning, as no chain makes an arm carry it.
  ASSERT_EQ(f.layout.warnings.size(), 4u);
  EXPECT_EQ(f.layout.warnings[0].text, "arm 'A' reaches nothing it could take a round from or put one down on");
  EXPECT_EQ(f.layout.warnings[0].kind, automation::idle_arm);
  (void)pi;
}

// A hull of two boxes side by side: armour in [0, 1] x [0, 1], an empty room in [1, 2].
Hull two_rooms(bool room) {
  const std::vector<std::pair<Vec2, Vec2>> segs{{{0, 0}, {2, 0}}, {{2, 0}, {2, 1}}, {{2, 1}, {0, 1}},
                                                {{0, 1}, {0, 0}}, {{1, 0}, {1, 1}}};
  Hull h;
  // The fifth segment is the partition at x = 1; leaving it out gives a single face from 0 to 2.
  h.arrangement = Arrangement::build(room ? std::span(segs) : std::span(segs).first(4));
  h.face_material.assign(h.arrangement.faces.size(), MaterialId{0});
  // Face 0 is passed over and keeps material 0. With the partition, the left face starts at x = 0
  // and becomes armour while the right one starts at x = 1 and stays empty.
  for (std::size_t i = 1; i < h.arrangement.faces.size(); ++i)
    if (h.arrangement.faces[i].min.x < 0.5) h.face_material[i] = MaterialId{1};
  return h;
}

TEST(LayoutWarnings, NamesTheObstacle) {
  Vehicle v;
  v.hull = two_rooms(true);
  // The path enters through x = 0 in both hulls; what lies behind the armour decides the name,
  // here the room beyond x = 1.
  EXPECT_EQ(automation::obstacle(v, {-1, 0.5}, {0.5, 0.5}), "the bulkhead");
  EXPECT_EQ(automation::obstacle(v, {-1, 0.5}, {-0.5, 0.5}), "armour");  // crosses no boundary
  v.hull = two_rooms(false);  // the armour runs to x = 2, then the outside
  EXPECT_EQ(automation::obstacle(v, {-1, 0.5}, {0.5, 0.5}), "the hull's wall");
  CompiledMount m;
  m.name = "T";
  m.hull = two_rooms(false);
  // The pivot shifts this hull to x = -3 to -1, so the path below enters its armour and stays
  // clear of the vehicle's own hull at x = 0.
  m.pivot = {-3, 0};
  v.mounts = {m};
  EXPECT_EQ(automation::obstacle(v, {-3.5, 0.5}, {-2.5, 0.5}), "the armour of 'T'");
}

}  // namespace
}  // namespace sim::automation_warnings_test
