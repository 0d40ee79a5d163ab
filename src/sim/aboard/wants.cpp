// The work a unit wants done in one step, ranked by the player's job order,
// with the tests the wants rest on: whether a gun needs a loader and how
// urgently, how many rounds it wants at a time, which hole is mended first,
// and the player's words for a hole.

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "sim/aboard/helpers.hpp"
#include "sim/crew/layout.hpp"
#include "sim/aboard/steps.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"

namespace sim {

namespace {

using crew::scrap_work;

// An index past the gun list counts as lost, so callers can pass one unchecked.
bool gun_lost(const Unit& u, std::size_t g) { return g >= u.guns.size() || u.guns[g].broken; }

// The vehicle has engines and none can run.
bool no_engine_running(const Unit& u) {
  // A vehicle without engines leaves here, because all_of over an empty list is true and would
  // demote its gun and reload seats.
  if (u.vehicle.engines.empty()) return false;
  if (std::all_of(u.engines.begin(), u.engines.end(), [](const Component& e) { return e.broken; })) return true;
  // Dry tanks count only while fuel is limited. The negated test also takes a NaN amount as no
  // fuel.
  return u.stores.fuel_limited && !(u.fuel_held() > 0.0);
}

// A knocked-out unit's controls count for nothing, whatever they still hold.
bool has_input(const Unit& u, bool knocked) {
  return !knocked && (u.controls.aim || u.controls.fire || u.controls.fire_secondary);
}

// Only units with a Hunter or Player brain have automatic mounts, and auto_ is tested before it is
// read because it may be unset.
bool automatic_mount(const Unit& u, std::size_t m, bool knocked) {
  return !knocked && (u.brain.is<Brain::Hunter>() || u.brain.is<Brain::Player>()) && u.auto_ && u.auto_->automatic(m);
}

// Rounds in the hands of a dead member do not count as on their way.
bool carries_for(const Unit& u, std::size_t g) {
  for (const CrewMember& m : u.crew_members)
    if (m.health > 0.0 && m.carrying && m.carrying->gun == g) return true;
  return false;
}

bool mount_has_main(const Vehicle& v, const CompiledMount& m) {
  for (std::size_t g : m.guns)
    if (g < v.guns.size() && v.guns[g].main) return true;
  return false;
}

// The chain of gun g ends with the crew taking rounds at a rail stop.
bool hands_at_stop(const Unit& u, std::size_t g) {
  // The order of these tests matters: the chain slot may be missing or unset, and back() on an
  // empty list of links is undefined.
  if (g >= u.automation.chains.size() || !u.automation.chains[g] || u.automation.chains[g]->links.empty()) return false;
  const auto* hands = std::get_if<Link::Hands>(&u.automation.chains[g]->links.back().value);
  return hands && std::holds_alternative<Spot::Stop>(hands->from.value);
}

// A job the player's order lacks ranks at the size of the list, behind each listed job. A job
// listed twice ranks by its first place.
std::size_t rank_of(const CrewPriorities& p, priorities::Job job) {
  for (std::size_t i = 0; i < p.jobs.size(); ++i)
    if (p.jobs[i] == job) return i;
  return p.jobs.size();
}

}  // namespace

namespace crew {

// The seat field is read only for Kind::Seat, so the other kinds can leave it at its default. A
// seat that is neither Drive nor Gun counts as Reload.
priorities::Job Want::job() const {
  using priorities::Job;
  switch (kind) {
    case Kind::FightFire: return Job::FightFire;
    case Kind::Seat: return seat.kind == Seat::Drive ? Job::Drive : seat.kind == Seat::Gun ? Job::Gun : Job::Reload;
    case Kind::Repair: return Job::Repair;
    case Kind::Heal: return Job::Heal;
    case Kind::Mend: return Job::Mend;
  }
  return Job::Mend;
}

// The hull is the one part that gives no thing; mend_target then names the wound itself. The last
// branch takes whatever alternative is left as a scrap bin, so a new kind of part with an index
// would compile and become a ScrapBin unless it gets its own branch above.
std::optional<Thing> thing_of(const Part& part) {
  return std::visit(
      [](const auto& p) -> std::optional<Thing> {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, Part::Hull>) return std::nullopt;
        else if constexpr (std::is_same_v<P, Part::MountArmour>) return Thing{Thing::Mount{p.index}};
        else if constexpr (std::is_same_v<P, Part::Gun>) return Thing{Thing::Breech{p.index}};
        else if constexpr (std::is_same_v<P, Part::Engine>) return Thing{Thing::Engine{p.index}};
        else if constexpr (std::is_same_v<P, Part::Track>) return Thing{Thing::Track{p.index}};
        else if constexpr (std::is_same_v<P, Part::Tank>) return Thing{Thing::Tank{p.index}};
        else if constexpr (std::is_same_v<P, Part::Rack>) return Thing{Thing::Rack{p.index}};
        else if constexpr (std::is_same_v<P, Part::Arm>) return Thing{Thing::Arm{p.index}};
        else if constexpr (std::is_same_v<P, Part::Rail>) return Thing{Thing::Rail{p.index}};
        else if constexpr (std::is_same_v<P, Part::Wheel>) return Thing{Thing::Wheel{p.index}};
        else if constexpr (std::is_same_v<P, Part::Door>) return Thing{Thing::Door{p.index}};
        else if constexpr (std::is_same_v<P, Part::MedBay>) return Thing{Thing::MedBay{p.index}};
        else return Thing{Thing::ScrapBin{p.index}};
      },
      part.value);
}

std::string hole_name(const Vehicle& v, std::size_t part) {
  // An index past the parts gets the same plain words as the hull, so v.parts[part] below is read
  // in range.
  if (part >= v.parts.size() || std::holds_alternative<Part::Hull>(v.parts[part].value)) return "a hole in the armour";
  // A fitting index past its list gives "?" instead of reading out of range.
  const auto name = [](const auto& list, std::size_t i) -> std::string { return i < list.size() ? list[i].name : "?"; };
  const std::string what = std::visit(
      [&](const auto& p) -> std::string {
        using P = std::decay_t<decltype(p)>;
        const std::size_t i = crew::index_of(p);
        if constexpr (std::is_same_v<P, Part::MountArmour>) return fmt::format("the armour of '{}'", name(v.mounts, i));
        else if constexpr (std::is_same_v<P, Part::Gun>) return fmt::format("the {}", v.gun_name(i));
        else if constexpr (std::is_same_v<P, Part::Engine>) return fmt::format("engine '{}'", name(v.engines, i));
        else if constexpr (std::is_same_v<P, Part::Track>) return fmt::format("track {}", std::uint64_t{i} + 1);
        else if constexpr (std::is_same_v<P, Part::Tank>) return fmt::format("fuel tank '{}'", name(v.tanks, i));
        else if constexpr (std::is_same_v<P, Part::Rack>)
          return fmt::format("rack '{}'", i < v.racks.size() ? v.racks[i].rack.name : "?");
        else if constexpr (std::is_same_v<P, Part::Arm>) return fmt::format("arm '{}'", name(v.arms, i));
        else if constexpr (std::is_same_v<P, Part::Rail>)
          return fmt::format("rail '{}'", i < v.rails.size() ? v.rails[i].rail.name : "?");
        else if constexpr (std::is_same_v<P, Part::Wheel>)
          return fmt::format("the {}", v.wheel_name(i));
        else if constexpr (std::is_same_v<P, Part::Door>)
          return fmt::format("door '{}'", name(v.doors, i));
        else if constexpr (std::is_same_v<P, Part::MedBay>) return fmt::format("med bay '{}'", name(v.medbays, i));
        else if constexpr (std::is_same_v<P, Part::ScrapBin>) return fmt::format("scrap bin '{}'", name(v.scrap_bins, i));
        else return "?";
      },
      v.parts[part].value);
  return "a hole in " + what;
}

}  // namespace crew

