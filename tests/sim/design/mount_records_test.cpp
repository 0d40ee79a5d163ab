/*
 * Checks how gun, slot, turret and mount records go to JSON and back, how older mount records are
 * turned into separate turret designs, and the geometry of gun outlines and mirroring. Written
 * text is compared as whole strings or fragments, so key order and number format count as part of
 * the file format. Reading yields a result that tests false on failure and then carries the
 * message. Each test builds its own values, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "sim/core/json.hpp"
#include "sim/design/mount.hpp"
#include "sim/core/angles.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::mount_records_test {
namespace {

// Five rounds lie within the 2 to 60 that validation names. The feed differs from the default, so
// a round trip that dropped it would fail the comparison.
Gun gun_75() { return Gun{0.075, 3.6, 0.45, 0.3, Feed{Feed::Clip{5}}}; }

TEST(GunSlotJson, WrittenAsTheExampleAndReadWithDefaults) {
  const GunSlot slot{gun_75(), {0.6, 0.0}, 0.0};
  EXPECT_EQ(json::to_string(slot),
            R"({"gun":{"caliber":0.075,"barrel_length":3.6,"breech_length":0.45,"recoil_length":0.3,)"
            R"("feed":{"type":"clip","rounds":5}},"offset":{"x":0.6,"y":0.0},"angle":0.0})");
  EXPECT_EQ(json::from_str<GunSlot>(json::to_string(slot)), slot);

  // Offset, angle and feed are absent and take their defaults; the unknown key "note" is skipped
  // without an error.
  const auto bare = json::from_str<GunSlot>(
      R"({"gun":{"caliber":0.075,"barrel_length":3.6,"breech_length":0.45,"recoil_length":0.3},"note":1})");
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_EQ(bare->offset, Vec2{});
  EXPECT_EQ(bare->angle, 0.0);
  EXPECT_EQ(bare->gun.feed, Feed{});  // no feed: manual
}

TEST(GunJson, ClipRoundsAreReadAsStoredAndCheckedLater) {
  const std::string head = R"({"caliber":0.075,"barrel_length":3.6,"breech_length":0.45,"recoil_length":0.3,)";
  // A clip needs its round count to be read at all, but a count of 0 is read and refused only by
  // validate().
  EXPECT_FALSE(json::from_str<Gun>(head + R"("feed":{"type":"clip"}})"));
  const auto empty_clip = json::from_str<Gun>(head + R"("feed":{"type":"clip","rounds":0}})");
  ASSERT_TRUE(empty_clip);
  EXPECT_EQ(empty_clip->validate().error(), "a clip holds between 2 and 60 rounds");
  // 4294967296 is 2^32, one past the largest unsigned 32-bit value: reading must refuse it, not
  // wrap it round to the 0 accepted above.
  EXPECT_FALSE(json::from_str<Gun>(head + R"("feed":{"type":"clip","rounds":4294967296}})"));
  EXPECT_FALSE(json::from_str<Gun>(head + R"("feed":{"type":"belt"}})"));
}

TEST(TurretJson, ListsAlwaysWrittenSketchOnlyWhenItHoldsSomething) {
  Turret t;
  t.name = "T";
  t.lines = {StructLine{{0, 0}, {1, 0}, 0}};
  t.guns = {GunSlot{gun_75(), {0.6, 0.0}, 0.0}};
  const std::string plain = json::to_string(t);
  EXPECT_EQ(plain.find("sketch"), std::string::npos);
  EXPECT_NE(plain.find(R"("arcs":[],"paints":[])"), std::string::npos);
  EXPECT_EQ(json::from_str<Turret>(plain), t);

  // A single dimension is enough to make the sketch count as non-empty, and the key then follows
  // the drive.
  Dimension d;
  d.value = "1.5";
  t.sketch.dimensions.push_back(d);
  const std::string with_sketch = json::to_string(t);
  EXPECT_NE(with_sketch.find(R"("drive":{"power":2000.0},"sketch":{"dimensions":[)"), std::string::npos);
  EXPECT_EQ(json::from_str<Turret>(with_sketch), t);
  // The same round trip through the value tree, with no text in between.
  EXPECT_EQ(json::from_value<Turret>(json::to_value(t)), t);
}

TEST(TurretJson, MissingKeysTakeTheirDefaultsAndBadOnesRefuse) {
  const auto bare = json::from_str<Turret>(R"({"name":"T","colour":"green"})");
  ASSERT_TRUE(bare) << bare.error();
  // A drive left out altogether gets 2000, whereas a drive object without its power is refused
  // below.
  EXPECT_EQ(bare->drive.power, 2000.0);
  EXPECT_TRUE(bare->guns.empty());
  EXPECT_TRUE(bare->sketch.empty());

  // The messages include the position, counted from 1, where reading stopped. In the first, column
  // 22 is the brace closing the empty drive; in the duplicate case, column 18 is the closing quote
  // of the second key, before its value.
  const std::pair<std::string, std::string> refusals[] = {
      {R"({"name":"T","drive":{}})", "missing field `power` at line 1 column 22"},
      {R"({"lines":[]})", "missing field `name` at line 1 column 12"},
      {R"({"name":"T","name":"U"})", "duplicate field `name` at line 1 column 18"},
      {R"({"name":"T","sketch":null})", "invalid type: null, expected struct Sketch at line 1 column 25"},
      {R"({"name":"T","sketch":{"constraints":null}})", "invalid type: null, expected a sequence at line 1 column 40"},
  };
  for (const auto& [text, error] : refusals) {
    const auto r = json::from_str<Turret>(text);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error(), error) << text;
  }
  // An empty list is accepted as a sketch with all defaults, although null is refused above.
  const auto empty_sketch = json::from_str<Turret>(R"({"name":"T","sketch":[]})");
  ASSERT_TRUE(empty_sketch);
  EXPECT_TRUE(empty_sketch->sketch.empty());
}

TEST(MountJson, APlayerWorkedMountWritesNoMode) {
  Mount m{"Main", {1.0, 0.5}, 0.25, 2, true, MountMode::Player};
  EXPECT_EQ(json::to_string(m),
            R"({"name":"Main","pivot":{"x":1.0,"y":0.5},"rest_angle":0.25,"turret":2,"mirrored":true})");
  m.mode = MountMode::Automatic;
  EXPECT_EQ(json::to_string(m), R"({"name":"Main","pivot":{"x":1.0,"y":0.5},"rest_angle":0.25,"turret":2,)"
                                R"("mirrored":true,"mode":"automatic"})");

  // Spelling out the default mode or giving a null turret reads the same as leaving the key out.
  const auto a = json::from_str<MountFile>(R"({"name":"M","pivot":{"x":0,"y":0},"rest_angle":0,"mode":"player"})");
  const auto b = json::from_str<MountFile>(R"({"name":"M","pivot":{"x":0,"y":0},"rest_angle":0,"turret":null})");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(a->turret, std::nullopt);
  EXPECT_EQ(a->drive.power, 2000.0);
  EXPECT_FALSE(json::from_str<MountFile>(R"({"name":"M","pivot":{"x":0,"y":0},"rest_angle":0,"mode":"robot"})"));
  EXPECT_FALSE(json::from_str<MountFile>(R"({"name":"M","pivot":{"x":0,"y":0}})"));
}

TEST(OlderMounts, AnInlineTurretBecomesATurretDesignOfItsOwn) {
  // Three cases: a drawing with a gun and drive, a turret index that wins over a drawing beside
  // it, and a mount with neither.
  const auto files = json::from_str<std::vector<MountFile>>(R"([
    {"name":"Left","pivot":{"x":1,"y":1},"rest_angle":0.5,"lines":[{"a":{"x":0,"y":0},"b":{"x":1,"y":0}}],
     "gun":{"caliber":0.05,"barrel_length":2,"breech_length":0.3,"recoil_length":0.2},"drive":{"power":900}},
    {"name":"Kept","pivot":{"x":0,"y":0},"rest_angle":0,"turret":0,"lines":[{"a":{"x":0,"y":0},"b":{"x":1,"y":0}}]},
    {"name":"Right","pivot":{"x":1,"y":-1},"rest_angle":-0.5,"mirrored":true}
  ])");
  ASSERT_TRUE(files) << files.error();
  // One design is already in the list, so those made from mounts are appended at 1 and 2 and index
  // 0 keeps its meaning.
  std::vector<Turret> turrets(1);
  turrets[0].name = "own";
  const std::vector<Mount> mounts = mount::from_files(turrets, *files);

  ASSERT_EQ(mounts.size(), 3u);
  ASSERT_EQ(turrets.size(), 3u);  // the file's own, then one per inline mount, in mount order
  EXPECT_EQ(mounts[0].turret, 1u);
  EXPECT_EQ(mounts[1].turret, 0u);
  EXPECT_EQ(mounts[2].turret, 2u);
  EXPECT_TRUE(turrets[0].lines.empty());  // the named design keeps its own drawing

  const Turret& left = turrets[1];
  EXPECT_EQ(left.name, "Left");
  EXPECT_EQ(left.lines.size(), 1u);
  ASSERT_EQ(left.guns.size(), 1u);
  EXPECT_EQ(left.guns[0].offset, Vec2{});
  EXPECT_EQ(left.guns[0].angle, 0.0);
  EXPECT_EQ(left.guns[0].gun.caliber, 0.05);
  EXPECT_EQ(left.drive.power, 900.0);
  // A mount with no drawing or gun still gets a turret design, with no guns and the default drive.
  EXPECT_TRUE(turrets[2].guns.empty());
  EXPECT_EQ(turrets[2].drive.power, 2000.0);

  EXPECT_EQ(mounts[2], (Mount{"Right", {1, -1}, -0.5, 2, true, MountMode::Player}));
}

TEST(GunSlotOutlines, BarrelBreechAndRecoil) {
  const GunSlot slot{Gun{0.1, 4.0, 0.5, 0.0, {}}, {}, 0.0};
  // The barrel is drawn 1.6 calibres across, so half its width is 0.08 here; the breech below is 3
  // calibres, half 0.15.
  const double w = (0.1 * 1.6) * 0.5;
  EXPECT_EQ(slot.barrel_outline(), (geom::Box{Vec2{0, -w}, Vec2{4, -w}, Vec2{4, w}, Vec2{0, w}}));
  EXPECT_EQ(slot.recoil_outline(), slot.breech_outline());  // no recoil run
  const double h = (0.1 * 3.0) * 0.5;
  EXPECT_EQ(slot.breech_outline(), (geom::Box{Vec2{-0.5, -h}, Vec2{0, -h}, Vec2{0, h}, Vec2{-0.5, h}}));

  // Recoil extends the breech backwards only: -0.5 - 0.25 = -0.75, at the same half height.
  GunSlot recoiling = slot;
  recoiling.gun.recoil_length = 0.25;
  EXPECT_EQ(recoiling.recoil_outline()[0], (Vec2{-0.75, -h}));

  // A slot turned a quarter round at (1, 2): the barrel runs up the y axis.
  const GunSlot up{slot.gun, {1.0, 2.0}, sim::half_pi};
  // Corner 1 is (4, -0.08) before turning; a quarter turn takes it to (0.08, 4), and the offset
  // then to (1.08, 6).
  const geom::Box b = up.barrel_outline();
  EXPECT_NEAR(b[1].x, 1.0 + w, 1e-12);
  EXPECT_NEAR(b[1].y, 6.0, 1e-12);
}

TEST(TurretMirror, NegatesAcrossTheXAxisAndTwiceGivesBackTheDesign) {
  Turret t;
  t.name = "T";
  t.lines = {StructLine{{0.0, 0.5}, {1.0, -0.25}, 7}};
  // The second arc's sweep of 7.0 exceeds a full turn, about 6.283, to reach the limit checked
  // below.
  t.arcs = {StructArc{{0.5, 0.25}, 1.0, 0.3, 1.0, 4}, StructArc{{0, 0}, 2.0, 0.5, 7.0, 0}};
  t.paints = {PaintMark{{0.5, 0.1}, MaterialId{1}}};
  t.guns = {GunSlot{gun_75(), {0.2, 0.3}, 0.3}};
  t.drive.power = 1234.0;

  const Turret m = t.mirrored();
  EXPECT_EQ(m.lines[0], (StructLine{{0.0, -0.5}, {1.0, 0.25}, 7}));
  EXPECT_EQ(m.arcs[0].center, (Vec2{0.5, -0.25}));
  // Mirroring swaps an arc's ends: 0.3 to 1.3 becomes -1.3 to -0.3, so the new start is the
  // negated old end.
  EXPECT_EQ(m.arcs[0].start, -(0.3 + 1.0));
  EXPECT_EQ(m.arcs[1].start, -(0.5 + sim::two_pi));  // a sweep past a full turn counts as one turn
  EXPECT_EQ(m.guns[0].angle, -0.3);
  EXPECT_EQ(m.guns[0].offset, (Vec2{0.2, -0.3}));
  EXPECT_EQ(m.drive, t.drive);
  EXPECT_EQ(m.name, t.name);

  const Turret back = m.mirrored();
  EXPECT_EQ(back.lines, t.lines);
  EXPECT_EQ(back.paints, t.paints);
  EXPECT_EQ(back.guns, t.guns);
  // The start passes through adding and subtracting the sweep, which may round, so it is compared
  // with a tolerance; the fields above only change sign.
  EXPECT_NEAR(back.arcs[0].start, t.arcs[0].start, 1e-15);

  // The mirrored barrel's corners are the originals' images in reverse order.
  const geom::Box original = t.guns[0].barrel_outline();
  // Both boxes list their corners in the same winding, which a reflection reverses, so corner 0 of
  // the image pairs with corner 3 of the original.
  const geom::Box image = m.guns[0].barrel_outline();
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(image[i].x, original[3 - i].x, 1e-12);
    EXPECT_NEAR(image[i].y, -original[3 - i].y, 1e-12);
  }
}

}  // namespace
}  // namespace sim::mount_records_test
