// The med bays: which wounded and downed members go to which bay, who
// carries a casualty there and who tends him, and whether a bay treats
// someone in this step. Candidates are ranked by the IEEE total order of
// their distances and then by index, so every machine picks the same.

#include <compare>
#include <limits>

#include "sim/core/minmax.hpp"
#include "sim/aboard/helpers.hpp"
#include "sim/crew/layout.hpp"

namespace sim {

namespace {

using crew::arrived;
using crew::carried;
using crew::lies_at;
using geom::less_total;

// One bay plan under way: the members taken so far and what they rest on.
struct Planner {
  // Planner only borrows the unit, the layout and both spans, so it must not outlive the bay_plan
  // call that builds it.
  const Unit& u;
  const CrewLayout& layout;
  std::span<const std::uint8_t> held;
  std::span<const std::optional<std::uint32_t>> components;
  // One flag per crew member, indexed without a bounds check, so it has to be created at the size
  // of crew_members.
  std::vector<std::uint8_t> taken;
  std::vector<crew::BayPlan> plan;

  // A member beyond the end of held counts as held. An empty span therefore leaves no one to tend
  // or carry, and only a downed patient already lying in his recorded bay can still be planned.
  bool is_held(std::size_t m) const { return m >= held.size() || held[m] != 0; }
  bool able(std::size_t m) const { return u.crew_members[m].health > 0.0; }
  std::optional<std::uint32_t> component(std::size_t m) const {
    return m < components.size() ? components[m] : std::nullopt;
  }
  bool reaches_bay(std::size_t m, std::size_t b) const {
    return u.can_reach(layout, m, component(m), crew::Goal{crew::Goal::Near{Thing{Thing::MedBay{b}}}});
  }
  bool reaches_spot(std::size_t m, std::size_t p) const {
    return u.can_reach(layout, m, component(m), crew::Goal{crew::Goal::Point{u.crew_members[p].pos}});
  }
  double bay_distance(std::size_t m, std::size_t b) const {
    return crew::distance_to(u.vehicle, Thing{Thing::MedBay{b}}, u.crew_members[m].pos);
  }
  // The index must be below plan.size(), which follows the vehicle's bays. The unit's own bay list
  // may be shorter, and a bay missing there is never free.
  bool is_free(std::size_t b) const {
    return !plan[b].patient && b < u.medbays.size() && !u.medbays[b].part.broken;
  }

  // Picks who tends p in bay b: first someone already on that job, then the healthiest, then the
  // nearest to the bay. Health is negated so that the smaller key wins: of two newcomers at 0.9
  // and 0.6, -0.9 beats -0.6, yet a member at 0.3 who is already attending beats both. A full tie
  // keeps the lower index.
  std::optional<std::size_t> attendant(std::size_t b, std::size_t p) const {
    std::optional<std::size_t> best;
    std::tuple<bool, double, double> best_key{};
    for (std::size_t m = 0; m < u.crew_members.size(); ++m) {
      // A wounded patient passes able() and is not yet marked taken when this is called, so
      // without m == p he could be chosen to tend himself.
      if (m == p || !able(m) || is_held(m) || taken[m] || !reaches_bay(m, b)) continue;
      const Task& t = u.crew_members[m].task;
      // Whoever is rescuing this patient to this bay counts as already on the job, so after the
      // delivery he is preferred as attendant over a healthier newcomer.
      const bool same = t == Task{Task::Attend{b}} || t == Task{Task::Rescue{p, b}};
      const std::tuple<bool, double, double> key{!same, -u.crew_members[m].health, bay_distance(m, b)};
      if (!best || std::get<0>(key) < std::get<0>(best_key) ||
          (std::get<0>(key) == std::get<0>(best_key) &&
           (less_total(std::get<1>(key), std::get<1>(best_key)) ||
            (std::strong_order(std::get<1>(key), std::get<1>(best_key)) == 0 &&
             less_total(std::get<2>(key), std::get<2>(best_key)))))) {
        best = m;
        best_key = key;
      }
    }
    return best;
  }

  // Prefers the member already on this very rescue, then the one closest to the casualty in a
  // straight line; health plays no part beyond being above zero. The casualty drops out by
  // himself, since he is not able.
  std::optional<std::size_t> rescuer(std::size_t p, std::size_t b) const {
    std::optional<std::size_t> best;
    bool best_other = true;
    double best_d = inf;
    for (std::size_t m = 0; m < u.crew_members.size(); ++m) {
      if (!able(m) || is_held(m) || taken[m] || !reaches_spot(m, p) || !reaches_bay(m, b)) continue;
      const bool other = !(u.crew_members[m].task == Task{Task::Rescue{p, b}});
      const double d = geom::length(u.crew_members[m].pos - u.crew_members[p].pos);
      if (!best || (!other && best_other) || (other == best_other && less_total(d, best_d))) {
        best = m;
        best_other = other;
        best_d = d;
      }
    }
    return best;
  }

