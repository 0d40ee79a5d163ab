// Where a turret floor's climbs land on the hull: the nearest good hull
// cell (floor below the tightest tier, no hazard, no doorway) that no
// posed turret floor covers, within the floor's reach plus three metres,
// in the hull's largest piece when one there will do; the lower index
// among equally near cells. The floors' ring scan, which passes over rows
// and columns by their offsets, is checked against every hull cell in turn.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>
#include <numbers>

#include "sim/core/maths.hpp"
#include "sim/crew/layout.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/crew/turret_seats.hpp"
#include "sim/design/samples.hpp"
#include "sim/nav/floors.hpp"
#include "sim/roster/designs.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::nav_climb_targets_test {
namespace {

bool inside(Vec2 q, const std::vector<Vec2>& outline) {
  bool in = false;
  for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const Vec2 a = outline[i], b = outline[j];
    if ((q.y < a.y) != (q.y < b.y) && q.x < (b.x - a.x) * ((q.y - a.y) / (b.y - a.y)) + a.x) in = !in;
  }
  return !outline.empty() && in;
}

// The point turned by `a` as the floors turn it (sine and cosine taken once).
Vec2 turned(Vec2 v, double a) {
  const double s = maths::sin(a), c = maths::cos(a);
  return {(v.x * c) - (v.y * s), (v.y * c) + (v.x * s)};
}

bool covered(const Floors& f, Vec2 c) {
  for (const PosedFloor& p : f.floors)
    if (inside(turned(c - p.pose.pos, -p.pose.angle), p.floor->outline)) return true;
  return false;
}

// Every hull cell asked: the nearest good, uncovered one within the reach.
std::size_t nearest_good(const Floors& f, Vec2 p, double reach, std::optional<std::uint32_t> piece) {
  const NavGrid& h = *f.hull;
  std::size_t best = nav::NO_CELL;
  double best_d = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < h.size(); ++i) {
    if (!h.is_floor(i) || h.tier[i] >= 2 || (i < h.hazard.size() && h.hazard[i] != 0) || h.door_of(i) != nav::NO_DOOR)
      continue;
    if (piece && h.piece[i] != *piece) continue;
    const Vec2 off = h.centre(i) - p;
    const double d = std::sqrt(off.x * off.x + off.y * off.y);
    if (!(d <= reach) || !(d < best_d) || covered(f, h.centre(i))) continue;
    best = i;
    best_d = d;
  }
  return best;
}

// Checks every climb of the floors against the cell every hull cell asked
// gives; returns the climbs' landing cells in the order checked.
std::vector<std::size_t> check_climbs(const Floors& f, const char* name, int step) {
  std::vector<std::size_t> landed;
  for (std::size_t k = 0; k < f.floors.size(); ++k) {
    const TurretFloor& tf = *f.floors[k].floor;
    for (const std::size_t a : tf.anchors) {
      const Vec2 p = f.floors[k].pose.pos + turned(tf.grid.centre(a), f.floors[k].pose.angle);
      const double reach = tf.radius + 3.0;
      std::size_t want = nearest_good(f, p, reach, f.main_piece);
      if (want == nav::NO_CELL) want = nearest_good(f, p, reach, std::nullopt);
      std::size_t got = nav::NO_CELL;
      for (const FloorLink& l : f.links)
        if (l.climb && l.from_floor == k + 1 && l.from_cell == a) got = l.to_cell;
      EXPECT_EQ(got, want) << name << " step " << step << " anchor " << a;
      landed.push_back(got);
    }
  }
  return landed;
}

struct Case {
  const char* name;
  const Vehicle& (*vehicle)();
};

const Vehicle& shield_crewed() {
  static const Vehicle v = contents::crewed_turrets(samples::casemate_tank(), true).compile_vehicle();
  return v;
}
const Vehicle& heavy_tank() {
  static const Vehicle v = roster::blueprint(StockDesign::HeavyTank).compile_vehicle();
  return v;
}

