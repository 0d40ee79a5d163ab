#pragma once
// State replication: the server describes its world and each unit as JSON
// objects and sends, at every send, only the top-level keys that changed
// (`Encoder`); each game merges those deltas into its own copies and
// rebuilds its `World` and units from them (`Replica`). A replica never
// steps its world.

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "sim/core/json.hpp"
#include "sim/core/result.hpp"
#include "sim/maps/map.hpp"
#include "sim/world/world.hpp"

namespace net::state {

// One per running match, on the match server's thread.
struct Encoder {
  sim::json::Object world_object;               // the world object as last encoded
  std::vector<sim::json::Object> unit_objects;  // unit i's object as last encoded

  struct Delta {
    sim::json::Object world;                                  // empty when nothing changed
    std::vector<std::pair<std::uint64_t, sim::json::Object>> units;  // ascending index, none empty
  };

  // The deltas that bring the remembered objects to the world as it is now,
  // which they then hold. The world is borrowed for the walk and left as it
  // was: its units, shots and log, which the world object does not carry,
  // are set aside while the rest of it is written.
  Delta delta(sim::World& world);
  // Forgets everything: the next delta carries every key.
  void clear();
};

// The world object of a world: its stored form without `units`, `shots`
// and `log`; empty when the form is not an object.
sim::json::Object world_object(sim::World& world);
// A unit's stored form as an object; empty when it is not one.
sim::json::Object unit_object(const sim::Unit& unit);

// No match holds more units than this (the same bound as the lists of a
// match's messages), so no unit index past it is taken from a peer.
inline constexpr std::uint64_t most_unit_index = 4096;

// A game's copy of the match world, on the thread that polls the connection.
struct Replica {
  sim::World world;                               // rebuilt from the merged objects
  sim::Map map;                                   // the map the copy was built from
  sim::json::Object world_object;                 // the merged world object
  std::vector<sim::json::Object> unit_objects;    // unit i's merged object
  std::map<std::uint64_t, sim::Vehicle> vehicles;  // each design's compiled vehicle, by design id
  std::vector<std::optional<std::uint64_t>> unit_designs;  // the design given to unit i

  // A fresh replica of a world built from the map.
  static Replica make(sim::Map map, std::uint64_t seed);

  sim::Result<void> apply_world(const sim::json::Object& delta);
  sim::Result<void> apply_unit(std::uint64_t index, const sim::json::Object& delta);
  // Records the design of unit `index`, which may arrive later (a tick
  // names every new unit's slot before the units it brings), and gives a
  // unit already there the design's vehicle.
  sim::Result<void> set_unit_design(std::uint64_t index, std::uint64_t design);
};

}  // namespace net::state
