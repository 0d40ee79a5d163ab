// The world document: its keys, what its reader requires and refuses, what
// a state from outside must pass before it is stepped, and write, read,
// write giving the same bytes.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "sim/core/json_scan.hpp"
#include "sim/maps/builtin.hpp"
#include "sim/state/checksums.hpp"
#include "sim/state/world_state.hpp"
#include "tests/sim/world/world_fixtures.hpp"

namespace sim {
namespace {

std::string read_error(std::string_view text) {
  auto tree = json::from_str<json::Value>(text);
  if (!tree) return "tree: " + tree.error();
  auto w = state::world_from_value(*tree);
  return w ? std::string("read") : w.error();
}

// The smallest document that reads, with one key replaced or removed.
std::string document(std::string_view key = "", std::string_view value = "") {
  const std::pair<std::string_view, std::string_view> keys[] = {
      {"units", "[]"},  {"flying", "[]"}, {"shots", "[]"},       {"log", "[]"},        {"time", "0.0"},
      {"tick", "0"},    {"seed", "0"},    {"shots_fired", "0"}, {"half_size", "10.0"}, {"nav", "{}"}};
  std::string out = "{";
  bool first = true;
  bool placed = false;
  for (const auto& [k, v] : keys) {
    const bool replaced = k == key;
    placed = placed || replaced;
    if (replaced && value.empty()) continue;
    if (!first) out += ',';
    first = false;
    out += fmt::format("\"{}\":{}", k, replaced ? value : v);
  }
  if (!placed && !key.empty()) out += fmt::format(",\"{}\":{}", key, value);
  return out + "}";
}

TEST(WorldState, ReaderRequiresTheKeysAndTheirKinds) {
  EXPECT_EQ(read_error(document()), "read");
  EXPECT_EQ(read_error("{}"), "missing field `units`");
  EXPECT_EQ(read_error(document("time", "")), "missing field `time`");
  const struct {
    std::string_view key, value, error;
  } cases[] = {
      {"tick", "-1", "invalid value: integer `-1`, expected u64"},
      {"tick", "2.5", "invalid type: floating point `2.5`, expected u64"},
      {"nav", "[0]", "invalid length 1, expected fewer elements in array"},
      {"nav", "null", "invalid type: null, expected struct NavCache"},
      {"no_scatter", "null", "invalid type: null, expected a boolean"},
      {"time", "null", "invalid type: null, expected f64"},
      {"flying", "1", "invalid type: integer `1`, expected a sequence"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error(document(c.key, c.value)), c.error) << c.key << " " << c.value;
  // Absent and null optional parts both read as none; other keys pass.
  for (std::string_view ok : {"null"}) {
    EXPECT_EQ(read_error(document("vision", ok)), "read");
    EXPECT_EQ(read_error(document("scenario", ok)), "read");
  }
  EXPECT_EQ(read_error(document("nav", "[]")), "read");
  EXPECT_EQ(read_error(document("nav", "{\"anything\":1}")), "read");
  EXPECT_EQ(read_error(document("obstacles", "[1,2,3]")), "read");
  EXPECT_EQ(read_error(document("time", "3")), "read");
  // Rules that do not read refuse the whole state.
  EXPECT_NE(read_error(document("scenario", "{\"zone\":{}}")), "read");
  // A world is read from its object only: an array is no document, however long.
  EXPECT_EQ(read_error("[]"), "invalid type: sequence, expected struct World");
  EXPECT_EQ(read_error("[[],[],[],[],0.0,0,0,0,10.0,{}]"), "invalid type: sequence, expected struct World");
  EXPECT_EQ(read_error("null"), "invalid type: null, expected struct World");
  // Keys are read in byte order, so "flying" fails before "units".
  std::string both = document("units", "1");
  both.replace(both.find("\"flying\":[]"), 11, "\"flying\":1");
  EXPECT_EQ(read_error(both), "invalid type: integer `1`, expected a sequence");
}

TEST(WorldState, NegativeHalfSizeIsRefused) {
  EXPECT_NE(read_error(document("half_size", "-1.0")).find("half size"), std::string::npos);
  EXPECT_FALSE(World::make(-0.5, 1));
  EXPECT_FALSE(World::make(std::numeric_limits<double>::quiet_NaN(), 1));
  EXPECT_TRUE(World::make(0.0, 1));
}

TEST(WorldState, FlagsAreWrittenOnlyWhenSetAndLast) {
  World w = test::square();
  std::string text = *state::to_text(w);
  EXPECT_EQ(text.find("no_free_scrap"), std::string::npos);
  EXPECT_NE(text.find("\"nav\":{},\"vision\":null,\"scenario\":null}"), std::string::npos);
  w.no_free_scrap = w.no_scatter = true;
  text = *state::to_text(w);
  EXPECT_TRUE(text.ends_with(",\"no_free_scrap\":true,\"no_scatter\":true}"));
}

TEST(WorldState, WriteReadWriteIsByteIdentical) {
  World ground = World::proving_ground(test::light_tank(), 3);
  World square = test::four_unit_square();
  for (int i = 0; i < 600; ++i) {
    ground.step();
    square.step();
  }
  for (const World* w : {&ground, &square}) {
    // Ten seconds of battle keep every stored number finite, or the state
    // would not read back.
    const json::Scan scan = json::scan(*w);
    EXPECT_FALSE(scan.non_finite) << *scan.non_finite;
    const auto written = state::to_text(*w);
    ASSERT_TRUE(written) << written.error();
    const std::string& first = *written;
    const auto back = state::world_from_text(first);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*state::to_text(*back), first);
    // Through a value tree too; its text lists keys sorted, and reads back the same.
    const auto tree = state::to_value(*w);
    ASSERT_TRUE(tree);
    const auto from_tree = state::world_from_value(*tree);
    ASSERT_TRUE(from_tree) << from_tree.error();
    EXPECT_EQ(*state::to_text(*from_tree), first);
    // What is read back hashes as what was written, vehicles apart (they are not stored).
    const state::WorldChecksums a = state::world_checksums(*w);
    const state::WorldChecksums b = state::world_checksums(*back);
    EXPECT_EQ(a, b);
  }
}

TEST(WorldState, FloatsKeepTheirFormAndSign) {
  World w = test::square();
  w.time = -0.0;
  w.half_size = 2500.0;
  const std::string text = *state::to_text(w);
  EXPECT_NE(text.find("\"time\":-0.0"), std::string::npos);
  EXPECT_NE(text.find("\"half_size\":2500.0"), std::string::npos);
  const World back = *state::world_from_text(text);
  EXPECT_TRUE(std::signbit(back.time));
  EXPECT_EQ(state::world_checksums(back), state::world_checksums(w));
}

TEST(WorldState, AStateThatCannotReadBackIsNotWritten) {
  World w = test::square();
  w.add_unit(Unit("Alpha", 0, Brain{}, test::light_tank(), Pose{}));
  w.units[0].velocity.y = std::numeric_limits<double>::infinity();
  const auto text = state::to_text(w);
  ASSERT_FALSE(text);
  EXPECT_NE(text.error().find("units[0].velocity.y"), std::string::npos);
  EXPECT_FALSE(state::to_value(w));
}

// A cluster shell whose payload carries a cluster, `levels` deep.
Shell nested_cluster(int levels) {
  Shell s;
  s.name = "nested";
  for (int i = 0; i < levels; ++i) {
    Shell carrier;
    carrier.name = "nested";
    Submunition batch;
    batch.count = 1;
    batch.shell = std::move(s);
    carrier.warhead = Warhead{Warhead::Cluster{{std::move(batch)}}};
    s = std::move(carrier);
  }
  return s;
}

TEST(WorldState, NestingBeyondWhatReadersTakeIsRefusedNotCrashed) {
  World w = test::square();
  Flying f;
  f.shell = nested_cluster(20);
  w.flying.push_back(f);
  const auto ok = state::to_text(w);
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_TRUE(state::world_from_text(*ok));

  w.flying[0].shell = nested_cluster(200);
  const auto deep = state::to_text(w);
  ASSERT_FALSE(deep);
  EXPECT_NE(deep.error().find("nests"), std::string::npos);
  // The checksum has no failure: it folds any depth, and so does a copy.
  const World copy = w;
  EXPECT_EQ(state::world_checksums(copy), state::world_checksums(w));
  // Text that nests too deep is refused by the reader with its sentence.
  std::string text = *state::to_text(test::square());
  text.insert(1, "\"deep\":" + std::string(200, '[') + std::string(200, ']') + ",");
  const auto refused = state::world_from_text(text);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("recursion limit exceeded"), std::string::npos) << refused.error();
}

TEST(WorldState, StatesFromOutsideAreCheckedOnceVehiclesAreAttached) {
  World w = World::proving_ground(test::light_tank(), 3);
  EXPECT_TRUE(state::check_world(w));
  World read = *state::world_from_text(*state::to_text(w));
  // With the default vehicle still in place, the lists do not fit.
  EXPECT_FALSE(state::check_world(read));
  for (std::size_t i = 0; i < read.units.size(); ++i) read.units[i].vehicle = w.units[i].vehicle;
  read.obstacles = w.obstacles;
  EXPECT_TRUE(state::check_world(read));

  const auto refused = [&](auto&& spoil, std::string_view words) {
    World bad = read;
    spoil(bad);
    const auto r = state::check_world(bad);
    ASSERT_FALSE(r) << words;
    EXPECT_NE(r.error().find(words), std::string::npos) << r.error();
  };
  refused([](World& b) { b.units[1].reload.push_back(0.0); }, "unreadable state of unit 1: ");
  refused([](World& b) { b.units[0].stores.rounds[0].pop_back(); }, "rack 1 holds");
  refused([](World& b) { b.units[0].doors.push_back(DoorState{}); }, "under \"doors\"");
  refused([](World& b) { b.units[0].gun_idle.assign(7, GunIdle{}); }, "under \"gun_idle\"");
  refused([](World& b) { b.units[0].auto_ = AutoTurrets::with_modes(std::vector<MountMode>(5, MountMode::Automatic)); },
          "under \"auto.modes\"");
  refused([](World& b) { b.units[2].ai.target = 9; }, "names unit 9");
  const auto fired = [](std::uint64_t shooter, std::uint64_t gun) {
    return [=](World& b) {
      Flying f;
      f.shooter = shooter;
      f.mount = gun;
      b.flying.push_back(f);
    };
  };
  refused(fired(7, 0), "unreadable world state: shell in flight 0 was fired by unit 7");
  refused(fired(0, 99), "no such gun");
  refused(
      [](World& b) {
        Shot s;
        s.owners.push_back(Owner{Owner::Obstacle{40}});
        s.poses.push_back(Pose{});
        b.shots.push_back(s);
      },
      "obstacle 40");
  refused(
      [](World& b) {
        b.vision = Vision{};
        b.vision->teams.push_back(TeamVision{0, {1, 5}, {}});
      },
      "sees unit 5");
  refused(
      [](World& b) {
        b.scenario = Scenario{};
        b.scenario->units.resize(b.units.size() + 1);
      },
      "track 4 units");
  refused(
      [](World& b) {
        b.scenario = Scenario{};
        Rules::BossBattle boss;
        boss.rules.boss = 3;
        b.scenario->rules.value = boss;
      },
      "the boss is unit 3");
}

// Indices that only one phase of the step reads are that phase's to check:
// a state spoiled in any of these ways is either refused or steps without
// harm (the sanitizers watch), and keeps every number finite.
TEST(WorldState, AKeyGivenTwiceInTextCountsOnceWithItsLastValue) {
  std::string text = *state::to_text(test::square());
  // "tick" a second time, and in a unit-less world's nested cache too.
  text.insert(text.size() - 1, ",\"tick\":42,\"nav\":{\"a\":1,\"a\":2}");
  const auto read = state::world_from_text(text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->tick, 42u);
  // Every other reader still refuses a repeated key.
  EXPECT_NE(json::from_str<World>(text).error().find("duplicate field `tick`"), std::string::npos);
  EXPECT_NE(json::from_str<json::Value>(text).error().find("duplicate field"), std::string::npos);
  // An object large enough to be ranked by sorting keeps the last value too.
  std::string many = "{";
  for (int k = 0; k < 40; ++k) many += fmt::format("\"k{}\":{},", k % 30, k);
  many.back() = '}';
  const auto tree = json::tree_keeping_last_values(many);
  ASSERT_TRUE(tree) << tree.error();
  ASSERT_EQ(tree->as_object()->size(), 30u);
  EXPECT_EQ(*tree->get("k3"), json::Value(33));
  EXPECT_EQ(*tree->get("k29"), json::Value(29));
  EXPECT_FALSE(json::tree_keeping_last_values(many + " x"));
}

TEST(WorldState, AStateReadOnItsMapChecksWithItsShotRecords) {
  const Map map = maps::crossroads();
  World w = World::from_map(map, 4);
  w.add_unit(test::manned("gun", 0, Brain{Brain::Player{}}, test::light_tank(), Pose{{-60, 0}, 0.0}));
  w.units[0].controls.aim = Vec2{0.0, 0.0};
  w.units[0].controls.fire = true;
  for (int i = 0; i < 900 && w.shots.empty(); ++i) w.step();
  ASSERT_FALSE(w.shots.empty());
  const std::string text = *state::to_text(w);
  const std::vector<Vehicle> vehicles = {test::light_tank()};
  // Read alone, the world has no obstacles for its shot records to name.
  World bare = *state::world_from_text(text);
  bare.units[0].vehicle = vehicles[0];
  const auto refused = state::check_world(bare);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("names obstacle"), std::string::npos) << refused.error();
  // Read on its map, it checks and steps on as the original does.
  auto read = state::world_on_map(text, map, vehicles);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->obstacles, map.obstacles);
  EXPECT_EQ(state::world_checksums(*read), state::world_checksums(w));
  EXPECT_EQ(state::world_on_map(text, map, {}).error(), "the state has 1 units for 0 vehicles");
  const std::vector<Vehicle> wrong = {test::casemate()};
  EXPECT_NE(state::world_on_map(text, map, wrong).error().find("unreadable state of unit 0"), std::string::npos);
}

