// The tank report's JSON form: what reads back, the keys that take their
// defaults, what is refused, and numbers that are kept finite so that a
// written report always reads.

#include <gtest/gtest.h>

#include <limits>

#include "sim/benchmark/tank_report.hpp"
#include "sim/core/json.hpp"

namespace sim::benchmark {
namespace report_test {

// The text with the first occurrence of `"key":value,` cut out (the value
// without nesting, or one object or array).
std::string cut(std::string text, std::string_view key) {
  // The opening quote and the colon make the needle match a whole key, not the tail of a longer
  // one or a string value.
  const std::string needle = "\"" + std::string(key) + "\":";
  const std::size_t at = text.find(needle);
  // EXPECT records the failure without leaving the function, so the text goes back unchanged and
  // the erase below never sees npos.
  EXPECT_NE(at, std::string::npos) << key;
  if (at == std::string::npos) return text;
  std::size_t end = at + needle.size();
  // Depth counts the brackets opened inside the value. Cutting "a" from {"a":[1,2],"b":3} passes
  // the comma at depth 1 and stops after the one at depth 0, leaving {"b":3}. Quotes are not
  // tracked, so a string value cut this way must hold no commas or brackets.
  int depth = 0;
  for (; end < text.size(); ++end) {
    const char c = text[end];
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') {
      // A closing bracket at depth 0 belongs to the enclosing object: the key was its last one,
      // and the bracket has to stay.
      if (depth == 0) break;
      --depth;
    }
    if (c == ',' && depth == 0) {
      ++end;
      break;
    }
  }
  text.erase(at, end - at);
  // A last key has no comma after it, so the one before it would be left dangling: {"a":1,"b":2}
  // without "b" is first {"a":1,} and then {"a":1}.
  if (at > 0 && text[at - 1] == ',' && (text[at] == '}' || text[at] == ']')) text.erase(at - 1, 1);
  return text;
}

// Only the first occurrence changes, so the pattern must be one whose first match is the place
// meant.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Most fields get values other than their defaults, so that a key lost in writing or reading shows
// up as an inequality.
TankReport sample_report() {
  TankReport r;
  r.name = "test tank";
  r.price = 12345.5;
  r.level = Level::Full;
  // The largest 64-bit value does not fit a double, which would round it to 2^64, so the seed has
  // to be written and read as an integer.
  r.seed = std::numeric_limits<std::uint64_t>::max();
  r.outline = {Vec2{-3, -1.5}, Vec2{3, -1.5}, Vec2{3, 1.5}, Vec2{-3, 1.5}};
  r.mobility.mass_t = 20.0;
  r.mobility.drivable = true;
  r.mobility.to_90 = 12.5;
  r.mobility.lost = "track 1";
  GunFire g;
  g.gun = "main gun";
  g.primary = true;
  g.rounds_aboard = 40;
  g.lasts_min = 4.5;
  r.firepower.guns.push_back(g);
  r.firepower.first_shot = 3.25;
  r.repairs.push_back(Repair{"Broken track", true, 30.0, 12.0, ""});
  // The counterpart of the repair above: not done, no time, and a note that says why.
  r.repairs.push_back(Repair{"Broken gun", false, std::nullopt, 0.0, "nobody got to it"});
  r.rounds = {"75 mm AP"};
  r.bearings = {0.0, 90.0};
  r.ranges = {100.0, 300.0};
  ResistCell c;
  c.bearing = 90.0;
  c.range = 300.0;
  c.hits = {1, 2};
  Try hit;
  hit.hit = true;
  hit.destroyed = {"engine"};
  hit.aftermath = Aftermath{.seconds = 2.0, .fire = true, .fires_out = 1.5};
  // One untouched try and one hit, in step with the 1 of 2 in the cell's hits.
  c.tries = {Try{}, hit};
  c.worst_part = std::pair<std::string, std::uint32_t>{"engine", 1};
  r.cells.push_back(c);
  r.survive.push_back(Survive{0, "front", Stat{3.0, 1.0, 2.0, 4.0, 3}, 1, 12, true, 1});
  r.weak_spots.push_back(WeakSpot{90.0, 0, -0.4, 1.1, 6, 4, 1, 0.2, {{0, 1}, {1, 3}}});
  r.sampling.max_strips = 12;
  r.strips = {8, 12};
  r.crew = 4;
  // Pending items with and without a payload, because the two are written in different forms.
  r.partial = Partial{{Pending{Pending::FirstShot{}}, Pending{Pending::Drive{DriveTest::Crippled}},
                       Pending{Pending::Mount{1}}, Pending{Pending::Repair{2}}},
                      3, 1, true};
  // The copy is taken before r has any references, and inner before ref has any, so the nesting is
  // two deep and ends there. Both are finished reports, without a partial.
  TankReport ref = r;
  ref.partial.reset();
  ref.name = "reference";
  TankReport inner = ref;
  inner.name = "inner";
  ref.references.push_back(inner);
  r.references.push_back(ref);
  return r;
}

}  // namespace report_test

