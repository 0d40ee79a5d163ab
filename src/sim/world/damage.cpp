// Damage to parts: the holes and craters of one shot turned into lost health
// and broken parts, wound channels kept per part, punctured tyres, scattered
// scrap, holed and burning fuel tanks and struck racks, with the log lines
// in a fixed order: scrap bins, store strikes, the parts of the damage pass,
// then what each unit lost (guns, engines, tracks, knocked out).
//
// Damage is measured in litres of material shot away, turned into lost
// health by a divisor per kind of part.

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "sim/core/format.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/vehicle/running.hpp"
#include "sim/world/world.hpp"
#include "sim/shell/shell.hpp"

namespace sim {

namespace {

constexpr std::size_t max_wounds = 48;

// The component rule: health falls by d > 0, and the part breaks at 0.
// Gives whether this damage broke it.
bool damage(Component& c, double d) {
  if (!(d > 0.0)) return false;
  const bool was = c.broken;
  c.health = geom::max_num(c.health - d, 0.0);
  if (c.health <= 0.0) c.broken = true;
  return !was && c.broken;
}

double hole_area(const Hole& h) { return cross_section(h.diameter); }
double hole_litres(const Hole& h) { return 1000.0 * hole_area(h) * geom::length(h.exit - h.entry); }
double crater_area(const Crater& c) { return std::numbers::pi * c.radius * c.radius; }
double crater_litres(const Crater& c) { return 1000.0 * 0.3 * crater_area(c); }

// The full litres of a wound channel (a capsule).
double capsule_litres(const Wound& w) {
  const double r = w.radius;
  return 1000.0 * (4.0 / 3.0 * std::numbers::pi * r * r * r + std::numbers::pi * r * r * geom::length(w.b - w.a));
}

// The kind of every projectile of the shot, from its segments, then its events.
std::vector<std::optional<ProjectileKind>> projectile_kinds(const ShotResult& r) {
  std::uint32_t ids = 0;
  for (const TraceSegment& s : r.segments) ids = std::max(ids, s.projectile + 1);
  for (const Event& e : r.events) ids = std::max(ids, e.projectile + 1);
  std::vector<std::optional<ProjectileKind>> kinds(ids);
  for (const TraceSegment& s : r.segments)
    if (!kinds[s.projectile]) kinds[s.projectile] = s.kind;
  for (const Event& e : r.events)
    if (!kinds[e.projectile]) kinds[e.projectile] = e.kind;
  return kinds;
}

// A fuel tank or rack struck by the shot, with what reached it.
struct StoreStrike {
  Store store;
  std::size_t unit = 0;
  double litres = 0.0;
  double area = 0.0;
  double spared = 1.0;                   // the chance that nothing lights the tank
  std::array<double, 5> length{};       // per cause (jet, blast, penetrator, fragments, heat), m
  std::array<double, 5> count{};
};

// One thing a hole or crater struck: the unit and the part.
struct Struck {
  std::size_t unit = 0;
  const Part* part = nullptr;
};

std::optional<Struck> struck(const World& w, std::span<const Owner> owners, std::size_t target) {
  if (target >= owners.size()) return std::nullopt;
  const auto* o = std::get_if<Owner::Unit>(&owners[target].value);
  if (!o || o->unit >= w.units.size()) return std::nullopt;
  return Struck{o->unit, &o->part};
}

template <class List>
std::string_view name_in(const List& list, std::size_t i) {
  return i < list.size() ? std::string_view(list[i].name) : std::string_view("?");
}

struct Before {
  std::vector<std::uint8_t> guns, engines, tracks;  // 1 while it works
  bool out = false;
};

// 1. What worked before the shot.
std::vector<Before> before_the_shot(const World& w) {
  std::vector<Before> before(w.units.size());
  for (std::size_t i = 0; i < w.units.size(); ++i) {
    const Unit& u = w.units[i];
    for (const Component& c : u.guns) before[i].guns.push_back(!c.broken);
    for (const Component& c : u.engines) before[i].engines.push_back(!c.broken);
    for (const Component& c : u.tracks) before[i].tracks.push_back(!c.broken);
    before[i].out = u.is_knocked_out();
  }
  return before;
}

// The damage of L litres, over a hole of that area, to one part of unit u
// (index ui); the lines it makes go to `lines`, and the wheel loads, worked
// out once per unit and shot, are kept in `loads`.
struct PartHit {
  Unit& u;
  std::size_t ui;
  double L, area;
  std::vector<std::string>& lines;
  std::vector<std::optional<std::vector<double>>>& loads;
  void operator()(const Part::Gun& g) const {
    if (g.index >= u.guns.size() || g.index >= u.vehicle.guns.size()) return;
    const double k = u.vehicle.guns[g.index].gun.caliber / 0.075;
    damage(u.guns[g.index], L / (1.2 * k * k));
  }
  void operator()(const Part::Engine& e) const {
    if (e.index < u.engines.size()) damage(u.engines[e.index], 0.5 * L);
  }
  void operator()(const Part::Track& t) const {
    if (t.index < u.tracks.size()) damage(u.tracks[t.index], L / 1.5);
  }
  void operator()(const Part::Door& d) const {
    if (d.index >= u.doors.size()) return;
    if (damage(u.doors[d.index].part, 2.0 * L))
      lines.push_back(fmt::format("{}: door '{}' jammed {}", u.name, name_in(u.vehicle.doors, d.index),
                                  u.doors[d.index].open >= 0.5 ? "open" : "shut"));
  }
  void operator()(const Part::MedBay& b) const {
    if (b.index >= u.medbays.size()) return;
    if (damage(u.medbays[b.index].part, L / 3.0))
      lines.push_back(fmt::format("{}: med bay '{}' destroyed", u.name, name_in(u.vehicle.medbays, b.index)));
  }
  void operator()(const Part::Rail& r) const {
    if (r.index >= u.automation.carts.size()) return;
    if (damage(u.automation.carts[r.index].part, L / 0.4))
      lines.push_back(fmt::format("{}: rail '{}' cut", u.name,
                                  r.index < u.vehicle.rails.size() ? std::string_view(u.vehicle.rails[r.index].rail.name)
                                                                   : std::string_view("?")));
  }
  void operator()(const Part::Arm& a) const {
    if (a.index >= u.automation.arms.size()) return;
    const double toughness = a.index < u.vehicle.arms.size() ? u.vehicle.arms[a.index].rating().toughness : 1.0;
    if (damage(u.automation.arms[a.index].part, L / toughness))
      lines.push_back(fmt::format("{}: arm '{}' broken", u.name, name_in(u.vehicle.arms, a.index)));
  }
  void operator()(const Part::Wheel& w) const {
    if (w.index >= u.vehicle.wheels.size() || w.index >= u.wheels.size()) return;
    const Wheel& wheel = u.vehicle.wheels[w.index];
    WheelState& state = u.wheels[w.index];
    if (!loads[ui]) loads[ui] = running::wheel_loads_kg(u.vehicle, u.body(), u.wheels);
    const double load = 9.81 * (w.index < loads[ui]->size() ? (*loads[ui])[w.index] : 0.0);
    const double footprint = geom::max_num(wheel.diameter, 0.0) * geom::max_num(wheel.width, 0.0);
    const double p = state.part.broken ? 0.3 : 0.3 + 0.7 * geom::min_num(1.0, geom::max_num(state.pressure, 0.0));
    const double capacity = footprint * 8000.0 * p * 9.81;
    const double overload = capacity <= 0.0 ? 2.0 : 1.0 + geom::max_num(4.0 * (load / capacity - 0.75), 0.0);
    const double d = (L / (0.6 * geom::max_num(footprint / 0.3, 0.2)) + 0.15) * overload;
    const bool was_broken = state.part.broken;
    const double holes_before = state.holes;
    const bool broke = damage(state.part, d);
    if (!was_broken) {
      state.holes += geom::min_num(geom::max_num(area, 0.0), 0.02);
      state.punctures += 1;
    }
    if (state.part.broken) state.pressure = 0.0;
    const std::string name = u.vehicle.wheel_name(w.index);
    if (broke) {
      lines.push_back(fmt::format("{}: {} destroyed", u.name, name));
    } else if (holes_before <= 0.0 && state.holes > 0.0) {
      const std::string_view tyre = std::string_view(name).ends_with(" wheel")
                                        ? std::string_view(name).substr(0, name.size() - 6)
                                        : std::string_view(name);
      lines.push_back(fmt::format("{}: {} tyre punctured", u.name, tyre));
    }
  }
  // The hull and mount armour take no damage of their own; tanks, racks
  // and bins are struck in the passes below.
  void operator()(const Part::Hull&) const {}
  void operator()(const Part::MountArmour&) const {}
  void operator()(const Part::Tank&) const {}
  void operator()(const Part::Rack&) const {}
  void operator()(const Part::ScrapBin&) const {}
};

// 2. Part damage, hole by hole and then crater by crater; gives the part
// lines, which are logged after the stores'.
std::vector<std::string> damage_parts(World& w, const ShotResult& result, std::span<const Owner> owners) {
  std::vector<std::string> part_lines;
  std::vector<std::optional<std::vector<double>>> wheel_loads(w.units.size());
  const auto hit = [&](Unit& u, std::size_t ui, const Part& part, double litres, double area) {
    if (u.upgrades.sturdy > 0) litres /= 1.0 + 0.15 * std::min<int>(u.upgrades.sturdy, 3);
    std::visit(PartHit{u, ui, litres, area, part_lines, wheel_loads}, part.value);
  };
  for (const Hole& h : result.holes) {
    const auto s = struck(w, owners, h.target);
    if (!s) continue;
    Unit& u = w.units[s->unit];
    const double area = hole_area(h) * (h.through ? 2.0 : 1.0);
    hit(u, s->unit, *s->part, hole_litres(h), area);
    const double volume = hole_area(h) * geom::length(h.exit - h.entry);
    if (volume >= 2e-5 && h.diameter >= 0.015 && h.projectile == 0) {
      Wound wd{h.entry, h.exit, h.diameter / 2.0};
      const double l = geom::length(h.exit - h.entry);
      if (!h.through && l > 0.0) wd.b = h.exit + (h.entry - h.exit) * (geom::min_num(wd.radius, l) / l);
      u.wound(*s->part, wd);
    }
  }
  for (const Crater& c : result.craters) {
    const auto s = struck(w, owners, c.target);
    if (!s) continue;
    Unit& u = w.units[s->unit];
    // A crater opens half its area, as it does a tank's.
    hit(u, s->unit, *s->part, crater_litres(c), crater_area(c) / 2.0);
    u.wound(*s->part, Wound{c.center, c.center, c.radius});
  }
  return part_lines;
}

// 3. Scrap bins: one hit per bin, its litres summed over the shot.
void strike_scrap_bins(World& w, const ShotResult& result, std::span<const Owner> owners) {
  std::vector<std::tuple<std::size_t, std::uint32_t, double>> bins;
  const auto add_bin = [&](std::size_t target, double litres) {
    const auto s = struck(w, owners, target);
    if (!s) return;
    const auto* bin = std::get_if<Part::ScrapBin>(&s->part->value);
    if (!bin) return;
    for (auto& [unit, index, sum] : bins)
      if (unit == s->unit && index == bin->index) {
        sum += litres;
        return;
      }
    bins.emplace_back(s->unit, bin->index, litres);
  };
  for (const Hole& h : result.holes) add_bin(h.target, hole_litres(h));
  for (const Crater& c : result.craters) add_bin(c.target, crater_litres(c));
  for (const auto& [ui, b, litres] : bins) {
    Unit& u = w.units[ui];
    if (b >= u.stores.scrap_bins.size() || b >= u.stores.scrap.size()) continue;
    const double d = 0.25 * litres;
    const bool broke = damage(u.stores.scrap_bins[b], d);
    const double lost = std::clamp(0.5 * d, 0.0, 1.0) * u.stores.scrap[b];
    u.stores.scrap[b] -= lost;
    // A hit that scatters less than reads as a kilogram is no news, unless
    // it wrecked the bin: "0 kg of scrap scattered" said nothing happened.
    const std::string kg = fixed(lost, 0);
    const std::string_view bin = name_in(u.vehicle.scrap_bins, b);
    if (kg != "0")
      w.log.push_back({w.time, fmt::format("{}: scrap bin '{}' {}, {} kg of scrap scattered", u.name, bin,
                                           broke ? "wrecked" : "hit", kg)});
    else if (broke)
      w.log.push_back({w.time, fmt::format("{}: scrap bin '{}' wrecked", u.name, bin)});
  }
}

// 4a. What reached each fuel tank and rack the shot struck, in the order
// they were first struck.
std::vector<StoreStrike> store_strikes(const World& w, const ShotResult& result, std::span<const Owner> owners) {
  const auto store_of = [&](std::size_t target) -> std::optional<std::pair<std::size_t, Store>> {
    const auto s = struck(w, owners, target);
    if (!s) return std::nullopt;
    if (const auto* t = std::get_if<Part::Tank>(&s->part->value)) return std::pair{s->unit, Store{Store::Tank{t->index}}};
    if (const auto* r = std::get_if<Part::Rack>(&s->part->value)) return std::pair{s->unit, Store{Store::Rack{r->index}}};
    return std::nullopt;
  };
  std::vector<StoreStrike> strikes;
  const auto strike_of = [&](std::size_t unit, const Store& store) -> StoreStrike& {
    for (StoreStrike& s : strikes)
      if (s.unit == unit && s.store == store) return s;
    strikes.push_back(StoreStrike{store, unit});
    return strikes.back();
  };
  std::optional<std::vector<std::optional<ProjectileKind>>> kinds;
  for (const Hole& h : result.holes) {
    const auto at = store_of(h.target);
    if (!at) continue;
    if (!kinds) kinds = projectile_kinds(result);
    const std::optional<ProjectileKind> kind = h.projectile < kinds->size() ? (*kinds)[h.projectile] : std::nullopt;
    StrikeCause cause = StrikeCause::Penetrator;
    double chance = 0.12;
    if (kind == ProjectileKind::Jet) cause = StrikeCause::Jet, chance = 0.7;
    else if (kind == ProjectileKind::Fragment || kind == ProjectileKind::Spall) cause = StrikeCause::Fragments, chance = 0.03;
    StoreStrike& s = strike_of(at->first, at->second);
    s.litres += hole_litres(h);
    s.area += hole_area(h) * (h.through ? 2.0 : 1.0);
    s.length[static_cast<std::size_t>(cause)] += geom::length(h.exit - h.entry);
    s.spared *= 1.0 - chance;
  }
  for (const Crater& c : result.craters) {
    const auto at = store_of(c.target);
    if (!at) continue;
    StoreStrike& s = strike_of(at->first, at->second);
    s.litres += crater_litres(c);
    s.area += crater_area(c) / 2.0;
    s.length[static_cast<std::size_t>(StrikeCause::Blast)] += 2.0 * c.radius;
    s.count[static_cast<std::size_t>(StrikeCause::Blast)] += 1.0;
    s.spared *= 0.4;
  }
  return strikes;
}

// A struck rack: wrecked by its litres, and its rounds struck by each cause
// over the mean width of what it holds.
void strike_rack(Unit& u, const StoreStrike& s, std::size_t rack, SplitMix64& state, std::vector<std::string>& messages) {
  if (damage(u.stores.racks[rack], 0.25 * s.litres)) messages.push_back(world::store_name(u.vehicle, s.store) + " wrecked");
  double width = 0.1;
  if (rack < u.vehicle.racks.size() && rack < u.stores.rounds.size()) {
    const auto& load = u.vehicle.racks[rack].rounds;
    const auto& counts = u.stores.rounds[rack];
    double sum = 0.0, total = 0.0;
    for (std::size_t k = 0; k < load.size() && k < counts.size(); ++k) {
      sum += counts[k] * 1.3 * geom::max_num(load[k].first.diameter, 0.0);
      total += counts[k];
    }
    if (total > 0.0) width = geom::max_num(sum / total, 0.005);
  }
  for (std::size_t cause = 0; cause < 5; ++cause) {
    const double amount = s.count[cause] + s.length[cause] / width;
    if (amount > 0.0) u.strike_rounds(rack, amount, static_cast<StrikeCause>(cause), state, messages);
  }
}

// A struck fuel tank: destroyed by its litres, holed, and set alight unless
// the strike spared it.
void strike_tank(Unit& u, const StoreStrike& s, std::size_t tank, SplitMix64& state, std::vector<std::string>& messages) {
  const bool broke = damage(u.stores.tanks[tank], s.litres / 3.0);
  if (tank < u.stores.holes.size()) u.stores.holes[tank] = geom::min_num(u.stores.holes[tank] + s.area, 0.02);
  if (broke) messages.push_back(world::store_name(u.vehicle, s.store) + " destroyed");
  if (tank < u.stores.fuel.size() && u.stores.fuel[tank] > 0.0 && state.unit() >= s.spared) {
    const bool burning = std::any_of(u.stores.fires.begin(), u.stores.fires.end(),
                                     [&](const Fire& f) { return f.source == s.store; });
    if (!burning) messages.push_back(world::store_name(u.vehicle, s.store) + " is on fire");
    u.ignite(s.store, 0.3);
  }
}

// 4b. The fuel tanks and racks struck, each with a random stream of its own.
void strike_stores(World& w, const std::vector<StoreStrike>& strikes) {
  std::vector<std::string> messages;
  for (std::size_t e = 0; e < strikes.size(); ++e) {
    const StoreStrike& s = strikes[e];
    Unit& u = w.units[s.unit];
    SplitMix64 state{(w.tick * 0xd1b54a32d192ed03ULL) ^ (std::uint64_t{w.shots.size()} << 16) ^ e ^
                     (std::uint64_t{s.unit} << 44) ^ w.seed};
    messages.clear();
    if (const auto* r = std::get_if<Store::Rack>(&s.store.value)) {
      if (r->index >= u.stores.racks.size()) continue;
      strike_rack(u, s, r->index, state, messages);
    } else {
      const std::size_t tank = std::get<Store::Tank>(s.store.value).index;
      if (tank >= u.stores.tanks.size()) continue;
      strike_tank(u, s, tank, state, messages);
    }
    for (std::string& m : messages) w.log.push_back({w.time, u.name + ": " + m});
  }
}

// 6. What each unit lost.
void log_losses(World& w, const std::vector<Before>& before) {
  for (std::size_t i = 0; i < w.units.size() && i < before.size(); ++i) {
    const Unit& u = w.units[i];
    for (std::size_t g = 0; g < u.guns.size() && g < before[i].guns.size(); ++g)
      if (before[i].guns[g] && u.guns[g].broken)
        w.log.push_back({w.time, fmt::format("{}: {} knocked out", u.name, u.vehicle.gun_name(g))});
    for (std::size_t e = 0; e < u.engines.size() && e < before[i].engines.size(); ++e)
      if (before[i].engines[e] && u.engines[e].broken)
        w.log.push_back({w.time, fmt::format("{}: engine '{}' destroyed", u.name, name_in(u.vehicle.engines, e))});
    for (std::size_t t = 0; t < u.tracks.size() && t < before[i].tracks.size(); ++t)
      if (before[i].tracks[t] && u.tracks[t].broken) w.log.push_back({w.time, u.name + ": track broken"});
    if (!before[i].out && u.is_knocked_out()) w.log.push_back({w.time, u.name + " is knocked out"});
  }
}

}  // namespace

void Unit::wound(const Part& part, const Wound& w) {
  std::size_t k = 0;
  while (k < vehicle.parts.size() && !(vehicle.parts[k] == part)) ++k;
  if (k == vehicle.parts.size()) return;
  if (wounds.size() <= k) wounds.resize(vehicle.parts.size());
  std::vector<Wound>& list = wounds[k];
  if (std::holds_alternative<Part::Wheel>(part.value)) {
    list.push_back(w);
    if (list.size() > max_wounds) list.erase(list.begin());
    return;
  }
  if (wound_litres.size() <= k) wound_litres.resize(vehicle.parts.size());
  std::vector<double>& litres = wound_litres[k];
  for (std::size_t i = litres.size(); i < list.size(); ++i) litres.push_back(capsule_litres(list[i]));
  list.push_back(w);
  litres.push_back(capsule_litres(w));
  if (list.size() > max_wounds) {
    const auto least = std::min_element(litres.begin(), litres.end());
    const auto at = least - litres.begin();
    list.erase(list.begin() + at);
    litres.erase(least);
  }
}

void World::apply_damage(const ShotResult& result, std::span<const Owner> owners) {
  const std::vector<Before> before = before_the_shot(*this);
  std::vector<std::string> part_lines = damage_parts(*this, result, owners);
  strike_scrap_bins(*this, result, owners);
  strike_stores(*this, store_strikes(*this, result, owners));
  // 5. The part lines of the damage pass.
  for (std::string& line : part_lines) log.push_back({time, std::move(line)});
  log_losses(*this, before);
}

}  // namespace sim