TEST(NavClimbTargets, EachClimbLandsOnTheNearestGoodUncoveredCell) {
  // The casemate's gun shield climbs to the hull on either side; the heavy
  // tank's crewed turret climbs down through its floor.
  const Case cases[] = {{"shield", shield_crewed}, {"heavy tank", heavy_tank}};
  for (const Case& c : cases) {
    const Vehicle& v = c.vehicle();
    const CrewLayout& layout = crew::layout(v);
    std::size_t anchors = 0;
    // Slewing across a turn and a half, the climbs' anchors sweeping over
    // cells the turret's parts take out and give back.
    for (int step = 0; step <= 96; ++step) {
      std::vector<double> angles(v.mounts.size());
      for (std::size_t m = 0; m < angles.size(); ++m) angles[m] = v.mounts[m].traverse.centre - 1.2 + 0.025 * step;
      const Floors f = nav::floors(layout.hull, layout.floors, v, angles);
      anchors += check_climbs(f, c.name, step).size();
    }
    EXPECT_GT(anchors, 0u) << c.name;
  }
}

// Floors made from the floors of other angles first try the cells those
// floors' climbs landed on, as a bound on each new climb's search: whatever
// cell an earlier climb names (where it landed, where the new one lands or
// beside it, a cell far off, covered or off the floor, one past the grid),
// the new climbs land where every hull cell asked puts them, as the floors
// built whole have them.
TEST(NavClimbTargets, ClimbsMadeFromOtherAnglesLandWhereverTheEarlierOnesNamed) {
  struct Named {
    const char* name;
    std::size_t (*cell)(const NavGrid& h, std::size_t landed, std::size_t now, int step);
  };
  const Named named[] = {
      {"where it landed", [](const NavGrid&, std::size_t landed, std::size_t, int) { return landed; }},
      {"where the new one lands", [](const NavGrid&, std::size_t, std::size_t now, int) { return now; }},
      {"one after", [](const NavGrid&, std::size_t, std::size_t now, int) { return now + 1; }},
      {"one before", [](const NavGrid&, std::size_t, std::size_t now, int) { return now - 1; }},
      {"a row on", [](const NavGrid& h, std::size_t, std::size_t now, int) { return now + h.cols; }},
      {"a row back", [](const NavGrid& h, std::size_t, std::size_t now, int) { return now - h.cols; }},
      {"the first cell", [](const NavGrid&, std::size_t, std::size_t, int) { return std::size_t{0}; }},
      {"the last cell", [](const NavGrid& h, std::size_t, std::size_t, int) { return h.size() - 1; }},
      {"a cell anywhere",
       [](const NavGrid& h, std::size_t, std::size_t now, int step) {
         return (now * 7919 + static_cast<std::size_t>(step) * 104729) % h.size();
       }},
      {"past the grid", [](const NavGrid& h, std::size_t, std::size_t, int) { return h.size() + 5; }},
      {"no cell", [](const NavGrid&, std::size_t, std::size_t, int) { return nav::NO_CELL; }},
  };
  const Case cases[] = {{"shield", shield_crewed}, {"heavy tank", heavy_tank}};
  for (const Case& c : cases) {
    const Vehicle& v = c.vehicle();
    const CrewLayout& layout = crew::layout(v);
    std::size_t climbs = 0;
    for (int step = 0; step <= 24; ++step) {
      std::vector<double> angles(v.mounts.size()), earlier(v.mounts.size());
      for (std::size_t m = 0; m < angles.size(); ++m) {
        angles[m] = v.mounts[m].traverse.centre - 0.6 + 0.05 * step;
        earlier[m] = angles[m] - 0.03 - 0.2 * (step % 3);
      }
      const Floors whole = nav::floors(layout.hull, layout.floors, v, angles);
      const Floors before = nav::floors(layout.hull, layout.floors, v, earlier);
      for (const Named& n : named) {
        Floors told = before;
        for (FloorLink& l : told.links) {
          if (!l.climb) continue;
          std::size_t now = nav::NO_CELL;
          for (const FloorLink& w : whole.links)
            if (w.climb && w.from_floor == l.from_floor && w.from_cell == l.from_cell) now = w.to_cell;
          if (now == nav::NO_CELL) now = l.to_cell;
          l.to_cell = n.cell(*told.hull, l.to_cell, now, step);
          ++climbs;
        }
        const Floors made = nav::floors_after(told, layout.hull, layout.floors, v, angles);
        check_climbs(made, n.name, step);
        EXPECT_EQ(made.links, whole.links) << c.name << ", " << n.name << ", step " << step;
      }
    }
    EXPECT_GT(climbs, 0u) << c.name;
  }
}

