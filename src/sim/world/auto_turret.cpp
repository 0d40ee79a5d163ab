#include "sim/world/auto_turret.hpp"

#include "sim/core/json.hpp"
#include "sim/world/unit.hpp"

namespace sim {

AutoTurrets AutoTurrets::with_modes(std::span<const MountMode> modes) {
  AutoTurrets a;
  a.modes.assign(modes.begin(), modes.end());
  a.gunners.resize(modes.size());
  return a;
}

std::optional<Vec2> Unit::mount_aim(std::size_t m, std::optional<Vec2> fallback) const {
  const bool commanded = brain.is<Brain::Player>() || brain.is<Brain::Hunter>();
  if (commanded && auto_ && auto_->automatic(m)) {
    if (is_knocked_out() || m >= auto_->gunners.size()) return std::nullopt;
    return auto_->gunners[m].aim;
  }
  if (brain.is<Brain::Hunter>()) {
    for (const TurretGunner& g : ai.turrets)
      if (g.mount == m) {
        if (g.aim) return g.aim;
        break;
      }
  }
  return fallback;
}

TAVROSEL_JSON_DEFINE(AutoGunner);
TAVROSEL_JSON_DEFINE(AutoTurrets);

}  // namespace sim
