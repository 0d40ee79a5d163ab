// The designer's crew warnings: each station's room, compartment, recoil and
// shelter, then the vehicle's driver, gunners, loaders, and the parts and med
// bays the crew cannot reach.

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <span>

#include "sim/core/format.hpp"
#include "sim/core/maths.hpp"
#include "sim/crew/layout.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/nav/floors.hpp"
#include "sim/nav/joint.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {
using geom::length;

namespace {

// Counts how often a line from p towards +x crosses the outline; an odd count is inside. In the
// square from (0, 0) to (2, 2), the point (1, 1) crosses the edge at x = 2 but not the one at x =
// 0, so it is inside. The strict comparison on both ends counts a shared corner once. An empty
// outline holds nothing.
bool within(Vec2 p, std::span<const Vec2> poly) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vec2 a = poly[i], b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return !poly.empty() && in;
}

// Whether a ray from p along d leaves the drawing without entering armour.
bool ray_clear(const Hull& h, Vec2 p, Vec2 d) {
  // Each search starts just past the last hit, since otherwise the ray would find the same line
  // again. Material 0 is no armour, so such faces are passed through, and a ray still going after
  // 256 lines counts as clear.
  double min_t = 1e-6;
  for (int i = 0; i < 256; ++i) {
    auto hit = h.arrangement.raycast(p, d, min_t);
    if (!hit) return true;
    if (hit->face < h.face_material.size() && h.face_material[hit->face] != 0) return false;
    min_t = hit->t + 1e-6;
  }
  return true;
}

// The hull's armour is tested first, then that of each mount standing at rest. A mount's armour is
// drawn in its own frame, so the point is moved by the pivot and turned back, while the direction
// is just turned.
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
  constexpr double deg = std::numbers::pi / 180.0;
  // The words and directions run in parallel; left is +90 degrees because y points left.
  const char* words[4] = {"front", "left", "rear", "right"};
  const double dirs[4] = {0.0, 90.0, 180.0, -90.0};
  std::vector<std::string> open;
  for (int i = 0; i < 4; ++i) {
    // Five rays fan out over 72 degrees, for the front at -36, -18, 0, 18 and 36. Three clear ones
    // make the side open, so a narrow slit or a single post does not decide it.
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

// The group of a hull cell in the joint, NONE without one.
std::uint32_t hull_group(const Joint& j, std::size_t cell) {
  // A cell the joint does not know gives NONE. Callers must test for NONE before comparing groups,
  // or two unknown places would seem joined.
  const std::uint32_t id = j.hull_id(cell);
  return id < j.hull_groups.size() ? j.hull_groups[id] : nav::NONE;
}

// The group of a piece of mount m's floor in the joint, NONE without one.
std::uint32_t turret_group(const Joint& j, std::size_t m, std::uint32_t piece) {
  for (const auto& [mount, groups] : j.turrets)
    if (mount == m) return piece < groups.size() ? groups[piece] : nav::NONE;
  return nav::NONE;
}

// Degrees off rest, wrapped into [-180, 180).
double wrapped_degrees(double a) {
  constexpr double pi = std::numbers::pi;
  // fmod keeps the sign of its first argument, so a negative remainder is lifted by a full turn.
  // For 270 degrees the sum is 450, the remainder 90 and the result -90; exactly 180 comes out as
  // -180.
  double w = std::fmod(a + pi, 2.0 * pi);
  if (w < 0.0) w += 2.0 * pi;
  return (w - pi) * 180.0 / pi;
}

std::string signed_degrees(double d) { return signed_fixed(d, 0); }

// "the driver's station"; a role ending in a quoted name takes its station
// with "of": "the station of the gunner of 'mount 1'", never "the gunner of
// 'mount 1''s station".
std::string station_of(const std::string& role) {
  if (!role.empty() && role.back() == '\'') return "the station of the " + role;
  return "the " + role + "'s station";
}

}  // namespace