using namespace report_test;

TEST(BenchmarkReportJson, ReadsBackWhatItWrote) {
  const TankReport r = sample_report();
  const std::string text = r.to_json();
  EXPECT_NE(text.find("\"seed\":18446744073709551615"), std::string::npos);
  // A case without a payload is a bare string, one with a payload an object with a single key.
  EXPECT_NE(text.find(R"("pending":["FirstShot",{"Drive":"Crippled"},{"Mount":1},{"Repair":2}])"), std::string::npos);
  const Result<TankReport> back = TankReport::from_json(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, r);
  EXPECT_EQ(back->references.at(0).references.at(0).name, "inner");
  // Comparing the text as well catches what == passes over, such as -0.0 against 0.0.
  EXPECT_EQ(back->to_json(), text);
}

TEST(BenchmarkReportJson, FinishedReportsHaveNoPartialKey) {
  TankReport r = sample_report();
  r.partial.reset();
  const std::string text = r.to_json();
  EXPECT_EQ(text.find("\"partial\""), std::string::npos);
  // A missing key and an explicit null both mean a finished report, and both are written back
  // without the key.
  for (const std::string& form : {text, replaced(text, "\"crew\":4", "\"partial\":null,\"crew\":4")}) {
    const Result<TankReport> back = TankReport::from_json(form);
    ASSERT_TRUE(back) << back.error();
    EXPECT_FALSE(back->partial);
    EXPECT_EQ(back->to_json(), text);
  }
}

TEST(BenchmarkReportJson, OlderReportsReadWithDefaults) {
  const TankReport r = sample_report();
  std::string text = r.to_json();
  // The last keys of the top level, as an older version wrote it.
  const std::size_t sampling = text.rfind(",\"sampling\":");
  ASSERT_NE(sampling, std::string::npos);
  // The references inside the report have sampling keys of their own, so the cut is made at the
  // last one in the text, which is the top level's. The added brace closes the report again.
  const std::string old = text.substr(0, sampling) + "}";
  const Result<TankReport> back = TankReport::from_json(old);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->sampling, Sampling{});
  EXPECT_TRUE(back->strips.empty());
  EXPECT_TRUE(back->weak_spots.empty());
  EXPECT_EQ(back->crew, 0u);

  // A sampling object without its two later keys.
  TankReport alone = r;
  // The cut takes the first match in the text, which could otherwise lie in a reference and leave
  // the top level's keys in place.
  alone.references.clear();
  const std::string later = cut(cut(alone.to_json(), "max_strips"), "survive_shots");
  const Result<TankReport> older = TankReport::from_json(later);
  ASSERT_TRUE(older) << older.error();
  // The sample sets 12 here, so a 0 can only be the default for the missing key.
  EXPECT_EQ(older->sampling.max_strips, 0u);
  EXPECT_EQ(older->sampling.survive_shots, 0u);

  // Unknown keys at any level are passed over.
  const std::string newer =
      replaced(replaced(text, "{\"name\":\"test tank\"", "{\"future\":[1,{\"a\":2}],\"name\":\"test tank\""),
               "\"mass_t\":", "\"colour\":\"red\",\"mass_t\":");
  const Result<TankReport> read = TankReport::from_json(newer);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, r);
}

TEST(BenchmarkReportJson, OptionalFiguresReadAbsentOrNull) {
  TankReport r;
  GunFire g;
  r.firepower.guns.push_back(g);
  r.repairs.push_back(Repair{});
  const std::string text = r.to_json();
  std::string absent = cut(cut(cut(text, "first_shot"), "rounds_aboard"), "lasts_min");
  // The key that follows is part of the pattern, which ties the match to a repair's seconds and
  // not to some other key of that name.
  absent = replaced(absent, "\"seconds\":null,\"scrap\"", "\"scrap\"");
  for (const std::string& form : {text, absent}) {
    const Result<TankReport> back = TankReport::from_json(form);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, r);
  }
}

