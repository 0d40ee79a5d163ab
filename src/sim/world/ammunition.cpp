// Which rounds fit a unit's gun, how many of a kind the unit holds and where
// the next one comes from.

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#include "sim/core/counts.hpp"
#include "sim/core/rng.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/unit/unit.hpp"

namespace sim {

namespace {

bool same_design(const Gun& a, const Gun& b) {
  if (a.caliber != b.caliber || a.barrel_length != b.barrel_length || a.breech_length != b.breech_length ||
      a.recoil_length != b.recoil_length || a.feed.value.index() != b.feed.value.index())
    return false;
  const auto* ca = std::get_if<Feed::Clip>(&a.feed.value);
  const auto* cb = std::get_if<Feed::Clip>(&b.feed.value);
  return !ca || ca->rounds == cb->rounds;
}

bool autoloaded(const Vehicle& v, std::size_t g) {
  return std::holds_alternative<Feed::Autoloader>(v.guns[g].gun.feed.value);
}

// Whether the rack exists and its entry holds a round of that name.
bool entry_named(const Vehicle& v, std::uint64_t rack, std::uint64_t entry, std::string_view name) {
  return rack < v.racks.size() && entry < v.racks[rack].rounds.size() && v.racks[rack].rounds[entry].first.name == name;
}

}  // namespace

namespace world {

std::vector<Shell> ammunition_for(const Vehicle& vehicle, const Gun& gun) {
  for (const CompiledGun& g : vehicle.guns)
    if (same_design(g.gun, gun)) return g.rounds;
  return rounds_for_gun(vehicle.shells, gun);
}

}  // namespace world

std::vector<Shell> Unit::shell_choices(std::size_t g) const {
  if (g >= vehicle.guns.size()) return {};
  std::vector<Shell> out;
  for (Shell& s : world::ammunition_for(vehicle, vehicle.guns[g].gun)) {
    const bool seen = std::any_of(out.begin(), out.end(), [&](const Shell& o) { return o.name == s.name; });
    if (!seen) out.push_back(std::move(s));
  }
  if (!stores.ammo_limited) return out;
  std::erase_if(out, [&](const Shell& s) { return count_rounds(s.name, true) == 0; });
  if (!vehicle.racks.empty() && autoloaded(vehicle, g)) {
    const std::vector<std::size_t> none;
    const auto& ready = g < vehicle.ready_racks.size() ? vehicle.ready_racks[g] : none;
    std::erase_if(out, [&](const Shell& s) {
      return std::none_of(ready.begin(), ready.end(), [&](std::size_t r) {
        if (r >= vehicle.racks.size()) return false;
        const auto& load = vehicle.racks[r].rounds;
        return std::any_of(load.begin(), load.end(), [&](const RackRound& e) { return e.first.name == s.name; });
      });
    });
  }
  return out;
}

std::uint32_t Unit::count_rounds(std::string_view name, bool intact_only) const {
  std::uint32_t total = 0;
  for (std::size_t g = 0; g < gun_service.size(); ++g) {
    const GunService& s = gun_service[g];
    if (s.staged_from && entry_named(vehicle, s.staged_from->first, s.staged_from->second, name))
      total = saturating_add(total, s.staged);
    for (const auto& [rack, entry, count] : s.back)
      if (entry_named(vehicle, rack, entry, name)) total = saturating_add(total, count);
    if (const auto* round = std::get_if<Breech::Round>(&s.breech.value); round && entry_named(vehicle, round->rack, round->entry, name)) {
      const bool clip_fed = g < vehicle.guns.size() && std::holds_alternative<Feed::Clip>(vehicle.guns[g].gun.feed.value);
      total = saturating_add(total, clip_fed && g < clip.size() ? clip[g] : 1);
    }
  }
  for (const CrewMember& m : crew_members)
    if (m.carrying && entry_named(vehicle, m.carrying->rack, m.carrying->entry, name))
      total = saturating_add(total, m.carrying->count);
  for (const TransitRound& t : automation_loads())
    if (entry_named(vehicle, t.load.rack, t.load.entry, name)) total = saturating_add(total, t.load.count);
  for (std::size_t r = 0; r < vehicle.racks.size() && r < stores.rounds.size(); ++r) {
    if (intact_only && (r >= stores.racks.size() || stores.racks[r].broken)) continue;
    for (std::size_t e = 0; e < vehicle.racks[r].rounds.size() && e < stores.rounds[r].size(); ++e)
      if (vehicle.racks[r].rounds[e].first.name == name) total = saturating_add(total, stores.rounds[r][e]);
  }
  return total;
}

namespace {

// Rack r is one gun g may draw from now: unbroken, and one of its ready
// racks when an autoloader feeds it.
bool draws_from(const Unit& u, std::size_t g, std::size_t r, bool ready_only) {
  if (u.stores.racks[r].broken) return false;
  if (!ready_only) return true;
  if (g >= u.vehicle.ready_racks.size()) return false;
  const std::vector<std::size_t>& ready = u.vehicle.ready_racks[g];
  return std::find(ready.begin(), ready.end(), r) != ready.end();
}

// The first entry of rack r holding rounds of that name, if any.
std::optional<std::size_t> entry_of(const Unit& u, std::size_t r, std::string_view name) {
  const CompiledRack& rack = u.vehicle.racks[r];
  for (std::size_t e = 0; e < rack.rounds.size() && e < u.stores.rounds[r].size(); ++e)
    if (u.stores.rounds[r][e] != 0 && rack.rounds[e].first.name == name) return e;
  return std::nullopt;
}

// The distance from a breech to a rack's outline, kept per thread under the
// exact bits of all it is worked out from: the breech, the rack's pose at
// the present turret angles and its size (a rack's outline is that
// rectangle at that pose). The same bits give the same distance, so a kept
// one is the one worked out afresh.
struct RackDistance {
  std::array<std::uint64_t, 7> key{};
  double distance = 0.0;
  bool filled = false;
};

double breech_to_rack(const Vehicle& v, std::size_t r, std::span<const double> angles, Vec2 breech) {
  const AmmoRack& rack = v.racks[r].rack;
  const Pose at = v.part_pose(Part{Part::Rack{static_cast<std::uint32_t>(r)}}, Pose{}, angles);
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  const std::array<std::uint64_t, 7> key{bits(breech.x), bits(breech.y), bits(at.pos.x),   bits(at.pos.y),
                                         bits(at.angle), bits(rack.length), bits(rack.width)};
  std::uint64_t h = 0;
  for (const std::uint64_t k : key) h = SplitMix64::mix(h ^ k);
  constexpr std::size_t slots = 256;
  thread_local std::array<RackDistance, slots> kept;
  RackDistance& slot = kept[h % slots];
  if (slot.filled && slot.key == key) return slot.distance;
  const auto corners = v.rack_outline(r, angles);
  slot = {key, geom::point_convex_distance(breech, corners), true};
  return slot.distance;
}

}  // namespace

std::optional<RoundSource> Unit::round_source(std::size_t g) const {
  if (g >= vehicle.guns.size() || g >= shells.size() || !shells[g]) return std::nullopt;
  const std::string& name = shells[g]->name;
  const bool ready_only = autoloaded(vehicle, g);
  // The breech and the turret angles are asked for once some rack holds the
  // round; a rack without it is passed over whatever its distance.
  bool posed = false;
  std::optional<Vec2> breech;
  std::vector<double> angles;
  std::optional<RoundSource> best;
  for (std::size_t r = 0; r < vehicle.racks.size() && r < stores.racks.size() && r < stores.rounds.size(); ++r) {
    if (!draws_from(*this, g, r, ready_only)) continue;
    const std::optional<std::size_t> e = entry_of(*this, r, name);
    if (!e) continue;
    if (!posed) {
      breech = breech_point(g);
      if (breech) angles = mount_angles();
      posed = true;
    }
    const CompiledRack& rack = vehicle.racks[r];
    double distance = std::numeric_limits<double>::infinity();
    if (breech) distance = breech_to_rack(vehicle, r, angles, *breech);
    else if (g < rack.gun_distances.size()) distance = rack.gun_distances[g];
    if (!best || distance < best->distance) best = RoundSource{r, *e, distance};
  }
  return best;
}

bool Unit::any_round_source(std::size_t g) const {
  if (g >= vehicle.guns.size() || g >= shells.size() || !shells[g]) return false;
  const std::string& name = shells[g]->name;
  const bool ready_only = autoloaded(vehicle, g);
  for (std::size_t r = 0; r < vehicle.racks.size() && r < stores.racks.size() && r < stores.rounds.size(); ++r)
    if (draws_from(*this, g, r, ready_only) && entry_of(*this, r, name)) return true;
  return false;
}

}  // namespace sim
