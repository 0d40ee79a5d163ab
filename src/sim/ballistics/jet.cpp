// The shaped-charge jet: one fast, thin projectile whose energy is sized to
// bore its nominal depth of the reference steel from the plate, and which
// loses speed quickly in open air.

#include "sim/ballistics/sim.hpp"
#include "sim/core/angles.hpp"

namespace sim {

void Sim::form_jet(const Projectile& p, std::optional<std::size_t> target, double penetration_calibers) {
  double nominal = penetration_calibers * p.diameter;
  if (config->firepower != 1.0) nominal *= config->firepower;
  const double dj = p.diameter * 0.1;
  // 4.5e9 × π: the reference steel's specific energy times π.
  const double energy = dj * 14137166941.15407 * dj * 0.25 * nominal;
  event(p, target, EventKind{EventKind::JetFormed{nominal}});
  Projectile jet;
  jet.kind = ProjectileKind::Jet;
  jet.generation = p.generation;
  jet.pos = p.pos;
  jet.dir = p.dir;
  jet.time = p.time;
  jet.travelled = p.travelled;
  jet.speed = 5000.0;
  jet.diameter = dj;
  jet.mass = (energy + energy) / 25000000.0;
  jet.penetrator_quality = 1.0;
  jet.ricochet_angle = sim::half_pi;
  jet.overmatch_ratio = 0.0;
  jet.decay_length = 2.0;
  jet.lanes = 1;
  launch(std::move(jet));
}

}  // namespace sim