TEST(WorldState, IndicesWithinAUnitAreRefusedOrSteppedHarmlessly) {
  World base = test::four_unit_square();
  for (int i = 0; i < 30; ++i) base.step();
  ASSERT_TRUE(state::check_world(base));
  static constexpr std::uint32_t far = 1000;
  const std::pair<std::string_view, void (*)(Unit&)> spoils[] = {
      {"station", [](Unit& u) { u.crew_members[0].station = far; }},
      {"role", [](Unit& u) { for (CrewMember& m : u.crew_members) m.role = CrewRole{CrewRole::Loader{far, far}}; }},
      {"task", [](Unit& u) { for (CrewMember& m : u.crew_members) m.task = Task{Task::Rescue{far, far}}; }},
      {"repair", [](Unit& u) { for (CrewMember& m : u.crew_members) m.task = Task{Task::Repair{Part{Part::Gun{far}}}}; }},
      {"carried", [](Unit& u) { for (CrewMember& m : u.crew_members) m.carrying = Carried{far, far, far, 1, false}; }},
      {"aboard", [](Unit& u) { for (CrewMember& m : u.crew_members) m.goal = crew::Goal{Aboard{far, {}}}; }},
      {"breech", [](Unit& u) { for (GunService& g : u.gun_service) g.breech = Breech{Breech::Round{far, far}}; }},
      {"staged", [](Unit& u) {
         for (GunService& g : u.gun_service) {
           g.staged = 1;
           g.staged_from = std::pair<std::uint64_t, std::uint64_t>{far, far};
         }
       }},
      {"fire", [](Unit& u) { u.stores.fires.push_back(Fire{Store{Store::Tank{far}}, {}, 1.0, 0.0, false}); }},
      {"chains", [](Unit& u) {
         Chain c;
         c.gun = c.rack = far;
         u.automation.chains.assign(5, c);
       }},
      {"door user", [](Unit& u) { for (DoorState& d : u.doors) d.wanted.push_back(DoorUser{DoorUser::Arm{far}}); }},
      {"turret gunner", [](Unit& u) {
         TurretGunner g;
         g.mount = far;
         u.ai.turrets.push_back(g);
         u.brain = Brain{Brain::Hunter{AiSkill::Hard}};
       }},
  };
  std::size_t stepped = 0;
  for (const auto& [what, spoil] : spoils) {
    World w = base;
    for (Unit& u : w.units) spoil(u);
    if (!state::check_world(w)) continue;
    ++stepped;
    for (int i = 0; i < 20; ++i) w.step();
    const auto text = state::to_text(w);
    EXPECT_TRUE(text) << what << ": " << text.error();
  }
  EXPECT_EQ(stepped, std::size(spoils));  // none of these is the document's to refuse
}

}  // namespace
}  // namespace sim
