// A career: its name, buying research, being paid for missions, and its file.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "sim/career/career.hpp"
#include "sim/career/missions.hpp"
#include "sim/core/json.hpp"

namespace sim {
namespace {

// Builds small careers in memory and compares names, balances, mission records, JSON text and
// error sentences with exact expected values. Most tests start from a fresh career and then set
// its points or records directly, so a case reaches the rule it is about without earning its way
// there. Calls within a test build on each other: a mission's pay depends on whether an earlier
// call already won it, and a purchase on what was bought before. The last tests turn to the card
// that carries a career's name and purchases, which follows stricter reading rules than the career
// file.
constexpr const char* punctuation = "letters, digits, spaces and simple punctuation only (no / \\ : * ? \" < > |)";

// Only for names that make accepts, since a refusal is not looked at here.
Career named(std::string name) { return Career::make(name).value(); }

// Sets just the id and the reward. Pay is recorded by id, so calls that leave the default id count
// as the same mission played again.
Mission paying(std::uint32_t reward, std::string id = "m03") {
  Mission m;
  m.id = std::move(id);
  m.reward = reward;
  return m;
}

// Here n counts copies, not bytes: 32 copies of a two-byte letter make 64 bytes.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(CareerName, RulesOfANewCareer) {
  struct Case {
    std::string name;
    const char* refusal;  // none: accepted
  };
  const Case cases[] = {
      {repeat("a", 32), nullptr},
      {repeat("a", 33), "at most 32 characters"},
      {repeat("\xC3\xA9", 32), nullptr},  // 32 two-byte letters: characters are counted, not bytes
      {repeat("\xC3\xA9", 33), "at most 32 characters"},
      {"", "give the career a name"},
      {"   \t ", "give the career a name"},
      {".hidden", punctuation},
      {"a/b", punctuation},
      {"a\\b", punctuation},
      {"tab\tinside", punctuation},
      {"del\x7F", punctuation},
      {"c1\xC2\x85x", punctuation},  // U+0085 inside the name: a C1 control
      {"bad\xFF", punctuation},
      {"Zoë's run (2)", nullptr},
      {"Кампания", nullptr},
  };
  for (const Case& c : cases) {
    auto made = Career::make(c.name);
    if (c.refusal) {
      // Stops the test here, because a name that was accepted has no error to read on the next
      // line.
      ASSERT_FALSE(made.has_value()) << c.name;
      EXPECT_EQ(made.error(), c.refusal) << c.name;
    } else {
      EXPECT_TRUE(made.has_value()) << c.name << ": " << (made ? "" : made.error());
    }
  }
}

// Trimming covers Unicode spaces as well as ASCII ones; the one at the end takes three bytes in
// UTF-8.
TEST(CareerName, TrimmedAndStartedAfresh) {
  const Career c = named("  Ace \xE3\x80\x80");  // an ideographic space at the end too
  EXPECT_EQ(c.name, "Ace");
  EXPECT_EQ(c.version, 1u);
  EXPECT_EQ(c.points, 0u);
  EXPECT_EQ(c.earned, 0u);
  EXPECT_TRUE(c.bought.empty());
  EXPECT_TRUE(c.missions.empty());
  EXPECT_FALSE(c.last_design.has_value());
}

// The refusals are reached one at a time. 1000 points are plenty while the unknown key and the
// missing requirement are tried, and buying budget-1 leaves the price as what stands against
// budget-2.
TEST(CareerResearch, WhyANodeCannotBeBought) {
  Career c = named("Ace");
  c.points = 1000;
  EXPECT_EQ(c.can_buy("budget-0").error(), "there is no research 'budget-0'");
  EXPECT_EQ(c.can_buy("composite").error(), "Composite armour needs Hardened steel first");
  ASSERT_TRUE(c.buy("budget-1").has_value());
  EXPECT_EQ(c.buy("budget-1").error(), "Procurement I is already researched");
  // Set below the 120 that budget-2 costs, so the sentence shows both the price and the balance.
  c.points = 100;
  EXPECT_EQ(c.can_buy("budget-2").error(), "Procurement II costs 120 RP; this career has 100");
}

TEST(CareerResearch, BuyingSpendsPointsButNotEarnings) {
  Career c = named("Ace");
  // Exactly the price of crew-4, so a balance equal to the price is enough and leaves 0.
  c.points = 70;
  c.earned = 500;
  ASSERT_TRUE(c.buy("crew-4").has_value());
  EXPECT_EQ(c.points, 0u);
  EXPECT_EQ(c.earned, 500u);
  EXPECT_EQ(c.bought, (std::vector<std::string>{"crew-4"}));
  // A refused purchase must leave the whole career unchanged, not just its points, hence the
  // comparison with a full copy.
  const Career before = c;
  EXPECT_FALSE(c.buy("crew-5").has_value());
  EXPECT_EQ(c, before);
}

// The three flags of finish are, in order: won, no vehicle lost, an enemy knocked out. The lines
// must account for the points: a quarter of 150 is 37.5, rounded to 38, and 150 + 38 = 188.
TEST(CareerPay, PaymentsAndTheirLines) {
  Career c = named("Ace");
  const Payout first = c.finish(paying(150), true, true, false);
  EXPECT_EQ(first.points, 188u);
  EXPECT_EQ(first.lines, (std::vector<std::string>{"first win: 150", "no vehicle lost: +38"}));
  EXPECT_TRUE(first.first_win);
  // Winning again pays a fifth, 150 / 5 = 30. Knocking out an enemy adds nothing to a win.
  const Payout again = c.finish(paying(150), true, false, true);
  EXPECT_EQ(again.points, 30u);
  EXPECT_EQ(again.lines, (std::vector<std::string>{"won again (a fifth): 30"}));
  EXPECT_FALSE(again.first_win);
  // A loss with an enemy knocked out pays a tenth, 15; keeping every vehicle earns no bonus
  // without a win.
  const Payout lost = c.finish(paying(150), false, true, true);
  EXPECT_EQ(lost.points, 15u);
  EXPECT_EQ(lost.lines, (std::vector<std::string>{"lost, but knocked out an enemy: 15"}));
  ASSERT_EQ(c.missions.size(), 1u);
  // All three results go into one record: two wins, one loss and 188 + 30 + 15 = 233 points.
  EXPECT_EQ(c.missions[0], (MissionRecord{"m03", 2, 1, true, 233}));
  EXPECT_EQ(c.points, 233u);
  EXPECT_EQ(c.earned, 233u);
}

TEST(CareerPay, RoundingHalvesAwayFromZero) {
  Career c = named("Ace");
  EXPECT_EQ(c.finish(paying(125), true, false, false).points, 125u);
  EXPECT_EQ(c.finish(paying(125), true, false, false).points, 25u);
  // A tenth of 125 is 12.5 and must give 13; rounding halves to even would give 12.
  EXPECT_EQ(c.finish(paying(125), false, false, true).points, 13u);
  // A new id starts a second record, which is why back() finds it below. The loss is counted and
  // explained even though it pays 0.
  const Payout nothing = c.finish(paying(125, "m05"), false, false, false);
  EXPECT_EQ(nothing.points, 0u);
  EXPECT_EQ(nothing.lines, (std::vector<std::string>{"lost, no enemy knocked out: 0"}));
  EXPECT_EQ(c.missions.back(), (MissionRecord{"m05", 0, 1, false, 0}));
}

TEST(CareerPay, CountersStopAtTheTopOfTheirRange) {
  constexpr std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
  Career c = named("Ace");
  c.points = top - 10;
  c.earned = top - 100;
  // With wins already on the record, the next win is paid as a repeat, and each counter but the
  // points is already at its limit.
  c.missions.push_back(MissionRecord{"m13", top, top, false, top - 1});
  const Payout p = c.finish(paying(1000, "m13"), true, true, false);
  EXPECT_EQ(p.points, 250u);  // a win again: a fifth of 1000, and a quarter of that
  // Only 10 more points fit, so the balance stops at the top while the payout above still reports
  // the full 250.
  EXPECT_EQ(c.points, top);
  EXPECT_EQ(c.earned, top);
  EXPECT_EQ(c.missions[0].wins, top);
  EXPECT_EQ(c.missions[0].points, top);
  c.finish(paying(1000, "m13"), false, false, false);
  EXPECT_EQ(c.missions[0].losses, top);
  // The largest reward a mission can hold pays without wrapping either.
  Career d = named("Big");
  // A first win plus its quarter would come to about 1.25 times the range, so the payout itself is
  // held at the top.
  EXPECT_EQ(d.finish(paying(top, "m01"), true, true, false).points, top);
}

TEST(CareerMissions, AvailableAfterTheirRequirementsAreWon) {
  Career c = named("Ace");
  // Captures the career by reference, so each call lists what is open after the latest result.
  auto ids = [&] {
    std::vector<std::string> out;
    for (const Mission& m : c.available()) out.push_back(m.id);
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<std::string>{"m01"}));
  // A loss leaves a record for m01 but must not open the missions that require it.
  c.finish(*career::missions::mission("m01"), false, false, false);
  EXPECT_EQ(ids(), (std::vector<std::string>{"m01"}));
  c.finish(*career::missions::mission("m01"), true, false, false);
  EXPECT_EQ(ids(), (std::vector<std::string>{"m01", "m02", "m03"}));
}

