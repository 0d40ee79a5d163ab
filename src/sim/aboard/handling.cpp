// A loader's rounds: where he walks to keep his gun supplied (a rack, a rail
// stop, the breech, or for an autoloader the ready racks) and one step of his
// handling work there: taking rounds, staging them at the gun, refilling a
// ready rack and carrying surplus rounds back.

#include "sim/aboard/helpers.hpp"
#include "sim/aboard/steps.hpp"
#include "sim/fittings/rack.hpp"

namespace sim::crew {

namespace {

Goal near(Thing t) { return Goal{Goal::Near{std::move(t)}}; }
Goal rack_goal(std::size_t r) { return near(Thing{Thing::Rack{r}}); }
Goal breech_goal(std::size_t g) { return near(Thing{Thing::Breech{g}}); }

bool is_ready_rack(const Vehicle& v, std::size_t g, std::size_t r) {
  const auto ready = ready_racks_of(v, g);
  return std::find(ready.begin(), ready.end(), r) != ready.end();
}

// The thing of a Near goal, or null.
const Thing* near_thing(const std::optional<Goal>& goal) {
  if (!goal) return nullptr;
  const auto* n = std::get_if<Goal::Near>(&goal->value);
  return n ? &n->thing : nullptr;
}

// Handling at a rack or stop: a tick's work added; true when a batch is done.
bool handled(CrewMember& m) {
  // At full health a batch takes 0.6 s, about 36 ticks. At health 0.5 the fitness is 0.7 and it
  // takes about 52. Each call counts as work, so callers must call it only while he is really
  // handling.
  m.busy += fitness(m.health) / 60.0;
  if (m.busy < 0.6) return false;
  m.busy = 0.0;
  return true;
}

// The carried rounds go into ready rack r's entry of their kind, as far as it has room.
void deposit(Unit& u, CrewMember& m, std::size_t r) {
  // The caller must make sure that he carries something.
  Carried& c = *m.carrying;
  // The entry is matched by shell name, because the rounds come from another rack whose entry
  // numbers mean nothing here.
  const Shell* shell = entry_shell(u.vehicle, c.rack, c.entry);
  std::optional<std::size_t> entry;
  if (shell && r < u.vehicle.racks.size())
    for (std::size_t e = 0; e < u.vehicle.racks[r].rounds.size() && !entry; ++e)
      if (u.vehicle.racks[r].rounds[e].first.name == shell->name) entry = e;
  std::uint32_t* held = entry ? entry_count(u, r, *entry) : nullptr;
  // With no matching entry or a broken rack, he keeps the rounds and load_goal sends him back to
  // where he took them.
  if (!held || !rack_usable(u, r)) {
    c.back = true;
    return;
  }
  // The design count is the capacity. With room for 10, 8 held and 3 carried, 2 go in and he takes
  // 1 back. A rack already over its capacity gives no room instead of wrapping below zero.
  const std::uint32_t cap = u.vehicle.racks[r].rounds[*entry].second;
  const std::uint32_t room = cap > *held ? cap - *held : 0;
  const std::uint32_t put = std::min(room, c.count);
  *held += put;
  c.count -= put;
  if (c.count == 0) m.carrying.reset();
  else c.back = true;
}

}  // namespace

std::optional<Goal> load_goal(const Unit& u, std::size_t i, std::size_t g) {
  const CrewMember& m = u.crew_members[i];
  const Thing* at = near_thing(m.goal);
  // For these guns he moves rounds from rack to rack and doesn't go to the breech. With nothing to
  // refill he waits at the first ready rack.
  if (ready_rack_gun(u, g)) {
    if (m.carrying) {
      if (!m.carrying->back)
        if (const auto slot = u.ready_slot(g)) return rack_goal(std::get<0>(*slot));
      return rack_goal(m.carrying->rack);
    }
    // Work already begun at a rack keeps its goal, so a change in the supply plan doesn't pull him
    // away halfway through a batch.
    if (at && std::holds_alternative<Thing::Rack>(at->value) && m.busy > 0.0) return m.goal;
    if (const auto r = u.refill_source(g)) return rack_goal(*r);
    const auto ready = ready_racks_of(u.vehicle, g);
    if (!ready.empty()) return rack_goal(ready.front());
    return std::nullopt;
  }
  if (m.carrying) return m.carrying->back ? rack_goal(m.carrying->rack) : breech_goal(g);
  // These bounds also guard the unchecked indexing below.
  if (!u.stores.ammo_limited || g >= u.gun_service.size() || g >= u.reload.size() || g >= u.vehicle.guns.size())
    return breech_goal(g);
  const GunService& s = u.gun_service[g];
  // Unloading by hand advances only with a free loader at the breech, so it comes before any
  // fetching.
  if (s.unload > 0.0) return breech_goal(g);
  std::uint32_t trip = 1;
  if (g < u.shells.size() && u.shells[g])
    trip = trip_size(u.vehicle.guns, g, u.shells[g]->round.stowed.mass, u.shells[g]->mass);
  const bool slow = !autoloaded(u.vehicle, g) && nominal_load_time(u.vehicle, g) >= 0.5;
  // Slow guns are topped up to a full trip, quick ones once half a trip or less is staged. For a
  // trip of 6, a quick gun fetches at 3 staged and stops at 4. The doubling is done in 64 bits so
  // that it can't overflow.
  const bool more = slow ? s.staged < trip : std::uint64_t{trip} >= 2 * std::uint64_t{s.staged};
  if (at && (std::holds_alternative<Thing::Rack>(at->value) || std::holds_alternative<Thing::RailStop>(at->value)) &&
      m.busy > 0.0)
    return m.goal;
  // Rounds waiting to go back are cleared before new ones are fetched.
  if (u.back_job(g)) return breech_goal(g);
  if (!more && s.staged > 0) return breech_goal(g);
  const std::optional<Thing> source = u.fetch_source(g);
  // During a reload with a ram, one staged round is enough to keep him at the breech, since the
  // ram waits for him. He leaves if nothing is staged and there is a source.
  if (u.reload[g] > 0.0 && s.ram > 0.0) {
    if (s.staged == 0 && source) return near(*source);
    return breech_goal(g);
  }
  if (source) return near(*source);
  return breech_goal(g);
}

// One step of the work at the place his goal names. No distance is tested here, so it must be
// called once he has arrived.
void load_work(Unit& u, std::size_t i, std::size_t g) {
  CrewMember& m = u.crew_members[i];
  const Thing* at = near_thing(m.goal);
  if (!at) return;
  if (ready_rack_gun(u, g)) {
    const auto* rack = std::get_if<Thing::Rack>(&at->value);
    if (!rack) return;
    const std::size_t r = rack->index;
    if (!m.carrying) {
      // The ready-rack test comes first, so waiting there with empty hands builds up no handling
      // time.
      if (is_ready_rack(u.vehicle, g, r) || !handled(m)) return;
      const auto slot = u.ready_slot(g);
      const auto e = u.rack_entry_for(g, r);
      if (!slot || !e) return;
      std::uint32_t* left = entry_count(u, r, *e);
      if (!left) return;
      const Shell& shell = u.vehicle.racks[r].rounds[*e].first;
      const std::uint32_t trip = trip_size(u.vehicle.guns, g, shell.round.stowed.mass, shell.mass);
      const std::uint32_t had = *left;
      // At least one round is asked for, but no more than the entry holds: with 10 left, 3 wanted
      // and a trip of 2, he takes 2. An empty entry leaves his hands empty.
      const std::uint32_t n = std::min(had, std::max(std::min(std::get<2>(*slot), trip), 1u));
      *left -= n;
      if (had > 0) m.carrying = Carried{g, r, *e, n, false};
      return;
    }
    Carried& c = *m.carrying;
    if (r == c.rack) {
      // If no ready rack has a slot any more, the rounds go back even though they weren't marked
      // for it.
      if (c.back || !u.ready_slot(g)) {
        give_back(u, c.rack, c.entry, c.count);
        m.carrying.reset();
      } else if (is_ready_rack(u.vehicle, g, r)) {
        deposit(u, m, r);
      }
      return;
    }
    if (!c.back && is_ready_rack(u.vehicle, g, r)) deposit(u, m, r);
    return;
  }

  if (!m.carrying) {
    if (std::holds_alternative<Thing::Breech>(at->value)) {
      if (const auto job = u.back_job(g)) {
        GunService& s = u.gun_service[g];
        const auto [pos, rack, entry] = *job;
        // The count is read before the erase, and the item moves whole into his hands, marked to
        // go back.
        const std::uint32_t count = std::get<2>(s.back[pos]);
        s.back.erase(s.back.begin() + static_cast<std::ptrdiff_t>(pos));
        m.carrying = Carried{g, rack, entry, count, true};
      }
      return;
    }
    if (const auto* rack = std::get_if<Thing::Rack>(&at->value)) {
      if (!handled(m)) return;
      const auto e = u.rack_entry_for(g, rack->index);
      if (!e) return;
      std::uint32_t* left = entry_count(u, rack->index, *e);
      if (!left) return;
      const std::uint32_t staged = g < u.gun_service.size() ? u.gun_service[g].staged : 0;
      const std::uint32_t want = u.wanted_by(g);
      // The comparison avoids wrapping below zero when more is staged than wanted. Wanting 4 with
      // 1 staged, he takes 3, or 2 if that is all the rack has.
      const std::uint32_t n = std::max(want > staged ? want - staged : 0u, 1u);
      const std::uint32_t had = *left;
      const std::uint32_t take = std::min(n, had);
      *left -= take;
      if (had > 0) m.carrying = Carried{g, rack->index, *e, take, false};
      return;
    }
    if (const auto* stop = std::get_if<Thing::RailStop>(&at->value)) {
      const Vehicle& v = u.vehicle;
      const bool exists = stop->rail < v.rails.size() && stop->stop < v.rails[stop->rail].stop_distances.size() &&
                          stop->rail < u.automation.carts.size();
      if (exists) {
        CartState& cart = u.automation.carts[stop->rail];
        const double at_stop = v.rails[stop->rail].stop_distances[stop->stop];
        // The cart must stand still on this very stop with rounds for this gun. He takes its whole
        // load, which had already left the rack.
        if (std::abs(cart.at - at_stop) < 1e-6 && cart.speed == 0.0 && cart.load && cart.load->gun == g) {
          if (handled(m)) {
            m.carrying = Carried{g, cart.load->rack, cart.load->entry, cart.load->count, false};
            cart.load.reset();
          }
          return;
        }
      }
      // If the cart isn't there or has nothing for him, the handling time starts over.
      m.busy = 0.0;
    }
    return;
  }
  Carried& c = *m.carrying;
  if (c.back) {
    // Only the rack the rounds came from takes them back; at any other place he does nothing.
    if (const auto* rack = std::get_if<Thing::Rack>(&at->value); rack && rack->index == c.rack) {
      give_back(u, c.rack, c.entry, c.count);
      m.carrying.reset();
    }
    return;
  }
  if (!std::holds_alternative<Thing::Breech>(at->value) || g >= u.gun_service.size()) return;
  GunService& s = u.gun_service[g];
  // staged_from can name one entry, so staged rounds from another entry return to their rack
  // first, even if they are of the same kind. Adding to them would later send them back to the
  // wrong rack.
  if (s.staged > 0 && s.staged_from && (s.staged_from->first != c.rack || s.staged_from->second != c.entry)) {
    give_back(u, s.staged_from->first, s.staged_from->second, s.staged);
    s.staged = 0;
  }
  s.staged = saturating_add(s.staged, c.count);
  s.staged_from = std::pair<std::uint64_t, std::uint64_t>{c.rack, c.entry};
  m.carrying.reset();
}

}  // namespace sim::crew
