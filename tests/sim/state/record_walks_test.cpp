// What the records of a unit leave out of their stored form and checksum,
// field by field: a field is omitted from both under one condition.

#include <gtest/gtest.h>

#include <limits>

#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"
#include "sim/unit/unit.hpp"

namespace sim {
namespace {

// Counts only the outermost keys, so a nested record adds one however many fields it has. T must
// be stored as an object.
template <class T>
std::size_t keys(const T& v) {
  return json::to_value(v).as_object()->size();
}

TEST(RecordWalks, CommanderStateLeavesOutItsQuietFields) {
  AiState s;
  EXPECT_EQ(keys(s), 31u);
  const std::string text = json::to_string(s);
  EXPECT_TRUE(text.starts_with("{\"target\":null,\"target_visible\":false,\"path\":[]"));
  EXPECT_NE(text.find("\"goal\":null,\"searched\":0.0}"), std::string::npos);
  s.cover_until = 1.0;
  EXPECT_EQ(keys(s), 32u);
  // Negative zero equals zero, so the field counts as quiet and is left out again.
  s.cover_until = -0.0;
  EXPECT_EQ(keys(s), 31u);
  // NaN is unequal to zero, so it is written and not silently lost.
  s.reverse_until = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(keys(s), 32u);
  s = AiState{};
  // One changed field inside a nested record brings in that record as a single key, 31 to 32.
  s.mind.off = 1;
  EXPECT_EQ(keys(s), 32u);
  s = AiState{};
  s.aim_memory.read = 2.0;
  EXPECT_EQ(keys(s), 32u);
  // Omitted fields change the checksum exactly when they are written.
  AiState a, b;
  b.reverse_until = -0.0;
  EXPECT_EQ(checksum::hash_of(a), checksum::hash_of(b));
  EXPECT_EQ(*json::from_str<AiState>(json::to_string(a)), a);
  // The error names target_visible although target is written before it: an optional field may be
  // absent, a plain one may not.
  const auto missing = json::from_str<AiState>("{}");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("missing field `target_visible`"), std::string::npos);
}

TEST(RecordWalks, CrewRecordsLeaveOutTheirDefaults) {
  CrewMember m;
  EXPECT_EQ(keys(m), 11u);
  m.recovery = 0.25;
  EXPECT_EQ(keys(m), 12u);
  m.recovery = 0.0;
  m.stuck = -0.0;
  m.climbing = 6.0;
  const std::string text = json::to_string(m);
  EXPECT_NE(text.find("\"climbing\":6.0"), std::string::npos);
  EXPECT_EQ(text.find("stuck"), std::string::npos);
  // A negative zero must fold like the default, or two members with the same stored form would
  // differ in checksum.
  EXPECT_EQ(checksum::hash_of(CrewMember{}), [] {
    CrewMember z;
    z.stuck = -0.0;
    return checksum::hash_of(z);
  }());
  // An empty staged_from is still written, as null, and counts among the four. GunIdle below drops
  // its empty optional instead.
  EXPECT_EQ(keys(GunService{}), 4u);
  EXPECT_EQ(keys(Carried{}), 4u);
  EXPECT_EQ(json::to_string(Task{Task::Lay{1}}), "{\"lay\":{\"mount\":1}}");
  EXPECT_EQ(json::to_string(Task{}), "\"idle\"");
  EXPECT_EQ(json::to_string(GunService{}), "{\"breech\":\"primed\",\"staged\":0,\"staged_from\":null,\"ram\":0.0}");
  // The six jobs are all different, so the list is refused for leaving one out, not for a repeat.
  const auto priorities = json::from_str<CrewPriorities>("[\"drive\",\"gun\",\"reload\",\"fight_fire\",\"repair\",\"heal\"]");
  ASSERT_FALSE(priorities);
  EXPECT_NE(priorities.error().find("crew priorities must list every job exactly once"), std::string::npos);
  EXPECT_EQ(json::to_string(GunIdle{std::nullopt, 1.25}), "{\"timer\":1.25}");
  EXPECT_EQ(*json::from_str<GunIdle>("{}"), GunIdle{});
}

TEST(RecordWalks, MachineryAndUpgrades) {
  ArmState arm;
  EXPECT_EQ(json::to_string(arm),
            "{\"angle\":0.0,\"hand\":0.0,\"holding\":null,\"busy\":0.0,\"phase\":\"idle\",\"serving\":null,"
            "\"part\":{\"health\":1.0,\"broken\":false}}");
  // A variant without data may also be read as an object holding null. The optional holding and
  // serving are absent here and do no harm.
  EXPECT_EQ(json::from_str<ArmState>("{\"angle\":0,\"hand\":0,\"busy\":0,\"phase\":{\"stalled\":null},"
                                     "\"part\":{\"health\":1,\"broken\":false}}")->phase,
            ArmPhase::stalled);
  // The array form goes by position and needs all seven fields, so six elements are refused even
  // though an object may omit the optional ones.
  EXPECT_NE(json::from_str<ArmState>("[0,0,null,0,\"idle\",null]").error().find("struct ArmState with 7 elements"),
            std::string::npos);
  Upgrades u;
  EXPECT_EQ(json::to_string(u), "{}");
  u.tnt = 2;
  EXPECT_EQ(json::to_string(u), "{\"tnt\":2}");
  TurretGunner g;
  g.mount = 2;
  EXPECT_EQ(json::to_string(g), "{\"mount\":2,\"fire\":false,\"lesser\":false,\"seen_since\":0.0,\"aim_offset\":0.0,\"draws\":0}");
  // Only mount is given, and the fields left out take their defaults, although writing always
  // spells them out.
  EXPECT_EQ(*json::from_str<TurretGunner>("{\"mount\":2}"), g);
  AutoGunner a;
  EXPECT_EQ(keys(a), 8u);
  EXPECT_EQ(json::to_string(AimKind{aim_kind::Face{3}}), "{\"face\":3}");
  EXPECT_EQ(json::to_string(AimKind{aim_kind::Driver{}}), "\"driver\"");
}

}  // namespace
}  // namespace sim