std::vector<crew::Wanted> Unit::wants(std::span<const std::size_t> excluded) const {
  std::vector<crew::Wanted> out;
  crew::wants_into(*this, excluded, out);
  return out;
}

// Works in two stages: wants are added in a fixed order, then sorted by demotion and job rank. The
// order of adding settles ties, so moving an add call changes which of two equally ranked wants
// comes first. What the caller's vector held before is dropped.
void crew::wants_into(const Unit& u, std::span<const std::size_t> excluded, std::vector<Wanted>& out) {
  using crew::Seat;
  using crew::Want;
  const Vehicle& vehicle = u.vehicle;
  const auto& crew_priorities = u.crew_priorities;
  const auto& gun_idle = u.gun_idle;
  out.clear();
  out.reserve(4 + 2 * (vehicle.mounts.size() + vehicle.guns.size()));
  const auto add = [&](Want want, bool demoted) { out.push_back({want, demoted}); };
  const bool knocked = u.is_knocked_out();
  const bool input = has_input(u, knocked);
  const bool no_engine = no_engine_running(u);

  if (!u.stores.fires.empty()) add(Want{Want::Kind::FightFire, {}}, false);
  if ((!vehicle.wheels.empty() || !vehicle.tracks.empty()) && !knocked)
    add(Want{Want::Kind::Seat, Seat{Seat::Drive, 0}}, u.drive_demotion().has_value());
  // The first sweep takes mounts with a main gun, the second the rest. All gun seats share one job
  // rank, so this order survives the sort: if only mount 1 has a main gun, its seat comes before
  // that of mount 0, unless it is demoted and the other is not.
  for (int sweep = 0; sweep < 2; ++sweep)
    for (std::size_t m = 0; m < vehicle.mounts.size(); ++m) {
      const CompiledMount& mount = vehicle.mounts[m];
      if (mount.guns.empty() || mount_has_main(vehicle, mount) != (sweep == 0)) continue;
      // A mount that nobody controls gets no want at all, whereas the reasons below only demote
      // its seat.
      if (!input && !automatic_mount(u, m, knocked)) continue;
      // The guns are known not to be empty here, so all_lost cannot come out true for want of
      // guns.
      const bool all_lost =
          std::all_of(mount.guns.begin(), mount.guns.end(), [&](std::size_t g) { return gun_lost(u, g); });
      const bool away = m < gun_idle.size() && gun_idle[m].away.has_value();
      // This flag hides the vector of the same name inside the loop. The add lambda captured the
      // vector before, so it still appends to the list.
      const bool out = std::find(excluded.begin(), excluded.end(), m) != excluded.end();
      add(Want{Want::Kind::Seat, Seat{Seat::Gun, m}}, all_lost || no_engine || away || out);
    }
  for (int sweep = 0; sweep < 2; ++sweep)
    for (std::size_t g = 0; g < vehicle.guns.size(); ++g) {
      if (vehicle.guns[g].main != (sweep == 0) || !u.load_needed(g)) continue;
      add(Want{Want::Kind::Seat, Seat{Seat::Reload, g}}, no_engine);
    }
  if (u.crew != 0 && scrap_work(u)) {
    add(Want{Want::Kind::Repair, {}}, false);
    add(Want{Want::Kind::Mend, {}}, false);
  }
  if (!vehicle.medbays.empty()) add(Want{Want::Kind::Heal, {}}, false);

  // The wants not demoted first, each part by the rank of its job, equals
  // in the order they were added: a stable insertion sort, as the lists
  // are short.
  // The rank of each job: where it first stands in the player's order.
  std::array<std::size_t, 7> rank;
  rank.fill(crew_priorities.jobs.size());
  // Walking backwards lets the earliest place of a repeated job win. For the order Gun, Drive,
  // Gun, the rank of Gun is set to 2 and then overwritten with 0.
  for (std::size_t i = crew_priorities.jobs.size(); i-- > 0;)
    if (const auto j = static_cast<std::size_t>(crew_priorities.jobs[i]); j < rank.size()) rank[j] = i;
  const auto rank_of_job = [&](priorities::Job job) {
    const auto j = static_cast<std::size_t>(job);
    // A job value beyond the table is looked up in the list itself, which follows the same rule of
    // first place or list size.
    return j < rank.size() ? rank[j] : rank_of(crew_priorities, job);
  };
  // Equal wants must give false both ways, as the sort moves a want only past those it strictly
  // precedes.
  const auto before = [&](const crew::Wanted& a, const crew::Wanted& b) {
    if (a.demoted != b.demoted) return !a.demoted;
    return rank_of_job(a.want.job()) < rank_of_job(b.want.job());
  };
  for (std::size_t i = 1; i < out.size(); ++i) {
    // A copy is needed because the first shift overwrites out[i]. With A of rank 2, B demoted of
    // rank 0 and C of rank 1, B stays behind A, then C passes both, giving C, A, B.
    const crew::Wanted w = out[i];
    std::size_t j = i;
    for (; j > 0 && before(w, out[j - 1]); --j) out[j] = out[j - 1];
    out[j] = w;
  }
}

