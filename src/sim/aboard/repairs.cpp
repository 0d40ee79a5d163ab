// Fire fighting, repairs and mending: the work each member puts in during a
// step, gathered per fire, part and hole, then applied once all have worked.
// Fires lose strength and go out, parts regain health (spending scrap) and
// holes are filled in; the unit keeps how much work was left at most, for
// the player's progress bars.

#include <fmt/format.h>

#include "sim/aboard/helpers.hpp"
#include "sim/aboard/pace.hpp"
#include "sim/aboard/steps.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"

namespace sim::crew {

namespace {

// How much faster the mechanics upgrade makes repairs and mending.
double mechanics(const Unit& u) {
  // Level 0 gives 1.0, level 2 gives 1.2, and anything above level 3 stays at 1.3.
  return u.upgrades.mechanics > 0 ? 1.0 + 0.1 * static_cast<double>(std::min<std::uint8_t>(u.upgrades.mechanics, 3)) : 1.0;
}

// Spends kg of scrap: the loose scrap first, then the intact bins in order.
void spend_scrap(Unit& u, double kg) {
  // The negated test also turns away a NaN, which would otherwise end up in the scrap store.
  if (!(kg > 0.0)) return;
  // A negative store counts as empty here, so nothing is taken from it and the whole amount falls
  // to the bins.
  const double loose = geom::min_num(geom::max_num(u.scrap, 0.0), kg);
  u.scrap -= loose;
  kg -= loose;
  for (std::size_t i = 0; i < u.stores.scrap.size() && i < u.stores.scrap_bins.size() && kg > 0.0; ++i) {
    // Scrap in a broken bin stays where it is; it can be spent again once the bin is repaired.
    if (u.stores.scrap_bins[i].broken) continue;
    const double take = geom::min_num(geom::max_num(u.stores.scrap[i], 0.0), kg);
    u.stores.scrap[i] -= take;
    kg -= take;
  }
}

std::string store_name(const Unit& u, const Store& s) {
  if (const auto* t = std::get_if<Store::Tank>(&s.value))
    return fmt::format("fuel tank '{}'", t->index < u.vehicle.tanks.size() ? u.vehicle.tanks[t->index].name : "?");
  const std::size_t r = std::get<Store::Rack>(s.value).index;
  return fmt::format("rack '{}'", r < u.vehicle.racks.size() ? u.vehicle.racks[r].rack.name : "?");
}

// A null part means there is nothing to work on now, and apply_repairs then skips the entry
// without spending scrap.
struct Repairable {
  Component* part = nullptr;
  double seconds = 0.0;  // of work for a full repair
  double kg = 0.0;       // of scrap for a full repair
};

template <class List>
Component* component(List& list, std::size_t i) {
  return i < list.size() ? &list[i] : nullptr;
}

// Looks up the live state behind a part, with the cost of bringing it from health 0 to 1. An index
// past its list gives a null part. The pointer reaches into the unit's own lists, so it must be
// used before any of them is resized. A scrap bin costs no scrap, which lets the crew repair one
// when they have none left.
Repairable repairable(Unit& u, const Part& part) {
  return std::visit(
      [&](const auto& p) -> Repairable {
        using P = std::decay_t<decltype(p)>;
        const std::size_t i = crew::index_of(p);
        if constexpr (std::is_same_v<P, Part::Gun>) return {component(u.guns, i), 80, 40};
        else if constexpr (std::is_same_v<P, Part::Engine>) return {component(u.engines, i), 100, 60};
        else if constexpr (std::is_same_v<P, Part::Track>) return {component(u.tracks, i), 40, 30};
        else if constexpr (std::is_same_v<P, Part::Tank>) return {component(u.stores.tanks, i), 30, 15};
        else if constexpr (std::is_same_v<P, Part::Rack>) return {component(u.stores.racks, i), 40, 20};
        else if constexpr (std::is_same_v<P, Part::Arm>)
          return {i < u.automation.arms.size() ? &u.automation.arms[i].part : nullptr, 30, 15};
        else if constexpr (std::is_same_v<P, Part::Rail>)
          return {i < u.automation.carts.size() ? &u.automation.carts[i].part : nullptr, 20, 10};
        else if constexpr (std::is_same_v<P, Part::Wheel>) {
          // A wheel is changed only while the unit all but stands.
          if (!(geom::length(u.velocity) <= 1.0)) return {};
          return {i < u.wheels.size() ? &u.wheels[i].part : nullptr, 30, 20};
        } else if constexpr (std::is_same_v<P, Part::Door>)
          return {i < u.doors.size() ? &u.doors[i].part : nullptr, 30, 20};
        else if constexpr (std::is_same_v<P, Part::MedBay>)
          return {i < u.medbays.size() ? &u.medbays[i].part : nullptr, 30, 15};
        else if constexpr (std::is_same_v<P, Part::ScrapBin>) return {component(u.stores.scrap_bins, i), 20, 0};
        else return {};
      },
      part.value);
}

std::string repaired_line(const Unit& u, const Part& part) {
  const Vehicle& v = u.vehicle;
  const auto name = [](const auto& list, std::size_t i) -> std::string { return i < list.size() ? list[i].name : "?"; };
  return std::visit(
      [&](const auto& p) -> std::string {
        using P = std::decay_t<decltype(p)>;
        const std::size_t i = crew::index_of(p);
        if constexpr (std::is_same_v<P, Part::Gun>) return fmt::format("{} repaired", v.gun_name(i));
        else if constexpr (std::is_same_v<P, Part::Engine>) return fmt::format("engine '{}' repaired", name(v.engines, i));
        else if constexpr (std::is_same_v<P, Part::Track>) return "track repaired";
        else if constexpr (std::is_same_v<P, Part::Tank>) return fmt::format("fuel tank '{}' repaired", name(v.tanks, i));
        else if constexpr (std::is_same_v<P, Part::Rack>)
          return fmt::format("rack '{}' repaired", i < v.racks.size() ? v.racks[i].rack.name : "?");
        else if constexpr (std::is_same_v<P, Part::Arm>) return fmt::format("arm '{}' repaired", name(v.arms, i));
        else if constexpr (std::is_same_v<P, Part::Rail>)
          return fmt::format("rail '{}' mended", i < v.rails.size() ? v.rails[i].rail.name : "?");
        else if constexpr (std::is_same_v<P, Part::Wheel>)
          return fmt::format("{} changed", v.wheel_name(i));
        else if constexpr (std::is_same_v<P, Part::Door>) return fmt::format("door '{}' repaired", name(v.doors, i));
        else if constexpr (std::is_same_v<P, Part::MedBay>) return fmt::format("med bay '{}' repaired", name(v.medbays, i));
        else if constexpr (std::is_same_v<P, Part::ScrapBin>)
          return fmt::format("scrap bin '{}' repaired", name(v.scrap_bins, i));
        else return "?";
      },
      part.value);
}

}  // namespace

// Adds one member's step to the shared tally and leaves the unit untouched, so the order of
// members does not change what others find. Work counts by fitness: a member of fitness 0.5 adds
// half a step.
void gather(const Unit& u, const CrewMember& m, Work& work) {
  const double h = fitness(m.health);
  if (const auto* f = std::get_if<Task::FightFire>(&m.task.value)) {
    // Effort is kept by the fire's position in the list, so the fires must not be reordered or
    // removed between gathering and put_out_fires.
    for (std::size_t k = 0; k < u.stores.fires.size() && k < work.fire_effort.size(); ++k)
      if (u.stores.fires[k].source == f->source) {
        work.fire_effort[k] += h;
        break;
      }
  } else if (const auto* r = std::get_if<Task::Repair>(&m.task.value)) {
    // Members on the same part share one entry. New parts go to the end, and that order decides
    // who gets scarce scrap first in apply_repairs.
    for (auto& [part, w] : work.repairs)
      if (part == r->part) {
        w += h / 60.0;
        return;
      }
    work.repairs.emplace_back(r->part, h / 60.0);
  } else if (const auto* d = std::get_if<Task::Mend>(&m.task.value)) {
    for (Work::Mending& e : work.mends)
      if (e.target == d->target && e.thing == d->thing) {
        e.work += h / 60.0;
        return;
      }
    work.mends.push_back({d->thing, d->target, h / 60.0});
  }
}

// Seconds of full-strength work these members do per second, the dead and unknown indices left
// out. Two members of fitness 1 with mechanics level 2 give 2.4.
double repair_pace(const Unit& u, std::span<const std::size_t> members) {
  double pace = 0.0;
  for (const std::size_t i : members)
    if (i < u.crew_members.size() && u.crew_members[i].health > 0.0) pace += fitness(u.crew_members[i].health);
  return pace * mechanics(u);
}

void put_out_fires(Unit& u, const Work& work, std::vector<std::string>& log) {
  for (std::size_t k = 0; k < u.stores.fires.size() && k < work.fire_effort.size(); ++k) {
    const double e = work.fire_effort[k];
    if (!(e > 0.0)) continue;
    // Effort is a plain sum of fitness, so the sixtieth of a second per step is applied here,
    // unlike repairs and mends, which are scaled while gathering.
    u.stores.fires[k].strength -= fire_fought_per_s * e / 60.0;
    u.stores.fires[k].fought = true;
  }
  std::vector<Fire> kept;
  for (const Fire& f : u.stores.fires) {
    if (f.strength <= 0.0) log.push_back(fmt::format("fire in {} put out", store_name(u, f.source)));
    else kept.push_back(f);
  }
  u.stores.fires = std::move(kept);
}

// Runs before this step's repairs and mending are applied, so the goals are measured on the work
// still left from the step before.
void update_work_goals(Unit& u) {
  double litres = 0.0;
  for (const auto& part : u.wound_litres)
    for (double l : part) litres += l;
  // The goal holds the highest amount seen until every hole is filled. With 2 litres at first and
  // 1.5 left it stays 2; a new hole bringing the total to 3 raises it to 3.
  u.mend_goal = litres <= 0.0 ? 0.0 : geom::max_num(u.mend_goal, litres);
  if (!std::isfinite(u.mend_goal)) u.mend_goal = 0.0;
  const auto listed = u.broken_or_damaged();
  if (listed.empty()) {
    u.repair_goal = 0.0;
  } else {
    const double left = u.repair_work_left(listed);
    const bool broken = std::any_of(listed.begin(), listed.end(), [](const auto& p) { return p.second; });
    // The goal also starts afresh, even at a lower figure, when the list changes between having
    // something broken and having only damage.
    if (left > u.repair_goal || broken != u.repair_restoring) u.repair_goal = left;
    u.repair_restoring = broken;
  }
  if (!std::isfinite(u.repair_goal)) u.repair_goal = 0.0;
}

// Entries are applied in order and the scrap is asked for anew each time, so a later part sees
// what the earlier ones spent.
void apply_repairs(Unit& u, const Work& work, std::vector<std::string>& log) {
  const double m = mechanics(u);
  for (const auto& [part, w] : work.repairs) {
    const double amount = w * m;
    const bool bin = std::holds_alternative<Part::ScrapBin>(part.value);
    const double scrap = u.available_scrap();
    if (scrap <= 0.0 && !bin) continue;
    if (!(amount > 0.0)) continue;
    const Repairable r = repairable(u, part);
    if (!r.part) continue;
    const double x = r.part->health;
    // One fitness-1 member without the upgrade adds 1/60 s to an engine of 100 s: about 0.00017
    // health, for 0.01 kg of its 60 kg.
    double gain = geom::min_num(1.0 - x, amount / r.seconds);
    // Short scrap shrinks the gain to what it can pay for. A gun gaining 0.01 needs 0.4 kg; with
    // 0.1 kg left it gains 0.0025.
    if (r.kg > 0.0 && scrap < gain * r.kg) gain = scrap / r.kg;
    r.part->health = x + gain;
    spend_scrap(u, gain * r.kg);
    // Many small gains may add up to just under 1, so the last trace is rounded up. A broken part
    // works again only from here, not at partial health.
    if (r.part->health >= 0.999999999) {
      r.part->health = 1.0;
      const bool was_broken = r.part->broken;
      r.part->broken = false;
      if (was_broken) log.push_back(repaired_line(u, part));
      if (const auto* t = std::get_if<Part::Tank>(&part.value); t && t->index < u.stores.holes.size())
        u.stores.holes[t->index] = 0.0;
      if (const auto* wh = std::get_if<Part::Wheel>(&part.value); wh && wh->index < u.wheels.size()) {
        u.wheels[wh->index].holes = 0.0;
        u.wheels[wh->index].punctures = 0;
        // A changed wheel loses its holes in the wound lists too. Wounds and litres are cleared
        // together because they share indices, and apply_mending, which runs next, then finds
        // nothing to fill there.
        for (std::size_t k = 0; k < u.vehicle.parts.size() && k < u.wounds.size(); ++k)
          if (u.vehicle.parts[k] == part) {
            u.wounds[k].clear();
            if (k < u.wound_litres.size()) u.wound_litres[k].clear();
          }
      }
    }
  }
}

void apply_mending(Unit& u, const Work& work) {
  const double m = mechanics(u);
  for (const Work::Mending& e : work.mends) {
    const std::size_t k = e.target;
    // The wound may have gone since the work was gathered, for instance with a wheel changed this
    // step.
    if (k >= u.wounds.size() || k >= u.vehicle.parts.size() || u.wounds[k].empty()) continue;
    const Part& part = u.vehicle.parts[k];
    const bool hull = std::holds_alternative<Part::Hull>(part.value);
    std::optional<std::size_t> which;
    if (hull) {
      if (const auto* spot = std::get_if<Thing::Wound>(&e.thing.value))
        for (std::size_t i = 0; i < u.wounds[k].size() && !which; ++i)
          if (u.wounds[k][i].a == spot->a && u.wounds[k][i].b == spot->b) which = i;
    } else if (thing_of(part) == e.thing) {
      // Other parts have one place to work at, so their wounds are filled one after another from
      // the front of the list.
      which = 0;
    }
    if (!which || k >= u.wound_litres.size() || *which >= u.wound_litres[k].size()) continue;
    const bool armour = hull || std::holds_alternative<Part::MountArmour>(part.value);
    const double seconds = armour ? 300.0 : 40.0;
    const double per_litre = armour ? 8.0 : 4.0;
    double& litres = u.wound_litres[k][*which];
    // Seconds are per litre: one full second on armour without the upgrade fills 1/300 litre and
    // costs about 0.027 kg.
    double a = geom::min_num(e.work * m / seconds, litres);
    const double scrap = u.available_scrap();
    if (scrap < a * per_litre) a = scrap / per_litre;
    // Catches a NaN or a negative amount, which would otherwise enlarge the hole.
    if (!(a > 0.0)) a = 0.0;
    litres -= a;
    spend_scrap(u, a * per_litre);
    // A remainder this small counts as filled. Both lists lose the same index to stay in step, and
    // the litres reference must not be used after the erase.
    if (litres <= 1e-9) {
      u.wounds[k].erase(u.wounds[k].begin() + static_cast<std::ptrdiff_t>(*which));
      u.wound_litres[k].erase(u.wound_litres[k].begin() + static_cast<std::ptrdiff_t>(*which));
    }
  }
}

}  // namespace sim::crew
