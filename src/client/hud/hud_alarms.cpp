// The alarm list of the shown unit: the drive's warnings, the engine, the
// stores, the crew, the doors, the running gear and the scrap, sorted by
// urgency; and the two pieces that show them.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/drawings/crew_ui.hpp"
#include "client/drawings/doors_ui.hpp"
#include "client/drawings/scrap_ui.hpp"
#include "client/drawings/stores_ui.hpp"
#include "client/drawings/wheels_ui.hpp"
#include "client/drive/drive_state.hpp"
#include "client/hud/hud_frame.hpp"
#include "sim/automation/automation.hpp"
#include "sim/automation/build.hpp"
#include "sim/automation/state.hpp"
#include "sim/crew/layout.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/nav/nav_grid.hpp"
#include "sim/vehicle/barrels.hpp"
#include "sim/vehicle/running.hpp"
#include "sim/design/mount.hpp"
#include "sim/unit/unit.hpp"
#include "sim/world/unit_status.hpp"
#include "sim/world/world.hpp"
#include "sim/core/format.hpp"

namespace client::hud {

using hud_plate::Alarm;
using hud_plate::AlarmLevel;
using painter::Painter;

namespace {

// The C locale's upper case of ASCII letters; alarm titles are English.
std::string upper_title(std::string_view text) {
  // Only the bytes from 'a' to 'z' change, digits and signs stay: "track 2 broken" becomes "TRACK
  // 2 BROKEN".
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

double fuel_sum(const sim::Unit& u) {
  double f = 0;
  for (double l : u.stores.fuel) f += l;
  return f;
}

// A unit whose fuel is not limited is never empty, whatever its tanks hold; one with limited fuel
// and no tank at all counts as empty.
bool fuel_empty(const sim::Unit& u) { return u.stores.fuel_limited && (u.stores.fuel.empty() || fuel_sum(u) <= 0); }

// Says that all the engines are broken, for the viewer's own unit only. collect_alarms asks for it
// just when scrap_ui has no engine alarm to give, so the two do not stand side by side.
std::optional<Alarm> disabled_alarm(const DriveState& drive, const sim::Unit& u) {
  // Both engine lists must hold something here: std::all_of is true for an empty range, so a unit
  // without engines would otherwise read as disabled.
  if (!drive.viewer.own() || u.is_knocked_out() || u.vehicle.engines.empty() || u.engines.empty()) return std::nullopt;
  if (!std::all_of(u.engines.begin(), u.engines.end(), [](const sim::Component& c) { return c.broken; }))
    return std::nullopt;
  // Dry tanks are left to store_alarms, which reports them as OUT OF FUEL.
  if (u.stores.fuel_limited && !(fuel_sum(u) > 0)) return std::nullopt;
  return Alarm{"DISABLED", scrap_ui::engine_repair_text(u), AlarmLevel::Critical};
}

// Appends in the order of its checks, not by urgency; collect_alarms sorts the whole list once
// everything is in it.
void store_alarms(const sim::Unit& u, bool resupplying, std::vector<Alarm>& out) {
  const sim::StoreStatus s = u.store_status();
  // The early return keeps the fire, fuel and ammunition alarms off a vehicle that has burnt out.
  if (s.burnt_out) {
    out.push_back({"BURNT OUT", "fire has gutted the vehicle", AlarmLevel::Critical});
    return;
  }
  // All racks cooking off share one alarm with their names joined by commas, so two racks at once
  // do not fill two lines.
  std::vector<std::string> off;
  for (const sim::RackStatus& r : s.racks)
    if (r.cooking_off) off.push_back(fmt::format("rack '{}'", r.name));
  if (!off.empty()) out.push_back({"AMMUNITION COOKING OFF", fmt::format("{}", fmt::join(off, ", ")), AlarmLevel::Fire});
  if (const auto fires = stores_ui::fire_report(u)) {
    out.push_back({fires->count == 1 ? std::string("FIRE") : fmt::format("{} FIRES", fires->count),
                   fmt::format("{} - {}", fmt::join(fires->places, ", "), fires->crew_text()), AlarmLevel::Fire});
  }
  if (fuel_empty(u)) out.push_back({"OUT OF FUEL", "the engines have stopped", AlarmLevel::Critical});
  if (u.stores.ammo_limited && !u.vehicle.guns.empty()) {
    // A gun for which gun_rounds gives no count is not taken as empty, so one such gun is enough
    // to keep the vehicle from reading OUT OF AMMUNITION.
    std::vector<std::size_t> empty;
    for (std::size_t g = 0; g < u.vehicle.guns.size(); ++g) {
      const auto rounds = stores_ui::gun_rounds(u, g);
      if (rounds && rounds->of_calibre == 0) empty.push_back(g);
    }
    if (empty.size() == u.vehicle.guns.size()) {
      const bool wrecked = std::any_of(s.rounds.begin(), s.rounds.end(),
                                       [](const sim::RoundCount& c) { return c.total > c.usable; });
      // Rounds still aboard that no gun takes (a rack stocked for another
      // calibre) have not been fired.
      const bool misfit = std::any_of(s.rounds.begin(), s.rounds.end(),
                                      [](const sim::RoundCount& c) { return c.usable > 0; });
      // Racks the design left empty were never loaded: nothing was fired.
      const bool never_stowed = stores_ui::rounds_stowed(u.vehicle) == 0;
      // The first reason that fits wins. An entry with 5 rounds of which 3 are usable reads as
      // wrecked racks; 5 of 5 usable, while no gun has a round of its calibre, reads as rounds
      // that fit none of the guns. With neither, the design decides between racks never stocked
      // and rounds all fired.
      out.push_back({"OUT OF AMMUNITION",
                     wrecked        ? "the rounds left are in wrecked racks"
                     : misfit       ? "the rounds aboard fit none of the guns"
                     : never_stowed ? "no rounds were stowed in the racks"
                                    : "every round has been fired",
                     AlarmLevel::Critical});
    } else {
      // Not every gun is out, so each empty one gets a mild notice with its own name instead of
      // the critical alarm for the whole vehicle.
      for (std::size_t g : empty)
        out.push_back({fmt::format("No rounds for the {}", u.vehicle.gun_name(g)), "", AlarmLevel::Notice});
    }
  }
  // Asks for fuel still in the tanks, so a leak that has drained them gives way to OUT OF FUEL
  // instead of standing beside it.
  if (u.stores.leak_rate > 0 && u.stores.fuel_limited && !u.stores.fuel.empty() && fuel_sum(u) > 0) {
    // The first holed tank says whether anyone will mend the leak.
    std::size_t tank = 0;
    while (tank + 1 < u.stores.holes.size() && !(u.stores.holes[tank] > 0)) ++tank;
    // For holes of 0, 0 and 1.5 the tank is number 2, counted from 0. The search stops at the last
    // entry even when none is above zero, and stays at 0 for an empty list, so it does not run
    // past the end.
    out.push_back({fmt::format("Fuel leaking {}", stores_ui::leak_rate_text(u.stores.leak_rate)),
                   drive::leak_line(u.repair_account(), tank, resupplying), AlarmLevel::Notice});
  }
}

// Guns that pass this test are left out of both the loader and the automation checks. The second
// argument grows with the cube of the calibre, so twice the calibre gives eight times the value;
// the gun counts when the resulting time is under 0.5.
bool is_quick_firing(const sim::Vehicle& v, std::size_t g) {
  const double cal = v.guns[g].gun.caliber;
  return sim::mount::loading_time(cal, 16000.0 * cal * cal * cal) < 0.5;
}

template <class T>
bool task_is(const sim::CrewMember& m) {
  return std::holds_alternative<T>(m.task.value);
}

// Needs both the task of laying this mount and the member being at his post. When nobody meets
// both, crew_alarms looks for the task alone and reads it as someone still on his way.
bool at_post_for_lay(const sim::Unit& u, const sim::CrewMember& m, std::size_t mount) {
  const auto* lay = std::get_if<sim::Task::Lay>(&m.task.value);
  return lay && lay->mount == mount && u.at_post(m);
}

// The thing a crew member must reach to mend a hole in that part.
std::optional<sim::Thing> part_thing(const sim::Part& part) {
  // The branch is picked at compile time from the type of the alternative, and the part's index is
  // carried over unchanged. Kinds not named here give nullopt, and the caller then passes over
  // their holes. Hull and mount armour do not come this way: unreachable_holes_alarm builds their
  // things itself, a hull hole from its two end points.
  return std::visit(
      [](const auto& k) -> std::optional<sim::Thing> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, sim::Part::Gun>) return sim::Thing{sim::Thing::Breech{k.index}};
        else if constexpr (std::is_same_v<K, sim::Part::Engine>) return sim::Thing{sim::Thing::Engine{k.index}};
        else if constexpr (std::is_same_v<K, sim::Part::Track>) return sim::Thing{sim::Thing::Track{k.index}};
        else if constexpr (std::is_same_v<K, sim::Part::Tank>) return sim::Thing{sim::Thing::Tank{k.index}};
        else if constexpr (std::is_same_v<K, sim::Part::Rack>) return sim::Thing{sim::Thing::Rack{k.index}};
        else if constexpr (std::is_same_v<K, sim::Part::Arm>) return sim::Thing{sim::Thing::Arm{k.index}};
        else if constexpr (std::is_same_v<K, sim::Part::Rail>) return sim::Thing{sim::Thing::Rail{k.index}};
        else if constexpr (std::is_same_v<K, sim::Part::Wheel>) return sim::Thing{sim::Thing::Wheel{k.index}};
        else if constexpr (std::is_same_v<K, sim::Part::Door>) return sim::Thing{sim::Thing::Door{k.index}};
        else if constexpr (std::is_same_v<K, sim::Part::MedBay>) return sim::Thing{sim::Thing::MedBay{k.index}};
        else if constexpr (std::is_same_v<K, sim::Part::ScrapBin>) return sim::Thing{sim::Thing::ScrapBin{k.index}};
        else return std::nullopt;
      },
      part.value);
}

// Holes that no living crew member can get to, their places said once each.
void unreachable_holes_alarm(const sim::Unit& u, std::vector<Alarm>& out) {
  // The unit's own account is asked first: with no holes, or none out of reach, the search through
  // the floor plan below is not made.
  const std::optional<sim::MendStatus> mend = u.mend_status();
  if (!mend || mend->holes == 0 || mend->unreachable == 0) return;
  const sim::Vehicle& v = u.vehicle;
  const sim::CrewLayout& layout = sim::crew::layout(v);
  // The numbers of the floor pieces on which living crew stand now. A number may come up twice,
  // which does no harm since the list is only searched; the dead are left out, so a piece that
  // holds only bodies counts as having nobody to send.
  std::vector<std::uint32_t> regions;
  for (const sim::CrewMember& m : u.crew_members) {
    if (!(m.health > 0)) continue;
    const std::size_t c = layout.hull.nearest_floor(m.pos, 0.3);
    // NO_CELL must be ruled out before the cell is used as an index into the pieces.
    if (c != sim::nav::NO_CELL && layout.hull.is_floor(c)) regions.push_back(layout.hull.piece[c]);
  }
  // The box around the outline is what hull holes are placed against. Its first point seeds all
  // four bounds, so the outline must have at least one point.
  double x0 = v.outline[0].x, x1 = x0, y0 = v.outline[0].y, y1 = y0;
  for (const sim::Vec2& p : v.outline) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  const double X = x1 - x0, Y = y1 - y0;
  std::vector<std::string> places;
  // Runs to the shortest of the three lists, as the loop over the holes does with its two, so a
  // part or wound without live data is passed over instead of read out of range.
  for (std::size_t i = 0; i < v.parts.size() && i < u.wounds.size() && i < u.wound_litres.size(); ++i) {
    const sim::Part& part = v.parts[i];
    for (std::size_t h = 0; h < u.wounds[i].size() && h < u.wound_litres[i].size(); ++h) {
      if (!(u.wound_litres[i][h] > 0)) continue;
      const sim::Wound& w = u.wounds[i][h];
      std::string words;
      std::optional<sim::Thing> thing;
      if (std::holds_alternative<sim::Part::Hull>(part.value)) {
        const sim::Vec2 mid = (w.a + w.b) * 0.5;
        // 0 is the rear end and 1 the front. On an outline from x = -3 to 3, a hole at x = -2
        // gives 1/6 and reads as in the tail, while one at x = 0 gives 0.5 and is told by its
        // side. A box without length is given 0.5 as well, which avoids a division by zero.
        const double along = X > 0 ? (mid.x - x0) / X : 0.5;
        if (along < 0.3) words = "in the tail";
        else if (along > 0.7) words = "in the front";
        else words = Y > 0 && (mid.y - y0) / Y < 0.5 ? "in the right side" : "in the left side";
        thing = sim::Thing{sim::Thing::Wound{w.a, w.b}};
      } else if (const auto* mount = std::get_if<sim::Part::MountArmour>(&part.value)) {
        // A mount missing from the design's list is still named, by its number counted from 1.
        words = mount->index < v.mounts.size() ? fmt::format("in the armour of '{}'", v.mounts[mount->index].name)
                                               : fmt::format("in the armour of mount {}", mount->index + 1);
        thing = sim::Thing{sim::Thing::Mount{mount->index}};
      } else {
        words = fmt::format("in {}", crew_ui::part_words(v, part));
        thing = part_thing(part);
      }
      if (!thing) continue;
      const std::vector<std::uint32_t> reach = layout.reaching(v, *thing);
      // One piece in common is enough: a single living member on any floor piece that reaches the
      // thing takes the hole off the list.
      const bool reachable = std::any_of(reach.begin(), reach.end(), [&](std::uint32_t r) {
        return std::find(regions.begin(), regions.end(), r) != regions.end();
      });
      if (!reachable && std::find(places.begin(), places.end(), words) == places.end()) places.push_back(words);
    }
  }
  if (places.size() == 1)
    out.push_back({fmt::format("The hole {} is out of the crew's reach", places[0]), "it stays open", AlarmLevel::Notice});
  else if (places.size() >= 2)
    out.push_back({fmt::format("{} holes are out of the crew's reach", places.size()),
                   fmt::format("{}: they stay open", fmt::join(places, ", ")), AlarmLevel::Notice});
}

// The mount whose gun keeps a driver from the controls: he stands with
// nowhere left to walk, and the barrel of a crewed turret (which takes the
// hull floor under it from the crew) lies over his seat or across the way
// to it at the angle the turret stands at now. None when no gun is in his
// way, or he still walks.
std::optional<std::size_t> gun_in_drivers_way(const sim::Unit& u, const sim::CrewMember& m) {
  if (!m.path.empty() || !m.legs.empty()) return std::nullopt;
  const sim::Vehicle& v = u.vehicle;
  const sim::CrewLayout& layout = sim::crew::layout(v);
  if (!layout.driver_spot) return std::nullopt;
  const sim::Vec2 seat = *layout.driver_spot;
  // The angles of this moment and not those of the design, so the answer changes as the turret
  // turns and the alarm goes once the barrel is clear.
  const std::vector<double> angles = u.mount_angles();
  // Closer than this, the hull cell under a barrel is no floor to walk on.
  constexpr double clear = 0.155;
  for (std::size_t mount = 0; mount < v.mounts.size() && mount < angles.size(); ++mount) {
    if (!layout.crewed_floor(mount)) continue;
    for (const std::size_t g : v.mounts[mount].guns) {
      const auto barrel = sim::crew::barrel_outline_at(v, g, angles[mount]);
      if (!barrel) continue;
      const double way = sim::geom::length(seat - m.pos);
      // The straight line to the seat is sampled at steps of at most 0.05: a way of 1.02 gives 21
      // steps, with both ends tested. The lower bound of 1 keeps the division below from being by
      // zero when he stands on the seat; the upper bound of 400 limits the work, and steps grow
      // longer only on ways beyond 20.
      const auto steps = static_cast<int>(std::clamp(std::ceil(way / 0.05), 1.0, 400.0));
      for (int k = 0; k <= steps; ++k) {
        const sim::Vec2 p = m.pos + (seat - m.pos) * (static_cast<double>(k) / steps);
        if (sim::geom::point_convex_distance(p, *barrel) <= clear) return mount;
      }
    }
  }
  return std::nullopt;
}

// Goes through the driver, the loaders, the gunners and last the holes out of reach. The order of
// loaders before gunners matters, because the loader pass marks mounts that the gunner pass must
// leave alone.
void crew_alarms(const sim::Unit& u, std::vector<Alarm>& out) {
  if (u.is_knocked_out() || u.crew_members.empty() || u.crew == 0) return;
  const sim::Vehicle& v = u.vehicle;
  const auto living = [](const sim::CrewMember& m) { return m.health > 0; };
  // Driver.
  const bool moving = !(u.controls.throttle == 0) || !(u.controls.steer == 0);
  // Without an order to drive or steer, empty controls raise no alarm.
  if (moving) {
    // Having the Drive task is not enough: the member must also be at his post, or the vehicle is
    // treated as having nobody at the controls yet.
    const bool at_controls = std::any_of(u.crew_members.begin(), u.crew_members.end(), [&](const sim::CrewMember& m) {
      return task_is<sim::Task::Drive>(m) && u.at_post(m);
    });
    if (!at_controls) {
      const bool coming = std::any_of(u.crew_members.begin(), u.crew_members.end(), [&](const sim::CrewMember& m) {
        return living(m) && task_is<sim::Task::Drive>(m);
      });
      // The crew's own reason for leaving the controls, when the drive
      // has one: a tracked vehicle on a broken track is held until the
      // crew mend it, the driver with them, whatever the keys say.
      const std::optional<std::string_view> demoted = u.drive_demotion();
      // The same search as for coming, this time for the man himself, whose position
      // gun_in_drivers_way needs.
      const auto driver = std::find_if(u.crew_members.begin(), u.crew_members.end(), [&](const sim::CrewMember& m) {
        return living(m) && task_is<sim::Task::Drive>(m);
      });
      const std::optional<std::size_t> gun =
          driver != u.crew_members.end() ? gun_in_drivers_way(u, *driver) : std::nullopt;
      // Asked before coming: a driver shut out by a barrel still has the Drive task and would
      // otherwise be reported as on his way, though he has nowhere left to walk.
      if (gun) {
        out.push_back({"THE DRIVER CANNOT GET TO THE CONTROLS",
                       fmt::format("the {} blocks the driver's way: turn the turret", v.barrels_name(*gun)),
                       AlarmLevel::Critical});
      } else if (coming) {
        out.push_back({"The driver is on his way to the controls", "the vehicle moves once he is there",
                       AlarmLevel::Notice});
      } else if (demoted && *demoted == "a track is broken: it cannot move") {
        // The reason is matched word for word with what drive_demotion returns. If that text
        // changes, this case falls through to the general CANNOT MOVE title below, still as a
        // critical alarm.
        out.push_back({"HELD: A TRACK IS BROKEN", "it cannot move until the crew have mended the track",
                       AlarmLevel::Critical});
      } else if (demoted) {
        // The title says why it does not move, not who is missing: the
        // crew row may read every member alive while the driver stands
        // down for want of anything to drive.
        std::string title = (*demoted == "standing still with running gear to mend")
                                ? std::string("THE DRIVER IS MENDING THE RUNNING GEAR")
                                : "CANNOT MOVE: " + upper_title(*demoted);
        // A reason that neither comparison above knows is put in capitals after CANNOT MOVE, so a
        // new one from drive_demotion is shown without a change here.
        out.push_back({std::move(title), "the driver has left the controls to help the crew", AlarmLevel::Critical});
      } else {
        // Asked of the role and not of the task, since no living member has the Drive task once
        // this branch is reached.
        const bool dead = std::any_of(u.crew_members.begin(), u.crew_members.end(), [&](const sim::CrewMember& m) {
          return std::holds_alternative<sim::CrewRole::Driver>(m.role.value) && !living(m);
        });
        out.push_back({"NO DRIVER AT THE CONTROLS",
                       dead ? "the driver is dead and nobody is free to take his place"
                            : "nobody is free to drive: the others are needed elsewhere",
                       AlarmLevel::Critical});
      }
    }
  }
  // Loaders.
  std::vector<bool> busy(v.mounts.size());
  for (std::size_t g = 0; g < v.guns.size(); ++g) {
    // Guns that load themselves or are quick-firing need no loader to be missed, and a broken gun,
    // or one without a live entry, is not worth a loader's alarm.
    if (std::holds_alternative<sim::Feed::Autoloader>(v.guns[g].gun.feed.value) || is_quick_firing(v, g)) continue;
    if (g >= u.guns.size() || u.guns[g].broken) continue;
    // A gun fed by arms gets its rounds without a loader; automation_alarms reports when that feed
    // fails.
    if (u.arm_fed(g)) continue;
    const std::size_t mount = v.guns[g].mount;
    bool any_loader = false, loader_alive = false;
    for (const sim::CrewMember& m : u.crew_members) {
      const auto* l = std::get_if<sim::CrewRole::Loader>(&m.role.value);
      if (!l || l->mount != mount || l->mount >= v.mounts.size()) continue;
      // A loader's gun counts within his mount, while g counts over the whole vehicle: on a mount
      // with the guns 2 and 5, a loader whose gun is 1 serves gun 5. The bound is checked before
      // the mount's list is indexed.
      if (l->gun >= v.mounts[mount].guns.size() || v.mounts[mount].guns[l->gun] != g) continue;
      any_loader = true;
      loader_alive = loader_alive || living(m);
    }
    // A gun to which no member is assigned as loader raises nothing, and one living loader among
    // several is enough to keep it quiet.
    if (!any_loader || loader_alive) continue;
    // Whoever loads instead is told by his task, which names the gun by its number in the whole
    // vehicle and so compares with g directly.
    const auto stand_in = std::find_if(u.crew_members.begin(), u.crew_members.end(), [&](const sim::CrewMember& m) {
      const auto* load = std::get_if<sim::Task::Load>(&m.task.value);
      return living(m) && load && load->gun == g;
    });
    const std::string gun = v.gun_name(g);
    if (stand_in != u.crew_members.end()) {
      const auto* gunner = std::get_if<sim::CrewRole::Gunner>(&stand_in->role.value);
      const bool lays_here = gunner && gunner->mount == mount;
      // Makes the gunner pass below skip this mount: its own gunner is busy loading, and this
      // notice already says that the gun is not laid.
      if (lays_here) busy[mount] = true;
      out.push_back({fmt::format("Loader down: the {} is loading the {}", sim::crew::describe(stand_in->role, v), gun),
                     lays_here ? "the gun is not laid while he loads" : "", AlarmLevel::Notice});
    } else if (u.load_urgent(g)) {
      // The urgency of the load sets the level: a gun that needs its round now is critical, while
      // otherwise only the load after the next shot is in doubt and a notice will do.
      out.push_back({"LOADER DOWN", fmt::format("nobody is loading the {}", gun), AlarmLevel::Critical});
    } else {
      out.push_back({"Loader down", fmt::format("nobody is free to load the {} after its next shot", gun),
                     AlarmLevel::Notice});
    }
  }
  // Gunners.
  if (u.controls.aim || u.controls.fire || u.controls.fire_secondary) {
    // Reached only while the controls ask for aim or fire, so a gun that nobody is ordering about
    // can stand unmanned without an alarm.
    for (std::size_t m = 0; m < v.mounts.size(); ++m) {
      const std::vector<std::size_t>& guns = v.mounts[m].guns;
      if (guns.empty() || busy[m]) continue;
      if (std::any_of(u.crew_members.begin(), u.crew_members.end(),
                      [&](const sim::CrewMember& c) { return at_post_for_lay(u, c, m); }))
        continue;
      // A mount with no working gun left has nothing to lay; one working gun is enough to keep the
      // check going.
      if (std::all_of(guns.begin(), guns.end(), [&](std::size_t g) { return g >= u.guns.size() || u.guns[g].broken; }))
        continue;
      const std::string label = fmt::format("'{}'", v.mounts[m].name);
      // Nobody is at his post for this mount by now, so a living member who has the task of laying
      // it is taken to be still walking there.
      const auto coming = std::find_if(u.crew_members.begin(), u.crew_members.end(), [&](const sim::CrewMember& c) {
        const auto* lay = std::get_if<sim::Task::Lay>(&c.task.value);
        return living(c) && lay && lay->mount == m;
      });
      // With its gunners down, the loader of one of its guns lays it and
      // loads it by hand: while he loads, the gun waits for him.
      const bool gunner_alive = std::any_of(u.crew_members.begin(), u.crew_members.end(), [&](const sim::CrewMember& c) {
        const auto* g = std::get_if<sim::CrewRole::Gunner>(&c.role.value);
        return living(c) && g && g->mount == m;
      });
      // The gun number in the task is checked against the list before it is used to find the
      // mount. The branch below that reads the Load task with std::get relies on this search
      // having found a man who holds that task.
      const auto loading = std::find_if(u.crew_members.begin(), u.crew_members.end(), [&](const sim::CrewMember& c) {
        const auto* l = std::get_if<sim::CrewRole::Loader>(&c.role.value);
        const auto* load = std::get_if<sim::Task::Load>(&c.task.value);
        return living(c) && l && l->mount == m && load && load->gun < v.guns.size() && v.guns[load->gun].mount == m;
      });
      // Who walks there, its gunner or one who covers for him, by his role's word.
      if (coming != u.crew_members.end()) {
        // The answers are tried from mild to grave: somebody coming, a loader covering for a lost
        // gunner, a mount parked for a known cause, and only then nobody at all, which alone is
        // critical. At most one of them is raised for a mount.
        const std::string_view who = std::visit([](const auto& r) { return r.type_name; }, coming->role.value);
        out.push_back({fmt::format("The {} is on his way to {}", who, label), "", AlarmLevel::Notice});
      }
      else if (!gunner_alive && loading != u.crew_members.end())
        out.push_back({fmt::format("Gunner down: the loader is loading the {}",
                                   v.gun_name(std::get<sim::Task::Load>(loading->task.value).gun)),
                       "the gun is not laid while he loads", AlarmLevel::Notice});
      else if (const auto cause = crew_ui::parked(u, m))
        out.push_back({fmt::format("{} parked: {}", label, sim::priorities::idle_text(*cause)),
                       crew_ui::parked_text(u, m, *cause), AlarmLevel::Notice});
      else
        out.push_back({"NOBODY ON THE GUN", fmt::format("{} can neither turn nor fire", label), AlarmLevel::Critical});
    }
  }
  // Belongs with the crew because reach depends on where living members stand. Units knocked out
  // or without crew were turned away at the top and do not get here.
  unreachable_holes_alarm(u, out);
}

// Only the last link counts: it must be an arm whose target is a breech. An empty chain, or one
// that ends on a rail, does not feed a gun.
bool chain_reaches_breech(const sim::Chain& c) {
  if (c.links.empty()) return false;
  const auto* arm = std::get_if<sim::Link::Arm>(&c.links.back().value);
  return arm && std::holds_alternative<sim::Spot::Breech>(arm->to.value);
}

// The guns that loader arms and rails should feed and cannot.
void automation_alarms(const sim::Unit& u, std::vector<Alarm>& out) {
  const sim::Vehicle& v = u.vehicle;
  // With unlimited ammunition, or with neither arms nor rails aboard, there is no feed whose
  // failure could matter, so nothing is raised.
  if (u.is_knocked_out() || (v.arms.empty() && v.rails.empty()) || !u.stores.ammo_limited || v.guns.empty()) return;
  const sim::AutomationLayout& layout = sim::automation::layout(v);
  for (std::size_t g = 0; g < v.guns.size(); ++g) {
    if (std::holds_alternative<sim::Feed::Autoloader>(v.guns[g].gun.feed.value) || is_quick_firing(v, g)) continue;
    if (g >= u.guns.size() || u.guns[g].broken) continue;
    // The design's layout tells whether the gun was meant to be fed by machine: the first
    // candidate chain that ends at its breech is the one searched for a broken link below. A gun
    // without such a chain is passed over.
    const sim::Chain* planned = nullptr;
    if (g < layout.chains.size())
      for (const sim::Candidate& c : layout.chains[g])
        if (chain_reaches_breech(c.chain)) {
          planned = &c.chain;
          break;
        }
    if (!planned) continue;
    const std::string gun = v.gun_name(g);
    // The chain in use at this moment, or null when the gun has none. It can be missing or fall
    // short of the breech while the planned one is whole, and that difference is what the rest of
    // the loop explains.
    const sim::Chain* live = g < u.automation.chains.size() && u.automation.chains[g] ? &*u.automation.chains[g] : nullptr;
    if (live && chain_reaches_breech(*live)) {
      // Any arm of the chain that stands for want of power stops the gun's
      // loading, not only the first one.
      const bool stalled = std::any_of(live->links.begin(), live->links.end(), [&](const sim::Link& link) {
        const auto* arm = std::get_if<sim::Link::Arm>(&link.value);
        return arm && arm->arm < u.automation.arms.size() &&
               u.automation.arms[arm->arm].phase == sim::ArmPhase::stalled;
      });
      if (stalled)
        out.push_back({"NO POWER", fmt::format("the loader arms have stopped: nothing loads the {}", gun),
                       AlarmLevel::Critical});
      // A live chain that reaches the breech settles this gun, stalled or not; the causes below
      // are for guns that have lost theirs.
      continue;
    }
    std::string title;
    const bool has_arm = std::any_of(planned->links.begin(), planned->links.end(),
                                     [](const sim::Link& l) { return std::holds_alternative<sim::Link::Arm>(l.value); });
    // Want of power is asked first, so it is named as the cause even where an arm or a rail of the
    // chain is broken as well.
    if (has_arm && u.power_generated() <= 0) {
      title = "No power: the loader arms have stopped";
    } else {
      // Follows the planned chain from its start and names the first broken link; a second break
      // further on comes up only once the first is mended. Indices are checked against both the
      // live state and the design, since the state gives the damage and the design the name.
      for (const sim::Link& link : planned->links) {
        if (const auto* arm = std::get_if<sim::Link::Arm>(&link.value)) {
          if (arm->arm < u.automation.arms.size() && arm->arm < v.arms.size() && u.automation.arms[arm->arm].part.broken) {
            title = fmt::format("Arm '{}' broken", v.arms[arm->arm].name);
            break;
          }
        } else if (const auto* rail = std::get_if<sim::Link::Rail>(&link.value)) {
          if (rail->rail < u.automation.carts.size() && rail->rail < v.rails.size() &&
              u.automation.carts[rail->rail].part.broken) {
            title = fmt::format("Rail '{}' cut", v.rails[rail->rail].rail.name);
            break;
          }
        }
      }
    }
    // Without a cause that can be named, the gun raises no alarm at all.
    if (title.empty()) continue;
    const auto loader = std::find_if(u.crew_members.begin(), u.crew_members.end(), [&](const sim::CrewMember& m) {
      const auto* load = std::get_if<sim::Task::Load>(&m.task.value);
      return m.health > 0 && load && load->gun == g;
    });
    if (loader != u.crew_members.end()) {
      const auto* own = std::get_if<sim::CrewRole::Loader>(&loader->role.value);
      // Again the loader's gun counts within his mount. The gun's own loader reads as "the
      // loader"; anybody else, or a loader of another gun, is described by his role so that it is
      // plain who has been taken from his work.
      const bool this_gun = own && own->mount < v.mounts.size() && own->gun < v.mounts[own->mount].guns.size() &&
                            v.mounts[own->mount].guns[own->gun] == g;
      const std::string who =
          this_gun ? std::string("the loader") : fmt::format("the {}", sim::crew::describe(loader->role, v));
      out.push_back({std::move(title), fmt::format("{} is loading the {}", who, gun), AlarmLevel::Notice});
    } else if (u.load_urgent(g)) {
      // The title goes into capitals here because the alarm is critical: "Rail 'A' cut" becomes
      // "RAIL 'A' CUT". The notices keep it as written.
      out.push_back({upper_title(title), fmt::format("nobody is loading the {}", gun), AlarmLevel::Critical});
    } else {
      out.push_back({std::move(title), fmt::format("the {} is loaded by hand now", gun), AlarmLevel::Notice});
    }
  }
}

// The words are matched whole: a tyre "inflating" again is not "flat".
bool serious_problem(std::string_view p) {
  // A find counts when no ASCII letter touches it on either side; spaces, digits, signs and the
  // ends of the text all serve as borders.
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  // Going on from at + 1 lets the search pass a find inside a longer word: in "inflating, was
  // flat" the one at position 2 is refused and the later one is taken.
  for (std::string_view word : {"destroyed", "flat", "overloaded", "cannot move", "broken"})
    for (std::size_t at = p.find(word); at != std::string_view::npos; at = p.find(word, at + 1)) {
      const std::size_t end = at + word.size();
      if ((at == 0 || !letter(p[at - 1])) && (end == p.size() || !letter(p[end]))) return true;
    }
  return false;
}

// Broken tracks and damaged wheels in one alarm, with the speed left. A
// vehicle on tracks alone gets it too: its broken tracks are no less serious.
// A single serious problem says what becomes of its part, as the repairs'
// one account has it: the crew mend it once the vehicle stands still only
// where a stop lets them.
std::optional<Alarm> running_gear_alarm(const sim::Unit& u, bool resupplying) {
  if (u.is_knocked_out()) return std::nullopt;
  std::vector<std::string> problems;
  std::optional<sim::Part> first;  // the part of the first problem
  // The part must be noted before the text is added, while the list is still empty. It stays unset
  // when the first problem is the overload, which belongs to no single part.
  const auto add = [&](std::string text, std::optional<sim::Part> part) {
    if (problems.empty()) first = part;
    problems.push_back(std::move(text));
  };
  const auto u32 = [](std::size_t i) { return static_cast<std::uint32_t>(i); };
  // The order of adding decides the alarm, as its title and level come from the first problem
  // alone: broken tracks go in first, then destroyed wheels, flat ones and the milder states.
  for (std::size_t t = 0; t < u.tracks.size() && t < u.vehicle.tracks.size(); ++t)
    if (u.tracks[t].broken) add(fmt::format("track {} broken", t + 1), sim::Part{sim::Part::Track{u32(t)}});
  if (!u.vehicle.wheels.empty()) {
    const std::vector<sim::WheelStatus> wheels = wheels_ui::live_statuses(u);
    using C = sim::WheelCondition;
    const auto wheel = [&](std::size_t w) { return sim::Part{sim::Part::Wheel{u32(w)}}; };
    // One pass over the wheels for each condition, so a destroyed fourth wheel comes before a flat
    // first one.
    for (const C group : {C::Destroyed, C::Flat})
      for (std::size_t w = 0; w < wheels.size(); ++w)
        if (wheels[w].condition == group) add(wheels[w].text, wheel(w));
    for (std::size_t w = 0; w < wheels.size(); ++w) {
      const C c = wheels[w].condition;
      if (c == C::Punctured || c == C::Inflating || c == C::Unpowered) add(wheels[w].text, wheel(w));
    }
    // A tyre on its rim bears less: what the wheels carry against what they can.
    double load = 0.0, limit = 0.0;
    for (const sim::WheelStatus& w : wheels) {
      load += w.load_kg;
      limit += w.stiffness;
    }
    if (limit < load) {
      // As many decimals as tell the load from what the wheels bear.
      int places = 1;
      while (places < 3 && sim::fixed(load / 1000.0, places) == sim::fixed(limit / 1000.0, places)) ++places;
      // For 12340 on 12310 one decimal would give 12.3 twice, so places becomes 2 and the text
      // reads 12.34 t on 12.31 t. It stops at three decimals even if the two still look the same.
      add(fmt::format("the wheels are overloaded: {} t on {} t", sim::fixed(load / 1000.0, places),
                      sim::fixed(limit / 1000.0, places)),
          std::nullopt);
    }
  }
  if (problems.empty()) return std::nullopt;
  const bool serious = serious_problem(problems[0]);
  Alarm alarm{serious ? upper_title(problems[0]) : problems[0], "",
              serious ? AlarmLevel::Critical : AlarmLevel::Notice};
  std::vector<std::string> lines;
  const std::optional<double> limit = wheels_ui::speed_limit_kmh(u);
  if (limit) lines.push_back(fmt::format("top speed now {} km/h", sim::fixed(*limit, 0)));
  // The first problem is already the title, so the count and the list begin with the second: four
  // problems read as "3 more" and those three.
  if (problems.size() >= 2)
    lines.push_back(fmt::format("{} more: {}", problems.size() - 1,
                                fmt::join(problems.begin() + 1, problems.end(), "; ")));
  // True only when neither line above was written, so the fate of the part is told where the alarm
  // would otherwise have a title and nothing else.
  if (problems.size() == 1 && !limit) {
    if (!serious) lines.emplace_back("it fills itself while there is engine power");
    else if (first)
      if (std::optional<std::string> line = drive::repair_line(u.repair_account(), *first, resupplying))
        lines.push_back(std::move(*line));
  }
  // Without any line the join gives an empty text, and the title stands alone.
  alarm.text = fmt::format("{}", fmt::join(lines, "; "));
  return alarm;
}

// Out of scrap while something needs it: the repairs have stopped, or,
// where the vehicle carries none at all, never start.
std::optional<Alarm> scrap_alarm(const sim::Unit& u, bool resupplying) {
  if (u.is_knocked_out()) return std::nullopt;
  const sim::RepairAccount account = u.repair_account();
  // Broken parts and open holes draw on the same scrap, so their needs are added up before they
  // are judged.
  double need = account.parts_scrap;
  if (account.mend && account.mend->holes > 0) need += account.mend->scrap_needed;
  need = std::max(need, 0.0);
  // Needs below 0.5 are let pass. Parts at 0.3 and holes at 0.4 make 0.7 and raise the alarm,
  // though neither would alone; any scrap left, or a unit without crew, keeps it quiet.
  if (!(std::max(account.scrap, 0.0) > 0) && u.crew != 0 && need >= 0.5)
    return Alarm{"OUT OF SCRAP",
                 u.scrap_capacity() > 0.0 ? "repairs have stopped"
                                          : drive::hold_text(sim::RepairHold::NoScrap, resupplying),
                 AlarmLevel::Critical};
  return std::nullopt;
}

}  // namespace

