// Shot dispersion: the spread of a gun from its calibre, barrel length and
// round, and the grouping the designer shows for it. (The dispersion of a
// gun in battle, with its condition, motion and haste, joins the firing.)

#include <algorithm>
#include <cmath>

#include "sim/world/unit.hpp"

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
