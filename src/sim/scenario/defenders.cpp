// Defenders' places round the zone: rings of candidates, tested against the
// map and the other vehicles.

#include "sim/scenario/defenders.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "sim/ai/orders.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/vision/vision.hpp"
#include "sim/world/world.hpp"
#include "sim/core/angles.hpp"
#include "sim/maps/map.hpp"

namespace sim {

namespace {

// Finds places and headings for vehicles around a zone by generating candidate points on rings and
// testing each against the map and the other units. A starting place is the first free one in a
// fixed order of preference, spread by the unit's index. A returning unit instead gets the free
// place farthest from its nearest threat. Both prefer the rings inside the zone and go outside
// only when no inner place is free, and both give nothing when every candidate is taken.
constexpr std::size_t ring_places = 24;
constexpr double vehicle_gap = 1.5;     // m between two vehicles' reaches
constexpr double no_threat = 1000000000.0;
// Listed in order of preference, not by size: a start takes the first ring with a free place,
// while a return uses the order only to settle ties.
constexpr std::array<double, 8> inner_rings{0.45, 0.7, 0.25, 0.9, 1.0, 0.57, 0.82, 0.12};
constexpr std::array<double, 3> outer_rings{1.15, 1.35, 1.6};

// The radius of ring fraction f: inner rings keep the vehicle inside the zone.
double ring_radius(double f, double zone_radius, double reach) {
  if (f > 1.0) return f * zone_radius;
  // With a zone of 20 m and a reach of 4 m, fraction 0.9 gives 18 m, cut to 16 m. A vehicle whose
  // reach exceeds the zone radius gets 0, which ring() turns into the centre alone.
  return geom::max_num(geom::min_num(f * zone_radius, zone_radius - reach), 0.0);
}

double heading_from(Vec2 centre, Vec2 place, double otherwise) {
  // Within half a metre of the centre the outward direction means little, so the caller's angle is
  // used.
  return geom::length(place - centre) > 0.5 ? maths::atan2(place.y - centre.y, place.x - centre.x) : otherwise;
}

// The heading from the place to the nearest of the points (the first of
// equally near ones); none without points, or when the nearest lies on it.
std::optional<double> towards_nearest(Vec2 place, std::span<const Vec2> points) {
  const Vec2* nearest = nullptr;
  for (const Vec2& p : points)
    if (!nearest || geom::length(p - place) < geom::length(*nearest - place)) nearest = &p;
  if (!nearest || !(geom::length(*nearest - place) > 0.5)) return std::nullopt;
  return maths::atan2(nearest->y - place.y, nearest->x - place.x);
}

}  // namespace

double scenario::defenders::reach_of(const Vehicle& vehicle) {
  double r = 0.0;
  for (const Vec2& c : vehicle.outline) r = geom::max_num(r, geom::length(c));
  return r;
}

bool scenario::defenders::free(const World& world, Vec2 place, double reach, std::optional<std::size_t> ignored) {
  for (const double radius : {0.5 * reach, reach, reach + 0.5})
    if (!orders::spot_is_clear(world, place, radius)) return false;
  for (std::size_t j = 0; j < world.units.size(); ++j) {
    const Unit& u = world.units[j];
    // An empty `ignored` equals no index, so every uncleared unit then counts.
    if (j == ignored || u.cleared) continue;
    const double d = geom::length(scenario::body_point(u) - place);
    // Reaches of 4 m and 3 m need 8.5 m between the two points.
    if (!(d >= reach_of(u.vehicle) + reach + vehicle_gap)) return false;
  }
  return true;
}

std::vector<scenario::defenders::Candidate> scenario::defenders::ring(Vec2 centre, double radius, double start,
                                                                      double single_angle) {
  // So small a ring would put all its places on nearly the same spot.
  if (radius < 1.0) return {{centre, single_angle}};
  std::vector<Candidate> out;
  out.reserve(ring_places);
  for (std::size_t k = 0; k < ring_places; ++k) {
    const double a = (static_cast<double>(k) * two_pi) / static_cast<double>(ring_places) + start;
    out.push_back({{centre.x + radius * maths::cos(a), centre.y + radius * maths::sin(a)}, a});
  }
  return out;
}

// Empty without a scenario or in a boss battle; defender_start then faces vehicles outward from
// the centre.
std::vector<Vec2> scenario::defenders::ways_in(const World& world, const Map& map) {
  std::vector<Vec2> out;
  if (!world.scenario) return out;
  if (const WaveDefence* waves = world.scenario->rules.wave_defence()) {
    for (const Entry& e : waves->entries) out.push_back(e.pos);
  } else if (const AttackDefence* attack = world.scenario->rules.attack_defence()) {
    for (const maps::Spawn& s : map.team_spawns[attack->settings.attackers != 0 ? 1 : 0]) out.push_back(s.pos);
  }
  return out;
}

std::optional<Pose> scenario::defenders::defender_start(const World& world, const Zone& zone, std::size_t i,
                                                        std::size_t n, double reach, std::span<const Vec2> ways_in) {
  const Vec2 c = zone.pos;
  // The seed turns the layout by whole ring steps of 15 degrees: seed 50 leaves 2, so 30 degrees.
  // With n = 4, unit 1 then aims for 90 + 30 = 120 degrees. n must not be 0.
  const double phi = two_pi * static_cast<double>(world.seed % ring_places) / static_cast<double>(ring_places);
  const double theta = (static_cast<double>(i) * two_pi) / static_cast<double>(n) + phi;
  const auto apart = [&](double a) {
    // fmod keeps the sign of its first operand, so a negative difference is lifted by a full turn
    // before the shorter way round is taken: 350 degrees apart counts as 10.
    double d = std::fmod(a - theta, two_pi);
    if (d < 0.0) d += two_pi;
    return geom::min_num(d, two_pi - d);
  };
  const auto try_ring = [&](double f) -> std::optional<Pose> {
    std::vector<Candidate> cands = ring(c, ring_radius(f, zone.radius, reach), phi, phi);
    // Stable, so places exactly as far from theta keep their ring order and the choice stays
    // repeatable.
    std::stable_sort(cands.begin(), cands.end(),
                     [&](const Candidate& a, const Candidate& b) { return apart(a.angle) < apart(b.angle); });
    for (const Candidate& k : cands)
      if (free(world, k.pos, reach, std::nullopt))
        return Pose{k.pos, towards_nearest(k.pos, ways_in).value_or(heading_from(c, k.pos, k.angle))};
    return std::nullopt;
  };
  for (const double f : inner_rings)
    if (auto p = try_ring(f)) return p;
  for (const double f : outer_rings)
    if (auto p = try_ring(f)) return p;
  if (free(world, c, reach, std::nullopt)) return Pose{c, towards_nearest(c, ways_in).value_or(theta)};
  return std::nullopt;
}

std::optional<Pose> scenario::defenders::defender_return(const World& world, const Zone& zone, std::size_t u,
                                                         double reach) {
  const Vec2 c = zone.pos;
  std::vector<Vec2> threats;
  for (std::size_t j = 0; j < world.units.size(); ++j) {
    const Unit& o = world.units[j];
    if (j != u && o.team != 0 && vision::in_fight(o)) threats.push_back(scenario::body_point(o));
  }
  const auto score = [&](Vec2 p) {
    double best = no_threat;
    for (const Vec2& t : threats) best = geom::min_num(best, geom::length(t - p));
    return best;
  };
  const auto search = [&](const std::vector<Candidate>& cands) -> std::optional<Vec2> {
    std::optional<Vec2> kept;
    double kept_score = 0.0;
    for (const Candidate& k : cands) {
      // The returning unit is still in world.units, and its own body must not block a place.
      if (!free(world, k.pos, reach, u)) continue;
      const double s = score(k.pos);
      // The small margin keeps rounding noise from replacing an earlier candidate. Without threats
      // every place scores no_threat, so the first free one wins, beginning with the centre.
      if (!kept || s > kept_score + 0.000000001) {
        kept = k.pos;
        kept_score = s;
      }
    }
    return kept;
  };
  // All inner rings go into one search, so the best place is compared across them rather than
  // taken from the first ring with room.
  std::vector<Candidate> inner{{c, 0.0}};
  for (const double f : inner_rings) {
    const std::vector<Candidate> r = ring(c, ring_radius(f, zone.radius, reach), 0.0, 0.0);
    inner.insert(inner.end(), r.begin(), r.end());
  }
  std::optional<Vec2> place = search(inner);
  if (!place) {
    std::vector<Candidate> outer;
    for (const double f : outer_rings) {
      const std::vector<Candidate> r = ring(c, ring_radius(f, zone.radius, reach), 0.0, 0.0);
      outer.insert(outer.end(), r.begin(), r.end());
    }
    place = search(outer);
  }
  if (!place) return std::nullopt;
  if (threats.empty()) return Pose{*place, heading_from(c, *place, 0.0)};
  const Vec2* nearest = &threats.front();
  for (const Vec2& t : threats)
    if (geom::length(t - *place) < geom::length(*nearest - *place)) nearest = &t;
  return Pose{*place, maths::atan2(nearest->y - place->y, nearest->x - place->x)};
}

}  // namespace sim