namespace {

// The hull floor with one crewed turret alone standing at rest: its barrel
// over the floor takes the cells under it from the crew.
struct AtRest {
  // The grid keeps the hull grid's cell numbers, so one index names the same place in both, but
  // its pieces are numbered anew.
  std::size_t mount = 0;
  NavGrid grid;
};

std::vector<AtRest> turrets_at_rest(const CrewLayout& l, const Vehicle& v) {
  std::vector<AtRest> at_rest;
  for (const TurretFloor& f : l.floors) {
    // A turret with no crew aboard or without guns has no barrel to lay over the crew's floor
    // here.
    if (!f.crewed || f.mount >= v.mounts.size() || v.mounts[f.mount].guns.empty()) continue;
    // A span of one floor poses this turret alone, so what its grid loses against the hull is the
    // doing of this turret and no other.
    const std::vector<PosedFloor> posed = nav::turret_poses(std::span(&f, 1), v, {});
    at_rest.push_back({f.mount, nav::masked_hull(l.hull, posed)});
  }
  return at_rest;
}

// What the turret at rest does to cell c: 1 covers it, 2 cuts the floor
// piece it lies in into parts, 0 neither.
int cut_at(const NavGrid& hull, const AtRest& r, std::size_t c) {
  // Cover is tested first, because a covered cell has no floor piece to compare. After that, one
  // cell that shared c's piece in the hull and now lies in another is enough: if both were in
  // piece 0 and the barrel leaves them in pieces 0 and 1, the floor is cut.
  if (!r.grid.is_floor(c)) return 1;
  for (std::size_t k = 0; k < hull.size() && k < r.grid.size(); ++k)
    if (hull.is_floor(k) && hull.piece[k] == hull.piece[c] && r.grid.is_floor(k) && r.grid.piece[k] != r.grid.piece[c])
      return 2;
  return 0;
}

// What the crew walks to from their seats on the hull's floor: the parts
// they repair and fight fires at, the racks a loader fetches from and the
// breeches he loads, where these do not ride a crewed turret.
std::vector<Thing> tended(const CrewLayout& l, const Vehicle& v) {
  // The same parts as check_tended goes through, with the same ones left out for riding a crewed
  // turret. A new kind of part belongs in both, or a barrel could cut the crew off from it without
  // a word.
  std::vector<Thing> out;
  for (std::size_t i = 0; i < v.engines.size(); ++i) out.push_back(Thing{Thing::Engine{i}});
  for (std::size_t i = 0; i < v.tracks.size(); ++i) out.push_back(Thing{Thing::Track{i}});
  for (std::size_t i = 0; i < v.tanks.size(); ++i) out.push_back(Thing{Thing::Tank{i}});
  for (std::size_t i = 0; i < v.racks.size(); ++i)
    if (!(v.racks[i].mount_pose && l.crewed_floor(v.racks[i].mount_pose->first))) out.push_back(Thing{Thing::Rack{i}});
  for (std::size_t i = 0; i < v.guns.size(); ++i)
    if (!l.crewed_floor(v.guns[i].mount)) out.push_back(Thing{Thing::Breech{i}});
  for (std::size_t i = 0; i < v.arms.size(); ++i) out.push_back(Thing{Thing::Arm{i}});
  for (std::size_t i = 0; i < v.rails.size(); ++i) out.push_back(Thing{Thing::Rail{i}});
  for (std::size_t i = 0; i < v.wheels.size(); ++i) out.push_back(Thing{Thing::Wheel{i}});
  for (std::size_t i = 0; i < v.doors.size(); ++i) out.push_back(Thing{Thing::Door{i}});
  for (std::size_t i = 0; i < v.medbays.size(); ++i) out.push_back(Thing{Thing::MedBay{i}});
  return out;
}

// Whether the turret at rest, cutting the floor piece round station i's
// cell c in two, cuts him off from what he needs: another hull station of
// that piece, or a thing the crew tends that his piece reached, on the far
// side. A sliver the barrel leaves on its own cuts nobody off.
bool cuts_off(const CrewLayout& l, const Vehicle& v, const AtRest& r, std::uint32_t i, std::size_t c) {
  const NavGrid& hull = l.hull;
  // The two numbers come from different grids and must not be compared: piece counts in the whole
  // hull floor, side in the floor the barrel has cut. The cell must still be floor at rest, which
  // a result of 2 from cut_at ensures.
  const std::uint32_t piece = hull.piece[c], side = r.grid.piece[c];
  for (std::uint32_t j = 0; j < l.stations.size(); ++j) {
    if (j == i || l.stations[j].turret) continue;
    const std::size_t o = hull.nearest_floor(l.stations[j].pos, 0.15);
    // A station counts when it shared his piece before the cut and is not itself under the barrel.
    if (o == nav::NO_CELL || !hull.is_floor(o) || hull.piece[o] != piece || !r.grid.is_floor(o)) continue;
    if (r.grid.piece[o] != side) return true;
  }
  for (const Thing& t : tended(l, v)) {
    const auto shape = crew::shape(v, t);
    // A thing his piece did not reach even without the turret is no loss caused by the barrel, so
    // it is passed over.
    if (!shape || !l.reaches(v, piece, t)) continue;
    const std::vector<std::uint32_t> sides = crew::components_reaching(r.grid, *shape);
    if (std::find(sides.begin(), sides.end(), side) == sides.end()) return true;
  }
  return false;
}

// Where a rail's middle lies along it: its one point, or half its length
// from its first point.
Vec2 rail_middle(const CompiledRail& rail) {
  // Walks the segments and takes each length off half the total. For (0, 0), (2, 0), (2, 4) with
  // length 6, 3 is left at the start, 1 after the first segment, and a quarter of the second gives
  // (2, 1). A rail without points gives the default position.
  const auto& pts = rail.rail.points;
  Vec2 at;
  if (pts.size() == 1) at = pts.back();
  if (pts.size() >= 2) {
    double left = rail.length * 0.5;
    // The last point stands in case rounding leaves a remainder after the final segment.
    at = pts.back();
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
      const double seg = length(pts[k + 1] - pts[k]);
      if (left <= seg) {
        // A segment of no length gives its first point, which avoids dividing by zero.
        at = seg > 0.0 ? pts[k] + (pts[k + 1] - pts[k]) * (left / seg) : pts[k];
        break;
      }
      left -= seg;
    }
  }
  return at;
}

}  // namespace

