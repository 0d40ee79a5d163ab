#pragma once
// The computer gunners' quick model of a shot: the stretches of armour and
// parts one straight ray crosses through a target vehicle, with what it
// takes to get through each, and the two chances (a clear margin, and
// nearly getting through) that a round reaches what it aims at. Much
// simpler than the shot simulator, which it never calls; the aim choices
// and spread profiles run it hundreds of times a decision.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "sim/geom/geom.hpp"
#include "sim/vehicle/part.hpp"

namespace sim {

struct Shell;
struct Target;
struct Unit;

namespace aim {

// One solid stretch of one target shape crossed by a ray.
struct Crossing {
  std::optional<std::size_t> mount;  // for a gun of the vehicle: the mount it sits on
  Part part;
  double entry = 0.0;            // m along the ray where the stretch begins
  double exit = 0.0;             // m along the ray where it ends (the ray's length when it ends inside)
  double obliquity = 0.0;        // rad between the ray and the normal of the face entered
  double thickness = 0.0;        // m of solid from the entry point along the inward normal
  double capacity = 0.0;         // m of this material the round defeats head-on
  double blast = 0.0;            // m of this material the round's explosive defeats
  double ricochet_factor = 0.0;  // of the material entered
  double holed = 0.0;            // 0 to 1: how much of the plate earlier wounds opened near the entry

  bool operator==(const Crossing&) const = default;
};

// Hull, mount armour and doors; every other part lies inside.
bool is_armour(const Part& part);

// What a ray has to reach to count.
struct PassGoal {
  struct Any {  // get through the armour to whatever lies inside
    bool operator==(const Any&) const = default;
  };
  struct Reach {  // reach that part
    Part part;
    bool operator==(const Reach&) const = default;
  };
  struct Mount {  // through that mount's armour, or onto any gun of the mount
    Part part;
    bool operator==(const Mount&) const = default;
  };
  std::variant<Any, Reach, Mount> value;

  bool operator==(const PassGoal&) const = default;
};

// The armour (m of a material of that specific energy, J/m³) the round
// defeats head-on at that range: a shaped charge its jet's reach, any other
// round its kinetic energy over its frontal area, falling off with range.
// Infinite for a material of no hardness.
double capacity(const Shell& round, double specific_energy, double range);

// The specific energy of plain steel, the reference of the gunners' armour sums.
double steel_hardness();

// The high-explosive rounds: explosive or cluster warheads on impact or
// proximity fuses.
bool high_explosive(const Shell& round);

// Which plates crossings measures through: every one, or only those whose
// thickness passage of the same round reads, with gear (a plate entered past
// its ricochet limit, every plate against an explosive round) or without
// (none); a plate near an earlier wound is measured always. The others keep
// a thickness of 0 and the same other values, so passage gives the same.
enum class Measure { Every, ForGear, ForPlain };

// The stretches, by entry, that the ray (origin, unit direction, length)
// crosses through the unit's posed targets (one per entry of its vehicle's
// part list), for that round at that range with a spread of sigma metres.
std::vector<Crossing> crossings(const Unit& unit, std::span<const Target> targets, Vec2 origin, Vec2 dir,
                                double length, const Shell& round, double range, double sigma,
                                Measure measure = Measure::Every);

// (firm, soft), each 0 to 1: the chance the round gets through to the goal
// with a clear margin, and with partial credit for nearly getting through.
// Without gear the first plate alone decides.
std::pair<double, double> passage(std::span<const Crossing> crossings, const PassGoal& goal, const Shell& round,
                                  bool gear);

// passage(crossings(…, gear ? ForGear : ForPlain), goal, round, gear), each
// part's walk along the ray taken only as far as the passage reads: a
// stretch is read once no walk still going can make one that begins before
// it, in the order crossings() gives.
std::pair<double, double> passage_along(const Unit& unit, std::span<const Target> targets, Vec2 origin, Vec2 dir,
                                        double length, const Shell& round, double range, double sigma,
                                        const PassGoal& goal, bool gear);

// Bit i set when mount i (below 32) has a whole gun and is laid within
// 0.12 rad of the point.
std::uint32_t threat_mask(const Unit& unit, Vec2 point);

}  // namespace aim

}  // namespace sim
