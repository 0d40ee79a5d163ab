#pragma once
// Small rules the crew's modules share: round identity, saturating counts,
// the feeds of guns, a member's fitness and the pace of fire fighting.
// Included only by the crew's, the loading machinery's and the status
// records' sources.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <variant>

#include "sim/core/counts.hpp"
#include "sim/design/mount.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/unit/unit.hpp"

namespace sim::crew {

inline constexpr double tick = 1.0 / 60.0;

// The index an alternative of Part holds (0 for the hull, which holds none).
template <class P>
std::size_t index_of(const P& p) {
  if constexpr (requires { p.index; }) return p.index;
  else return 0;
}

// The shell of a rack entry, or null when the rack or entry does not exist.
inline const Shell* entry_shell(const Vehicle& v, std::uint64_t rack, std::uint64_t entry) {
  if (rack >= v.racks.size() || entry >= v.racks[rack].rounds.size()) return nullptr;
  return &v.racks[rack].rounds[entry].first;
}

// Whether the rack entry exists and holds a round of that name.
inline bool entry_holds(const Vehicle& v, std::uint64_t rack, std::uint64_t entry, std::string_view name) {
  const Shell* s = entry_shell(v, rack, entry);
  return s && s->name == name;
}

// The count of a rack entry in the unit's stores, when it exists.
inline std::uint32_t* entry_count(Unit& u, std::uint64_t rack, std::uint64_t entry) {
  if (rack >= u.stores.rounds.size() || entry >= u.stores.rounds[rack].size()) return nullptr;
  return &u.stores.rounds[rack][entry];
}
inline const std::uint32_t* entry_count(const Unit& u, std::uint64_t rack, std::uint64_t entry) {
  if (rack >= u.stores.rounds.size() || entry >= u.stores.rounds[rack].size()) return nullptr;
  return &u.stores.rounds[rack][entry];
}

// Rounds go back to their rack entry, when it exists; otherwise they are lost.
inline void give_back(Unit& u, std::uint64_t rack, std::uint64_t entry, std::uint64_t count) {
  if (std::uint32_t* c = entry_count(u, rack, entry)) *c = saturating_add(*c, count);
}

// Whether the rack is within the unit's rack conditions and not broken.
inline bool rack_usable(const Unit& u, std::uint64_t rack) {
  return rack < u.stores.racks.size() && !u.stores.racks[rack].broken;
}

inline bool autoloaded(const Vehicle& v, std::size_t g) {
  return g < v.guns.size() && std::holds_alternative<Feed::Autoloader>(v.guns[g].gun.feed.value);
}

// The rounds of a clip feed, none for another feed.
inline std::optional<std::uint32_t> clip_rounds(const Vehicle& v, std::size_t g) {
  if (g >= v.guns.size()) return std::nullopt;
  if (const auto* c = std::get_if<Feed::Clip>(&v.guns[g].gun.feed.value)) return c->rounds;
  return std::nullopt;
}

// One load of a clip feed: its rounds up to 60, 1 for a clip of none.
inline std::uint32_t clip_load(std::uint32_t rounds) { return rounds == 0 ? 1u : std::min<std::uint32_t>(rounds, 60u); }

// The rounds one load of gun g takes: a clip's load, or one round.
inline std::uint32_t load_size(const Vehicle& v, std::size_t g) {
  const auto rounds = clip_rounds(v, g);
  return rounds ? clip_load(*rounds) : 1;
}

// The hand-loading time of a full-calibre round of gun g, s.
inline double nominal_load_time(const Vehicle& v, std::size_t g) {
  const double c = v.guns[g].gun.caliber;
  return mount::loading_time(c, 16000.0 * c * c * c);
}


// How fit an able member works: 0.4 + 0.6·min(health, 1).
inline double fitness(double health) { return 0.4 + 0.6 * geom::min_num(health, 1.0); }

// The strength a member of fitness 1 takes off a fire in a second.
inline constexpr double fire_fought_per_s = 0.02;

// The ready racks of gun g (empty for a gun without them).
inline std::span<const std::size_t> ready_racks_of(const Vehicle& v, std::size_t g) {
  if (g >= v.ready_racks.size()) return {};
  return v.ready_racks[g];
}

// Rounds of gun g are refilled into its ready racks rather than staged at it.
inline bool ready_rack_gun(const Unit& u, std::size_t g) {
  return u.stores.ammo_limited && !u.vehicle.racks.empty() && autoloaded(u.vehicle, g) &&
         !ready_racks_of(u.vehicle, g).empty();
}

// The pose of mount m for carrying turret-frame points: its pivot and its
// present angle (its rest angle when the unit has no state for it).
inline Pose mount_pose(const Unit& u, std::size_t m) {
  const CompiledMount& cm = u.vehicle.mounts[m];
  return Pose{cm.pivot, m < u.mounts.size() ? u.mounts[m].angle : cm.traverse.centre};
}

// The member has walked all the way: no path or legs left, his goal met.
inline bool arrived(const Unit& u, const CrewMember& m) {
  return m.path.empty() && m.legs.empty() && (!m.goal || u.goal_met_by(m, *m.goal, 1e-9));
}

// Some able member carries member p.
inline bool carried(const Unit& u, std::size_t p) {
  for (const CrewMember& o : u.crew_members)
    if (o.health > 0.0 && o.casualty == p) return true;
  return false;
}

// Member p lies within reach of med bay b.
inline bool lies_at(const Unit& u, std::size_t p, std::size_t b) {
  return u.reach_of(u.crew_members[p], Thing{Thing::MedBay{b}}) <= 0.600001;
}

// Scrap to work with, or a scrap bin to mend (which needs none).
inline bool scrap_work(const Unit& u) {
  if (u.available_scrap() > 0.0) return true;
  for (const Component& bin : u.stores.scrap_bins)
    if (bin.broken || bin.health < 1.0) return true;
  return false;
}

}  // namespace sim::crew
