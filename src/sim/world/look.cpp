// Fog of war in the battle: which units each team sees now, refreshed team by
// team in turn, and where it last saw the ones that slipped out of sight.
//
// A unit is seen from one of the team's eyes (the body centres of its units
// still in the fight) when it is within hearing, when it fired lately and is
// within the reveal range, or when a clear line runs to one of three points
// on it within the view range. The lines of sight are the costly part: they
// are drawn only for units within the view range (plus the 5 m a hull's ends
// may reach beyond its centre) and against the obstacle grid.

#include <algorithm>
#include <array>
#include <limits>

#include "sim/obstacles/obstacle_index.hpp"
#include "sim/world/world.hpp"

namespace sim {

namespace {

// The points on a unit a line of sight may reach: its body centre, and 0.3 m
// inside either end of its hull on the line through its vehicle's centre.
std::array<Vec2, 3> sample_points(const Unit& u, Vec2 centre) {
  const Vehicle& v = u.vehicle;
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  for (const Vec2& c : v.outline) {
    if (!std::isfinite(c.x)) continue;
    lo = geom::min_num(lo, c.x);
    hi = geom::max_num(hi, c.x);
  }
  const Vec2 middle = v.full_mass.centre;
  if (!(lo <= hi)) return {centre, u.pose.to_world(middle), u.pose.to_world(middle)};
  return {centre, u.pose.to_world({hi - 0.3, middle.y}), u.pose.to_world({lo + 0.3, middle.y})};
}

}  // namespace

void World::enable_fog(const FogSettings& settings) {
  vision = Vision{settings, {}};
  look(true);
}

void World::look(bool forced) {
  if (!vision) return;
  Vision v = std::move(*vision);
  vision.reset();

  for (const Unit& u : units) {
    const auto at = std::lower_bound(v.teams.begin(), v.teams.end(), u.team,
                                     [](const TeamVision& t, std::uint8_t team) { return t.team < team; });
    if (at == v.teams.end() || at->team != u.team) v.teams.insert(at, TeamVision{u.team, {}, {}});
  }
  std::vector<std::size_t> due;
  for (std::size_t i = 0; i < v.teams.size(); ++i)
    if (forced || (tick + i) % 4 == 0) due.push_back(i);
  if (due.empty()) {
    vision = std::move(v);
    return;
  }

  const std::size_t n = units.size();
  const double now = time;
  const FogSettings& fog = v.settings;

  // The latest firing time of every unit: shells still flying and shots recorded.
  std::vector<double> last_shot(n, -std::numeric_limits<double>::infinity());
  for (const Flying& f : flying)
    if (f.shooter < n) last_shot[f.shooter] = geom::max_num(last_shot[f.shooter], f.fired_at);
  for (const Shot& s : shots)
    if (s.shooter < n) last_shot[s.shooter] = geom::max_num(last_shot[s.shooter], s.time);

  // Per unit: knocked out, in play (not knocked out nor stuck for good), and
  // its body centre (of every unit not knocked out: the eyes and the seen).
  std::vector<std::uint8_t> out(n), in_play(n);
  std::vector<Vec2> centres(n);
  for (std::size_t j = 0; j < n; ++j) {
    const Unit& u = units[j];
    out[j] = u.is_knocked_out();
    in_play[j] = !out[j] && !u.stuck_for_good();
    if (!out[j]) centres[j] = u.com();
  }
  std::vector<std::optional<std::array<Vec2, 3>>> samples(n);
  std::optional<ObstacleIndex> scratch;
  const ObstacleIndex* index = obstacles.empty() ? nullptr : &world::index_for(*this, scratch);
  const auto clear = [&](Vec2 a, Vec2 b) { return !index || !broadphase::blocks_sight(*index, a, b); };

  std::vector<Vec2> eyes;
  struct Eye {
    double distance;
    Vec2 at;
  };
  std::vector<Eye> near;  // the eyes a line of sight may reach a unit from
  std::vector<std::uint32_t> seen;
  for (const std::size_t ti : due) {
    TeamVision& team = v.teams[ti];
    eyes.clear();
    for (std::size_t j = 0; j < n; ++j)
      if (units[j].team == team.team && !out[j]) eyes.push_back(centres[j]);

    // A unit is seen when any eye sees it, so the eyes are asked in the
    // order that finds one soonest: first whether any hears it or saw it
    // fire, then lines of sight from the nearest eye out.
    seen.clear();
    for (std::size_t j = 0; j < n && !eyes.empty(); ++j) {
      if (units[j].team == team.team || !in_play[j]) continue;
      const Vec2 c = centres[j];
      const bool revealed = now - last_shot[j] <= fog.reveal_time;
      bool passes = false;
      near.clear();
      for (const Vec2& e : eyes) {
        const double d = geom::length(c - e);
        if (d <= fog.hearing || (revealed && d <= fog.reveal_range)) {
          passes = true;
          break;
        }
        if (d <= fog.view_range + 5.0) near.push_back({d, e});
      }
      if (!passes && !near.empty()) {
        std::sort(near.begin(), near.end(), [](const Eye& a, const Eye& b) { return a.distance < b.distance; });
        if (!samples[j]) samples[j] = sample_points(units[j], c);
        for (std::size_t k = 0; k < near.size() && !passes; ++k)
          for (const Vec2& p : *samples[j])
            if (geom::length(p - near[k].at) <= fog.view_range && clear(near[k].at, p)) {
              passes = true;
              break;
            }
      }
      if (passes) seen.push_back(static_cast<std::uint32_t>(j));
    }

    // The units that slipped out of sight are remembered where they are now.
    const auto lost_from_play = [&](std::uint32_t j) { return j >= n || units[j].team == team.team || !in_play[j]; };
    for (const std::uint32_t j : team.seen) {
      if (std::binary_search(seen.begin(), seen.end(), j) || lost_from_play(j)) continue;
      const Sighting sighting{j, units[j].pose, now};
      const auto at = std::lower_bound(team.last_seen.begin(), team.last_seen.end(), j,
                                       [](const Sighting& s, std::uint32_t u) { return s.unit < u; });
      if (at != team.last_seen.end() && at->unit == j) *at = sighting;
      else team.last_seen.insert(at, sighting);
    }
    std::erase_if(team.last_seen, [&](const Sighting& s) {
      return std::binary_search(seen.begin(), seen.end(), s.unit) || !(now - s.time <= fog.memory) ||
             lost_from_play(s.unit);
    });
    team.seen.assign(seen.begin(), seen.end());
  }
  vision = std::move(v);
}

}  // namespace sim
