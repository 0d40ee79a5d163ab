/*
 * Turns chains into seconds and picks how a gun is supplied. gun_load gives the basic loading time
 * and the mass moved per load; chain_cycle uses them to time each link and takes the slowest link
 * as the chain's cycle. estimate runs this for the first round the racks can supply, weighs the
 * quickest chain against loading by hand, and otherwise asks the crew estimator. Guns with an
 * autoloader skip the chains and go through autoloaded. An infinite cycle marks a chain that
 * cannot be timed.
 */
#include "sim/automation/cycle.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "sim/automation/reach.hpp"
#include "sim/core/format.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/shell/shell.hpp"
#include "sim/shell/stowed.hpp"

namespace sim::automation {

namespace {

// Share of the gun's own loading time the breech still needs once the round is there.
constexpr double breech_share = 0.09;

// Time grows linearly with load: a 2 s pick takes 3 s at half the arm's rated lift and 4 s at the
// full rating.
double handling(const ArmRating& s, double pick_or_put, double load) { return pick_or_put * (1.0 + load / s.lift_kg); }

// Accepts null so that chain_cycle can ask about the neighbours of the first and last links; a
// link that is not an arm, or an index out of range, also gives null.
const LoaderArm* arm_of(const Vehicle& v, const AutomationLayout& layout, const Link* link) {
  const auto* a = link ? std::get_if<Link::Arm>(&link->value) : nullptr;
  if (!a || a->arm >= v.arms.size() || a->arm >= layout.reach.size()) return nullptr;
  return &v.arms[a->arm];
}

// Breeches and other places are kept in separate lists. No bearing means the arm does not reach
// the spot, which chain_cycle turns into an infinite cycle.
std::optional<double> bearing_of(const ArmReach& reach, const Spot& spot) {
  if (std::holds_alternative<Spot::Breech>(spot.value)) {
    const std::size_t g = std::get<Spot::Breech>(spot.value).gun;
    for (const BreechCover& c : reach.breeches)
      if (c.gun == g) return c.bearing;
    return std::nullopt;
  }
  for (const ArmReach::Touch& t : reach.touches)
    if (t.spot == spot) return t.bearing;
  return std::nullopt;
}

double door_time(const Vehicle& v, std::size_t door) { return door < v.doors.size() ? v.doors[door].travel_time : 0.0; }

// A cart's travel over d metres carrying `load` kg.
double loaded_travel(double d, double load) {
  if (d == 0.0) return 0.0;
  // Loads under 150 kg move like 150 kg, and heavier ones lower both top speed and acceleration.
  const double u = geom::max_num(load, 150.0);
  const double speed = 1.5 * std::sqrt(150.0 / u);
  const double accel = 300.0 / u;
  // Long runs speed up, cruise and brake; short ones never reach top speed. The changeover is
  // 1.125 m at any load, as the load cancels out. Over 3 m, 150 kg takes 3 / 1.5 + 1.5 / 2 = 2.75
  // s and 600 kg takes 3 / 0.75 + 0.75 / 0.5 = 5.5 s.
  return d >= speed * speed / accel ? d / speed + speed / accel : 2.0 * std::sqrt(d / accel);
}

// The same motion as loaded_travel at 150 kg or less, with its constants worked out; a change to
// one formula needs the same change here.
double empty_travel(double d) {
  if (d == 0.0) return 0.0;
  return d >= 1.125 ? d / 1.5 + 0.75 : 2.0 * std::sqrt(0.5 * d);
}

double carry_speed(double load) {
  // Both branches give 0.2 at 120 kg, so the speed has no jump there. The floor below keeps the
  // division by this speed in chain_cycle finite.
  const double g = load <= 120.0 ? 1.0 / (1.0 + load / 30.0) : 0.2 * maths::pow(120.0 / load, 0.25);
  return geom::max_num(g, 0.05);
}

// The first round of the gun some rack holds (its first round, without racks).
const Shell* supplied_round(const Vehicle& v, std::size_t gun) {
  // The gun's own order decides, not the racks': its first round whose name matches a rack entry
  // with rounds left wins. Callers must have checked `gun`, and the pointer returned lives only as
  // long as the vehicle.
  for (const Shell& s : v.guns[gun].rounds) {
    if (v.racks.empty()) return &s;
    for (const CompiledRack& r : v.racks)
      for (const RackRound& e : r.rounds)
        if (e.second > 0 && e.first.name == s.name) return &s;
  }
  return nullptr;
}

}  // namespace

GunLoad gun_load(const Gun& gun, const Shell& round) {
  const Stowed& st = round.round.stowed;
  // A positive stowed mass switches both time and mass to the stowed figures, so the two always
  // describe the same thing.
  const double own = st.mass > 0.0 ? st.hand_loading_time : mount::loading_time(round.diameter, round.mass);
  const double m = st.mass > 0.0 ? st.mass : geom::max_num(round.mass, 0.0);
  if (const auto* clip = std::get_if<Feed::Clip>(&gun.feed.value)) {
    const double n = static_cast<double>(std::clamp<std::uint32_t>(clip->rounds, 1, 60));
    // Each round after the first adds 35% of the single time, but its full mass: a clip of 5 takes
    // 2.4 times as long and weighs 5 times as much.
    return {own * (1.0 + 0.35 * (n - 1.0)), n * m};
  }
  if (std::holds_alternative<Feed::Autoloader>(gun.feed.value)) return {geom::max_num(0.6 * own, 0.1), m};
  return {own, m};
}

// Times come back in link order. A bad index or a place out of an arm's reach gives an infinite
// cycle with no times, and a chain without links gives zero.
std::pair<double, std::vector<double>> chain_cycle(const AutomationLayout& layout, const Vehicle& v,
                                                   const Candidate& candidate, const Shell& round) {
  const Chain& chain = candidate.chain;
  if (chain.gun >= v.guns.size()) return {inf, {}};
  if (chain.links.empty()) return {0.0, {}};
  const GunLoad load = gun_load(v.guns[chain.gun].gun, round);
  const double t = load.time, m = load.mass;
  std::vector<double> times;
  times.reserve(chain.links.size());
  for (std::size_t i = 0; i < chain.links.size(); ++i) {
    const Link* prev = i > 0 ? &chain.links[i - 1] : nullptr;
    const Link* next = i + 1 < chain.links.size() ? &chain.links[i + 1] : nullptr;
    const Link& link = chain.links[i];
    if (const auto* a = std::get_if<Link::Arm>(&link.value)) {
      if (a->arm >= v.arms.size() || a->arm >= layout.reach.size()) return {inf, {}};
      const LoaderArm& arm = v.arms[a->arm];
      const ArmReach& reach = layout.reach[a->arm];
      const auto from = bearing_of(reach, a->from), to = bearing_of(reach, a->to);
      if (!from || !to) return {inf, {}};
      const ArmRating& s = arm.rating();
      double pick = handling(s, s.pick_time, m);
      // In a hand-over the receiving arm is busy for as long as the giver takes to put the round
      // down, so the giver's put time replaces its own pick time.
      if (std::holds_alternative<Spot::Arm>(a->from.value)) {
        const LoaderArm* before = arm_of(v, layout, prev);
        pick = before ? handling(before->rating(), before->rating().put_time, m) : 0.0;
      }
      // An arm with a limited arc cannot turn through its back, so its bearings are measured from
      // its facing before subtracting. Facing 0°, going from 170° to -170° is 20° for a
      // full-circle arm but 340° for a limited one.
      const double swing = arm.swing_time(*from, *to, m);
      const double turn = arm.arc >= full_circle ? std::fabs(wrap(*from - *to))
                                                 : std::fabs(wrap(*from - arm.facing) - wrap(*to - arm.facing));
      // Hand speed over reach is an angular rate, capped by the arm's own limit; the 0.1 floor
      // avoids dividing by a tiny reach.
      const double rate = geom::min_num(s.hand_speed / geom::max_num(arm.reach, 0.1), s.max_swing_rate);
      const double back = turn / rate;
      const double put = handling(s, s.put_time, m);
      double doors = 0.0;
      for (const std::size_t d : reach.link_doors(a->from, a->to)) doors += door_time(v, d);
      if (std::holds_alternative<Spot::Breech>(a->to.value)) {
        // The arm's other work overlaps the breech's share, so only the longer counts, plus the
        // put. With t = 10 s the share is 0.9 s: 0.5 s of work adds 0.9 s, 3 s adds 3 s.
        const double work = pick + swing + back + doors;
        times.push_back(put + (std::isnan(work) ? breech_share * t : geom::max_num(breech_share * t, work)));
      } else {
        times.push_back(pick + swing + put + back + doors);
      }
    } else if (const auto* r = std::get_if<Link::Rail>(&link.value)) {
      if (r->rail >= v.rails.size()) return {inf, {}};
      const auto& stops = v.rails[r->rail].stop_distances;
      const double df = r->from < stops.size() ? stops[r->from] : 0.0;
      const double dt = r->to < stops.size() ? stops[r->to] : 0.0;
      const double lo = geom::min_num(df, dt), hi = geom::max_num(df, dt);
      double doors = 0.0;
      // A door counts if its span overlaps the run between the stops. For a run from 1 to 3 m, a
      // door spanning 2.5 to 3.5 m counts and one spanning 3 to 4 m does not.
      if (r->rail < layout.rail_doors.size())
        for (const RailDoor& d : layout.rail_doors[r->rail])
          if (d.to > lo && d.from < hi && d.door < v.doors.size()) doors += v.doors[d.door].travel_time;
      const LoaderArm* before = arm_of(v, layout, prev);
      const double put_on = before ? handling(before->rating(), before->rating().put_time, m) : 0.0;
      double take_off = 0.0;
      if (next && std::holds_alternative<Link::Hands>(next->value)) {
        take_off = 0.6;
      } else if (const LoaderArm* after = arm_of(v, layout, next)) {
        take_off = handling(after->rating(), after->rating().pick_time, m);
      }
      const double d = std::fabs(df - dt);
      // The cart is occupied while it is loaded and unloaded, and it must return empty before the
      // next round, so the distance is travelled twice.
      times.push_back(doors + (put_on + loaded_travel(d, m) + empty_travel(d) + take_off));
    } else {
      const double g = carry_speed(m);
      const double carry = candidate.carry;
      // With t = 10 s, a 30 kg load and a 2 m carry, the speed is 0.5 and the time 9 + (4 + 2.6 -
      // 0.9) = 14.7 s. Without a walk the bracket is negative and the result stays at 9 s.
      times.push_back(0.9 * t + geom::max_num(carry / g + (0.6 + carry) - breech_share * t, 0.0));
    }
  }
  double cycle = 0.0;
  for (const double x : times)
    if (!std::isnan(x)) cycle = geom::max_num(cycle, x);
  return {cycle, std::move(times)};
}

std::optional<SupplyEstimate> autoloaded(const Vehicle& v, std::size_t gun) {
  if (gun >= v.guns.size() || !std::holds_alternative<Feed::Autoloader>(v.guns[gun].gun.feed.value))
    return std::nullopt;
  const Shell* round = supplied_round(v, gun);
  if (!round) return std::nullopt;
  const GunLoad load = gun_load(v.guns[gun].gun, *round);
  SupplyEstimate e;
  e.round_name = round->name;
  e.text = fmt::format("autoloader: about {} s a round", fixed(load.time, 1));
  e.cycle = load.time;
  return e;
}

std::optional<SupplyEstimate> estimate(const AutomationLayout& layout, const Vehicle& v, std::size_t gun,
                                       const CrewEstimator& crew) {
  if (gun >= v.guns.size()) return std::nullopt;
  if (std::holds_alternative<Feed::Autoloader>(v.guns[gun].gun.feed.value)) return autoloaded(v, gun);
  const Shell* round = supplied_round(v, gun);
  if (!round) return std::nullopt;
  const Gun& g = v.guns[gun].gun;
  const std::string_view unit = std::holds_alternative<Feed::Clip>(g.feed.value) ? "a clip" : "a round";
  const GunLoad load = gun_load(g, *round);
  // Stays infinite when no hand time is listed for this round, so any finite chain cycle then wins
  // the comparison below.
  double hand = inf;
  if (gun < layout.hand_times.size())
    for (const auto& [name, seconds] : layout.hand_times[gun])
      if (name == round->name) {
        hand = seconds;
        break;
      }
  if (gun >= layout.chains.size()) return std::nullopt;
  // The small slack lets an arm rated for exactly this load pass despite rounding.
  const double lifted = load.mass - 1e-9;
  const Candidate* best = nullptr;
  std::pair<double, std::vector<double>> best_cycle;
  for (const Candidate& c : layout.chains[gun]) {
    const bool carries = std::all_of(c.chain.links.begin(), c.chain.links.end(), [&](const Link& l) {
      if (const auto* a = std::get_if<Link::Arm>(&l.value))
        return a->arm < v.arms.size() && !(v.arms[a->arm].rating().lift_kg < lifted);
      return !(lifted > 20000.0 && std::holds_alternative<Link::Rail>(l.value));
    });
    if (!carries) continue;
    auto cycle = chain_cycle(layout, v, c, *round);
    // A later chain must be quicker by more than the tolerance, so near ties keep the earlier one
    // in the list.
    if (!best || cycle.first < best_cycle.first - 1e-9) {
      best = &c;
      best_cycle = std::move(cycle);
    }
  }
  const bool finite_hand = std::isfinite(hand);
  const std::string note = finite_hand ? fmt::format(" (by hand {} s)", fixed(hand, 1)) : std::string();
  if (best) {
    const double c = best_cycle.first;
    const double h = finite_hand ? hand : inf;
    const auto* last = best->chain.links.empty() ? nullptr : std::get_if<Link::Arm>(&best->chain.links.back().value);
    const bool into_breech = last && std::holds_alternative<Spot::Breech>(last->to.value);
    // A chain ending at the breech may be up to 5% slower than hand loading: against 10 s by hand,
    // 10.5 s is accepted. One that ends in the loader's hands must be strictly quicker.
    if (into_breech ? c <= 1.05 * h : c < h) {
      SupplyEstimate e;
      if (finite_hand) e.hand_time = hand;
      e.round_name = round->name;
      e.link_times = best_cycle.second;
      e.text = fmt::format("{}: about {} s {}{}", best->chain.describe(v), fixed(c, 1), unit,
                           note);
      e.chain = best->chain;
      e.cycle = c;
      return e;
    }
  }
  // Reached when no chain can carry the load or the best one is too slow; without an estimator
  // there is no estimate.
  if (!crew) return std::nullopt;
  const auto by_hand = crew(gun, *round);
  if (!by_hand) return std::nullopt;
  const std::string source =
      by_hand->rack && *by_hand->rack < v.racks.size() ? v.racks[*by_hand->rack].rack.name : "rounds at hand";
  SupplyEstimate e;
  e.hand_time = by_hand->total;
  e.cycle = by_hand->total;
  e.round_name = round->name;
  e.text = fmt::format("{} \u2192 loader \u2192 breech: {}", source, by_hand->described);
  return e;
}

}  // namespace sim::automation
