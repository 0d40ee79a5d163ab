// Seating the crew: the design's own stations checked against the floors, or
// one automatic station per needed role; the spot pickers; the station order;
// and the design operations that take over or move stations.

#include <algorithm>
#include <cmath>

#include "sim/crew/layout.hpp"
#include "sim/design/design.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {
using geom::length;

namespace {

bool has_main_gun(const Vehicle& v, std::size_t m) {
  for (std::size_t g : v.mounts[m].guns)
    if (g < v.guns.size() && v.guns[g].main) return true;
  return false;
}

// The gunner's (side +1) or loader's (side -1) place 0.3 m behind the breech
// and 0.2 m to its side; none without a breech outline.
std::optional<Vec2> behind_breech(const Vehicle& v, std::size_t g, double side) {
  auto o = crew::breech_outline(v, g);
  if (!o) return std::nullopt;
  const auto& p = *o;
  // r is the middle of one end of the outline and f of the other, so u points from f towards r.
  // With r (0, 0) and f (1, 0), u is (-1, 0): the gunner gets (-0.3, -0.2), the loader (-0.3,
  // 0.2). Coinciding ends leave u zero, and both get r.
  Vec2 r = (p[0] + p[3]) * 0.5, f = (p[1] + p[2]) * 0.5;
  Vec2 d = r - f;
  double len = length(d);
  Vec2 u = len < 1e-12 ? Vec2{} : d * (1.0 / len);
  Vec2 base = r + u * 0.3;
  return base + Vec2{-u.y, u.x} * (0.2 * side);
}

std::optional<Vec2> breech_centre(const Vehicle& v, std::size_t g) {
  auto o = crew::breech_outline(v, g);
  if (!o) return std::nullopt;
  return ((*o)[0] + (*o)[2]) * 0.5;
}

// Lower goes first: gunner with a main gun 0, driver 1, main gun's loader 2, other gunners 3,
// other loaders 4, commander 5, the rest 6. A loader is judged by the station's vehicle-wide gun
// index, so without one it ranks 4.
int rank(const Vehicle& v, const LayoutStation& s) {
  return std::visit(
      [&](const auto& r) -> int {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, CrewRole::Gunner>)
          return r.mount < v.mounts.size() && has_main_gun(v, r.mount) ? 0 : 3;
        else if constexpr (std::is_same_v<R, CrewRole::Driver>)
          return 1;
        else if constexpr (std::is_same_v<R, CrewRole::Loader>)
          return s.gun && *s.gun < v.guns.size() && v.guns[*s.gun].main ? 2 : 4;
        else if constexpr (std::is_same_v<R, CrewRole::Commander>)
          return 5;
        else
          return 6;
      },
      s.role.value);
}

}  // namespace

