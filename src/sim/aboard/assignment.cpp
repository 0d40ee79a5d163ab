// Handing out the tasks of one step: the unit's wants in their order, each
// given members, no member given two. Members keep work still wanted, a
// station is manned by its own crewman first, hands are spread over fires
// and repairs, a gunner without a target stays near his post, and a wounded
// member may leave a station someone else can take for the med bay.

#include <compare>
#include <limits>

#include "sim/core/minmax.hpp"
#include "sim/aboard/helpers.hpp"
#include "sim/crew/layout.hpp"
#include "sim/crew/reach_tests.hpp"
#include "sim/aboard/steps.hpp"

namespace sim {

namespace {

using crew::Goal;
using crew::Seat;
using crew::Want;
using crew::scrap_work;
using geom::less_total;

std::optional<Seat> own_seat(const Unit& u, const CrewMember& m) {
  if (std::holds_alternative<CrewRole::Driver>(m.role.value)) return Seat{Seat::Drive, 0};
  if (const auto* g = std::get_if<CrewRole::Gunner>(&m.role.value)) return Seat{Seat::Gun, g->mount};
  if (const auto* l = std::get_if<CrewRole::Loader>(&m.role.value)) {
    if (l->mount < u.vehicle.mounts.size() && l->gun < u.vehicle.mounts[l->mount].guns.size())
      return Seat{Seat::Reload, u.vehicle.mounts[l->mount].guns[l->gun]};
  }
  return std::nullopt;
}

// The goal and task of a seat; no goal when the layout has no place for it.
std::pair<std::optional<Goal>, Task> seat_work(const Unit& u, const CrewLayout& layout, const Seat& s) {
  switch (s.kind) {
    case Seat::Drive:
      return {layout.driver_spot ? std::optional<Goal>{Goal{Goal::Point{*layout.driver_spot}}} : std::nullopt,
              Task{Task::Drive{}}};
    case Seat::Gun:
      return {s.index < layout.gunner_goals.size() ? layout.gunner_goals[s.index] : std::nullopt,
              Task{Task::Lay{s.index}}};
    case Seat::Reload: {
      const std::size_t g = s.index;
      if (crew::ready_rack_gun(u, g)) {
        std::optional<std::size_t> r = u.refill_source(g);
        if (!r) r = crew::ready_racks_of(u.vehicle, g).front();
        return {Goal{Goal::Near{Thing{Thing::Rack{*r}}}}, Task{Task::Load{g}}};
      }
      return {Goal{Goal::Near{Thing{Thing::Breech{g}}}}, Task{Task::Load{g}}};
    }
  }
  return {std::nullopt, Task{}};
}

Goal fire_goal(const Fire& f) {
  if (const auto* t = std::get_if<Store::Tank>(&f.source.value)) return Goal{Goal::Near{Thing{Thing::Tank{t->index}}}};
  return Goal{Goal::Near{Thing{Thing::Rack{std::get<Store::Rack>(f.source.value).index}}}};
}

std::size_t ceil_div(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

// One call of the assignment.
struct Assigner {
  const Unit& u;
  const CrewLayout& layout;
  crew::ReachTests& reach;
  std::vector<std::uint8_t> taken;
  std::vector<Task> tasks;
  std::vector<std::uint8_t> released;
  bool released_made = false;
  bool moving = false;
  std::vector<Seat> open;
  std::vector<Seat> unfilled;
  bool repair_found = false;
  const std::vector<crew::Wanted>* unexcluded = nullptr;  // the wants of this call when none is excluded
  std::size_t n = 0;  // crew members
  std::vector<crew::Wanted> wanted{};

  bool able(std::size_t i) const { return u.crew_members[i].health > 0.0; }
  // The able members without a task yet, in order. The list is kept in
  // one buffer for the whole call, so it holds until free() is asked again.
  std::vector<std::size_t> free_buf{};
  std::span<const std::size_t> free() {
    free_buf.clear();
    for (std::size_t i = 0; i < n; ++i)
      if (able(i) && !taken[i]) free_buf.push_back(i);
    return free_buf;
  }
  bool any_free() const {
    for (std::size_t i = 0; i < n; ++i)
      if (able(i) && !taken[i]) return true;
    return false;
  }
  std::vector<std::size_t> living() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < u.crew_members.size(); ++i)
      if (able(i)) out.push_back(i);
    return out;
  }
  // Per member: the walking component he stands in, found when first needed.
  std::span<const std::optional<std::uint32_t>> components() { return reach.components(); }
  bool reaches(std::size_t i, const Goal& g) { return reach.reaches(i, g); }
  double distance(std::size_t i, const Goal& g) { return reach.distance(i, g); }
  void give(std::size_t i, Task t) {
    tasks[i] = std::move(t);
    taken[i] = 1;
  }