// Splits at the first colon followed by a space: "Low power: drive slower" gives the title LOW
// POWER and the text "drive slower", and later colons stay in the text. A warning without one
// becomes the title as a whole.
Alarm warning_alarm(std::string_view warning) {
  const std::size_t at = warning.find(": ");
  if (at == std::string_view::npos) return {upper_title(warning), "", AlarmLevel::Critical};
  return {upper_title(warning.substr(0, at)), std::string(warning.substr(at + 2)), AlarmLevel::Critical};
}

std::vector<Alarm> collect_alarms(const DriveState& drive) {
  std::vector<Alarm> out;
  // Only a unit the viewing team knows whole (one of its own) raises an
  // alarm it could read: of an enemy it sees no more than the outside.
  if (drive.known(drive.shown_unit()) != DriveState::Known::Whole) return out;
  // Added before the unit is looked at, since the warnings come from the drive and are kept even
  // when no unit is shown.
  for (const std::string& w : drive.warnings()) out.push_back(warning_alarm(w));
  const sim::Unit* u = drive.shown();
  if (u) {
    if (auto a = scrap_ui::engine_out_alarm(*u)) out.push_back(std::move(*a));
    else if (auto d = disabled_alarm(drive, *u)) out.push_back(std::move(*d));
    // Worked out once for the three helpers whose words on repairs depend on it: the stores, the
    // running gear and the scrap.
    const bool resupplying = drive::resupplying(*drive.world, *u);
    store_alarms(*u, resupplying, out);
    crew_alarms(*u, out);
    automation_alarms(*u, out);
    for (Alarm& a : doors_ui::door_alarms(*u)) out.push_back(std::move(a));
    if (auto a = running_gear_alarm(*u, resupplying)) out.push_back(std::move(*a));
    if (auto a = scrap_alarm(*u, resupplying)) out.push_back(std::move(*a));
  }
  // The helpers append in the order of their calls, so only this sort brings the list into order
  // of urgency; a new source of alarms has to be added before it.
  if (out.size() >= 2) hud_plate::sort_alarms(out);
  return out;
}

