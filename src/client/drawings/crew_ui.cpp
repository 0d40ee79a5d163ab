/*
 * Puts the state of a unit's crew into words and draws them as the roster panel. roster() makes
 * one line per member: doing_of() words his state and task, reason_of() and covering_for() add why
 * he is away or whose job he does, and a Counts gathered once supplies the vehicle-wide numbers.
 * member_lines() lays those lines out for a width, and both roster_extent(), which sizes a panel,
 * and draw_roster(), which fills one, go through it, so that size and drawing agree. The unit is
 * only read, and nothing is kept between calls.
 */
#include "client/drawings/crew_ui.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <variant>

#include <fmt/format.h>

#include "client/ui/hud_plate.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/core/format.hpp"
#include "sim/core/minmax.hpp"
#include "sim/crew/layout.hpp"
#include "sim/crew/wants.hpp"
#include "sim/design/mount.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/unit/unit.hpp"

namespace client::crew_ui {

using painter::Rgba;
using sim::CrewMember;
using sim::CrewRole;
using sim::MemberState;
using sim::Task;
using sim::Unit;
using sim::Vehicle;

painter::Rgba tone_colour(RosterTone tone) {
  switch (tone) {
    case RosterTone::Quiet: return Rgba::opaque(150, 156, 166);
    case RosterTone::Busy: return Rgba::opaque(170, 210, 240);
    case RosterTone::Warning: return Rgba::opaque(255, 200, 80);
    case RosterTone::Dead: return Rgba::opaque(255, 100, 90);
  }
  // A value outside the cases is shown as Quiet.
  return Rgba::opaque(150, 156, 166);
}

// The branch is chosen by the type held in the role. The last one takes each role not named before
// it, Spare among them, so a role added later turns grey here without an error.
painter::Rgba role_colour(const CrewRole& role) {
  return std::visit(
      [](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, CrewRole::Driver>) return Rgba::opaque(110, 175, 255);
        else if constexpr (std::is_same_v<R, CrewRole::Gunner>) return Rgba::opaque(110, 225, 135);
        else if constexpr (std::is_same_v<R, CrewRole::Loader>) return Rgba::opaque(255, 185, 70);
        else if constexpr (std::is_same_v<R, CrewRole::Commander>) return Rgba::opaque(215, 140, 255);
        else return Rgba::opaque(185, 190, 200);
      },
      role.value);
}

// ---- Word functions -------------------------------------------------------

namespace {

template <class List>
std::string_view name_in(const List& list, std::size_t i) {
  // The view points into the list's own string, so it must not outlive the list.
  return i < list.size() ? std::string_view(list[i].name) : std::string_view("?");
}

// "{kind} '{name}'", or "{kind} {n}" numbered from 1 for a part the design
// left unnamed: never "the :" with nothing where its name should be.
template <class List>
std::string named(std::string_view kind, const List& list, std::size_t i) {
  // For the kind "door" and index 2, a door named Aft gives "door 'Aft'"; an unnamed one, or an
  // index past the end, gives "door 3".
  if (i < list.size() && !list[i].name.empty()) return fmt::format("{} '{}'", kind, list[i].name);
  return fmt::format("{} {}", kind, std::uint64_t{i} + 1);
}

// "'{}'" with the mount's name, or "mount {}" numbered from 1.
std::string mount_words(const Vehicle& v, std::uint64_t m) {
  if (m < v.mounts.size() && !v.mounts[m].name.empty()) return fmt::format("'{}'", v.mounts[m].name);
  return fmt::format("mount {}", m + 1);
}

// Where a fire burns, as the fire fighter's line names it.
std::string store_words(const Vehicle& v, const sim::Store& store) {
  if (const auto* r = std::get_if<sim::Store::Rack>(&store.value))
    return r->index < v.racks.size() ? fmt::format("rack '{}'", v.racks[r->index].rack.name) : "a rack";
  // Whatever is not a rack is taken for a tank. std::get throws on another alternative, so a new
  // kind of store needs its own branch above this line.
  const auto& t = std::get<sim::Store::Tank>(store.value);
  return fmt::format("fuel tank '{}'", name_in(v.tanks, t.index));
}

}  // namespace

