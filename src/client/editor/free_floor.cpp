// A new ammunition rack on the hull's free floor: sized for the rounds
// wanted, placed on a 10 cm grid as near the breech as the floor, the other
// fittings and the crew allow, and proved by compiling at most 16 places.
#include <algorithm>
#include <cmath>
#include <compare>
#include <numbers>

#include "client/editor/carried.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/names.hpp"
#include "client/editor/rack_fix.hpp"
#include "sim/design/design.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/core/angles.hpp"

namespace client {

using sim::Vec2;

namespace {

constexpr double floor_ray_tolerance = 0.000001;
constexpr double crew_room = 0.35;     // m kept clear round a crew station
constexpr std::size_t most_proofs = 16;  // each proof is a whole compile

using Corners = std::array<Vec2, 4>;

// On open floor (the face holding it, or the outside, is empty) and
// enclosed: rays along both axes both ways meet the hull.
bool open_and_enclosed(const sim::Hull& hull, Vec2 p) {
  const sim::FaceId face = hull.arrangement.locate(p);
  if (face < hull.face_material.size() && hull.face_material[face].value != 0) return false;
  for (const Vec2 d : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0, -1}})
    if (!hull.arrangement.raycast(p, d, floor_ray_tolerance)) return false;
  return true;
}

double round_cm(double v) { return std::round(v * 100.0) / 100.0; }

// The grid's values from the first multiple of 0.1 at or above `lo` up to `hi`.
std::vector<double> grid_steps(double lo, double hi) {
  std::vector<double> out;
  if (!std::isfinite(lo) || !std::isfinite(hi)) return out;
  for (double v = std::ceil(lo / 0.1) * 0.1; v <= hi && out.size() < 100000; v += 0.1) out.push_back(v);
  return out;
}

// Every gun barrel of the vehicle at the angles its mount may take, one
// outline per degree of the arc (both ends included), hull frame: together
// they cover the floor the barrel passes over as the mount turns. A barrel a
// metre long moves under 2 cm from one outline to the next, far less than
// the smallest rack.
std::vector<Corners> barrel_sweep(const sim::Vehicle& v) {
  std::vector<Corners> out;
  for (const sim::CompiledGun& g : v.guns) {
    if (g.mount >= v.mounts.size()) continue;
    const sim::CompiledMount& m = v.mounts[g.mount];
    const sim::Traverse& t = m.traverse;
    const double length = g.gun.barrel_length, half = g.gun.caliber * 0.8;
    if (!(length > 0.0) || !(half > 0.0) || !std::isfinite(length) || !std::isfinite(half)) continue;
    const double from = t.full_circle ? -std::numbers::pi : t.centre - std::max(t.room_neg, 0.0);
    const double to = t.full_circle ? std::numbers::pi : t.centre + std::max(t.room_pos, 0.0);
    const double span = to - from;
    if (!std::isfinite(span)) continue;
    const auto steps = static_cast<std::size_t>(std::clamp(std::ceil(span / sim::degree), 0.0, 360.0));
    const Corners local{g.offset + Vec2{0.0, -half}.rotated(g.angle), g.offset + Vec2{length, -half}.rotated(g.angle),
                        g.offset + Vec2{length, half}.rotated(g.angle), g.offset + Vec2{0.0, half}.rotated(g.angle)};
    for (std::size_t k = 0; k <= steps; ++k) {
      const double a = steps == 0 ? from : from + span * static_cast<double>(k) / static_cast<double>(steps);
      Corners placed;
      for (std::size_t i = 0; i < 4; ++i) placed[i] = m.pivot + local[i].rotated(a);
      out.push_back(placed);
    }
  }
  return out;
}

}  // namespace

