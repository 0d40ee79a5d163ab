// How long a gun served by hand takes to load one round: the handling at the
// breech plus the fetching from the nearest rack not hidden behind it.

#include <algorithm>
#include <cmath>

#include "sim/core/format.hpp"
#include "sim/crew/layout.hpp"
#include "sim/design/mount.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/nav/floors.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {
using geom::length;

namespace {

// Sum of the straight pieces between neighbouring points; 0 for fewer than two points.
double polyline_length(std::span<const Vec2> pts) {
  double sum = 0.0;
  for (std::size_t i = 1; i < pts.size(); ++i) sum += length(pts[i] - pts[i - 1]);
  return sum;
}

}  // namespace

// A fetching time is named only above 0.05 s, since less would round to 0.0 at one decimal. The
// squeeze is already inside the fetching time, so it adds words and no seconds.
std::string LoadingEstimate::describe() const {
  // Rounds at hand: the handling alone is shown, as all of the time.
  if (!(fetching > 0.05)) {
    const double alone[] = {handling};
    const PartsOfTotalText shown = parts_of_total_text(alone, total, 1);
    return "about " + shown.total + " s: " + shown.parts[0] + " s handling, rounds at hand";
  }
  // The total is the true time rounded once, the figure every window gives
  // for this gun's loading by hand (the Automation window's "by hand 5.9
  // s"), and the two parts shown add up to it: 5.34 + 0.54 reads "about 5.9
  // s: 5.4 s handling + 0.5 s fetching".
  const double parts[] = {handling, fetching};
  const PartsOfTotalText shown = parts_of_total_text(parts, total, 1);
  return "about " + shown.total + " s: " + shown.parts[0] + " s handling + " + shown.parts[1] + " s fetching" +
         (squeeze > 0.05 ? " through a tight gap" : "");
}