  // The jobs of the broken or damaged parts that one of these members can reach.
  std::vector<crew::RepairJob> jobs_for(std::span<const std::size_t> members) {
    std::vector<crew::RepairJob> out;
    const bool scrap = u.available_scrap() > 0.0;
    // Unit::repair_jobs, taken from the parts as they are listed.
    for (const auto& [part, broken] : u.broken_or_damaged()) {
      const std::optional<Thing> spot = crew::thing_of(part);
      if (!spot || (!scrap && !std::holds_alternative<Part::ScrapBin>(part.value))) continue;
      const Goal goal{Goal::Near{*spot}};
      if (std::any_of(members.begin(), members.end(), [&](std::size_t i) { return reaches(i, goal); }))
        out.push_back({part, *spot});
    }
    return out;
  }

  void fight_fires() {
    const std::span<const std::size_t> hands = free();
    const auto& fires = u.stores.fires;
    if (hands.empty() || fires.empty()) return;
    std::vector<Goal> goals;
    for (const Fire& f : fires) goals.push_back(fire_goal(f));
    std::vector<std::vector<std::uint8_t>> reach(hands.size(), std::vector<std::uint8_t>(fires.size(), 0));
    std::size_t n = 0;
    for (std::size_t h = 0; h < hands.size(); ++h) {
      bool any = false;
      for (std::size_t f = 0; f < fires.size(); ++f) {
        reach[h][f] = reaches(hands[h], goals[f]) && u.within_leash(layout, hands[h], goals[f]);
        any = any || reach[h][f];
      }
      n += any ? 1 : 0;
    }
    const std::size_t cap = ceil_div(std::max<std::size_t>(n, 1), fires.size());
    std::vector<std::size_t> count(fires.size(), 0);
    for (std::size_t h = 0; h < hands.size(); ++h) {
      const auto* task = std::get_if<Task::FightFire>(&u.crew_members[hands[h]].task.value);
      if (!task) continue;
      for (std::size_t f = 0; f < fires.size(); ++f) {
        if (!(fires[f].source == task->source)) continue;
        if (reach[h][f] && count[f] < cap) {
          give(hands[h], Task{Task::FightFire{fires[f].source}});
          ++count[f];
        }
        break;
      }
    }
    for (std::size_t h = 0; h < hands.size(); ++h) {
      if (taken[hands[h]]) continue;
      std::optional<std::size_t> best;
      double best_d = inf;
      for (std::size_t f = 0; f < fires.size(); ++f) {
        if (!reach[h][f]) continue;
        const double d = distance(hands[h], goals[f]);
        if (!best || count[f] < count[*best] || (count[f] == count[*best] && less_total(d, best_d))) {
          best = f;
          best_d = d;
        }
      }
      if (best) {
        give(hands[h], Task{Task::FightFire{fires[*best].source}});
        ++count[*best];
      }
    }
  }

