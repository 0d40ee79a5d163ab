#pragma once
// Where a defender of team 0 is put into a battle with a zone: at the start
// spread round the zone on rings, facing the nearest way the attackers come
// in by (outwards when none is known); when it comes back, at
// the free place in or near the zone farthest from the enemy, facing the
// nearest enemy. Nothing is placed where it would overlap an obstacle or
// another vehicle: the operations give no pose instead, and the caller
// places the vehicle by its own rules. Deterministic: only the world's seed
// and state vary.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "sim/geom/geom.hpp"

namespace sim {

struct Map;
struct Vehicle;
struct World;
struct Zone;

namespace scenario::defenders {

// A candidate place with the angle it stands at on its ring.
struct Candidate {
  Vec2 pos;
  double angle = 0.0;
  bool operator==(const Candidate&) const = default;
};

// How far the vehicle reaches from its origin: the farthest corner of its
// outline box (0 when all are at the origin).
double reach_of(const Vehicle& vehicle);

// Whether a vehicle of that reach fits at the place: clear of obstacles by
// half its reach, its reach and half a metre more, and 1.5 m clear of every
// other vehicle not cleared from the field (the ignored unit aside).
bool free(const World& world, Vec2 place, double reach, std::optional<std::size_t> ignored);

// The 24 places of a ring of that radius round the centre from the angle
// `start`, a step of 1/24 turn apart; the centre alone (at `single_angle`)
// for a radius below 1 m.
std::vector<Candidate> ring(Vec2 centre, double radius, double start, double single_angle);

// Where the attackers come in by: a wave defence's entry points, or in an
// attack on the zone the attacking side's spawns of the map; none in any
// other battle.
std::vector<Vec2> ways_in(const World& world, const Map& map);

// Defender i of n at the start of the battle: its share of the circle,
// turned by the seed, on the first ring with room, facing the nearest of
// the ways in (the first of equally near ones), or outwards from the zone's
// centre when there are none.
std::optional<Pose> defender_start(const World& world, const Zone& zone, std::size_t i, std::size_t n, double reach,
                                   std::span<const Vec2> ways_in);

// Unit u coming back: the free place farthest from the nearest enemy in
// play, facing it.
std::optional<Pose> defender_return(const World& world, const Zone& zone, std::size_t u, double reach);

}  // namespace scenario::defenders

}  // namespace sim