std::string part_words(const Vehicle& v, const sim::Part& part) {
  using sim::Part;
  return std::visit(
      [&](const auto& p) -> std::string {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, Part::Hull>) {
          return "the hull";
        } else {
          // From here on each kind of part is an index into one of the vehicle's lists. The final
          // else words whatever is left as a scrap bin, so a new indexed kind of part would
          // compile and be misnamed unless it gets a branch of its own.
          const std::size_t n = p.index;
          if constexpr (std::is_same_v<P, Part::MountArmour>) return fmt::format("the armour of {}", mount_words(v, n));
          else if constexpr (std::is_same_v<P, Part::Gun>) {
            // A gun takes its name by way of its mount, so the gun's index, the mount's index and
            // the mount's name are each checked before gun_name() is asked. Where one fails, gun 0
            // reads "gun 1".
            const bool mount_named = n < v.guns.size() && v.guns[n].mount < v.mounts.size() &&
                                     !v.mounts[v.guns[n].mount].name.empty();
            return mount_named ? fmt::format("the {}", v.gun_name(n)) : fmt::format("gun {}", std::uint64_t{n} + 1);
          } else if constexpr (std::is_same_v<P, Part::Engine>) {
            // The article goes only before a named engine: "the engine 'Main'", but "engine 2".
            return n < v.engines.size() && !v.engines[n].name.empty() ? "the " + named("engine", v.engines, n)
                                                                      : named("engine", v.engines, n);
          } else if constexpr (std::is_same_v<P, Part::Track>) return fmt::format("track {}", std::uint64_t{n} + 1);
          else if constexpr (std::is_same_v<P, Part::Tank>) return named("fuel tank", v.tanks, n);
          else if constexpr (std::is_same_v<P, Part::Rack>)
            return n < v.racks.size() && !v.racks[n].rack.name.empty() ? fmt::format("rack '{}'", v.racks[n].rack.name)
                                                                       : fmt::format("rack {}", std::uint64_t{n} + 1);
          else if constexpr (std::is_same_v<P, Part::Arm>) return named("loader arm", v.arms, n);
          else if constexpr (std::is_same_v<P, Part::Rail>)
            return n < v.rails.size() && !v.rails[n].rail.name.empty() ? fmt::format("rail '{}'", v.rails[n].rail.name)
                                                                       : fmt::format("rail {}", std::uint64_t{n} + 1);
          else if constexpr (std::is_same_v<P, Part::Wheel>)
            // As the wheel plate and its alarms name it: "the front left
            // wheel" by its place, else "wheel 3".
            return n < v.wheel_labels.size() && !v.wheel_labels[n].empty() ? "the " + v.wheel_labels[n]
                                                                           : fmt::format("wheel {}", std::uint64_t{n} + 1);
          else if constexpr (std::is_same_v<P, Part::Door>) return named("door", v.doors, n);
          else if constexpr (std::is_same_v<P, Part::MedBay>) return named("med bay", v.medbays, n);
          else return named("scrap bin", v.scrap_bins, n);
        }
      },
      part.value);
}

// Callers set this after "from" or "out of", which is why the fallback is a phrase with its own
// article and not a number.
std::string rack_name(std::span<const sim::CompiledRack> racks, std::size_t index) {
  return index < racks.size() ? fmt::format("'{}'", racks[index].rack.name) : "a rack";
}

std::string a_round(std::string_view name) {
  // Only the first byte is looked at: a name beginning with a letter that is
  // not ASCII takes "a". "U" takes "a" too ("a U-round"), but "u" "an".
  constexpr std::string_view vowels = "AEIOaeiou";
  const bool an = !name.empty() && vowels.find(name.front()) != std::string_view::npos;
  return fmt::format("{} {}", an ? "an" : "a", name);
}

std::string gun_round_words(const Unit& unit, std::size_t gun) {
  // The gun's entry may be unset as well as missing; both read "a round".
  if (gun < unit.shells.size() && unit.shells[gun]) return a_round(unit.shells[gun]->name);
  return "a round";
}

// Names what struck at a point. Of the segments that pass closer than 0.25 to it, the one with the
// most kinetic energy wins, a jet beats the rest whatever its energy, and with none near enough
// the answer is "blast".
std::string_view cause_at(std::span<const sim::TraceSegment> segments, sim::Vec2 point) {
  const sim::TraceSegment* best = nullptr;
  double best_score = 0.0;
  for (const sim::TraceSegment& s : segments) {
    if (s.medium.value != 0) continue;
    const sim::Vec2 ab = s.b - s.a;
    const double len2 = sim::geom::length_sq(ab);
    sim::Vec2 nearest = s.a;
    // The nearest point of the segment a to b: the projection of the point, as a share of the
    // length, held to 0..1. With a = (0, 0), b = (4, 0) and the point (5, 1) the share is 20 / 16,
    // cut to 1, so the nearest is b. A segment of almost no length keeps its start, which avoids a
    // division by zero.
    if (!(len2 < 1e-18)) nearest = s.a + ab * std::clamp(sim::geom::dot(point - s.a, ab) / len2, 0.0, 1.0);
    // Written as a negation so that a distance that is not a number drops the segment too.
    if (!(sim::geom::length(point - nearest) < 0.25)) continue;
    const double v = std::max(s.speed0, s.speed1);
    // Half the mass times the square of the faster end's speed: mass 2 with speeds 10 and 8 scores
    // 100, and mass 0.5 at speed 18 scores 81 and loses.
    const double score =
        s.kind == sim::ProjectileKind::Jet ? std::numeric_limits<double>::infinity() : 0.5 * s.mass * v * v;
    // The comparison is strict, so among equals, two jets for instance, the first in the list
    // stays.
    if (!best || score > best_score) {
      best = &s;
      best_score = score;
    }
  }
  if (!best) return "blast";
  switch (best->kind) {
    case sim::ProjectileKind::Shell: return "the shell";
    case sim::ProjectileKind::Fragment: return "a fragment";
    case sim::ProjectileKind::Spall: return "spall";
    case sim::ProjectileKind::Jet: return "the jet";
    case sim::ProjectileKind::Submunition: return "a sub-munition";
  }
  return "blast";
}

// ---- The roster -------------------------------------------------------------

