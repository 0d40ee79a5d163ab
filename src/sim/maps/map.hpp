#pragma once
// Battle maps: the square of ground a battle is fought on, with its
// obstacles, the spawn points of two teams and of a free-for-all, and the
// objective circles. A map text ("format": "tavrosel-map", versions 1 and 2
// read alike) is parsed into the file record `MapFile`, then checked and
// built into the validated `Map`; the first fault ends the reading with one
// sentence and no partial map. Map texts come from the program itself and,
// inside recordings, from peers, so every count is bounded before anything
// is built from it.
//
// Coordinates are metres with the origin at the centre of the square,
// angles radians counter-clockwise from +x.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"
#include "sim/geom/geom.hpp"
#include "sim/obstacles/obstacle.hpp"

namespace sim {

// ---- The file record ----------------------------------------------------------

namespace maps {

// A value that is read whatever it holds and then dropped; written as null.
struct Ignored {
  void write_json(json::Writer& w) const { w.none(); }
  static json::Status read_json(json::Source& s, Ignored&) { return s.skip_value(); }
  bool operator==(const Ignored&) const = default;
};

struct ObstacleData {
  std::string material;                       // "concrete", "steel" or "water"
  std::vector<std::array<double, 2>> outline; // corners [x, y] in map coordinates
  std::string kind;                           // "wall", "building", ...: never used

  static constexpr std::string_view type_name = "ObstacleData";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("material", &ObstacleData::material), J::field("outline", &ObstacleData::outline),
                   J::field("kind", &ObstacleData::kind).omit_empty());
  }
  bool operator==(const ObstacleData&) const = default;
};

struct SpawnData {
  double x = 0.0;
  double y = 0.0;
  double facing = 0.0;  // heading of a vehicle placed there

  static constexpr std::string_view type_name = "SpawnData";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("x", &SpawnData::x), J::field("y", &SpawnData::y), J::field("facing", &SpawnData::facing));
  }
  bool operator==(const SpawnData&) const = default;
};

struct ObjectiveData {
  double x = 0.0;
  double y = 0.0;
  double radius = 0.0;

  static constexpr std::string_view type_name = "ObjectiveData";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("x", &ObjectiveData::x), J::field("y", &ObjectiveData::y),
                   J::field("radius", &ObjectiveData::radius));
  }
  bool operator==(const ObjectiveData&) const = default;
};

}  // namespace maps

// A map text as parsed, before any check.
struct MapFile {
  std::string format;
  std::uint32_t version = 0;
  std::string name;
  std::string description;
  std::string place;                                        // the real place the map shows
  std::string attribution;                                  // the credit line of its data
  std::string license;                                      // read and dropped
  maps::Ignored source;                                     // how the text was made: read and dropped
  double half_size = 0.0;
  std::optional<double> max_vehicle_width;
  std::vector<maps::ObstacleData> obstacles;
  std::array<std::vector<maps::SpawnData>, 2> team_spawns;  // team 0, team 1
  std::vector<maps::SpawnData> ffa_spawns;
  std::vector<maps::ObjectiveData> objectives;

  static constexpr std::string_view type_name = "MapFile";
  template <class J = json::Describe> static constexpr auto fields() {
    using F = MapFile;
    return J::list(J::field("format", &F::format), J::field("version", &F::version), J::field("name", &F::name),
                   J::field("description", &F::description), J::field("place", &F::place).default_(),
                   J::field("attribution", &F::attribution).default_(), J::field("license", &F::license).default_(),
                   J::field("source", &F::source).default_(), J::field("half_size", &F::half_size),
                   J::field("max_vehicle_width", &F::max_vehicle_width), J::field("obstacles", &F::obstacles),
                   J::field("team_spawns", &F::team_spawns), J::field("ffa_spawns", &F::ffa_spawns),
                   J::field("objectives", &F::objectives).default_());
  }
  bool operator==(const MapFile&) const = default;
};

// ---- The validated map ----------------------------------------------------------

namespace maps {

struct Spawn {
  Vec2 pos;
  double facing = 0.0;
  bool operator==(const Spawn&) const = default;
};

struct Objective {
  Vec2 centre;
  double radius = 0.0;
  bool operator==(const Objective&) const = default;
};

// Bounds on what a map text may hold. The stored maps stay far inside them;
// they keep the work of building a map from a peer's text bounded (an
// outline's triangulation is cubic in its corners).
inline constexpr std::size_t max_text_bytes = 4u << 20;
inline constexpr std::size_t max_obstacles = 1024;
inline constexpr std::size_t max_outline_corners = 512;
inline constexpr std::size_t max_corners = 16384;
inline constexpr std::size_t max_spawns = 64;      // in each of the three lists
inline constexpr std::size_t max_objectives = 64;

}  // namespace maps

struct Map {
  std::string name;
  std::string description;
  std::string place;                                 // possibly empty
  std::string attribution;                           // possibly empty
  double half_size = 0.0;                            // m; 10 < half size <= 2000
  std::vector<Obstacle> obstacles;                   // in file order
  std::array<std::vector<maps::Spawn>, 2> team_spawns;  // team 0, team 1; neither empty
  std::vector<maps::Spawn> ffa_spawns;               // never empty
  std::vector<maps::Objective> objectives;           // in file order; the first is a wave defence's zone
  double max_vehicle_width = 0.0;                    // m; 0 when the file gives none

  // Parses and checks a map text; the first fault gives its sentence.
  static Result<Map> from_json(std::string_view text);
  // Checks a parsed map text and builds the map.
  static Result<Map> from_file(const MapFile& file);
  // from_json for a map text that came as the file `file`: a refusal is one
  // sentence naming the file.
  static Result<Map> read(std::string_view file, std::string_view text);

  // Whether the straight line from `from` to `to` is blocked by an obstacle
  // that is not water, sampled every half metre or closer, both ends
  // included. The samples are tested only against the obstacles whose boxes
  // the line meets, found through a grid over those boxes.
  static bool sight_blocked(std::span<const Obstacle> obstacles, Vec2 from, Vec2 to);

  bool operator==(const Map&) const = default;
};

TAVROSEL_JSON_DECLARE(MapFile);

}  // namespace sim
