// One step of a crew member's walk: his pace from what he carries, how fit
// he is and whether he treads a hazard, moving along his path (in his
// turret's frame while aboard), asking the doors on his way to open and
// waiting before a shut one, and stepping onto the next leg of his walk.

#include <cmath>

#include "sim/aboard/helpers.hpp"
#include "sim/crew/layout.hpp"
#include "sim/aboard/steps.hpp"
#include "sim/nav/floors.hpp"

namespace sim::crew {

namespace {

// The cell of a point by rounding, NO_CELL off the grid.
std::size_t cell_of(const NavGrid& g, Vec2 p) { return g.cell_at(p); }

bool hazard_cell(const NavGrid& g, Vec2 p) {
  const std::size_t c = cell_of(g, p);
  // The hazard table may be shorter than the grid; cells beyond its end count as harmless.
  return c != nav::NO_CELL && g.is_floor(c) && c < g.hazard.size() && g.hazard[c] != 0;
}

// Adds the rounds in hand and a flat 80 kg for a casualty: two rounds of 10 kg and a casualty make
// 100. An entry with no shell behind it weighs nothing.
double carried_mass(const Unit& u, const CrewMember& m) {
  double kg = 0.0;
  if (m.carrying) {
    const Shell* s = entry_shell(u.vehicle, m.carrying->rack, m.carrying->entry);
    const double each = s ? world::round_mass(*s) : 0.0;
    kg = static_cast<double>(m.carrying->count) * each;
  }
  if (m.casualty) kg += 80.0;
  return kg;
}

void request(Unit& u, std::size_t door, std::uint32_t id) {
  if (door < u.doors.size()) u.doors[door].want(DoorUser{DoorUser::Crew{id}});
}

// Replanning from within the walk: across floors with them, else a fresh hull path.
void plan_again(Unit& u, const CrewLayout& layout, const Floors* floors, std::size_t i) {
  if (floors) {
    u.replan(layout, floors, i, u.crew_members[i].goal);
  } else {
    const std::optional<Goal> goal = u.crew_members[i].goal;
    // Without a goal the path is emptied, so he stands still instead of following a stale route.
    u.crew_members[i].path = goal ? u.plan(layout, i, *goal) : std::vector<Vec2>{};
  }
}

}  // namespace

// Turns pace into a distance for this step and spends it along the path, carrying what is left
// past each corner. Members on a turret floor use the first loop; the hull loop adds the door
// checks.
void walk(Unit& u, const CrewLayout& layout, const Floors* floors, std::span<const Pose> poses, std::size_t i) {
  CrewMember& m = u.crew_members[i];
  const double load = carry_speed(carried_mass(u, m));
  const double fit = m.health <= 0.0 ? 0.0 : fitness(m.health);
  const bool on_turret = floors && m.aboard;
  const NavGrid* walked = &layout.hull;
  if (m.aboard) {
    const TurretFloor* f = layout.crewed_floor(m.aboard->mount);
    walked = f ? &f->grid : nullptr;
  }
  const Vec2 here = m.aboard ? m.aboard->at : m.pos;
  const double hazard = walked && hazard_cell(*walked, here) ? 0.4 : 1.0;
  // The floor of 0.05 keeps a heavy load from stopping him, but a fitness of zero still does. A
  // load speed of 1.2 at full fitness on a hazard gives 1.2 * 0.4 / 60 = 0.008.
  double left = geom::max_num(load, 0.05) * fit * hazard / 60.0;
  // Written as a negation so that a NaN distance also ends the step.
  if (!(left > 0.0)) return;

  if (on_turret) {
    while (left > 0.0) {
      CrewMember& w = u.crew_members[i];
      if (!w.path.empty()) {
        const Vec2 q = w.path.front();
        const Vec2 p = w.aboard ? w.aboard->at : w.pos;
        const double d = geom::length(q - p);
        Vec2 next;
        // Taking the corner when left equals d also covers d = 0, so the division below never sees
        // a zero.
        if (left >= d) {
          next = q;
          w.path.erase(w.path.begin());
          left -= d;
        } else {
          next = p + (q - p) * (left / d);
          left = 0.0;
        }
        if (w.aboard) {
          w.aboard->at = next;
          // The position aboard is in the turret's frame, so pos has to be brought up to date
          // through the mount's pose after each move.
          if (w.aboard->mount < poses.size()) w.pos = poses[w.aboard->mount].to_world(next);
        } else {
          w.pos = next;
        }
        continue;
      }
      if (w.legs.empty()) return;
      const int entered = u.enter_leg(*floors, i);
      // An answer of 0 leads to a new plan and 2 ends the step. Otherwise the loop goes on only
      // while he is aboard, because it does not look at doors.
      if (entered == 0) {
        u.replan(layout, floors, i, u.crew_members[i].goal);
        return;
      }
      if (entered == 2) return;
      // Onto a turret floor he walks on; onto the hull he stops for this step.
      if (!u.crew_members[i].aboard) return;
    }
    return;
  }

  // In the hull: doors held open ahead, then the walk with its door stops.
  const NavGrid& g = layout.hull;
  const bool has_doors = !g.door.empty();
  if (has_doors && g.cols > 0) {
    std::vector<std::size_t> seen;
    const auto note = [&](Vec2 p) {
      const std::size_t c = cell_of(g, p);
      const std::uint16_t d = g.door_of(c);
      if (d != nav::NO_DOOR && std::find(seen.begin(), seen.end(), d) == seen.end()) seen.push_back(d);
    };
    note(m.pos);
    // Looks one unit of length ahead along the path, round corners too, sampling every half cell:
    // with cells of 0.25 that is eight samples on a straight run.
    double ahead = 1.0;
    Vec2 from = m.pos;
    const double step = g.cell * 0.5;
    for (std::size_t k = 0; k < m.path.size() && ahead > 0.0; ++k) {
      const Vec2 to = m.path[k];
      const double len = geom::length(to - from);
      const double run = geom::min_num(len, ahead);
      // A zero length would divide by zero below, and a non-finite run cannot be converted to a
      // sample count.
      if (len > 0.0 && step > 0.0 && std::isfinite(run)) {
        const std::size_t samples = static_cast<std::size_t>(std::ceil(run / step));
        for (std::size_t s = 1; s <= samples && s <= 100000; ++s) {
          const double t = geom::min_num(static_cast<double>(s) * step, run);
          note(from + (to - from) * (t / len));
        }
      }
      ahead -= run;
      from = to;
    }
    for (std::size_t d : seen) {
      if (d >= u.doors.size()) continue;
      const DoorState& s = u.doors[d];
      const bool open = s.open >= door::fully_open;
      const bool usable = !s.part.broken && s.mode != DoorMode::KeepClosed;
      // Only doors already open or opening are asked for here, to hold them for him. A fully shut
      // one is asked for when he stops before it.
      if ((open || usable) && (s.open > 0.0 || s.opening)) request(u, d, m.id);
    }
    const std::uint16_t own = g.door_of(cell_of(g, m.pos));
    if (own != nav::NO_DOOR) request(u, own, m.id);
  }

  // Samples lie a quarter cell apart, with a lower bound so that a tiny cell size cannot make the
  // spacing zero.
  const double e = geom::max_num(g.cell / 4.0, 0.001);
  while (left > 0.0) {
    CrewMember& w = u.crew_members[i];
    if (w.path.empty()) break;
    const Vec2 q = w.path.front();
    const Vec2 p = w.pos;
    const double d = geom::length(q - p);
    const double s = geom::min_num(d, left);
    if (has_doors && s > 0.0 && d >= 1e-12 && std::isfinite(s)) {
      // The door he already stands in never stops him, so he can still walk out of it while it
      // closes.
      const std::uint16_t own = g.door_of(cell_of(g, p));
      const std::size_t samples = std::min<std::size_t>(static_cast<std::size_t>(std::ceil(s / e)), 100000);
      Vec2 before = p;
      bool stopped = false;
      for (std::size_t k = 1; k <= samples; ++k) {
        // The last sample is the exact end of the move. With a spacing of 0.0625 and a move of
        // 0.1, the points tested are 0.0625 and 0.1.
        const double t = k == samples ? s : static_cast<double>(k) * e;
        const Vec2 at = p + (q - p) * (t / d);
        const std::uint16_t door = g.door_of(cell_of(g, at));
        const bool shut = door != nav::NO_DOOR && door != own &&
                          !(door < u.doors.size() && u.doors[door].open >= door::fully_open);
        if (shut) {
          // He goes back to the last point found clear, or stays where he was if the first sample
          // is already in the doorway.
          w.pos = before;
          const bool blocked = door >= u.doors.size() || u.doors[door].part.broken ||
                               u.doors[door].mode == DoorMode::KeepClosed;
          // A door that cannot open calls for another route. Otherwise he asks for it and keeps
          // his path, so the next step tries the same door again.
          if (blocked) plan_again(u, layout, floors, i);
          else request(u, door, w.id);
          stopped = true;
          break;
        }
        before = at;
      }
      if (stopped) return;
    }
    if (left >= d) {
      w.pos = q;
      w.path.erase(w.path.begin());
      left -= d;
    } else {
      w.pos = p + (q - p) * (left / d);
      left = 0.0;
    }
  }
  CrewMember& w = u.crew_members[i];
  // Reached also when the path was empty from the start, so a member waiting to enter his next leg
  // tries again each step he is able to move.
  if (floors && w.path.empty() && !w.legs.empty()) {
    if (u.enter_leg(*floors, i) == 0) u.replan(layout, floors, i, u.crew_members[i].goal);
  }
}

}  // namespace sim::crew