// Takes the alarms by value and moves them into two groups, keeping their order within each, so a
// sorted list stays sorted in both pieces. A group without alarms yields no piece, and an empty
// list gives an empty result.
std::vector<Piece> alarm_pieces(std::vector<Alarm> alarms, Painter& painter, const Rect& screen, Density density,
                                double time) {
  std::vector<Alarm> urgent, notices;
  for (Alarm& a : alarms) (a.level == AlarmLevel::Notice ? notices : urgent).push_back(std::move(a));
  const float W = screen.width();
  const float margin = density == Density::Compact ? 492.0f : density == Density::Full ? 632.0f : 32.0f;
  // On a screen 1280 wide at full density the margin leaves 648, less than the 768 of 0.6 W, so
  // 648 is used. At 800 wide only 168 would be left and the floor of 270 takes over.
  const float wrap = std::min(0.6f * W, std::max(W - margin, 270.0f));
  std::vector<Piece> out;
  if (!urgent.empty()) {
    Piece piece;
    piece.want.name = "alarms";
    piece.want.anchor = Anchor::BelowTop;
    piece.want.priority = 100;
    piece.order = 0;
    // Forms and the style numbers 0 to 2 are matched by position, so the order here must agree
    // with the styles that alarms_size knows.
    constexpr std::array<Form, 3> forms{Form::Full, Form::Medium, Form::Small};
    for (int style = 0; style < 3; ++style) {
      const hud_layout::Size size = hud_plate::alarms_size(painter, urgent, style, wrap);
      piece.want.offer(forms[static_cast<std::size_t>(style)], size);
    }
    apply_density(piece, density);
    // The move empties urgent, so the sizes have to be measured before this point. The closure
    // owns the alarms, as it is called after this function has returned, and it keeps the wrap
    // used for measuring so that the drawing is broken at the same width.
    piece.paint = [urgent = std::move(urgent), time, wrap](Painter& p, const Rect& r, Form form) {
      hud_plate::draw_alarms(p, r, form, urgent, wrap, time);
    };
    out.push_back(std::move(piece));
  }
  if (!notices.empty()) {
    const std::size_t n = notices.size();
    hud_plate::Lines full{{}, 13.0f, 1};
    // Three notices are written out and the rest counted: five give three lines and "+2 more",
    // while the small form shows the first title and "(+4 more)".
    for (std::size_t i = 0; i < n && i < 3; ++i) {
      const Alarm& a = notices[i];
      full.lines.push_back({a.text.empty() ? a.title : fmt::format("{} - {}", a.title, a.text), hud_plate::amber, 1});
    }
    if (n >= 4) full.lines.push_back({fmt::format("+{} more", n - 3), hud_plate::muted, 1});
    hud_plate::Lines compact{{{n == 1 ? notices[0].title : fmt::format("{} (+{} more)", notices[0].title, n - 1),
                               hud_plate::amber, 1}},
                             13.0f,
                             1};
    // A notice wider than the piece may be goes on to a second line rather
    // than lose its end.
    full = full.wrapped(painter, 0.58f * W);
    compact = compact.wrapped(painter, 0.58f * W);
    // Called on the lines after wrapping, so the width offered is that of the broken lines; the 13
    // matches the size given to both sets.
    const auto widest = [&](const hud_plate::Lines& lines) {
      float w = 0;
      for (const hud_plate::Line& l : lines.lines) w = std::max(w, hud_plate::text_width(painter, l.text, 13));
      return w;
    };
    Piece piece;
    piece.want.name = "notices";
    piece.want.anchor = Anchor::Bottom;
    piece.want.priority = 35;
    piece.order = 5;
    // The cap keeps the piece within the 0.58 W the lines were wrapped to, even with the 12 added.
    piece.want.offer(Form::Full, {std::min(0.58f * W, widest(full) + 12), full.height()});
    piece.want.offer(Form::Small, {std::min(0.58f * W, widest(compact) + 12), compact.height()});
    // Both sets are moved into the closure, so their widths and heights are taken before it. Any
    // form but Full draws the compact set, in step with the two forms offered.
    piece.paint = [full = std::move(full), compact = std::move(compact)](Painter& p, const Rect& r, Form form) {
      (form == Form::Full ? full : compact).draw(p, r);
    };
    out.push_back(std::move(piece));
  }
  return out;
}

}  // namespace client::hud
