// Finishing a layout: reach lists of the fixed things, spare spots, the
// driver's, gunners' and loaders' spots, the home piece, then the warnings and
// the loading estimates.

#include <algorithm>

#include "sim/crew/layout.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/nav/joint.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {
using geom::length;

namespace {

// The rounds a gun of this record fires: those of the first compiled gun with
// the same record.
const std::vector<Shell>& ammunition_for(const Vehicle& v, std::size_t g) {
  for (const CompiledGun& c : v.guns)
    if (c.gun == v.guns[g].gun) return c.rounds;
  return v.guns[g].rounds;
}

}  // namespace

// Runs once hull, floors and stations are in place, since everything here is derived from them.
// The order inside counts too: reach lists and spots come first, then the home piece, and only
// then check, which can read all of them.
void CrewLayout::finish(const Vehicle& v) {
  const std::vector<Thing> things = crew::fixed_things(v);
  // True for a breech whose gun sits on a mount with a crewed floor, and for a rack posed on such
  // a mount. An index outside its list gives false instead of reading past the end.
  auto rides_crewed = [&](const Thing& t) {
    if (const auto* b = std::get_if<Thing::Breech>(&t.value))
      return b->index < v.guns.size() && crewed_floor(v.guns[b->index].mount) != nullptr;
    if (const auto* r = std::get_if<Thing::Rack>(&t.value))
      return r->index < v.racks.size() && v.racks[r->index].mount_pose &&
             crewed_floor(v.racks[r->index].mount_pose->first) != nullptr;
    return false;
  };

  // Rooms, only on a floor with doors; a thing without a shape has no entry.
  if (!hull.door.empty()) {
    std::vector<std::pair<Thing, std::vector<std::uint32_t>>> list;
    // Emptied here and filled only after the loop, so that rooms_reaching, a method of this same
    // object, never meets a half-built list.
    rooms.clear();
    for (const Thing& t : things) {
      if (rides_crewed(t))
        list.emplace_back(t, std::vector<std::uint32_t>{});
      else if (crew::shape(v, t))
        list.emplace_back(t, rooms_reaching(v, t));
    }
    rooms = std::move(list);
  }
  reach.clear();
  for (const Thing& t : things) {
    // Three outcomes, as for the rooms: a thing riding a crewed turret floor gets an entry with no
    // hull pieces, a thing with a shape gets the pieces reaching it, and a thing without a shape
    // gets no entry.
    if (rides_crewed(t))
      reach.emplace_back(t, std::vector<std::uint32_t>{});
    else if (auto s = crew::shape(v, t))
      reach.emplace_back(t, crew::components_reaching(hull, *s));
  }
  reach_cells = std::make_shared<const nav::ReachCells>(nav::ReachCells::of(floors, v, hull));

  const std::optional<std::uint32_t> h = home_component();
  const Vec2 c0 = floor_centre(h);
  std::vector<Vec2> taken;
  for (const LayoutStation& s : stations) taken.push_back(s.pos);
  spare_spots.clear();
  // Each spot first tries to keep its distance from the stations and the earlier spots. When that
  // fails, the second pick ignores them, so on a cramped floor spots may coincide. If even that
  // finds nothing, the list stays short.
  for (int i = 0; i < 8; ++i) {
    auto spot = pick_spaced(h, taken, true, nullptr, Score::Target, c0);
    if (!spot) spot = pick_spaced(h, {}, false, nullptr, Score::Target, c0);
    if (!spot) break;
    spare_spots.push_back(*spot);
    taken.push_back(*spot);
  }
  if (spare_spots.empty()) spare_spots.push_back(v.full_mass.centre);

  driver_spot.reset();
  for (const LayoutStation& s : stations)
    if (std::holds_alternative<CrewRole::Driver>(s.role.value)) {
      driver_spot = s.pos;
      break;
    }
  // Without a driver's station a spot is picked only for a vehicle that has tracks or wheels;
  // otherwise driver_spot stays empty.
  if (!driver_spot && (!v.tracks.empty() || !v.wheels.empty()))
    driver_spot = pick_spaced(h, {}, false, nullptr, Score::Front, {});

  gunner_goals.assign(v.mounts.size(), std::nullopt);
  gunner_spots.assign(v.mounts.size(), std::nullopt);
  for (std::size_t m = 0; m < v.mounts.size(); ++m) {
    const LayoutStation* gunner = nullptr;
    for (const LayoutStation& s : stations)
      if (const auto* g = std::get_if<CrewRole::Gunner>(&s.role.value); g && g->mount == m) {
        gunner = &s;
        break;
      }
    if (gunner) {
      // The goal of a turret gunner is held in the frame of the turret floor, so it stays right as
      // the turret turns, while gunner_spots takes the vehicle-frame place with turrets at rest.
      gunner_goals[m] = gunner->turret ? crew::Goal{Aboard{*gunner->turret, gunner->local}}
                                       : crew::Goal{crew::Goal::Point{gunner->pos}};
      gunner_spots[m] = gunner->pos;
    } else if (auto shape = crew::shape(v, Thing{Thing::Mount{m}})) {
      if (auto r = pick_spaced(h, {}, false, &*shape, Score::ShapeDistance, {})) {
        gunner_goals[m] = crew::Goal{crew::Goal::Point{*r}};
        gunner_spots[m] = *r;
      }
    }
  }

  breech_floors.assign(v.guns.size(), std::nullopt);
  loader_spots.assign(v.guns.size(), std::nullopt);
  for (std::size_t g = 0; g < v.guns.size(); ++g) {
    const LayoutStation* loader = nullptr;
    for (const LayoutStation& s : stations)
      if (std::holds_alternative<CrewRole::Loader>(s.role.value) && s.gun == g) {
        loader = &s;
        break;
      }
    const std::size_t k = v.guns[g].mount;
    // A gun on a crewed turret floor is served from that floor alone: each way out of this block
    // goes on to the next gun, so when no cell there will do, both entries stay empty and no hull
    // cell is tried.
    if (const TurretFloor* floor = crewed_floor(k)) {
      auto corners = TurretFloor::breech_shape(v.guns, g);
      if (!corners) continue;
      const Shape breech{Shape::Polygon{0.0, std::vector<Vec2>(corners->begin(), corners->end())}};
      std::optional<Vec2> at;
      // The loader's own seat wins if it is on this very turret and within reach of the breech;
      // otherwise the floor is searched for a cell.
      if (loader && loader->turret == k && breech.distance(loader->local) <= crew::REACH) {
        at = loader->local;
      } else {
        const NavGrid& grid = floor->grid;
        std::optional<std::size_t> best;
        double best_d = 0.0;
        for (std::size_t c = 0; c < grid.size(); ++c) {
          // The hazard list may be shorter than the grid; a cell beyond its end counts as free of
          // hazard.
          if (!grid.is_floor(c) || (c < grid.hazard.size() && grid.hazard[c])) continue;
          const double d = breech.distance(grid.centre(c));
          // Written as a negation so that a NaN distance is rejected as well.
          if (!(d <= crew::REACH)) continue;
          if (best) {
            // Tier 0 beats any other tier whatever the distance: a tier 0 cell at 0.5 m replaces a
            // tier 1 cell at 0.1 m. Within the same group the nearer cell wins, and a gain of 1e-9
            // or less keeps the earlier cell, so rounding noise does not decide.
            const bool open0 = grid.tier[c] == 0, best0 = grid.tier[*best] == 0;
            if (open0 != best0) {
              if (!open0) continue;
            } else if (!(d < best_d - 1e-9)) {
              continue;
            }
          }
          best = c;
          best_d = d;
        }
        if (best) at = grid.centre(*best);
      }
      if (at) {
        breech_floors[g] = crew::Goal{Aboard{k, *at}};
        // From the turret frame to the vehicle frame at rest: with a rest angle of 0 and the pivot
        // at (2, 3), a local (1, 0) becomes (3, 3).
        loader_spots[g] = at->rotated(v.mounts[k].traverse.centre) + v.mounts[k].pivot;
      }
      continue;
    }
    auto shape = crew::shape(v, Thing{Thing::Breech{g}});
    if (!shape) continue;
    std::optional<Vec2> spot;
    if (loader && shape->distance(loader->pos) <= crew::REACH)
      spot = loader->pos;
    else
      spot = pick_spaced(h, {}, false, &*shape, Score::ShapeDistance, {});
    // A loader out of reach with no better cell to go to still gets his own seat as the spot; with
    // no loader either, both entries stay empty.
    if (!spot && loader) spot = loader->pos;
    if (spot) {
      breech_floors[g] = crew::Goal{crew::Goal::Point{*spot}};
      loader_spots[g] = *spot;
    }
  }

  std::vector<std::size_t> counts(hull.piece_count, 0);
  for (const LayoutStation& s : stations) {
    if (s.turret) continue;
    // A station more than 0.15 m from any floor cell has no vote in the choice of the home piece.
    std::size_t c = hull.nearest_floor(s.pos, 0.15);
    if (c != nav::NO_CELL && hull.piece[c] < counts.size()) ++counts[hull.piece[c]];
  }
  home.reset();
  // The strict comparison gives a tie to the lower piece: counts of 2, 3 and 3 choose piece 1.
  for (std::size_t p = 0; p < counts.size(); ++p)
    if (counts[p] > 0 && (!home || counts[p] > counts[*home])) home = static_cast<std::uint32_t>(p);
  if (!home) home = h;

  warnings.clear();
  check(v);

  estimates.assign(v.guns.size(), std::nullopt);
  for (std::size_t g = 0; g < v.guns.size(); ++g) {
    if (std::holds_alternative<Feed::Autoloader>(v.guns[g].gun.feed.value)) continue;
    const std::vector<Shell>& rounds = ammunition_for(v, g);
    const Shell* round = nullptr;
    if (v.racks.empty()) {
      if (!rounds.empty()) round = &rounds[0];
    } else {
      // The order of the gun's own list decides, not that of the racks: for a list of A then B
      // with racks holding only B, the estimate is for B. An entry with a count of zero does not
      // hold its round, and if no round is held the gun has no estimate.
      for (const Shell& r : rounds) {
        bool held = std::any_of(v.racks.begin(), v.racks.end(), [&](const CompiledRack& rack) {
          return std::any_of(rack.rounds.begin(), rack.rounds.end(),
                             [&](const RackRound& e) { return e.second != 0 && e.first.name == r.name; });
        });
        if (held) {
          round = &r;
          break;
        }
      }
    }
    if (round) estimates[g] = estimate_for(v, g, *round);
  }
}

}  // namespace sim
