// The stored forms of the crew's records: what a member, a gun's service, a
// mount's idle record, a thing and the job order are written as, what their
// readers take and refuse, and how a thing enters the world checksum.

#include <gtest/gtest.h>

#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"
#include "sim/crew/member.hpp"
#include "sim/crew/priorities.hpp"

namespace sim {
namespace {

// The member the record tests start from. It sets just the role, station, position and goal, so
// the rest of its stored form comes from CrewMember's own defaults. A changed default therefore
// shows up as a mismatch with fresh_text.
CrewMember hull_member() {
  CrewMember m;
  m.role = CrewRole{CrewRole::Driver{}};
  m.station = 0;
  m.pos = {1.5, -0.25};
  m.goal = crew::Goal{crew::Goal::Point{{1.5, -0.25}}};
  return m;
}

// Compared byte for byte, so the order of the keys and the spelling of numbers (1.0, not 1) are
// part of the pin. Other tests cut and replace pieces of this text by searching for them. The
// first "1.0" must stay the health, and the first "at_station" must stay the state.
constexpr std::string_view fresh_text =
    R"({"id":0,"role":"driver","station":0,"pos":{"x":1.5,"y":-0.25},"health":1.0,"task":"idle",)"
    R"("state":"at_station","goal":{"Point":{"x":1.5,"y":-0.25}},"path":[],"carrying":null,"busy":0.0})";

// A member read from a value tree, as the world state reads it.
Result<CrewMember> member_from(std::string_view text) {
  // Parsing goes in two steps, text to tree and tree to member. An error of either step comes back
  // through the same Result, so callers need not tell them apart.
  auto tree = json::from_str<json::Value>(text);
  if (!tree) return std::unexpected(tree.error());
  return json::from_value<CrewMember>(*tree);
}

// Adds a key at the end of the fresh member. The text ends in its closing brace, so size() - 1 is
// the place just before it. The comma goes in there first and the new key then lands between the
// comma and the brace, giving ...,"busy":0.0,"id":3} for "id":3.
std::string with(std::string_view key_and_value) {
  std::string t(fresh_text);
  t.insert(t.size() - 1, ",");
  t.insert(t.size() - 1, key_and_value);
  return t;
}

TEST(CrewRecords, FreshHullMemberWritesTheElevenKeys) {
  EXPECT_EQ(json::to_string(hull_member()), fresh_text);
  EXPECT_EQ(member_from(fresh_text).value(), hull_member());
}

TEST(CrewRecords, LeftOutKeysAppearOnlyAwayFromTheirDefaults) {
  CrewMember m = hull_member();
  m.recovery = 0.25;
  // The closing brace in the searched text matters: it shows that the key follows busy directly
  // and that no other optional key is written after it.
  std::string t = json::to_string(m);
  EXPECT_NE(t.find(R"("busy":0.0,"recovery":0.25})"), std::string::npos) << t;
  m = hull_member();
  m.climbing = 6.0;
  // Negative zero equals zero, so it must count as the default: the key is left out of the text,
  // and the checksum below must match that of a member whose stuck was never touched.
  m.stuck = -0.0;
  t = json::to_string(m);
  EXPECT_NE(t.find(R"("busy":0.0,"climbing":6.0})"), std::string::npos) << t;
  EXPECT_EQ(checksum::hash_of(m), checksum::hash_of([] {
              CrewMember c = hull_member();
              c.climbing = 6.0;
              return c;
            }()));
  // The last value, back, is false and so is not written. Reading the same text without the key
  // must give false again.
  Carried c{0, 1, 2, 3, false};
  EXPECT_EQ(json::to_string(c), R"({"gun":0,"rack":1,"entry":2,"count":3})");
  EXPECT_FALSE(json::from_str<Carried>(R"({"gun":0,"rack":1,"entry":2,"count":3})")->back);
}

TEST(CrewRecords, ReadingIsLenientAndRefusesWhatIsWrong) {
  struct Case {
    std::string text;
    std::string error;  // empty: read
  };
  // Each text below is the fresh member with one edit. The erased lengths take one comma along
  // with the key (11 characters for ,"busy":0.0 and 12 for "station":0,), so what remains is still
  // valid JSON and only the member reader can object.
  std::string no_busy(fresh_text);
  no_busy.erase(no_busy.find(R"(,"busy":0.0)"), 11);
  std::string no_station(fresh_text);
  no_station.erase(no_station.find(R"("station":0,)"), 12);
  std::string big_id(fresh_text);
  // 4294967296 is 2^32, one more than 32 bits can hold. The id must be refused rather than wrap
  // round to 0.
  big_id.replace(big_id.find(R"("id":0)"), 6, R"("id":4294967296)");
  std::string whole_health(fresh_text);
  // A whole number is accepted where a fraction is stored, so 1 reads as a health of 1.0.
  whole_health.replace(whole_health.find("1.0"), 3, "1");
  std::string capital_state(fresh_text);
  capital_state.replace(capital_state.find("at_station"), 10, "At_station");
  std::string idle_null(fresh_text);
  // A variant without fields may be written as its bare name or as an object holding null. A
  // variant with fields, such as lay, may not be a bare name.
  idle_null.replace(idle_null.find(R"("idle")"), 6, R"({"idle":null})");
  std::string bare_lay(fresh_text);
  bare_lay.replace(bare_lay.find(R"("idle")"), 6, R"("lay")");
  const Case cases[] = {
      {no_busy, "missing field `busy`"},
      {no_station, ""},
      {big_id, "invalid value"},
      {whole_health, ""},
      {capital_state, "unknown variant `At_station`, expected one of"},
      {idle_null, ""},
      {bare_lay, "expected struct variant"},
      {with(R"("comment":[1,2])"), ""},
      {with(R"("id":3)"), "duplicate field `id`"},
      {with(R"("legs":[{"path":[]}],"planned":[0.5],"casualty":2,"aboard":{"mount":0,"at":{"x":0,"y":1}})"), ""},
  };
  // An error is matched as a part of the message, so the reader may add where it happened. The
  // ASSERT comes before error() is used, since a Result that holds a value has no error to look
  // at.
  for (const Case& c : cases) {
    const Result<CrewMember> m = member_from(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(m.has_value()) << c.text << ": " << m.error();
    } else {
      ASSERT_FALSE(m.has_value()) << c.text;
      EXPECT_NE(m.error().find(c.error), std::string::npos) << m.error();
    }
  }
  // Being read is not enough for these texts; the values matter too. A missing station must become
  // no station, not station 0.
  EXPECT_FALSE(member_from(no_station)->station);
  EXPECT_EQ(member_from(idle_null)->task, Task{});
  // Index 9 is the last case, the one with the optional keys, so a case added before it shifts
  // this index.
  const CrewMember full = member_from(cases[9].text).value();
  EXPECT_EQ(full.casualty, 2u);
  EXPECT_EQ(full.aboard, (Aboard{0, {0, 1}}));
}

TEST(CrewRecords, ArrayFormNeedsTheElevenRequiredValues) {
  // Without keys, each value is known by its place, in the order the keys have in fresh_text. The
  // null in eighth place is the goal, which must read as no goal.
  const std::string eleven = R"([0,"driver",0,{"x":1.5,"y":-0.25},1.0,"idle","at_station",null,[],null,0.0])";
  const Result<CrewMember> m = member_from(eleven);
  ASSERT_TRUE(m.has_value()) << m.error();
  EXPECT_FALSE(m->goal);
  // The same array without its last value, busy. The message gives 18 as the full length: the
  // eleven required values and seven more that may be left out.
  const Result<CrewMember> short_form = member_from(R"([0,"driver",0,{"x":1.5,"y":-0.25},1.0,"idle","at_station",null,[],null])");
  ASSERT_FALSE(short_form.has_value());
  EXPECT_NE(short_form.error().find("invalid length 10, expected struct CrewMember with 18 elements"), std::string::npos)
      << short_form.error();
}

TEST(CrewRecords, TasksRolesGoalsAndLegs) {
  EXPECT_EQ(json::to_string(Task{Task::Lay{1}}), R"({"lay":{"mount":1}})");
  EXPECT_EQ(json::to_string(Task{Task::Mend{4, Thing{Thing::Wound{{1.25, -0.4}, {1.6, -0.4}}}}}),
            R"({"mend":{"target":4,"thing":{"Wound":{"a":{"x":1.25,"y":-0.4},"b":{"x":1.6,"y":-0.4}}}}})");
  EXPECT_EQ(json::to_string(CrewRole{CrewRole::Loader{0, 1}}), R"({"loader":{"mount":0,"gun":1}})");
  // The fields of a variant may also come as an array in their declared order, so [2] is mount 2.
  // A loader has two fields, and the single value below must be refused rather than filled up with
  // a default.
  EXPECT_EQ(json::from_str<CrewRole>(R"({"gunner":[2]})").value(), CrewRole{CrewRole::Gunner{2}});
  const auto short_loader = json::from_str<CrewRole>(R"({"loader":[2]})");
  ASSERT_FALSE(short_loader.has_value());
  EXPECT_NE(short_loader.error().find("struct variant CrewRole::Loader with 2 elements"), std::string::npos)
      << short_loader.error();

  // A leg with no mount index and a false flag writes just its path, and must read back equal from
  // that shorter text.
  const crew::Leg plain{std::nullopt, {{1, 2}}, false};
  EXPECT_EQ(json::to_string(plain), R"({"path":[{"x":1.0,"y":2.0}]})");
  EXPECT_EQ(json::from_str<crew::Leg>(json::to_string(plain)).value(), plain);
  EXPECT_EQ(json::from_str<crew::Leg>(R"([3,[],true])").value(), (crew::Leg{3, {}, true}));
  EXPECT_FALSE(json::from_str<crew::Leg>(R"({"path":[],"climb":1})").has_value());
  const auto no_mount = json::from_str<crew::Goal>(R"({"Aboard":{"at":{"x":1,"y":0}}})");
  ASSERT_FALSE(no_mount.has_value());
  EXPECT_NE(no_mount.error().find("missing field `mount`"), std::string::npos) << no_mount.error();
}

TEST(CrewRecords, ThingFormsAndChecksum) {
  EXPECT_EQ(json::from_str<Thing>(R"({"Rack":3})").value(), Thing{Thing::Rack{3}});
  // The keys stand in the opposite order to the fields of RailStop{0, 1}, which shows that they
  // are matched by name and not by place.
  EXPECT_EQ(json::from_str<Thing>(R"({"RailStop":{"stop":1,"rail":0}})").value(), (Thing{Thing::RailStop{0, 1}}));
  // Among these are two kinds at once, no kind at all, a kind without its value, a wound with one
  // end and a negative index.
  for (const char* bad : {R"({"Breech":1,"Rack":2})", "{}", R"("Breech")", R"({"Hull":0})",
                          R"({"Wound":{"a":{"x":0,"y":0}}})", R"({"Rack":-1})"})
    EXPECT_FALSE(json::from_str<Thing>(bad).has_value()) << bad;

  // The expected state is fed in by hand, so a changed byte, width or order in the hashing of a
  // thing fails here even if it stays consistent with itself. The rack's index, 5, goes in last.
  checksum::Hasher rack;
  rack.byte(0x0F);
  rack.u64(2);
  rack.byte(0x03);
  rack.u64(5);
  EXPECT_EQ(checksum::hash_of(Thing{Thing::Rack{5}}), rack.state);
  // Here the order of the two indices is pinned as well: the rail, 1, goes in before the stop, 4.
  checksum::Hasher stop;
  stop.byte(0x16);
  stop.u64(9);
  stop.byte(0x03);
  stop.u64(1);
  stop.byte(0x03);
  stop.u64(4);
  stop.byte(0xFF);
  stop.u64(2);
  EXPECT_EQ(checksum::hash_of(Thing{Thing::RailStop{1, 4}}), stop.state);
}

TEST(CrewRecords, GunServiceAndIdleRecords) {
  // staged_from is written as null when empty, while unload, back and spent are left out at their
  // defaults. The record filled in below shows all three.
  EXPECT_EQ(json::to_string(GunService{}), R"({"breech":"primed","staged":0,"staged_from":null,"ram":0.0})");
  GunService s;
  s.breech = Breech{Breech::Round{1, 2}};
  s.staged = 3;
  s.staged_from = std::pair<std::uint64_t, std::uint64_t>{1, 0};
  s.unload = 0.5;
  s.back = {{1, 2, 4}};
  s.spent = true;
  const std::string t = json::to_string(s);
  EXPECT_EQ(t, R"({"breech":{"round":{"rack":1,"entry":2}},"staged":3,"staged_from":[1,0],"ram":0.0,"unload":0.5,)"
               R"("back":[[1,2,4]],"spent":true})");
  EXPECT_EQ(json::from_str<GunService>(t).value(), s);
  EXPECT_FALSE(json::from_str<GunService>(R"({"staged":0,"staged_from":null,"ram":0.0})").has_value());
  EXPECT_FALSE(json::from_str<GunService>(R"({"breech":"loaded","staged":0,"ram":0.0})").has_value());

  // A missing away means that the gunner is not away, and an empty object is a record at rest. In
  // writing, away is left out when unset but the timer stays, even at 0.0.
  const GunIdle timed = json::from_str<GunIdle>(R"({"timer":1.25})").value();
  EXPECT_FALSE(timed.away);
  EXPECT_EQ(timed.timer, 1.25);
  EXPECT_TRUE(json::from_str<GunIdle>("{}")->at_rest());
  EXPECT_EQ(json::to_string(GunIdle{priorities::Idle::TooSlowToLoad, 0.0}), R"({"away":"too_slow_to_load","timer":0.0})");
  EXPECT_EQ(json::to_string(GunIdle{std::nullopt, 0.5}), R"({"timer":0.5})");
}

TEST(CrewPriorities, OrderAndItsStoredForm) {
  using priorities::Job;
  const CrewPriorities d;
  EXPECT_TRUE(d.is_default());
  EXPECT_EQ(json::to_string(d), R"(["drive","gun","reload","fight_fire","repair","heal","mend"])");
  // The default order reversed: it holds every job once, so it is valid, yet it differs from the
  // default.
  const std::vector<Job> any = {Job::Mend, Job::Heal, Job::Repair, Job::FightFire, Job::Reload, Job::Gun, Job::Drive};
  const auto p = CrewPriorities::from_list(any);
  ASSERT_TRUE(p.has_value());
  EXPECT_TRUE(std::equal(any.begin(), any.end(), p->jobs.begin()));
  EXPECT_FALSE(p->is_default());
  const std::vector<Job> six(any.begin(), any.end() - 1);
  std::vector<Job> eight = any;
  eight.push_back(Job::Gun);
  // Seven entries, so a check of the length alone would pass it: Gun replaces Mend at the front,
  // leaving Gun twice and Mend missing.
  std::vector<Job> repeated = any;
  repeated[0] = Job::Gun;
  for (const auto& bad : {six, eight, repeated})
    EXPECT_EQ(CrewPriorities::from_list(bad).error(), "crew priorities must list every job exactly once");
  // The reader must keep the same rule as from_list. Here heal stands twice and mend is missing.
  const auto read = json::from_str<CrewPriorities>(R"(["drive","gun","reload","fight_fire","repair","heal","heal"])");
  ASSERT_FALSE(read.has_value());
  EXPECT_NE(read.error().find("crew priorities must list every job exactly once"), std::string::npos);
  EXPECT_EQ(json::from_str<priorities::Job>(R"({"gun":null})").value(), Job::Gun);
}

}  // namespace
}  // namespace sim
