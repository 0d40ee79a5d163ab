#include "sim/crew/bursts.hpp"

#include "sim/core/minmax.hpp"

namespace sim::crew {

double charge_of(const Shell& shell) {
  double c = 0.0;
  if (const auto* e = std::get_if<Warhead::Explosive>(&shell.warhead.value)) c = e->filler_kg;
  else if (!std::holds_alternative<Warhead::Solid>(shell.warhead.value)) c = shell.round.own_tnt_kg;
  return c < 0.0 ? 0.0 : c;
}

double submunition_charge(const Shell& shell) {
  // A payload's shells may hold payloads of their own: every level is
  // looked through with a stack of its own, not by recursion.
  double best = 0.0;
  std::vector<const Shell*> stack{&shell};
  while (!stack.empty()) {
    const Shell* s = stack.back();
    stack.pop_back();
    const auto* cluster = std::get_if<Warhead::Cluster>(&s->warhead.value);
    if (!cluster) continue;
    for (auto it = cluster->payload.rbegin(); it != cluster->payload.rend(); ++it) {
      best = geom::max_num(best, charge_of(it->shell));
      stack.push_back(&it->shell);
    }
  }
  return best;
}

std::vector<Burst> shot_bursts(std::span<const Event> events, const Shell& shell) {
  std::vector<Burst> out;
  std::optional<double> sub;  // worked out at the first detonation that needs it
  const auto sub_charge = [&] {
    if (!sub) sub = submunition_charge(shell);
    return *sub;
  };
  for (const Event& e : events) {
    if (!std::holds_alternative<EventKind::Detonation>(e.event.value)) continue;
    double charge = 0.0;
    if (e.kind == ProjectileKind::Submunition) charge = sub_charge();
    else if (e.kind == ProjectileKind::Shell) charge = e.projectile == 0 ? charge_of(shell) : sub_charge();
    else continue;
    if (charge > 0.0) out.push_back({e.pos, charge});
  }
  return out;
}

}  // namespace sim::crew