TEST(CareerFile, WrittenPrettyAndReadBack) {
  Career c = named("Ace");
  c.points = 12;
  c.bought = {"crew-4"};
  c.finish(paying(100, "m01"), true, false, false);
  const std::string text = c.to_json();
  // Searching backwards from position 0 can match only at the start, so this checks the order of
  // the first keys and the two-space indent. The points are 12 + 100 = 112.
  EXPECT_EQ(text.rfind("{\n  \"version\": 1,\n  \"name\": \"Ace\",\n  \"points\": 112,", 0), 0u) << text;
  // An unset design is written as null, not left out.
  EXPECT_NE(text.find("\"last_design\": null"), std::string::npos) << text;
  EXPECT_EQ(Career::from_json(text).value(), c);
  c.last_design = "Recruit";
  EXPECT_EQ(Career::from_json(c.to_json()).value(), c);
}

TEST(CareerFile, ReadingRules) {
  EXPECT_EQ(Career::from_json(R"({"version": 2, "name": "x"})").error(),
            "this career was saved by a newer version of the game (career format 2; this game reads up to 1)");
  // A version below 1 is accepted and raised to 1; only a newer one is refused.
  EXPECT_EQ(Career::from_json(R"({"version": 0, "name": "x"})").value().version, 1u);
  const Career only_name = Career::from_json(R"({"name": "Solo"})").value();
  EXPECT_EQ(only_name.name, "Solo");
  EXPECT_EQ(only_name.version, 1u);
  EXPECT_EQ(only_name.points, 0u);
  EXPECT_TRUE(only_name.missions.empty());
  // Even the name may be missing, unknown keys are skipped, and fields absent from a mission
  // record read as 0 or false.
  const Career partial = Career::from_json(R"({"missions": [{"id": "m01", "wins": 2}], "extra": [1, 2]})").value();
  EXPECT_EQ(partial.missions, (std::vector<MissionRecord>{{"m01", 2, 0, false, 0}}));
  // Keys repeated one right after the other are made one; others stay.
  EXPECT_EQ(Career::from_json(R"({"bought": ["a", "a", "b", "a"]})").value().bought,
            (std::vector<std::string>{"a", "b", "a"}));
}