// The subject is the whole design; a warning about a station carries its index beside that. The
// hint in check_turret_room_hint is built by hand because its subject is the station itself.
void CrewLayout::warn(std::optional<std::uint32_t> station, std::string text, std::optional<Vec2> at,
                      std::uint8_t kind, std::optional<Thing> thing) {
  warnings.push_back(CrewWarning{station, Issue{std::move(text), Subject{Subject::Design{}}, at, kind}, thing});
}

// Expects the layout's floors, stations, spots and home piece to be worked out already, and
// appends to the warnings in the order of the checks. The loaders come before the tended parts
// because their result tells which racks have been spoken of.
void CrewLayout::check(const Vehicle& v) {
  // A hull with no floor at all (nothing drawn yet, or armour with no room
  // inside it) walls nobody in: it is said once for the crew, and not at
  // all on an empty page, where there is no hull to stand in yet.
  const bool floorless = !open && hull.piece_count == 0;
  bool unfloored_station = false;
  const std::vector<AtRest> at_rest = turrets_at_rest(*this, v);
  for (std::uint32_t i = 0; i < stations.size(); ++i) {
    // A member aboard a turret is placed by its floor, so none of the hull's tests apply to him.
    if (stations[i].turret) {
      check_turret_station(v, i);
      continue;
    }
    // A crewed turret's barrel at rest may cover the seat, or cut the floor
    // round it in two: he gets to it only from one side, or with the turret
    // turned.
    std::optional<std::size_t> barrel;
    int cut = 0;
    if (const std::size_t c = hull.nearest_floor(stations[i].pos, 0.15); c != nav::NO_CELL && hull.is_floor(c))
      for (const AtRest& r : at_rest) {
        // The first turret in floor order that covers the seat or really cuts him off is the one
        // named. A cut that separates him from nothing he needs is set back to 0, and the search
        // goes on to the next turret.
        cut = cut_at(hull, r, c);
        if (cut == 2 && !cuts_off(*this, v, r, i, c)) cut = 0;
        if (cut != 0) {
          barrel = r.mount;
          break;
        }
      }
    // The answer is true when he has no floor because the hull has none at all; those stations
    // share the one warning below instead of getting one each.
    if (check_hull_station(v, i, barrel, cut, floorless)) unfloored_station = true;
  }

  if (unfloored_station &&
      std::any_of(v.hull.face_material.begin(), v.hull.face_material.end(), [](auto m) { return m != 0; }))
    warn(std::nullopt, "the crew has no room to stand: the hull has no floor inside its armour", std::nullopt, 23);
  // D. Driver.
  if ((!v.tracks.empty() || !v.wheels.empty()) && !v.engines.empty() && !driver_spot)
    warn(std::nullopt, "there is no room for a driver: the vehicle cannot be driven", std::nullopt, 23);
  // G. Gunners.
  for (std::size_t m = 0; m < v.mounts.size(); ++m)
    if (!v.mounts[m].guns.empty() && m < gunner_spots.size() && !gunner_spots[m])
      warn(std::nullopt, "there is no room for a gunner by '" + v.mounts[m].name + "': it cannot turn or fire",
           v.mounts[m].pivot, 24, Thing{Thing::Mount{m}});
  // C. Turret climbing.
  check_turrets(v);
  // L. Loaders.
  const std::vector<bool> unreached = check_loaders(v);
  // Without a home piece there is nowhere to measure the crew's reach from, so the remaining
  // checks are left out.
  if (!home) return;
  // R. Parts the crew tends, M. med bays.
  check_tended(v, *home, unreached);
}