  void take(std::size_t m) { taken[m] = 1; }
};

}  // namespace

// Tells whether the recorded patient is really in place. A conscious one must have the Treat task
// for this bay and have arrived; a downed one must lie there with nobody carrying him. The index
// means something only when a patient is recorded, so test the flag first.
std::pair<bool, std::size_t> Unit::patient_there(std::size_t b) const {
  if (b >= medbays.size() || !medbays[b].patient || *medbays[b].patient >= crew_members.size()) return {false, 0};
  const std::size_t p = *medbays[b].patient;
  const CrewMember& m = crew_members[p];
  if (m.health > 0.0) return {m.task == Task{Task::Treat{b}} && arrived(*this, m), p};
  return {lies_at(*this, p, b) && !carried(*this, p), p};
}

// Gives patient, progress value and attendant, or nothing if the bay cannot treat now. The first
// attendant by index who has arrived is enough.
std::optional<std::tuple<std::size_t, double, std::size_t>> Unit::treatment(std::size_t b) const {
  if (b >= medbays.size() || medbays[b].part.broken || crew == 0) return std::nullopt;
  const auto [there, p] = patient_there(b);
  if (!there) return std::nullopt;
  for (std::size_t a = 0; a < crew_members.size(); ++a) {
    const CrewMember& m = crew_members[a];
    if (m.health > 0.0 && m.task == Task{Task::Attend{b}} && arrived(*this, m)) {
      const CrewMember& patient = crew_members[p];
      // The value is health for a conscious patient and recovery for a downed one: health 0.4
      // gives 0.4, while health 0 with recovery 0.25 gives 0.25.
      return std::tuple{p, patient.health > 0.0 ? patient.health : patient.recovery, a};
    }
  }
  return std::nullopt;
}

// Three passes share one Planner, and their order is the priority: recorded patients, then the
// wounded, then the downed. Each pass sees only the members and bays the earlier ones left over.
std::vector<crew::BayPlan> Unit::bay_plan(const CrewLayout& layout, std::span<const std::uint8_t> held,
                                          std::span<const std::optional<std::uint32_t>> components) const {
  Planner pl{*this, layout, held, components, std::vector<std::uint8_t>(crew_members.size(), 0),
             std::vector<crew::BayPlan>(vehicle.medbays.size())};
  if (crew == 0) return pl.plan;
  const std::size_t bays = pl.plan.size();
  // Recorded patients.
  for (std::size_t i = 0; i < bays && i < medbays.size(); ++i) {
    const auto rec = medbays[i].patient;
    if (!rec || *rec >= crew_members.size()) continue;
    const std::size_t p = *rec;
    const bool broken = medbays[i].part.broken;
    if (!pl.able(p)) {
      if (lies_at(*this, p, i) && !carried(*this, p)) {
        // He keeps the bay even if it is broken or nobody can tend him. That stops the later
        // passes from giving the bay away or having him carried elsewhere.
        pl.plan[i].patient = p;
        pl.take(p);
        if (!broken)
          if (const auto a = pl.attendant(i, p)) {
            pl.plan[i].attendant = *a;
            pl.take(*a);
          }
      } else if (!broken) {
        // Without a rescuer nothing is recorded, so the bay stays free and the downed pass may
        // still find this casualty another one.
        if (const auto r = pl.rescuer(p, i)) {
          pl.plan[i].patient = p;
          pl.plan[i].rescuer = *r;
          pl.take(p);
          pl.take(*r);
        }
      }
    } else if (crew_members[p].health < 1.0 && !broken && !pl.is_held(p) && !pl.taken[p] && pl.reaches_bay(p, i)) {
      if (const auto a = pl.attendant(i, p)) {
        pl.plan[i].patient = p;
        pl.plan[i].attendant = *a;
        pl.take(p);
        pl.take(*a);
      }
    }
  }
  // Wounded members, the worst first.
  std::vector<std::size_t> wounded;
  for (std::size_t w = 0; w < crew_members.size(); ++w)
    if (pl.able(w) && !pl.is_held(w) && !pl.taken[w] && crew_members[w].health < 1.0) wounded.push_back(w);
  // The sort is stable, so equal health keeps index order: members 0, 1 and 2 at 0.5, 0.2 and 0.2
  // are served as 1, 2, 0.
  std::stable_sort(wounded.begin(), wounded.end(),
                   [&](std::size_t a, std::size_t b) { return less_total(crew_members[a].health, crew_members[b].health); });
  for (std::size_t w : wounded) {
    // Checked again because someone on this list may since have been taken to tend a worse case;
    // he then gets no bay himself.
    if (!pl.able(w) || pl.is_held(w) || pl.taken[w]) continue;
    std::vector<std::size_t> free;
    for (std::size_t b = 0; b < bays; ++b)
      if (pl.is_free(b) && pl.reaches_bay(w, b)) free.push_back(b);
    std::stable_sort(free.begin(), free.end(),
                     [&](std::size_t a, std::size_t b) { return less_total(pl.bay_distance(w, a), pl.bay_distance(w, b)); });
    // Tries the bays from the nearest outwards until one has an attendant. Patient and attendant
    // are entered together, so a failed try leaves no trace.
    for (std::size_t b : free)
      if (const auto a = pl.attendant(b, w)) {
        pl.plan[b].patient = w;
        pl.plan[b].attendant = *a;
        pl.take(w);
        pl.take(*a);
        break;
      }
  }
  // Downed members.
  for (std::size_t c = 0; c < crew_members.size(); ++c) {
    // Being held is not tested for the downed; it only bars members from tending, carrying or
    // walking in as patients.
    if (pl.able(c) || pl.taken[c]) continue;
    bool any_free = false;
    for (std::size_t b = 0; b < bays; ++b) any_free = any_free || pl.is_free(b);
    // Bays only fill up during planning, so once none is free the remaining casualties cannot get
    // one either.
    if (!any_free) return pl.plan;
    std::optional<std::size_t> here;
    for (std::size_t b = 0; b < bays && !here; ++b)
      if (pl.is_free(b) && lies_at(*this, c, b) && !carried(*this, c)) here = b;
    if (here) {
      pl.take(c);
      if (const auto a = pl.attendant(*here, c)) {
        pl.plan[*here].patient = c;
        pl.plan[*here].attendant = *a;
        pl.take(*a);
      } else {
        // With no attendant the mark is undone and he stays where he lies. No other bay is tried
        // for him, and this one remains free for the next casualty.
        pl.taken[c] = 0;
      }
      continue;
    }
    std::vector<std::size_t> free;
    for (std::size_t b = 0; b < bays; ++b)
      if (pl.is_free(b)) free.push_back(b);
    std::stable_sort(free.begin(), free.end(),
                     [&](std::size_t a, std::size_t b) { return less_total(pl.bay_distance(c, a), pl.bay_distance(c, b)); });
    for (std::size_t b : free)
      if (const auto r = pl.rescuer(c, b)) {
        pl.plan[b].patient = c;
        pl.plan[b].rescuer = *r;
        pl.take(c);
        pl.take(*r);
        break;
      }
  }
  return pl.plan;
}

// Marks those already set, plus holders of a demanded seat who are not wounded. With his seat
// demanded, a member at health 1.0 or 0.0 is marked and one at 0.5 is not.
std::vector<std::uint8_t> Unit::resting(std::span<const std::uint8_t> already, std::span<const crew::Seat> seats) const {
  std::vector<std::uint8_t> out(crew_members.size(), 0);
  for (std::size_t i = 0; i < crew_members.size(); ++i) {
    if (i < already.size() && already[i]) {
      out[i] = 1;
      continue;
    }
    const CrewMember& m = crew_members[i];
    std::optional<crew::Seat> seat;
    if (std::holds_alternative<CrewRole::Driver>(m.role.value)) {
      seat = crew::Seat{crew::Seat::Drive, 0};
    } else if (const auto* g = std::get_if<CrewRole::Gunner>(&m.role.value)) {
      seat = crew::Seat{crew::Seat::Gun, g->mount};
    } else if (const auto* l = std::get_if<CrewRole::Loader>(&m.role.value)) {
      // A loader whose mount or gun index does not exist gets no seat and so never counts as
      // demanded.
      if (l->mount < vehicle.mounts.size() && l->gun < vehicle.mounts[l->mount].guns.size())
        seat = crew::Seat{crew::Seat::Reload, vehicle.mounts[l->mount].guns[l->gun]};
    }
    const bool demanded = seat && std::find(seats.begin(), seats.end(), *seat) != seats.end();
    if (demanded && !(m.health > 0.0 && m.health < 1.0)) out[i] = 1;
  }
  return out;
}

}  // namespace sim
