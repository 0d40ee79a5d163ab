// The stored forms of the scenario records: what is written, what may be
// left out, what is refused.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/world/world.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {

// Pins the JSON text of the scenario records, whole or by fragments, and reads it back through
// json::from_str, whose result holds either the record or an error sentence. This function builds
// one wave defence with most of its fields set away from zero; the round trip, nesting and world
// tests each take their own copy, so changes made in one do not reach another. Equality of the
// record read back with the one written is the proof of a round trip. Refusals are checked by
// has_value() and in places by a word the error must contain.
Scenario sample_wave_defence() {
  Scenario s;
  s.zone.pos = {0.0, 0.0};
  s.zone.radius = 28.0;
  s.zone.owner = 0;
  s.zone.present = {{0, 2}, {1, 1}};
  WaveDefence w;
  w.settings = {3, Difficulty::Hard, 2};
  w.phase.value = WavePhase::Wave{30.0};
  w.wave = 1;
  w.wave_size = 4;
  w.lives = 2;
  w.raiders = 4;
  w.entries = {{{150.0, -27.0}, 3.0}, {{150.0, 27.0}, -3.0}};
  w.seen_zone = {std::uint8_t{0}, 0.25};
  s.rules.value = Rules::WaveDefence{w};
  s.started = 10.0;
  Tracked t;
  t.team = 1;
  t.known = true;
  t.in_fight = true;
  // Time and place are one pair, written as a two-element array. The first test looks for these
  // very numbers in the text, so change both together.
  t.still_since = std::pair{31.5, Vec2{140.0, 2.0}};
  // One untouched record and one filled in, so that a round trip covers fields left out as well as
  // fields written.
  s.units = {Tracked{}, t};
  return s;
}

TEST(ScenarioJson, WaveDefenceReadsBackEqualButForItsRequests) {
  Scenario s = sample_wave_defence();
  // A request has to be pending here, or its absence from the text would prove nothing.
  s.requests.push_back({Request::Respawn{1}});
  const std::string text = json::to_string(s);
  EXPECT_EQ(text.find("requests"), std::string::npos);
  // Two kinds of absence are pinned: lost_at and outcome keep their keys with null, while priced
  // and single_life lose their keys altogether.
  EXPECT_NE(text.find(R"("lost_at":null)"), std::string::npos);
  EXPECT_EQ(text.find("priced"), std::string::npos);
  EXPECT_EQ(text.find("single_life"), std::string::npos);
  EXPECT_NE(text.find(R"("outcome":null)"), std::string::npos);
  EXPECT_NE(text.find(R"("still_since":[31.5,{"x":140.0,"y":2.0}])"), std::string::npos);
  EXPECT_NE(text.find(R"("phase":{"Wave":{"started":30.0}})"), std::string::npos);

  Scenario back = json::from_str<Scenario>(text).value();
  EXPECT_TRUE(back.requests.empty());
  // The record read back has no requests, so the original must drop its own before the two can
  // compare equal.
  s.requests.clear();
  EXPECT_EQ(back, s);
  EXPECT_EQ(json::from_value<Scenario>(json::to_value(s)).value(), s);

  // Priced waves come last.
  s.rules.wave_defence()->priced = career::missions::PricedWaves{1000, 0.25, AiSkill::Normal, 8, 0};
  const std::string priced = json::to_string(s);
  // The double brace at the end pins the position: the first closes priced, the second the record
  // round it, so no key can follow.
  EXPECT_NE(priced.find(R"("priced":{"budget":1000,"growth":0.25,"skill":"Normal","max_count":8,"max_each":0}})"),
            std::string::npos);
  EXPECT_EQ(json::from_str<Scenario>(priced).value(), s);
}

TEST(ScenarioJson, TrackedLeavesOutWhatIsNotSet) {
  Tracked t;
  t.team = 3;
  EXPECT_EQ(json::to_string(t), R"({"team":3})");
  EXPECT_EQ(json::from_str<Tracked>(R"({"team":3})").value(), t);
  // An optional time that is no number is written as null and reads as absent.
  t.dry_since = nan;
  // The field is compared alone: t still holds the NaN, so the record read back, where the time is
  // absent, cannot equal it.
  EXPECT_EQ(json::from_str<Tracked>(json::to_string(t)).value().dry_since, std::nullopt);
  // In turn: no team, one past the largest 8-bit value of 255, a fraction, a number for a flag, a
  // null time inside the pair, and a key given twice. Unlike dry_since, the null in the pair does
  // not make the whole field absent.
  for (const char* bad : {R"({})", R"({"team":256})", R"({"team":1.5})", R"({"team":1,"known":1})",
                          R"({"team":1,"still_since":[null,{"x":1,"y":2}]})", R"({"team":1,"team":1})"})
    EXPECT_FALSE(json::from_str<Tracked>(bad).has_value()) << bad;
  EXPECT_NE(json::from_str<Tracked>("{}").error().find("team"), std::string::npos);
}

