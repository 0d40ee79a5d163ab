// The stored forms of the computer commander's records: the AI state with
// its fifty keys, the gunners, aim choices and aim memory, the orders, the
// skill and the route cache.

#include <gtest/gtest.h>

#include <string>
#include <numbers>

#include "sim/unit/ai_state.hpp"
#include "sim/world/nav_cache.hpp"
#include "sim/ai/nav_graph.hpp"
#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"
#include "sim/world/world.hpp"

namespace sim {
namespace {

// Whether the text holds the part, with the text shown when it does not.
::testing::AssertionResult holds(const std::string& text, std::string_view part) {
  if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << part << "\" not in " << text;
}

// The initial state as stored: keys 1 to 31, in table order.
constexpr std::string_view initial_state =
    R"({"target":null,"target_visible":false,"path":[],"moving":false,"prepared":false,"armour_facing":null,)"
    R"("seen_since":0.0,"next_think":0.0,"replan_at":0.0,"path_goal":{"x":0.0,"y":0.0},"aim_offset":0.0,)"
    R"("draws":0,"blocked_since":null,"blocked_by_friend":false,"sidestep_until":0.0,"advance_until":0.0,)"
    R"("crowded_until":0.0,"check_at":0.0,"check_pos":{"x":0.0,"y":0.0},"check_heading":0.0,"pushing":false,)"
    R"("long_check_at":0.0,"long_check_pos":{"x":0.0,"y":0.0},"wanted_to_move":false,"stalls":0,"unsticks":0,)"
    R"("unstick_until":0.0,"unstick_throttle":0.0,"unstick_steer":0.0,"goal":null,"searched":0.0})";

// Cuts one member and exactly one comma out of an object's text, so that what is left still
// parses. The needle carries both quotes and the colon, so "goal" does not match inside
// "path_goal", nor "target" inside "target_visible". The first match is taken, at whatever depth
// it lies. The scan does not know strings: a bracket or comma inside a string value would be
// counted as structure, so use it on keys whose values hold none.
std::string without_key(std::string text, std::string_view key) {
  const std::string needle = "\"" + std::string(key) + "\":";
  const std::size_t at = text.find(needle);
  EXPECT_NE(at, std::string::npos) << key;
  std::size_t end = at + needle.size();
  int depth = 0;
  // Walks to the end of the value, counting open brackets. In "path_goal":{"x":0.0,"y":0.0} the
  // comma between x and y sits at depth 1 and is passed over; the one after the closing brace is
  // at depth 0 and ends the value.
  for (; end < text.size(); ++end) {
    const char c = text[end];
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') {
      // A closing bracket at depth 0 belongs to the enclosing object, so the value was its last
      // member.
      if (depth == 0) break;
      --depth;
    }
    if (c == ',' && depth == 0) break;
  }
  // The following comma goes with the member; a last member takes the comma before it instead.
  // From {"a":1,"b":2}, cutting a leaves {"b":2} and cutting b leaves {"a":1}.
  if (text[end] == ',') ++end;
  else if (text[at - 1] == ',') return text.erase(at - 1, end - at + 1);
  // A lone member has no comma on either side, and cutting it leaves {}.
  return text.erase(at, end - at);
}

TEST(AiState, InitialStateWritesItsThirtyOneKeysInOrder) {
  // Comparing the whole text pins the key order, the way numbers are written and the absence of
  // any later key.
  EXPECT_EQ(json::to_string(AiState{}), initial_state);
  const auto back = json::from_str<AiState>(initial_state);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, AiState{});
}

