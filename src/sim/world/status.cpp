// What a unit's state says about its parts: how worn a part is, how much of
// it is shot away, how much scrap the crew can work with and when a broken
// engine could run again.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/aboard/helpers.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/unit/unit.hpp"

namespace sim {

namespace {

// The silhouette of a wound channel (a capsule), scaled by the share still open.
double open_area(const Wound& w, double litres) {
  const double r = w.radius;
  const double l = geom::length(w.b - w.a);
  // Volume of the capsule in litres, from lengths in metres: a sphere plus a cylinder. A radius of
  // 0.05 and a length of 0.2 give about 2.09 litres and a silhouette of about 0.0279 square
  // metres; with 1.05 litres still open, about half of that counts.
  const double full = 1000.0 * (4.0 / 3.0 * std::numbers::pi * r * r * r + std::numbers::pi * r * r * l);
  // Written as a negation so that a NaN is caught as well as a zero volume, which would otherwise
  // be divided by.
  if (!(full > 0.0)) return 0.0;
  const double share = std::clamp(litres / full, 0.0, 1.0);
  return (std::numbers::pi * r * r + 2.0 * r * l) * share;
}

}  // namespace

// A part without a state counts as sound, and a broken one as 0 whatever health it has left.
double Unit::condition(const Component* c) {
  if (!c) return 1.0;
  if (c->broken) return 0.0;
  const double h = std::clamp(c->health, 0.0, 1.0);
  // Equal to 1 - (1 - h)^2, so light damage costs little and heavy damage much: health 0.9 gives
  // 0.99, 0.5 gives 0.75 and 0.1 gives 0.19.
  return (2.0 - h) * h;
}

std::vector<std::pair<Part, bool>> Unit::broken_or_damaged() const {
  std::vector<std::pair<Part, bool>> out;
  const auto add = [&](Part part, const Component& c) {
    if (c.health < 1.0 || c.broken) out.emplace_back(part, c.broken);
  };
  const auto u32 = [](std::size_t i) { return static_cast<std::uint32_t>(i); };
  // The design's list and the state's list may differ in length, so the shorter one bounds the
  // loop. The kinds further down that are bounded by one list take their count from the state
  // alone.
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
  // Once anything is broken, the parts that are merely damaged drop out of the list. The repair
  // totals built on it then count broken parts only, and the total can rise again when the last
  // broken part is mended.
  if (std::any_of(out.begin(), out.end(), [](const auto& p) { return p.second; }))
    std::erase_if(out, [](const auto& p) { return !p.second; });
  return out;
}

// The pointer leads into the unit's own lists, so it is good only until those lists change size.
// It is null for an index out of range and for a kind of part that keeps no state here.
const Component* Unit::part_state(const Part& part) const {
  return std::visit(
      [&](const auto& p) -> const Component* {
        using P = std::decay_t<decltype(p)>;
        const std::size_t i = crew::index_of(p);
        // Serves the lists whose elements are themselves components; the kinds that hold their
        // component in a member named part are written out below.
        const auto at = [i](const auto& list) -> const Component* { return i < list.size() ? &list[i] : nullptr; };
        if constexpr (std::is_same_v<P, Part::Gun>) return at(guns);
        else if constexpr (std::is_same_v<P, Part::Engine>) return at(engines);
        else if constexpr (std::is_same_v<P, Part::Track>) return at(tracks);
        else if constexpr (std::is_same_v<P, Part::Tank>) return at(stores.tanks);
        else if constexpr (std::is_same_v<P, Part::Rack>) return at(stores.racks);
        else if constexpr (std::is_same_v<P, Part::ScrapBin>) return at(stores.scrap_bins);
        else if constexpr (std::is_same_v<P, Part::Arm>) return i < automation.arms.size() ? &automation.arms[i].part : nullptr;
        else if constexpr (std::is_same_v<P, Part::Rail>) return i < automation.carts.size() ? &automation.carts[i].part : nullptr;
        else if constexpr (std::is_same_v<P, Part::Door>) return i < doors.size() ? &doors[i].part : nullptr;
        else if constexpr (std::is_same_v<P, Part::Wheel>) return i < wheels.size() ? &wheels[i].part : nullptr;
        else if constexpr (std::is_same_v<P, Part::MedBay>) return i < medbays.size() ? &medbays[i].part : nullptr;
        else return nullptr;
      },
      part.value);
}

namespace {

// Work (s of one member) and scrap (kg) per unit of damage of a part of each kind.
struct RepairRate {
  double work = 0.0;
  double scrap = 0.0;
};

// A kind not listed costs nothing. An engine at health 0.4 has 0.6 of damage, hence 60 s of work
// and 36 kg of scrap. The engine's two figures appear again in engine_back_in and must be changed
// together with these.
RepairRate repair_rate(const Part& part) {
  return std::visit(
      [](const auto& p) -> RepairRate {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, Part::Gun>) return {80.0, 40.0};
        else if constexpr (std::is_same_v<P, Part::Engine>) return {100.0, 60.0};
        else if constexpr (std::is_same_v<P, Part::Track>) return {40.0, 30.0};
        else if constexpr (std::is_same_v<P, Part::Tank>) return {30.0, 15.0};
        else if constexpr (std::is_same_v<P, Part::Rack>) return {40.0, 20.0};
        else if constexpr (std::is_same_v<P, Part::Arm>) return {30.0, 15.0};
        else if constexpr (std::is_same_v<P, Part::Rail>) return {20.0, 10.0};
        else if constexpr (std::is_same_v<P, Part::Door>) return {30.0, 20.0};
        else if constexpr (std::is_same_v<P, Part::Wheel>) return {30.0, 20.0};
        else if constexpr (std::is_same_v<P, Part::MedBay>) return {30.0, 15.0};
        else if constexpr (std::is_same_v<P, Part::ScrapBin>) return {20.0, 0.0};
        else return {};
      },
      part.value);
}

}  // namespace

