// The designer's crew warnings: each station's room, compartment, recoil and
// shelter, then the vehicle's driver, gunners, loaders, and the parts and med
// bays the crew cannot reach.

#include <algorithm>
#include <cmath>

#include "sim/crew/layout.hpp"
#include "sim/maths.hpp"
#include "sim/vehicle.hpp"

namespace sim {
using geom::length;

namespace {

bool inside(Vec2 p, std::span<const Vec2> poly) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vec2 a = poly[i], b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return !poly.empty() && in;
}

// Whether a ray from p along d leaves the drawing without entering armour.
bool ray_clear(const Hull& h, Vec2 p, Vec2 d) {
  double min_t = 1e-6;
  for (int i = 0; i < 256; ++i) {
    auto hit = h.arrangement.raycast(p, d, min_t);
    if (!hit) return true;
    if (hit->face < h.face_material.size() && h.face_material[hit->face] != 0) return false;
    min_t = hit->t + 1e-6;
  }
  return true;
}

bool ray_open(const Vehicle& v, Vec2 p, Vec2 d) {
  if (!ray_clear(v.hull, p, d)) return false;
  for (const CompiledMount& m : v.mounts) {
    const double rest = m.traverse.centre;
    if (!ray_clear(m.hull, (p - m.pivot).rotated(-rest), d.rotated(-rest))) return false;
  }
  return true;
}

// "the front", "the front, left and rear", "any side"; empty when closed all round.
std::string open_sides(const Vehicle& v, Vec2 c) {
  constexpr double deg = 3.141592653589793 / 180.0;
  const char* words[4] = {"front", "left", "rear", "right"};
  const double dirs[4] = {0.0, 90.0, 180.0, -90.0};
  std::vector<std::string> open;
  for (int i = 0; i < 4; ++i) {
    int rays = 0;
    for (int k = -2; k <= 2; ++k) {
      const double a = (dirs[i] + 18.0 * k) * deg;
      if (ray_open(v, c, {maths::cos(a), maths::sin(a)})) ++rays;
    }
    if (rays >= 3) open.push_back(words[i]);
  }
  if (open.empty()) return {};
  if (open.size() == 1) return "the " + open[0];
  if (open.size() == 4) return "any side";
  std::string head = open[0];
  for (std::size_t i = 1; i + 1 < open.size(); ++i) head += ", " + open[i];
  return "the " + head + " and " + open.back();
}

bool piece_has_exposed(const NavGrid& g, std::uint32_t piece) {
  for (std::size_t c = 0; c < g.piece.size(); ++c)
    if (g.piece[c] == piece && c < g.flags.size() && (g.flags[c] & NavGrid::FLAG_OPEN)) return true;
  return false;
}

}  // namespace