// Must be called for a station with a turret, as that is read without a test.
void CrewLayout::check_turret_station(const Vehicle& v, std::uint32_t i) {
  const LayoutStation& s = stations[i];
  const std::string n = crew::describe(s.role, v);
  const std::size_t m = *s.turret;
  for (std::size_t g : v.mounts[m].guns) {
    // The recoil path is in the turret's frame, so it is compared with the local position, while
    // the warning is placed at the station's hull position.
    auto z = TurretFloor::recoil_local(v.guns, g);
    if (z && within(s.local, *z)) {
      warn(i, station_of(n) + " is where the breech of the " + v.gun_name(g) +
                  " recoils: he would be struck when it fires",
           s.pos, 52);
      break;
    }
  }
  if (!s.on_floor)
    warn(i, station_of(n) + " in turret '" + v.mounts[m].name +
                "' has no room to stand: he stands on the nearest floor of the turret instead",
         s.pos, 23);
}

// cut is the answer of cut_at, 1 for covered and 2 for cut in two, and barrel names the mount when
// cut is not 0. Returns whether he lacks a floor in a hull that has none, which is left for the
// caller to say.
bool CrewLayout::check_hull_station(const Vehicle& v, std::uint32_t i, std::optional<std::size_t> barrel, int cut,
                                    bool floorless) {
  const LayoutStation& s = stations[i];
  const std::string n = crew::describe(s.role, v);
  const std::string gun = barrel ? "the " + v.barrels_name(*barrel) : std::string();
  const std::string gun_words =
      cut == 1 ? gun + " covers it at rest: he gets to it only with the turret turned"
               : gun + " at rest cuts the floor round it in two: from the other side he gets to it only with the "
                       "turret turned";
  // The barrel is spoken of once: within the warning about a moved seat if there is one, otherwise
  // in a warning of its own.
  bool said_barrel = false;
  // An automatic station has no place the player chose, so there is nothing to compare it with and
  // no hint to give.
  if (s.design && !s.automatic) {
    for (const auto& [d, cs] : v.stations)
      if (d == *s.design) {
        // The layout holds where he really sits and the vehicle where he was drawn; a difference
        // means he was moved, and the warning points at the drawn place.
        if (length(cs.pos - s.pos) > 1e-9) {
          if (barrel)
            warn(i, station_of(n) + " is where a turret turns over the hull's floor: he sits beside it instead, but " +
                        gun_words,
                 cs.pos, 23);
          else
            warn(i, station_of(n) + " is where a turret turns over the hull's floor: he sits beside it instead",
                 cs.pos, 23);
          said_barrel = barrel.has_value();
        }
        break;
      }
    // Stays inside this branch because the hint reads the station's design index without testing
    // it.
    check_turret_room_hint(v, i);
  }
  if (barrel && !said_barrel)
    warn(i, station_of(n) + ": " + gun_words, s.pos, 23);
  const std::size_t c = hull.nearest_floor(s.pos, 0.15);
  const bool on_piece = c != nav::NO_CELL && hull.is_floor(c);
  bool unfloored = false;
  if (on_piece) {
    // Being on the home piece needs no warning. Otherwise the words depend on which side is
    // exposed: if his own piece is, he is cut off; if just the home piece is, he sits in a closed
    // compartment; if neither is, or the layout is not open, he is walled in.
    const std::uint32_t l = hull.piece[c];
    if (home && l == *home) {
    } else if (!open) {
      warn(i, station_of(n) + " is walled in: the rest of the crew cannot get to it", s.pos, 23);
    } else if (piece_has_exposed(hull, l)) {
      warn(i, station_of(n) + " is cut off from the rest of the crew: there is no way between them", s.pos, 23);
    } else if (home && piece_has_exposed(hull, *home)) {
      warn(i, station_of(n) + " is in a closed compartment the rest of the crew cannot get into", s.pos, 23);
    } else {
      warn(i, station_of(n) + " is walled in: the rest of the crew cannot get to it", s.pos, 23);
    }
  } else if (floorless) {
    // Said once for the whole crew by check, so nothing is added here.
    unfloored = true;
  } else if (!open) {
    warn(i, station_of(n) + " is walled in: there is no room to stand there", s.pos, 23);
  } else {
    warn(i, station_of(n) + " has no room to stand: " + why_no_room(v, s.pos), s.pos, 23);
  }
  for (std::size_t g = 0; g < v.guns.size(); ++g) {
    // A gun on a crewed turret recoils over that turret's floor, where check_turret_station looks
    // at it.
    if (crewed_floor(v.guns[g].mount)) continue;
    auto q = nav::recoil_path(v, g);
    if (q && within(s.pos, *q)) {
      warn(i, station_of(n) + " is where the breech of the " + v.gun_name(g) +
                  " recoils: he would be struck when it fires",
           s.pos, 52);
      break;
    }
  }
  // Needs a floor cell under him. The rays start from the cell's centre, and if fewer than three
  // are clear on every side, nothing is said although the cell is flagged open.
  if (on_piece && c < hull.flags.size() && (hull.flags[c] & NavGrid::FLAG_OPEN)) {
    std::string phrase = open_sides(v, hull.centre(c));
    if (!phrase.empty()) warn(i, station_of(n) + " is in the open: nothing protects it from " + phrase, s.pos, 50);
  }
  return unfloored;
}