// Scans the hull grid once and keeps the best allowed cell; lower scores win. A cell in home_piece
// beats one outside it, then tier 0 beats other tiers, and only then does the score count. Home is
// a preference: if no cell there passes the filters, one elsewhere is returned.
std::optional<Vec2> CrewLayout::pick_spaced(std::optional<std::uint32_t> home_piece, std::span<const Vec2> taken,
                                            bool spaced, const Shape* shape, Score score, Vec2 target) const {
  // The cells within 0.4 m of a taken spot, marked from each spot's own
  // neighbourhood (the same test, cell by cell) rather than every cell
  // measured against every spot.
  std::vector<char> near_taken;
  if (spaced && !taken.empty() && hull.size() > 0 && hull.cell > 0.0 && std::isfinite(hull.cell) &&
      std::isfinite(hull.origin.x) && std::isfinite(hull.origin.y)) {
    near_taken.assign(hull.size(), 0);
    const double cell = hull.cell;
    for (const Vec2 t : taken) {
      if (!(std::isfinite(t.x) && std::isfinite(t.y))) continue;
      // Columns and rows one cell wider than the circle on each side.
      const auto span = [&](double at, double origin, std::size_t count) {
        // Clamped before the casts, since converting a negative or huge double to size_t is
        // undefined. With 0.25 m cells from origin 0 and a spot at 1.0, lo is 2 - 1 = 1 and hi is
        // 6 + 1 = 7, so cells 1 to 7 are visited; a circle wholly off the grid gives an empty
        // range.
        const double lo = std::floor((at - 0.4 - origin) / cell) - 1.0;
        const double hi = std::ceil((at + 0.4 - origin) / cell) + 1.0;
        const double last = static_cast<double>(count) - 1.0;
        return std::pair{static_cast<std::size_t>(std::clamp(lo, 0.0, last)),
                         static_cast<std::size_t>(std::clamp(hi, 0.0, last)) + (hi < 0.0 || lo > last ? 0 : 1)};
      };
      const auto [c0, c1] = span(t.x, hull.origin.x, hull.cols);
      const auto [r0, r1] = span(t.y, hull.origin.y, hull.rows);
      for (std::size_t r = r0; r < r1; ++r)
        for (std::size_t col = c0; col < c1; ++col) {
          const std::size_t c = r * hull.cols + col;
          if (length(t - hull.centre(c)) < 0.4) near_taken[c] = 1;
        }
    }
  }
  std::optional<std::size_t> best;
  double best_score = 0.0;
  for (std::size_t c = 0; c < hull.size(); ++c) {
    if (!hull.is_floor(c)) continue;
    if (c < hull.hazard.size() && hull.hazard[c]) continue;
    const Vec2 p = hull.centre(c);
    if (!near_taken.empty() && near_taken[c]) continue;
    if (spaced && near_taken.empty() &&
        std::any_of(taken.begin(), taken.end(), [&](Vec2 t) { return length(t - p) < 0.4; }))
      continue;
    double dist_to_shape = 0.0;
    if (shape) {
      dist_to_shape = shape->distance(p);
      // Negated so that a NaN distance is refused too.
      if (!(dist_to_shape <= crew::REACH)) continue;
    }
    double s = 0.0;
    switch (score) {
      case Score::Target: s = length(p - target); break;
      // A metre off the centreline costs as much as 0.3 m further back: (2, 0) scores -2 and beats
      // (2.2, 1) at -1.9.
      case Score::Front: s = -p.x + 0.3 * std::fabs(p.y); break;
      case Score::ShapeDistance: s = dist_to_shape; break;
    }
    if (best) {
      if (home_piece) {
        bool mine = hull.piece[c] == *home_piece, theirs = hull.piece[*best] == *home_piece;
        if (mine != theirs) {
          if (mine) best = c, best_score = s;
          continue;
        }
      }
      const bool open0 = c < hull.tier.size() && hull.tier[c] == 0;
      const bool best0 = *best < hull.tier.size() && hull.tier[*best] == 0;
      if (open0 != best0) {
        if (open0) best = c, best_score = s;
        continue;
      }
      // Near-equal scores keep the cell found first, so rounding noise does not decide.
      if (!(s < best_score - 1e-9)) continue;
    }
    best = c;
    best_score = s;
  }
  if (!best) return std::nullopt;
  return hull.centre(*best);
}

