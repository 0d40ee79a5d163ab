// What a unit's state says about its parts: how worn a part is, how much of
// it is shot away, how much scrap the crew can work with and when a broken
// engine could run again.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/crew/helpers.hpp"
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

std::vector<std::pair<Part, bool>> Unit::broken_or_damaged() const {
  std::vector<std::pair<Part, bool>> out;
  const auto add = [&](Part part, const Component& c) {
    if (c.health < 1.0 || c.broken) out.emplace_back(part, c.broken);
  };
  const auto u32 = [](std::size_t i) { return static_cast<std::uint32_t>(i); };
  for (std::size_t i = 0; i < vehicle.guns.size() && i < guns.size(); ++i) add(Part{Part::Gun{u32(i)}}, guns[i]);
  for (std::size_t i = 0; i < vehicle.engines.size() && i < engines.size(); ++i) add(Part{Part::Engine{u32(i)}}, engines[i]);
  for (std::size_t i = 0; i < vehicle.tracks.size() && i < tracks.size(); ++i) add(Part{Part::Track{u32(i)}}, tracks[i]);
  for (std::size_t i = 0; i < vehicle.tanks.size() && i < stores.tanks.size(); ++i) add(Part{Part::Tank{u32(i)}}, stores.tanks[i]);
  for (std::size_t i = 0; i < vehicle.racks.size() && i < stores.racks.size(); ++i) add(Part{Part::Rack{u32(i)}}, stores.racks[i]);
  for (std::size_t i = 0; i < automation.arms.size(); ++i) add(Part{Part::Arm{u32(i)}}, automation.arms[i].part);
  for (std::size_t i = 0; i < automation.carts.size(); ++i) add(Part{Part::Rail{u32(i)}}, automation.carts[i].part);
  for (std::size_t i = 0; i < doors.size(); ++i) add(Part{Part::Door{u32(i)}}, doors[i].part);
  for (std::size_t i = 0; i < wheels.size(); ++i) add(Part{Part::Wheel{u32(i)}}, wheels[i].part);
  for (std::size_t i = 0; i < medbays.size(); ++i) add(Part{Part::MedBay{u32(i)}}, medbays[i].part);
  for (std::size_t i = 0; i < vehicle.scrap_bins.size() && i < stores.scrap_bins.size(); ++i)
    add(Part{Part::ScrapBin{u32(i)}}, stores.scrap_bins[i]);
  if (std::any_of(out.begin(), out.end(), [](const auto& p) { return p.second; }))
    std::erase_if(out, [](const auto& p) { return !p.second; });
  return out;
}

double Unit::repair_work_left() const {
  const auto health = [&](const Part& part) -> double {
    return std::visit(
        [&](const auto& p) -> double {
          using P = std::decay_t<decltype(p)>;
          const std::size_t i = crew::index_of(p);
          if constexpr (std::is_same_v<P, Part::Gun>) return guns[i].health;
          else if constexpr (std::is_same_v<P, Part::Engine>) return engines[i].health;
          else if constexpr (std::is_same_v<P, Part::Track>) return tracks[i].health;
          else if constexpr (std::is_same_v<P, Part::Tank>) return stores.tanks[i].health;
          else if constexpr (std::is_same_v<P, Part::Rack>) return stores.racks[i].health;
          else if constexpr (std::is_same_v<P, Part::Arm>) return automation.arms[i].part.health;
          else if constexpr (std::is_same_v<P, Part::Rail>) return automation.carts[i].part.health;
          else if constexpr (std::is_same_v<P, Part::Door>) return doors[i].part.health;
          else if constexpr (std::is_same_v<P, Part::Wheel>) return wheels[i].part.health;
          else if constexpr (std::is_same_v<P, Part::MedBay>) return medbays[i].part.health;
          else if constexpr (std::is_same_v<P, Part::ScrapBin>) return stores.scrap_bins[i].health;
          else return 1.0;
        },
        part.value);
  };
  const auto work = [](const Part& part) -> double {
    switch (part.value.index()) {
      case 2: return 80.0;   // gun
      case 3: return 100.0;  // engine
      case 4: return 40.0;   // track
      case 5: return 30.0;   // tank
      case 6: return 40.0;   // rack
      case 7: return 30.0;   // arm
      case 8: return 20.0;   // rail cart
      case 9: return 30.0;   // wheel
      case 10: return 30.0;  // door
      case 11: return 30.0;  // med bay
      case 12: return 20.0;  // scrap bin
      default: return 0.0;
    }
  };
  double total = 0.0;
  for (const auto& [part, broken] : broken_or_damaged()) total += (1.0 - health(part)) * work(part);
  return total;
}

double Unit::engine_power() const {
  if (stores.fuel_limited && !(fuel_held() > 0.0)) return 0.0;
  double power = 0.0;
  for (std::size_t e = 0; e < vehicle.engines.size(); ++e) {
    const double c = condition(e < engines.size() ? &engines[e] : nullptr);
    const double v = volume_lost(Part{Part::Engine{static_cast<std::uint32_t>(e)}});
    power += vehicle.engines[e].power * c * geom::max_num(1.0 - 4.0 * v, 0.2);
  }
  return power;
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