// Reasons are tried in a fixed order and the first that holds is given: off the vehicle, in the
// armour, inside a part. What is left is a place with too little clearance. Without an outline the
// first reason cannot be told and is skipped.
std::string CrewLayout::why_no_room(const Vehicle& v, Vec2 pos) const {
  const FaceId f = v.hull.arrangement.locate(pos);
  if (!outline.empty() && !within(pos, outline)) return "it is off the vehicle";
  if (f < v.hull.face_material.size() && v.hull.face_material[f] != 0) return "it is in the armour";
  for (const auto& solid : crew::floor_solids(v, {}))
    if (solid.size() >= 3 && within(pos, solid)) return "it is inside a part";
  return "it is too close to a wall or a part";
}

// Goes by the rules crewed_turrets uses when not every turret is wanted: a gunner always
// qualifies, a loader when his gun is loaded by hand and slowly, and the turret must turn through
// half a circle and have a floor. If the rules drift apart, the hint speaks for turrets the
// seating would pass over. The station must come from the design.
void CrewLayout::check_turret_room_hint(const Vehicle& v, std::uint32_t i) {
  const LayoutStation& s = stations[i];
  const std::string n = crew::describe(s.role, v);
  std::optional<std::size_t> hint_mount;
  bool gunner_hint = false;
  if (const auto* gr = std::get_if<CrewRole::Gunner>(&s.role.value)) {
    hint_mount = gr->mount;
    gunner_hint = true;
  } else if (const auto* lr = std::get_if<CrewRole::Loader>(&s.role.value)) {
    if (s.gun && *s.gun < v.guns.size()) {
      const Gun& gun = v.guns[*s.gun].gun;
      const double c = gun.caliber;
      if (!std::holds_alternative<Feed::Autoloader>(gun.feed.value) &&
          mount::loading_time(c, 16000.0 * c * c * c) >= 0.5)
        hint_mount = lr->mount;
    }
  }
  // A role may name a mount the vehicle does not have; it gets no hint.
  if (!hint_mount || *hint_mount >= v.mounts.size()) return;
  const CompiledMount& m = v.mounts[*hint_mount];
  const bool turns = m.traverse.full_circle || m.traverse.room_neg + m.traverse.room_pos >= std::numbers::pi - 1e-9;
  const bool has_floor =
      std::any_of(floors.begin(), floors.end(), [&](const TurretFloor& f) { return f.mount == *hint_mount; });
  if (!turns || !has_floor) return;
  std::string text = gunner_hint ? "the " + n + " sits in the hull, but turret '" + m.name +
                                       "' has room for him: in it, he turns with his sights"
                                 : "the " + n + " stands in the hull; turret '" + m.name +
                                       "' has room for him at the breech (a hint)";
  warnings.push_back(CrewWarning{i, Issue{std::move(text), Subject{Subject::Station{*s.design}}, s.pos,
                                          static_cast<std::uint8_t>(gunner_hint ? 59 : 60)},
                                 std::nullopt});
}