void CrewLayout::check(const Vehicle& v) {
  auto add = [&](std::optional<std::uint32_t> station, std::string text, std::optional<Vec2> at, std::uint8_t kind,
                 std::optional<Thing> thing = std::nullopt) {
    warnings.push_back(CrewWarning{station, Issue{std::move(text), Subject{Subject::Design{}}, at, kind}, thing});
  };

  for (std::uint32_t i = 0; i < stations.size(); ++i) {
    const LayoutStation& s = stations[i];
    const std::string n = crew::describe(s.role, v);
    if (s.turret) continue;  // turret floors carry no station until they are built
    if (s.design && !s.automatic) {
      for (const auto& [d, cs] : v.stations)
        if (d == *s.design) {
          if (length(cs.pos - s.pos) > 1e-9)
            add(i, "the " + n + "'s station is where a turret turns over the hull's floor: he sits beside it instead",
                cs.pos, 23);
          break;
        }
    }
    const std::size_t c = hull.nearest_floor(s.pos, 0.15);
    const bool on_piece = c != nav::NO_CELL && hull.is_floor(c);
    if (on_piece) {
      const std::uint32_t l = hull.piece[c];
      if (home && l == *home) {
      } else if (!open) {
        add(i, "the " + n + "'s station is walled in: the rest of the crew cannot get to it", s.pos, 23);
      } else if (piece_has_exposed(hull, l)) {
        add(i, "the " + n + "'s station is cut off from the rest of the crew: there is no way between them", s.pos, 23);
      } else if (home && piece_has_exposed(hull, *home)) {
        add(i, "the " + n + "'s station is in a closed compartment the rest of the crew cannot get into", s.pos, 23);
      } else {
        add(i, "the " + n + "'s station is walled in: the rest of the crew cannot get to it", s.pos, 23);
      }
    } else if (!open) {
      add(i, "the " + n + "'s station is walled in: there is no room to stand there", s.pos, 23);
    } else {
      std::string why = "it is too close to a wall or a part";
      const FaceId f = v.hull.arrangement.locate(s.pos);
      if (!outline.empty() && !inside(s.pos, outline)) {
        why = "it is off the vehicle";
      } else if (f < v.hull.face_material.size() && v.hull.face_material[f] != 0) {
        why = "it is in the armour";
      } else {
        for (const auto& solid : crew::floor_solids(v, {}))
          if (solid.size() >= 3 && inside(s.pos, solid)) {
            why = "it is inside a part";
            break;
          }
      }
      add(i, "the " + n + "'s station has no room to stand: " + why, s.pos, 23);
    }
    for (std::size_t g = 0; g < v.guns.size(); ++g) {
      auto q = crew::breech_outline(v, g);
      if (q && inside(s.pos, *q)) {
        add(i, "the " + n + "'s station is where the breech of the " + v.gun_name(g) +
                   " recoils: he would be struck when it fires",
            s.pos, 52);
        break;
      }
    }
    if (on_piece && c < hull.flags.size() && (hull.flags[c] & NavGrid::FLAG_OPEN)) {
      std::string phrase = open_sides(v, hull.centre(c));
      if (!phrase.empty()) add(i, "the " + n + "'s station is in the open: nothing protects it from " + phrase, s.pos, 50);
    }
  }

  // D. Driver.
  if ((!v.tracks.empty() || !v.wheels.empty()) && !v.engines.empty() && !driver_spot)
    add(std::nullopt, "there is no room for a driver: the vehicle cannot be driven", std::nullopt, 23);
  // G. Gunners.
  for (std::size_t m = 0; m < v.mounts.size(); ++m)
    if (!v.mounts[m].guns.empty() && m < gunner_spots.size() && !gunner_spots[m])
      add(std::nullopt, "there is no room for a gunner by '" + v.mounts[m].name + "': it cannot turn or fire",
          v.mounts[m].pivot, 24, Thing{Thing::Mount{m}});
  // L. Loaders, from the hull floor.
  std::vector<bool> unreached(v.racks.size(), false);
  for (std::size_t g = 0; g < v.guns.size(); ++g) {
    if (std::holds_alternative<Feed::Autoloader>(v.guns[g].gun.feed.value)) continue;
    if (g >= loader_spots.size() || !loader_spots[g]) {
      auto o = crew::breech_outline(v, g);
      std::optional<Vec2> at;
      if (o) at = ((*o)[0] + (*o)[2]) * 0.5;
      add(std::nullopt, "nobody can reach the breech of the " + v.gun_name(g) + ": it cannot be loaded", at, 24,
          Thing{Thing::Breech{g}});
      continue;
    }
    const Vec2 spot = *loader_spots[g];
    const std::size_t c = hull.nearest_floor(spot, 0.3);
    for (std::size_t r = 0; r < v.racks.size(); ++r) {
      const bool fits = std::any_of(v.racks[r].rounds.begin(), v.racks[r].rounds.end(), [&](const RackRound& e) {
        return e.second != 0 && std::fabs(e.first.diameter - v.guns[g].gun.caliber) < 0.0005;
      });
      if (!fits) continue;
      const Thing t{Thing::Rack{r}};
      const bool ok = (c != nav::NO_CELL && hull.is_floor(c) && reaches(v, hull.piece[c], t)) ||
                      crew::distance_to(v, t, spot) <= crew::REACH;
      if (!ok) {
        add(std::nullopt, "the loader of the " + v.gun_name(g) + " cannot reach rack '" + v.racks[r].rack.name + "'",
            v.racks[r].rack.pos, 24, t);
        unreached[r] = true;
      }
    }
  }
  if (!home) return;
  // R. Parts the crew tends.
  const std::uint32_t hp = *home;
  auto tend = [&](const Thing& t, const std::string& text, Vec2 at) {
    if (!reaches(v, hp, t))
      add(std::nullopt, "the crew cannot reach " + text + ": they could not repair it or fight a fire there", at, 24, t);
  };
  for (std::size_t i = 0; i < v.engines.size(); ++i)
    tend(Thing{Thing::Engine{i}}, "engine '" + v.engines[i].name + "'", v.engines[i].pos);
  for (std::size_t i = 0; i < v.tracks.size(); ++i)
    tend(Thing{Thing::Track{i}}, "track " + std::to_string(i + 1), (v.tracks[i].a + v.tracks[i].b) * 0.5);
  for (std::size_t i = 0; i < v.tanks.size(); ++i)
    tend(Thing{Thing::Tank{i}}, "fuel tank '" + v.tanks[i].name + "'", v.tanks[i].pos);
  for (std::size_t i = 0; i < v.racks.size(); ++i)
    if (!unreached[i]) tend(Thing{Thing::Rack{i}}, "rack '" + v.racks[i].rack.name + "'", v.racks[i].rack.pos);
  for (std::size_t i = 0; i < v.guns.size(); ++i) {
    auto o = crew::breech_outline(v, i);
    tend(Thing{Thing::Breech{i}}, "the " + v.gun_name(i), o ? (*o)[0] : Vec2{});
  }
  for (std::size_t i = 0; i < v.arms.size(); ++i)
    tend(Thing{Thing::Arm{i}}, "arm '" + v.arms[i].name + "'", v.arms[i].pos);
  for (std::size_t i = 0; i < v.rails.size(); ++i) {
    const auto& pts = v.rails[i].rail.points;
    Vec2 at;
    if (pts.size() == 1) at = pts.back();
    if (pts.size() >= 2) {
      double left = v.rails[i].length * 0.5;
      at = pts.back();
      for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
        const double seg = length(pts[k + 1] - pts[k]);
        if (left <= seg) {
          at = seg > 0.0 ? pts[k] + (pts[k + 1] - pts[k]) * (left / seg) : pts[k];
          break;
        }
        left -= seg;
      }
    }
    tend(Thing{Thing::Rail{i}}, "rail '" + v.rails[i].rail.name + "'", at);
  }
  for (std::size_t i = 0; i < v.wheels.size(); ++i) {
    const std::string label = i < v.wheel_labels.size() && !v.wheel_labels[i].empty()
                                  ? "the " + v.wheel_labels[i]
                                  : "wheel " + std::to_string(i + 1);
    tend(Thing{Thing::Wheel{i}}, label, v.wheels[i].pos);
  }
  for (std::size_t i = 0; i < v.doors.size(); ++i)
    tend(Thing{Thing::Door{i}}, "door '" + v.doors[i].name + "'", v.doors[i].pos);
  // M. Med bays.
  for (std::size_t i = 0; i < v.medbays.size(); ++i)
    if (!reaches(v, hp, Thing{Thing::MedBay{i}}))
      add(std::nullopt,
          "the crew cannot reach med bay '" + v.medbays[i].name + "': nobody could be treated there, nor could it be repaired",
          v.medbays[i].pos, 24, Thing{Thing::MedBay{i}});
}

}  // namespace sim
