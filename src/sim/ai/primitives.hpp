#pragma once
// The small operations the computer driver thinks and drives with: whether a
// unit can move at all, heading for a point along a route, turning towards a
// heading on the spot or by shuffling, a clear view to a point, the driver's
// deterministic noise, the nearest friend in the way, and whether a mount
// bears on a point after the hull has turned. Angles are radians, lengths
// metres, times seconds of world time.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/geom/geom.hpp"
#include "sim/geom/obstacle.hpp"
#include "sim/unit/tracks.hpp"

namespace sim {

struct AiState;
struct Controls;
struct Unit;
struct Vehicle;
struct World;

namespace ai {

// Runs on tracks or on wheels steered side against side; a vehicle that
// cannot (a steered design) drives arcs and must shuffle to turn standing.
bool turns_on_spot(const Vehicle& vehicle);
// How far the vehicle's centre keeps from obstacles: its half width from the
// empty centre of mass, plus 1 m, plus 0.5 m for a steered design.
double clearance(const Vehicle& vehicle);
// The engines' power as damage and wounds leave it, W.
double working_engine_power(const Unit& unit);
// Running gear, speed, fuel, engine power and fit tracks and wheels; a unit
// whose wheels could be mended reports that it cannot, so it stands for it.
bool can_move(const Unit& unit);

// m: a unit this near its target point has arrived; `head_for` stops it there.
inline constexpr double arrived_within = 6.0;

// Plans or keeps the route of unit i (whose AI state is `state`) towards
// the target point through the world's route cache: `moving`, `path`,
// `path_goal`, `replan_at`.
void head_for(World& world, std::size_t i, AiState& state, Vec2 target);
// The same, given what the search for a route from where the unit stands to
// the target found this step (the way points of `NavGraph::route`, or none):
// where `head_for` would plan, it takes that route instead of searching again.
void head_for(World& world, std::size_t i, AiState& state, Vec2 target, std::optional<std::vector<Vec2>> searched);

// The steer that turns a hull of that heading and turn rate towards the
// wanted heading; 0 once nearly there and nearly still.
double steer_towards(double heading, double turn_rate, double wanted);
// A vehicle that cannot turn on the spot turns towards the wanted heading by
// driving alternately forward and back at full lock, 2.5 s each way.
void shuffle_towards(const Unit& unit, AiState& state, double time, double wanted, Controls& controls);

// Neither line from the unit's centre of mass, moved sideways by its
// clearance less 1 m either way, to the point is blocked by an obstacle.
bool clear_view(const World& world, const Unit& unit, Vec2 point);

// A bell-shaped number in (-3, 3) with mean 0: the sum of three uniform
// draws keyed by the seed, the unit's index and the draw's number.
double noise(std::uint64_t seed, std::uint64_t index, std::uint64_t draw);

// The signed lateral offset (along `side`, from `lateral_origin`) of the
// nearest friend ahead of `origin` along `forward` within 6 m of the line.
std::optional<double> nearest_friend_ahead(std::span<const Unit> units, std::size_t own_index, const Unit& own,
                                           Vec2 origin, Vec2 forward, Vec2 lateral_origin, Vec2 side);
// Whether one of the mounts could bear on the point once the hull turned to
// the planned heading, keeping a margin inside its arc.
bool can_bear_after_turn(const Unit& unit, std::span<const std::size_t> mounts, Vec2 point, double planned_heading,
                         double margin);

// The unit's outline box grown by the margin on every side, placed and
// turned by its pose: what a standing vehicle, a friend in a line of fire or
// a wreck in the way occupies.
ConvexPiece outline_rect(const Unit& unit, double margin);
// The box of that rectangle's corners (its min and max), to the bit, worked
// out without building it: the rectangle's own tests begin with this box.
Aabb outline_rect_box(const Unit& unit, double margin);

// Clamped to [lo, hi]; a NaN becomes lo, so that no control is left without
// a number.
double clamp(double v, double lo, double hi);
// +1, -1 or 0; 0 for a NaN.
double sign(double v);

}  // namespace ai

}  // namespace sim