TEST(AiState, ReadingRequiresTheTwentySixPlainFieldsOfTheFirstTwentyNine) {
  const auto empty = json::from_str<AiState>("{}");
  ASSERT_FALSE(empty);
  // The first key, target, is optional, so the second is the first one reported as missing.
  EXPECT_TRUE(holds(empty.error(), "missing field `target_visible`"));

  // The optional ones among them, the goal and everything after may be left out.
  std::string text(initial_state);
  // Each cut works on the result of the one before. Of the 31 keys 26 remain: the first 29 less
  // the three optional ones, target, armour_facing and blocked_since.
  for (std::string_view key : {"target", "armour_facing", "blocked_since", "goal", "searched"})
    text = without_key(text, key);
  const auto lean = json::from_str<AiState>(text);
  ASSERT_TRUE(lean) << lean.error() << " in " << text;
  EXPECT_EQ(*lean, AiState{});

  // Key 29 is the last required one. It is cut from the full text, so the goal and searched keys
  // behind it are present and cannot be what the error is about.
  const auto short_of_one = json::from_str<AiState>(without_key(std::string(initial_state), "unstick_steer"));
  ASSERT_FALSE(short_of_one);
  EXPECT_TRUE(holds(short_of_one.error(), "missing field `unstick_steer`"));
}

TEST(AiState, LaterKeysAreWrittenOnlyWhenTheyDifferFromTheInitialValue) {
  AiState s;
  // Negative zero compares equal to 0.0, so the field counts as unchanged and its key stays out.
  s.reverse_until = -0.0;
  EXPECT_EQ(json::to_string(s), initial_state);
  s.reverse_until = 0.5;
  // The closing brace in the expected part shows that the new key directly follows the initial
  // ones and that no other key is written after it.
  EXPECT_TRUE(holds(json::to_string(s), R"("searched":0.0,"reverse_until":0.5})"));

  AiState m;
  m.mind.off = 32;
  EXPECT_TRUE(holds(json::to_string(m), R"("mind":{"generation":0,"off":32})"));
  std::string text(initial_state);
  // Inserts ahead of the closing brace. The generation is left out here and reads as 0, though the
  // writer puts it in.
  text.insert(text.size() - 1, R"(,"mind":{"off":32})");
  const auto read = json::from_str<AiState>(text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->mind, (Mind{0, 32}));

  AiState w;
  // A pair is stored as an array of two, not as an object with named members.
  w.want_shell = std::pair<std::uint64_t, std::string>{1, "75 mm AP"};
  const std::string written = json::to_string(w);
  EXPECT_TRUE(holds(written, R"("want_shell":[1,"75 mm AP"])"));
  const auto again = json::from_str<AiState>(written);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(*again, w);
}

TEST(AiState, AStateFullOfValuesReadsBackAndHashesAsItWrites) {
  AiState s;
  s.target = 3;
  s.path = {{1, 2}, {3, 4}};
  // This value has no short decimal form, so the round trip holds only if numbers are written with
  // enough digits to give back the same double.
  s.armour_facing = std::numbers::pi / 8.0;
  s.blocked_since = 2.5;
  s.goal = orders::Goal{{10, 20}, 30, {11, 21}, true, false, orders::Flank{2, 1.5, 12.0}};
  s.shuffle_forward = true;
  s.aim = AimChoice{};
  s.aim_memory.read = 4.0;
  s.turrets.push_back(TurretGunner{});
  s.want_heading = 1.0;
  s.all_round = true;
  s.fight_target = 1;
  s.face = -0.5;
  s.cover_until = 9.0;
  const auto back = json::from_str<AiState>(json::to_string(s));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, s);
  // The checksum walks what the stored form holds: one more field, another sum.
  AiState t = s;
  t.matchup_at = 1.0;
  EXPECT_NE(checksum::hash_of(t), checksum::hash_of(s));
  // The sum must agree with the stored form, where a negative zero is left out like the initial
  // value. Hashing the raw bits would tell the two states apart.
  t.matchup_at = -0.0;
  EXPECT_EQ(checksum::hash_of(t), checksum::hash_of(s));
}