namespace {

// What every line of one unit needs to know about its vehicle.
struct Counts {
  std::size_t mounts_with_guns = 0;
  std::size_t guns_needing_loader = 0;
  std::size_t fires = 0;
  bool knocked_out = false;
};

// Gathered once per roster, so that the words for one member can depend on the whole vehicle:
// mounts and guns are named only where there are several to tell apart.
Counts counts_of(const Unit& u) {
  Counts c;
  for (const sim::CompiledMount& m : u.vehicle.mounts)
    if (!m.guns.empty()) ++c.mounts_with_guns;
  for (const sim::CompiledGun& g : u.vehicle.guns) {
    // An autoloader needs no loader and is not counted.
    if (std::holds_alternative<sim::Feed::Autoloader>(g.gun.feed.value)) continue;
    const double cal = g.gun.caliber;
    // Another gun counts only when its loading_time() reaches 0.5. The second argument grows with
    // the cube of the calibre: a calibre of 0.1 gives 16000 * 0.001 = 16.
    if (sim::mount::loading_time(cal, 16000.0 * cal * cal * cal) >= 0.5) ++c.guns_needing_loader;
  }
  c.fires = u.stores.fires.size();
  c.knocked_out = u.is_knocked_out();
  return c;
}

std::string label_of(const Unit& u, const Counts& c, const CrewRole& role) {
  const Vehicle& v = u.vehicle;
  return std::visit(
      [&](const auto& r) -> std::string {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, CrewRole::Driver>) {
          return "Driver";
        } else if constexpr (std::is_same_v<R, CrewRole::Commander>) {
          return "Commander";
        } else if constexpr (std::is_same_v<R, CrewRole::Spare>) {
          return "Spare";
        } else if constexpr (std::is_same_v<R, CrewRole::Gunner>) {
          // With one armed mount, or none, the bare word is enough; from two on, the mount is
          // named.
          return c.mounts_with_guns <= 1 ? "Gunner" : fmt::format("Gunner {}", mount_words(v, r.mount));
        } else {
          // The role holds a position within its mount's gun list, while gun_name() takes an index
          // over the whole vehicle. The mount's list translates: on a mount whose guns are {2, 3},
          // position 1 is gun 3.
          if (c.guns_needing_loader > 1 && r.mount < v.mounts.size() && r.gun < v.mounts[r.mount].guns.size())
            return fmt::format("Loader, {}", v.gun_name(v.mounts[r.mount].guns[r.gun]));
          return "Loader";
        }
      },
      role.value);
}

// The rack the member walks to, when his goal is one.
std::optional<std::size_t> rack_goal(const CrewMember& m) {
  // Three layers must match: a goal is set, it is of the kind Near, and the thing it is near is a
  // rack. Anything else gives none, and callers then choose words without a rack.
  if (!m.goal) return std::nullopt;
  const auto* near = std::get_if<sim::crew::Goal::Near>(&m.goal->value);
  if (!near) return std::nullopt;
  const auto* rack = std::get_if<sim::Thing::Rack>(&near->thing.value);
  if (!rack) return std::nullopt;
  return static_cast<std::size_t>(rack->index);
}

// The tone is the one the activity alone deserves; roster() may still raise Quiet to Warning for a
// wounded member.
struct Doing {
  std::string text;
  RosterTone tone = RosterTone::Quiet;
};

// Words for a member under way, chosen by the task he walks for. The last branch takes each task
// not named before it as the fetching of a casualty.
Doing walking(const Unit& u, const Counts& c, const CrewMember& m) {
  const Vehicle& v = u.vehicle;
  return std::visit(
      [&](const auto& t) -> Doing {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, Task::Idle>) {
          return {"going back to his station", RosterTone::Quiet};
        } else if constexpr (std::is_same_v<T, Task::FightFire>) {
          return {"walking to the fire", RosterTone::Warning};
        } else if constexpr (std::is_same_v<T, Task::Drive>) {
          return {"going to the controls", RosterTone::Busy};
        } else if constexpr (std::is_same_v<T, Task::Lay>) {
          if (c.mounts_with_guns > 1) return {fmt::format("going to the gun of {}", mount_words(v, t.mount)), RosterTone::Busy};
          return {"going to the gun", RosterTone::Busy};
        } else if constexpr (std::is_same_v<T, Task::Load>) {
          // Loading has two legs: with a rack as his goal he is on his way to fetch, otherwise he
          // is heading for the gun. The round named is the one set for the gun, whereas carrying()
          // names what he really holds.
          if (const auto rack = rack_goal(m))
            return {fmt::format("fetching {} from {}", gun_round_words(u, t.gun), rack_name(v.racks, *rack)),
                    RosterTone::Busy};
          return {"going to the breech", RosterTone::Busy};
        } else if constexpr (std::is_same_v<T, Task::Repair>) {
          return {fmt::format("walking to {}", part_words(v, t.part)), RosterTone::Busy};
        } else if constexpr (std::is_same_v<T, Task::Mend>) {
          return {fmt::format("walking to {}", sim::crew::hole_name(v, t.target)), RosterTone::Busy};
        } else if constexpr (std::is_same_v<T, Task::Treat>) {
          return {"going to the med bay to be treated", RosterTone::Warning};
        } else if constexpr (std::is_same_v<T, Task::Attend>) {
          return {"going to the med bay to attend", RosterTone::Busy};
        } else {
          return {"going to fetch a casualty", RosterTone::Busy};
        }
      },
      m.task.value);
}

