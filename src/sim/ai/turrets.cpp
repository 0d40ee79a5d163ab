/*
 * Works a computer unit's guns in two stages that share the gunner records in AiState. assign
 * gives each gunner a target and an aim point and restarts his reaction clock and aiming error
 * when the target changes. lay_and_fire then turns target and aim point into a point to lay on,
 * and raises fire once crew, traverse, laying and line of fire all agree. The queries before them
 * change nothing: threats and defeat_chance feed the choice of target, and threats also feeds
 * heading, which scores hull directions.
 */
#include "sim/ai/turrets.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/unit/ai_state.hpp"
#include "sim/ai/gunnery.hpp"
#include "sim/ai/passage.hpp"
#include "sim/ai/spread.hpp"
#include "sim/ai/weak_spot.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/core/json.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/world/world.hpp"
#include "sim/core/angles.hpp"

namespace sim {

namespace turrets {

namespace {

constexpr double laid_within = 0.12;  // rad: a mount this close to the bearing is laid at the unit
constexpr double lesser_within = 45.0;  // m: lesser guns join in
constexpr double keep_target = 0.8;     // an Easy gunner's present target counts this much of its distance

// The largest calibre on a mount; 0 without guns, NaN calibres ignored.
double largest_calibre(const Vehicle& v, std::size_t mount) {
  double m = 0.0;
  for (std::size_t g : v.mounts[mount].guns)
    if (g < v.guns.size()) m = geom::max_num(m, v.guns[g].gun.caliber);
  return m;
}

// The gun must exist both in the vehicle's design and in the unit's state, so an index outside
// either list counts as not working.
bool working(const Unit& u, std::size_t g) { return g < u.vehicle.guns.size() && g < u.guns.size() && !u.guns[g].broken; }

// Whether some mount of `enemy` with a working gun is laid at the point.
bool laid_at(const Unit& enemy, Vec2 point) {
  // bearing_from_mount, the point brought into the enemy's frame once.
  const Vec2 local = geom::ToLocal(enemy.pose)(point);
  for (std::size_t m = 0; m < enemy.vehicle.mounts.size(); ++m) {
    const auto& guns = enemy.vehicle.mounts[m].guns;
    if (std::none_of(guns.begin(), guns.end(), [&](std::size_t g) { return working(enemy, g); })) continue;
    // A mount without a state entry is taken to point along the centre of its traverse.
    const double angle = m < enemy.mounts.size() ? enemy.mounts[m].angle : enemy.vehicle.mounts[m].traverse.centre;
    const Vec2 pivot = enemy.vehicle.mounts[m].pivot;
    if (std::fabs(mount::wrap(maths::atan2(local.y - pivot.y, local.x - pivot.x) - angle)) < laid_within) return true;
  }
  return false;
}

// The bearing lies within the traverse: all round, or relative to its
// centre within the rooms on either side (also once round the circle).
bool in_traverse(const Traverse& t, double bearing) {
  if (t.full_circle) return true;
  const double rel = mount::wrap(bearing - t.centre);
  // A room may be wider than half a turn, which one wrapped angle can't show. With room_neg 1.0
  // and room_pos 4.0, a bearing at -2.5 fails as it stands but passes as -2.5 + 6.28 = 3.78.
  for (const double r : {rel, rel + two_pi, rel - two_pi})
    if (r >= -t.room_neg && r <= t.room_pos) return true;
  return false;
}

// The reach of a mount's gunner: far for a gun of 25 mm or more.
double gunner_reach(const Vehicle& v, std::size_t mount) {
  // The limit sits a hair under 0.025 so that a 25 mm calibre with a rounding error still gets the
  // far reach. A mount without guns has calibre 0 and so the short one.
  return largest_calibre(v, mount) >= 0.024999999 ? 360.0 : 45.0;
}

// A gunner's noise: the driver's, keyed apart by the mount.
void redraw(const World& world, std::size_t i, TurretGunner& g, double error) {
  // The mount number is raised by one because a factor of 0 would leave the seed of mount 0
  // without its share. The draw count goes in as well and moves on, so the next call asks for a
  // new value.
  const std::uint64_t seed = world.seed ^ ((g.mount + 1) * 0xD6E8FEB86659FD93ULL) ^ 0x7A12E7C05EED0B05ULL;
  g.aim_offset = ai::noise(seed, i, g.draws) * error;
  ++g.draws;
}

// A crew member lays the mount: able, set to lay it, not walking, at his goal.
bool manned(const Unit& u, std::size_t mount) {
  for (const CrewMember& m : u.crew_members) {
    // Written as a negated comparison so that a NaN health also counts as unable.
    if (!(m.health > 0.0) || m.walking()) continue;
    const auto* lay = std::get_if<Task::Lay>(&m.task.value);
    if (!lay || lay->mount != mount) continue;
    // A man with no goal is taken to be in place already.
    if (!m.goal || u.goal_met_by(m, *m.goal, 1e-9)) return true;
  }
  return false;
}

// The target is still worth engaging by this unit.
bool engageable(const World& world, const Unit& me, std::size_t t) {
  // The index may come from an earlier tick, so it is checked before the unit is read.
  if (t >= world.units.size()) return false;
  const Unit& o = world.units[t];
  if (o.team == me.team || o.is_knocked_out()) return false;
  // A unit built with neither guns nor engines is no target, whatever its state.
  if (o.vehicle.guns.empty() && o.vehicle.engines.empty()) return false;
  if (o.stuck_for_good()) return false;
  return world.sees(me.team, t);
}

}  // namespace

std::vector<std::size_t> manned_mounts(const Unit& u) {
  std::vector<std::size_t> out;
  for (std::size_t m = 0; m < u.vehicle.mounts.size(); ++m) {
    if (u.vehicle.mounts[m].guns.empty()) continue;
    if (u.auto_ && u.auto_->automatic(m)) continue;
    out.push_back(m);
  }
  return out;
}

std::vector<std::size_t> fighting_guns(const Unit& u) {
  const bool crewed = !manned_mounts(u).empty();
  std::vector<std::size_t> out;
  for (std::size_t g = 0; g < u.vehicle.guns.size(); ++g) {
    const CompiledGun& gun = u.vehicle.guns[g];
    if (!gun.main) {
      const double c = gun.gun.caliber;
      // A secondary gun must pass both limits. Beside a 75 mm gun it needs 45 mm; beside a 30 mm
      // gun the share asks only 18 mm, so the 19.5 mm floor decides. The negated comparisons also
      // drop a NaN calibre.
      if (!crewed || !(c >= 0.6 * largest_calibre(u.vehicle, gun.mount) - 1e-9) || !(c >= 0.0195)) continue;
    }
    out.push_back(g);
  }
  return out;
}

std::optional<double> fighting_reach(const Unit& u, std::span<const TurretGunner> gunners) {
  const Vehicle& v = u.vehicle;
  std::optional<double> reach;
  for (std::size_t m = 0; m < v.mounts.size(); ++m) {
    const auto& guns = v.mounts[m].guns;
    if (guns.empty()) continue;
    const bool worked = std::any_of(gunners.begin(), gunners.end(), [&](const TurretGunner& g) { return g.mount == m; }) ||
                        (u.auto_ && u.auto_->automatic(m));
    const bool main = std::any_of(guns.begin(), guns.end(), [&](std::size_t g) { return g < v.guns.size() && v.guns[g].main; });
    // On a worked mount only the calibre decides, so a main gun under 25 mm gets 45 m there but
    // 360 m on a mount nobody works.
    const double r = worked ? gunner_reach(v, m) : (main ? 360.0 : 45.0);
    reach = reach ? geom::max_num(*reach, r) : r;
  }
  return reach;
}

std::optional<double> fighting_distance(const Unit& u, AiSkill skill) {
  std::vector<TurretGunner> gunners;
  for (const std::size_t m : manned_mounts(u)) {
    TurretGunner g;
    g.mount = m;
    gunners.push_back(std::move(g));
  }
  const std::optional<double> reach = fighting_reach(u, gunners);
  if (!reach) return std::nullopt;
  return *reach < 360.0 ? *reach : 90.0 - ai::closeness(skill);
}

std::vector<Threat> threats(const World& world, std::size_t me, std::span<const ai::Candidate> enemies) {
  const Vec2 own = world.units[me].com();
  const double steel = aim::steel_hardness();
  std::vector<Threat> out;
  for (const ai::Candidate& c : enemies) {
    const Unit& o = world.units[c.unit];
    if (o.is_knocked_out() || o.stuck_for_good()) continue;
    const double d = geom::length(o.com() - own);
    double p = 0.0;
    // Only the round chosen for each gun is weighed, and only while that gun works. Without one p
    // stays 0, and the 0.2 in the weight below keeps the enemy on the list.
    for (std::size_t g = 0; g < o.shells.size(); ++g)
      if (working(o, g) && o.shells[g]) p = geom::max_num(p, aim::capacity(*o.shells[g], steel, d));
    const double aimed = laid_at(o, own) ? 1.5 : 1.0;
    // At 40 m, with a gun that gets through 0.05 m and is laid on the unit, the weight is (1 + 1)
    // * (1 + 0.2) * 1.5 = 3.6. Nearness stops growing at 10 m, where its factor is 5.
    out.push_back({c.unit, (40.0 / geom::max_num(d, 10.0) + 1.0) * ((p / 0.05 + 0.2) * aimed)});
  }
  return out;
}

std::vector<std::size_t> assign_order(const Unit& u, std::span<const TurretGunner> gunners) {
  std::vector<std::size_t> order(gunners.size());
  std::vector<double> key(gunners.size(), 0.0);
  for (std::size_t k = 0; k < gunners.size(); ++k) {
    order[k] = k;
    // A gunner whose mount does not exist keeps key 0 and so comes after those with a real
    // calibre.
    if (gunners[k].mount < u.vehicle.mounts.size()) key[k] = largest_calibre(u.vehicle, gunners[k].mount);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key[a] > key[b]; });
  return order;
}

std::optional<std::pair<std::size_t, Shell>> mount_round(const Unit& u, std::size_t mount) {
  const Vehicle& v = u.vehicle;
  // A copy is sorted, so the vehicle's own order of guns stays as it is.
  std::vector<std::size_t> guns = v.mounts[mount].guns;
  const auto calibre = [&](std::size_t g) { return g < v.guns.size() ? v.guns[g].gun.caliber : 0.0; };
  std::stable_sort(guns.begin(), guns.end(), [&](std::size_t a, std::size_t b) {
    if (ai::total_less(calibre(b), calibre(a))) return true;
    if (ai::total_less(calibre(a), calibre(b))) return false;
    return a < b;
  });
  for (std::size_t g : guns) {
    if (g >= u.guns.size() || u.guns[g].broken) continue;
    // What lies in the breech goes before the chosen round, as it leaves the barrel first. A gun
    // with neither gives way to the next smaller one.
    if (auto breech = u.round_in_breech(g)) return std::pair{g, std::move(*breech)};
    if (g < u.shells.size() && u.shells[g]) return std::pair{g, *u.shells[g]};
  }
  return std::nullopt;
}

double defeat_chance(const Unit& j, Vec2 from, const Shell* round) {
  if (!round) return 0.0;
  const Vehicle& v = j.vehicle;
  const double capacity = aim::capacity(*round, aim::steel_hardness(), geom::length(j.com() - from));

  // The armour on the line from the point to the vehicle's centre, in steel:
  // the outer plates met on the way in, up to the first gap behind them.
  const Vec2 a = j.pose.to_local(from);
  const Vec2 b = v.full_mass.centre;
  const double length = geom::length(b - a);
  double armour = 0.0;
  // From a point on the centre itself there is no direction to follow, so the armour stays 0 and
  // the chance becomes 1.
  if (!(length < 1e-6)) {
    double radius = 0.0;
    for (const Vec2& corner : v.outline) radius = geom::max_num(radius, geom::length(corner - b));
    const Vec2 dir = (b - a) * (1.0 / length);
    // The walk starts 1 m outside the circle round the outline, which skips the empty stretch
    // without missing a plate. A point already inside that circle starts where it is.
    double s = geom::max_num(length - (radius + 1.0), 0.0);
    Vec2 at = a + dir * s;
    const Hull& hull = v.hull;
    std::size_t face = hull.arrangement.locate(at);
    bool in_armour = false;
    for (int k = 0; k < 32 && s < length; ++k) {
      // The least distance of 1e-6 keeps the ray from hitting again the edge it has just reached.
      const auto hit = hull.arrangement.raycast(at, dir, 1e-6);
      if (!hit) break;
      // Material 0 stands for no armour here, and a face without an entry is treated alike.
      const std::uint16_t id = face < hull.face_material.size() ? hull.face_material[face].value : 0;
      if (id != 0 && !hull.table.materials.empty()) {
        const auto& list = hull.table.materials;
        const Material& m = id < list.size() ? list[id] : list.front();
        // Thickness is counted as steel by specific energy: 0.10 m of a material with 2.25e9 adds
        // 0.05 m. The last stretch is cut off at the vehicle's centre.
        armour += m.specific_energy / 4.5e9 * geom::min_num(hit->t, length - s);
        in_armour = true;
      } else if (in_armour) {
        break;
      }
      s += hit->t;
      at = hit->point;
      face = hit->face;
    }
  }
  double chance = 1.0;
  // The chance rises in a straight line from 0 at a ratio of 0.85 to 1 at 1.15, so a round that
  // just matches the armour gets 0.5. With no armour on the line it stays 1.
  if (armour > 0.0) chance = std::clamp((capacity / armour - 0.85) / 0.3, 0.0, 1.0);
  double floor = 0.0;
  // One whole track or wheel is enough for the floor. assign counts on this value when it looks
  // for gunners who can do no better.
  if (std::any_of(j.tracks.begin(), j.tracks.end(), [](const Component& c) { return !c.broken; })) {
    floor = 0.3;
  } else if (std::any_of(j.wheels.begin(), j.wheels.end(), [](const WheelState& w) { return !w.part.broken; })) {
    floor = 0.3;
  }
  return geom::max_num(chance, floor);
}

std::optional<double> heading(const World& world, std::size_t me, std::optional<double> face) {
  const Unit& u = world.units[me];
  const Vec2 own = u.com();
  const std::vector<Threat> list = threats(world, me, ai::visible_enemies(world, me, own));
  if (list.empty()) return std::nullopt;

  struct Weighted {
    std::size_t mount;
    double weight;
  };
  std::vector<Weighted> mounts;
  double total = 0.0;
  for (std::size_t m = 0; m < u.vehicle.mounts.size(); ++m) {
    const auto& guns = u.vehicle.mounts[m].guns;
    if (std::none_of(guns.begin(), guns.end(), [&](std::size_t g) { return working(u, g); })) continue;
    // Calibre squared makes the big gun rule the heading: a 75 mm mount weighs 25 times a 15 mm
    // one.
    const double c = largest_calibre(u.vehicle, m);
    mounts.push_back({m, c * c});
    total += c * c;
  }
  // Guards the division in score when no mount works or the calibres are 0.
  total = geom::max_num(total, 1e-12);

  // The strict comparison leaves equal threats to the earlier one in the list.
  std::size_t top = 0;
  for (std::size_t k = 1; k < list.size(); ++k)
    if (list[k].weight > list[top].weight) top = k;

  const double h0 = u.pose.angle;
  std::vector<double> bearing(list.size());
  std::vector<Vec2> local(list.size());
  for (std::size_t k = 0; k < list.size(); ++k) {
    const Vec2 at = world.units[list[k].unit].com();
    const Vec2 d = at - own;
    bearing[k] = maths::atan2(d.y, d.x);
    local[k] = u.pose.to_local(at);
  }
  // The middle of the arc the mount can really reach: with rooms of 1.0 and 0.5 on the two sides
  // it lies 0.25 rad off the traverse centre.
  const auto middle = [&](std::size_t m) {
    const Traverse& t = u.vehicle.mounts[m].traverse;
    return t.centre + (t.room_pos - t.room_neg) / 2.0;
  };

  std::vector<double> candidates{h0};
  // Each candidate turns the hull so that one threat lies in the middle of one mount's arc.
  // Finding good headings this way needs no search round the circle.
  for (std::size_t k = 0; k < list.size(); ++k)
    for (const Weighted& w : mounts) candidates.push_back(mount::wrap(bearing[k] - middle(w.mount)));
  if (face) candidates.push_back(mount::wrap(bearing[top] - *face));

  const auto score = [&](double x) {
    double sum = 0.0;
    for (std::size_t k = 0; k < list.size(); ++k) {
      double cover = 0.0;
      for (const Weighted& w : mounts) {
        const Vec2 pivot = u.vehicle.mounts[w.mount].pivot;
        // The local positions belong to the present heading h0, so turning the hull to x shifts
        // every bearing by h0 - x. From h0 = 0 to x = 0.5, a threat at 0.5 rad comes to lie dead
        // ahead.
        const double b = mount::wrap(maths::atan2(local[k].y - pivot.y, local[k].x - pivot.x) + mount::wrap(h0 - x));
        if (in_traverse(u.vehicle.mounts[w.mount].traverse, b)) cover += w.weight;
      }
      sum += list[k].weight * cover;
    }
    double s = sum / total;
    // The preferred facing adds at most half the worst threat's weight, and nothing once it points
    // a quarter turn or more away.
    if (face) s += list[top].weight * 0.5 * geom::max_num(maths::cos(mount::wrap(bearing[top] - x - *face)), 0.0);
    return s;
  };

  double choice = h0;
  // The small addend matters when the present heading scores 0: a candidate then still has to
  // bring something to bear.
  double bar = 1.15 * score(h0) + 1e-9;
  for (std::size_t k = 1; k < candidates.size(); ++k) {
    const double s = score(candidates[k]);
    if (s > bar) {
      choice = candidates[k];
      // The bar rises to the new score, so later candidates compete with the best so far and a tie
      // keeps the earlier one.
      bar = geom::max_num(bar, s);
    }
  }
  // Exact comparison works here because choice is a plain copy of h0 until a candidate replaces
  // it.
  if (choice == h0) return std::nullopt;
  return choice;
}

// ---- The commander's gunners ---------------------------------------------------

void assign(World& world, std::size_t i, AiSkill skill, AiState& state) {
  const Unit& u = world.units[i];
  const Vehicle& v = u.vehicle;
  const double now = world.time;
  const double error = ai::aim_error(skill);

  std::vector<Threat> weights;
  // An Easy gunner goes by distance alone, so the threats are not worked out for him.
  if (skill != AiSkill::Easy) weights = threats(world, i, ai::visible_enemies(world, i, u.com()));
  const auto weight_of = [&](std::size_t j) {
    for (const Threat& t : weights)
      if (t.unit == j) return t.weight;
    // An enemy the mount can engage but that threats left out keeps a small weight instead of
    // dropping out.
    return 0.1;
  };

  // Each gunner's candidates with its chance of getting through their armour.
  struct Chance {
    ai::Candidate enemy;
    double chance = 0.0;
  };
  // Each mount's round, found once: the aim points below use it too, and
  // nothing here changes the unit.
  std::vector<std::vector<Chance>> lists(state.turrets.size());
  std::vector<std::optional<std::pair<std::size_t, Shell>>> rounds(state.turrets.size());
  for (std::size_t k = 0; k < state.turrets.size(); ++k) {
    const std::size_t m = state.turrets[k].mount;
    if (m >= v.mounts.size()) continue;
    const Vec2 at = u.mount_world(m);
    // A mount with nothing to fire gets chance 0 against everyone. The floor of 0.05 in the score
    // below still lets its gunner take a target.
    const auto& round = rounds[k] = mount_round(u, m);
    for (const ai::Candidate& c : auto_turret::candidates_within(world, i, m, gunner_reach(v, m), 0.25))
      lists[k].push_back({c, defeat_chance(world.units[c.unit], at, round ? &round->second : nullptr)});
  }

  std::vector<std::pair<std::size_t, double>> load;  // enemy, summed chance of the gunners on it
  const auto load_of = [&](std::size_t j) {
    for (const auto& [e, l] : load)
      if (e == j) return l;
    return 0.0;
  };
  // The order matters because each choice adds to load, which the later gunners with smaller guns
  // then see.
  for (std::size_t k : assign_order(u, state.turrets)) {
    TurretGunner& g = state.turrets[k];
    const std::optional<std::uint64_t> present = g.target;
    const Chance* best = nullptr;
    double best_key = 0.0;
    for (const Chance& c : lists[k]) {
      const std::size_t j = c.enemy.unit;
      if (skill == AiSkill::Easy) {
        // A present target at 100 m counts as 80 m, so another enemy must be nearer than that to
        // take its place.
        const double key = present == j ? c.enemy.distance * keep_target : c.enemy.distance;
        if (!best || ai::total_less(key, best_key) || (!ai::total_less(best_key, key) && j < best->enemy.unit)) {
          best = &c;
          best_key = key;
        }
        continue;
      }
      // The best chance that any other gunner has against this enemy, whether or not he will
      // choose it.
      double others = 0.0;
      for (std::size_t o = 0; o < lists.size(); ++o)
        if (o != k)
          for (const Chance& oc : lists[o])
            if (oc.enemy.unit == j) others = geom::max_num(others, oc.chance);
      // Doubles the score where this gunner is the only one likely to get through. The limit lies
      // just above 0.3 so that others who have only the running-gear floor of defeat_chance don't
      // spoil the bonus.
      const double bonus = others <= 0.300000001 && c.chance > 0.5 ? 2.0 : 1.0;
      // Heavier targets bear more gunners: 25 t gives 1 and 50 t gives 2, held between 0.4 and 3.
      const double rho = std::clamp(world.units[j].vehicle.full_mass.mass / 25000.0, 0.4, 3.0);
      const double lambda = 2.0 * load_of(j);
      const double keep = present == j ? 1.2 : 1.0;
      // With a summed chance of 1.0 already on the enemy, lambda is 2: a 25 t target's score is
      // divided by 3, a 50 t target's by 2.
      const double score = weight_of(j) * geom::max_num(c.chance, 0.05) * bonus / (lambda / rho + 1.0) * keep;
      // Scores within 1e-12 count as equal and go to the lower unit index, so rounding noise
      // doesn't decide.
      if (!best || score > best_key + 1e-12 || (std::fabs(score - best_key) <= 1e-12 && j < best->enemy.unit)) {
        best = &c;
        best_key = score;
      }
    }
    if (!best) {
      // The error is drawn anew only when a target is really lost, not on each pass without one.
      if (present) {
        g.target.reset();
        g.seen_since = now;
        g.choice.reset();
        g.blocked.reset();
        redraw(world, i, g, error);
      }
      continue;
    }
    const std::size_t j = best->enemy.unit;
    bool added = false;
    // The load is booked before the check for an unchanged target below, so gunners who stay on
    // their enemy weigh on later choices too.
    for (auto& [e, l] : load)
      if (e == j) {
        l += best->chance;
        added = true;
      }
    if (!added) load.emplace_back(j, best->chance);
    // Keeping the target leaves the reaction clock, the aim point and the aiming error untouched.
    if (present == j) continue;
    g.target = j;
    // If the commander already watches this enemy, the gunner takes over his time of sighting and
    // need not react afresh. Otherwise the delay in lay_and_fire starts now.
    g.seen_since = state.target == j && state.target_visible ? state.seen_since : now;
    g.choice.reset();
    g.blocked.reset();
    redraw(world, i, g, error);
  }

  // Aim points on the targets.
  const bool learning = state.mind.generation != 0 && (state.mind.off & 2u) == 0;
  for (std::size_t k = 0; k < state.turrets.size(); ++k) {
    TurretGunner& g = state.turrets[k];
    if (g.mount >= v.mounts.size()) continue;
    const std::span<const std::size_t> guns = v.mounts[g.mount].guns;
    // Runs ahead of the choice below, which reads this memory.
    g.memory.observe(world, i, guns, g.choice);
    if (skill == AiSkill::Easy || !g.target) {
      g.choice.reset();
      continue;
    }
    const auto& round = rounds[k];
    // Without a round there is nothing to judge a spot by, so the last choice stays.
    if (!round) continue;
    const std::optional<Scatter> scatter = u.scatter(round->first);
    const aim::ShotPlan plan{round->second, i, u.mount_world(g.mount), scatter ? scatter->total : 0.0, error, skill};
    g.choice = aim::choose_or_keep_by(world, plan, *g.target, g.memory, g.choice, learning);
  }
}

void lay_and_fire(World& world, std::size_t i, AiSkill skill, AiState& state) {
  const Unit& u = world.units[i];
  const double now = world.time;
  const Vec2 own = u.com();
  for (TurretGunner& g : state.turrets) {
    // Cleared first, so that each early way out below leaves the guns silent.
    g.fire = false;
    g.lesser = false;
    if (!g.target) {
      g.aim.reset();
      continue;
    }
    if (!engageable(world, u, *g.target) || g.mount >= u.vehicle.mounts.size()) {
      g.target.reset();
      g.choice.reset();
      g.aim.reset();
      continue;
    }
    const Unit& t = world.units[*g.target];
    const std::size_t m = g.mount;
    const CompiledMount& mount = u.vehicle.mounts[m];
    const Vec2 target_com = t.com();
    const double d = geom::length(target_com - own);

    // Lay point: the target's centre of mass (or the chosen spot on it), led
    // by the mount's fastest round, turned by the gunner's aiming error.
    Vec2 offset;
    // A choice names the target it was made for. One made for another unit is ignored and the
    // centre of mass used.
    if (g.choice && g.choice->target == *g.target) offset = t.pose.to_world(g.choice->local) - target_com;
    // Also the speed assumed when no gun of the mount has a round chosen, which keeps the flight
    // time finite.
    double v = 100.0;
    for (std::size_t gun : mount.guns)
      if (gun < u.shells.size() && u.shells[gun]) v = geom::max_num(v, u.shells[gun]->muzzle_velocity);
    const Vec2 at = u.mount_world(m);
    const Vec2 q = target_com + offset;
    const double lead = ai::lead_fraction(skill);
    // Two passes: the first flight time is taken to where the target is, the second to where it
    // would be by then. The skill's share of lead scales both.
    const double t1 = geom::length(at - q) / v * lead;
    const Vec2 q1 = q + t.velocity * t1;
    const double t2 = geom::length(at - q1) / v * lead;
    const Vec2 q2 = q + t.velocity * t2;
    // Turning about the mount makes the error an angle, so the miss in metres grows with distance.
    g.aim = at + (q2 - at).rotated(g.aim_offset);

    // Ready to fire?
    if (!(now - g.seen_since >= ai::reaction_time(skill))) continue;
    // From here on a failed test only keeps the guns silent; the aim point set above stays, so the
    // mount can go on following the target.
    if (!manned(u, m)) continue;
    if (!(d <= gunner_reach(u.vehicle, m))) continue;
    const double b = u.bearing_from_mount(m, *g.aim);
    if (!in_traverse(mount.traverse, b)) continue;
    // At 100 m the allowance is 0.8 / 100 = 0.008 rad. The lower limit takes over beyond 400 m and
    // the upper one within about 27 m.
    double tolerance = ai::clamp(maths::atan(0.8 / geom::max_num(d, 1.0)), 0.002, 0.03);
    // A chosen spot can only tighten the allowance: a half width of 0.5 m at 100 m brings it down
    // to 0.005 rad. Very small spots count as 0.3 m.
    if (g.choice && g.choice->target == *g.target)
      tolerance = geom::min_num(
          tolerance, geom::max_num(maths::atan(geom::max_num(g.choice->half_width, 0.3) / geom::max_num(d, 1.0)), 0.002));
    const std::vector<std::size_t> guns = ai::ready_guns(u, m, d <= lesser_within);
    const double angle = m < u.mounts.size() ? u.mounts[m].angle : mount.traverse.centre;
    if (guns.empty() || !(std::fabs(mount::wrap(b - angle)) < tolerance)) continue;

    // Every ready gun's line must be clear.
    bool clear = true;
    // The mount fires as a whole, so a single gun without a clear line holds back the others.
    for (std::size_t gun : guns) {
      const auto muzzle = u.vehicle.muzzle(gun, u.pose, angle);
      if (!muzzle) {
        clear = false;
        break;
      }
      const ai::FireLine line = ai::line_of_fire_from(world, i, gun, muzzle->first, muzzle->second, d);
      if (line != ai::FireLine::Clear) {
        // Only the first moment of a blockage is noted, so its length can be told from it. The
        // flag says whether a friend is in the way.
        if (!g.blocked) g.blocked = std::pair{now, line == ai::FireLine::Friend};
        clear = false;
        break;
      }
      // The stretch to search for wrecks runs from the muzzle to 2 m short of the target's centre:
      // at 100 m with the muzzle 4 m ahead it is 94 m.
      const double reach = d - geom::max_num(geom::dot(muzzle->first - own, muzzle->second), 0.0) - 2.0;
      if (auto_turret::wreck_in_way(world.units, i, *g.target, muzzle->first, muzzle->second, reach)) {
        if (!g.blocked) g.blocked = std::pair{now, false};
        clear = false;
        break;
      }
    }
    if (!clear) continue;
    g.fire = true;
    g.lesser = d <= lesser_within;
    // Deciding to fire ends any blockage and draws a new aiming error for the next shot.
    g.blocked.reset();
    redraw(world, i, g, ai::aim_error(skill));
  }
}

}  // namespace turrets

}  // namespace sim