// Keeps the order of the wants given and drops the demoted mark, so demoted seats are in the list
// too.
std::vector<crew::Seat> Unit::demanded_seats(std::vector<crew::Wanted> wants) {
  std::vector<crew::Seat> out;
  for (const crew::Wanted& w : wants)
    if (w.want.kind == crew::Want::Kind::Seat) out.push_back(w.want.seat);
  return out;
}

// The tests run in order and the first that settles the matter returns. With limited ammunition, a
// ready-rack gun is decided wholly within its own block and never gets to the staging tests
// further down.
bool Unit::load_needed(std::size_t g) const {
  if (g >= vehicle.guns.size()) return false;
  const bool lost = gun_lost(*this, g);
  if (stores.ammo_limited) {
    if (crew::ready_rack_gun(*this, g)) {
      // Asked before the gun's loss, so a round already in hand keeps the seat wanted even when
      // the gun is broken.
      if (carries_for(*this, g)) return true;
      if (lost) return false;
      const auto [stock, capacity] = ready_stock(g);
      // Refilling starts at half stock or below: with a capacity of 10, a stock of 6 gives 12 and
      // needs nothing, while 5 gives 10 and goes on to the slot and source tests.
      if (std::uint64_t{stock} * 2 > capacity) return false;
      if (!ready_slot(g)) return false;
      return refill_source(g).has_value();
    }
    // This too comes before the test for loss, so a back job keeps the seat wanted for a broken,
    // arm-fed or autoloaded gun.
    if (back_job(g)) return true;
  }
  if (lost || arm_fed(g) || crew::autoloaded(vehicle, g)) return false;
  // A gun without a service record yet is taken as a fresh one (made once:
  // its lists and breech cost a construction on every call).
  static const GunService fresh;
  const GunService& s = g < gun_service.size() ? gun_service[g] : fresh;
  if (s.unload > 0.0) return true;
  // Both times must be running: reload time left without ram time does not count as reloading.
  const bool reloading = g < reload.size() && reload[g] > 0.0 && s.ram > 0.0;
  // With unlimited ammunition no rounds need bringing, so only a reload under way calls for a
  // loader.
  if (!stores.ammo_limited) return reloading;
  const bool carried = carries_for(*this, g);
  // A primed gun with nothing staged or carried waits without a loader until the player gives
  // input.
  if (std::holds_alternative<Breech::Primed>(s.breech.value) && s.staged == 0 && !carried &&
      !has_input(*this, is_knocked_out()))
    return false;
  // Each test below is asked only when the answer still rests on it.
  if (carried) return true;
  // Rounds already staged can finish the reload, so no source is needed; with none staged, the
  // answer rests on the source test below.
  if (reloading && s.staged != 0) return true;
  const bool available = hands_at_stop(*this, g) || any_round_source(g);
  if (!available) return false;
  if (reloading) return true;
  // Nothing staged is short of any trip, which is one round at least.
  if (s.staged == 0) return true;
  const std::uint32_t want = wanted_by(g);
  // Normally a gun is short at half a trip or less: of 5 wanted, 2 staged is short and 3 is not.
  // For a load time of 0.5 or more, anything under the full trip is short, so 4 of 5 still calls
  // for a loader.
  bool short_of = std::uint64_t{s.staged} * 2 <= want;
  if (crew::nominal_load_time(vehicle, g) >= 0.5) short_of = s.staged < want;
  if (short_of) return true;
  return std::holds_alternative<Breech::Empty>(s.breech.value) && s.staged == 0;
}

