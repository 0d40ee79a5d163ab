// The munition report's JSON form: every key written (absent figures as
// null), what reads back, what is refused and with which sentence, the
// list of keyed reports, and numbers kept finite so that a report written
// always reads back.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/core/json.hpp"
#include "tests/sim/benchmark/munition_fixtures.hpp"

namespace sim::benchmark {
namespace munition_report_test {

using munition_fixtures::sample_munition_report;

// Changes the first match only. If the fragment is not in the text the check fails here, so a case
// cannot pass by leaving the JSON as it was.
std::string replaced_once(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

}  // namespace munition_report_test

using namespace munition_report_test;

TEST(MunitionReportJson, WritesEveryKeyAndReadsBack) {
  const MunitionReport r = sample_munition_report();
  const std::string text = r.to_json();
  EXPECT_TRUE(text.starts_with(R"({"round":"75 mm \"test\" AP","caliber_mm":75.0,"gun":)")) << text;
  // The seed is written out as a whole number with all its digits, not in a rounded or exponent
  // form.
  EXPECT_TRUE(contains(text, R"("level":"Quick","seed":18446744073709551615,"handling":)"));
  EXPECT_TRUE(contains(text, R"({"range":1000.0,"time":null,"speed":null,"hit_chance":0.36,"in_reach":false})"));
  EXPECT_TRUE(contains(text, R"("arm_load":["light",2.5],"per_rack":56)"));
  EXPECT_TRUE(contains(text, R"("track":0.5,"crew":null,"thin":20.0})"));
  // This comes from the target that was never knocked out: the key is written even when there is
  // no price.
  EXPECT_TRUE(contains(text, R"("price_per_ko":null})"));
  // The reference: no blast, and its own lists written out empty.
  EXPECT_TRUE(contains(text, R"("blast":null)"));
  EXPECT_TRUE(text.ends_with(R"("references":[],"reference_note":""}],"reference_note":"the stock 75 mm rounds, fired from the same gun, quick level"})"))
      << text;

  const Result<MunitionReport> back = MunitionReport::from_json(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, r);
  // Writing the read report again must give the same text, so neither the order of keys nor the
  // form of numbers drifts over a round trip.
  EXPECT_EQ(back->to_json(), text);
  EXPECT_FALSE(back->references.at(0).blast);
  EXPECT_FALSE(back->handling.ranges.at(2).time);
}

TEST(MunitionReportJson, ReadsKeysInAnyOrderAndSkipsUnknownOnes) {
  const MunitionReport r = sample_munition_report();
  // A value tree writes its keys in byte order, not in field order.
  const Result<json::Value> tree = json::from_str<json::Value>(r.to_json());
  ASSERT_TRUE(tree) << tree.error();
  std::string shuffled = json::to_string(*tree);
  ASSERT_TRUE(shuffled.starts_with(R"({"angle_pen":)")) << shuffled.substr(0, 40);
  // The unknown value is nested, so the reader has to skip an object with an array and a null
  // inside it, and not just a single token.
  shuffled = replaced_once(shuffled, R"({"angle_pen":)", R"({"unknown":{"deep":[1,{"x":null}]},"angle_pen":)");
  const Result<MunitionReport> back = MunitionReport::from_json(shuffled);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, r);

  // A missing optional reads as absent; so does null.
  const Result<MunitionReport> no_blast =
      MunitionReport::from_json(replaced_once(r.to_json(), R"("blast":{"tnt_kg":0.682,)", R"("old_blast":{"tnt_kg":0.682,)"));
  ASSERT_TRUE(no_blast) << no_blast.error();
  // Renaming the key does two things at once: `blast` is now missing and `old_blast` is unknown.
  // The fragment with `tnt_kg` matches the outer report, as the reference has a null there.
  EXPECT_FALSE(no_blast->blast);
}

TEST(MunitionReportJson, RefusalsNameWhatAndWhere) {
  // Without references each key of the report stands once at the top level, so the changes below
  // hit the outer report.
  const std::string text = sample_munition_report(false).to_json();
  struct Case {
    std::string text;
    std::string_view sentence;
  };
  // Each case changes one spot in a valid text. 4294967296 is 2^32, one more than a 32-bit count
  // holds. The `handling` case puts a string under the key and moves the real object to `old`,
  // where it is skipped as unknown, so that only the wrong type is left to complain about.
  const Case cases[] = {
      {replaced_once(text, R"("targets":)", R"("target":)"), "missing field `targets` at line 1 column"},
      {replaced_once(text, R"("bare":0.104)", R"("bare":null)"), "invalid type: null"},
      {replaced_once(text, R"("bare":0.104)", R"("bare":0.104,"bare":1)"), "duplicate field `bare`"},
      {replaced_once(text, R"("level":"Quick")", R"("level":"Slow")"), "unknown variant `Slow`"},
      {replaced_once(text, R"("per_rack":56)", R"("per_rack":-1)"), " at line 1 column"},
      {replaced_once(text, R"("per_rack":56)", R"("per_rack":4294967296)"), " at line 1 column"},
      {replaced_once(text, R"("seed":18446744073709551615)", R"("seed":1.5)"), "invalid type: floating point"},
      {replaced_once(text, R"("handling":{)", R"("handling":"fast","old":{)"), "expected struct Handling"},
      {replaced_once(text, R"("ricochet_from":{"mean":68.1,"sd":0.5,"min":67.75,"max":68.5,"n":2})",
                     R"("ricochet_from":[68.1,0.5,67.75])"),
       "invalid length 3, expected struct Stat with 5 elements"},
      {replaced_once(text, R"("arm_load":["light",2.5])", R"("arm_load":["light"])"),
       "invalid length 1, expected a tuple of size 2"},
  };
  for (const Case& c : cases) {
    const Result<MunitionReport> r = MunitionReport::from_json(c.text);
    ASSERT_FALSE(r) << c.sentence;
    EXPECT_TRUE(contains(r.error(), c.sentence)) << r.error();
    EXPECT_TRUE(contains(r.error(), " at line 1 column ")) << r.error();
  }

  // A record may come as the array of its values, optionals as null.
  const std::string share_array = replaced_once(text, R"("perforated":{"yes":4,"n":4})", R"("perforated":[4,4])");
  const Result<MunitionReport> read = MunitionReport::from_json(share_array);
  ASSERT_TRUE(read) << read.error();
  // The fragment with 4 of 4 belongs to the first `behind` row, as the target cells hold other
  // shares.
  EXPECT_EQ(read->behind.at(0).perforated, (Share{4, 4}));
  // Arrays nest: the sixth value is a share that is itself written as an array. One value more
  // than the record has is refused, just as too few are.
  const Result<PerHit> per_hit = json::from_str<PerHit>(R"([0,0,0,0,0,[0,0]])");
  ASSERT_TRUE(per_hit) << per_hit.error();
  const Result<PerHit> long_array = json::from_str<PerHit>(R"([0,0,0,0,0,[0,0],7])");
  EXPECT_FALSE(long_array);
}

TEST(MunitionReportJson, KeyedReports) {
  EXPECT_EQ(keyed_reports_to_json({}), "[]");
  // An empty key and a report with nothing filled in are both valid entries and must come back
  // unchanged.
  const std::vector<KeyedReport> list{{"a|b", sample_munition_report(false)}, {"", MunitionReport{}}};
  const std::string text = keyed_reports_to_json(list);
  EXPECT_TRUE(text.starts_with(R"([["a|b",{"round":)")) << text.substr(0, 30);
  const Result<std::vector<KeyedReport>> back = keyed_reports_from_json(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, list);
  const std::string report = MunitionReport{}.to_json();
  // A third value after the key and the report is refused, even though both of those are valid.
  EXPECT_FALSE(keyed_reports_from_json(R"([["k",)" + report + R"(,1]])"));
  const Result<std::vector<KeyedReport>> short_one = keyed_reports_from_json(R"([["k"]])");
  ASSERT_FALSE(short_one);
  EXPECT_TRUE(contains(short_one.error(), "invalid length 1, expected a tuple of size 2")) << short_one.error();
  const Result<std::vector<KeyedReport>> none = keyed_reports_from_json("[]");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

// A figure computed from a design can come out infinite or not a number
// (a round loaded in no time: 60 / 0 rounds a minute). Written as it is, the
// report would hold a null where a number is required and never read back.
TEST(MunitionReportJson, KeptFiniteReportsAlwaysReadBack) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  MunitionReport r = sample_munition_report();
  // From here on one figure is spoiled in each part of the report, both required numbers and
  // optional ones, including one inside a reference.
  r.handling.rounds_per_minute = inf;
  r.handling.ranges[0].time = nan;
  r.handling.arm_load->second = nan;
  r.range_pen[0].real.sd = nan;
  r.angle_pen[1].along_path = -inf;
  r.materials[0].nominal = inf;
  r.blast->track = inf;
  r.targets[0].per_hit.fires = nan;
  r.targets[0].price_per_ko = nan;
  r.references[0].bare = nan;
  // Shows that the spoiled report does not read back as it stands, so that the success below is
  // owed to `keep_finite`.
  ASSERT_FALSE(MunitionReport::from_json(r.to_json()));

  // Works on the report in place and has to run before writing. A required number that is not
  // finite becomes 0, and an optional one becomes absent.
  r.keep_finite();
  const Result<MunitionReport> back = MunitionReport::from_json(r.to_json());
  ASSERT_TRUE(back) << back.error();
  // This can only hold once no NaN is left, since a NaN is not equal even to itself.
  EXPECT_EQ(*back, r);
  EXPECT_EQ(back->handling.rounds_per_minute, 0.0);
  EXPECT_FALSE(back->handling.ranges[0].time);
  // The time is one half of a pair, so the whole pair goes, the arm's name included.
  EXPECT_FALSE(back->handling.arm_load);
  EXPECT_EQ(back->range_pen[0].real.sd, 0.0);
  // Only the spoiled figure is replaced: the mean beside the cleared `sd` keeps its value, as does
  // the blast's `thin` next to `track`.
  EXPECT_EQ(back->range_pen[0].real.mean, 0.104);
  EXPECT_EQ(back->angle_pen[1].along_path, 0.0);
  EXPECT_EQ(back->materials[0].nominal, 0.0);
  EXPECT_FALSE(back->blast->track);
  EXPECT_EQ(back->blast->thin, 20.0);
  EXPECT_EQ(back->targets[0].per_hit.fires, 0.0);
  EXPECT_FALSE(back->targets[0].price_per_ko);
  // The references are cleaned along with the report that holds them.
  EXPECT_EQ(back->references[0].bare, 0.0);
}

}  // namespace sim::benchmark