std::string carrying(const Unit& u, const Counts& c, const CrewMember& m) {
  const Vehicle& v = u.vehicle;
  std::string_view name = "rounds";
  std::uint32_t count = 1;
  if (m.carrying) {
    count = m.carrying->count;
    const std::uint64_t r = m.carrying->rack, e = m.carrying->entry;
    // The load is known by its rack and its entry in that rack's rounds, so both indices are
    // checked before the name is read. Three rounds named AP read "bringing 3 x AP", a single one
    // "bringing an AP".
    if (r < v.racks.size() && e < v.racks[r].rounds.size()) name = v.racks[r].rounds[e].first.name;
  }
  std::string text = count <= 1 ? fmt::format("bringing {}", a_round(name)) : fmt::format("bringing {} x {}", count, name);
  // The gun is added only where more than one needs a loader. The task's gun is already an index
  // over the whole vehicle and needs no translation.
  if (const auto* load = std::get_if<Task::Load>(&m.task.value); load && c.guns_needing_loader > 1)
    text = fmt::format("{}{}", text, fmt::format(" to the {}", v.gun_name(load->gun)));
  return text;
}

Doing loading(const Unit& u, const CrewMember& m) {
  const auto* load = std::get_if<Task::Load>(&m.task.value);
  // Without a load task, or with a gun that has no service entry, there is nothing to look up.
  if (!load || load->gun >= u.gun_service.size()) return {"at the breech", RosterTone::Quiet};
  const sim::GunService& service = u.gun_service[load->gun];
  const double t = load->gun < u.reload.size() ? u.reload[load->gun] : 0.0;
  const double r = service.ram;
  // A reload value above zero and within the ram time reads as ramming: with ram = 2, a value of
  // 1.5 does, while 5 and 0 do not. The 1e-9 keeps a value that equals the ram time but for
  // rounding on the ramming side.
  if (t > 0.0 && r > 0.0 && t <= r + 1e-9) return {"ramming a round home", RosterTone::Busy};
  if (service.staged != 0) return {"at the breech, a round ready", RosterTone::Quiet};
  return {"at the breech", RosterTone::Quiet};
}

// Tells how a fallen member fares. A living carrier is looked for first, then the bay that has him
// as its patient; where neither is found he is plainly "dead".
std::string dead_text(const Unit& u, std::size_t i) {
  const CrewMember& m = u.crew_members[i];
  if (m.health > 0.0) return "dead";
  for (const CrewMember& o : u.crew_members)
    if (o.health > 0.0 && o.casualty == i) return "dead, being carried to the med bay";
  for (std::size_t b = 0; b < u.medbays.size(); ++b) {
    if (u.medbays[b].patient != i) continue;
    // Being named as the bay's patient is not enough: the percentage appears only once he is
    // within this reach of the bay.
    if (!(u.reach_of(m, sim::Thing{sim::Thing::MedBay{b}}) <= 0.600001)) return "dead";
    // A casualty's progress is his recovery, not his health, which is zero here: 0.42 reads "42
    // %".
    const std::string p = sim::fixed(m.recovery * 100.0, 0);
    // The broken bay is tested before the treatment, so its destruction is what the player reads
    // even if treatment() still gave a result.
    if (u.medbays[b].part.broken) return fmt::format("casualty in the med bay, {} % (the bay is destroyed)", p);
    if (u.treatment(b)) return fmt::format("casualty in the med bay, {} %", p);
    return fmt::format("casualty in the med bay, {} % (nobody attending)", p);
  }
  return "dead";
}

std::string being_treated(const Unit& u, std::size_t i) {
  const std::string p = sim::fixed(u.crew_members[i].health * 100.0, 0);
  for (std::size_t b = 0; b < u.medbays.size(); ++b) {
    if (u.medbays[b].patient != i) continue;
    const auto treatment = u.treatment(b);
    // The first element of a treatment is the patient's index, the third the attendant's, as
    // attending() reads it. He is "being treated" only if the bay's treatment is his own.
    if (treatment && std::get<0>(*treatment) == i) return fmt::format("being treated, {} %", p);
    // The first bay that names him decides; without a treatment there he is waiting, and the other
    // bays are not asked.
    break;
  }
  return fmt::format("waiting at the med bay, {} %", p);
}

std::string attending(const Unit& u, std::size_t i) {
  const auto* attend = std::get_if<Task::Attend>(&u.crew_members[i].task.value);
  if (attend) {
    // The task alone does not prove that he attends: the bay's treatment must name this very
    // member. Otherwise he is just "at the med bay".
    if (const auto treatment = u.treatment(attend->bay); treatment && std::get<2>(*treatment) == i) {
      const CrewMember& patient = u.crew_members[std::get<0>(*treatment)];
      // A patient with health left is named by his role, while one at zero is a casualty still
      // being brought back.
      if (patient.health > 0.0) return fmt::format("treating the {}", sim::crew::describe(patient.role, u.vehicle));
      return "attending a casualty";
    }
  }
  return "at the med bay";
}