TEST(NavClimbTargets, AFloorWhoseOutlineChangesIsCoveredByItsNewOutline) {
  // What an outline covers is kept between sets of floors: floors whose
  // outline is drawn out (as many corners, other bits) right after floors
  // with the old one must be covered by the new one, and the climbs come
  // out otherwise somewhere, or the check would pass with a stale cover.
  const Vehicle& v = shield_crewed();
  const CrewLayout& layout = crew::layout(v);
  std::vector<TurretFloor> drawn_out(layout.floors.begin(), layout.floors.end());
  for (TurretFloor& tf : drawn_out)
    for (Vec2& o : tf.outline) o = o * 1.5;
  bool moved = false;
  for (int step = 0; step <= 24; ++step) {
    std::vector<double> angles(v.mounts.size());
    for (std::size_t m = 0; m < angles.size(); ++m) angles[m] = v.mounts[m].traverse.centre - 1.2 + 0.1 * step;
    const std::vector<std::size_t> before = check_climbs(nav::floors(layout.hull, layout.floors, v, angles), "whole", step);
    const std::vector<std::size_t> after = check_climbs(nav::floors(layout.hull, drawn_out, v, angles), "drawn out", step);
    moved = moved || before != after;
  }
  EXPECT_TRUE(moved);
}

// The step-off cells' crossings, which count the cells' columns and rows
// along the grid, against each cell's centre worked out by NavGrid::centre
// and rounded by NavGrid::cell_at. The pivot is moved by fractions of a hull cell (a half
// and the floats beside it among them), so that at angle 0, where the turn
// moves nothing, points fall on and beside the cells' halves. Besides the
// vehicle's own hull, a plain floor round the turret takes every step-off.
TEST(NavClimbTargets, CrossingsLandWhereEachCentreRounds) {
  const Vehicle& v = shield_crewed();
  const CrewLayout& layout = crew::layout(v);
  std::size_t met = 0, found = 0;
  for (const TurretFloor& tf : layout.floors) {
    if (!tf.crewed) continue;
    met += tf.open_cells.size();
    const Vec2 pivot = v.mounts[tf.mount].pivot;
    FloorPlan plan;
    plan.floors.push_back({pivot + Vec2{-3.0, -3.0}, pivot + Vec2{3.0, -3.0}, pivot + Vec2{3.0, 3.0}, pivot + Vec2{-3.0, 3.0}});
    const NavGrid plain = NavGrid::build(std::move(plan));
    for (const NavGrid* hull : {&layout.hull, &plain}) {
      const double half = 0.5 * hull->cell;
      const double shifts[] = {0.0, 0.25 * hull->cell, half, std::nextafter(half, 0.0), std::nextafter(half, 1.0), -half};
      for (const double dx : shifts)
        for (const double dy : {0.0, half, -std::nextafter(half, 0.0)})
          for (const double angle : {0.0, 0.3, -1.1, 2.5, std::numbers::pi, 1e-13}) {
            const Pose pose{pivot + Vec2{dx, dy}, angle};
            std::vector<std::pair<std::size_t, std::size_t>> want;
            for (const std::size_t g : tf.open_cells) {
              const std::size_t h = hull->cell_at(pose.pos + turned(tf.grid.centre(g), angle));
              if (h == nav::NO_CELL || !hull->is_floor(h) || hull->tier[h] >= 2 ||
                  (h < hull->hazard.size() && hull->hazard[h] != 0) || hull->door_of(h) != nav::NO_DOOR)
                continue;
              want.emplace_back(g, h);
            }
            EXPECT_EQ(nav::crossings(tf, *hull, pose), want) << dx << " " << dy << " " << angle;
            found += want.size();
          }
    }
  }
  EXPECT_GT(met, 0u);
  EXPECT_GT(found, 0u);
}

}  // namespace
}  // namespace sim::nav_climb_targets_test
