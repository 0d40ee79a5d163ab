// The status records of a unit for the heads-up display: stores, repairs,
// mending, fires and the wheels. They only read the unit.

#include "sim/world/unit_status.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "sim/aboard/helpers.hpp"
#include "sim/core/minmax.hpp"
#include "sim/crew/layout.hpp"
#include "sim/crew/wants.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/unit/unit.hpp"
#include "sim/vehicle/running.hpp"

namespace sim {

namespace {

// The share of a job already done. Work left of 30 out of a goal of 120 gives 0.75, and the clamp
// keeps the result at 0 when more is left than the goal. The goal must be above zero, since 0 / 0
// would yield NaN; both callers see to that before they divide.
double share_done(double left, double goal) { return std::clamp(1.0 - left / goal, 0.0, 1.0); }

bool able(const CrewMember& m) { return m.health > 0.0; }

// Hull and mount armour form the hard kind of part, whose holes take more work and scrap per litre
// in `repair_account`.
bool armour(const Part& p) { return std::holds_alternative<Part::Hull>(p.value) || std::holds_alternative<Part::MountArmour>(p.value); }

bool burns(const UnitStores& s, const Store& where) {
  return std::any_of(s.fires.begin(), s.fires.end(), [&](const Fire& f) { return f.source == where; });
}

}  // namespace

// One answer for the whole list, picked by rank and not by job order. Jobs held by OutOfReach and
// NoScrap give NoScrap, and a single job with no hold makes the whole answer None.
RepairHold RepairAccount::hold() const {
  if (jobs.empty()) return RepairHold::None;
  if (crew == 0) return RepairHold::NoCrew;
  // The holds nearest to going on first: a stop, a free hand, scrap, a way in.
  constexpr RepairHold nearest[] = {RepairHold::None, RepairHold::UntilStill, RepairHold::NobodyFree,
                                    RepairHold::NoScrap, RepairHold::OutOfReach, RepairHold::NoCrew};
  for (const RepairHold h : nearest)
    if (std::any_of(jobs.begin(), jobs.end(), [h](const RepairJobStatus& j) { return j.hold == h; })) return h;
  // Reached only if a job carries a hold absent from `nearest`, so a new enumerator needs its
  // place in that array.
  return RepairHold::NoCrew;
}

std::size_t RepairAccount::under_way() const {
  return static_cast<std::size_t>(
      std::count_if(jobs.begin(), jobs.end(), [](const RepairJobStatus& j) { return j.hold == RepairHold::None; }));
}

// Negative scrap counts as none, so the shortfall never exceeds what the parts need. With 5 kg at
// hand and 12 kg needed it is 7.
double RepairAccount::parts_short() const { return short_for_parts() ? parts_scrap - geom::max_num(scrap, 0.0) : 0.0; }

// The parts are paid first and the holes get the rest. With 10 kg at hand, 7 for the parts and 5
// for the holes, 3 are left over and 2 stay unpaid.
double RepairAccount::holes_short() const {
  if (!mend || !(mend->scrap_needed > 0.0)) return 0.0;
  const double left = geom::max_num(geom::max_num(scrap, 0.0) - parts_scrap, 0.0);
  const double unpaid = mend->scrap_needed - left;
  return unpaid > 1e-6 ? geom::min_num(unpaid, mend->scrap_needed) : 0.0;
}

// Null when the part has no job. The pointer goes into `jobs`, so it lasts only as long as this
// account and its unchanged list.
const RepairJobStatus* RepairAccount::job(const Part& part) const {
  for (const RepairJobStatus& j : jobs)
    if (j.part == part) return &j;
  return nullptr;
}

// Works out every job, then the summed repair status, then the mending, all from one choice of
// tasks. `repair_status` and `mend_status` both take their answers from here, so the readings
// agree with each other.
RepairAccount Unit::repair_account() const {
  RepairAccount a;
  a.crew = crew;
  a.scrap = available_scrap();
  a.parts_scrap = repair_scrap_needed();
  const auto listed = broken_or_damaged();
  double litres = 0.0;
  for (const auto& part : wound_litres)
    for (double l : part) litres += l;
  // With nothing to repair or mend, the crew and scrap figures are returned with no jobs and both
  // statuses empty, before tasks are chosen. The negated comparison also takes a NaN sum as
  // nothing to mend.
  if (listed.empty() && !(litres > 0.0)) return a;

  const CrewLayout& layout = crew::layout(vehicle);
  // Tasks are chosen afresh here and matched to members by index, whereas `fire_status`,
  // `holes_note` and `wheel_workers` read the task stored on each member.
  const std::vector<Task> tasks = choose_tasks(layout);
  const auto components = member_components(layout);
  const auto task_of = [&](std::size_t i) -> const Task* { return i < tasks.size() ? &tasks[i] : nullptr; };
  bool anyone = false;
  for (const CrewMember& m : crew_members) anyone = anyone || able(m);
  const auto reaches = [&](std::size_t i, const crew::Goal& goal) {
    return able(crew_members[i]) && can_reach(layout, i, i < components.size() ? components[i] : std::nullopt, goal);
  };
  const auto reached = [&](const crew::Goal& goal) {
    for (std::size_t i = 0; i < crew_members.size(); ++i)
      if (reaches(i, goal)) return true;
    return false;
  };
  const bool scrap_at_hand = a.scrap > 0.0;

  // Standing still demotes the drive while running gear waits to be mended,
  // which frees the driver for it; a wheel is changed only below 1 m/s.
  const bool still = controls.throttle == 0.0 && controls.steer == 0.0;
  const bool gear_to_mend =
      std::any_of(tracks.begin(), tracks.end(), [](const Component& t) { return t.broken; }) ||
      std::any_of(wheels.begin(), wheels.end(), [](const WheelState& w) { return w.part.broken || w.holes > 0.0; });
  // True only if stopping would change something: the vehicle is under control input, running gear
  // awaits repair, and there are crew and scrap work for it.
  const bool a_stop_frees_the_driver = !still && gear_to_mend && crew != 0 && crew::scrap_work(*this);
  // Exactly 1 m/s is still slow enough. Written as a negation so that a NaN speed counts as too
  // fast.
  const bool too_fast_for_wheels = !(geom::length(velocity) <= 1.0);
  const auto gear = [](const Part& p) {
    return std::holds_alternative<Part::Track>(p.value) || std::holds_alternative<Part::Wheel>(p.value);
  };

  // One flag per member, not a running count, so that `repairers` counts nobody twice.
  std::vector<std::uint8_t> repairing(crew_members.size(), 0);
  for (const auto& [part, broken] : listed) {
    RepairJobStatus j;
    j.part = part;
    j.broken = broken;
    std::tie(j.work_left, j.scrap_needed) = repair_left(part);
    for (std::size_t i = 0; i < crew_members.size(); ++i) {
      const Task* t = task_of(i);
      const auto* r = t ? std::get_if<Task::Repair>(&t->value) : nullptr;
      if (able(crew_members[i]) && r && r->part == part) {
        ++j.workers;
        repairing[i] = 1;
      }
    }
    // A part that maps to no thing has no goal to walk to, and its job ends up as OutOfReach
    // unless an earlier case applies.
    const std::optional<Thing> spot = crew::thing_of(part);
    const std::optional<crew::Goal> goal = spot ? std::optional{crew::Goal{crew::Goal::Near{*spot}}} : std::nullopt;
    const bool wheel = std::holds_alternative<Part::Wheel>(part.value);
    // The order of these cases decides the answer. A job with a worker skips the reach and scrap
    // tests; at 3 m/s a manned wheel job is UntilStill while a manned track job is None. The scrap
    // bin is exempt from the scrap test, so it can be mended with none at hand.
    if (crew == 0 || !anyone) j.hold = RepairHold::NoCrew;
    else if (j.workers > 0) j.hold = wheel && too_fast_for_wheels ? RepairHold::UntilStill : RepairHold::None;
    else if (!goal || !reached(*goal)) j.hold = RepairHold::OutOfReach;
    else if (!scrap_at_hand && !std::holds_alternative<Part::ScrapBin>(part.value)) j.hold = RepairHold::NoScrap;
    else {
      // Somebody can reach the part but nobody is on it. If a member now driving could get to this
      // running gear, a halt is what the job waits for; otherwise the hands are simply busy.
      bool driver_gets_there = false;
      if (gear(part) && a_stop_frees_the_driver)
        for (std::size_t i = 0; i < crew_members.size() && !driver_gets_there; ++i) {
          const Task* t = task_of(i);
          driver_gets_there = t && std::holds_alternative<Task::Drive>(t->value) && reaches(i, *goal);
        }
      j.hold = driver_gets_there ? RepairHold::UntilStill : RepairHold::NobodyFree;
    }
    a.jobs.push_back(j);
  }
  a.repairers = static_cast<std::uint32_t>(std::count(repairing.begin(), repairing.end(), std::uint8_t{1}));

  // The repair status: able crew, scrap to work with (or a bin to mend),
  // and something to repair.
  if (crew != 0 && crew::scrap_work(*this) && !listed.empty()) {
    const double left = repair_work_left(listed);
    // The recorded goal may lie below the work now left, for instance after fresh damage; taking
    // the larger keeps progress from going negative.
    const double goal = geom::max_num(repair_goal, left);
    // With no able member listed, the plain crew number stands in for the repairers. Work of 120 s
    // shared by two gives an eta of 60 s, and by nobody gives infinity.
    const double repairers = anyone ? static_cast<double>(a.repairers) : static_cast<double>(crew);
    RepairStatus r;
    r.eta = repairers > 0.0 ? left / repairers : inf;
    r.progress = goal > 0.0 ? share_done(left, goal) : 1.0;
    r.parts = static_cast<std::uint32_t>(listed.size());
    // The first listed part speaks for the whole list.
    r.broken = listed.front().second;
    a.status = r;
  }

  if (!(litres > 0.0)) return a;
  MendStatus m;
  m.litres = litres;
  double work = 0.0;
  // Litres become work and scrap by kind of part: 2 L in armour cost 600 s and 16 kg, elsewhere 80
  // s and 8 kg. A part without recorded wounds adds to neither. The three lists may differ in
  // length, hence the index checks.
  for (std::size_t k = 0; k < vehicle.parts.size() && k < wound_litres.size(); ++k) {
    if (k >= wounds.size() || wounds[k].empty()) continue;
    double l = 0.0;
    for (double x : wound_litres[k]) l += x;
    const bool hard = armour(vehicle.parts[k]);
    work += l * (hard ? 300.0 : 40.0);
    m.scrap_needed += l * (hard ? 8.0 : 4.0);
  }
  double menders = 0.0, workers = 0.0;
  for (std::size_t i = 0; i < crew_members.size(); ++i) {
    const Task* t = task_of(i);
    if (!able(crew_members[i]) || !t) continue;
    const bool mends = std::holds_alternative<Task::Mend>(t->value);
    menders += mends ? 1.0 : 0.0;
    workers += mends || std::holds_alternative<Task::Repair>(t->value) ? 1.0 : 0.0;
  }
  if (!anyone) menders = workers = crew;
  // While nobody mends, the eta assumes that those now repairing will turn to the holes, so it
  // stays finite as long as someone is at either work.
  const double hands = menders > 0.0 ? menders : workers;
  m.work = work;
  m.eta = hands > 0.0 && crew > 0 ? work / hands : inf;
  m.progress = share_done(litres, geom::max_num(mend_goal, litres));
  for (std::size_t k = 0; k < wounds.size(); ++k) {
    m.holes += static_cast<std::uint32_t>(wounds[k].size());
    // Members mend from beside the part; where the part maps to no thing, the wound's own place is
    // the goal. Wounds listed beyond the vehicle's parts count as unreachable whoever could get
    // there.
    const std::optional<Thing> part = k < vehicle.parts.size() ? crew::thing_of(vehicle.parts[k]) : std::nullopt;
    for (const Wound& w : wounds[k]) {
      const crew::Goal goal{crew::Goal::Near{part ? *part : Thing{Thing::Wound{w.a, w.b}}}};
      if (!reached(goal) || k >= vehicle.parts.size()) ++m.unreachable;
    }
  }
  m.nobody_mending = menders == 0.0;
  // The parts' need comes on top because they draw on the same scrap: 6 kg for parts and 8 for
  // holes is short with 10 at hand.
  m.short_of_scrap = a.parts_scrap + m.scrap_needed > a.scrap + 1e-6;
  a.mend = m;
  return a;
}

std::optional<RepairStatus> Unit::repair_status() const {
  // The same conditions under which the account fills `status`, tested first to spare choosing
  // tasks and searching for paths.
  if (crew == 0 || !crew::scrap_work(*this) || broken_or_damaged().empty()) return std::nullopt;
  return repair_account().status;
}

std::optional<MendStatus> Unit::mend_status() const {
  double litres = 0.0;
  for (const auto& part : wound_litres)
    for (double l : part) litres += l;
  if (!(litres > 0.0)) return std::nullopt;
  return repair_account().mend;
}

std::optional<FireStatus> Unit::fire_status() const {
  const std::vector<Fire>& fires = stores.fires;
  if (fires.empty()) return std::nullopt;
  // Per fire, as the crew tick gathers the work: the fitness of the members
  // at it, each counted at the first fire of his task's store.
  std::vector<double> effort(fires.size(), 0.0);
  std::vector<std::uint8_t> coming(fires.size(), 0);
  for (const CrewMember& m : crew_members) {
    const auto* task = std::get_if<Task::FightFire>(&m.task.value);
    if (!task || !able(m)) continue;
    // Fires are matched by source and the first match takes the member, so a second fire from the
    // same store gets no effort from him.
    const auto fire = std::find_if(fires.begin(), fires.end(), [&](const Fire& f) { return f.source == task->source; });
    if (fire == fires.end()) continue;
    const auto k = static_cast<std::size_t>(fire - fires.begin());
    // Only a member at his post adds to the effort, weighted by fitness. One on the way merely
    // sets a flag, so several walking to one fire count once.
    if (at_post(m)) effort[k] += crew::fitness(m.health);
    else coming[k] = 1;
  }
  FireStatus s;
  s.fires = static_cast<std::uint32_t>(fires.size());
  for (std::size_t k = 0; k < fires.size(); ++k) {
    if (effort[k] > 0.0) {
      ++s.fought;
      // The fires burn side by side, so the slowest sets the eta, not the sum: 10 s and 25 s give
      // 25. Once a fire without effort makes it infinite, later maxima leave it so.
      s.eta = geom::max_num(s.eta, geom::max_num(fires[k].strength, 0.0) / (crew::fire_fought_per_s * effort[k]));
    } else {
      s.approached += coming[k];
      s.eta = inf;
    }
  }
  return s;
}

// A short word on a part's holes, or nothing when the part is not the vehicle's or has no hole
// above 1e-9 L. A member already mending wins over the notes on crew and scrap.
std::optional<std::string> Unit::holes_note(const Part& part) const {
  std::size_t k = 0;
  while (k < vehicle.parts.size() && !(vehicle.parts[k] == part)) ++k;
  if (k == vehicle.parts.size() || k >= wound_litres.size()) return std::nullopt;
  const bool open = std::any_of(wound_litres[k].begin(), wound_litres[k].end(), [](double l) { return l > 1e-9; });
  if (!open) return std::nullopt;
  for (const CrewMember& m : crew_members) {
    const auto* mend = std::get_if<Task::Mend>(&m.task.value);
    if (able(m) && mend && mend->target == k) return "mending";
  }
  if (crew == 0) return "no crew";
  if (available_scrap() > 0.0) return "waiting";
  return "no scrap";
}

StoreStatus Unit::store_status() const {
  StoreStatus s;
  // The vehicle's design sets the list, and the stores may be shorter: a tank without stored state
  // shows 0 L, no health and broken.
  for (std::size_t i = 0; i < vehicle.tanks.size(); ++i) {
    const FuelTank& t = vehicle.tanks[i];
    TankStatus ts;
    ts.name = t.name;
    ts.position = t.pos;
    ts.litres = i < stores.fuel.size() ? stores.fuel[i] : 0.0;
    ts.capacity = t.fuel_capacity();
    if (i < stores.tanks.size()) {
      ts.health = stores.tanks[i].health;
      ts.broken = stores.tanks[i].broken;
    }
    ts.holes = i < stores.holes.size() ? stores.holes[i] : 0.0;
    if (i < stores.fuel.size() && i < stores.tanks.size()) {
      // A broken tank counts as a hole of 0.02, which is also the cap, so further holes add
      // nothing. The flow goes with the root of the fill: at a quarter full, 0.5 * 0.02 * 0.2 *
      // 1000 = 2 L/s.
      const double hole = geom::min_num(ts.holes + (ts.broken ? 0.02 : 0.0), 0.02);
      if (hole > 0.0 && ts.capacity > 0.0 && ts.litres > 0.0)
        ts.leak = std::sqrt(geom::min_num(ts.litres / ts.capacity, 1.0)) * hole * 0.2 * 1000.0;
    }
    ts.burning = burns(stores, Store{Store::Tank{i}});
    s.capacity += ts.capacity;
    s.tanks.push_back(std::move(ts));
  }
  for (double f : stores.fuel) s.fuel += f;

  const std::vector<double> angles = mount_angles();
  for (std::size_t r = 0; r < vehicle.racks.size(); ++r) {
    const CompiledRack& rack = vehicle.racks[r];
    RackStatus rs;
    rs.name = rack.rack.name;
    const bool have = r < stores.racks.size();
    // A rack without stored state counts as broken, and a broken rack's rounds remain in the total
    // but are not usable.
    rs.broken = !have || stores.racks[r].broken;
    rs.health = have ? stores.racks[r].health : 0.0;
    for (std::size_t e = 0; e < rack.rounds.size(); ++e) {
      const std::uint32_t left = r < stores.rounds.size() && e < stores.rounds[r].size() ? stores.rounds[r][e] : 0;
      rs.loads.push_back({rack.rounds[e].first.name, left, rs.broken ? 0u : left});
      rs.capacity += rack.rounds[e].second;
      const std::string& name = rack.rounds[e].first.name;
      // The same round may lie in several racks. `count_rounds` is asked by name alone, so each
      // name is entered once, where it is first met.
      if (std::none_of(s.rounds.begin(), s.rounds.end(), [&](const RoundCount& c) { return c.name == name; }))
        s.rounds.push_back({name, count_rounds(name, false), count_rounds(name, true)});
    }
    // The identity pose keeps the position in the hull frame, while the mount angles place racks
    // that turn with a mount.
    rs.position = vehicle.part_pose(Part{Part::Rack{static_cast<std::uint32_t>(r)}}, Pose{}, angles).pos;
    rs.burning = burns(stores, Store{Store::Rack{r}});
    rs.cooking_off = std::any_of(stores.cook_offs.begin(), stores.cook_offs.end(), [&](const CookOff& c) { return c.rack == r; });
    s.racks.push_back(std::move(rs));
  }
  s.fires = stores.fires;
  s.fraction = stores.fuel_limited && s.capacity > 0.0 ? std::clamp(s.fuel / s.capacity, 0.0, 1.0) : 1.0;
  s.burn_rate = stores.burn_rate;
  s.leak_rate = stores.leak_rate;
  s.fire_rate = stores.fire_rate;
  const double rate = s.burn_rate + s.leak_rate + s.fire_rate;
  // Litres over litres per second, then to minutes: 180 L at 0.5 L/s last 6. The rates are those
  // kept in the stores, not the sum of the tank leaks worked out above.
  s.minutes_left = rate > 0.0 && stores.fuel_limited ? s.fuel / rate / 60.0 : inf;
  s.fuel_limited = stores.fuel_limited;
  s.ammo_limited = stores.ammo_limited;
  s.burnt_out = stores.burnt_out;
  return s;
}

// ---- Wheels ----------------------------------------------------------------------

namespace {

// Per wheel, the able crew members repairing it now.
std::vector<std::uint32_t> wheel_workers(const Unit& u) {
  std::vector<std::uint32_t> workers(u.wheels.size(), 0);
  for (const CrewMember& m : u.crew_members) {
    const auto* repair = std::get_if<Task::Repair>(&m.task.value);
    const auto* wheel = repair ? std::get_if<Part::Wheel>(&repair->part.value) : nullptr;
    // The index check drops a repair that names a wheel the unit has no state for.
    if (able(m) && wheel && wheel->index < workers.size()) ++workers[wheel->index];
  }
  return workers;
}

}  // namespace

std::vector<double> Unit::wheel_loads() const { return running::wheel_loads_kg(vehicle, body(), wheels); }

// The compressor runs on what the engines give, so the engines' output is
// its power.
std::optional<WheelStatus> Unit::wheel_status(std::size_t i) const {
  // The wheel must exist both in the design and in the unit's present state.
  if (i >= vehicle.wheels.size() || i >= wheels.size()) return std::nullopt;
  const std::vector<double> loads = wheel_loads();
  const std::vector<std::uint32_t> workers = wheel_workers(*this);
  return running::wheel_status(vehicle, wheels, i, {loads, power_generated(), workers});
}

std::vector<WheelStatus> Unit::wheel_statuses() const {
  // Loads and workers cover all wheels at once, so they are worked out once here instead of again
  // for each wheel through `wheel_status`.
  const std::vector<double> loads = wheel_loads();
  const std::vector<std::uint32_t> workers = wheel_workers(*this);
  return running::wheel_statuses(vehicle, wheels, {loads, power_generated(), workers});
}

}  // namespace sim