TEST(Orders, GoalsWriteTheirFlankOnlyWhenThereIsOne) {
  // The false hunt flag is written all the same; the empty flank is what drops out.
  const orders::Goal g{{1, 2}, 30.0, {3, 4}, false, true, std::nullopt};
  EXPECT_EQ(json::to_string(g), R"({"pos":{"x":1.0,"y":2.0},"radius":30.0,"spot":{"x":3.0,"y":4.0},"hunt":false,"press":true})");
  // A null flank reads like an absent one, whole numbers are taken for doubles, and a missing hunt
  // reads as false.
  const auto null_flank = json::from_str<orders::Goal>(
      R"({"pos":{"x":1,"y":2},"radius":30,"spot":{"x":3,"y":4},"flank":null})");
  ASSERT_TRUE(null_flank) << null_flank.error();
  EXPECT_FALSE(null_flank->flank);
  EXPECT_FALSE(null_flank->hunt);
  const auto no_spot = json::from_str<orders::Goal>(R"({"pos":{"x":1,"y":2},"radius":30})");
  ASSERT_FALSE(no_spot);
  EXPECT_TRUE(holds(no_spot.error(), "missing field `spot`"));
  const auto no_distance = json::from_str<orders::Flank>(R"({"target":1,"angle":0.5})");
  ASSERT_FALSE(no_distance);
  EXPECT_TRUE(holds(no_distance.error(), "missing field `distance`"));
}

TEST(AiSkill, NamesAreExactAndASingleKeyObjectWithNullIsTaken) {
  EXPECT_EQ(json::to_string(AiSkill::Hard), R"("Hard")");
  EXPECT_EQ(json::from_str<AiSkill>(R"("Hard")"), AiSkill::Hard);
  const auto lower = json::from_str<AiSkill>(R"("hard")");
  ASSERT_FALSE(lower);
  EXPECT_TRUE(holds(lower.error(), "unknown variant"));
  // The message also lists the names that would have been accepted.
  EXPECT_TRUE(holds(lower.error(), "Easy"));
  EXPECT_EQ(json::from_str<AiSkill>(R"({"Normal":null})"), AiSkill::Normal);
  // An empty object names no skill, and a number is not taken as an index into the names.
  EXPECT_FALSE(json::from_str<AiSkill>("{}"));
  EXPECT_FALSE(json::from_str<AiSkill>("1"));
}

TEST(AiSkill, TableOfValues) {
  EXPECT_EQ(ai::think_interval(AiSkill::Normal), 0.25);
  EXPECT_EQ(ai::closeness(AiSkill::Hard), 40.0);
  EXPECT_EQ(90.0 - ai::closeness(AiSkill::Hard), 50.0);
  const struct {
    AiSkill skill;
    double reaction, think, error, lead, closeness;
  } rows[] = {{AiSkill::Easy, 1.5, 0.5, 0.03, 0.5, 10},
              {AiSkill::Normal, 0.7, 0.25, 0.006, 0.9, 25},
              {AiSkill::Hard, 0.3, 0.15, 0.0015, 1.0, 40}};
  // Exact comparison is right here, since the values are plain constants and not results of
  // arithmetic.
  for (const auto& r : rows) {
    EXPECT_EQ(ai::reaction_time(r.skill), r.reaction);
    EXPECT_EQ(ai::think_interval(r.skill), r.think);
    EXPECT_EQ(ai::aim_error(r.skill), r.error);
    EXPECT_EQ(ai::lead_fraction(r.skill), r.lead);
    EXPECT_EQ(ai::closeness(r.skill), r.closeness);
  }
}

TEST(TurretGunner, ANewGunnerWritesOnlyItsPlainKeys) {
  TurretGunner g;
  g.mount = 2;
  EXPECT_EQ(json::to_string(g), R"({"mount":2,"fire":false,"lesser":false,"seen_since":0.0,"aim_offset":0.0,"draws":0})");
  // The mount is the one key a gunner cannot do without; the rest fall back to a new gunner's
  // values.
  EXPECT_EQ(json::from_str<TurretGunner>(R"({"mount":2})"), g);
  EXPECT_EQ(json::from_str<TurretGunner>(R"({"mount":2,"colour":"red"})"), g);
  // An array is read by position, so its first element is the mount and the missing ones take
  // their initial values.
  EXPECT_EQ(json::from_str<TurretGunner>("[2]"), g);
  const auto no_mount = json::from_str<TurretGunner>(R"({"fire":true})");
  ASSERT_FALSE(no_mount);
  EXPECT_TRUE(holds(no_mount.error(), "missing field `mount`"));
  EXPECT_EQ(json::from_str<TurretGunner>(R"({"mount":2,"target":null,"aim":null,"choice":null,"blocked":null})"), g);
}

