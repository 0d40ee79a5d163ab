// The hit report's JSON form: the compact writer, the byte reader with its
// sentences, and the unlimited depth that must survive the trip.

#include <gtest/gtest.h>

#include <limits>

#include "sim/core/json.hpp"
#include "sim/hit_report/report.hpp"

namespace sim::hit_report {
namespace {

// write() appends to the string it is given and does not clear it, so a fresh one is needed for
// the text of a single report.
std::string text_of(const HitReport& r) {
  std::string out;
  write(r, out);
  return out;
}

// The error sentence of reading one report from text.
std::string refusal(std::string_view text) {
  // A text that reads without error fails the test here, and the helper then returns an empty
  // string instead of touching an error that is not there. Callers may therefore ignore the
  // returned sentence and still have the refusal checked.
  auto read = json::from_str<HitReport>(text);
  EXPECT_FALSE(read);
  return read ? std::string() : read.error();
}

// Fills the report with both forms of each optional value and with all three kinds of mark, so
// that a round trip passes through the branches of writer and reader that an empty report leaves
// alone.
HitReport full_report() {
  HitReport r;
  r.tick = 12;
  r.seq = 1;
  r.time = 0.2;
  r.shooter = 0;
  r.gun = 1;
  r.target = 2;
  r.design = "Light \"tank\"";
  r.shell = "75 mm AP";
  r.caliber_mm = 75.0;
  r.warhead = WarheadKind::Solid;
  r.mount_angles = {0.5, -1.25};
  HitPath p;
  p.name = "75 mm AP";
  p.pieces = {{Vec2{-4, 0}, Vec2{-1, 0}, false}, {Vec2{-1, 0}, Vec2{-0.95, 0}, true}};
  // One pair of times for each piece, in the same order.
  p.times = {{0.0, 0.004}, {0.004, 0.0041}};
  p.dir_in = {1, 0};
  p.entry = Vec2{-1, 0};
  Stage st;
  st.at = {-1, 0};
  st.part = Part{Part::Hull{}};
  st.material = "steel";
  st.angle_deg = 12.5;
  st.thickness = 0.05;
  st.normal_thickness = 0.048;
  st.cut = 0.05;
  st.could_pierce = Depth{0.12};
  st.result = StageResult{StageResult::Pierced{}};
  st.time = 0.004;
  p.stages = {st};
  // The same Stage object is changed and added a second time. The first stage was copied into the
  // list, so it keeps its Pierced result and its finite depth.
  st.result = StageResult{StageResult::Burst{BurstSite::Air}};
  st.could_pierce = Depth{std::numeric_limits<double>::infinity()};
  st.jet = true;
  p.stages.push_back(st);
  p.outcome = Outcome::Penetrated;
  r.paths = {p};
  r.sprays = {Spray{ProjectileKind::Spall, {0, 0}, {1, 1}, true, 0.01, 0.02}};
  r.marks = {Mark{Mark::Burst{{1, 2}, BurstSite::Surface, 0.1}}, Mark{Mark::Release{{3, 4}, 0.2}},
             Mark{Mark::Crater{{5, 6}, 0.3, 0.4}}};
  // One part with a time and one without, and below it one crew member with index and health and
  // one without either.
  r.parts = {PartDamage{Part{Part::Engine{0}}, "engine 'V8'", 0.25, true, 0.0041},
             PartDamage{Part{Part::Hull{}}, "the hull", 0.5, false, std::nullopt}};
  r.crew = {CrewHarm{{0.5, 0.1}, true, 2, std::pair{1.0, 0.0}}, CrewHarm{{0, 0}, false, std::nullopt, std::nullopt}};
  r.fires = {"rack 'Hull' on fire"};
  r.outcome = Outcome::Penetrated;
  return r;
}

// Pins the order of the keys and the number forms: whole-number fields have no point, while
// floating-point ones are written as 0.0. Empty lists are written too, not left out.
TEST(HitReportJson, EmptyReportWritesEveryKeyInOrderAndReadsBack) {
  const HitReport r;
  const std::string text = text_of(r);
  EXPECT_EQ(text,
            "{\"tick\":0,\"seq\":0,\"time\":0.0,\"shooter\":0,\"gun\":0,\"target\":0,\"design\":\"\",\"shell\":\"\","
            "\"caliber_mm\":0.0,\"warhead\":\"Solid\",\"was_out\":false,\"knocked_out\":false,\"mount_angles\":[],"
            "\"paths\":[],\"sprays\":[],\"marks\":[],\"parts\":[],\"crew\":[],\"fires\":[],\"outcome\":\"Fragments\"}");
  // The reader takes a list of reports, so a single one has to be wrapped in brackets.
  auto back = read_list("[" + text + "]");
  ASSERT_TRUE(back) << back.error();
  ASSERT_EQ(back->size(), 1u);
  EXPECT_EQ(back->front(), r);
}

TEST(HitReportJson, FullReportRoundTripsWithUnlimitedDepth) {
  const HitReport r = full_report();
  std::string list = "[";
  // Both calls append to the same string; write() adds no separator, so the comma is put in by
  // hand.
  write(r, list);
  list += ",";
  write(r, list);
  list += "]";
  // An unlimited depth travels as null and comes back as +inf.
  EXPECT_NE(list.find("\"could_pierce\":null"), std::string::npos);
  auto back = read_list(list);
  ASSERT_TRUE(back) << back.error();
  ASSERT_EQ(back->size(), 2u);
  // Plain equality is enough even with the unlimited depth, because infinity compares equal to
  // itself.
  EXPECT_EQ((*back)[0], r);
  EXPECT_EQ((*back)[1], r);
  EXPECT_EQ((*back)[0].paths[0].stages[1].could_pierce.m, std::numeric_limits<double>::infinity());
}

TEST(HitReportJson, OptionalKeysAndVariantForms) {
  const std::string text = text_of(full_report());
  // Stage results: a bare name, or the burst with its site.
  EXPECT_NE(text.find("\"result\":\"Pierced\""), std::string::npos);
  // The burst site is written in lower case, unlike the names of the variants.
  EXPECT_NE(text.find("\"result\":{\"Burst\":\"air\"}"), std::string::npos);
  EXPECT_NE(text.find("{\"Crater\":{\"at\":{\"x\":5.0,\"y\":6.0},\"radius\":0.3,\"time\":0.4}}"), std::string::npos);
  // A part without a time has four keys; a member without index and health two.
  EXPECT_NE(text.find("{\"part\":\"Hull\",\"name\":\"the hull\",\"lost\":0.5,\"destroyed\":false}"), std::string::npos);
  // The index and the health are left out altogether here, not written as null.
  EXPECT_NE(text.find("{\"pos\":{\"x\":0.0,\"y\":0.0},\"killed\":false}"), std::string::npos);

  HitPath p;
  const std::string path = json::to_string(p);
  // The entry point behaves differently from the optional keys above: its key stays and holds null
  // when there is no entry.
  EXPECT_NE(path.find("\"entry\":null"), std::string::npos);
  p.entry = Vec2{1, 2};
  EXPECT_NE(json::to_string(p).find("\"entry\":{\"x\":1.0,\"y\":2.0}"), std::string::npos);
}

TEST(HitReportJson, MissingKeysTakeTheirDefaultsOrAreRefused) {
  // Of the keys of a stage only time is left out, so the 0.0 below can come only from the default.
  auto stage = json::from_str<Stage>(
      R"({"at":{"x":0,"y":0},"part":"Hull","material":"steel","angle_deg":0,"thickness":0,)"
      R"("normal_thickness":0,"cut":0,"could_pierce":1,"result":"Stopped","jet":false})");
  ASSERT_TRUE(stage) << stage.error();
  EXPECT_EQ(stage->time, 0.0);
  EXPECT_TRUE(stage->result.is<StageResult::Stopped>());
  auto spray = json::from_str<Spray>(R"({"kind":"fragment","a":{"x":0,"y":0},"b":{"x":1,"y":0},"harmful":true})");
  ASSERT_TRUE(spray) << spray.error();
  EXPECT_EQ(spray->t0, 0.0);
  EXPECT_EQ(spray->t1, 0.0);
  auto mark = json::from_str<Mark>(R"({"Release":{"at":{"x":1,"y":1}}})");
  ASSERT_TRUE(mark) << mark.error();
  EXPECT_EQ(std::get<Mark::Release>(mark->value).time, 0.0);
  // Both times and entry are left out. The first becomes an empty list and the second stays unset.
  auto path = json::from_str<HitPath>(
      R"({"kind":"shell","name":"x","pieces":[],"dir_in":{"x":0,"y":0},"stages":[],"outcome":"Stopped"})");
  ASSERT_TRUE(path) << path.error();
  EXPECT_TRUE(path->times.empty());
  EXPECT_FALSE(path->entry);

  std::string text = text_of(HitReport{});
  // The piece cut out is 11 characters long, from its comma to the closing bracket, so the rest is
  // still valid JSON and the only fault is the missing key.
  const std::string without_fires = text.replace(text.find(",\"fires\":[]"), 11, "");
  EXPECT_NE(refusal(without_fires).find("missing field `fires`"), std::string::npos);
}

TEST(HitReportJson, RefusalsNameTheFault) {
  // The cases below alter this valid text in one place each, so the refusal can come only from
  // that change. base.substr(1) drops the opening brace so that another key can be put in front.
  const std::string base = text_of(HitReport{});
  // An unknown key is skipped; a repeated one refused.
  auto extra = json::from_str<HitReport>("{\"colour\":[1,{\"a\":2}]," + base.substr(1));
  EXPECT_TRUE(extra) << extra.error();
  // The new tick comes first, so the one refused is the report's own tick further on.
  EXPECT_NE(refusal("{\"tick\":3," + base.substr(1)).find("duplicate field `tick`"), std::string::npos);

  std::string bad_outcome = base;
  bad_outcome.replace(bad_outcome.find("\"Fragments\""), 11, "\"Lost\"");
  EXPECT_NE(refusal(bad_outcome)
                .find("unknown variant `Lost`, expected one of `DetonatedInside`, `Penetrated`, `Overpenetrated`, "
                      "`DetonatedInArmour`, `DetonatedOutside`, `Stopped`, `Ricochet`, `Fragments`"),
            std::string::npos);

  // The array form: 19 values are too few, and the sentence says how many are wanted.
  const std::string nineteen = R"([0,0,0.0,0,0,0,"","",0.0,"Solid",false,false,[],[],[],[],[],[],[]])";
  EXPECT_NE(refusal(nineteen).find("invalid length 19, expected struct HitReport with 20 elements"), std::string::npos);
  // The same values with the outcome added as the twentieth. The array form relies on the field
  // order, so the last value is the outcome.
  auto twenty = json::from_str<HitReport>(R"([0,0,0.0,0,0,0,"","",0.0,"Solid",false,false,[],[],[],[],[],[],[],"Stopped"])");
  ASSERT_TRUE(twenty) << twenty.error();
  EXPECT_EQ(twenty->outcome, Outcome::Stopped);

  // seq is 32-bit; integers refuse fractions and negatives.
  std::string seq = base;
  // 4294967295 is the largest 32-bit value and still reads; one more no longer fits and the
  // sentence names the type.
  seq.replace(seq.find("\"seq\":0"), 7, "\"seq\":4294967295");
  EXPECT_TRUE(json::from_str<HitReport>(seq));
  seq.replace(seq.find("4294967295"), 10, "4294967296");
  EXPECT_NE(refusal(seq).find("u32"), std::string::npos);
  std::string negative = base;
  negative.replace(negative.find("\"tick\":0"), 8, "\"tick\":-1");
  // The wording is left open here and for the fraction below; refusal() itself checks that the
  // text is turned down.
  refusal(negative);
  std::string fraction = base;
  fraction.replace(fraction.find("\"gun\":0"), 7, "\"gun\":1.5");
  refusal(fraction);

  // Variants with data need their data; one without takes a null; one key only.
  EXPECT_FALSE(json::from_str<StageResult>("\"Burst\""));
  EXPECT_FALSE(json::from_str<Mark>("\"Crater\""));
  // A variant without data may also be written as an object with null for its value. Two keys in
  // that object are refused, since they would name two variants.
  EXPECT_TRUE(json::from_str<StageResult>("{\"Jet\":null}"));
  EXPECT_TRUE(json::from_str<Outcome>("{\"Ricochet\":null}"));
  EXPECT_FALSE(json::from_str<StageResult>("{\"Jet\":null,\"Pierced\":null}"));
  EXPECT_NE(refusal("7").find("struct HitReport"), std::string::npos);

  // Every other float refuses a null; the sentence has a place.
  std::string null_time = base;
  // Null is accepted for could_pierce, where it means an unlimited depth. The time of a report has
  // no such meaning for it.
  null_time.replace(null_time.find("\"time\":0.0"), 10, "\"time\":null");
  EXPECT_NE(refusal(null_time).find("at line 1 column"), std::string::npos);
}

TEST(HitReportJson, AListThatFailsPartWayGivesNothing) {
  const std::string good = text_of(HitReport{});
  // The first report is good and the second lacks nearly all its keys. The caller gets the error
  // and not the one report that was read.
  auto list = read_list("[" + good + ",{\"tick\":1}]");
  ASSERT_FALSE(list);
  EXPECT_NE(list.error().find("missing field"), std::string::npos);
  EXPECT_FALSE(read_list("{}"));
  // An empty list is a valid result with no reports, unlike the object above, which is not a list
  // at all.
  auto empty = read_list("[]");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

}  // namespace
}  // namespace sim::hit_report
