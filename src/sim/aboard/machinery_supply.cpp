// The loading machinery's supply in battle: which chain of the vehicle's
// automation layout feeds each gun in this step, what becomes of rounds the
// machinery holds when their chain goes away, which link each arm and cart
// works on, and where the crew fetch a gun's next round.

#include "sim/automation/build.hpp"
#include "sim/automation/cycle.hpp"
#include "sim/aboard/helpers.hpp"

namespace sim {

namespace {

bool door_blocked(const Unit& u, std::size_t d) {
  if (d >= u.doors.size()) return true;
  const DoorState& s = u.doors[d];
  // A door that is merely shut does not block, since it may still open. It blocks when it is short
  // of fully open and is broken or kept closed. A door without a state, above, counts as blocked.
  return s.open < door::fully_open && (s.part.broken || s.mode == DoorMode::KeepClosed);
}

// Only the last link counts: a chain whose arms pass the round on to hands for the final step is
// not an arm feed.
bool ends_in_breech(const std::optional<Chain>& c) {
  if (!c || c->links.empty()) return false;
  const auto* arm = std::get_if<Link::Arm>(&c->links.back().value);
  return arm && std::holds_alternative<Spot::Breech>(arm->to.value);
}

// Who puts the round in the breech. plan_supply compares the class before and after a change of
// chain to correct the reload time.
enum class FeedClass { Arm, Autoloader, Hand };

FeedClass feed_class(const Vehicle& v, const std::optional<Chain>& c, std::size_t g) {
  if (ends_in_breech(c)) return FeedClass::Arm;
  return crew::autoloaded(v, g) ? FeedClass::Autoloader : FeedClass::Hand;
}

bool has_arm_link(const std::optional<Chain>& c, std::size_t a) {
  if (!c) return false;
  for (const Link& l : c->links)
    if (const auto* arm = std::get_if<Link::Arm>(&l.value); arm && arm->arm == a) return true;
  return false;
}

bool has_rail_link(const std::optional<Chain>& c, std::size_t r) {
  if (!c) return false;
  for (const Link& l : c->links)
    if (const auto* rail = std::get_if<Link::Rail>(&l.value); rail && rail->rail == r) return true;
  return false;
}

// Whether a load for gun g holds a round of that name.
bool load_of(const Vehicle& v, const std::optional<Load>& load, std::size_t g, std::string_view name) {
  return load && load->gun == g && crew::entry_holds(v, load->rack, load->entry, name);
}

// The chain the layout would use for gun g now, or none.
std::optional<Chain> choose_chain(const Unit& u, const AutomationLayout& layout, std::size_t g, bool powered, bool alive) {
  const Vehicle& v = u.vehicle;
  // No chain is sought for a gun with unlimited ammunition, with an autoloader, or with a nominal
  // load time under half a second.
  if (!u.stores.ammo_limited || crew::autoloaded(v, g) || crew::nominal_load_time(v, g) < 0.5) return std::nullopt;
  if (g >= layout.chains.size() || layout.chains[g].empty() || g >= u.shells.size() || !u.shells[g]) return std::nullopt;
  const Shell& round = *u.shells[g];
  // The mass of a whole load, not of one round: two rounds of 20 kg need a lift of 40. The tiny
  // amount taken off lets an arm rated at exactly that mass pass despite rounding.
  const double m = world::round_mass(round) * static_cast<double>(crew::load_size(v, g)) - 1e-9;
  const Candidate* best = nullptr;
  double best_cycle = 0.0;
  for (const Candidate& cand : layout.chains[g]) {
    bool pass = true;
    for (const Link& l : cand.chain.links) {
      if (const auto* arm = std::get_if<Link::Arm>(&l.value)) {
        pass = powered && arm->arm < v.arms.size() && v.arms[arm->arm].rating().lift_kg >= m &&
               arm->arm < u.automation.arms.size() && !u.automation.arms[arm->arm].part.broken;
        // One blocked door on the arm's way between the link's two spots is enough to rule the
        // chain out.
        if (pass && !v.doors.empty() && arm->arm < layout.reach.size())
          for (std::size_t d : layout.reach[arm->arm].link_doors(arm->from, arm->to)) pass = pass && !door_blocked(u, d);
      } else if (const auto* rail = std::get_if<Link::Rail>(&l.value)) {
        // A cart is held to one fixed mass limit instead of a rating of its own, and power is
        // asked of arm links only.
        pass = m <= 20000.0 && rail->rail < u.automation.carts.size() && !u.automation.carts[rail->rail].part.broken;
        if (pass && !v.doors.empty() && rail->rail < layout.rail_doors.size() && rail->rail < v.rails.size()) {
          const auto& stops = v.rails[rail->rail].stop_distances;
          if (rail->from < stops.size() && rail->to < stops.size()) {
            // A cart may run either way between its stops, so the ends are put in order first. The
            // overlap test is strict: on a run from 4 to 1, a door spanning 3.5 to 4.5 counts,
            // while one from 4 to 5 only touches the end and does not.
            const double lo = geom::min_num(stops[rail->from], stops[rail->to]);
            const double hi = geom::max_num(stops[rail->from], stops[rail->to]);
            for (const RailDoor& rd : layout.rail_doors[rail->rail])
              if (lo < rd.to && rd.from < hi && door_blocked(u, rd.door)) pass = false;
          }
        }
      } else {
        pass = alive;
      }
      if (!pass) break;
    }
    if (!pass) continue;
    // A chain whose rack has no entry left for the gun still stands while one of its arms or carts
    // holds a fitting round. Without this, the last round would be given back halfway along.
    if (!u.rack_entry_for(g, cand.chain.rack)) {
      bool held = false;
      for (const Link& l : cand.chain.links) {
        if (const auto* arm = std::get_if<Link::Arm>(&l.value); arm && arm->arm < u.automation.arms.size())
          held = held || load_of(v, u.automation.arms[arm->arm].holding, g, round.name);
        if (const auto* rail = std::get_if<Link::Rail>(&l.value); rail && rail->rail < u.automation.carts.size())
          held = held || load_of(v, u.automation.carts[rail->rail].load, g, round.name);
      }
      if (!held) continue;
    }
    const double cycle = automation::chain_cycle(layout, v, cand, round).first;
    // A later candidate must be faster by more than rounding error, so on a tie the earlier one in
    // the layout stays.
    if (!best || cycle < best_cycle - 1e-9) {
      best = &cand;
      best_cycle = cycle;
    }
  }
  if (!best) return std::nullopt;
  // Stays infinite when no crew member is alive or the round has no hand time listed, so any
  // finite cycle then beats it.
  double hand = std::numeric_limits<double>::infinity();
  if (alive && g < layout.hand_times.size())
    for (const auto& [name, seconds] : layout.hand_times[g])
      if (name == round.name) {
        hand = seconds;
        break;
      }
  const std::optional<Chain> chosen = best->chain;
  // A chain that loads the breech itself may be up to 5% slower than the crew: against 10 s by
  // hand, 10.5 s is accepted. One that ends otherwise must be strictly faster than 10 s.
  if (ends_in_breech(chosen) ? best_cycle <= 1.05 * hand : best_cycle < hand) return chosen;
  return std::nullopt;
}

// Of the guns whose chain uses a machine, the one it serves first: an empty
// breech before a loaded one, main guns before the others, then by index.
template <class Uses>
std::optional<std::size_t> first_served(const Unit& u, Uses uses) {
  std::optional<std::size_t> best;
  std::tuple<int, int, std::size_t> best_key{};
  for (std::size_t g = 0; g < u.automation.chains.size(); ++g) {
    if (!uses(g)) continue;
    const bool empty = g < u.gun_service.size() && std::holds_alternative<Breech::Empty>(u.gun_service[g].breech.value);
    const bool main = g < u.vehicle.guns.size() && u.vehicle.guns[g].main;
    // Tuples compare from the left and the smallest wins: an empty secondary gun 3, as (0, 1, 3),
    // goes before a loaded main gun 0, as (1, 0, 0).
    const std::tuple<int, int, std::size_t> key{empty ? 0 : 1, main ? 0 : 1, g};
    if (!best || key < best_key) {
      best = g;
      best_key = key;
    }
  }
  return best;
}

}  // namespace

// Settles the chains of all guns first and only then looks at what arms and carts hold, because
// whether a held round may stay depends on the new chains.
void Unit::plan_supply() {
  if (vehicle.arms.empty() && vehicle.rails.empty()) return;
  // Must come before the loop over the guns, which indexes automation.chains without a check of
  // its own.
  automation.sync(vehicle);
  const AutomationLayout& layout = automation::layout(vehicle);
  const bool powered = power_generated() > 0.0;
  const bool alive = std::any_of(crew_members.begin(), crew_members.end(), [](const CrewMember& m) { return m.health > 0.0; });
  for (std::size_t g = 0; g < vehicle.guns.size(); ++g) {
    std::optional<Chain> chain = choose_chain(*this, layout, g, powered, alive);
    std::optional<Chain>& slot = automation.chains[g];
    // An unchanged chain leaves the reload and staged rounds untouched, so repeated calls do not
    // add up.
    if (chain == slot) continue;
    const FeedClass before = feed_class(vehicle, slot, g);
    slot = std::move(chain);
    const FeedClass after = feed_class(vehicle, slot, g);
    if (g >= gun_service.size() || g >= reload.size()) continue;
    GunService& s = gun_service[g];
    if (before == FeedClass::Arm && after == FeedClass::Hand) {
      // The crew must now do the ramming the arm would have done. With a cycle of 10 s and 3 s
      // left, ram becomes 9 and the reload 12. A ram time already set is not added again.
      if (std::holds_alternative<Breech::Empty>(s.breech.value) && s.ram <= 0.0) {
        s.ram = 0.9 * cycle(g).time;
        reload[g] += s.ram;
      }
    } else if (before == FeedClass::Hand && after == FeedClass::Arm) {
      // The reverse: the crew's ramming is taken off again, not below zero, so 12 s with a ram of
      // 9 leaves 3. This has to read s.ram before it is cleared.
      if (reload[g] > 0.0 && s.ram > 0.0) reload[g] = geom::max_num(reload[g] - s.ram, 0.0);
      s.ram = 0.0;
      // Staged rounds go back to where they came from before that place and their count are
      // forgotten; otherwise they would be lost.
      if (s.staged_from) crew::give_back(*this, s.staged_from->first, s.staged_from->second, s.staged);
      s.staged_from.reset();
      s.staged = 0;
    }
  }
  for (std::size_t a = 0; a < automation.arms.size(); ++a) {
    ArmState& arm = automation.arms[a];
    if (!arm.holding) continue;
    const std::size_t g = arm.holding->gun;
    // An arm keeps its round only while it is whole and the chain of the round's own gun still
    // uses it. Otherwise the round returns to its rack entry and the arm is free at once.
    if (!arm.part.broken && g < automation.chains.size() && has_arm_link(automation.chains[g], a)) continue;
    crew::give_back(*this, arm.holding->rack, arm.holding->entry, arm.holding->count);
    arm.holding.reset();
    arm.busy = 0.0;
  }
  for (std::size_t c = 0; c < automation.carts.size(); ++c) {
    CartState& cart = automation.carts[c];
    if (!cart.load) continue;
    const std::size_t g = cart.load->gun;
    if (!cart.part.broken && g < automation.chains.size() && has_rail_link(automation.chains[g], c)) continue;
    crew::give_back(*this, cart.load->rack, cart.load->entry, cart.load->count);
    cart.load.reset();
  }
}

// Gives where to take from, the gun, and where to put, in that order; cart_job puts the gun first.
std::optional<std::tuple<Spot, std::size_t, Spot>> Unit::arm_job(std::size_t a) const {
  if (a >= automation.arms.size() || automation.arms[a].part.broken) return std::nullopt;
  const auto link_of = [&](std::size_t g) -> const Link::Arm* {
    if (g >= automation.chains.size() || !automation.chains[g]) return nullptr;
    for (const Link& l : automation.chains[g]->links)
      if (const auto* arm = std::get_if<Link::Arm>(&l.value); arm && arm->arm == a) return arm;
    return nullptr;
  };
  // A held round ties the arm to that round's gun, even if another gun is more urgent. If that
  // gun's chain no longer has the arm, there is no job.
  if (const auto& load = automation.arms[a].holding) {
    const Link::Arm* l = link_of(load->gun);
    if (!l) return std::nullopt;
    return std::tuple{l->from, static_cast<std::size_t>(load->gun), l->to};
  }
  const std::optional<std::size_t> best = first_served(*this, [&](std::size_t g) { return link_of(g) != nullptr; });
  if (!best) return std::nullopt;
  const Link::Arm* l = link_of(*best);
  // The link cannot be null here, as first_served returns only guns for which link_of found one.
  return std::tuple{l->from, *best, l->to};
}

std::optional<std::tuple<std::size_t, std::size_t, std::size_t>> Unit::cart_job(std::size_t c) const {
  if (c >= automation.carts.size() || automation.carts[c].part.broken) return std::nullopt;
  const auto link_of = [&](std::size_t g) -> const Link::Rail* {
    if (g >= automation.chains.size() || !automation.chains[g]) return nullptr;
    for (const Link& l : automation.chains[g]->links)
      if (const auto* rail = std::get_if<Link::Rail>(&l.value); rail && rail->rail == c) return rail;
    return nullptr;
  };
  // As with arms, a loaded cart finishes its own gun's run before first_served may choose another.
  if (const auto& load = automation.carts[c].load) {
    const Link::Rail* l = link_of(load->gun);
    if (!l) return std::nullopt;
    return std::tuple{static_cast<std::size_t>(load->gun), l->from, l->to};
  }
  const std::optional<std::size_t> best = first_served(*this, [&](std::size_t g) { return link_of(g) != nullptr; });
  if (!best) return std::nullopt;
  const Link::Rail* l = link_of(*best);
  return std::tuple{*best, l->from, l->to};
}

std::optional<Thing> Unit::fetch_source(std::size_t g) const {
  if (g < automation.chains.size() && automation.chains[g] && !automation.chains[g]->links.empty()) {
    // Only the last link tells where the crew take the round. If it is hands at a rail stop, they
    // go to that stop; in every other case the gun's rack source is used, if there is one.
    const auto* hands = std::get_if<Link::Hands>(&automation.chains[g]->links.back().value);
    if (hands)
      if (const auto* stop = std::get_if<Spot::Stop>(&hands->from.value))
        return Thing{Thing::RailStop{stop->rail, stop->stop}};
  }
  if (const auto source = round_source(g)) return Thing{Thing::Rack{source->rack}};
  return std::nullopt;
}

std::vector<TransitRound> Unit::automation_loads() const { return automation.loads(vehicle); }

}  // namespace sim