// Gives one flag per rack, set when some loader who needs its rounds was found unable to reach it.
// check_tended skips the flagged racks, so that no rack is complained of twice.
std::vector<bool> CrewLayout::check_loaders(const Vehicle& v) {
  const bool any_crewed = std::any_of(floors.begin(), floors.end(), [](const TurretFloor& f) { return f.crewed; });
  std::optional<Joint> joint;
  std::optional<Floors> rest_floors;
  // Without a crewed turret everybody walks on the hull's floor and its pieces answer every
  // question, so the joint of the floors is built just when it is needed, with all turrets at
  // rest.
  if (any_crewed) {
    rest_floors = nav::floors(hull, floors, v, v.rest_angles());
    joint = Joint::build(floors, v, *rest_floors, std::nullopt);
  }
  std::vector<bool> unreached(v.racks.size(), false);
  for (std::size_t g = 0; g < v.guns.size(); ++g) {
    if (std::holds_alternative<Feed::Autoloader>(v.guns[g].gun.feed.value)) continue;
    // With no place to load from there is nowhere to measure from, so the racks are not tested for
    // this gun.
    if (g >= loader_spots.size() || !loader_spots[g]) {
      auto o = crew::breech_outline(v, g);
      std::optional<Vec2> at;
      // The midpoint between corners 0 and 2 of the breech outline.
      if (o) at = ((*o)[0] + (*o)[2]) * 0.5;
      warn(std::nullopt, "nobody can reach the breech of the " + v.gun_name(g) + ": it cannot be loaded", at, 24,
           Thing{Thing::Breech{g}});
      continue;
    }
    const Vec2 spot = *loader_spots[g];
    const std::size_t c = hull.nearest_floor(spot, 0.3);
    // Set when the gun is loaded from a turret's floor; otherwise the loader stands on the hull's
    // floor at his spot.
    const Aboard* aboard = g < breech_floors.size() && breech_floors[g]
                               ? std::get_if<Aboard>(&breech_floors[g]->value)
                               : nullptr;
    // Whether the loader of gun g, at his spot, reaches the rack.
    const auto reaches_rack = [&](std::size_t r) {
      const Thing t{Thing::Rack{r}};
      // On the hull he reaches a rack when his floor piece does, or when it lies within REACH of
      // his spot without a step.
      if (!aboard || !joint)
        return (c != nav::NO_CELL && hull.is_floor(c) && reaches(v, hull.piece[c], t)) ||
               crew::distance_to(v, t, spot) <= crew::REACH;
      const TurretFloor* f = crewed_floor(aboard->mount);
      const std::size_t cell = f ? f->grid.nearest_floor(aboard->at, 0.3) : nav::NO_CELL;
      if (!f || cell == nav::NO_CELL || !f->grid.is_floor(cell)) return false;
      const std::uint32_t piece = f->grid.piece[cell];
      const bool rides = v.racks[r].mount_pose && v.racks[r].mount_pose->first == aboard->mount;
      // Arm's reach comes first, since it needs no way between the floors.
      if (nav::reach_distance(floors, v, *aboard, spot, t) <= crew::REACH) return true;
      // A rack riding the same turret turns with him, so his own piece of its floor decides. A
      // rack elsewhere has to share a group of the joint with that piece, which means a way
      // between the floors with the turrets at rest.
      if (rides) {
        const auto list = f->reaching(t);
        return std::find(list.begin(), list.end(), piece) != list.end();
      }
      const std::uint32_t group = turret_group(*joint, aboard->mount, piece);
      const auto groups = joint->groups_reaching(floors, v, t);
      return group != nav::NONE && std::find(groups.begin(), groups.end(), group) != groups.end();
    };
    for (std::size_t r = 0; r < v.racks.size(); ++r) {
      // A rack matters to this gun if some entry with rounds left matches its caliber to within
      // 0.0005: a diameter of 0.0373 fits a caliber of 0.037, one of 0.0376 does not. An emptied
      // entry asks nothing of the loader.
      const bool fits = std::any_of(v.racks[r].rounds.begin(), v.racks[r].rounds.end(), [&](const RackRound& e) {
        return e.second != 0 && std::fabs(e.first.diameter - v.guns[g].gun.caliber) < 0.0005;
      });
      if (!fits || reaches_rack(r)) continue;
      warn(std::nullopt, "the loader of the " + v.gun_name(g) + " cannot reach rack '" + v.racks[r].rack.name + "'",
           v.racks[r].rack.pos, 24, Thing{Thing::Rack{r}});
      // One loader who cannot reach the rack is enough to flag it, even if another gun's loader
      // can.
      unreached[r] = true;
    }
  }
  return unreached;
}