TEST(ScenarioJson, ZoneAndOutcomeWriteTheirAbsentTeams) {
  Zone z;
  z.radius = 22.0;
  const std::string text = json::to_string(z);
  EXPECT_NE(text.find(R"("owner":null,"capturing":null)"), std::string::npos);
  // Both team keys are missing here and read as no team. As z sets only its radius, the 15 and 30
  // must equal Zone's defaults, and changing a default fails this check.
  EXPECT_EQ(json::from_str<Zone>(
                R"({"pos":{"x":0,"y":0},"radius":22,"progress":0,"present":[],"capture_time":15,"decay_time":30})")
                .value(),
            z);
  // A required number that is not finite is written as null and refused.
  z.radius = nan;
  EXPECT_FALSE(json::from_str<Zone>(json::to_string(z)).has_value());

  Outcome o{std::nullopt, "Time ran out.", "time ran out", 2};
  // Comparing the whole text pins the order of the keys too.
  EXPECT_EQ(json::to_string(o), R"({"winner":null,"summary":"Time ran out.","reason":"time ran out","waves_beaten":2})");
  EXPECT_EQ(json::from_str<Outcome>(json::to_string(o)).value(), o);
}

TEST(ScenarioJson, RulesAreOneVariantKeyWithItsRecord) {
  // No key at all, a bare name without its record, a name in the wrong case, and two variants at
  // once.
  for (const char* bad : {R"({})", R"("WaveDefence")", R"({"wavedefence":{}})",
                          R"({"AttackDefence":{"settings":{"attackers":0,"time_limit":1,"attack_wave_every":1,"defender_delay":1},"overtime":false},"BossBattle":{}})"})
    EXPECT_FALSE(json::from_str<Rules>(bad).has_value()) << bad;
  // The input does not contain BossBattle, so finding it shows that the error lists the names that
  // would be accepted.
  EXPECT_NE(json::from_str<Rules>(R"({"Waves":{}})").error().find("BossBattle"), std::string::npos);

  Rules attack;
  attack.value = Rules::AttackDefence{AttackDefence{{1, 300.0, 20.0, 10.0}, true}};
  EXPECT_EQ(json::to_string(attack),
            R"({"AttackDefence":{"settings":{"attackers":1,"time_limit":300.0,"attack_wave_every":20.0,"defender_delay":10.0},"overtime":true}})");
  EXPECT_EQ(json::from_str<Rules>(json::to_string(attack)).value(), attack);
  EXPECT_FALSE(json::from_str<AttackSettings>(
                   R"({"attackers":256,"time_limit":300,"attack_wave_every":20,"defender_delay":10})")
                   .has_value());
  // An integer where a number is expected.
  EXPECT_EQ(json::from_str<WavePhase>(R"({"BuildUp":{"until":20}})").value().value.index(), 0u);
  // An entry has no default direction: a position alone is refused.
  EXPECT_FALSE(json::from_str<Entry>(R"({"pos":{"x":1,"y":2}})").has_value());
  EXPECT_FALSE(json::from_str<Difficulty>(R"("hard")").has_value());
}

