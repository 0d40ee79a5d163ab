// The loading state a gun fires from: its reload cycle, the round in its
// breech, whether a round is at hand, and what one shot does to the reload,
// the clip, the breech and the racks. These rules belong to the crew's
// loading cycle, which owns the guns' timers; they stand here, from the same
// definitions, until that cycle joins the battle, and give way to it then.

#include <algorithm>

#include "sim/world/unit.hpp"

namespace sim {

namespace {

bool autoloaded(const Vehicle& v, std::size_t g) {
  return g < v.guns.size() && std::holds_alternative<Feed::Autoloader>(v.guns[g].gun.feed.value);
}

// The gun's loading chain ends with an arm putting rounds into its breech.
bool arm_fed(const Unit& u, std::size_t g) {
  if (g >= u.automation.chains.size() || !u.automation.chains[g] || u.automation.chains[g]->links.empty()) return false;
  const auto* arm = std::get_if<Link::Arm>(&u.automation.chains[g]->links.back().value);
  return arm && std::holds_alternative<Spot::Breech>(arm->to.value);
}

// Rounds are followed into the breech: limited, and the crew or an arm fill it.
bool tracked(const Unit& u, std::size_t g) {
  return u.stores.ammo_limited && g < u.vehicle.guns.size() && (arm_fed(u, g) || !autoloaded(u.vehicle, g));
}

double nominal_load_time(const Vehicle& v, std::size_t g) {
  const double c = v.guns[g].gun.caliber;
  return mount::loading_time(c, 16000.0 * c * c * c);
}

}  // namespace

GunCycle Unit::cycle(std::size_t g) const {
  if (g >= vehicle.guns.size()) return {};
  const double b = g < shells.size() && shells[g] ? world::round_load_time(*shells[g]) : nominal_load_time(vehicle, g);
  GunCycle c{b, b, 1};
  const Feed& feed = vehicle.guns[g].gun.feed;
  if (const auto* clip_feed = std::get_if<Feed::Clip>(&feed.value)) {
    const std::uint32_t n = clip_feed->rounds == 0 ? 1 : std::min<std::uint32_t>(clip_feed->rounds, 60);
    c = {geom::max_num(0.25 * b, 0.1), b * (1.0 + 0.35 * static_cast<double>(n - 1)), n};
  } else if (std::holds_alternative<Feed::Autoloader>(feed.value)) {
    const double t = geom::max_num(0.6 * b, 0.1);
    c = {t, t, 1};
  }
  // With limited rounds the rest of the cycle is spent bringing the round.
  if (stores.ammo_limited) {
    if (arm_fed(*this, g)) c.time *= 0.09;
    else if (!autoloaded(vehicle, g)) c.time *= 0.9;
  }
  return c;
}

std::optional<Shell> Unit::round_in_breech(std::size_t g) const {
  if (tracked(*this, g) && g < gun_service.size()) {
    const Breech& b = gun_service[g].breech;
    if (std::holds_alternative<Breech::Empty>(b.value)) return std::nullopt;
    if (const auto* r = std::get_if<Breech::Round>(&b.value)) {
      if (r->rack >= vehicle.racks.size() || r->entry >= vehicle.racks[r->rack].rounds.size()) return std::nullopt;
      return vehicle.racks[r->rack].rounds[r->entry].first;
    }
  }
  if (g < shells.size() && shells[g]) return shells[g];
  return std::nullopt;
}

bool Unit::has_round(std::size_t g) const {
  if (g < gun_service.size() && gun_service[g].unload > 0.0) return false;
  if (!stores.ammo_limited) return true;
  if (!arm_fed(*this, g) || g >= gun_service.size()) return round_source(g).has_value();
  const GunService& s = gun_service[g];
  if (std::holds_alternative<Breech::Round>(s.breech.value)) return true;
  if (std::holds_alternative<Breech::Empty>(s.breech.value)) return false;
  return round_source(g).has_value() || s.staged > 0;
}

void Unit::gun_fired(std::size_t g) {
  if (g >= vehicle.guns.size() || g >= reload.size()) return;
  const GunCycle c = cycle(g);
  const std::uint32_t left = g < clip.size() ? clip[g] : 1;
  double t = c.time;
  if (left >= 2) {
    t = c.interval;
    if (g < clip.size()) clip[g] = left - 1;
  } else if (g < clip.size()) {
    clip[g] = c.rounds;
  }
  const Component* state = g < guns.size() ? &guns[g] : nullptr;
  const double q = geom::max_num(
      condition(state) * geom::max_num(1.0 - 4.0 * volume_lost(Part{Part::Gun{static_cast<std::uint32_t>(g)}}), 0.2),
      0.05);
  reload[g] = t / q;
  if (g >= gun_service.size()) return;
  GunService& s = gun_service[g];
  const bool rammed = !arm_fed(*this, g) && !autoloaded(vehicle, g) && nominal_load_time(vehicle, g) >= 0.5;
  const bool refill = tracked(*this, g);
  // The ram is the closing part of the reload just started, as slowed as the rest.
  s.ram = left < 2 && rammed ? 0.9 * reload[g] : 0.0;
  bool deduct = true;
  if (refill) {
    deduct = std::holds_alternative<Breech::Primed>(s.breech.value);
    if (left < 2) s.breech = Breech{Breech::Empty{}};
  } else {
    s.spent = true;
  }
  if (!deduct || !stores.ammo_limited) return;
  if (const auto source = round_source(g)) {
    std::uint32_t& n = stores.rounds[source->rack][source->entry];
    if (n > 0) --n;
  } else if (s.staged > 0) {
    if (--s.staged == 0) s.staged_from.reset();
  }
}

// The reloads run down by the step; an autoloader needs the engine. A
// finished reload takes a staged round into an empty breech. (The crew's
// cycle also waits for a loader at the breech for the ram and unloads.)
void Unit::serve_guns(double power) {
  for (std::size_t g = 0; g < reload.size() && g < vehicle.guns.size(); ++g) {
    if (autoloaded(vehicle, g) && power <= 0.0) continue;
    reload[g] = geom::max_num(reload[g] - 1.0 / 60.0, 0.0);
    if (reload[g] > 0.0 || g >= gun_service.size() || !tracked(*this, g)) continue;
    GunService& s = gun_service[g];
    s.ram = 0.0;
    if (std::holds_alternative<Breech::Empty>(s.breech.value) && s.staged > 0 && s.staged_from) {
      --s.staged;
      s.breech = Breech{Breech::Round{s.staged_from->first, s.staged_from->second}};
      if (s.staged == 0) s.staged_from.reset();
    }
  }
}

}  // namespace sim
