// What a unit's state says about its parts: how worn a part is, how much of
// it is shot away, how much scrap the crew can work with and when a broken
// engine could run again.

#include <cmath>
#include <numbers>

#include "sim/world/unit.hpp"

namespace sim {

namespace {

// The silhouette of a wound channel (a capsule), scaled by the share still open.
double open_area(const Wound& w, double litres) {
  const double r = w.radius;
  const double l = geom::length(w.b - w.a);
  const double full = 1000.0 * (4.0 / 3.0 * std::numbers::pi * r * r * r + std::numbers::pi * r * r * l);
  if (!(full > 0.0)) return 0.0;
  const double share = std::clamp(litres / full, 0.0, 1.0);
  return (std::numbers::pi * r * r + 2.0 * r * l) * share;
}

}  // namespace

double Unit::condition(const Component* c) {
  if (!c) return 1.0;
  if (c->broken) return 0.0;
  const double h = std::clamp(c->health, 0.0, 1.0);
  return (2.0 - h) * h;
}

double Unit::available_scrap() const {
  double total = geom::max_num(scrap, 0.0);
  for (std::size_t i = 0; i < stores.scrap.size() && i < stores.scrap_bins.size(); ++i)
    if (!stores.scrap_bins[i].broken) total += stores.scrap[i];
  return total;
}

std::optional<double> Unit::engine_back_in() const {
  if (crew == 0) return std::nullopt;
  if (stores.fuel_limited && !(fuel_held() > 0.0)) return std::nullopt;
  const double scrap_at_hand = available_scrap();
  std::optional<double> best;
  for (const Component& e : engines) {
    if (!e.broken) continue;
    const double d = std::clamp(1.0 - e.health, 0.0, 1.0);
    if (!(d * 60.0 <= scrap_at_hand + 1e-9)) continue;
    const double t = d * 100.0 / static_cast<double>(crew);
    if (!best || t < *best) best = t;
  }
  return best;
}

double Unit::volume_lost(const Part& part) const {
  if (std::holds_alternative<Part::Wheel>(part.value)) return 0.0;
  std::size_t k = 0;
  while (k < vehicle.parts.size() && !(vehicle.parts[k] == part)) ++k;
  if (k == vehicle.parts.size() || k >= wounds.size() || k >= wound_litres.size()) return 0.0;
  if (wounds[k].empty() || wound_litres[k].empty()) return 0.0;
  const double area = vehicle.part_area(part);
  if (!(area > 0.0)) return 0.0;
  double open = 0.0;
  for (std::size_t i = 0; i < wounds[k].size() && i < wound_litres[k].size(); ++i)
    open += open_area(wounds[k][i], wound_litres[k][i]);
  return geom::min_num(open / area, 1.0);
}

}  // namespace sim