TEST(TurretGunner, BlockedIsAPairAndMemoryIsWrittenUnlessEmpty) {
  TurretGunner g;
  g.mount = 1;
  g.blocked = std::pair{12.5, true};
  // One changed member is enough to have the whole memory written, with its empty spots and zero
  // lessons.
  g.memory.read = 3.0;
  const std::string text = json::to_string(g);
  EXPECT_TRUE(holds(text, R"("memory":{"spots":[],"read":3.0,"lessons":0})"));
  EXPECT_TRUE(holds(text, R"("blocked":[12.5,true])"));
  EXPECT_EQ(json::from_str<TurretGunner>(text), g);
  // The memory may be left out as a whole, but once present it must be complete, unlike the gunner
  // around it.
  const auto no_lessons = json::from_str<TurretGunner>(R"({"mount":1,"memory":{"spots":[],"read":3.0}})");
  ASSERT_FALSE(no_lessons);
  EXPECT_TRUE(holds(no_lessons.error(), "missing field `lessons`"));
}

TEST(AimChoice, KindsWithAPayloadAreObjectsAndPlainKindsStrings) {
  AimChoice c;
  c.kind.value = aim_kind::Face{3};
  EXPECT_TRUE(holds(json::to_string(c), R"("kind":{"face":3})"));
  c.kind.value = aim_kind::Driver{};
  const std::string text = json::to_string(c);
  EXPECT_TRUE(holds(text, R"("kind":"driver")"));
  std::string object_form = text;
  // The 8 is the length of "driver" with its two quotes, so the whole string value is swapped for
  // the object.
  object_form.replace(object_form.find(R"("driver")"), 8, R"({"driver":null})");
  EXPECT_EQ(json::from_str<AimChoice>(object_form), c);
  // A face without its number is refused, since the bare string form is for kinds that carry
  // nothing.
  std::string bare_face = text;
  bare_face.replace(bare_face.find(R"("driver")"), 8, R"("face")");
  EXPECT_FALSE(json::from_str<AimChoice>(bare_face));
  // 256 is one past the largest eight-bit value; it must be refused and not wrapped round to face
  // 0.
  std::string wide_face = text;
  wide_face.replace(wide_face.find(R"("driver")"), 8, R"({"face":256})");
  EXPECT_FALSE(json::from_str<AimChoice>(wide_face));
}

TEST(NavCache, IsStoredEmptyAndReadEmpty) {
  World w = World::make(100.0, 1).value();
  w.obstacles.push_back(Obstacle::block({0, 0}, 10, 2, 0, MaterialId{3}));
  NavCache cache;
  (void)cache.graph(w, 2.0);
  // Asking for a graph leaves it in the cache, so the empty text expected next comes from a cache
  // that holds something.
  ASSERT_EQ(cache.graphs.size(), 1u);
  EXPECT_EQ(json::to_string(cache), "{}");
  // Whatever an object holds is dropped, even a graphs list that could not be read as graphs, and
  // the key stays 0.
  for (std::string_view text : {R"({"graphs":[1,2],"key":5})", "{}", "[]"}) {
    const auto read = json::from_str<NavCache>(text);
    ASSERT_TRUE(read) << text << ": " << read.error();
    EXPECT_TRUE(read->graphs.empty());
    EXPECT_EQ(read->key, 0u);
  }
  // An empty array passes for an empty cache, but one with an element does not.
  EXPECT_FALSE(json::from_str<NavCache>("[1]"));
  EXPECT_FALSE(json::from_str<NavCache>("3"));
  // A cache read back builds its graph again when asked.
  NavCache read = json::from_str<NavCache>("{}").value();
  EXPECT_FALSE(read.graph(w, 2.0).nodes.empty());
  EXPECT_EQ(read.graphs.size(), 1u);
}

}  // namespace
}  // namespace sim
