// The small records of a world state: part states, hit owners, brains and
// controls with their debugging text, shells in flight, shot records, log
// lines and the fog of war.

#include <gtest/gtest.h>

#include "sim/core/json.hpp"
#include "sim/world/world.hpp"

namespace sim {
namespace {

// Parses the text to a tree first and converts that, so the errors carry no line or column.
// Success gives "read", which lets one table hold good and bad input, and the "tree: " prefix
// tells malformed text from a failed conversion.
template <class T>
std::string from_tree_error(std::string_view text) {
  auto tree = json::from_str<json::Value>(text);
  if (!tree) return "tree: " + tree.error();
  auto v = json::from_value<T>(*tree);
  return v ? std::string("read") : v.error();
}

TEST(StateRecords, PartStates) {
  EXPECT_EQ(json::to_string(Component{}), "{\"health\":1.0,\"broken\":false}");
  // Keys may come in any order, and the integer 1 is accepted for a floating point field.
  EXPECT_EQ(*json::from_str<Component>("{\"broken\":false,\"health\":1}"), Component{});
  EXPECT_EQ(*json::from_str<Component>("[0.25,true]"), (Component{0.25, true}));
  // An array must match the field count exactly, whether short or long, while an unknown key in an
  // object is ignored.
  const struct {
    std::string_view text, error;
  } cases[] = {
      {"[0.25]", "invalid length 1, expected struct Component with 2 elements"},
      {"[0.25,true,1]", "invalid length 3, expected fewer elements in array"},
      {"{\"health\":0.5}", "missing field `broken`"},
      {"{\"health\":null,\"broken\":false}", "invalid type: null, expected f64"},
      {"{\"health\":0.5,\"broken\":false,\"extra\":7}", "read"},
  };
  for (const auto& c : cases) EXPECT_EQ(from_tree_error<Component>(c.text), c.error) << c.text;
}

TEST(StateRecords, HitOwners) {
  EXPECT_EQ(json::to_string(Owner{Owner::Unit{3, Part{Part::Gun{1}}}}), "{\"Unit\":{\"unit\":3,\"part\":{\"Gun\":1}}}");
  EXPECT_EQ(json::to_string(Owner{Owner::Obstacle{12}}), "{\"Obstacle\":12}");
  // Numbers convert one way only: a whole number serves as a double, but 1.0 is refused as an
  // index. An object must hold exactly one key, the variant's name, so both none and two fail
  // alike.
  const struct {
    std::string_view text, error;
  } cases[] = {
      {"{\"Obstacle\":0}", "read"},
      {"{\"Obstacle\":-1}", "invalid value: integer `-1`, expected u64"},
      {"{\"Obstacle\":1.0}", "invalid type: floating point `1.0`, expected u64"},
      {"{\"Unit\":{\"unit\":2}}", "missing field `part`"},
      // The unit variant is an object: its array form is refused.
      {"{\"Unit\":[3,\"Hull\"]}", "invalid type: sequence, expected struct variant Owner::Unit"},
      {"{\"Unit\":{\"unit\":2,\"part\":\"Hull\"},\"Obstacle\":3}", "invalid value: map, expected map with a single key"},
      {"{}", "invalid value: map, expected map with a single key"},
      {"\"Obstacle\"", "invalid type: unit variant, expected newtype variant"},
      {"\"Unit\"", "invalid type: unit variant, expected struct variant"},
      {"{\"Crater\":1}", "unknown variant `Crater`, expected `Unit` or `Obstacle`"},
      {"3", "invalid type: integer `3`, expected string or map"},
  };
  for (const auto& c : cases) EXPECT_EQ(from_tree_error<Owner>(c.text), c.error) << c.text;
  // From text too, the failure standing where the array ends.
  const auto text = json::from_str<std::vector<Owner>>("[{\"Unit\":[3,\"Hull\"]},{\"Obstacle\":1}]");
  ASSERT_FALSE(text);
  // Column 19 is the bracket that closes [3,"Hull"], counting the outer bracket as column 1. The
  // whole array is passed over before the failure is reported.
  EXPECT_EQ(text.error(), "invalid type: sequence, expected struct variant Owner::Unit at line 1 column 19");
}

TEST(StateRecords, BrainsAndControls) {
  EXPECT_EQ(json::to_string(Brain{Brain::Player{}}), "\"Player\"");
  EXPECT_EQ(json::to_string(Brain{Brain::Hunter{AiSkill::Easy}}), "{\"Hunter\":\"Easy\"}");
  // A variant without data reads from its bare name or from an object holding null. Hunter carries
  // a skill, so neither form will do for it.
  EXPECT_EQ(*json::from_str<Brain>("{\"Player\":null}"), Brain{Brain::Player{}});
  EXPECT_EQ(from_tree_error<Brain>("\"Hunter\""), "invalid type: unit variant, expected newtype variant");
  EXPECT_NE(from_tree_error<Brain>("{\"Hunter\":null}"), "read");
  EXPECT_EQ(from_tree_error<Brain>("\"player\""),
            "unknown variant `player`, expected one of `Player`, `Gunner`, `Dummy`, `Hunter`");
  // to_text gives the debugging form, not JSON: an empty aim shows as None here and as null in
  // to_string.
  EXPECT_EQ(json::to_text(Brain{Brain::Hunter{AiSkill::Hard}}), "Hunter(Hard)");

  const Controls c{0.5, 0.0, std::nullopt, true, false};
  EXPECT_EQ(json::to_string(c), "{\"throttle\":0.5,\"steer\":0.0,\"aim\":null,\"fire\":true,\"fire_secondary\":false}");
  EXPECT_EQ(*json::from_str<Controls>("[0.5,0,null,true,false]"), c);
  EXPECT_EQ(json::to_text(c), "Controls { throttle: 0.5, steer: 0.0, aim: None, fire: true, fire_secondary: false }");
  // The aim is missing as well, but being optional it raises no error.
  EXPECT_EQ(from_tree_error<Controls>("{\"throttle\":1,\"steer\":0,\"fire_secondary\":false}"), "missing field `fire`");
  // With both steer and fire missing, the error names the one declared first.
  EXPECT_EQ(from_tree_error<Controls>("{\"throttle\":1,\"fire_secondary\":false}"), "missing field `steer`");
  EXPECT_EQ(from_tree_error<Controls>("[0.5,0,null,true]"), "invalid length 4, expected struct Controls with 5 elements");
}

TEST(StateRecords, ShellsInFlightShotsAndLog) {
  Shot s;
  // The largest 64-bit value, 2^64 - 1. A double would round it to 2^64, so it must be written and
  // read as an integer throughout.
  s.mount = std::numeric_limits<std::uint64_t>::max();
  const std::string text = json::to_string(s);
  EXPECT_NE(text.find("\"mount\":18446744073709551615"), std::string::npos);
  EXPECT_EQ(json::from_str<Shot>(text)->mount, s.mount);
  EXPECT_EQ(json::from_str<Shot>(text)->segment_units.size(), 0u);
  // Edits the tree of a default shot to put a null in the list, which must come back as an empty
  // entry in its place and not be dropped.
  json::Value units = json::to_value(s);
  (*units.as_object())["segment_units"] = *json::from_str<json::Value>("[null,2]");
  EXPECT_EQ(json::from_value<Shot>(units)->segment_units, (std::vector<std::optional<std::uint64_t>>{std::nullopt, 2}));
  EXPECT_EQ(*json::from_str<LogEntry>("{\"text\":\"x\",\"time\":1}"), (LogEntry{1.0, "x"}));
  EXPECT_EQ(from_tree_error<LogEntry>("{\"time\":1}"), "missing field `text`");
  EXPECT_EQ(from_tree_error<LogEntry>("[1.5]"), "invalid length 1, expected struct LogEntry with 2 elements");
  // Quotes, a backslash, a control character and a letter outside ASCII must all survive being
  // escaped and read again.
  const LogEntry odd{2.0, "\"quoted\" \\ back\x01 é"};
  EXPECT_EQ(*json::from_str<LogEntry>(json::to_string(odd)), odd);
  Flying f;
  f.seed = (std::uint64_t{1} << 53) + 1;  // beyond what a double holds exactly
  // A double would turn 9007199254740993 into 9007199254740992. The text and the tree are checked
  // apart, since either could lose the last digit by itself.
  EXPECT_EQ(json::from_str<Flying>(json::to_string(f))->seed, f.seed);
  EXPECT_EQ(json::from_value<Flying>(json::to_value(f))->seed, f.seed);
  json::Value v = json::to_value(f);
  // A missing seed is an error and is not filled in with a default.
  v.as_object()->erase("seed");
  const auto back = json::from_value<Flying>(v);
  ASSERT_FALSE(back);
  EXPECT_EQ(back.error(), "missing field `seed`");
}

TEST(StateRecords, FogOfWar) {
  EXPECT_EQ(from_tree_error<Vision>("{\"settings\":{\"view_range\":1,\"hearing\":1,\"reveal_time\":1,\"reveal_range\":1,\"memory\":1}}"),
            "missing field `teams`");
  EXPECT_EQ(from_tree_error<Vision>("{}"), "missing field `settings`");
  // The keys stand in reverse order, with a different value for each, so a reader that went by
  // position would be caught.
  EXPECT_EQ(*json::from_str<FogSettings>(
                "{\"memory\":5,\"reveal_range\":4,\"reveal_time\":3,\"hearing\":2,\"view_range\":300}"),
            (FogSettings{300.0, 2.0, 3.0, 4.0, 5.0}));
  // 256 is one above what a u8 holds and fails as a bad value, not wrapped to 0. The 2.0 below
  // would fit but fails by its type.
  EXPECT_EQ(from_tree_error<TeamVision>("{\"team\":256,\"seen\":[],\"last_seen\":[]}"),
            "invalid value: integer `256`, expected u8");
  EXPECT_EQ(from_tree_error<TeamVision>("{\"team\":2.0,\"seen\":[],\"last_seen\":[]}"),
            "invalid type: floating point `2.0`, expected u8");
  // The list keeps the order it was stored in, 7 before 3, and is not sorted on reading.
  EXPECT_EQ(json::from_str<TeamVision>("{\"team\":1,\"seen\":[7,3],\"last_seen\":[]}")->seen,
            (std::vector<std::uint32_t>{7, 3}));
  EXPECT_EQ(from_tree_error<Sighting>("[1,{\"pos\":{\"x\":0,\"y\":0},\"angle\":0}]"),
            "invalid length 2, expected struct Sighting with 3 elements");
}

}  // namespace
}  // namespace sim