TEST(ScenarioJson, BossBattleLeavesOutItsEmptyOptions) {
  BossBattle b;
  b.settings = {3, 600.0, AiSkill::Hard, {}, "Leviathan"};
  b.lives = 3;
  Rules r;
  r.value = Rules::BossBattle{b};
  const std::string text = json::to_string(r);
  // Empty lists and an untouched status are still written in full; only the empty options have no
  // key.
  EXPECT_EQ(text,
            R"({"BossBattle":{"settings":{"lives":3,"time_limit":600.0,"skill":"Hard","escorts":[],"name":"Leviathan"},)"
            R"("phase":{"BuildUp":{"until":0.0}},"lives":3,"entry":{"pos":{"x":0.0,"y":0.0},"angle":0.0},"escort_entries":[],)"
            R"("status":{"seen_at":0.0,"mounts":[],"engines":[],"tracks":[],"crew":[0,0],"moving":false,"out":false}}})");
  EXPECT_EQ(json::from_str<Rules>(text).value(), r);
  // Without "status" and "options": the empty status, no options.
  EXPECT_EQ(json::from_str<BossBattle>(
                R"({"settings":{"lives":3,"time_limit":600,"skill":"Hard","name":"Leviathan"},"phase":{"BuildUp":{"until":0}},)"
                R"("lives":3,"entry":{"pos":{"x":0,"y":0},"angle":0},"escort_entries":[]})")
                .value(),
            b);
  // Escorts are missing too, but the read above did without them, so it is the missing name that
  // counts here.
  EXPECT_FALSE(json::from_str<BossSettings>(R"({"lives":3,"time_limit":600,"skill":"Hard"})").has_value());
  // Fight needs a record holding its start: a bare number or a bare name will not do, and Wave is
  // a variant of WavePhase, not of this type.
  EXPECT_FALSE(json::from_str<BossPhase>(R"({"Fight":12.5})").has_value());
  EXPECT_FALSE(json::from_str<BossPhase>(R"("Fight")").has_value());
  EXPECT_FALSE(json::from_str<BossPhase>(R"({"Wave":{"started":1}})").has_value());
  EXPECT_EQ(std::get<BossPhase::Fight>(json::from_str<BossPhase>(R"({"Fight":{"started":12.5}})").value().value).started,
            12.5);
  EXPECT_FALSE(json::from_str<BossStatus>(
                   R"({"seen_at":0,"mounts":[["a",true,1]],"engines":[],"tracks":[],"crew":[0,0],"moving":false,"out":false})")
                   .has_value());
  // The crew is a pair of numbers, so a list of one is refused.
  EXPECT_FALSE(json::from_str<BossStatus>(
                   R"({"seen_at":0,"mounts":[],"engines":[],"tracks":[],"crew":[0],"moving":false,"out":false})")
                   .has_value());
}

TEST(ScenarioJson, StockDesignNamesAreExact) {
  EXPECT_EQ(json::from_str<StockDesign>(R"("Tavrosel")").value(), StockDesign::Tavrosel);
  for (const char* bad : {R"("lighttank")", R"("Light Tank")", R"("LIGHTTANK")"}) {
    auto r = json::from_str<StockDesign>(bad);
    ASSERT_FALSE(r.has_value()) << bad;
    // None of the bad names contains Battleship, so the error must be listing the valid ones.
    EXPECT_NE(r.error().find("Battleship"), std::string::npos) << r.error();
  }
  EXPECT_FALSE(json::from_str<career::missions::PricedWaves>(
                   R"({"budget":1,"growth":0,"skill":"Easy","max_count":1})")
                   .has_value());
  // The key later is no field of the record; it is skipped with its nested value instead of being
  // refused.
  EXPECT_EQ(json::from_str<career::missions::PricedWaves>(
                R"({"budget":1,"growth":0.5,"skill":"Easy","max_count":2,"max_each":0,"later":[1,{"a":2}]})")
                .value(),
            (career::missions::PricedWaves{1, 0.5, AiSkill::Easy, 2, 0}));
}

// Scenario records come from peers inside recordings: nesting deeper than
// the reader's bound is refused with a sentence, never followed down.
TEST(ScenarioJson, DeepNestingFromOutsideIsRefused) {
  std::string text = json::to_string(sample_wave_defence());
  std::string deep = R"("extra":)" + std::string(100000, '[') + std::string(100000, ']') + ",";
  // Position 1 is just after the opening brace, so the extra key comes first and its trailing
  // comma joins it to the real ones. The brackets balance, which leaves the depth of 100000 as the
  // thing tested.
  text.insert(1, deep);
  auto r = json::from_str<Scenario>(text);
  ASSERT_FALSE(r.has_value());
  EXPECT_FALSE(r.error().empty());
}

TEST(ScenarioJson, WorldCarriesItsScenarioAndHashesIt) {
  World w = World::make(100.0, 7).value();
  EXPECT_NE(json::to_string(w).find(R"("scenario":null)"), std::string::npos);
  const std::uint64_t without = checksum::hash_of(w);
  w.scenario = sample_wave_defence();
  const World back = json::from_str<World>(json::to_string(w)).value();
  // Full equality holds only because no request is pending yet; requests are not written.
  EXPECT_EQ(back.scenario, w.scenario);
  const std::uint64_t with = checksum::hash_of(w);
  EXPECT_NE(with, without);
  // The requests are never hashed.
  w.scenario->requests.push_back({Request::Respawn{0}});
  EXPECT_EQ(checksum::hash_of(w), with);
  // The counterpart of the check above: a change to the zone must alter the hash, so an unchanged
  // hash there means something.
  w.scenario->zone.progress = 0.5;
  EXPECT_NE(checksum::hash_of(w), with);
}

}  // namespace
}  // namespace sim
