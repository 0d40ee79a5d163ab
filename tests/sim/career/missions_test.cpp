// The mission table, the ladder's rungs and the missions a career is shown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/career/career.hpp"
#include "sim/career/missions.hpp"

namespace sim {
namespace {

namespace missions = career::missions;

// Rows count from 0 and ids from 1, with the number padded to two digits: row 0 gives "m01", row 8
// "m09" and row 9 "m10". The padding has to stop at row 9, or the tenth row would read "m010".
std::string fmt_id(std::size_t row) { return (row < 9 ? "m0" : "m") + std::to_string(row + 1); }

std::vector<std::string> ids(const std::vector<Mission>& list) {
  std::vector<std::string> out;
  for (const Mission& m : list) out.push_back(m.id);
  return out;
}

// value() throws on an empty optional, so a missing m13 or m03 ends the test there instead of
// letting the fields below be read from nothing. A time limit of 0 on m03 is a real value of the
// row.
TEST(Missions, TableMissionsByTheirExactIds) {
  const Mission boss = missions::mission("m13").value();
  EXPECT_EQ(boss.title, "The Behemoth");
  EXPECT_EQ(boss.time_limit_s, 1200u);
  EXPECT_EQ(boss.kind, MissionKind{MissionKind::Boss{3}});
  EXPECT_EQ(boss.kind.describe(), "Knock out the Behemoth");
  EXPECT_EQ(boss.requires_, (std::vector<std::string>{"m11", "m12"}));
  EXPECT_EQ(boss.budget, 280000u);
  const Mission hold = missions::mission("m03").value();
  EXPECT_EQ(hold.kind.describe(), "Hold the zone against 2 waves");
  EXPECT_EQ(hold.time_limit_s, 0u);
  EXPECT_EQ(hold.map, "Rihour");
  EXPECT_EQ(missions::mission("m07")->skill, AiSkill::Normal);
  EXPECT_EQ(missions::mission("m01")->kind.describe(), "Destroy the enemy force");
  EXPECT_EQ(missions::mission("m02")->kind.describe(), "Take the zone");
  // Table ids must match exactly, down to case and padding. On the ladder a lone sign, a doubled
  // sign, a minus or a trailing space spoils the number, rung 0 has no mission, and 10001 lies one
  // past the top rung. 4294967296 is 2^32, which would wrap to 0 if it were cut to 32 bits.
  for (const char* id : {"m1", "m001", "M01", "m14", "", "ladder-", "ladder-+", "ladder--1", "ladder-1 ", "ladder-0",
                         "ladder-10001", "ladder-4294967296", "Ladder-1", "ladder-++1"})
    EXPECT_FALSE(missions::mission(id).has_value()) << id;
}

// One plus sign and leading zeros are accepted when an id is read, but the mission comes back
// under its plain spelling: "ladder-007" yields "ladder-7". Code that compares ids as text should
// therefore use the id of the returned mission.
TEST(Missions, LadderIdsReadAsTheirRung) {
  EXPECT_EQ(missions::mission("ladder-1")->id, "ladder-1");
  EXPECT_EQ(missions::mission("ladder-+1")->id, "ladder-1");
  EXPECT_EQ(missions::mission("ladder-007")->id, "ladder-7");
  EXPECT_EQ(missions::mission("ladder-10000")->id, "ladder-10000");
  // rung_of reads the whole unsigned 32-bit range and gives nothing beyond it. The limit of 10000
  // rungs belongs to mission(), which refuses "ladder-10001".
  EXPECT_EQ(missions::rung_of("ladder-4294967295"), 4294967295u);
  EXPECT_EQ(missions::rung_of("ladder-4294967296"), std::nullopt);
}

TEST(Missions, LadderRungs) {
  const Mission one = missions::ladder(1);
  // Rung 0 is treated as rung 1, so a caller with a zero gets a valid mission.
  EXPECT_EQ(one, missions::ladder(0));
  EXPECT_EQ(one.kind, MissionKind{MissionKind::Destroy{}});
  EXPECT_EQ(one.map, "Steppe");
  EXPECT_EQ(one.budget, 110000u);
  EXPECT_EQ(one.max_count, 4u);
  EXPECT_EQ(one.time_limit_s, 720u);
  EXPECT_EQ(one.reward, 760u);
  EXPECT_EQ(one.requires_, std::vector<std::string>{"m12"});
  EXPECT_EQ(one.title, "Ladder, rung 1");
  EXPECT_EQ(one.skill, AiSkill::Hard);
  EXPECT_EQ(one.tier, 5u);

  const Mission two = missions::ladder(2);
  EXPECT_EQ(two.kind, MissionKind{MissionKind::Hold{5}});
  EXPECT_EQ(two.map, "Rihour");
  // Rung 2 would have 110000 x 1.12 = 123200, and this Hold mission gets half of that: 61600.
  EXPECT_EQ(two.budget, 61600u);
  EXPECT_EQ(two.max_count, 5u);
  EXPECT_EQ(two.reward, 820u);
  EXPECT_EQ(two.time_limit_s, 0u);
  EXPECT_EQ(two.requires_, std::vector<std::string>{"ladder-1"});

  const Mission three = missions::ladder(3);
  EXPECT_EQ(three.kind, MissionKind{MissionKind::Take{}});
  EXPECT_EQ(three.map, "Trafalgar Square");
  EXPECT_EQ(three.budget, 137984u);  // round(1.12 x 1.12 x 110000)
  EXPECT_EQ(three.time_limit_s, 480u);
  // The counts checked here fit 4 plus half the rung, rounded down: rung 1 gives 4, rung 2 gives
  // 5, rung 4 gives 6 and rung 16 gives 12.
  EXPECT_EQ(missions::ladder(4).max_count, 6u);
  EXPECT_EQ(missions::ladder(16).max_count, 12u);
  EXPECT_EQ(missions::ladder(8).map, "Crossroads");
  // Rung 9 is back on the map of rung 1.
  EXPECT_EQ(missions::ladder(9).map, "Steppe");
  // The ceiling of 10000000 is applied before the halving. 110000 x 1.12^40 is about 10.2 million,
  // which is cut to 10 million and then halved to 5000000, as on rung 2. Halving first would have
  // given about 5.1 million. Rung 40, with one factor less, is still just under the ceiling.
  EXPECT_EQ(missions::ladder(41).budget, 5000000u);
  EXPECT_LT(missions::ladder(40).budget, 10000000u);
  EXPECT_EQ(missions::ladder(43).budget, 10000000u);
  EXPECT_EQ(missions::ladder(4294967295u).budget, 10000000u);  // no endless multiplying
}

TEST(Missions, ListForACareer) {
  // With no records the list holds the 13 table missions and the first rung.
  EXPECT_EQ(missions::list_for({}).size(), 14u);
  // The win on rung 3 opens the ladder up to rung 4, so the list has 13 + 4 = 17 entries. The
  // record for rung 9 has no win and must not stretch the list, although its rung is higher.
  const MissionRecord won_three[] = {{"ladder-3", 1, 0, false, 0}, {"ladder-9", 0, 4, false, 0}};
  const auto list = missions::list_for(won_three);
  ASSERT_EQ(list.size(), 17u);
  EXPECT_EQ(list[12].id, "m13");
  EXPECT_EQ(list.back().id, "ladder-4");
  // The rung is read as a number, so a record written "ladder-01" counts as rung 1 and opens rung
  // 2.
  const MissionRecord leading_zero[] = {{"ladder-01", 1, 0, false, 0}};
  EXPECT_EQ(ids(missions::list_for(leading_zero)).back(), "ladder-2");
}

TEST(Missions, LadderListStopsAtTheTopRung) {
  // A career file may claim any rung won; the list never grows past the
  // rungs a mission can be started for.
  for (const char* id : {"ladder-4294967294", "ladder-4294967295", "ladder-10000"}) {
    // Adding one to the highest rung won would wrap 4294967295 to 0, and 4294967294 would ask for
    // billions of entries. Both have to end at the same list as a win on rung 10000, which has no
    // rung after it.
    const MissionRecord claimed[] = {{id, 1, 0, false, 0}};
    const auto list = missions::list_for(claimed);
    ASSERT_EQ(list.size(), 13u + missions::top_rung) << id;
    EXPECT_EQ(list.back().id, "ladder-10000");
  }
}

// Walks the raw rows and converts them with from_def, so a row out of order shows up as an id that
// doesn't match its place. Table tiers stay within 1 to 4, below the 5 that ladder(1) carries.
TEST(Missions, TableRows) {
  const auto rows = missions::table();
  ASSERT_EQ(rows.size(), 13u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Mission m = missions::from_def(rows[i]);
    EXPECT_EQ(m.id, fmt_id(i));
    // Rows hold minutes and missions hold seconds: the 1200 s of m13 come from 20 minutes.
    EXPECT_EQ(m.time_limit_s, rows[i].minutes * 60);
    EXPECT_GE(m.tier, 1u);
    EXPECT_LE(m.tier, 4u);
  }
}

}  // namespace
}  // namespace sim