// Reads hull, floors and open, so they must be filled first; appends to stations and then builds
// order. A design with stations of its own keeps them all and gains spares up to the crew count.
void CrewLayout::place_stations(const Vehicle& v) {
  const std::optional<std::uint32_t> h = home_component();
  const Vec2 com = v.full_mass.centre;
  if (!v.stations.empty()) {
    for (const auto& [d, s] : v.stations) {
      LayoutStation out;
      out.design = static_cast<std::uint32_t>(d);
      // The role holds a position in the mount's gun list, out.gun the vehicle-wide index: with
      // guns {2, 5} on the mount, gun 1 becomes 5. An index out of range leaves out.gun unset.
      if (const auto* l = std::get_if<CrewRole::Loader>(&s.role.value))
        if (l->mount < v.mounts.size() && l->gun < v.mounts[l->mount].guns.size())
          out.gun = static_cast<std::uint32_t>(v.mounts[l->mount].guns[l->gun]);
      out.role = s.role;
      out.pos = s.pos;
      const TurretFloor* floor = s.mount ? crewed_floor(*s.mount) : nullptr;
      if (floor && *s.mount < v.mounts.size()) {
        const CompiledMount& m = v.mounts[*s.mount];
        out.local = (s.pos - m.pivot).rotated(-m.traverse.centre);
        // Within 0.15 m of the turret floor the exact spot is kept. Farther off, up to 2 m, only
        // local snaps to the nearest floor cell; pos stays and on_floor is not set.
        if (floor->grid.nearest_floor(out.local, 0.15) != nav::NO_CELL) {
          out.on_floor = true;
        } else if (std::size_t c = floor->grid.nearest_floor(out.local, 2.0); c != nav::NO_CELL) {
          out.local = floor->grid.centre(c);
        }
        out.turret = *s.mount;
      } else {
        // A turret station whose turret has no crewed floor counts as a hull
        // station off the floor.
        out.on_floor = !s.mount && hull.nearest_floor(s.pos, 0.15) != nav::NO_CELL;
        // A spot under a turning turret moves to an unswept, hazard-free floor cell of tier 0 or 1
        // within 3 m. Tier goes before distance, so tier 0 at 2.5 m beats tier 1 at 0.2 m. With no
        // such cell the station stays put.
        if (swept_by_turret(v, s.pos)) {
          std::optional<std::size_t> best;
          double best_d = 0.0;
          for (std::size_t c = 0; c < hull.size(); ++c) {
            if (!hull.is_floor(c) || (c < hull.hazard.size() && hull.hazard[c]) || hull.tier[c] > 1) continue;
            const Vec2 p = hull.centre(c);
            const double d = length(p - s.pos);
            if (!(d <= 3.0) || swept_by_turret(v, p)) continue;
            if (best) {
              const bool open0 = hull.tier[c] == 0, best0 = hull.tier[*best] == 0;
              if (open0 != best0) {
                if (!open0) continue;
              } else if (!(d < best_d)) {
                continue;
              }
            }
            best = c;
            best_d = d;
          }
          if (best) {
            out.pos = hull.centre(*best);
            out.on_floor = true;
          }
        }
      }
      stations.push_back(std::move(out));
    }
    const std::size_t n = stations.size();
    const Vec2 target = floor_centre(h);
    // Crew 5 with 3 stations adds 2 spares; the comparison keeps the unsigned subtraction from
    // wrapping. The taken spots are gathered anew each round so that a spare also avoids the one
    // before it, until no spaced cell is left and crowding is allowed.
    for (std::size_t extra = v.crew > n ? v.crew - n : 0; extra > 0; --extra) {
      std::vector<Vec2> taken;
      for (const LayoutStation& s : stations) taken.push_back(s.pos);
      auto spot = pick_spaced(h, taken, true, nullptr, Score::Target, target);
      if (!spot) spot = pick_spaced(h, {}, false, nullptr, Score::Target, target);
      LayoutStation out;
      out.role = CrewRole{CrewRole::Spare{}};
      out.pos = spot.value_or(com);
      // The spot may be the centre of mass, which need not lie over floor, so the cell is checked.
      std::size_t c = hull.cell_at(out.pos);
      out.on_floor = c != nav::NO_CELL && hull.is_floor(c);
      out.automatic = true;
      stations.push_back(std::move(out));
    }
  } else {
    struct Want {
      CrewRole role;
      std::optional<std::uint32_t> gun;
    };
    std::vector<Want> roles;
    if (!v.tracks.empty() || !v.wheels.empty()) roles.push_back({CrewRole{CrewRole::Driver{}}, std::nullopt});
    std::vector<std::size_t> gunned;
    for (std::size_t m = 0; m < v.mounts.size(); ++m)
      if (!v.mounts[m].guns.empty()) gunned.push_back(m);
    // Stable, so mounts keep their order within each group: if only mount 1 of three has a main
    // gun, the result is 1, 0, 2. The commander later aims for the first.
    std::stable_sort(gunned.begin(), gunned.end(),
                     [&](std::size_t a, std::size_t b) { return has_main_gun(v, a) && !has_main_gun(v, b); });
    for (std::size_t m : gunned) roles.push_back({CrewRole{CrewRole::Gunner{static_cast<std::uint32_t>(m)}}, std::nullopt});
    std::vector<std::size_t> loaded;
    for (std::size_t g = 0; g < v.guns.size(); ++g)
      if (crew::needs_loader(v, g)) loaded.push_back(g);
    std::stable_sort(loaded.begin(), loaded.end(),
                     [&](std::size_t a, std::size_t b) { return v.guns[a].main && !v.guns[b].main; });
    for (std::size_t g : loaded) {
      const std::size_t m = v.guns[g].mount;
      // Turns the vehicle-wide index back into the position in the mount's list, the form the
      // Loader role holds.
      std::uint32_t k = 0;
      if (m < v.mounts.size()) {
        const auto& list = v.mounts[m].guns;
        auto it = std::find(list.begin(), list.end(), g);
        if (it != list.end()) k = static_cast<std::uint32_t>(it - list.begin());
      }
      roles.push_back({CrewRole{CrewRole::Loader{static_cast<std::uint32_t>(m), k}}, static_cast<std::uint32_t>(g)});
    }
    // Needed roles are not cut to the crew count. Three roles and a crew of 6 add a commander and
    // two spares; a crew of 3 gets no commander.
    if (roles.size() < v.crew) {
      roles.push_back({CrewRole{CrewRole::Commander{}}, std::nullopt});
      while (roles.size() < v.crew) roles.push_back({CrewRole{CrewRole::Spare{}}, std::nullopt});
    }

    const Vec2 c0 = floor_centre(h);
    double front = -1e300;
    for (Vec2 p : v.outline) front = std::max(front, p.x);
    // Filled as the roles are seated, so earlier roles choose first and later ones keep 0.4 m away
    // while they can.
    std::vector<Vec2> taken;
    for (const Want& w : roles) {
      std::optional<Shape> shape;
      Score score = Score::Target;
      Vec2 target = c0;
      bool with_shape = false;
      Vec2 fallback = com;
      std::visit(
          [&](const auto& r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, CrewRole::Driver>) {
              score = Score::Front;
              fallback = {front - 0.6, 0.0};
            } else if constexpr (std::is_same_v<R, CrewRole::Gunner>) {
              with_shape = true;
              shape = crew::shape(v, Thing{Thing::Mount{r.mount}});
              target = v.mounts[r.mount].pivot;
              const auto& guns = v.mounts[r.mount].guns;
              if (!guns.empty()) {
                if (auto bc = breech_centre(v, guns[0])) target = *bc;
                if (auto place = behind_breech(v, guns[0], 1.0)) fallback = *place;
              }
            } else if constexpr (std::is_same_v<R, CrewRole::Loader>) {
              with_shape = true;
              shape = crew::shape(v, Thing{Thing::Breech{*w.gun}});
              target = breech_centre(v, *w.gun).value_or(Vec2{});
              if (auto place = behind_breech(v, *w.gun, -1.0)) fallback = *place;
            } else if constexpr (std::is_same_v<R, CrewRole::Commander>) {
              target = gunned.empty() ? c0 : v.mounts[gunned[0]].pivot;
            }
          },
          w.role.value);
      std::optional<Vec2> spot;
      // A gunner or loader whose thing has no shape skips the floor search and takes the fallback,
      // since reach cannot be tested.
      if (!with_shape || shape) {
        const Shape* s = with_shape ? &*shape : nullptr;
        spot = pick_spaced(h, taken, true, s, score, target);
        if (!spot) spot = pick_spaced(h, {}, false, s, score, target);
      }
      LayoutStation out;
      out.gun = w.gun;
      out.role = w.role;
      out.pos = spot.value_or(fallback);
      out.automatic = true;
      out.on_floor = spot.has_value();
      // Fallback spots count as taken too.
      taken.push_back(out.pos);
      stations.push_back(std::move(out));
    }
  }

  // Holds indices and leaves stations unsorted, so existing indices stay valid. Driver, main
  // gunner, commander gives 1, 0, 2; equal ranks keep station order.
  order.resize(stations.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return rank(v, stations[a]) < rank(v, stations[b]); });
}

std::size_t crew::auto_place_stations(Blueprint& design) {
  // With the copy's stations cleared, seating takes the automatic branch; the design itself
  // changes only once the layout is ready.
  Blueprint copy = design;
  copy.stations.clear();
  const Vehicle v = copy.compile_vehicle();
  const CrewLayout& l = crew::layout(v);
  design.stations.clear();
  for (const LayoutStation& s : l.stations) design.stations.push_back(CrewStation{s.role, s.pos, std::nullopt});
  return design.stations.size();
}

// t is in the vehicle's frame. An index out of range, or a station on a mount the design lacks,
// changes nothing.
void crew::move_station(Blueprint& design, std::size_t i, Vec2 t) {
  if (i >= design.stations.size()) return;
  CrewStation& s = design.stations[i];
  if (s.mount) {
    if (*s.mount >= design.mounts.size()) return;
    const Mount& m = design.mounts[*s.mount];
    // Stored relative to the pivot with the rest angle taken out. At rest angle 0 and pivot (1,
    // 0), t (1.5, 0.2) is stored as (0.5, 0.2).
    s.pos = (t - m.pivot).rotated(-m.rest_angle);
    return;
  }
  s.pos = t;
}

}  // namespace sim