  void make_release_flags() {
    released_made = true;
    released.assign(u.crew_members.size(), 0);
    if (u.vehicle.medbays.empty()) return;
    const std::vector<std::size_t> all = living();
    const bool work_conditions = u.crew != 0 && scrap_work(u);
    for (priorities::Job job : u.crew_priorities.jobs) {
      if (job == priorities::Job::Repair) {
        if (work_conditions && !jobs_for(all).empty()) return;
      } else if (job == priorities::Job::Mend) {
        if (work_conditions && u.mend_target(layout, all, components())) return;
      } else if (job == priorities::Job::Heal) {
        break;
      }
    }
    const std::vector<Seat> seats = Unit::demanded_seats(unexcluded ? *unexcluded : u.wants({}));
    const std::vector<std::uint8_t> held = u.resting(taken, seats);
    const std::vector<crew::BayPlan> plan = u.bay_plan(layout, held, components());
    std::vector<std::uint8_t> marked(u.crew_members.size(), 0);
    for (const crew::BayPlan& e : plan)
      for (const auto& who : {e.patient, e.rescuer, e.attendant})
        if (who && *who < marked.size()) marked[*who] = 1;
    const bool still = u.controls.throttle == 0.0 && u.controls.steer == 0.0;
    for (const crew::BayPlan& e : plan) {
      if (!e.patient || !e.attendant || *e.patient >= u.crew_members.size() || !able(*e.patient)) continue;
      const std::size_t p = *e.patient;
      const std::optional<Seat> seat = own_seat(u, u.crew_members[p]);
      if (!seat || std::find(seats.begin(), seats.end(), *seat) == seats.end()) continue;
      const std::optional<Goal> goal = seat_work(u, layout, *seat).first;
      if (!goal) continue;
      bool other = false;
      for (std::size_t o = 0; o < u.crew_members.size() && !other; ++o)
        other = o != p && able(o) && !held[o] && !marked[o] && reaches(o, *goal);
      if (other || (seat->kind == Seat::Drive && still)) released[p] = 1;
    }
  }

  // Seat s lays the mount of the gun whose loader's seat is `mine`.
  bool lays_own_gun(const Seat& mine, const Seat& s) const {
    return mine.kind == Seat::Reload && s.kind == Seat::Gun && mine.index < u.vehicle.guns.size() &&
           u.vehicle.guns[mine.index].mount == s.index;
  }

  // A gun whose mount is wanted laid, and nobody could be given it, is
  // loaded for nothing: its loader's station is not wanted, and he is free
  // for the work after it (a fire nobody else gets to, a repair).
  bool laid_by_nobody(const Seat& s) const {
    if (s.kind != Seat::Reload || s.index >= u.vehicle.guns.size()) return false;
    const Seat gun{Seat::Gun, u.vehicle.guns[s.index].mount};
    return std::find(open.begin(), open.end(), gun) != open.end() &&
           std::find(unfilled.begin(), unfilled.end(), gun) != unfilled.end();
  }

  // The class of member i for seat s; none when he may not take it.
  std::optional<int> seat_class(std::size_t i, const Seat& s) const {
    const CrewMember& m = u.crew_members[i];
    const std::optional<Seat> mine = own_seat(u, m);
    int cls;
    if (mine && *mine == s) {
      cls = 0;
    } else if (s.kind == Seat::Drive && !moving) {
      return std::nullopt;
    } else if (const auto* g = std::get_if<CrewRole::Gunner>(&m.role.value);
               g && s.kind == Seat::Reload && s.index < u.vehicle.guns.size() &&
               u.vehicle.guns[s.index].mount == g->mount && u.load_urgent(s.index)) {
      cls = 3;
    } else if (std::holds_alternative<CrewRole::Commander>(m.role.value)) {
      cls = 2;
    } else if (std::holds_alternative<CrewRole::Spare>(m.role.value)) {
      cls = 1;
    } else if (std::holds_alternative<CrewRole::Loader>(m.role.value) && !mine) {
      cls = 4;
    } else {
      bool mine_open = false;
      if (mine)
        for (const Seat& o : open)
          mine_open = mine_open || o == *mine || (mine->kind == Seat::Drive && o.kind == Seat::Drive);
      // A loader's station is wanted only while someone lays its gun: he
      // lays it himself (and loads it by hand) when nobody else can.
      if (mine_open && !lays_own_gun(*mine, s)) return std::nullopt;
      cls = mine_open ? 5 : 4;
    }
    if (released_made && i < released.size() && released[i]) cls += 10;
    return cls;
  }