double Unit::repair_work_left() const { return repair_work_left(broken_or_damaged()); }

// Takes a list already made, so a caller that has one need not build it again. The broken flag is
// not used: only lost health counts, and a part without a state is passed over.
double Unit::repair_work_left(std::span<const std::pair<Part, bool>> listed) const {
  double total = 0.0;
  for (const auto& [part, broken] : listed)
    if (const Component* c = part_state(part)) total += (1.0 - c->health) * repair_rate(part).work;
  return total;
}

double Unit::repair_scrap_needed() const {
  double total = 0.0;
  for (const auto& [part, broken] : broken_or_damaged())
    if (const Component* c = part_state(part)) total += (1.0 - c->health) * repair_rate(part).scrap;
  return total;
}

// Looks at this part alone, so a damaged part has its figures here even while broken parts keep it
// out of the totals.
std::pair<double, double> Unit::repair_left(const Part& part) const {
  const Component* c = part_state(part);
  if (!c) return {0.0, 0.0};
  const RepairRate rate = repair_rate(part);
  return {(1.0 - c->health) * rate.work, (1.0 - c->health) * rate.scrap};
}

double Unit::power_generated() const {
  // When fuel is limited and none is held, no engine gives power, whatever its condition.
  if (stores.fuel_limited && !(fuel_held() > 0.0)) return 0.0;
  double power = 0.0;
  for (std::size_t e = 0; e < vehicle.engines.size(); ++e) {
    const double c = condition(e < engines.size() ? &engines[e] : nullptr);
    const double v = volume_lost(Part{Part::Engine{static_cast<std::uint32_t>(e)}});
    // Lost volume weighs four times, down to a floor of 0.2 reached at a loss of 0.2. An engine of
    // condition 0.75 that lost 0.1 gives 0.75 * 0.6 = 0.45 of its power. The floor does not keep a
    // broken engine running, as its condition is 0.
    power += vehicle.engines[e].power * c * geom::max_num(1.0 - 4.0 * v, 0.2);
  }
  return power;
}

// Scrap in a broken bin stays recorded but is left out of the sum, so it counts again once the bin
// is mended.
double Unit::available_scrap() const {
  double total = geom::max_num(scrap, 0.0);
  for (std::size_t i = 0; i < stores.scrap.size() && i < stores.scrap_bins.size(); ++i)
    if (!stores.scrap_bins[i].broken) total += stores.scrap[i];
  return total;
}

namespace {

double bin_capacity(const ScrapBin& bin) { return bin.scrap_capacity(); }

// Without bins a unit carries loose scrap up to the design's amount, or none
// at all under the match rule that limits it.
double loose_cap(const Unit& u) {
  return u.stores.scrap_limited ? 0.0 : geom::max_num(u.vehicle.scrap, 0.0);
}

}  // namespace

double Unit::scrap_capacity() const {
  if (vehicle.scrap_bins.empty()) return loose_cap(*this);
  double total = 0.0;
  // A bin without a state counts as whole here.
  for (std::size_t i = 0; i < vehicle.scrap_bins.size(); ++i)
    if (!(i < stores.scrap_bins.size() && stores.scrap_bins[i].broken)) total += bin_capacity(vehicle.scrap_bins[i]);
  return total;
}

