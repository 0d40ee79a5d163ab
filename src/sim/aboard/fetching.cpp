// Where the crew fetch a gun's rounds from and carry them to: the rack entry
// to take from, the ready racks' stock and the slot to fill, the rack to
// refill them from, where rounds waiting at the gun go back, how many rounds
// make one trip, and which doors block a walk. Rounds are one kind when their
// names are equal; every query walks its short lists in order.

#include <cmath>
#include <limits>

#include "sim/aboard/helpers.hpp"
#include "sim/fittings/rack.hpp"

namespace sim {

using crew::entry_holds;
using crew::rack_usable;

// Answers where a gun's rounds come from and go to, reading the vehicle's rack layout against the
// unit's current counts and changing neither. Rounds are matched by the name of the gun's shell,
// so without a shell the stock, slot and source queries find nothing. The refill source is a rack
// outside the ready ones that passes the entry lookup, while the slot query picks where in the
// ready racks rounds are most lacking. Rounds waiting at the gun, door flags and trip size are
// worked out separately.
std::optional<std::size_t> Unit::rack_entry_for(std::size_t g, std::size_t r) const {
  if (g >= shells.size() || !shells[g] || !rack_usable(*this, r) || r >= vehicle.racks.size()) return std::nullopt;
  const std::string& name = shells[g]->name;
  const auto& load = vehicle.racks[r].rounds;
  for (std::size_t e = 0; e < load.size(); ++e) {
    if (load[e].first.name != name) continue;
    // An entry without a count or with none left is passed over, so a later entry of the same name
    // can still serve.
    const std::uint32_t* left = crew::entry_count(*this, r, e);
    if (left && *left > 0) return e;
  }
  return std::nullopt;
}

// Gives rounds held, then capacity, over the usable ready racks. Entries with 3 of 10 and 5 of 8
// give 8 and 18; an entry without a count adds to the capacity alone.
std::pair<std::uint32_t, std::uint32_t> Unit::ready_stock(std::size_t g) const {
  std::pair<std::uint32_t, std::uint32_t> out{0, 0};
  if (g >= shells.size() || !shells[g]) return out;
  for (std::size_t r : crew::ready_racks_of(vehicle, g)) {
    if (!rack_usable(*this, r) || r >= vehicle.racks.size()) continue;
    const auto& load = vehicle.racks[r].rounds;
    for (std::size_t e = 0; e < load.size(); ++e) {
      if (load[e].first.name != shells[g]->name) continue;
      if (const std::uint32_t* left = crew::entry_count(*this, r, e)) out.first = saturating_add(out.first, *left);
      out.second = saturating_add(out.second, load[e].second);
    }
  }
  return out;
}

std::optional<std::tuple<std::size_t, std::size_t, std::uint32_t>> Unit::ready_slot(std::size_t g) const {
  if (g >= shells.size() || !shells[g]) return std::nullopt;
  std::optional<std::tuple<std::size_t, std::size_t, std::uint32_t>> best;
  for (std::size_t r : crew::ready_racks_of(vehicle, g)) {
    if (!rack_usable(*this, r) || r >= vehicle.racks.size() || r >= stores.rounds.size()) continue;
    const auto& load = vehicle.racks[r].rounds;
    for (std::size_t e = 0; e < load.size(); ++e) {
      if (load[e].first.name != shells[g]->name) continue;
      const std::uint32_t* left = crew::entry_count(*this, r, e);
      // Skipping full entries also keeps the unsigned subtraction below from wrapping.
      if (!left || *left >= load[e].second) continue;
      const std::uint32_t room = load[e].second - *left;
      // With 3 of 10 and 5 of 8 the rooms are 7 and 3, so the first wins. Equal rooms keep the
      // earlier slot.
      if (!best || room > std::get<2>(*best)) best = std::tuple{r, e, room};
    }
  }
  return best;
}

// Picks the rack whose outline is nearest the first ready rack's position, the lower index on a
// tie. Racks posed by a mount are left out, as are those with no round of this gun's kind left.
std::optional<std::size_t> Unit::refill_source(std::size_t g) const {
  const auto ready = crew::ready_racks_of(vehicle, g);
  if (ready.empty() || ready.front() >= vehicle.racks.size()) return std::nullopt;
  const Vec2 from = vehicle.racks[ready.front()].rack.pos;
  std::optional<std::size_t> best;
  double best_d = 0.0;
  for (std::size_t r = 0; r < vehicle.racks.size(); ++r) {
    if (std::find(ready.begin(), ready.end(), r) != ready.end()) continue;
    const CompiledRack& rack = vehicle.racks[r];
    if (rack.mount_pose || !rack_entry_for(g, r)) continue;
    // A hull rack stands as drawn whatever the turrets do.
    const std::array<Vec2, 4> corners = vehicle.rack_outline(r, {});
    const double d = geom::point_convex_distance(from, corners);
    if (!best || d < best_d) {
      best = r;
      best_d = d;
    }
  }
  return best;
}

// Returns the index of the waiting batch, then the rack and entry to put it in. Each batch tries
// the entry it is recorded with before the others that hold its kind, and must fit whole: 4 rounds
// do not go into an entry with room for 3.
std::optional<std::tuple<std::size_t, std::size_t, std::size_t>> Unit::back_job(std::size_t g) const {
  if (g >= gun_service.size()) return std::nullopt;
  const auto room_for = [&](std::size_t r, std::size_t e, std::uint32_t n) {
    const std::uint64_t cap = r < vehicle.racks.size() && e < vehicle.racks[r].rounds.size() ? vehicle.racks[r].rounds[e].second : 0;
    const std::uint32_t* left = crew::entry_count(*this, r, e);
    // The sum is made in 64 bits so that it cannot wrap and seem to fit. A missing count stands as
    // the largest total, which an ordinary capacity refuses.
    const std::uint64_t total = left ? std::uint64_t{*left} + n : std::numeric_limits<std::uint32_t>::max();
    const std::uint64_t t = total > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max() : total;
    return rack_usable(*this, r) && cap >= t;
  };
  const auto& back = gun_service[g].back;
  for (std::size_t i = 0; i < back.size(); ++i) {
    const auto [r64, e64, n] = back[i];
    if (r64 >= vehicle.racks.size() || e64 >= vehicle.racks[r64].rounds.size()) return std::nullopt;
    const std::size_t r = r64, e = e64;
    if (room_for(r, e, n)) return std::tuple{i, r, e};
    const std::string& name = vehicle.racks[r].rounds[e].first.name;
    for (std::size_t ri = 0; ri < vehicle.racks.size(); ++ri)
      for (std::size_t ej = 0; ej < vehicle.racks[ri].rounds.size(); ++ej)
        if (entry_holds(vehicle, ri, ej, name) && room_for(ri, ej, n)) return std::tuple{i, ri, ej};
  }
  return std::nullopt;
}

// Flag k belongs to door first + k, and true means blocked. An index past the doors counts as
// blocked.
std::vector<bool> Unit::blocked_doors(std::size_t first, std::size_t count) const {
  std::vector<bool> out;
  out.reserve(count);
  for (std::size_t i = first; i < first + count; ++i) {
    if (i >= doors.size()) {
      out.push_back(true);
      continue;
    }
    const DoorState& d = doors[i];
    const bool usable = !d.part.broken && d.mode != DoorMode::KeepClosed;
    // A door standing fully open lets people through even when broken or ordered closed; one less
    // open must be able to open.
    out.push_back(!(d.open >= door::fully_open || usable));
  }
  return out;
}

namespace crew {

// A clip feed carries its clip's rounds, between 1 and 60. Otherwise the mass decides, the shell's
// when the round's is not positive: at 2.0 a trip is 7 rounds, since 15 / 2.0 is 7.5 rounded down,
// and from 5.0 up it is one.
std::uint32_t trip_size(std::span<const CompiledGun> guns, std::size_t g, double round_mass, double shell_mass) {
  if (g >= guns.size()) return 1;
  if (const auto* c = std::get_if<Feed::Clip>(&guns[g].gun.feed.value)) return c->rounds == 0 ? 1 : std::min<std::uint32_t>(c->rounds, 60);
  const double m = round_mass > 0.0 ? round_mass : (shell_mass > 0.0 ? shell_mass : 0.0);
  if (m >= 5.0 || m <= 0.0) return 1;
  const double n = std::floor(15.0 / m);
  if (!(n >= 1.0)) return 1;
  // The limit is applied before the conversion, because a double too large for the integer type
  // has no defined result.
  return n >= 250.0 ? 250u : static_cast<std::uint32_t>(n);
}

}  // namespace crew

}  // namespace sim