  // Who may take a seat, and the key he is ranked by: his class, whether
  // the seat changes his task, his distance to the seat's goal (measured
  // only when the rest of the key ties).
  struct Candidate {
    std::size_t i = 0;
    int cls = 0;
    bool changed = false;
    std::optional<double> d;
  };
  std::vector<Candidate> candidates{};
  bool before(Candidate& a, Candidate& b, const Goal& goal) {
    if (a.cls != b.cls) return a.cls < b.cls;
    if (a.changed != b.changed) return a.changed < b.changed;
    if (!a.d) a.d = distance(a.i, goal);
    if (!b.d) b.d = distance(b.i, goal);
    return less_total(*a.d, *b.d);
  }

  // The seat goes to the member of least key among those who may take it
  // and can walk to it, the first of equals. Whether one can walk there is
  // the dearest test, so it is asked in the order of the keys, and only
  // until someone passes it.
  void fill_seat(const Seat& s) {
    const auto [goal, task] = seat_work(u, layout, s);
    if (!goal || laid_by_nobody(s)) return;
    if (!released_made) make_release_flags();
    candidates.clear();
    for (std::size_t i = 0; i < n; ++i) {
      if (!able(i) || taken[i]) continue;
      if (released[i] && s.kind == Seat::Drive && !moving) continue;
      const std::optional<int> cls = seat_class(i, s);
      if (!cls) continue;
      // Filled in place: built aside and copied in, a candidate was read
      // back whole right after its parts were written, and the copy waited
      // for those stores to land.
      Candidate& c = candidates.emplace_back();
      c.i = i;
      c.cls = *cls;
      // Tasks of other kinds differ without the comparison's jump.
      const Task& now = u.crew_members[i].task;
      c.changed = now.value.index() != task.value.index() || !(now == task);
    }
    while (!candidates.empty()) {
      std::size_t least = 0;
      for (std::size_t c = 1; c < candidates.size(); ++c)
        if (before(candidates[c], candidates[least], *goal)) least = c;
      const std::size_t i = candidates[least].i;
      if (reaches(i, *goal)) {
        give(i, task);
        return;
      }
      candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(least));
    }
    unfilled.push_back(s);
  }

  void repair() {
    const std::span<const std::size_t> hands = free();
    if (hands.empty()) return;
    const std::vector<crew::RepairJob> jobs = jobs_for(hands);
    if (jobs.empty()) return;
    repair_found = true;
    const std::size_t cap = ceil_div(hands.size(), jobs.size());
    std::vector<std::size_t> count(jobs.size(), 0);
    for (std::size_t i : hands) {
      const auto* task = std::get_if<Task::Repair>(&u.crew_members[i].task.value);
      if (!task) continue;
      for (std::size_t j = 0; j < jobs.size(); ++j) {
        if (!(jobs[j].part == task->part)) continue;
        if (count[j] < cap && u.within_leash(layout, i, Goal{Goal::Near{jobs[j].spot}})) {
          give(i, Task{Task::Repair{jobs[j].part}});
          ++count[j];
        }
        break;
      }
    }
    for (std::size_t i : hands) {
      if (taken[i]) continue;
      std::optional<std::size_t> best;
      double best_d = inf;
      for (std::size_t j = 0; j < jobs.size(); ++j) {
        const Goal goal{Goal::Near{jobs[j].spot}};
        if (!reaches(i, goal) || !u.within_leash(layout, i, goal)) continue;
        const double d = distance(i, goal);
        if (!best || count[j] < count[*best] || (count[j] == count[*best] && less_total(d, best_d))) {
          best = j;
          best_d = d;
        }
      }
      if (best) {
        give(i, Task{Task::Repair{jobs[*best].part}});
        ++count[*best];
      }
    }
  }

  void heal() {
    if (!any_free()) return;
    const std::vector<crew::BayPlan> plan = u.bay_plan(layout, taken, components());
    for (std::size_t b = 0; b < plan.size(); ++b) {
      const crew::BayPlan& e = plan[b];
      if (e.patient && *e.patient < u.crew_members.size() && able(*e.patient)) give(*e.patient, Task{Task::Treat{b}});
      if (e.rescuer && e.patient && *e.rescuer < u.crew_members.size()) give(*e.rescuer, Task{Task::Rescue{*e.patient, b}});
      if (e.attendant && *e.attendant < u.crew_members.size()) give(*e.attendant, Task{Task::Attend{b}});
    }
  }

