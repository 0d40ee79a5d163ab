// The unit record: its 39 keys and what is left out when, and its reader in
// object and array form.

#include <gtest/gtest.h>

#include <limits>

#include "sim/state/world_state.hpp"
#include "tests/sim/world/world_fixtures.hpp"

namespace sim {
namespace {

// The unit the tests share is built once, on the first call. Tests that need a changed unit copy
// it or edit its value tree, so no test sees another's edits.
const Unit& alpha() {
  static const Unit u("Alpha", 1, Brain{Brain::Hunter{AiSkill::Hard}}, test::light_tank(), Pose{{3, 4}, 0.5});
  return u;
}

// Keys come out in the order the object holds them, and that order is what the sorting test reads.
// The value must be an object, since the result of as_object() is dereferenced unchecked.
std::vector<std::string> keys_of(const json::Value& v) {
  std::vector<std::string> out;
  for (const auto& [k, _] : *v.as_object()) out.emplace_back(std::string_view(k));
  return out;
}

// Success is folded into the word "read", so one string comparison covers both an accepted value
// and the exact message of a refused one.
std::string unit_error(const json::Value& v) {
  auto u = state::unit_from_value(v);
  return u ? "read" : u.error();
}

// The parse result is dereferenced unchecked, so the text given must be valid JSON.
json::Value tree(std::string_view text) { return *json::from_str<json::Value>(text); }

TEST(UnitRecord, ValueFormListsItsKeysSorted) {
  const json::Value v = json::to_value(alpha());
  const std::vector<std::string> keys = keys_of(v);
  const std::vector<std::string> begin(keys.begin(), keys.begin() + 5);
  // A fresh unit has no automatic turrets: "auto" is left out.
  EXPECT_EQ(begin, (std::vector<std::string>{"ai", "angular_velocity", "automation", "brain", "clip"}));
  Unit automatic = alpha();
  // One automatic mount is enough for "auto" to be written. It sorts ahead of "automation", being
  // its prefix, and so pushes "clip" out of the first five.
  automatic.auto_ = AutoTurrets::with_modes(std::vector<MountMode>{MountMode::Automatic});
  const std::vector<std::string> with_auto = keys_of(json::to_value(automatic));
  EXPECT_EQ(std::vector<std::string>(with_auto.begin(), with_auto.begin() + 5),
            (std::vector<std::string>{"ai", "angular_velocity", "auto", "automation", "brain"}));
}

// Eleven of the 39 keys can be left out of a unit with nothing to say under them, which leaves the
// 28 counted here. The second half of the test gives some of them a value and looks for them
// again.
TEST(UnitRecord, LeftOutKeysAndTheirConditions) {
  Vehicle bare = test::light_tank();
  bare.doors.clear();
  bare.wheels.clear();
  bare.medbays.clear();
  const Unit u("Bare", 0, Brain{}, bare, Pose{});
  EXPECT_EQ(keys_of(json::to_value(u)).size(), 28u);
  const std::string text = json::to_string(u);
  // Each key is searched for with its quotes. Without them "auto" would be found inside
  // "automation", which is written here.
  for (std::string_view key : {"\"doors\"", "\"wheels\"", "\"medbays\"", "\"clears_at\"", "\"cleared\"", "\"auto\"",
                               "\"shoved\"", "\"crew_priorities\"", "\"gun_idle\"", "\"driver_stays\"", "\"upgrades\""})
    EXPECT_EQ(text.find(key), std::string::npos) << key;
  // The text form keeps the record's own order, name first, where the value form sorts its keys.
  EXPECT_TRUE(text.starts_with("{\"name\":\"Bare\",\"team\":0,\"brain\":\"Player\","));

  Unit changed = u;
  // The default order begins with drive, then gun. Swapping these two is enough to make the list
  // differ and be written in full.
  std::swap(changed.crew_priorities.jobs[0], changed.crew_priorities.jobs[1]);
  // The first entry is at rest and the second is not. Both are written, so an entry's place in the
  // list still tells which one it is.
  changed.gun_idle = {GunIdle{}, GunIdle{std::nullopt, 0.5}};
  changed.upgrades.tnt = 2;
  changed.shoved = true;
  const std::string more = json::to_string(changed);
  EXPECT_NE(more.find("\"crew_priorities\":[\"gun\",\"drive\",\"reload\",\"fight_fire\",\"repair\",\"heal\",\"mend\"]"),
            std::string::npos);
  EXPECT_NE(more.find("\"gun_idle\":[{\"timer\":0.0},{\"timer\":0.5}]"), std::string::npos);
  EXPECT_NE(more.find("\"shoved\":true"), std::string::npos);
  // Only the upgrade that was set appears inside the object.
  EXPECT_NE(more.find("\"upgrades\":{\"tnt\":2}"), std::string::npos);
  // A NaN timer is not at rest either; such a unit is written but does not read back.
  Unit nan = u;
  // JSON has no NaN, so the timer comes out as null.
  nan.gun_idle = {GunIdle{std::nullopt, std::numeric_limits<double>::quiet_NaN()}};
  EXPECT_NE(json::to_string(nan).find("\"gun_idle\":[{\"timer\":null}]"), std::string::npos);
}

TEST(UnitRecord, ObjectReaderDefaultsTheFourteenOptionalKeys) {
  // The 25 required keys alone.
  json::Value v = json::to_value(alpha());
  // Erasing three of the 28 keys that even a bare unit writes leaves 25. Doors, wheels and medbays
  // go as well, and the other eight optional keys are already absent from a fresh unit: 3 + 3 + 8
  // = 14.
  for (std::string_view key : {"crew_members", "gun_service", "automation", "doors", "wheels", "medbays"})
    v.as_object()->erase(key);
  const auto u = state::unit_from_value(v);
  ASSERT_TRUE(u) << u.error();
  EXPECT_TRUE(u->crew_members.empty());
  EXPECT_TRUE(u->gun_service.empty());
  EXPECT_EQ(u->automation, AutomationState{});
  EXPECT_TRUE(u->crew_priorities.is_default());
  EXPECT_TRUE(u->upgrades.is_none());
  // The record does not hold the vehicle, so the reader puts the empty one in its place and the
  // caller has to attach the real one.
  EXPECT_EQ(u->vehicle.name, compiler::empty_vehicle().name);
  EXPECT_TRUE(u->threat_flags.empty());

  EXPECT_EQ(unit_error(tree("{}")), "missing field `name`");
  json::Value no_stores = json::to_value(alpha());
  no_stores.as_object()->erase("stores");
  EXPECT_EQ(unit_error(no_stores), "missing field `stores`");
  // The first missing key in record order is named, and only once every present value has read.
  json::Value two_missing = json::to_value(alpha());
  // The keys are erased in the opposite of record order, so naming "team" cannot come from the
  // order of erasure.
  two_missing.as_object()->erase("scrap");
  two_missing.as_object()->erase("team");
  EXPECT_EQ(unit_error(two_missing), "missing field `team`");
  json::Value bad_team = json::to_value(alpha());
  bad_team.as_object()->erase("name");
  (*bad_team.as_object())["team"] = tree("\"red\"");
  EXPECT_EQ(unit_error(bad_team), "invalid type: string \"red\", expected u8");
  // The two sides of the u8 limit are 255 and 256. A whole number out of range is an invalid
  // value, while a fraction is an invalid type.
  const struct {
    std::string_view team, error;
  } teams[] = {{"255", "read"},
               {"256", "invalid value: integer `256`, expected u8"},
               {"-1", "invalid value: integer `-1`, expected u8"},
               {"1.5", "invalid type: floating point `1.5`, expected u8"}};
  for (const auto& c : teams) {
    json::Value t = json::to_value(alpha());
    (*t.as_object())["team"] = tree(c.team);
    EXPECT_EQ(unit_error(t), c.error) << c.team;
  }
  // Null does not count as absent for a plain boolean, so "cleared" refuses it, whereas
  // "clears_at" may hold no value and takes it.
  json::Value cleared = json::to_value(alpha());
  (*cleared.as_object())["cleared"] = json::Value();
  EXPECT_EQ(unit_error(cleared), "invalid type: null, expected a boolean");
  json::Value clears = json::to_value(alpha());
  (*clears.as_object())["clears_at"] = json::Value();
  EXPECT_EQ(unit_error(clears), "read");
  // Keys match by exact case, so "Name" is an unknown key and is passed over whatever it holds.
  json::Value other = json::to_value(alpha());
  (*other.as_object())["Name"] = tree("[{\"x\": null}]");
  EXPECT_EQ(unit_error(other), "read");
  EXPECT_EQ(unit_error(tree("\"Alpha\"")), "invalid type: string \"Alpha\", expected struct Unit");
}

TEST(UnitRecord, ArrayReaderTakesThePositionsInOrder) {
  // The array of the 39 values in key order, as the object lists them.
  const Unit& u = alpha();
  const std::string text = json::to_string(u);
  std::vector<json::Value> values;
  json::Value object = json::to_value(u);
  // The value tree sorts its keys, so the positions have to be spelled out here in record order.
  // These 28 fill positions 0 to 27, and the optional tail is simply missing from the array.
  const char* keys[] = {"name", "team", "brain", "pose", "velocity", "angular_velocity", "controls", "mounts",
                        "reload", "shells", "clip", "guns", "engines", "tracks", "wounds", "wound_litres", "crew",
                        "crew_members", "gun_service", "scrap", "drive_power_used", "mount_power_used",
                        "repair_goal", "repair_restoring", "mend_goal", "ai", "stores", "automation"};
  json::Value::Array array;
  for (const char* k : keys) array.push_back((*object.as_object())[k]);
  const auto whole = state::unit_from_value(json::Value(array));
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ(json::to_string(*whole), text);

  // Positions 17 and 18, crew_members and gun_service, are optional and default when the array
  // ends early. The first required value that is missing is scrap at position 19, hence a length
  // of 19 in the message and not 17.
  json::Value::Array seventeen(array.begin(), array.begin() + 17);
  EXPECT_EQ(unit_error(json::Value(seventeen)), "invalid length 19, expected struct Unit with 39 elements");
  EXPECT_EQ(unit_error(json::Value(json::Value::Array{})), "invalid length 0, expected struct Unit with 39 elements");
  // Despite its name the array holds 39 values until the last push. It is padded with nulls, and
  // then the slots that refuse null get a real value; positions 31 and 33 stay null.
  json::Value::Array forty = array;
  while (forty.size() < 39) forty.emplace_back();
  forty.back() = tree("{}");  // upgrades
  forty[28] = tree("[]");
  forty[29] = tree("[]");
  forty[30] = tree("[]");
  forty[32] = tree("false");
  forty[34] = tree("false");
  forty[35] = tree("[\"drive\",\"gun\",\"reload\",\"fight_fire\",\"repair\",\"heal\",\"mend\"]");
  forty[36] = tree("[]");
  forty[37] = tree("false");
  EXPECT_EQ(unit_error(json::Value(forty)), "read");
  forty.push_back(tree("0"));
  EXPECT_EQ(unit_error(json::Value(forty)), "invalid length 40, expected fewer elements in array");
}

}  // namespace
}  // namespace sim