// The state picks the phrase and the task fills in its details. Where a state needs a task, get_if
// checks that the member has it, so a state and a task that disagree give a general phrase instead
// of a wrong one.
Doing doing_of(const Unit& u, const Counts& c, std::size_t i) {
  const CrewMember& m = u.crew_members[i];
  const Vehicle& v = u.vehicle;
  switch (m.state) {
    case MemberState::at_station: return {"at his station", RosterTone::Quiet};
    case MemberState::walking: return walking(u, c, m);
    case MemberState::carrying: return {carrying(u, c, m), RosterTone::Busy};
    case MemberState::taking_rounds:
      if (const auto* load = std::get_if<Task::Load>(&m.task.value)) {
        if (const auto rack = rack_goal(m))
          return {fmt::format("taking {} out of {}", gun_round_words(u, load->gun), rack_name(v.racks, *rack)),
                  RosterTone::Busy};
        return {fmt::format("taking {} out of a rack", gun_round_words(u, load->gun)), RosterTone::Busy};
      }
      return {"taking rounds out of a rack", RosterTone::Busy};
    case MemberState::loading: return loading(u, m);
    case MemberState::driving: return {"driving", RosterTone::Quiet};
    case MemberState::laying:
      if (const auto* lay = std::get_if<Task::Lay>(&m.task.value); lay && c.mounts_with_guns > 1)
        return {fmt::format("laying {}", mount_words(v, lay->mount)), RosterTone::Quiet};
      return {"on the gun", RosterTone::Quiet};
    case MemberState::repairing:
      if (const auto* repair = std::get_if<Task::Repair>(&m.task.value))
        return {fmt::format("repairing {}", part_words(v, repair->part)), RosterTone::Busy};
      return {"repairing", RosterTone::Busy};
    case MemberState::mending:
      if (const auto* mend = std::get_if<Task::Mend>(&m.task.value))
        return {fmt::format("mending {}", sim::crew::hole_name(v, mend->target)), RosterTone::Busy};
      return {"mending a hole", RosterTone::Busy};
    case MemberState::fighting_fire:
      if (const auto* fire = std::get_if<Task::FightFire>(&m.task.value)) {
        // The store is named only from two fires up, when the player has to tell them apart.
        if (c.fires >= 2) return {fmt::format("fighting the fire in {}", store_words(v, fire->source)), RosterTone::Warning};
        return {"fighting the fire", RosterTone::Warning};
      }
      return {"fighting a fire", RosterTone::Warning};
    case MemberState::waiting: return {"waiting: no scrap to repair with", RosterTone::Warning};
    case MemberState::dead: return {dead_text(u, i), RosterTone::Dead};
    case MemberState::being_treated: return {being_treated(u, i), RosterTone::Warning};
    case MemberState::carrying_casualty: return {"carrying a casualty to the med bay", RosterTone::Busy};
    case MemberState::attending: return {attending(u, i), RosterTone::Busy};
  }
  return {"at his station", RosterTone::Quiet};
}

// Why the member is not at his own job although alive, put before his text.
std::optional<std::string_view> reason_of(const Unit& u, const Counts& c, const CrewMember& m) {
  // Neither a dead member nor the crew of a knocked-out vehicle is owed an explanation.
  if (!(m.health > 0.0) || c.knocked_out) return std::nullopt;
  if (const auto* g = std::get_if<CrewRole::Gunner>(&m.role.value)) {
    const auto* lay = std::get_if<Task::Lay>(&m.task.value);
    // A gunner who lays another mount than his own counts as away too. The index is checked before
    // gun_idle is read, and without a cause recorded there no reason is given.
    if ((!lay || lay->mount != g->mount) && g->mount < u.gun_idle.size() && u.gun_idle[g->mount].away)
      return sim::priorities::idle_text(*u.gun_idle[g->mount].away);
  }
  // Driving can be excused only on a vehicle that has tracks or wheels. drive_demotion() may still
  // give none, and then the line carries no reason.
  if (std::holds_alternative<CrewRole::Driver>(m.role.value) && !std::holds_alternative<Task::Drive>(m.task.value) &&
      (!u.vehicle.tracks.empty() || !u.vehicle.wheels.empty()))
    return u.drive_demotion();
  return std::nullopt;
}

// The job of another role that the member's task covers, if any.
std::optional<std::string_view> covering_for(const Unit& u, const CrewMember& m) {
  const Vehicle& v = u.vehicle;
  // A member has one task at a time, so at most one of the three tests below can match.
  if (std::holds_alternative<Task::Drive>(m.task.value) && !std::holds_alternative<CrewRole::Driver>(m.role.value))
    return "the driver";
  if (const auto* lay = std::get_if<Task::Lay>(&m.task.value)) {
    const auto* g = std::get_if<CrewRole::Gunner>(&m.role.value);
    // A gunner at a mount not his own is covering as well, not only a member of another role.
    if (!g || g->mount != lay->mount) return "the gunner";
  }
  if (const auto* load = std::get_if<Task::Load>(&m.task.value)) {
    const auto* l = std::get_if<CrewRole::Loader>(&m.role.value);
    // The role's gun is a position in its mount's list and the task's gun an index over the
    // vehicle, so they are compared through the list. For a loader at position 1 of a mount with
    // guns {2, 3}, gun 3 is his own and gun 2 makes him cover.
    const bool own = l && l->mount < v.mounts.size() && l->gun < v.mounts[l->mount].guns.size() &&
                     v.mounts[l->mount].guns[l->gun] == load->gun;
    if (!own) return "the loader";
  }
  return std::nullopt;
}

}  // namespace

