// The shot record and its events: their JSON forms, the reader's refusals,
// the one-line event texts and the check of records that come from outside.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/ballistics/shot.hpp"
#include "sim/core/json.hpp"

namespace sim {
namespace {

// The values are given by position, in the order the JSON keys are written, so reordering the
// fields of TraceSegment changes what this builds. Projectile 3 and medium 2 matter later: the
// test of records from outside has to lower the projectile id before its record can pass.
TraceSegment sample_segment() {
  return TraceSegment{3, ProjectileKind::Fragment, 1, {0.5, -1.25}, {2.0, 0.0}, 0.01, 0.02, 900.0, 850.5, 2, 0.05};
}

// Time 0.5 and projectile 0 are what the event texts print as "0.5000 s" and "#0", so changing
// them here breaks that whole table. Pass std::nullopt for an event that struck no body; left out,
// the target is body 1.
Event sample_event(EventKind kind, std::optional<std::size_t> target = 1) {
  return Event{0.5, {1.0, 2.0}, 0, ProjectileKind::Shell, 0, target, std::move(kind)};
}

// Empty lists are written as [] and not dropped, so a consumer finds the same six keys whatever
// the shot did.
TEST(ShotRecord, EmptyRecordWritesSixKeysInOrder) {
  EXPECT_EQ(json::to_string(ShotResult{}),
            R"({"segments":[],"events":[],"holes":[],"craters":[],"projectiles":0,"truncated":false})");
}

// The exact text is pinned: ids stay bare integers (3), while a whole double keeps its decimal
// (900.0, 2.0). The reader leans on that difference, since it refuses 3.0 as an id.
TEST(ShotRecord, SegmentWritesEveryKeyInOrder) {
  EXPECT_EQ(json::to_string(sample_segment()),
            R"({"projectile":3,"kind":"fragment","generation":1,"a":{"x":0.5,"y":-1.25},"b":{"x":2.0,"y":0.0},)"
            R"("t0":0.01,"t1":0.02,"speed0":900.0,"speed1":850.5,"medium":2,"mass":0.05})");
}

TEST(ShotRecord, RoundTripsThroughTextAndValueTree) {
  ShotResult r;
  r.segments = {sample_segment()};
  // Between them the three events cover a set target with a payload of four values, an absent
  // target, and a kind that carries no payload.
  r.events = {sample_event(EventKind{EventKind::Impact{2, 30.0, 0.02, 0.023}}),
              sample_event(EventKind{EventKind::Detonation{BurstSite::Buried, 12, 0.05}}, std::nullopt),
              sample_event(EventKind{EventKind::Spent{}})};
  r.holes = {Hole{1, {0.1, 0.2}, {0.3, 0.4}, 0.075, true, 0.25, 0}};
  r.craters = {Crater{0, {0.0, 0.5}, 0.025, 0.3, 0}};
  r.projectiles = 4;
  r.truncated = true;
  // A failed read holds an error and so compares unequal to r, which is why no separate check for
  // success comes first.
  EXPECT_EQ(json::from_str<ShotResult>(json::to_string(r)), r);
  EXPECT_EQ(json::from_value<ShotResult>(json::to_value(r)), r);
  // A value tree lists keys by name; its printed form reads back the same.
  EXPECT_EQ(json::from_str<ShotResult>(json::to_string(json::to_value(r))), r);
}

TEST(ShotRecord, SegmentReading) {
  // The braces are left off so that each case can add its own tail. The text is 135 characters
  // long, so with both braces the object closes at column 137, the place the missing-medium error
  // names; any edit here moves that column.
  const std::string base =
      R"("projectile":3,"kind":"fragment","generation":1,"a":{"x":0.5,"y":-1.25},"b":[2.0,0.0],)"
      R"("t0":0.01,"t1":0.02,"speed0":900.0,"speed1":850.5)";
  // Without mass: mass 0.
  auto no_mass = json::from_str<TraceSegment>("{" + base + R"(,"medium":2})");
  ASSERT_TRUE(no_mass) << no_mass.error();
  EXPECT_EQ(no_mass->mass, 0.0);
  // An unknown key is skipped.
  auto extra = json::from_str<TraceSegment>("{" + base + R"(,"medium":2,"mass":0.05,"colour":"red"})");
  ASSERT_TRUE(extra);
  // Equality here also shows that both spellings of a point read alike: a is given as an object
  // with x and y, b as the array [2.0,0.0].
  EXPECT_EQ(*extra, sample_segment());
  // Without medium: refused.
  EXPECT_EQ(json::from_str<TraceSegment>("{" + base + "}").error(), "missing field `medium` at line 1 column 137");
  // The array form may stop after medium.
  auto array = json::from_str<TraceSegment>(R"([3,"fragment",1,[0.5,-1.25],[2.0,0.0],0.01,0.02,900.0,850.5,2])");
  ASSERT_TRUE(array) << array.error();
  EXPECT_EQ(array->mass, 0.0);
}

TEST(ShotRecord, ReaderRefusals) {
  // The error is matched as a substring further down, so a case may give just the telling part of
  // a message.
  struct Case {
    std::string text;
    std::string error;  // empty: accepted
  };
  // A kind may be a bare name or an object with that name as its single key and null as its value.
  // Names are case-sensitive, and an object with no key or with two is refused because it does not
  // settle on one kind.
  const std::vector<Case> kinds{
      {R"("shell")", ""},
      {R"({"shell":null})", ""},
      {R"("Shell")", "unknown variant `Shell`, expected one of `shell`, `fragment`, `spall`, `jet`, `submunition`"},
      {R"({})", "invalid value"},
      {R"({"shell":null,"jet":null})", "invalid value"},
      {R"(3)", "invalid type"},
  };
  // Shot records are read from parsed value trees.
  const auto from_tree = []<class T>(std::type_identity<T>, const std::string& text) -> Result<T> {
    // Two steps can fail here, parsing the text and then converting the tree. Either error is
    // handed back as it is, so a typo in a case's text shows up as a parse error in the failure
    // message.
    auto tree = json::from_str<json::Value>(text);
    if (!tree) return std::unexpected(tree.error());
    return json::from_value<T>(*tree);
  };
  for (const Case& c : kinds) {
    SCOPED_TRACE(c.text);
    const auto r = from_tree(std::type_identity<ProjectileKind>{}, c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(*r, ProjectileKind::Shell);
    } else {
      ASSERT_FALSE(r);
      EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    }
  }
  // All seven elements are needed, unlike a segment's array, which may stop before its mass. Six
  // are refused as too short and eight as too long, each with its own message.
  const std::string hole7 = R"([1,[0.1,0.2],[0.3,0.4],0.075,true,0.25,0])";
  EXPECT_TRUE(json::from_str<Hole>(hole7));
  EXPECT_NE(json::from_str<Hole>(R"([1,[0.1,0.2],[0.3,0.4],0.075,true,0.25])").error().find(
                "invalid length 6, expected struct Hole with 7 elements"),
            std::string::npos);
  EXPECT_NE(from_tree(std::type_identity<Hole>{}, R"([1,[0.1,0.2],[0.3,0.4],0.075,true,0.25,0,9])").error().find(
                "invalid length 8, expected fewer elements in array"),
            std::string::npos);
  // 256 is one more than eight bits can hold and would wrap to 0, turning the segment into one of
  // generation 0. The reader must refuse it instead.
  const auto gen = json::from_str<TraceSegment>(
      R"({"projectile":0,"kind":"shell","generation":256,"a":[0,0],"b":[0,0],"t0":0,"t1":0,"speed0":0,"speed1":0,"medium":0})");
  ASSERT_FALSE(gen);
  EXPECT_NE(gen.error().find("invalid value: integer `256`"), std::string::npos) << gen.error();
  // An id must be written as an integer. 3.0 is refused although its value is whole, so a writer
  // that prints ids as doubles produces records that cannot be read.
  const auto id = json::from_str<Crater>(R"({"target":0,"center":[0,0],"radius":1,"time":0,"projectile":3.0})");
  ASSERT_FALSE(id);
  EXPECT_NE(id.error().find("invalid type: floating point `3.0`"), std::string::npos) << id.error();
  // A value that was not finite is written as null and is not taken back.
  EXPECT_FALSE(json::from_str<Wound>(R"({"a":[0,0],"b":[1,0],"radius":null})"));
}

TEST(ShotRecord, WoundLists) {
  using Lists = std::vector<std::vector<Wound>>;
  EXPECT_EQ(json::from_str<Lists>("[]"), Lists{});
  // Two empty inner lists must stay two, because a list's position says which body its wounds
  // belong to. The extra parentheses keep the macro from splitting its argument at the comma
  // inside the braces.
  EXPECT_EQ(json::from_str<Lists>("[[],[]]"), (Lists{{}, {}}));
  const Lists one{{Wound{{0, 0}, {0.5, 0}, 0.04}}};
  EXPECT_EQ(json::to_string(one), R"([[{"a":{"x":0.0,"y":0.0},"b":{"x":0.5,"y":0.0},"radius":0.04}]])");
  EXPECT_EQ(json::from_str<Lists>(json::to_string(one)), one);
}

TEST(ShotEvents, JsonForm) {
  // When writing, an absent target becomes an explicit null. The reader is more lenient and also
  // takes a record without the key.
  EXPECT_EQ(json::to_string(sample_event(EventKind{EventKind::Spent{}}, std::nullopt)),
            R"({"time":0.5,"pos":{"x":1.0,"y":2.0},"projectile":0,"kind":"shell","generation":0,"target":null,)"
            R"("event":{"type":"spent"}})");
  EXPECT_EQ(json::to_string(EventKind{EventKind::Detonation{BurstSite::Surface, 12, 0.025}}),
            R"({"type":"detonation","site":"surface","fragments":12,"crater_radius":0.025})");
  const Event none = sample_event(EventKind{EventKind::FuseArmed{}}, std::nullopt);
  EXPECT_EQ(json::from_str<Event>(json::to_string(none)), none);
  // "target" may be left out.
  auto missing = json::from_str<Event>(
      R"({"time":0.5,"pos":[1,2],"projectile":0,"kind":"shell","generation":0,"event":{"type":"fuse_armed"}})");
  ASSERT_TRUE(missing) << missing.error();
  // This also shows that whole numbers are accepted where doubles are stored: pos is given as
  // [1,2] and compares equal to {1.0, 2.0}.
  EXPECT_EQ(*missing, none);
  const auto hyphen = json::from_str<EventKind>(R"({"type":"fuse-armed"})");
  ASSERT_FALSE(hyphen);
  EXPECT_NE(hyphen.error().find("unknown variant `fuse-armed`, expected one of `impact`, `ricochet`, `perforation`, "
                                "`stopped`, `fuse_armed`, `detonation`, `jet_formed`, `released`, `spent`, "
                                "`left_range`, `passed_barrel`"),
            std::string::npos)
      << hyphen.error();
  // In the array form the type name comes first and its fields follow. Impact needs four, and this
  // gives two, 1 and 2.0.
  const auto short_impact = json::from_str<EventKind>(R"(["impact",1,2.0])");
  ASSERT_FALSE(short_impact);
  EXPECT_NE(short_impact.error().find("struct variant EventKind::Impact with 4 elements"), std::string::npos)
      << short_impact.error();
  // The kind is not inferred from the fields present: material alone is refused for want of a
  // type.
  EXPECT_NE(json::from_str<EventKind>(R"({"material":1})").error().find("missing field `type`"), std::string::npos);
  // The six elements run from time to target, which is the null, so the one left out is the event
  // itself.
  EXPECT_NE(json::from_str<Event>(R"([0.5,[1,2],0,"shell",0,null])").error().find("struct Event with 7 elements"),
            std::string::npos);
}

TEST(ShotEvents, Texts) {
  const std::vector<Material> materials = MaterialTable::standard().materials;
  struct Case {
    EventKind kind;
    ProjectileKind who;
    std::string text;
  };
  // Lengths are stored in metres and printed in millimetres. Borderline values are included: 29.5
  // degrees prints as 30 and 0.0205 m as 20 mm, so a different rounding rule can change a text.
  // Short perforations step down from whole millimetres to one decimal (0.00032 m gives 0.3 mm)
  // and then to "under 0.1 mm" (0.00002 m is 0.02 mm).
  const std::vector<Case> cases{
      {EventKind{EventKind::Stopped{0.0234}}, ProjectileKind::Shell, "0.5000 s  shell #0  stopped after 23 mm of armour"},
      {EventKind{EventKind::Impact{1, 29.5, 0.0205, 0.0236}}, ProjectileKind::Shell,
       "0.5000 s  shell #0  impact on steel at 30° (20 mm normal, 24 mm along path)"},
      // An id past the table names its first row.
      {EventKind{EventKind::Impact{99, 0.0, 0.01, 0.01}}, ProjectileKind::Shell,
       "0.5000 s  shell #0  impact on empty at 0° (10 mm normal, 10 mm along path)"},
      {EventKind{EventKind::Ricochet{80.2, 611.6}}, ProjectileKind::Fragment,
       "0.5000 s  fragment #0  ricochet at 80°, leaving at 612 m/s"},
      {EventKind{EventKind::Perforation{0.0406, 700.0}}, ProjectileKind::Spall,
       "0.5000 s  spall #0  perforated 41 mm, leaving at 700 m/s"},
      // A path through the corner of a plate, too short for a whole millimetre.
      {EventKind{EventKind::Perforation{0.00032, 1028.0}}, ProjectileKind::Fragment,
       "0.5000 s  fragment #0  perforated 0.3 mm, leaving at 1028 m/s"},
      {EventKind{EventKind::Perforation{0.00002, 1028.0}}, ProjectileKind::Fragment,
       "0.5000 s  fragment #0  perforated under 0.1 mm, leaving at 1028 m/s"},
      {EventKind{EventKind::Perforation{0.0005, 900.0}}, ProjectileKind::Fragment,
       "0.5000 s  fragment #0  perforated 0.5 mm, leaving at 900 m/s"},
      {EventKind{EventKind::FuseArmed{}}, ProjectileKind::Shell, "0.5000 s  shell #0  fuse armed"},
      // In the open the crater is not shown, however large.
      {EventKind{EventKind::Detonation{BurstSite::Air, 12, 0.5}}, ProjectileKind::Shell,
       "0.5000 s  shell #0  detonated in the open, 12 fragments"},
      {EventKind{EventKind::Detonation{BurstSite::Surface, 8, 0.025}}, ProjectileKind::Shell,
       "0.5000 s  shell #0  detonated on the surface, 25 mm crater, 8 fragments"},
      {EventKind{EventKind::Detonation{BurstSite::Buried, 8, 0.05}}, ProjectileKind::Shell,
       "0.5000 s  shell #0  detonated buried in armour, 50 mm crater, 8 fragments"},
      {EventKind{EventKind::JetFormed{0.5}}, ProjectileKind::Jet,
       "0.5000 s  jet #0  shaped charge fired, jet good for 500 mm of steel"},
      {EventKind{EventKind::Released{0, 0, 0.0}}, ProjectileKind::Submunition,
       "0.5000 s  sub-munition #0  released 0 sub-munitions, casing broke into 0 fragments (0.00 kg)"},
      {EventKind{EventKind::Spent{}}, ProjectileKind::Shell, "0.5000 s  shell #0  spent"},
      {EventKind{EventKind::LeftRange{}}, ProjectileKind::Shell, "0.5000 s  shell #0  left the range"},
      {EventKind{EventKind::PassedBarrel{0.13}}, ProjectileKind::Shell,
       "0.5000 s  shell #0  passed over or under a gun barrel (13 % chance of striking it)"},
  };
  for (const Case& c : cases) {
    Event e = sample_event(c.kind);
    // On an Event, kind is the sort of projectile, while the EventKind passed to sample_event ends
    // up in the event field. The helper sets Shell, so it is replaced here before the text is
    // made.
    e.kind = c.who;
    EXPECT_EQ(e.describe(materials), c.text);
  }
}

TEST(ShotRecord, RecordsFromOutsideAreChecked) {
  ShotResult r;
  r.projectiles = 2;
  r.segments = {sample_segment()};
  // The sample's id 3 would be refused, as the record claims 2 projectiles and ids count from 0. 1
  // is the highest that passes.
  r.segments[0].projectile = 1;
  r.events = {sample_event(EventKind{EventKind::Impact{3, 0, 0, 0}}, 1)};
  r.holes = {Hole{1, {}, {}, 0.1, false, 0, 1}};
  r.craters = {Crater{0, {}, 0.1, 0, 0}};
  // The arguments are the number of bodies and the number of materials; the limit for projectile
  // ids comes from the record's own count. This must pass first, or the spoiled copies below would
  // not show which id was at fault.
  EXPECT_TRUE(r.check(2, 6));
  EXPECT_TRUE(ShotResult::from_outside(json::to_value(r), 2, 6));

  // The spoilers are plain function pointers, so the lambdas in the table cannot capture anything
  // and work on the record they are given.
  struct Case {
    const char* why;
    void (*spoil)(ShotResult&);
    std::string error;
  };
  // Each case breaks one id. The first three use an id equal to the count (2 of 2, 6 of 6), the
  // smallest value that must be refused; the others lie further past the end.
  const std::vector<Case> cases{
      {"segment projectile", [](ShotResult& x) { x.segments[0].projectile = 2; },
       "The shot record's segment names projectile 2, but the shot traced only 2."},
      {"segment medium", [](ShotResult& x) { x.segments[0].medium = 6; },
       "The shot record's segment names material 6, but the bodies have only 6."},
      {"event target", [](ShotResult& x) { x.events[0].target = 2; },
       "The shot record's event names body 2, but the shot had only 2 bodies."},
      {"impact material", [](ShotResult& x) { std::get<EventKind::Impact>(x.events[0].event.value).material = 7; },
       "The shot record's impact names material 7, but the bodies have only 6."},
      {"hole target", [](ShotResult& x) { x.holes[0].target = 9; },
       "The shot record's hole names body 9, but the shot had only 2 bodies."},
      {"crater projectile", [](ShotResult& x) { x.craters[0].projectile = 5; },
       "The shot record's crater names projectile 5, but the shot traced only 2."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A fresh copy for each case keeps the damage from adding up, since an earlier fault left in
    // place could be the one reported.
    ShotResult bad = r;
    c.spoil(bad);
    ASSERT_FALSE(bad.check(2, 6));
    EXPECT_EQ(bad.check(2, 6).error(), c.error);
    const auto outside = ShotResult::from_outside(json::to_value(bad), 2, 6);
    ASSERT_FALSE(outside);
    // Reading from outside must give the very message that check gives, so a record that is well
    // formed but names a missing body is not reported as a JSON error.
    EXPECT_EQ(outside.error(), c.error);
  }
}

TEST(Wound, BoundaryAndMembership) {
  // The wound is a channel with round ends: the points closer than 0.1 to the segment from a to b.
  const Wound w{{0.0, 0.0}, {1.0, 0.0}, 0.1};
  EXPECT_TRUE(w.contains({0.5, 0.05}));
  EXPECT_FALSE(w.contains({0.5, 0.1}));  // strict
  // A ray across the channel meets its side at 0.9 from below.
  const auto across = w.next_boundary({0.5, -1.0}, {0.0, 1.0}, 1e-6);
  ASSERT_TRUE(across);
  EXPECT_NEAR(*across, 0.9, 1e-12);
  // From inside it reports where it leaves.
  const auto out = w.next_boundary({0.5, 0.0}, {1.0, 0.0}, 1e-6);
  ASSERT_TRUE(out);
  // The round end reaches one radius past b, to x = 1.1, so from x = 0.5 the way out is 0.6 and
  // not 0.5.
  EXPECT_NEAR(*out, 0.6, 1e-12);
  // Coinciding ends make a circle.
  const Wound circle{{2.0, 0.0}, {2.0, 0.0}, 0.5};
  const auto c = circle.next_boundary({0.0, 0.0}, {1.0, 0.0}, 1e-6);
  ASSERT_TRUE(c);
  // The near side of the circle is at 2.0 - 0.5 = 1.5 along the ray.
  EXPECT_NEAR(*c, 1.5, 1e-12);
  // This ray passes 1.0 from the centre, twice the radius, so there is no boundary to report and
  // the result is empty.
  EXPECT_FALSE(circle.next_boundary({0.0, 1.0}, {1.0, 0.0}, 1e-6));
}

}  // namespace
}  // namespace sim