// Handling comes first, then the nearest rack with this round, then the way from that rack to the
// breech, which prices a trip. The result is empty for an unknown gun, an autoloader, a gun
// without a loader's spot, a round no rack holds, or a rack or breech that cannot be reached.
std::optional<LoadingEstimate> CrewLayout::estimate_for(const Vehicle& v, std::size_t g, Shell round) const {
  if (g >= v.guns.size()) return std::nullopt;
  const Gun& gun = v.guns[g].gun;
  if (std::holds_alternative<Feed::Autoloader>(gun.feed.value)) return std::nullopt;
  const Stowed& stowed = round.round.stowed;
  double h = stowed.mass > 0.0 ? stowed.hand_loading_time : mount::loading_time(round.diameter, round.mass);
  std::uint32_t n = 1;
  const auto* clip = std::get_if<Feed::Clip>(&gun.feed.value);
  if (clip) {
    // Each further round in a clip adds 35% of the first one's time: five rounds take 2.4 times as
    // long as one.
    n = std::clamp<std::uint32_t>(clip->rounds, 1, 60);
    h *= 1.0 + 0.35 * static_cast<double>(n - 1);
  }
  LoadingEstimate e;
  e.round = round.name;
  // A vehicle without racks has nothing to fetch from, so the whole time is handling. This must
  // come before the loader's spot is asked for, which would otherwise give no estimate.
  if (v.racks.empty()) {
    e.handling = h;
    e.total = h;
    return e;
  }
  e.handling = 0.9 * h;
  const double c = gun.caliber;
  // The part of a trip that passes unnoticed behind the handling: all of it for a calibre quick to
  // load, else a tenth. With h = 6 s the handling is 5.4 s and 0.54 s is hidden.
  const double hidden = mount::loading_time(c, 16000.0 * c * c * c) < 0.5 ? e.handling : 0.1 * e.handling;
  double m = stowed.mass > 0.0 ? stowed.mass : (round.mass > 0.0 ? round.mass : 0.0);
  // Rounds carried per trip: a whole clip, or as many light rounds as make up 15 kg. A 2 kg round
  // gives 7; one of 5 kg or more, or of unknown mass, gives 1.
  std::uint32_t b = 1;
  if (clip)
    b = n;
  else if (m > 0.0 && m < 5.0)
    b = static_cast<std::uint32_t>(std::clamp(std::floor(15.0 / m), 1.0, 250.0));
  e.per_trip = b;

  std::optional<std::size_t> best;
  double best_d = 0.0;
  std::optional<Shape> best_shape;
  if (g >= loader_spots.size() || !loader_spots[g]) return std::nullopt;
  const Vec2 s = *loader_spots[g];
  for (std::size_t r = 0; r < v.racks.size(); ++r) {
    const bool holds = std::any_of(v.racks[r].rounds.begin(), v.racks[r].rounds.end(),
                                   [&](const RackRound& x) { return x.second != 0 && x.first.name == round.name; });
    if (!holds) continue;
    auto shape = crew::shape(v, Thing{Thing::Rack{r}});
    if (!shape) continue;
    const double d = shape->distance(s);
    // Nearest is by straight distance from the loader's spot, not by the way walked. The strict
    // comparison keeps the lower rack index on a tie.
    if (!best || std::strong_order(d, best_d) < 0) {
      best = r;
      best_d = d;
      best_shape = std::move(shape);
    }
  }
  if (!best) return std::nullopt;
  auto breech = crew::shape(v, Thing{Thing::Breech{g}});
  if (!breech) return std::nullopt;

  double walk = 0.0, extra = 0.0, doors = 0.0;
  const Aboard* aboard = g < breech_floors.size() && breech_floors[g]
                            ? std::get_if<Aboard>(&breech_floors[g]->value)
                            : nullptr;
  // Gives the route search the price of a door in seconds, or no price for a door the crew do not
  // fit through.
  auto door_cost = [&](std::size_t d) -> std::optional<double> {
    if (d >= v.doors.size() || !v.doors[d].crew_fit) return std::nullopt;
    return v.doors[d].travel_time;
  };
  if (aboard) {
    const std::vector<double> rest = v.rest_angles();
    const Floors fl = nav::floors(hull, floors, v, rest);
    auto start = fl.start(*aboard, s, 0.3);
    if (!start) return std::nullopt;
    // Only floor 0 counts as reaching the rack, whatever floor the walk starts on.
    const Floors::GoalTest at_rack[1] = {
        [&](std::size_t k, Vec2 p) { return k == 0 && best_shape->distance(p) <= crew::REACH; }};
    auto there = fl.route_tiers(start->first, start->second, at_rack, door_cost);
    if (!there || there->legs.empty() || there->legs.back().path.empty()) return std::nullopt;
    const JointRoute::Leg& leg = there->legs.back();
    // The way to the rack serves to find where the loader stops; the way to the breech starts from
    // that very cell, and it alone is measured.
    const std::size_t from = fl.grid(leg.floor).cell_at(leg.path.back());
    if (from == nav::NO_CELL) return std::nullopt;
    const nav::Goal near{nav::Goal::Near{Thing{Thing::Breech{g}}}};
    const Floors::GoalTest at_breech[1] = {
        [&](std::size_t k, Vec2 p) { return nav::goal_on(floors, v, fl.floors, k, p, near); }};
    auto back = fl.route_tiers(leg.floor, from, at_breech, door_cost);
    if (!back) return std::nullopt;
    walk = back->length();
    // What the route's effort adds beyond its plain length, kept apart so that it can be reported
    // as the squeeze.
    extra = std::max(back->effort(fl) - walk, 0.0);
    for (std::size_t d : back->doors)
      if (d < v.doors.size()) doors += v.doors[d].travel_time;
    // Each door is passed on the way out and again on the way back.
    doors *= 2.0;
  } else   if (best_shape->distance(s) > crew::REACH) {
    // A loader who already reaches the rack skips this branch, and one who reaches the breech from
    // where the rack is reached skips the second route. Either way walk, extra and doors stay 0
    // and a trip costs 0.6 s.
    const std::size_t start = hull.nearest_floor(s, 0.3);
    if (start == nav::NO_CELL) return std::nullopt;
    auto to_rack = hull.route_with(start, [&](Vec2 p) { return best_shape->distance(p) <= crew::REACH; }, door_cost);
    if (!to_rack || to_rack->points.empty()) return std::nullopt;
    const Vec2 p = to_rack->points.back();
    if (breech->distance(p) > crew::REACH) {
      const std::size_t from = hull.cell_at(p);
      if (from == nav::NO_CELL) return std::nullopt;
      auto back = hull.route_with(from, [&](Vec2 q) { return breech->distance(q) <= crew::REACH; }, door_cost);
      if (!back) return std::nullopt;
      walk = polyline_length(back->points);
      extra = std::max(hull.walk_length(back->points) - walk, 0.0);
      for (std::size_t d : back->doors)
        if (d < v.doors.size()) doors += v.doors[d].travel_time;
      doors *= 2.0;
    }
  }
  // The speed follows from the whole load of a trip, not from one round.
  const double speed = crew::carry_speed(m * b);
  e.rack = static_cast<std::uint32_t>(*best);
  e.walk = walk;
  e.doors = doors;
  e.squeeze = extra + extra / speed;
  // The measured way stands for both directions: back loaded at `speed`, out empty-handed at 1
  // m/s. For 3 m at a speed of 0.75 that is 4 + 3 + 0.6 = 7.6 s without doors or squeeze.
  e.trip = walk / speed + walk + 0.6 + doors + e.squeeze;
  // A trip is shared among the rounds it brings, so a clip pays for one whole trip. A 7.6 s trip
  // for one round with 0.54 s hidden leaves 7.06 s; a trip shorter than the hidden time costs
  // nothing.
  e.fetching = std::max(static_cast<double>(n) * e.trip / b - hidden, 0.0);
  e.total = e.handling + e.fetching;
  return e;
}

}  // namespace sim
