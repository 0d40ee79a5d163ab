/*
 * Checks the JSON form of the match settings and the rules and wording for budgets. The default
 * settings and their full text serve as the base: tests write the defaults, leave keys out, or add
 * a faulty one and look for the reader's message. The array form is read as well, where position
 * replaces the key. The budget test needs no JSON and calls the check, the hints and the preset
 * lookup directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/protocol/settings.hpp"
#include "sim/core/json.hpp"
#include "tests/net/protocol/reading.hpp"

namespace net {
namespace {

using sim::json::from_str;
using sim::json::to_string;

// bot_split is written as null when empty, whereas budget, career, boss_lives and boss_design are
// left out altogether. Changing a default in MatchSettings means changing this text.
const std::string standard =
    R"({"map":"Crossroads","mode":"Teams","time_limit_s":600,"score_limit":20,"bots":0,"bot_skill":"Normal",)"
    R"("bot_split":null,"bot_vehicles":"stock","fog":false,"waves":10,"difficulty":"Normal","lives":3,)"
    R"("attackers":0,"dummies":0})";

TEST(MatchSettings, TheServersDefaultsAreWrittenWithTheFourteenKeysThatAlwaysAre) {
  EXPECT_EQ(to_string(MatchSettings{}), standard);
  auto back = from_str<MatchSettings>(standard);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, MatchSettings{});
}

TEST(MatchSettings, MissingKeysTakeTheirDefaultsButFiveAreRequired) {
  // The five values given here equal the defaults, so comparing with a fresh MatchSettings shows
  // that the other fields were filled in with theirs.
  auto least = from_str<MatchSettings>(
      R"({"map":"Crossroads","mode":"Teams","time_limit_s":600,"score_limit":20,"bots":0})");
  ASSERT_TRUE(least.has_value()) << least.error();
  EXPECT_EQ(*least, MatchSettings{});

  // These keys are required even though the struct has a default for each: leaving one out is an
  // error, not a silent default.
  for (const char* key : {"map", "mode", "time_limit_s", "score_limit", "bots"})
    EXPECT_EQ(testing::read_without<MatchSettings>(standard, key), std::string("missing field `") + key + "`");
  EXPECT_EQ(testing::read_without<MatchSettings>(standard, "fog"), "read");
}

TEST(MatchSettings, OptionalKeysAreWrittenOnlyWhenPresent) {
  MatchSettings s;
  s.mode = Mode::BossBattle;
  s.bot_split = std::array<std::uint32_t, 2>{2, 3};
  // This enumeration is written in lower case, as by_skill or stock, while modes, skills and
  // difficulties are written with capitals.
  s.bot_vehicles = BotVehicles::BySkill;
  s.bot_skill = sim::AiSkill::Hard;
  s.difficulty = sim::Difficulty::Easy;
  s.budget = 40000;
  s.career = CareerMatch{"m03"};
  s.boss_lives = 2;
  // The design travels as a string that happens to hold JSON, not as a nested object, so its
  // quotes appear escaped in the text below.
  s.boss_design = "{\"name\":\"boss\"}";
  const std::string text = to_string(s);
  EXPECT_EQ(text,
            R"({"map":"Crossroads","mode":"BossBattle","time_limit_s":600,"score_limit":20,"bots":0,)"
            R"("bot_skill":"Hard","bot_split":[2,3],"bot_vehicles":"by_skill","fog":false,"waves":10,)"
            R"("difficulty":"Easy","lives":3,"attackers":0,"dummies":0,"budget":40000,"career":{"mission":"m03"},)"
            R"("boss_lives":2,"boss_design":"{\"name\":\"boss\"}"})");
  auto back = from_str<MatchSettings>(text);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, s);

  // The design takes part in ==, so settings that differ in nothing else are unequal.
  MatchSettings no_boss = s;
  no_boss.boss_design.reset();
  EXPECT_NE(no_boss, s);
  // Null reads as absent.
  auto nulls = from_str<MatchSettings>(
      R"({"map":"a","mode":"Sandbox","time_limit_s":0,"score_limit":0,"bots":1,"budget":null,"career":null,)"
      R"("boss_lives":null,"boss_design":null,"bot_split":null,"later":{"x":[1]}})");
  ASSERT_TRUE(nulls.has_value()) << nulls.error();
  // bot_split accepts null like the others, and the unknown key "later" is passed over with its
  // nested value.
  EXPECT_FALSE(nulls->budget || nulls->career || nulls->boss_lives || nulls->boss_design || nulls->bot_split);
}

TEST(MatchSettings, WhatDoesNotFitItsFieldIsRefused) {
  // Left open after a comma: each tail below adds its key and the closing brace.
  const std::string head = R"({"map":"a","mode":"Teams","time_limit_s":1,"score_limit":1,"bots":1,)";
  // The head is 68 characters long and "bot_split":[1] takes 15 more, so the closing bracket
  // stands at column 83; editing the head moves that number. The limits are tried one past the
  // end: 256 for a u8 and 4294967296, which is 2^32, for a u32. Variant names are matched with
  // their letter case.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"("bot_split":[1]})", "invalid length 1, expected an array of length 2 at line 1 column 83"},
      {R"("bot_split":[1,2,3]})", "trailing characters"},
      {R"("bot_vehicles":"Stock"})", "unknown variant `Stock`"},
      {R"("bot_skill":"hard"})", "unknown variant `hard`"},
      {R"("attackers":256})", "expected u8"},
      {R"("lives":-1})", "expected u32"},
      {R"("waves":1.5})", "expected u32"},
      {R"("fog":false,"fog":true})", "duplicate field `fog`"},
      {R"("budget":4294967296})", "expected u32"},
  };
  for (const auto& [tail, text] : cases) {
    auto r = from_str<MatchSettings>(head + tail);
    ASSERT_FALSE(r.has_value()) << tail;
    EXPECT_NE(r.error().find(text), std::string::npos) << tail << ": " << r.error();
  }
  // Written out in full because the head already holds a mode, and a second one would be a
  // duplicate.
  auto mode = from_str<MatchSettings>(R"({"map":"a","mode":"Deathmatch","time_limit_s":1,"score_limit":1,"bots":1})");
  ASSERT_FALSE(mode.has_value());
  EXPECT_NE(mode.error().find("unknown variant `Deathmatch`, expected one of `FreeForAll`, `Teams`"), std::string::npos)
      << mode.error();
}

TEST(MatchSettings, TheArrayFormReadsInFieldOrder) {
  // Seven values fill the fields from map to bot_split; those after them take their defaults, such
  // as 3 lives. Four values stop before bots, the fifth and last required field, so that array is
  // refused.
  auto r = from_str<MatchSettings>(R"(["Crossroads","FreeForAll",300,5,2,"Easy",[1,1]])");
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->mode, Mode::FreeForAll);
  EXPECT_EQ(r->bot_split, (std::array<std::uint32_t, 2>{1, 1}));
  EXPECT_EQ(r->lives, 3u);
  EXPECT_FALSE(from_str<MatchSettings>(R"(["Crossroads","Teams",300,5])").has_value());
}

TEST(Budget, TheCheckAndTheHints) {
  // One sentence serves both ends of the range. The limits themselves are allowed, and 0 is
  // refused: no cap is expressed by an empty optional, not by zero.
  const std::string refusal = "a budget must be between 1,000 and 10,000,000 cr (or unlimited)";
  EXPECT_TRUE(check_budget(std::nullopt));
  EXPECT_TRUE(check_budget(1000u));
  EXPECT_TRUE(check_budget(10000000u));
  for (std::uint32_t b : {999u, 0u, 10000001u}) EXPECT_EQ(check_budget(b).error(), refusal) << b;

  // The hint carries the preset's cap with thousands separated; Unlimited and Custom have
  // sentences without a figure.
  EXPECT_EQ(budget::hint(BudgetPreset::Heavy),
            "Each vehicle may cost at most 60,000 cr, its loadout included; every design must carry its fuel and rounds");
  EXPECT_EQ(budget::hint(BudgetPreset::Light),
            "Each vehicle may cost at most 20,000 cr, its loadout included; every design must carry its fuel and rounds");
  EXPECT_EQ(budget::hint(BudgetPreset::Unlimited),
            "No cap: any design, and a design without a fuel tank or racks has unlimited fuel or rounds");
  EXPECT_EQ(budget::hint(BudgetPreset::Custom), "A cap you type, in credits");

  EXPECT_EQ(budget::preset_of(std::nullopt), BudgetPreset::Unlimited);
  // A preset is recognised by its exact amount: one credit more than Medium is already Custom.
  EXPECT_EQ(budget::preset_of(40000u), BudgetPreset::Medium);
  EXPECT_EQ(budget::preset_of(40001u), BudgetPreset::Custom);
}

}  // namespace
}  // namespace net
