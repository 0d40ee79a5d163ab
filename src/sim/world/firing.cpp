// Guns fire: every gun that is triggered, crewed, loaded and ready puts a
// shell in flight with a small random error of aim, its reload restarts and
// its ammunition is accounted, the breech strikes the crew behind it, and a
// barrel that already reaches into something has its shell strike at once.
// Otherwise the new shell first moves in the next step.

#include <cmath>
#include <numbers>

#include "sim/core/maths.hpp"
#include "sim/world/world.hpp"
#include "sim/shell/shell.hpp"

namespace sim {

namespace {

// Whether gun g of mount m answers its mount's trigger: a gun of at least
// 0.6 of the mount's largest calibre fires with `fire`, a lesser one needs
// `lesser` as well.
bool answers(const Vehicle& v, std::size_t g, std::size_t m, bool fire, bool lesser) {
  if (!fire) return false;
  double largest = 0.0;
  if (m < v.mounts.size())
    for (std::size_t k : v.mounts[m].guns)
      if (k < v.guns.size()) largest = geom::max_num(largest, v.guns[k].gun.caliber);
  return v.guns[g].gun.caliber >= 0.6 * largest - 1e-9 || lesser;
}

bool triggered(const Unit& u, std::size_t g, std::size_t m) {
  const CompiledGun& gun = u.vehicle.guns[g];
  if (u.brain.is<Brain::Hunter>()) {
    for (const TurretGunner& t : u.ai.turrets)
      if (t.mount == m) return answers(u.vehicle, g, m, t.fire, t.lesser);
  }
  const bool commanded = u.brain.is<Brain::Player>() || u.brain.is<Brain::Hunter>();
  if (commanded && u.auto_ && u.auto_->automatic(m) && m < u.auto_->gunners.size()) {
    const AutoGunner& a = u.auto_->gunners[m];
    return answers(u.vehicle, g, m, a.fire, a.lesser);
  }
  return gun.main ? u.controls.fire : u.controls.fire_secondary;
}

// A member lays mount m: able, standing, at his goal if he has one.
bool laid(const Unit& u, std::size_t m) {
  if (m < u.vehicle.mounts.size() && u.vehicle.mounts[m].guns.empty()) return true;
  for (const CrewMember& c : u.crew_members) {
    const auto* lay = std::get_if<Task::Lay>(&c.task.value);
    if (!(c.health > 0.0) || !lay || lay->mount != m || c.walking()) continue;
    if (!c.goal || u.goal_met_by(c, *c.goal, 1e-9)) return true;
  }
  return false;
}

// The flight time to a point `distance` away, stepped as a shell flies.
double flight_time(const Shell& round, double distance) {
  const double range = geom::min_num(geom::max_num(distance, 0.0), 600.0);
  double v = geom::max_num(round.muzzle_velocity, 1e-9);
  const double k = -0.18 * cross_section(round.diameter) / geom::max_num(round.mass, 1e-9);
  double t = 0.0;
  if (v <= 1.0 || range <= v / 60.0) {
    t = range / v;
  } else {
    double covered = 0.0;
    int steps = 0;
    for (;;) {
      const double step = v / 60.0;
      covered += step;
      v *= maths::exp(k * step);
      ++steps;
      if (!(v > 1.0) || covered + v / 60.0 >= range) break;
    }
    t = steps / 60.0 + geom::max_num(range - covered, 0.0) / v;
  }
  return geom::max_num(t, 0.0001);
}

}  // namespace

void World::fire_guns() {
  const std::size_t n = units.size();
  std::optional<ObstacleIndex> scratch;
  const ObstacleIndex* index = nullptr;
  std::optional<PosedUnits> posed;
  for (std::size_t i = 0; i < n; ++i) {
    Unit& u = units[i];
    if (u.cleared) continue;
    if (!u.controls.fire && !u.controls.fire_secondary && !u.auto_ && u.ai.turrets.empty()) continue;
    if (u.is_knocked_out()) continue;
    const Vehicle& v = u.vehicle;
    for (std::size_t g = 0; g < u.guns.size() && g < v.guns.size(); ++g) {
      const CompiledGun& gun = v.guns[g];
      const std::size_t m = gun.mount;
      if (!triggered(u, g, m) || !laid(u, m)) continue;
      if (u.guns[g].broken || g >= u.reload.size() || u.reload[g] > 0.0 || g >= u.shells.size() || !u.shells[g]) continue;
      if (!u.has_round(g)) continue;
      std::optional<Shell> round = u.round_in_breech(g);
      if (!round) continue;
      const double angle = m < u.mounts.size() ? u.mounts[m].angle : (m < v.mounts.size() ? v.mounts[m].traverse.centre : 0.0);
      const auto muzzle = v.muzzle(g, u.pose, angle);
      if (!muzzle) continue;

      // A fuse set by aim is set for the flight to the point the mount lays on.
      if (auto* timed = std::get_if<Fuse::Timed>(&round->fuse.value); timed && timed->set_by_aim)
        if (const std::optional<Vec2> aim = u.mount_aim(m, u.controls.aim))
          timed->time_s = flight_time(*round, geom::length(*aim - muzzle->first) + timed->offset_m);

      double sigma = 0.0;
      if (!no_scatter)
        if (const auto s = u.scatter(g)) sigma = s->total;
      const bool commanded = u.brain.is<Brain::Player>() || u.brain.is<Brain::Hunter>();
      if (commanded && u.auto_ && u.auto_->automatic(m)) sigma *= 5.0;
      SplitMix64 draws{((std::uint64_t{i} << 32) | g) ^ seed ^ (tick * SplitMix64::gamma)};
      // One draw per statement: the order of a sum's operands is the compiler's.
      const double u1 = draws.unit();
      const double u2 = draws.unit();
      const double u3 = draws.unit();
      const double u4 = draws.unit();
      const double error = (u1 + u2 + u3 + u4 - 2.0) * std::sqrt(3.0) * sigma;
      const std::uint64_t shell_seed = draws.next();
      const Vec2 turned = muzzle->second.rotated(error);
      const double len = geom::length(turned);
      const Vec2 dir = len < 1e-12 ? Vec2{} : Vec2{turned.x / len, turned.y / len};

      Flying f;
      f.speed = round->muzzle_velocity;
      f.shell = std::move(*round);
      f.pos = f.origin = muzzle->first;
      f.dir = dir;
      f.shooter = i;
      f.mount = g;
      f.fired_at = time;
      f.seed = shell_seed;
      flying.push_back(std::move(f));

      u.gun_fired(g);
      ++shots_fired;
      recoil_strikes(i, g);

      // The barrel check: something already where the barrel reaches.
      const Vec2 back = muzzle->first - dir * (gun.gun.barrel_length + 0.001);
      if (!index) index = &world::index_for(*this, scratch);
      const double width = gun.gun.caliber + 0.1;
      const std::vector<std::size_t> candidates = index->outline_grid
                                                      ? index->outline_grid->query_segment(back, muzzle->first, width)
                                                      : std::vector<std::size_t>{};
      if (!posed) posed.emplace(*this);
      const HitTargets hit = posed->near(back, muzzle->first, width, i, candidates);
      const std::optional<double> contact = ballistics::first_contact_distance(
          hit.targets, nullptr, ballistics::first_contact, back, dir, gun.gun.caliber, gun.gun.barrel_length);
      if (!contact) continue;
      Flying shell = std::move(flying.back());
      flying.pop_back();
      shell.pos = back;
      strike(std::move(shell), *contact, &*posed);
    }
  }
}

}  // namespace sim