// A ready-rack gun is judged by its round sources alone. For the others, a missing service record
// means not urgent, whereas load_needed takes it as a fresh one.
bool Unit::load_urgent(std::size_t g) const {
  if (crew::ready_rack_gun(*this, g)) return !any_round_source(g);
  if (g >= gun_service.size()) return false;
  const GunService& s = gun_service[g];
  if (g < reload.size() && reload[g] > 0.0 && s.ram > 0.0) return true;
  return std::holds_alternative<Breech::Empty>(s.breech.value);
}

std::uint32_t Unit::wanted_by(std::size_t g) const {
  // Without a gun or shell to size the trip by, one round is wanted. A single staged round then
  // satisfies both shortage tests in load_needed.
  if (g >= vehicle.guns.size() || g >= shells.size() || !shells[g]) return 1;
  return crew::trip_size(vehicle.guns, g, shells[g]->round.stowed.mass, shells[g]->mass);
}

// Gives the part to mend and the thing to mend it at. A hole already being worked on comes before
// any new choice, so the target does not change from step to step while that hole stays open.
std::optional<std::pair<std::size_t, Thing>> Unit::mend_target(const CrewLayout&, std::span<const std::size_t> members,
                                                               std::span<const std::optional<std::uint32_t>>) const {
  // Parts and wounds may differ in length, so the index is checked against both.
  const auto wounded = [&](std::size_t k) { return k < vehicle.parts.size() && k < wounds.size() && !wounds[k].empty(); };
  // Most steps find no hole at all: then neither the work under way nor the
  // parts' order has one to give.
  const std::size_t parts = std::min(vehicle.parts.size(), wounds.size());
  if (std::none_of(wounds.begin(), wounds.begin() + static_cast<std::ptrdiff_t>(parts),
                   [](const std::vector<Wound>& w) { return !w.empty(); }))
    return std::nullopt;
  // The work under way goes on while its hole is open.
  for (std::size_t i : members) {
    if (i >= crew_members.size()) continue;
    const auto* mend = std::get_if<Task::Mend>(&crew_members[i].task.value);
    if (!mend || !wounded(mend->target)) continue;
    const auto* spot = std::get_if<Thing::Wound>(&mend->thing.value);
    // A task aimed at a Wound goes on only while a wound with the same a and b is still there. A
    // task aimed at a fitting goes on while the part has any wound. The first member in the given
    // order whose task passes decides.
    for (const Wound& w : wounds[mend->target])
      if (!spot || (spot->a == w.a && spot->b == w.b)) return std::pair{static_cast<std::size_t>(mend->target), mend->thing};
  }
  // Fittings first, then the hull and the turrets' armour.
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t k = 0; k < vehicle.parts.size(); ++k) {
      const Part& part = vehicle.parts[k];
      const bool armour = std::holds_alternative<Part::Hull>(part.value) || std::holds_alternative<Part::MountArmour>(part.value);
      // Pass 0 skips armour and pass 1 takes nothing else; within a pass the lowest part index
      // wins.
      if (armour != (pass == 1) || !wounded(k)) continue;
      const std::size_t litres = k < wound_litres.size() ? wound_litres[k].size() : 0;
      // A wounded part without an entry in wound_litres is not chosen anew, though work already
      // under way on it was let through above.
      if (litres == 0) continue;
      const Wound& w = wounds[k].front();
      if (const auto thing = crew::thing_of(part)) return std::pair{k, *thing};
      // Only the hull gets here, as thing_of gives turret armour its mount. The first wound then
      // stands for the place to work at.
      return std::pair{k, Thing{Thing::Wound{w.a, w.b}}};
    }
  return std::nullopt;
}

}  // namespace sim