// Reach is measured from hp, the crew's home piece, not from single stations; a member walled in
// elsewhere is dealt with by check_hull_station.
void CrewLayout::check_tended(const Vehicle& v, std::uint32_t hp, const std::vector<bool>& unreached) {
  auto tend = [&](const Thing& t, const std::string& text, Vec2 at) {
    if (!reaches(v, hp, t))
      warn(std::nullopt, "the crew cannot reach " + text + ": they could not repair it or fight a fire there", at, 24,
           t);
  };
  for (std::size_t i = 0; i < v.engines.size(); ++i)
    tend(Thing{Thing::Engine{i}}, "engine '" + v.engines[i].name + "'", v.engines[i].pos);
  for (std::size_t i = 0; i < v.tracks.size(); ++i)
    tend(Thing{Thing::Track{i}}, "track " + std::to_string(i + 1), (v.tracks[i].a + v.tracks[i].b) * 0.5);
  for (std::size_t i = 0; i < v.tanks.size(); ++i)
    tend(Thing{Thing::Tank{i}}, "fuel tank '" + v.tanks[i].name + "'", v.tanks[i].pos);
  // Racks on a crewed turret are left out, as are those check_loaders has just reported.
  for (std::size_t i = 0; i < v.racks.size(); ++i)
    if (!unreached[i] && !(v.racks[i].mount_pose && crewed_floor(v.racks[i].mount_pose->first)))
      tend(Thing{Thing::Rack{i}}, "rack '" + v.racks[i].rack.name + "'", v.racks[i].rack.pos);
  for (std::size_t i = 0; i < v.guns.size(); ++i) {
    // The breech of a crewed turret's gun lies over the turret's floor, so the hull piece says
    // nothing about it.
    if (crewed_floor(v.guns[i].mount)) continue;
    auto o = crew::breech_outline(v, i);
    tend(Thing{Thing::Breech{i}}, "the " + v.gun_name(i), o ? (*o)[0] : Vec2{});
  }
  for (std::size_t i = 0; i < v.arms.size(); ++i)
    tend(Thing{Thing::Arm{i}}, "arm '" + v.arms[i].name + "'", v.arms[i].pos);
  for (std::size_t i = 0; i < v.rails.size(); ++i)
    tend(Thing{Thing::Rail{i}}, "rail '" + v.rails[i].rail.name + "'", rail_middle(v.rails[i]));
  for (std::size_t i = 0; i < v.wheels.size(); ++i) {
    // A wheel without a label is numbered from 1, so index 0 reads as "wheel 1".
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
      warn(std::nullopt,
           "the crew cannot reach med bay '" + v.medbays[i].name +
               "': nobody could be treated there, nor could it be repaired",
           v.medbays[i].pos, 24, Thing{Thing::MedBay{i}});
}

// Tells which crewed turrets can be entered on foot at rest, and for the others whether turning
// them helps. Nothing is said of a turret that can be walked into at rest.
void CrewLayout::check_turrets(const Vehicle& v) {
  if (std::none_of(floors.begin(), floors.end(), [](const TurretFloor& f) { return f.crewed; })) return;
  std::vector<Vec2> crew_points;
  for (const LayoutStation& s : stations)
    if (!s.turret && s.on_floor) crew_points.push_back(s.pos);
  // With nobody standing on the hull's floor, the floor cell of the home component nearest its
  // centre stands for the crew.
  if (crew_points.empty()) {
    const auto h = home_component();
    const std::size_t c = hull.nearest_floor(floor_centre(h), 10.0, h);
    if (c != nav::NO_CELL) crew_points.push_back(hull.centre(c));
  }
  std::vector<CrewWarning> climbing;
  for (const TurretFloor& f : floors) {
    if (!f.crewed) continue;
    const std::size_t m = f.mount;
    const CompiledMount& mount = v.mounts[m];
    // The pieces of this turret's floor its own crew stand on; a way to some other piece of it
    // would not help them.
    std::vector<std::uint32_t> pieces;
    for (const LayoutStation& s : stations)
      if (s.turret == m) {
        const std::size_t c = f.grid.nearest_floor(s.local, 0.3);
        if (c != nav::NO_CELL && f.grid.is_floor(c)) pieces.push_back(f.grid.piece[c]);
      }
    // Tries one angle of this turret while the others stay at rest. It is walkable when a crew
    // point on the hull and one of the turret's occupied pieces fall into one group.
    auto walkable = [&](double a) {
      std::vector<double> angles = v.rest_angles();
      angles[m] = a;
      Floors fl = nav::floors(hull, floors, v, angles);
      // Climbing links must go before the joint is built, or climbing in would join the groups
      // just as walking does and each angle with such a link would pass.
      std::erase_if(fl.links, [](const FloorLink& l) { return l.climb; });
      const Joint j = Joint::build(floors, v, fl, std::nullopt);
      std::vector<std::uint32_t> groups;
      for (std::uint32_t p : pieces) groups.push_back(turret_group(j, m, p));
      for (Vec2 p : crew_points) {
        // Looked up in the hull floor as it is at this angle, since the turned turret may cover
        // the point; such a point is skipped.
        const std::size_t c = fl.hull->nearest_floor(p, 0.3);
        if (c == nav::NO_CELL) continue;
        const std::uint32_t g = hull_group(j, c);
        if (g != nav::NONE && std::find(groups.begin(), groups.end(), g) != groups.end()) return true;
      }
      return false;
    };
    const double rest = mount.traverse.centre;
    if (walkable(rest)) continue;
    constexpr double pi = std::numbers::pi, ten = std::numbers::pi / 18.0;
    double lo = rest - mount.traverse.room_neg, hi = rest + mount.traverse.room_pos;
    if (mount.traverse.full_circle) lo = -pi, hi = pi;
    // Divides the range into equal steps of at most 10 degrees: 95 degrees gives 10 steps of 9.5
    // and so 11 angles, both ends included.
    double steps = std::ceil((hi - lo) / ten);
    // A turret that cannot turn has a range of 0 and would get 0 steps, and the division below
    // would fail. The negated test catches a NaN as well.
    if (!(steps >= 1.0)) steps = 1.0;
    const std::size_t n = static_cast<std::size_t>(steps);
    std::vector<double> kept;
    for (std::size_t k = 0; k <= n; ++k) {
      const double a = lo + static_cast<double>(k) * (hi - lo) / static_cast<double>(n);
      if (walkable(a)) kept.push_back(a);
    }
    std::string text;
    // Judged by the angles tried, so a gap narrower than a step can go unnoticed.
    if (kept.empty()) {
      text = "the crew of turret '" + mount.name + "' have to climb in and out at any angle (6 s each way): " +
             (f.enclosed ? "its armour closes all round its floor, so fetching rounds and relieving them is slow"
                         : "its floor never lies over the crew's floor in the hull, so fetching rounds and relieving "
                           "them is slow");
    } else {
      const double d1 = wrapped_degrees(kept.front() - rest), d2 = wrapped_degrees(kept.back() - rest);
      text = "the crew of turret '" + mount.name + "' have to climb in and out with it at rest (6 s each way): ";
      // Ends less than half a degree apart would print as the same or nearly the same whole
      // number, so a single angle is given instead of a span.
      if (std::fabs(d1 - d2) >= 0.5)
        text += "they walk in only when it is turned between " + signed_degrees(d1) + " and " + signed_degrees(d2) +
                " degrees from rest";
      else
        text += "they walk in only when it is turned " + signed_degrees(d1) + " degrees from rest";
    }
    climbing.push_back(CrewWarning{std::nullopt, Issue{std::move(text), Subject{Subject::Design{}}, mount.pivot, 23},
                                   std::nullopt});
  }
  warnings.insert(warnings.end(), climbing.begin(), climbing.end());
}

}  // namespace sim