  void mend() {
    const std::span<const std::size_t> hands = free();
    if (hands.empty() || repair_found) return;
    // The hole to mend follows from the tasks and the holes alone: the
    // members' components are not worked out for it.
    const auto target = u.mend_target(layout, hands, {});
    if (!target) return;
    const Goal goal{Goal::Near{target->second}};
    for (std::size_t i : hands)
      if (reaches(i, goal) && u.within_leash(layout, i, goal)) give(i, Task{Task::Mend{target->first, target->second}});
    repair_found = false;
  }
};

}  // namespace

std::vector<crew::RepairJob> Unit::repair_jobs() const {
  std::vector<crew::RepairJob> out;
  for (const auto& [part, broken] : broken_or_damaged())
    if (const auto spot = crew::thing_of(part)) out.push_back({part, *spot});
  return out;
}

bool Unit::within_leash(const CrewLayout& layout, std::size_t i, const Goal& goal) const {
  if (i >= crew_members.size()) return true;
  const auto* g = std::get_if<CrewRole::Gunner>(&crew_members[i].role.value);
  if (!g) return true;
  const std::size_t m = g->mount;
  if (m >= gun_idle.size() || gun_idle[m].away != priorities::Idle::NoTarget) return true;
  if (m >= layout.gunner_goals.size() || !layout.gunner_goals[m]) return true;
  const Goal& post = *layout.gunner_goals[m];
  Vec2 at;
  if (const auto* p = std::get_if<Goal::Point>(&post.value)) {
    at = p->at;
  } else if (const auto* a = std::get_if<Aboard>(&post.value)) {
    if (a->mount >= vehicle.mounts.size()) return true;
    at = crew::mount_pose(*this, a->mount).to_world(a->at);
  } else {
    return true;
  }
  double d = 0.0;
  if (const auto* p = std::get_if<Goal::Point>(&goal.value)) d = geom::length(p->at - at);
  else if (const auto* n = std::get_if<Goal::Near>(&goal.value)) d = crew::distance_to(vehicle, n->thing, at);
  return d <= 4.0;
}

crew::Assignment Unit::assign(const CrewLayout& layout, std::span<const std::size_t> excluded) const {
  crew::ReachTests reach(*this, layout);
  return crew::assign(*this, layout, excluded, reach);
}

namespace {

// The working lists of a choice, kept for the thread between choices so
// that a choice in steady state allocates only what it hands back. Every
// list is cleared or filled anew before it is read; a choice made while
// another on the thread holds them (none does today) makes its own.
struct ChoiceLists {
  bool held = false;
  std::vector<std::uint8_t> taken;
  std::vector<std::uint8_t> released;
  std::vector<Seat> open;
  std::vector<Assigner::Candidate> candidates;
  std::vector<std::size_t> free_buf;
  std::vector<crew::Wanted> wanted;
};

class HeldChoiceLists {
 public:
  explicit HeldChoiceLists(Assigner& a) : a_(a) {
    thread_local ChoiceLists kept;
    if (kept.held) return;
    b_ = &kept;
    b_->held = true;
    a_.taken.swap(b_->taken);
    a_.released.swap(b_->released);
    a_.open.swap(b_->open);
    a_.candidates.swap(b_->candidates);
    a_.free_buf.swap(b_->free_buf);
    a_.wanted.swap(b_->wanted);
  }
  ~HeldChoiceLists() {
    if (!b_) return;
    b_->taken.swap(a_.taken);
    b_->released.swap(a_.released);
    b_->open.swap(a_.open);
    b_->candidates.swap(a_.candidates);
    b_->free_buf.swap(a_.free_buf);
    b_->wanted.swap(a_.wanted);
    b_->held = false;
  }
  HeldChoiceLists(const HeldChoiceLists&) = delete;
  HeldChoiceLists& operator=(const HeldChoiceLists&) = delete;

 private:
  Assigner& a_;
  ChoiceLists* b_ = nullptr;
};

}  // namespace

