// Firing a shell: the muzzle, the barrels beside it, the simulator's state
// and the admission of every further projectile of a shot.

#include "sim/ballistics/sim.hpp"

#include <algorithm>
#include <cmath>

#include "sim/ballistics/finite.hpp"
#include "sim/core/maths.hpp"
#include "sim/shell/shell_fix.hpp"
#include "sim/core/angles.hpp"

namespace sim {

// Runs one shot from the muzzle to a finished ShotResult. fire_from checks its input, builds a Sim
// and the first projectile, and adds to that projectile's skip list the barrels it starts in but
// passes. It queues that projectile itself with id 0; launch admits later ones behind it with ids
// from 1 up, and finish drains the queue from the front. The Sim points at the config and views
// the caller's targets and wounds, so all of these must outlive it.
Sim::Sim(std::span<const Target> targets_, std::span<const std::vector<Wound>> wounds_, const SimConfig& config_)
    : Sim(targets_, std::span<const std::span<const Wound>>(ballistics::wound_views(wounds_)), config_) {}

Sim::Sim(std::span<const Target> targets_, std::span<const std::span<const Wound>> wounds_, const SimConfig& config_)
    : targets(targets_),
      bodies(ballistics::posed_bodies(targets_)),
      wounds(wounds_.begin(), wounds_.end()),
      config(&config_),
      rng{config_.seed} {
  runs = ballistics::body_runs(bodies, config_.groups);
}

void Sim::launch(Projectile p) {
  // A NaN compares false here, so the finite test has to follow. At the default floors a 1 g piece
  // needs about 245 m/s, as 0.5 × 0.001 × 245² ≈ 30 J.
  if (p.mass * 0.5 * p.speed * p.speed < config->min_energy || p.speed < config->min_speed) return;
  // A projectile whose numbers left the finite range would write numbers no
  // reader takes back; it is dropped like one too weak to fly.
  if (!ballistics::finite_state(p)) return;
  // The fired shell holds id 0, so a cap of 3 lets ids 1 and 2 through and refuses the next.
  // Projectiles dropped before this point neither use an id nor set truncated.
  if (!(next_id < config->max_projectiles)) {
    result.truncated = true;
    return;
  }
  p.id = next_id++;
  queue.push_back(std::move(p));
}

void Sim::event(const Projectile& p, std::optional<std::size_t> target, EventKind kind) {
  Event e{p.time, p.pos, p.id, p.kind, p.generation, target, std::move(kind)};
  if (!ballistics::finite_event(e)) return;
  result.events.push_back(std::move(e));
}

std::pair<bool, double> Sim::passes_barrel(const Barrel& barrel, const Target& target, Vec2 pos, Vec2 dir,
                                           double diameter, std::uint32_t id, std::uint64_t seed) {
  // Combined widths over 1.5 m, held between 0.02 and 1: a 0.1 m shell and a 0.2 m barrel give 0.3
  // / 1.5 = 0.2.
  const double chance = geom::min_num(
      geom::max_num((geom::max_num(diameter, 0.0) + geom::max_num(barrel.outer_diameter, 0.0)) / 1.5, 0.02), 1.0);
  const Vec2 p = target.pose.to_local(pos);
  // In the body frame the path is followed to x = exposed_from. With exposed_from 1, p (3, -1.4)
  // and d (-0.8, 0.6) it arrives at y = 0.1, a strike for widths of 0.1 and 0.2, whose half sum is
  // 0.15.
  const Vec2 d = dir.rotated(-target.pose.angle);
  // A path running back toward the barrel's root across it strikes it.
  if (d.x < -1e-9 &&
      std::fabs(((barrel.exposed_from - p.x) * d.y) / d.x + p.y) < (diameter + barrel.outer_diameter) * 0.5)
    return {false, chance};
  // Hashing instead of drawing from rng leaves the shot's random sequence alone and gives the same
  // projectile and barrel the same u at every meeting.
  const std::uint64_t z = ((barrel.seed * 0xd6e8feb86659fd93ULL) ^ (std::uint64_t{id} * 0xa0761d6478bd642fULL) ^ seed) +
                          0x3c6ef372fe94f82aULL;
  const double u = static_cast<double>(SplitMix64::mix(z) >> 11) * 0x1.0p-53;
  // u lies in [0, 1), so a chance of 1 never passes, while 0.2 passes when u is 0.2 or more.
  return {chance <= u, chance};
}

ShotResult Sim::finish() {
  while (!queue.empty()) {
    Projectile next = std::move(queue.front());
    queue.pop_front();
    run_projectile(std::move(next));
  }
  result.projectiles = next_id;
  return std::move(result);
}

namespace ballistics {

const Warhead& inert_warhead() {
  static const Warhead solid{};
  return solid;
}

namespace {

// The lanes sit at -0.4, -0.2, 0, 0.2 and 0.4 of the diameter, so a 0.1 m shell is sampled up to
// 0.04 m off its axis.
constexpr double lane_factors[5] = {(0 + 0.5) / 5 - 0.5, (1 + 0.5) / 5 - 0.5, (2 + 0.5) / 5 - 0.5,
                                    (3 + 0.5) / 5 - 0.5, (4 + 0.5) / 5 - 0.5};

// Whether the barrel's exposed solid holds one of the shell's lane points
// just ahead of the muzzle.
bool barrel_met(const Barrel& barrel, const PosedBody& body, Vec2 muzzle, Vec2 dir, double diameter) {
  const Hull& hull = *body.target->hull;
  const Vec2 side{-dir.y, dir.x};
  for (const double k : lane_factors) {
    const Vec2 local = body.to_local(side * (k * diameter) + muzzle + dir * 1e-5);
    if (!(local.x > barrel.exposed_from)) continue;
    const FaceId face = hull.arrangement.locate(local);
    if (face < hull.face_material.size() && hull.face_material[face].value != 0) return true;
  }
  return false;
}

Projectile fired_shell(const Shell& shell, Vec2 muzzle, Vec2 direction) {
  Projectile p;
  p.casing = shell.round.casing;
  if (const auto* t = std::get_if<Fuse::Timed>(&shell.fuse.value)) p.fuse_time = t->time_s;
  if (const auto* f = std::get_if<Fuse::Proximity>(&shell.fuse.value)) p.arming_distance = f->arming_m;
  // Borrowed, not copied: the shell must stay alive until the shot is finished.
  p.warhead = &shell.warhead;
  p.fuse = shell.fuse;
  p.pos = muzzle;
  const Vec2 velocity = direction * shell.muzzle_velocity;
  p.speed = geom::length(velocity);
  p.dir = p.speed < 1e-12 ? Vec2{} : Vec2{velocity.x / p.speed, velocity.y / p.speed};
  p.mass = shell.mass;
  p.diameter = shell.diameter;
  p.penetrator_quality = shell.penetrator_quality;
  p.ricochet_angle = shell.ricochet_angle_deg * sim::degree;
  p.overmatch_ratio = shell.overmatch_ratio;
  p.lanes = 5;
  return p;
}

}  // namespace

std::vector<std::span<const Wound>> wound_views(std::span<const std::vector<Wound>> wounds) {
  return std::vector<std::span<const Wound>>(wounds.begin(), wounds.end());
}

ShotResult fire_from(std::span<const Target> targets, std::span<const std::vector<Wound>> wounds,
                     std::span<const std::size_t> skip, const Shell& shell, Vec2 muzzle, Vec2 direction,
                     const SimConfig& config) {
  const std::vector<std::span<const Wound>> views = wound_views(wounds);
  return fire_from(targets, std::span<const std::span<const Wound>>(views), skip, shell, muzzle, direction, config);
}

ShotResult fire_from(std::span<const Target> targets, std::span<const std::span<const Wound>> wounds,
                     std::span<const std::size_t> skip, const Shell& shell, Vec2 muzzle, Vec2 direction,
                     const SimConfig& config) {
  const double len = geom::length(direction);
  const Vec2 dir = len < 1e-12 ? Vec2{} : Vec2{direction.x / len, direction.y / len};
  if (dir.x == 0.0 && dir.y == 0.0) return {};
  if (!shell.check()) return {};
  if (!fit_to_fire(shell, shell_fix::max_submunitions) || !finite_inputs(targets, muzzle, dir, config)) return {};

  Sim sim(targets, wounds, config);
  Projectile p = fired_shell(shell, muzzle, dir);
  for (const std::size_t i : skip)
    if (i < targets.size()) p.skip.push_back(i);

  for (const Barrel& barrel : config.barrels) {
    // p.skip grows in this loop, so a second entry for a barrel already passed is left out and
    // records no second event.
    if (!(barrel.target < targets.size()) || std::find(p.skip.begin(), p.skip.end(), barrel.target) != p.skip.end())
      continue;
    const Target& t = targets[barrel.target];
    if (!t.hull->arrangement.bounds || !barrel_met(barrel, sim.bodies[barrel.target], muzzle, p.dir, p.diameter))
      continue;
    const auto [passed, chance] = Sim::passes_barrel(barrel, t, muzzle, p.dir, p.diameter, 0, config.seed);
    if (!passed) continue;  // the shell starts inside the barrel's solid
    p.skip.push_back(barrel.target);
    p.passed_barrels.push_back(barrel.target);
    sim.event(p, std::nullopt, EventKind{EventKind::PassedBarrel{chance}});
  }

  // Queued directly, since launch would number it from 1 up and could drop it at the energy or
  // speed floor.
  sim.queue.push_back(std::move(p));
  return sim.finish();
}

}  // namespace ballistics
}  // namespace sim