// Fills the unbroken bins in order, and what finds no room is lost. With two bins of 50 kg holding
// 40 and 0, adding 30 puts 10 in the first and 20 in the second.
void Unit::add_scrap(double kg) {
  if (!(kg > 0.0)) return;
  if (vehicle.scrap_bins.empty()) {
    const double cap = loose_cap(*this);
    // An amount already above the cap is left as it is, not cut down to it.
    if (scrap < cap) scrap = geom::min_num(scrap + kg, cap);
    return;
  }
  const std::size_t n = std::min({vehicle.scrap_bins.size(), stores.scrap.size(), stores.scrap_bins.size()});
  for (std::size_t i = 0; i < n && kg > 0.0; ++i) {
    if (stores.scrap_bins[i].broken) continue;
    const double cap = bin_capacity(vehicle.scrap_bins[i]);
    double& held = stores.scrap[i];
    // Passing over a full bin also keeps the step below from being negative, which would take
    // scrap out of the bin and add it to what is left.
    if (!(held < cap)) continue;
    const double after = geom::min_num(held + kg, cap);
    // The remainder is reduced before the bin is written, because held refers to the bin itself.
    kg -= after - held;
    held = after;
  }
}

// Replaces what is held instead of adding to it. Without bins the amount is taken without a cap;
// with bins the loose scrap is cleared, so that nothing is counted twice.
void Unit::set_scrap(double kg) {
  double left = geom::max_num(kg, 0.0);
  if (vehicle.scrap_bins.empty()) {
    scrap = left;
    return;
  }
  scrap = 0.0;
  const std::size_t n = std::min({vehicle.scrap_bins.size(), stores.scrap.size(), stores.scrap_bins.size()});
  for (std::size_t i = 0; i < n; ++i) {
    // Once nothing is left, the later bins are set to 0, which clears their old contents: 70 kg
    // over three bins of 50 gives 50, 20 and 0.
    const double got = geom::min_num(left, bin_capacity(vehicle.scrap_bins[i]));
    stores.scrap[i] = got;
    left -= got;
  }
}

// The shortest time in seconds in which one broken engine could be mended. Empty without crew,
// without fuel where it is limited, or when no engine is broken or none can be paid for with the
// scrap at hand.
std::optional<double> Unit::engine_back_in() const {
  if (crew == 0) return std::nullopt;
  if (stores.fuel_limited && !(fuel_held() > 0.0)) return std::nullopt;
  const double scrap_at_hand = available_scrap();
  std::optional<double> best;
  for (const Component& e : engines) {
    if (!e.broken) continue;
    const double d = std::clamp(1.0 - e.health, 0.0, 1.0);
    // Each engine is held against the whole stock on its own. The small allowance keeps rounding
    // from refusing an exact match: half the health lost needs 30 kg.
    if (!(d * 60.0 <= scrap_at_hand + 1e-9)) continue;
    // The whole crew shares the work: damage of 0.5 is 50 s for one member and 12.5 s for four.
    // The early return for an empty crew keeps this from dividing by zero.
    const double t = d * 100.0 / static_cast<double>(crew);
    if (!best || t < *best) best = t;
  }
  return best;
}

double Unit::volume_lost(const Part& part) const {
  if (std::holds_alternative<Part::Wheel>(part.value)) return 0.0;
  // A unit without a wound has lost nothing anywhere: the part need not be
  // looked for.
  if (std::all_of(wounds.begin(), wounds.end(), [](const std::vector<Wound>& w) { return w.empty(); })) return 0.0;
  // The part's place in the vehicle's list is also its index in wounds and wound_litres, so the
  // three must keep the same order.
  std::size_t k = 0;
  while (k < vehicle.parts.size() && !(vehicle.parts[k] == part)) ++k;
  if (k == vehicle.parts.size() || k >= wounds.size() || k >= wound_litres.size()) return 0.0;
  if (wounds[k].empty() || wound_litres[k].empty()) return 0.0;
  const double area = vehicle.part_area(part);
  if (!(area > 0.0)) return 0.0;
  double open = 0.0;
  for (std::size_t i = 0; i < wounds[k].size() && i < wound_litres[k].size(); ++i)
    open += open_area(wounds[k][i], wound_litres[k][i]);
  // Each wound counts in full even where channels overlap, so the sum can exceed the part's area
  // and is held to 1.
  return geom::min_num(open / area, 1.0);
}

}  // namespace sim
