// The fire phase: engines burn fuel and holed tanks leak it; every fire
// grows or dies down, harms the engines, breeches, tanks, racks and crew
// near it, may spread to other tanks and makes the rounds of nearby racks
// cook off or light their propellant; pending cook-offs count down. Then
// every cook-off that fell due explodes inside its vehicle as a shot of its
// own, with the damage, crew harm and shot record of a shell's strike.

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/world/world.hpp"

namespace sim {

namespace {

constexpr double fire_reach = 1.5;        // m beyond a part's outline where a fire's harm ends
constexpr double fire_growth = 0.002;     // per step, while fed and not fought
constexpr double fire_decay = 0.4 / 60.0; // per step, without fuel or rounds

// How near a point is to an outline: 1 inside, falling to 0 at 1.5 m.
double nearness(Vec2 p, const std::array<Vec2, 4>& q) {
  double d = 0.0;
  if (!geom::point_in_outline(p, q)) {
    d = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < 4; ++i) d = geom::min_num(d, geom::point_segment_distance(p, q[i], q[(i + 1) % 4]));
  }
  return std::clamp(1.0 - d / fire_reach, 0.0, 1.0);
}

// The component rule for a fire's harm.
void harm(Component& c, double x) {
  if (!(x > 0.0)) return;
  c.health = geom::max_num(c.health - x, 0.0);
  if (c.health <= 0.0) c.broken = true;
}

std::array<Vec2, 4> tank_outline(const FuelTank& t) {
  const Pose at{t.pos, t.angle};
  const double l = t.length / 2.0, w = t.width / 2.0;
  return {at.to_world({-l, -w}), at.to_world({l, -w}), at.to_world({l, w}), at.to_world({-l, w})};
}

// Gun g's breech box in the hull frame, its mount turned as it stands.
std::array<Vec2, 4> breech_box(const Unit& u, std::size_t g) {
  const Vehicle& v = u.vehicle;
  const CompiledGun& gun = v.guns[g];
  Pose mount;
  if (gun.mount < v.mounts.size()) {
    const double angle = gun.mount < u.mounts.size() ? u.mounts[gun.mount].angle : v.mounts[gun.mount].traverse.centre;
    mount = Pose{v.mounts[gun.mount].pivot, angle};
  }
  const Pose slot = mount.then(Pose{gun.offset, gun.angle});
  const double b = gun.gun.breech_length, w = 1.5 * gun.gun.caliber;
  return {slot.to_world({-b, -w}), slot.to_world({0.0, -w}), slot.to_world({0.0, w}), slot.to_world({-b, w})};
}

// The mean propellant per round of a rack's load, kg; none without rounds.
std::optional<double> mean_propellant(const Unit& u, std::size_t r) {
  if (r >= u.vehicle.racks.size() || r >= u.stores.rounds.size()) return std::nullopt;
  const auto& load = u.vehicle.racks[r].rounds;
  const auto& counts = u.stores.rounds[r];
  double powder = 0.0, total = 0.0;
  for (std::size_t k = 0; k < load.size() && k < counts.size(); ++k) {
    powder += counts[k] * geom::max_num(load[k].first.round.stowed.gunpowder_kg, 0.0);
    total += counts[k];
  }
  if (!(total > 0.0)) return std::nullopt;
  return powder / total;
}

bool fed(const Unit& u, const Store& s) {
  if (const auto* t = std::get_if<Store::Tank>(&s.value)) return t->index < u.stores.fuel.size() && u.stores.fuel[t->index] > 0.0;
  const std::size_t r = std::get<Store::Rack>(s.value).index;
  if (r >= u.stores.rounds.size()) return false;
  return std::any_of(u.stores.rounds[r].begin(), u.stores.rounds[r].end(), [](std::uint32_t c) { return c > 0; });
}

struct Due {
  std::size_t unit = 0;
  CookOff cook_off;
};

// One fire's step in unit u: growth, fuel burnt and the harm of its heat.
// The fire is named by its place, since spreading may add fires behind it.
void burn_one(Unit& u, std::size_t fi, SplitMix64& state, std::vector<std::string>& messages, double& tank_litres) {
  const Vehicle& v = u.vehicle;
  UnitStores& st = u.stores;
  const double dt = world::dt;
  st.fires[fi].age += dt;
  const Store source = st.fires[fi].source;
  const bool feeding = fed(u, source);
  if (const auto* r = std::get_if<Store::Rack>(&source.value); r && r->index < v.racks.size() && v.racks[r->index].mount_pose)
    st.fires[fi].pos =
        v.part_pose(Part{Part::Rack{static_cast<std::uint32_t>(r->index)}}, Pose{}, u.mount_angles()).pos;
  double s = st.fires[fi].strength;
  if (feeding && !st.fires[fi].fought) s = geom::min_num(s + fire_growth, 1.0);
  else if (!feeding) s -= fire_decay;
  st.fires[fi].strength = s;
  st.fires[fi].fought = false;
  if (s <= 0.0) return;
  st.fire_seconds += s * dt;
  if (const auto* t = std::get_if<Store::Tank>(&source.value); t && t->index < st.fuel.size()) {
    const double burnt = geom::min_num(s * 0.6 * dt, st.fuel[t->index]);
    st.fuel[t->index] -= burnt;
    tank_litres += burnt;
  }

  // Heat on engines, breeches and tanks, then the crew, then the racks.
  const Vec2 p = st.fires[fi].pos;
  const double heat = s * 0.04 * dt;
  for (std::size_t e = 0; e < u.engines.size() && e < v.engines.size(); ++e)
    harm(u.engines[e], nearness(p, v.engines[e].outline()) * heat);
  for (std::size_t g = 0; g < u.guns.size() && g < v.guns.size(); ++g) harm(u.guns[g], nearness(p, breech_box(u, g)) * heat);
  for (std::size_t k = 0; k < v.tanks.size() && k < st.tanks.size(); ++k) {
    const double w = nearness(p, tank_outline(v.tanks[k]));
    harm(st.tanks[k], w * heat);
    const Store tank{Store::Tank{k}};
    const bool burning = std::any_of(st.fires.begin(), st.fires.end(), [&](const Fire& f) { return f.source == tank; });
    if (burning || !(w > 0.0) || k >= st.fuel.size() || !(st.fuel[k] > 0.0)) continue;
    if (w * s * 0.1 * dt > state.unit()) {
      messages.push_back("the fire spreads to " + world::store_name(v, tank));
      u.ignite(tank, 0.3);
    }
  }

  const std::vector<double> angles = u.mount_angles();
  std::array<Vec2, 4> own{};
  if (const auto* t = std::get_if<Store::Tank>(&source.value)) {
    if (t->index < v.tanks.size()) own = tank_outline(v.tanks[t->index]);
  } else {
    own = v.rack_outline(std::get<Store::Rack>(source.value).index, angles);
  }
  const double divisor = u.upgrades.hardy > 0 ? 1.0 + 0.1 * std::min<int>(u.upgrades.hardy, 3) : 1.0;
  std::size_t killed = 0;
  for (std::size_t k = 0; k < u.crew_members.size(); ++k) {
    const double w = nearness(u.crew_members[k].pos, own);
    if (!(w > 0.0)) continue;
    const double x = w * s * 0.03 * dt / divisor;
    if (!(x > 0.0) || !(u.crew_members[k].health > 0.0)) continue;
    u.crew_members[k].health -= x;
    if (u.crew_members[k].health <= 1e-9) {
      u.lose_member(k);
      ++killed;
    }
  }
  if (killed > 0)
    messages.push_back(u.crew == 0 ? std::string("the whole crew is dead") : fmt::format("{} crew killed by the fire", killed));

  for (std::size_t j = 0; j < v.racks.size(); ++j) {
    const double w = nearness(p, v.rack_outline(j, angles));
    if (!(w > 0.0)) continue;
    if (j < st.racks.size()) harm(st.racks[j], w * heat);
    if (j >= st.cooking.size()) st.cooking.resize(j + 1, 0.0);
    st.cooking[j] += w * s * 1.5 * dt;
    for (;;) {
      const std::optional<double> g = mean_propellant(u, j);
      if (!g || !(*g > 0.0)) {
        st.cooking[j] = 0.0;
        break;
      }
      if (st.cooking[j] < *g) break;
      st.cooking[j] -= *g;
      u.strike_rounds(j, 1.0, StrikeCause::Heat, state, messages);
    }
  }
}

}  // namespace

