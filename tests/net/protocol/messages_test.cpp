/*
 * Checks the JSON form of the messages that clients and servers exchange, and of the match start
 * and tick records inside them. Each kind of message is written and read back equal, and tables of
 * hand-written texts then mark the border between what reads and what is refused. The record tests
 * cover both forms a reader takes, an object with keys and an array in field order, along with
 * bounds on list lengths and on nesting. Most cases go through two helpers that decode a text as a
 * frame's payload, one giving the outcome as a string and the other the value.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/protocol/client_msg.hpp"
#include "net/protocol/server_msg.hpp"
#include "net/wire/frame.hpp"
#include "sim/core/json.hpp"
#include "tests/net/protocol/reading.hpp"

namespace net {
namespace {

using sim::json::to_string;

// Gives "read" on success and the error text otherwise, so that one string comparison can test for
// either outcome.
template <class M>
std::string read(const std::string& text) {
  auto r = frame::decode<M>(bytes_of(text));
  return r ? std::string("read") : r.error();
}

// For texts that have to read. On failure it goes on with M{}, which could equal the value a
// caller expects, such as TickUpdate{}, so the EXPECT in here is what reports the failure.
template <class M>
M must_read(const std::string& text) {
  auto r = frame::decode<M>(bytes_of(text));
  EXPECT_TRUE(r.has_value()) << text << ": " << (r ? "" : r.error());
  return r ? *r : M{};
}

// ---- Client messages ----

TEST(ClientMsg, VariantsWithoutPayloadAreBareNamesAndTheOthersObjects) {
  EXPECT_EQ(to_string(ClientMsg{ClientMsg::Respawn{}}), R"("Respawn")");
  EXPECT_EQ(to_string(ClientMsg{ClientMsg::SetReady{true}}), R"({"SetReady":true})");
  EXPECT_EQ(to_string(ClientMsg{ClientMsg::SelectShell{2, "AP"}}), R"({"SelectShell":{"gun":2,"shell":"AP"}})");
  EXPECT_EQ(to_string(ClientMsg{ClientMsg::MountMode{1, sim::MountMode::Automatic}}),
            R"({"MountMode":{"mount":1,"mode":"automatic"}})");
  // Career has a payload that may be absent, so it stays an object holding null and does not
  // shrink to a bare name as Respawn does.
  EXPECT_EQ(to_string(ClientMsg{ClientMsg::Career{}}), R"({"Career":null})");
  EXPECT_EQ(to_string(ClientMsg{ClientMsg::SetSettings{MatchSettings{}}}),
            R"({"SetSettings":)" + to_string(MatchSettings{}) + "}");
  // Whole numbers in double fields keep a fraction when written: the untouched steer becomes 0.0
  // and the aim's 1 becomes 1.0.
  sim::Controls c;
  c.throttle = 0.5;
  c.aim = sim::Vec2{1, 2};
  EXPECT_EQ(to_string(ClientMsg{ClientMsg::Controls{c}}),
            R"({"Controls":{"throttle":0.5,"steer":0.0,"aim":{"x":1.0,"y":2.0},"fire":false,"fire_secondary":false}})");
}

TEST(ClientMsg, EveryVariantReadsBackEqual) {
  sim::Controls c;
  c.steer = -0.25;
  c.fire = true;
  // Some values sit at the top of their range on purpose. 18446744073709551615 is the largest
  // 64-bit unsigned number and has no exact double, so it would come back changed if the reader
  // went through floating point.
  const ClientMsg all[] = {
      {ClientMsg::SetTeam{1}},
      {ClientMsg::SubmitDesign{"{\"name\":\"x\"}"}},
      {ClientMsg::SetReady{false}},
      {ClientMsg::SetSettings{MatchSettings{}}},
      {ClientMsg::Start{}},
      {ClientMsg::EndMatch{}},
      {ClientMsg::Chat{"hello \"all\""}},
      {ClientMsg::Controls{c}},
      {ClientMsg::CycleShell{}},
      {ClientMsg::SelectShell{18446744073709551615ull, "HE"}},
      {ClientMsg::MountMode{3, sim::MountMode::Player}},
      {ClientMsg::HoldFire{true}},
      {ClientMsg::Respawn{}},
      {ClientMsg::CrewPriorities{{sim::priorities::Job::Mend, sim::priorities::Job::Drive}}},
      {ClientMsg::Redeploy{}},
      {ClientMsg::LobbyActive{}},
      {ClientMsg::TakeHost{}},
      {ClientMsg::MakeHost{4294967295u}},
      {ClientMsg::Ping{7}},
      {ClientMsg::Career{sim::CareerCard{"Ann", {"engines"}}}},
  };
  for (const ClientMsg& m : all) {
    const Bytes f = frame::encode_msg(m, false);
    // Only this flag byte of the frame is looked at; the read back on the next line starts from
    // the JSON text.
    EXPECT_EQ(f[4], 0) << "client messages are never compressed";
    EXPECT_EQ(must_read<ClientMsg>(to_string(m)), m) << to_string(m);
  }
}

TEST(ClientMsg, ReadingTakesTheFormAndRangesAsGiven) {
  // A variant without payload reads as a bare name or as an object holding null. Numbers must fit
  // their type exactly: 256 is one too many for a team, 4294967296 for a player id and
  // 18446744073709551616 for a ping. Key order is free, unknown keys are skipped, and only white
  // space may follow the message.
  struct Case {
    const char* text;
    bool reads;
  } cases[] = {
      {R"("Respawn")", true},
      {R"( "Start" )", true},
      {R"({"Start":null})", true},
      {R"("SetReady")", false},  // a variant with a payload needs it
      {R"({"SetReady":true})", true},
      {R"({"Career":null})", true},
      {R"({"Ping":18446744073709551615})", true},
      {R"({"Ping":18446744073709551616})", false},
      {R"({"Ping":-1})", false},
      {R"({"MakeHost":4294967296})", false},
      {R"({"SetTeam":256})", false},
      {R"({"SelectShell":{"shell":"AP","gun":0}})", true},
      {R"({"SelectShell":{"gun":0}})", false},
      {R"({"SelectShell":{"gun":0,"shell":"AP","extra":[1,{}]}})", true},
      {R"({"SelectShell":{"gun":0.5,"shell":"AP"}})", false},
      {R"({"Start":null,"Chat":"x"})", false},
      {R"({"SetReady":true,"SetReady":true})", false},
      {R"("Nothing")", false},
      {R"(5)", false},
      {R"([])", false},
      {R"({})", false},
      {R"("Respawn" x)", false},
      {"\"Respawn\"\n\t ", true},
  };
  for (const Case& c : cases) EXPECT_EQ(read<ClientMsg>(c.text) == "read", c.reads) << c.text << ": " << read<ClientMsg>(c.text);
  EXPECT_TRUE(must_read<ClientMsg>(R"({"SetReady":true})").get<ClientMsg::SetReady>()->ready);
  EXPECT_FALSE(must_read<ClientMsg>(R"({"Career":null})").get<ClientMsg::Career>()->card.has_value());
  // rfind with position 0 matches only at the start of the string, so this pins the beginning of
  // the error and leaves its end open.
  EXPECT_EQ(read<ClientMsg>("\"Nothing\"").rfind("unreadable message: unknown variant `Nothing`", 0), 0u);
}

// ---- Server messages ----

TEST(ServerMsg, FormsOfTheSmallVariants) {
  EXPECT_EQ(to_string(ServerMsg{ServerMsg::Pong{7}}), R"({"Pong":7})");
  EXPECT_EQ(to_string(ServerMsg{ServerMsg::Refused{"no"}}), R"({"Refused":{"reason":"no"}})");
  EXPECT_EQ(to_string(ServerMsg{ServerMsg::DesignAccepted{"T", {}}}), R"({"DesignAccepted":{"name":"T","notes":[]}})");
  // The writer puts out an empty list of notes, but the reader also takes a message without the
  // key.
  EXPECT_EQ(must_read<ServerMsg>(R"({"DesignAccepted":{"name":"T"}})").get<ServerMsg::DesignAccepted>()->notes.size(), 0u);
  EXPECT_EQ(must_read<ServerMsg>(R"({"Goodbye":{"reason":"bye","x":[1]}})").get<ServerMsg::Goodbye>()->reason, "bye");
  EXPECT_EQ(must_read<ServerMsg>(R"({"Pong":18446744073709551615})").get<ServerMsg::Pong>()->number,
            18446744073709551615ull);
  EXPECT_EQ(must_read<ServerMsg>(R"({"Pong":0})").get<ServerMsg::Pong>()->number, 0u);
  EXPECT_EQ(must_read<ServerMsg>("{\"Pong\":3}  \r\n").get<ServerMsg::Pong>()->number, 3u);
  // In order: a missing reason, a negative number, a fraction, a payload variant as a bare name, a
  // name in lower case, two variants at once, text after the message, and a key given twice.
  for (const char* refused : {R"({"Refused":{}})", R"({"Pong":-1})", R"({"Pong":1.5})", R"("Pong")",
                              R"({"lobby":{}})", R"({"Pong":1,"Refused":{"reason":"x"}})", R"({"Pong":1} x)",
                              R"({"Refused":{"reason":"a","reason":"b"}})"})
    EXPECT_NE(read<ServerMsg>(refused), "read") << refused;
  // Column 13 is the inner closing brace, where the record ends and the missing field is noticed.
  EXPECT_EQ(read<ServerMsg>(R"({"Refused":{}})"), "unreadable message: missing field `reason` at line 1 column 13");
}

// A start with something in each of its lists, shared by the tests below. The settings stay at
// their defaults, and ends_at and decided stay absent, which the tests of the optional keys rely
// on.
MatchStart sample_start() {
  MatchStart s;
  s.map = "Crossroads";
  s.seed = 99;
  s.designs = {{0, "{\"name\":\"a\"}"}, {1, "{}"}};
  s.slots = {SlotInfo{1, "Ann", false, 0}, SlotInfo{std::nullopt, "Target 1", true, 1}};
  s.world.object.insert_or_assign("time", sim::json::Value(1.5));
  // The second unit stays an empty object, so that form makes the round trip as well.
  s.units.resize(2);
  s.units[0].object.insert_or_assign("name", sim::json::Value("Ann"));
  s.shots.push_back(sim::json::Value(sim::json::Value::Object{}));
  s.log.push_back(sim::LogEntry{0.5, "go"});
  s.scoreboard.team_scores = {1, -2};
  return s;
}

TEST(ServerMsg, EveryVariantReadsBackEqual) {
  TickUpdate t;
  t.designs = {{2, "{}"}};
  t.slots = {{1, SlotInfo{2, "B", false, 2}}};
  t.units = {{0, JsonObject{}}};
  t.units[0].second.object.insert_or_assign("crew", sim::json::Value(std::uint64_t{3}));
  t.events.push_back(GameEvent{GameEvent::Respawn{2, 1}});
  // A scoreboard that is present but holds only defaults must not read back as an absent one.
  t.scoreboard = Scoreboard{};
  // The start is tested twice, once with its two optional values absent and once with both set.
  MatchStart decided = sample_start();
  decided.ends_at = 600.0;
  decided.decided = std::pair{Results{}, 12.25};
  const ServerMsg all[] = {
      {ServerMsg::Lobby{LobbyState{}}},
      {ServerMsg::Chat{ChatLine{std::nullopt, "server", "hi"}}},
      {ServerMsg::DesignAccepted{"T", {"a note"}}},
      {ServerMsg::DesignRefused{"too big"}},
      {ServerMsg::Refused{"not you"}},
      {ServerMsg::MatchStart{sample_start()}},
      {ServerMsg::MatchStart{decided}},
      {ServerMsg::Tick{TickUpdate{}}},
      {ServerMsg::Tick{t}},
      {ServerMsg::MatchEnd{Results{}}},
      {ServerMsg::Pong{1}},
      {ServerMsg::Goodbye{std::string(shutting_down)}},
  };
  for (const ServerMsg& m : all) EXPECT_EQ(must_read<ServerMsg>(to_string(m)), m) << to_string(m);
}

// ---- Match start and tick ----

TEST(TickUpdate, AnEmptyTickCarriesAllNineKeysInOrder) {
  EXPECT_EQ(to_string(TickUpdate{}),
            R"({"designs":[],"slots":[],"world":{},"units":[],"shots":[],"log":[],"events":[],"scoreboard":null,"hits":[]})");
  // In the object form the scoreboard and the hits may both be missing; the loop below shows that
  // the other seven keys may not.
  const TickUpdate least = must_read<TickUpdate>(R"({"designs":[],"slots":[],"world":{},"units":[],"shots":[],"log":[],"events":[]})");
  EXPECT_EQ(least, TickUpdate{});
  // read_without takes one key out of the text and gives the reader's answer, here the bare error
  // without the "unreadable message" prefix that frame::decode adds.
  for (const char* key : {"designs", "slots", "world", "units", "shots", "log", "events"})
    EXPECT_EQ(testing::read_without<TickUpdate>(to_string(TickUpdate{}), key), std::string("missing field `") + key + "`");
  // The array form, which may end before the hit reports.
  EXPECT_EQ(must_read<TickUpdate>(R"([[],[],{},[],[],[],[],null])"), TickUpdate{});
  // The error names all nine elements, although an array of eight reads, as the line above shows.
  EXPECT_NE(read<TickUpdate>(R"([[],[],{},[],[],[]])").find("struct TickUpdate with 9 elements"), std::string::npos);
  // An array that stops before the scoreboard ends early: it is no default.
  EXPECT_NE(read<TickUpdate>(R"([[],[],{},[],[],[],[]])").find("invalid length 7, expected struct TickUpdate with 9 elements"),
            std::string::npos);
}

TEST(TickUpdate, ListsAreBoundedByWhatAMatchHolds) {
  // A list of tiny values is refused at the element past the bound, before
  // it grows to what the message could hold.
  const auto with_shots = [](std::size_t n) {
    // The list under test is put last so that the text can be closed right after it.
    std::string text = R"({"designs":[],"slots":[],"world":{},"units":[],"log":[],"events":[],"shots":[)";
    for (std::size_t i = 0; i < n; ++i) text += i ? ",0" : "0";
    return text + "]}";
  };
  // The bound itself is allowed: 65536 shots read and only a further one is refused. Plain zeros
  // do for shots because the tick keeps each one as free JSON.
  EXPECT_EQ(read<TickUpdate>(with_shots(most_records)), "read");
  EXPECT_NE(read<TickUpdate>(with_shots(2'000'000)).find("more than 65536 elements under `shots`"), std::string::npos);
  std::string units = R"({"designs":[],"slots":[],"world":{},"shots":[],"log":[],"events":[],"units":[)";
  // Counting up to and including the bound makes one unit too many, 4097 where 4096 are allowed.
  for (std::size_t i = 0; i <= most_units; ++i) units += (i ? ",[" : "[") + std::to_string(i) + ",{}]";
  EXPECT_NE(read<TickUpdate>(units + "]}").find("more than 4096 elements under `units`"), std::string::npos);
  // The array form keeps the bounds too.
  std::string log = "[[],[],{},[],[],[";
  // The log is the sixth element of the tick, and its entries are given in array form too, a time
  // and a text.
  for (std::size_t i = 0; i <= most_records; ++i) log += i ? ",[0,\"\"]" : "[0,\"\"]";
  EXPECT_NE(read<TickUpdate>(log + "],[],null]").find("more than 65536 elements under `log`"), std::string::npos);
}

TEST(TickUpdate, PairsMustHoldTwoElementsWithAnUnsignedIndex) {
  const std::string head = R"({"designs":[],"world":{},"units":[],"shots":[],"log":[],"events":[],"slots":)";
  const std::string slot = R"({"player":null,"name":"a","bot":false,"design":0})";
  EXPECT_EQ(read<TickUpdate>(head + "[[3," + slot + "]]}"), "read");
  // A pair without its index, a pair with a third element, and a pair with a negative index.
  for (const std::string& bad : {"[[" + slot + "]]", "[[3," + slot + ",1]]", "[[-3," + slot + "]]"})
    EXPECT_NE(read<TickUpdate>(head + bad + "}"), "read") << bad;
  const std::string units_head = R"({"designs":[],"slots":[],"world":{},"shots":[],"log":[],"events":[],"units":)";
  EXPECT_EQ(read<TickUpdate>(units_head + R"([[0,{"a":1}]]})"), "read");
  // A unit's changes must be an object, and so must the world further down; an array is refused in
  // either place.
  EXPECT_NE(read<TickUpdate>(units_head + R"([[0,[1]]]})"), "read");
  EXPECT_NE(read<TickUpdate>(units_head + R"([[0]]})"), "read");
  EXPECT_NE(read<TickUpdate>(R"({"designs":[],"slots":[],"world":[],"units":[],"shots":[],"log":[],"events":[]})"),
            "read");
}

TEST(MatchStart, OptionalEndAndOutcomeReadAsAbsentAndTheScoreboardIsRequired) {
  const std::string text = to_string(sample_start());
  // The closing brace in the searched text shows that these two are the last keys and are written
  // as null when absent.
  EXPECT_NE(text.find(R"("ends_at":null,"decided":null})"), std::string::npos);
  EXPECT_EQ(testing::read_without<MatchStart>(text, "ends_at"), "read");
  EXPECT_EQ(testing::read_without<MatchStart>(text, "decided"), "read");
  for (const char* key : {"map", "seed", "settings", "designs", "slots", "world", "units", "shots", "log", "scoreboard"})
    EXPECT_EQ(testing::read_without<MatchStart>(text, key), std::string("missing field `") + key + "`");
  auto tree = sim::json::from_str<sim::json::Value>(text);
  // Null does not stand in for a scoreboard here, while a tick takes null to mean that it brings
  // none.
  tree->as_object()->insert_or_assign("scoreboard", sim::json::Value());
  EXPECT_FALSE(sim::json::from_value<MatchStart>(*tree).has_value());
  // Given twice, a key refuses the record.
  EXPECT_NE(read<MatchStart>(R"({"map":"a","map":"b"})").find("duplicate field `map`"), std::string::npos);
  // The array form reads like the object; cut short, it names the count.
  const auto object = sim::json::to_value(sample_start());
  // The array form has no keys, so the values are collected in field order: whole gets all twelve
  // and cut only the first five.
  sim::json::Value::Array whole, cut;
  for (const char* key : {"map", "seed", "settings", "designs", "slots", "world", "units", "shots", "log",
                          "scoreboard", "ends_at", "decided"}) {
    whole.push_back(*object.get(key));
    if (cut.size() < 5) cut.push_back(*object.get(key));
  }
  EXPECT_EQ(must_read<MatchStart>(to_string(sim::json::Value(whole))), sample_start());
  EXPECT_NE(read<MatchStart>(to_string(sim::json::Value(cut))).find("struct MatchStart with 12 elements"),
            std::string::npos);
  // Nor may it stop before the end and the outcome, optional as they are.
  whole.pop_back();
  // Without its last element the array has eleven. The object form may leave out decided, but the
  // array form may not, unlike a tick, whose array can end before the hits.
  EXPECT_NE(read<MatchStart>(to_string(sim::json::Value(whole))).find(
                "invalid length 11, expected struct MatchStart with 12 elements"),
            std::string::npos);
}

TEST(Nesting, MessageReadersKeepTheLimit) {
  // 200 nested arrays, well past the limit. They are placed under unknown keys, whose values are
  // skipped, and then inside the tick's world, whose value is kept, because both paths have to
  // count the depth.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  EXPECT_NE(read<ClientMsg>(R"({"SelectShell":{"gun":0,"shell":"a","x":)" + deep + "}}").find("recursion limit exceeded"), std::string::npos);
  EXPECT_NE(read<ServerMsg>(R"({"Goodbye":{"reason":"x","y":)" + deep + "}}").find("recursion limit exceeded"),
            std::string::npos);
  EXPECT_NE(read<ServerMsg>(R"({"Tick":{"world":{"a":)" + deep + "}}}").find("recursion limit exceeded"),
            std::string::npos);
}

}  // namespace
}  // namespace net