TEST(BenchmarkReportJson, MobilityNeedsItsSevenKeys) {
  const std::string seven =
      R"({"mass_t":1.0,"power_kw":2.0,"power_to_weight":3.0,"drivable":true,"top_speed":4.0,"reverse_speed":5.0,"lost":""})";
  const Result<Mobility> m = json::from_str<Mobility>(seven);
  ASSERT_TRUE(m) << m.error();
  // The two figures left out of the text are optional and read as empty, whereas dropping one of
  // the seven is an error that names the key.
  EXPECT_FALSE(m->to_90);
  EXPECT_FALSE(m->endurance_km);
  const Result<Mobility> without = json::from_str<Mobility>(cut(seven, "lost"));
  ASSERT_FALSE(without);
  EXPECT_NE(without.error().find("lost"), std::string::npos) << without.error();
}

TEST(BenchmarkReportJson, RefusesBrokenShapes) {
  const std::string text = TankReport{}.to_json();
  // The outline has exactly four corners. A default report has all four at the origin, so the text
  // to replace is known in full.
  const std::string three = replaced(text, R"([{"x":0.0,"y":0.0},{"x":0.0,"y":0.0},{"x":0.0,"y":0.0},{"x":0.0,"y":0.0}])",
                                     R"([{"x":0.0,"y":0.0},{"x":0.0,"y":0.0},{"x":0.0,"y":0.0}])");
  EXPECT_FALSE(TankReport::from_json(three));
  // The closing bracket in the pattern picks the last corner, and a fifth is added after it.
  const std::string five = replaced(text, R"({"x":0.0,"y":0.0}])", R"({"x":0.0,"y":0.0},{"x":0.0,"y":0.0}])");
  EXPECT_FALSE(TankReport::from_json(five));
  EXPECT_FALSE(TankReport::from_json(cut(text, "moving_speed")));
  // A null is taken for an optional figure only; a plain number such as the price refuses it.
  EXPECT_FALSE(TankReport::from_json(replaced(text, "\"price\":0.0", "\"price\":null")));
  EXPECT_FALSE(TankReport::from_json(replaced(text, "\"Quick\"", "\"Hasty\"")));
  EXPECT_FALSE(TankReport::from_json(text.substr(0, text.size() - 1)));
  EXPECT_FALSE(TankReport::from_json(""));
}

TEST(BenchmarkReportJson, NumbersThatAreNotFiniteAreKeptFinite) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  TankReport r = sample_report();
  r.price = nan;
  r.mobility.to_90 = inf;
  r.mobility.top_speed = -inf;
  r.cells[0].tries[1].harm = nan;
  r.cells[0].tries[1].aftermath->fires_out = nan;
  r.survive[0].hits.sd = inf;
  r.references[0].price = inf;
  // JSON has no form for NaN or infinity, so this must run before writing. A plain number becomes
  // 0 and an optional one is emptied. The comparison with r below relies on it too, since a NaN
  // left in r would not equal even itself.
  r.keep_finite();
  const Result<TankReport> back = TankReport::from_json(r.to_json());
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, r);
  EXPECT_EQ(back->price, 0.0);
  EXPECT_FALSE(back->mobility.to_90);
  EXPECT_FALSE(back->cells[0].tries[1].aftermath->fires_out);
}

TEST(BenchmarkReportJson, CellsAndTriesTakeTheirDefaults) {
  // The text leaves out disabled, parts, tries and settled, the keys that may be missing.
  const std::string cell =
      R"({"bearing":0.0,"range":100.0,"round":0,"hits":{"yes":0,"n":0},"perforated":{"yes":0,"n":0},)"
      R"("immobile":{"yes":0,"n":0},"silenced":{"yes":0,"n":0},"out":{"yes":0,"n":0},"killed":0,"fires":0,)"
      R"("cook_offs":0,"worst_part":null,"spare":null})";
  const Result<ResistCell> c = json::from_str<ResistCell>(cell);
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->disabled, Share{});
  EXPECT_TRUE(c->parts.empty());
  EXPECT_TRUE(c->tries.empty());
  // A cell without the key counts as settled, so a report written without it does not read as
  // still running.
  EXPECT_TRUE(c->settled);
  EXPECT_FALSE(json::from_str<ResistCell>(cut(cell, "killed")));

  Try t;
  const std::string written = json::to_string(t);
  // An empty aftermath is left out altogether, unlike a repair's seconds, which are written as
  // null. An empty list of destroyed parts is still written.
  EXPECT_EQ(written.find("aftermath"), std::string::npos);
  EXPECT_NE(written.find("\"destroyed\":[]"), std::string::npos);
  const Result<Try> back = json::from_str<Try>(written);
  ASSERT_TRUE(back) << back.error();
  EXPECT_FALSE(back->aftermath);
}

}  // namespace sim::benchmark