// The bare activity, without the reason, the driver's note or the covering words that roster()
// adds. An index past the crew gives an empty text.
std::string doing(const Unit& unit, std::size_t i) {
  if (i >= unit.crew_members.size()) return {};
  return doing_of(unit, counts_of(unit), i).text;
}

std::optional<sim::priorities::Idle> parked(const Unit& unit, std::size_t mount) {
  // A cause recorded for the mount is needed, but it does not settle the matter: the search below
  // may still find the gun manned.
  if (mount >= unit.gun_idle.size() || !unit.gun_idle[mount].away) return std::nullopt;
  // Whoever he is by role, a living member with the task of laying this mount means that the gun
  // is not parked.
  const bool laid = std::any_of(unit.crew_members.begin(), unit.crew_members.end(), [&](const CrewMember& m) {
    const auto* lay = std::get_if<Task::Lay>(&m.task.value);
    return m.health > 0.0 && lay && lay->mount == mount;
  });
  if (laid) return std::nullopt;
  return unit.gun_idle[mount].away;
}

std::string parked_text(const Unit& unit, std::size_t mount, sim::priorities::Idle cause) {
  const auto gunner = std::find_if(unit.crew_members.begin(), unit.crew_members.end(), [&](const CrewMember& m) {
    const auto* g = std::get_if<CrewRole::Gunner>(&m.role.value);
    return m.health > 0.0 && g && g->mount == mount;
  });
  // Only living gunners are searched, so not finding one covers both a fallen gunner and a mount
  // that no member has as his role.
  if (gunner == unit.crew_members.end()) return "its gunner is down";
  // The distance from the start of the list is the member's index, which is what doing() takes.
  // The result reads for instance "gunner repairing track 1".
  const std::string about =
      fmt::format("gunner {}", doing(unit, static_cast<std::size_t>(gunner - unit.crew_members.begin())));
  // Only a missing target is undone by the trigger: a pressed trigger wants
  // the gun, and half a second later its gunner is sent back to it.
  if (cause == sim::priorities::Idle::NoTarget) return about + ": back when you fire";
  return about;
}

// One line per crew member, in the order of the unit's list, so that a line's position is also the
// member's index.
std::vector<RosterLine> roster(const Unit& unit) {
  const Counts c = counts_of(unit);
  std::vector<RosterLine> lines;
  lines.reserve(unit.crew_members.size());
  for (std::size_t i = 0; i < unit.crew_members.size(); ++i) {
    const CrewMember& m = unit.crew_members[i];
    RosterLine line;
    line.role = m.role;
    line.label = label_of(unit, c, m.role);
    Doing doing = doing_of(unit, c, i);
    line.health = sim::geom::clamp_unit(m.health);
    // The dead leave the loop here, before a reason, a covering note or the wounded tone could be
    // added to their text.
    if (m.state == MemberState::dead) {
      line.doing = std::move(doing.text);
      line.tone = RosterTone::Dead;
      lines.push_back(std::move(line));
      continue;
    }
    // The order of these three steps matters. The reason goes before the text, the staying note
    // then replaces the whole of it, and the covering words come last so that the replacement
    // cannot remove them.
    if (const auto reason = reason_of(unit, c, m)) doing.text = fmt::format("{}, {}", *reason, doing.text);
    // The state is tested and not the role, so a member who drives in the driver's place gets the
    // note too, followed by "(covering for the driver)".
    if (unit.driver_stays && !c.knocked_out && !unit.vehicle.tracks.empty() && !sim::ai::tracks_ready(unit) &&
        !unit.drive_demotion() && m.state == MemberState::driving)
      doing.text = "track broken, enemy in reach: staying at the controls";
    if (const auto other = covering_for(unit, m)) doing.text = fmt::format("{} (covering for {})", doing.text, *other);
    line.doing = std::move(doing.text);
    // A wound raises only Quiet: at health 0.7 a man at his station turns to Warning, while one at
    // repairs stays Busy. Health of exactly 1 leaves the tone alone.
    line.tone = doing.tone == RosterTone::Quiet && line.health > 0.0 && line.health < 1.0 ? RosterTone::Warning
                                                                                          : doing.tone;
    lines.push_back(std::move(line));
  }
  return lines;
}