TEST(CareerFile, UnreadableFilesSayWhy) {
  // In turn: no text, an object cut short, a negative number for an unsigned field, a key given
  // twice, and a string where a list belongs.
  for (const char* text : {"", "{", R"({"points": -1})", R"({"name": "a", "name": "b"})", R"({"bought": "crew-4"})"}) {
    auto read = Career::from_json(text);
    ASSERT_FALSE(read.has_value()) << text;
    EXPECT_EQ(read.error().rfind("the career file could not be read: ", 0), 0u) << read.error();
  }
  // Only an object is a career: an array is not read by position, where its
  // first value would stand for the format unchecked.
  for (const char* text : {"[]", R"([2, "x"])", R"([1, "x", 5])", "7"}) {
    auto read = Career::from_json(text);
    ASSERT_FALSE(read.has_value()) << text;
    EXPECT_EQ(read.error().rfind("the career file could not be read: invalid type: ", 0), 0u) << read.error();
    EXPECT_NE(read.error().find("expected struct Career"), std::string::npos) << read.error();
  }
}

TEST(CareerCardCheck, ClaimsACareerCanHaveBought) {
  Career c = named("Ace");
  c.points = 10000;
  // The order counts: crew-4 has to come before medbay, which needs it.
  for (const char* key : {"budget-1", "budget-2", "loader-arms", "crew-4", "medbay"}) ASSERT_TRUE(c.buy(key));
  const CareerCard card = CareerCard::of(c);
  EXPECT_EQ(card.name, "Ace");
  EXPECT_TRUE(card.check().has_value());
  EXPECT_EQ((CareerCard{"Ace", {"composite"}}).check().error(),
            "the career 'Ace' claims Composite armour without Hardened steel");
  // Claims are checked in list order, so a requirement listed after the research that needs it
  // counts as missing.
  EXPECT_EQ((CareerCard{"Ace", {"medbay", "crew-4"}}).check().error(),
            "the career 'Ace' claims Med bay without Larger crews I");
  EXPECT_EQ((CareerCard{"Ace", {"crew-4", "warp-drive"}}).check().error(),
            "the career 'Ace' claims research 'warp-drive' that this game does not know");
  // Claiming the same research twice is allowed.
  EXPECT_TRUE((CareerCard{"Ace", {"crew-4", "crew-4"}}).check().has_value());
}

// Unlike the career file, a card gets no defaults: a missing name or list makes reading fail.
TEST(CareerCardCheck, BothKeysRequired) {
  EXPECT_EQ(json::from_str<CareerCard>(R"({"name": "Ace", "bought": ["crew-4"]})").value(),
            (CareerCard{"Ace", {"crew-4"}}));
  EXPECT_FALSE(json::from_str<CareerCard>(R"({"name": "Ace"})").has_value());
  EXPECT_FALSE(json::from_str<CareerCard>(R"({"bought": []})").has_value());
}

TEST(CareerCardCheck, NameShownSafely) {
  const CareerCard card{"evil\nname\x1b[31m" + repeat("x", 40), {}};
  const std::string shown = card.shown_name();
  // The newline and the escape character are dropped but the printable rest of the sequence stays.
  // That leaves 12 characters, and 20 of the 40 x's fill the name up to 32.
  EXPECT_EQ(shown, "evilname[31m" + repeat("x", 20));
  EXPECT_EQ((CareerCard{"Zoë", {}}).shown_name(), "Zoë");
}

}  // namespace
}  // namespace sim