crew::Assignment crew::assign(const Unit& u, const CrewLayout& layout, std::span<const std::size_t> excluded,
                              ReachTests& reach) {
  const auto& crew_members = u.crew_members;
  Assigner a{u, layout, reach, {}, std::vector<Task>(crew_members.size()), {}, false, false, {}, {}, false};
  const HeldChoiceLists buffers(a);
  a.n = crew_members.size();
  a.taken.assign(crew_members.size(), 0);
  a.released.clear();
  a.open.clear();
  a.candidates.clear();
  a.free_buf.clear();
  if (std::none_of(crew_members.begin(), crew_members.end(), [](const CrewMember& m) { return m.health > 0.0; }))
    return {std::move(a.tasks), {}};
  crew::wants_into(u, excluded, a.wanted);
  const std::vector<crew::Wanted>& wanted = a.wanted;
  if (excluded.empty()) a.unexcluded = &wanted;
  a.moving = !u.is_knocked_out() && (u.controls.throttle != 0.0 || u.controls.steer != 0.0);
  // The lists the steps fill are made once, at their largest.
  a.open.reserve(wanted.size());
  a.candidates.reserve(crew_members.size());
  a.free_buf.reserve(crew_members.size());
  for (const crew::Wanted& w : wanted)
    if (!w.demoted && w.want.kind == Want::Kind::Seat) a.open.push_back(w.want.seat);
  for (const crew::Wanted& w : wanted) {
    switch (w.want.kind) {
      case Want::Kind::FightFire: a.fight_fires(); break;
      case Want::Kind::Seat: a.fill_seat(w.want.seat); break;
      case Want::Kind::Repair: a.repair(); break;
      case Want::Kind::Heal: a.heal(); break;
      case Want::Kind::Mend: a.mend(); break;
    }
  }
  return {std::move(a.tasks), std::move(a.unfilled)};
}

std::vector<priorities::Demotion> Unit::job_demotions() const {
  using priorities::Demotion;
  using priorities::Job;
  std::vector<Demotion> out;
  if (is_knocked_out()) return out;
  if ((!vehicle.wheels.empty() || !vehicle.tracks.empty()))
    if (const auto why = drive_demotion()) out.push_back({Job::Drive, std::nullopt, std::string(*why)});
  std::vector<std::size_t> starved;
  if (const CrewLayout* layout = vehicle.crew_layout_cache->ready()) {
    const crew::Assignment first = assign(*layout, {});
    starved = starved_in(first.tasks, first.unfilled);
  }
  const bool input = controls.aim || controls.fire || controls.fire_secondary;
  bool no_engine = false;
  if (!vehicle.engines.empty())
    no_engine = std::all_of(engines.begin(), engines.end(), [](const Component& e) { return e.broken; }) ||
                (stores.fuel_limited && !(fuel_held() > 0.0));
  for (std::size_t m = 0; m < vehicle.mounts.size(); ++m) {
    const CompiledMount& mount = vehicle.mounts[m];
    if (mount.guns.empty()) continue;
    const bool automatic = (brain.is<Brain::Hunter>() || brain.is<Brain::Player>()) && auto_ && auto_->automatic(m);
    const bool in_use = input || automatic;
    const bool all_lost = std::all_of(mount.guns.begin(), mount.guns.end(),
                                      [&](std::size_t g) { return g >= guns.size() || guns[g].broken; });
    std::optional<std::string> reason;
    bool away_text = false;
    if (all_lost) reason = mount.guns.size() == 1 ? "gun destroyed" : "guns destroyed";
    else if (no_engine) reason = "no engine running";
    else if (m < gun_idle.size() && gun_idle[m].away) {
      reason = std::string(priorities::idle_text(*gun_idle[m].away));
      away_text = true;
    }
    if (reason && !(!in_use && away_text)) out.push_back({Job::Gun, m, *reason});
    else if (std::find(starved.begin(), starved.end(), m) != starved.end())
      out.push_back({Job::Gun, m, "waiting for a round nobody brings"});
  }
  if (no_engine)
    for (std::size_t g = 0; g < vehicle.guns.size(); ++g)
      if (load_needed(g)) {
        out.push_back({Job::Reload, std::nullopt, "no engine running"});
        break;
      }
  return out;
}

}  // namespace sim
