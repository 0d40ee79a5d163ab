// Server messages from bytes applied to a game's copy of the match, as a
// hostile server would send them: a match start builds a replica, a tick is
// applied to a replica of a small real battle. Nothing a server sends may
// crash the game or make it allocate by an index it names.
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/fuzz_target.hpp"
#include "net/protocol/apply.hpp"
#include "net/protocol/server_msg.hpp"
#include "net/state/replication.hpp"
#include "net/wire/frame.hpp"
#include "sim/design/samples.hpp"
#include "sim/maps/builtin.hpp"

namespace fuzz_replica {

namespace {

const sim::Vehicle& tank() {
  static const sim::Vehicle v = sim::samples::casemate_tank().compile_vehicle();
  return v;
}

// Every design a message names gets the same vehicle, at most 16 of them.
net::ArrivedVehicles vehicles_for(const std::vector<net::DesignPair>& designs) {
  net::ArrivedVehicles v;
  for (const auto& d : designs)
    if (v.size() < 16) v.emplace_back(d.first, tank());
  return v;
}

// A real battle of two tanks as a match start made it.
const net::MatchStart& base() {
  static const net::MatchStart start = [] {
    sim::Map map = *sim::maps::by_name("Crossroads");
    sim::World w = sim::World::from_map(map, 3);
    w.add_unit(sim::Unit("A", 0, sim::Brain{}, tank(), sim::Pose{{-30, 0}, 0}));
    w.add_unit(sim::Unit("B", 1, sim::Brain{}, tank(), sim::Pose{{30, 0}, 3}));
    for (int i = 0; i < 5; ++i) w.step();
    net::state::Encoder e;
    e.delta(w);
    net::MatchStart s;
    s.map = "Crossroads";
    s.seed = 3;
    s.designs = {{0, "{}"}};
    s.slots = {net::SlotInfo{1, "A", false, 0}, net::SlotInfo{2, "B", false, 0}};
    s.world.object = e.world_object;
    for (auto& o : e.unit_objects) s.units.push_back(net::JsonObject{o});
    return s;
  }();
  return start;
}

}  // namespace

TAVROSEL_FUZZ_TARGET(replica) {
  using namespace net;
  auto msg = frame::decode<ServerMsg>(std::span(data, size));
  if (!msg) return 0;
  std::vector<std::string> problems;
  if (const auto* start = msg->get<ServerMsg::MatchStart>()) {
    if (start->start.units.size() > 64) return 0;
    auto r = replica_from_start(start->start, vehicles_for(start->start.designs), problems);
    if (r && r->world.units.size() > r->unit_objects.size()) __builtin_trap();
  } else if (const auto* tick = msg->get<ServerMsg::Tick>()) {
    if (tick->tick.units.size() > 64) return 0;
    auto r = replica_from_start(base(), vehicles_for(base().designs), problems);
    if (!r || !problems.empty()) __builtin_trap();  // the real battle applies cleanly
    apply_tick(*r, tick->tick, vehicles_for(tick->tick.designs), problems);
    // A design may be recorded ahead of its unit, never past the most units
    // a match can hold.
    if (r->world.units.size() > r->unit_objects.size() || r->unit_designs.size() > net::state::most_unit_index)
      __builtin_trap();
  }
  return 0;
}

}  // namespace fuzz_replica