void World::burn() {
  const double dt = world::dt;
  std::vector<Due> due;
  for (std::size_t ui = 0; ui < units.size(); ++ui) {
    Unit& u = units[ui];
    if (u.cleared) continue;
    UnitStores& st = u.stores;
    SplitMix64 state{((std::uint64_t{ui} << 40) | 0xf1ae5eedULL) ^ seed ^ (tick * 0xa24baed4963ee407ULL)};
    const bool was_out = u.is_knocked_out();
    std::vector<std::string> messages;

    // Engines burn fuel, from every tank in proportion to what it holds.
    st.burn_rate = 0.0;
    if (st.fuel_limited) {
      double held = 0.0;
      for (double f : st.fuel) held += f;
      const double power = geom::max_num(u.drive_power_used + u.mount_power_used, 0.0);
      const double want = power / 3.6e6 * 6.5 * dt;
      if (want > 0.0 && held > 0.0) {
        const double take = geom::min_num(want, held);
        for (double& f : st.fuel) f = geom::max_num(f - f / held * take, 0.0);
        st.burn_rate = take / dt;
      }
      double now = 0.0;
      for (double f : st.fuel) now += f;
      if (held > 0.0 && now <= 0.0) messages.emplace_back("out of fuel");
    }

    // Holed and broken tanks leak.
    double leaked = 0.0;
    for (std::size_t i = 0; i < st.fuel.size(); ++i) {
      if (i >= st.tanks.size() || i >= u.vehicle.tanks.size()) continue;
      const double h = geom::min_num((i < st.holes.size() ? st.holes[i] : 0.0) + (st.tanks[i].broken ? 0.02 : 0.0), 0.02);
      const double capacity = u.vehicle.tanks[i].fuel_capacity();
      if (!(h > 0.0 && capacity > 0.0 && st.fuel[i] > 0.0)) continue;
      const double leak = h * 0.2 * 1000.0 * std::sqrt(geom::min_num(1.0, st.fuel[i] / capacity)) * dt;
      const double lost = geom::min_num(leak, st.fuel[i]);
      st.fuel[i] -= lost;
      leaked += lost;
    }
    st.leak_rate = leaked / dt;

    // Every fire, those that spread during the pass included.
    double tank_litres = 0.0;
    for (std::size_t fi = 0; fi < st.fires.size(); ++fi) burn_one(u, fi, state, messages, tank_litres);
    for (const Fire& f : st.fires)
      if (f.strength <= 0.0) messages.push_back("fire in " + world::store_name(u.vehicle, f.source) + " has burnt itself out");
    std::erase_if(st.fires, [](const Fire& f) { return f.strength <= 0.0; });

    st.fire_rate = tank_litres / dt;
    if (!st.burnt_out && st.fire_seconds >= 60.0) {
      st.burnt_out = true;
      messages.emplace_back("burnt out");
    }
    // A round can run out without being fired (a holed rack, a cook-off, a
    // fire): the gun moves on to what is left rather than staying silent.
    if (st.ammo_limited)
      for (std::size_t g = 0; g < u.vehicle.guns.size(); ++g) u.switch_if_empty(g);
    for (std::string& m : messages) log.push_back({time, u.name + ": " + m});

    // Cook-offs count down; those due go off after the last unit.
    for (CookOff& c : st.cook_offs) c.delay -= dt;
    for (CookOff& c : st.cook_offs)
      if (c.delay <= 0.0) due.push_back({ui, std::move(c)});
    std::erase_if(st.cook_offs, [](const CookOff& c) { return c.delay <= 0.0; });
    if (!was_out && u.is_knocked_out()) log.push_back({time, u.name + " is knocked out"});
  }

  for (Due& d : due) {
    const std::size_t ui = d.unit;
    const CookOff& c = d.cook_off;
    const Vec2 at = units[ui].pose.to_world(c.at);
    const std::uint64_t s =
        (std::uint64_t{ui} << 36) ^ seed ^ ((std::uint64_t{shots.size()} << 8) ^ (tick * SplitMix64::gamma));
    SimConfig config;
    config.seed = s ^ 0xc00c0ffULL;
    std::vector<geom::Box> outlines;
    outlines.reserve(units.size());
    for (const Unit& u : units) outlines.push_back(u.solid_outline());
    const HitTargets hit = targets_among(std::nullopt);
    ShotResult result = ballistics::explode(hit.targets, hit.wounds, at, c.filler_kg, c.case_kg, config);

    const auto outline_holding = [&](Vec2 p) -> std::optional<std::uint64_t> {
      for (std::size_t i = 0; i < outlines.size(); ++i)
        if (geom::point_in_outline(p, outlines[i])) return i;
      return std::nullopt;
    };
    std::vector<std::optional<std::uint64_t>> segment_units;
    segment_units.reserve(result.segments.size());
    for (const TraceSegment& seg : result.segments) {
      const Vec2 m = (seg.a + seg.b) * 0.5;
      std::optional<std::uint64_t> in = outline_holding(m);
      for (std::size_t k = 0; !in && k < hit.targets.size(); ++k) {
        const auto* up = std::get_if<Owner::Unit>(&hit.owners[k].value);
        const Hull& hull = *hit.targets[k].hull;
        if (!up || !hull.arrangement.bounds) continue;
        const Vec2 local = hit.targets[k].pose.to_local(m);
        const auto& [lo, hi] = *hull.arrangement.bounds;
        if (local.x < lo.x || local.x > hi.x || local.y < lo.y || local.y > hi.y) continue;
        const FaceId face = hull.arrangement.locate(local);
        if (face < hull.face_material.size() && hull.face_material[face].value != 0) in = up->unit;
      }
      segment_units.push_back(in);
    }
    std::vector<std::optional<std::uint64_t>> event_units;
    event_units.reserve(result.events.size());
    for (const Event& e : result.events) {
      const Owner::Unit* up =
          e.target && *e.target < hit.owners.size() ? std::get_if<Owner::Unit>(&hit.owners[*e.target].value) : nullptr;
      event_units.push_back(up ? std::optional<std::uint64_t>(up->unit) : outline_holding(e.pos));
    }
    std::vector<Pose> poses;
    poses.reserve(hit.targets.size());
    for (const Target& t : hit.targets) poses.push_back(t.pose);
    std::vector<Owner> owners = hit.owners;

    const crew::Burst burst{at, c.filler_kg};
    harm_crew(result.segments, std::span<const crew::Burst>(&burst, 1), s ^ 0xc001e52ULL);
    Unit& u = units[ui];
    const bool was_out = u.is_knocked_out();
    apply_damage(result, owners);

    // The next group of the rack goes off no sooner than a gap after this one.
    SplitMix64 gap_draw{s ^ 0xc00c656ULL};
    const double gap = 0.15 + 0.45 * gap_draw.unit();
    double soonest = std::numeric_limits<double>::infinity();
    for (const CookOff& p : u.stores.cook_offs)
      if (p.rack == c.rack) soonest = geom::min_num(soonest, p.delay);
    if (gap > soonest)
      for (CookOff& p : u.stores.cook_offs)
        if (p.rack == c.rack) p.delay += gap - soonest;
    if (!was_out && u.is_knocked_out() && (log.empty() || !log.back().text.ends_with("is knocked out")))
      log.push_back({time, u.name + " is knocked out"});

    std::string names;
    for (std::size_t k = 0; k < c.rounds.size(); ++k) names += (k ? ", " : "") + c.rounds[k];
    world::record_shot(*this, ui, std::numeric_limits<std::uint64_t>::max(), "cook-off: " + names, at,
                       std::move(result), std::move(owners), std::move(poses), std::move(segment_units),
                       std::move(event_units));
  }
}

}  // namespace sim
