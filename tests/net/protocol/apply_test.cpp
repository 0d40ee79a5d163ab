/*
 * Keeps a second copy of a running world in step using nothing but messages, as a game does with
 * its server. An encoder turns the world into a match start and then one delta a tick, each
 * message passes through an encoded frame, and the copy built from the start takes the ticks in
 * order. At the end the units of both worlds must have equal checksums.
 */
#include <gtest/gtest.h>

#include "net/protocol/apply.hpp"
#include "net/protocol/server_msg.hpp"
#include "net/state/wire_shot.hpp"
#include "net/wire/frame.hpp"
#include "sim/design/samples.hpp"
#include "sim/maps/builtin.hpp"
#include "sim/state/checksums.hpp"

namespace net {
namespace {

const sim::Vehicle& tank() {
  static const sim::Vehicle v = sim::samples::casemate_tank().compile_vehicle();
  return v;
}

// A message through a real frame, compressed when the server would.
ServerMsg through_frame(const ServerMsg& m) {
  const Bytes f = frame::encode_msg(m, true);
  MemoryInput in(f);
  auto payload = frame::read(in, frame::server_limit);
  EXPECT_TRUE(payload.has_value());
  auto back = frame::decode<ServerMsg>(*payload);
  EXPECT_TRUE(back.has_value()) << back.error();
  return *back;
}

TEST(Apply, AStartAndItsTicksKeepAGamesCopyInStepWithTheServer) {
  sim::Map map = *sim::maps::by_name("Crossroads");
  sim::World w = sim::World::from_map(map, 8);
  w.add_unit(sim::Unit("A", 0, sim::Brain{}, tank(), sim::Pose{{-30, 0}, 0}));
  w.units[0].controls.throttle = 0.8;
  state::Encoder e;
  // This delta is called for what it leaves in the encoder: the start below is filled from
  // world_object and unit_objects.
  e.delta(w);

  MatchStart s;
  s.map = "crossroads ";  // found as a player would type it
  s.seed = 8;
  s.designs = {{0, "{}"}};
  s.slots = {SlotInfo{1, "A", false, 0}};
  s.world.object = e.world_object;
  for (const auto& o : e.unit_objects) s.units.push_back(JsonObject{o});
  s.log = {sim::LogEntry{0.0, "begin"}};
  const ServerMsg start = through_frame(ServerMsg{ServerMsg::MatchStart{s}});
  std::vector<std::string> problems;
  auto r = replica_from_start(start.get<ServerMsg::MatchStart>()->start, {{0, tank()}}, problems);
  // Everything below dereferences r, so a failure has to end the test here.
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(problems.empty());
  ASSERT_EQ(r->world.units.size(), 1u);
  EXPECT_EQ(r->world.log.size(), 1u);

  for (int t = 0; t < 20; ++t) {
    w.step();
    // Added after the step but before the delta, so tick 10 is the first to carry B, a unit the
    // start did not have, and its slot travels in the same tick.
    if (t == 10) w.add_unit(sim::Unit("B", 1, sim::Brain{}, tank(), sim::Pose{{30, 0}, 3}));
    const state::Encoder::Delta d = e.delta(w);
    TickUpdate tick;
    tick.world.object = d.world;
    for (const auto& [i, o] : d.units) tick.units.emplace_back(i, JsonObject{o});
    if (t == 10) tick.slots = {{1, SlotInfo{2, "B", false, 0}}};
    sim::Shot shot;
    shot.shell_name = "not a unit's";
    shot.shooter = 40;  // names no unit: skipped, the tick is kept
    tick.shots.push_back(sim::json::to_value(state::wire_shot(shot)));
    apply_tick(*r, through_frame(ServerMsg{ServerMsg::Tick{tick}}).get<ServerMsg::Tick>()->tick, {}, problems);
  }
  EXPECT_TRUE(problems.empty()) << problems.front();
  // The test steps only w, so equal sums mean that the ticks alone brought the copy's units along.
  EXPECT_EQ(sim::state::world_checksums(r->world).units, sim::state::world_checksums(w).units);
  EXPECT_TRUE(r->world.shots.empty());

  MatchStart nowhere = s;
  nowhere.map = "Nowhere";
  // An unknown map gives an error in place of a copy, and the error quotes the name as sent.
  EXPECT_EQ(replica_from_start(nowhere, {}, problems).error(), "there is no map called 'Nowhere'");
}

}  // namespace
}  // namespace net
