// Shot dispersion: the spread of a gun from its calibre, barrel length and
// round, the grouping the designer shows for it, and the spread of a gun in
// battle with its condition, the motion of vehicle and turret, and haste.

#include <algorithm>
#include <cmath>

#include "sim/unit/unit.hpp"

namespace sim::world {

double gun_factor(double caliber, double barrel_length, std::optional<double> muzzle_velocity) {
  // 48 calibres and 750 m/s are the neutral points: a longer barrel and a
  // faster round tighten the group.
  const double calibres = geom::max_num(barrel_length / (caliber <= 1e-6 ? 1e-6 : caliber), 1.0);
  const double mm = geom::max_num(caliber * 1000.0, 1.0);
  const double velocity =
      muzzle_velocity ? std::clamp(std::sqrt(750.0 / geom::max_num(*muzzle_velocity, 1.0)), 0.8, 2.0) : 1.0;
  return std::clamp(std::sqrt(48.0 / calibres), 0.7, 2.0) * (0.016 / std::sqrt(mm) + 0.0012) * velocity;
}

std::optional<Grouping> grouping(const Vehicle& vehicle, std::size_t g) {
  if (g >= vehicle.guns.size()) return std::nullopt;
  const Gun& gun = vehicle.guns[g].gun;
  const std::vector<Shell> rounds = ammunition_for(vehicle, gun);
  const Shell* round = rounds.empty() ? nullptr : &rounds.front();
  Grouping out;
  out.sigma = gun_factor(gun.caliber, gun.barrel_length,
                         round ? std::optional<double>(round->muzzle_velocity) : std::nullopt);
  const double c = gun.caliber;
  const double load = round ? round_load_time(*round) : mount::loading_time(c, 16000.0 * c * c * c);
  double quickest = load;
  if (const auto* clip = std::get_if<Feed::Clip>(&gun.feed.value)) {
    const double n = clip->rounds == 0 ? 1.0 : static_cast<double>(std::min<std::uint32_t>(clip->rounds, 60));
    quickest = n > 1.0 ? geom::max_num(0.25 * load, 0.1) : load * (1.0 + 0.35 * (n - 1.0));
  } else if (std::holds_alternative<Feed::Autoloader>(gun.feed.value)) {
    quickest = geom::max_num(0.6 * load, 0.1);
  }
  out.rapid = out.sigma * (1.0 + 0.6 * std::clamp(1.0 - quickest, 0.0, 1.0));
  out.at_100 = 3.92 * out.sigma * 100.0;
  out.at_500 = 3.92 * out.sigma * 500.0;
  if (round) out.round = round->name;
  return out;
}

}  // namespace sim::world

namespace sim {

std::optional<Scatter> Unit::scatter(std::size_t g) const {
  if (g >= vehicle.guns.size()) return std::nullopt;
  const CompiledGun& gun = vehicle.guns[g];
  std::optional<Shell> round = round_in_breech(g);
  if (!round && g < shells.size()) round = shells[g];
  Scatter s;
  s.gun = world::gun_factor(gun.gun.caliber, gun.gun.barrel_length,
                            round ? std::optional<double>(round->muzzle_velocity) : std::nullopt);
  // Working order: worn, broken or shot through, a gun scatters more.
  double q = 1.0;
  if (g < guns.size())
    q = condition(&guns[g]) *
        geom::max_num(1.0 - 4.0 * volume_lost(Part{Part::Gun{static_cast<std::uint32_t>(g)}}), 0.2);
  s.condition = 2.0 - std::clamp(q, 0.0, 1.0);
  // A turret slewing at 0.4 rad/s, or driving at 4 m/s, doubles it.
  const double slew = gun.mount < mounts.size() ? mounts[gun.mount].velocity : 0.0;
  s.motion = geom::min_num(1.0 + std::fabs(slew + angular_velocity) / 0.4 + 0.25 * geom::length(velocity), 4.0);
  // A gun that fires again within a second scatters more.
  const GunCycle c = cycle(g);
  const bool in_clip = c.rounds >= 2 && std::holds_alternative<Feed::Clip>(gun.gun.feed.value) && g < clip.size() &&
                       clip[g] < c.rounds;
  const double t = in_clip ? c.interval : c.time;
  s.haste = 1.0 + 0.6 * std::clamp(1.0 - t / geom::max_num(q, 0.05), 0.0, 1.0);
  s.total = s.gun * s.condition * s.motion * s.haste;
  return s;
}

}  // namespace sim
