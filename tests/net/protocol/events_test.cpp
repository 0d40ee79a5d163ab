/*
 * Pins the JSON of game events and player slots in both directions. Values are written and
 * compared with exact text, which fixes key names and their order, and that text is read back and
 * compared with the value. Further cases feed the reader text the writer would not produce, to
 * show what it forgives (absent optional keys, unknown keys) and what it refuses.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/protocol/events.hpp"
#include "sim/core/json.hpp"

namespace net {
namespace {

using sim::json::from_str;
using sim::json::to_string;

TEST(GameEvent, EachVariantIsAnObjectOfOneKey) {
  // The first two cases keep two killers or victims apart that are easy to mix up: an absent
  // killer is written as null, while no_player is an ordinary number, 4294967295, the largest a
  // u32 holds.
  const std::vector<std::pair<GameEvent, std::string>> cases = {
      {GameEvent{GameEvent::Kill{std::nullopt, 3, false, "Ann's tank is knocked out"}},
       R"({"Kill":{"killer":null,"victim":3,"team_kill":false,"text":"Ann's tank is knocked out"}})"},
      {GameEvent{GameEvent::Kill{1, no_player, false, "a raider is knocked out"}},
       R"({"Kill":{"killer":1,"victim":4294967295,"team_kill":false,"text":"a raider is knocked out"}})"},
      {GameEvent{GameEvent::Respawn{2, 7}}, R"({"Respawn":{"player":2,"unit":7}})"},
      {GameEvent{GameEvent::Joined{5, "Cy"}}, R"({"Joined":{"player":5,"name":"Cy"}})"},
      {GameEvent{GameEvent::Left{5, "Cy"}}, R"({"Left":{"player":5,"name":"Cy"}})"},
  };
  for (const auto& [event, text] : cases) {
    EXPECT_EQ(to_string(event), text);
    auto back = from_str<GameEvent>(text);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, event);
  }
  Results r;
  r.map = "Crossroads";
  r.scoreboard.team_scores = {1, 0};
  const GameEvent decided{GameEvent::Decided{r, 301.25}};
  const std::string text = to_string(decided);
  // Only the two ends of the text are pinned, 31 characters at the front and 13 at the back, so
  // the fields of Results in between can change without breaking this test.
  EXPECT_EQ(text.substr(0, 31), R"({"Decided":{"results":{"map":"C)");
  EXPECT_EQ(text.substr(text.size() - 13), R"("at":301.25}})");
  EXPECT_EQ(*from_str<GameEvent>(text), decided);
}

TEST(GameEvent, TheReaderTakesOnlyTheFiveNames) {
  // The killer key is left out and an unknown key is added: the first reads as no killer, the
  // second is skipped.
  auto nobody = from_str<GameEvent>(R"({"Kill":{"victim":3,"team_kill":true,"text":"t","later":[{}]}})");
  ASSERT_TRUE(nobody.has_value()) << nobody.error();
  EXPECT_FALSE(std::get<GameEvent::Kill>(nobody->value).killer);

  // Names are matched by case, an event holds exactly one key, and 4294967296 is one more than a
  // u32 can hold.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {R"({"Kill":{"victim":3,"team_kill":true}})", "missing field `text`"},
      {R"({"kill":{"victim":3,"team_kill":true,"text":"t"}})",
       "unknown variant `kill`, expected one of `Kill`, `Respawn`, `Joined`, `Left`, `Decided`"},
      {R"({"Left":{"player":1,"name":"a"},"Joined":{"player":1,"name":"a"}})", "expected value"},
      {R"("Kill")", "invalid type"},
      {R"({"Decided":{"at":1.0}})", "missing field `results`"},
      {R"({"Respawn":{"player":4294967296,"unit":1}})", "expected u32"},
      {R"({"Joined":{"player":1,"player":2,"name":"a"}})", "duplicate field `player`"},
  };
  for (const auto& [text, error] : refused) {
    auto r = from_str<GameEvent>(text);
    ASSERT_FALSE(r.has_value()) << text;
    // The expected words are searched for inside the error, so the reader may put more text around
    // them.
    EXPECT_NE(r.error().find(error), std::string::npos) << text << ": " << r.error();
  }
}

TEST(SlotInfo, SlotsAndIndexedSlots) {
  const SlotInfo target{std::nullopt, "target 1", true, 0};
  EXPECT_EQ(to_string(target), R"({"player":null,"name":"target 1","bot":true,"design":0})");
  auto lean = from_str<SlotInfo>(R"({"name":"target 1","bot":true,"design":0,"hue":3})");
  ASSERT_TRUE(lean.has_value());
  EXPECT_EQ(*lean, target);
  // The design index has no default, so a slot without it is refused.
  EXPECT_FALSE(from_str<SlotInfo>(R"({"player":1,"name":"a","bot":false})").has_value());

  // Each pair is written as an array of index and slot, and the indices may leave gaps, here 0 and
  // then 5.
  const IndexedSlots slots = {{0, SlotInfo{1, "Ann", false, 2}}, {5, target}};
  const std::string text = to_string(slots);
  EXPECT_EQ(text, R"([[0,{"player":1,"name":"Ann","bot":false,"design":2}],[5,)" + to_string(target) + "]]");
  EXPECT_EQ(*from_str<IndexedSlots>(text), slots);
  EXPECT_TRUE(from_str<IndexedSlots>("[]")->empty());
  // A pair with one element, a pair with three, and a negative index.
  for (const char* bad : {R"([[0]])", R"([[0,{"name":"a","bot":true,"design":0},1]])",
                          R"([[-1,{"name":"a","bot":true,"design":0}]])"})
    EXPECT_FALSE(from_str<IndexedSlots>(bad).has_value()) << bad;
}

}  // namespace
}  // namespace net