namespace {

constexpr float roster_size = 12.0f;
constexpr float roster_top = 25.0f;      // the first member's line below the panel's top
constexpr float member_step = 17.0f;     // from one member's first line to the next member's
constexpr float wrapped_step = 14.0f;    // from a wrapped line to the next of the same member
constexpr float roster_bottom = 6.0f;    // below the last member's line

std::string wound_note(double health) {
  // The whole and the dead get an empty text, which the layout takes as no note and no room for
  // one.
  if (!(health > 0.0 && health < 1.0)) return {};
  // Held to 1..99 so that a wounded man never reads as dead or whole: health 0.004 rounds to 0 and
  // shows 1 %, health 0.998 rounds to 100 and shows 99 %.
  const double percent = std::clamp(std::round(health * 100.0), 1.0, 99.0);
  return fmt::format("wounded {} %", static_cast<int>(percent));
}

float label_column(painter::Painter& painter, const std::vector<RosterLine>& lines, float width) {
  float widest = 40.0f;
  for (const RosterLine& line : lines) widest = std::max(widest, hud_plate::text_width(painter, line.label, roster_size));
  // The cap keeps one long label from squeezing out the texts beside it. For a panel 200 wide and
  // a widest label of 100 the column is min(100, 80) + 20 = 100.
  return std::min(widest, 0.4f * width) + 20.0f;
}

// One member's texts as they stand in a panel of a width, each line with
// its place from the panel's left edge and from the member's first line.
// Where his label and what he is doing both fit their columns on one line
// they stand there; else the label takes the first line and what he is
// doing the lines below it, indented, across the panel; either wraps at
// words where it is still too long.
struct MemberLines {
  struct Text {
    std::string text;
    float x = 0, dy = 0;
  };
  std::vector<Text> label, doing;
  std::string note;
  float height = member_step;
};

std::vector<MemberLines> member_lines(painter::Painter& painter, const std::vector<RosterLine>& lines, float width) {
  const float label_w = label_column(painter, lines, width);
  // With label_w = 100 the doing column starts at 108. The label has 82 from x = 20 on and so ends
  // at 102 at the latest, which leaves a gap of 6.
  const float label_x = 20.0f, doing_x = 8.0f + label_w, below_x = label_x + 10.0f;
  const float right = width - 8.0f;
  std::vector<MemberLines> out;
  out.reserve(lines.size());
  for (const RosterLine& line : lines) {
    MemberLines m;
    m.note = wound_note(line.health);
    // The note stands at the right end of the first line, so its width and a gap of 8 come off the
    // room of whatever shares that line.
    const float note_w = m.note.empty() ? 0.0f : hud_plate::text_width(painter, m.note, roster_size) + 8.0f;
    // The lines of a text wrapped into a room, from a line on; a word wider
    // than the room is cut, with the ellipsis.
    const auto put = [&](std::vector<MemberLines::Text>& to, const std::string& text, float x, float room, float dy) {
      for (const std::string& l : hud_plate::wrap_text(painter, text, room, roster_size)) {
        to.push_back({hud_plate::clip_text(painter, l, room, roster_size), x, dy});
        dy += wrapped_step;
      }
      // The offset is now one step below the last line written, where a text that follows may
      // begin.
      return dy;
    };
    // Both texts must fit whole. If only one does, both go to the stacked form, so that a member
    // is never laid out half in columns.
    const bool columns = hud_plate::text_width(painter, line.label, roster_size) <= label_w - 18.0f &&
                         hud_plate::text_width(painter, line.doing, roster_size) <= right - doing_x - note_w;
    float end = 0;
    if (columns) {
      end = std::max(put(m.label, line.label, label_x, label_w - 18.0f, 0),
                     put(m.doing, line.doing, doing_x, right - doing_x - note_w, 0));
    } else {
      end = put(m.label, line.label, label_x, right - label_x - note_w, 0);
      // Starts where the label ended. The note is on the line above by then, so its width is not
      // taken off here.
      end = put(m.doing, line.doing, below_x, right - below_x, end);
    }
    // end lies one step past the last line, so that step is taken back. One line gives 14 and a
    // height of 17; a label with two lines below it gives 42 and a height of 17 + 28 = 45.
    m.height = member_step + std::max(end - wrapped_step, 0.0f);
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace

// The width is the one-line width held between least and most, with least winning if most is
// smaller. The height is measured at that width by the same member_lines() that draw_roster()
// uses, so a panel of this size has room for each member.
painter::Point roster_extent(painter::Painter& painter, const Unit& unit, float least, float most) {
  const std::vector<RosterLine> lines = roster(unit);
  // The width at which every text stands on one line whole, the label
  // column (at most 0.4 of the width) holding the widest label.
  float one_line = 0.0f;
  {
    float widest = 40.0f;
    for (const RosterLine& line : lines) widest = std::max(widest, hud_plate::text_width(painter, line.label, roster_size));
    // The label column may take 0.4 of the width, so the width must be at least widest / 0.4,
    // which is 2.5 times it: a label of 60 needs 150.
    one_line = 2.5f * widest;
    for (const RosterLine& line : lines) {
      const std::string note = wound_note(line.health);
      const float note_w = note.empty() ? 0.0f : hud_plate::text_width(painter, note, roster_size) + 8.0f;
      // The same sums as in member_lines(): margins of 8 on both sides, the label column of widest
      // + 20, the text, then the note. A label of 60 and a text of 120 without a note need 16 + 60
      // + 20 + 120 = 216.
      one_line = std::max(one_line, 16.0f + widest + 20.0f + hud_plate::text_width(painter, line.doing, roster_size) + note_w);
    }
  }
  // Narrower than that, a member whose texts do not fit their columns has
  // what he is doing on lines below his label.
  const float width = std::min(std::max(least, std::ceil(one_line)), std::max(least, most));
  float height = roster_top + roster_bottom;
  for (const MemberLines& m : member_lines(painter, lines, width)) height += m.height;
  return {width, height};
}

CrewCount crew_count(const Unit& unit) {
  CrewCount c;
  for (const CrewMember& m : unit.crew_members) {
    const bool alive = m.health > 0.0;
    c.alive += alive ? 1 : 0;
    c.hurt += alive && m.health < 1.0 ? 1 : 0;
  }
  // The larger of the vehicle's crew figure and the list, so that alive never exceeds it. A
  // vehicle for 5 with 4 members, all alive, reads "4 of 5 alive", and draw_roster() shows that in
  // amber.
  c.whole = std::max<std::size_t>(unit.vehicle.crew, unit.crew_members.size());
  return c;
}

void draw_roster(painter::Painter& painter, const hud_layout::Rect& rect, const Unit& unit) {
  using painter::Point;
  const std::vector<RosterLine> lines = roster(unit);
  // Without a crew nothing is drawn, not even the backdrop.
  if (lines.empty()) return;
  const CrewCount count = crew_count(unit);
  const std::size_t alive = count.alive;
  const Rgba grey = Rgba::opaque(150, 156, 166), light = Rgba::opaque(230, 233, 238);
  const Rgba amber = Rgba::opaque(255, 200, 80), red = Rgba::opaque(255, 100, 90);
  painter.fill_rect({rect.left, rect.top}, {rect.right, rect.bottom}, 4.0f, Rgba{0, 0, 0, 150});

  // The painter has no clip rectangle: every text is wrapped to the room
  // it has across (a word too long for it cut), and a member whose lines
  // would not all fit above the bottom is left out with those after him.
  const std::string title = fmt::format("Crew   {} of {} alive", alive, count.whole);
  painter.text({rect.left + 8.0f, rect.top + 6.0f}, {}, 13.0f, alive < count.whole ? amber : grey,
               hud_plate::clip_text(painter, title, rect.width() - 16.0f, 13.0f));
  // Holds one entry per roster line in the same order, so laid[k] belongs to lines[k] below.
  const std::vector<MemberLines> laid = member_lines(painter, lines, rect.width());

  float y = rect.top + roster_top;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const RosterLine& line = lines[k];
    const MemberLines& m = laid[k];
    if (y + m.height > rect.bottom) break;
    const Point dot{rect.left + 12.0f, y + 7.5f};
    // The living get a dot in their role's colour; the dead get a dark one with a red cross,
    // whatever their role.
    if (line.health > 0.0) {
      painter.disc(dot, 4.5f, role_colour(line.role));
    } else {
      painter.disc(dot, 4.5f, Rgba::opaque(80, 80, 80));
      const painter::Stroke cross{1.5f, red};
      painter.line({dot.x - 3.5f, dot.y - 3.5f}, {dot.x + 3.5f, dot.y + 3.5f}, cross);
      painter.line({dot.x - 3.5f, dot.y + 3.5f}, {dot.x + 3.5f, dot.y - 3.5f}, cross);
    }
    for (const MemberLines::Text& t : m.label)
      painter.text({rect.left + t.x, y + t.dy}, {}, roster_size, line.health == 0.0 ? grey : light, t.text);
    // Drawn on the member's first line, in the room member_lines() left free for it. Below a
    // health of 0.4 it turns from amber to red.
    if (!m.note.empty())
      painter.text({rect.right - 8.0f, y}, {painter::Across::Right, painter::Down::Top}, roster_size,
                   line.health < 0.4 ? red : amber, m.note);
    for (const MemberLines::Text& t : m.doing)
      painter.text({rect.left + t.x, y + t.dy}, {}, roster_size, tone_colour(line.tone), t.text);
    y += m.height;
  }
}

// ---- The gun-loading plate's pieces ---------------------------------------

double remaining_walk(const Unit& unit, const CrewMember& member) {
  // The path is asked for by index, but the caller hands over a member, so he is found again by
  // his id. The list's size stands for "not found", which gives a walk of 0.
  std::size_t index = unit.crew_members.size();
  for (std::size_t i = 0; i < unit.crew_members.size(); ++i)
    if (unit.crew_members[i].id == member.id) {
      index = i;
      break;
    }
  if (index == unit.crew_members.size()) return 0.0;
  const std::vector<sim::Vec2> path = unit.member_path_world(index);
  double total = 0.0;
  // The sum starts at the member's own position, not at the first point of the path: from (0, 0)
  // by (3, 0) to (3, 4) it is 3 + 4 = 7. An empty path gives 0.
  sim::Vec2 from = member.pos;
  for (const sim::Vec2& p : path) {
    total += sim::geom::length(p - from);
    from = p;
  }
  return total;
}

std::pair<std::string, bool> fetching_line(std::span<const sim::CompiledRack> racks, std::string_view who,
                                           std::size_t rack) {
  // An index past the racks ends the line with "from a rack". The flag is true whatever the input.
  return {fmt::format("{} fetching the next round from {}", who, rack_name(racks, rack)), true};
}

}  // namespace client::crew_ui