std::vector<FreeSpot> EditorState::free_spots(double length, double width, Vec2 target) const {
  const sim::Vehicle& v = compiled.vehicle;
  const sim::Hull& hull = v.hull;
  std::vector<Corners> obstacles;
  for (const sim::FuelTank& t : design.tanks) obstacles.push_back(t.outline());
  for (const sim::MedBay& b : design.medbays) obstacles.push_back(b.outline());
  for (std::size_t i = 0; i < design.racks.size(); ++i)
    if (const auto r = carried::rack_placed(design, i)) obstacles.push_back(r->outline());
  for (std::size_t i = 0; i < design.scrap_bins.size(); ++i)
    if (const auto b = carried::bin_placed(design, i)) obstacles.push_back(b->outline());
  for (const sim::Engine& e : design.engines) obstacles.push_back(e.outline());
  std::vector<Vec2> crew;
  for (std::size_t i = 0; i < design.stations.size(); ++i)
    if (const auto at = carried::station_placed(design, i)) crew.push_back(*at);
  // A rack inside a turret's turning circle stops the turret (the compiler
  // counts it as a problem), so the circles are kept clear: without this the
  // places nearest a turret's breech, all under its turret, are the only
  // ones proved and a turret gun never gets its rack.
  std::vector<std::pair<Vec2, double>> turning;
  for (const sim::CompiledMount& m : v.mounts) turning.emplace_back(m.pivot, m.radius);
  // The barrels reach beyond those circles, over the floor ahead of the
  // turret: a rack there cuts the arc the player cleared, so such a place is
  // marked and tried only after every place clear of them.
  const std::vector<Corners> barrels = barrel_sweep(v);

  double lo_x = v.outline[0].x, hi_x = v.outline[0].x, lo_y = v.outline[0].y, hi_y = v.outline[0].y;
  for (const Vec2& c : v.outline) {
    lo_x = std::min(lo_x, c.x);
    hi_x = std::max(hi_x, c.x);
    lo_y = std::min(lo_y, c.y);
    hi_y = std::max(hi_y, c.y);
  }
  const std::vector<double> xs = grid_steps(lo_x, hi_x), ys = grid_steps(lo_y, hi_y);

  std::vector<FreeSpot> found;
  for (const double x : xs)
    for (const double y : ys) {
      const Vec2 at{round_cm(x), round_cm(y)};
      if (!open_and_enclosed(hull, at)) continue;
      if (std::ranges::any_of(crew, [&](Vec2 c) { return !(sim::geom::length(c - at) > crew_room); })) continue;
      const double distance = sim::geom::length(at - target);
      for (const double angle : {0.0, sim::half_pi}) {
        const Corners outline = sim::stores::box_outline(at, angle, length, width);
        const bool corners_free =
            std::ranges::all_of(outline, [&](Vec2 c) { return open_and_enclosed(hull, c); });
        if (!corners_free) continue;
        if (std::ranges::any_of(obstacles, [&](const Corners& o) {
              return !(sim::geom::convex_separation(outline, o) >= 0.0);
            }))
          continue;
        if (std::ranges::any_of(crew, [&](Vec2 c) { return !(sim::geom::point_convex_distance(c, outline) > crew_room); }))
          continue;
        if (std::ranges::any_of(turning, [&](const std::pair<Vec2, double>& t) {
              return !(sim::geom::point_convex_distance(t.first, outline) >= t.second);
            }))
          continue;
        const bool swept = std::ranges::any_of(
            barrels, [&](const Corners& b) { return !(sim::geom::convex_separation(outline, b) > 0.0); });
        found.push_back({at, distance, angle, swept});
      }
    }
  std::ranges::stable_sort(found, [](const FreeSpot& a, const FreeSpot& b) {
    const auto by_distance = std::strong_order(a.distance, b.distance);
    if (by_distance != 0) return by_distance < 0;
    return std::strong_order(a.angle, b.angle) < 0;
  });
  return found;
}

std::optional<RackFix> EditorState::rack_on_free_floor(std::span<const std::pair<std::size_t, sim::Shell>> pairs,
                                                      Vec2 target) const {
  if (pairs.empty()) return std::nullopt;
  double length = 0.7, width = 0.6;
  const auto holds = [](double l, double w, const sim::Shell& s) {
    return sim::AmmoRack::capacity_as(l, w, s.round.stowed.length, s.diameter, false);
  };
  for (const auto& [gun, round] : pairs) {
    if (holds(length, width, round) != 0) continue;
    sim::AmmoRack empty;
    empty.length = length;
    empty.width = width;
    const auto grown = rack_fix::grown_size(design, empty, round, false);
    if (!grown) return std::nullopt;
    length = grown->first;
    width = grown->second;
  }
  sim::AmmoRack rack;
  const auto k = static_cast<std::uint32_t>(std::min<std::size_t>(pairs.size(), 4294967295u));
  for (const auto& [gun, round] : pairs) {
    rack.load.emplace_back(round.name, std::max<std::uint32_t>(1, holds(length, width, round) / k));
  }
  rack.name = names::fresh_in<sim::AmmoRack>(design.racks, "rack");
  rack.length = length;
  rack.width = width;
  // Nearest first, but every place clear of the barrels' sweep before any
  // under it: a rack under a barrel would cut the mount's arc.
  std::vector<FreeSpot> spots = free_spots(length, width, target);
  std::ranges::stable_partition(spots, [](const FreeSpot& s) { return !s.swept; });
  for (std::size_t i = 0; i < spots.size() && i < most_proofs; ++i) {
    rack.pos = spots[i].pos;
    rack.angle = spots[i].angle;
    RackFix fix{RackFix::AddRack{rack}, {id.value(), revision}};
    if (tried(fix, nullptr)) return fix;
  }
  return std::nullopt;
}

}  // namespace client
