// The masking of the hull grid under crewed turrets and the links to it,
// against the plainest reading of their rules: every hull floor cell takes
// the least clearance class the exact measure gives it under any turret in
// reach; every climb lands on the nearest good hull cell no turret outline
// covers (the largest piece's first), found by looking at every cell; and a
// walk to a goal aboard a turret is the same whether or not the search is
// told no hull cell serves, and whether it is aimed at the hull's ways off
// or searches in order of distance alone.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "sim/nav/floors.hpp"
#include "sim/nav/search.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/core/angles.hpp"
#include "tests/sim/nav/nav_fixtures.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::nav_masking_test {
namespace {

using nav::NONE;
// A 6 m x 3 m hull floor with two ring turrets whose long barrels reach
// over it and over each other's ground; with a door, a doorway beside the
// block between them.
struct TwoTurrets {
  Vehicle v;
  NavGrid hull;
  std::vector<TurretFloor> floors;

  explicit TwoTurrets(bool door = false) {
    for (const Vec2 pivot : {Vec2{1.2, 0.1}, Vec2{3.6, -0.2}})
      test::add_ring_turret(v, {.pivot = pivot, .outer = 0.7, .inner = 0.55, .radius = 1.0, .gun_offset = {0.3, 0.0},
                                .caliber = 0.09, .breech_length = 0.35, .recoil_length = 0.25, .barrel_length = 1.6});
    FloorPlan plan;
    plan.floors.push_back({{{-0.5, -1.5}, {5.5, -1.5}, {5.5, 1.5}, {-0.5, 1.5}}});
    plan.solids.push_back({{2.2, -1.5}, {2.6, -1.5}, {2.6, -0.6}, {2.2, -0.6}});
    if (door) plan.doors.push_back({{{2.2, -0.6}, {2.6, -0.6}, {2.6, 0.3}, {2.2, 0.3}}, true});
    hull = NavGrid::build(std::move(plan));
    for (std::size_t m = 0; m < v.mounts.size(); ++m) {
      floors.push_back(*TurretFloor::build(v, m));
      floors.back().crewed = true;
    }
  }
};

int clearance_class(double d) { return (d >= 0.08) + (d >= nav::CLOSE_FROM) + (d >= 0.155); }

// The masking read plainly: per hull floor cell, the least exact class under
// any turret in reach; blocked cells leave the floor, tight and close ones
// get at least that tier.
std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> masked_plainly(const NavGrid& hull,
                                                                                 std::span<const PosedFloor> posed) {
  std::vector<std::uint8_t> floor = hull.floor_mask(), tier = hull.tier;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    if (!floor[i]) continue;
    int least = 3;
    for (const PosedFloor& p : posed) {
      const Vec2 d = hull.centre(i) - p.pose.pos;
      if (geom::length(d) > p.floor->radius + 0.155 + 0.05) continue;
      least = std::min(least, clearance_class(p.floor->room_at(d.rotated(-p.pose.angle))));
    }
    if (least == 0) floor[i] = 0;
    else if (least < 3) tier[i] = std::max<std::uint8_t>(tier[i], least == 2 ? 1 : 2);
  }
  return {floor, tier};
}

bool even_odd(Vec2 q, std::span<const Vec2> outline) {
  bool in = false;
  for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const Vec2 a = outline[i], b = outline[j];
    if ((q.y < a.y) != (q.y < b.y) && q.x < (b.x - a.x) * ((q.y - a.y) / (b.y - a.y)) + a.x) in = !in;
  }
  return in;
}

// The climb target of a point read plainly: of every good hull cell no
// outline covers within the reach, the nearest (the lower index of equals),
// on the largest piece when it has one.
std::size_t climb_plainly(const NavGrid& h, std::span<const PosedFloor> posed, Vec2 p, double reach,
                          std::optional<std::uint32_t> piece) {
  std::size_t best = nav::NO_CELL;
  double best_d = 0.0;
  for (std::size_t i = 0; i < h.size(); ++i) {
    const bool good = h.is_floor(i) && h.tier[i] < 2 && (i >= h.hazard.size() || h.hazard[i] == 0) &&
                      h.door_of(i) == nav::NO_DOOR;
    if (!good || (piece && h.piece[i] != *piece)) continue;
    const Vec2 c = h.centre(i);
    const double d = geom::length(c - p);
    if (!(d <= reach) || (best != nav::NO_CELL && !(d < best_d))) continue;
    bool covered = false;
    for (const PosedFloor& f : posed)
      covered = covered || (geom::length(c - f.pose.pos) <= f.floor->radius &&
                            even_odd((c - f.pose.pos).rotated(-f.pose.angle), f.floor->outline));
    if (covered) continue;
    best = i;
    best_d = d;
  }
  return best;
}

// Angles the two turrets take: a fine lay, steps of 0.01 rad, jumps, and the
// one that is no number.
std::vector<std::array<double, 2>> courses() {
  std::vector<std::array<double, 2>> out;
  for (int i = 0; i < 30; ++i) out.push_back({0.4 + 0.0003 * i, -2.0 - 0.0007 * i});
  for (int i = 0; i < 30; ++i) out.push_back({0.41 + 0.01 * i, -2.02 + 0.013 * i});
  for (const double a : {3.0, -1.2, 2.2, 0.0, sim::half_pi})
    out.push_back({a, 1.0 - a});
  out.push_back({std::numeric_limits<double>::quiet_NaN(), 0.5});
  return out;
}

TEST(NavMasking, EveryCellTakesTheLeastExactClassOfTheTurretsInReach) {
  const TwoTurrets t;
  nav::MaskScratch scratch;
  std::optional<Floors> before;
  std::size_t masked = 0;
  for (const auto& angles : courses()) {
    const auto posed = nav::turret_poses(t.floors, t.v, angles);
    const auto [floor, tier] = masked_plainly(t.hull, posed);
    // Built whole, and made from the last angles' floors with what the
    // masking learned of the turrets at those angles.
    std::vector<Floors> made;
    made.push_back(nav::floors(t.hull, t.floors, t.v, angles));
    if (before) made.push_back(nav::floors_after(*before, t.hull, t.floors, t.v, angles, &scratch));
    for (const Floors& f : made) {
      ASSERT_TRUE(f.masking);
      EXPECT_EQ(f.masking->floor ? *f.masking->floor : t.hull.floor_mask(), floor) << angles[0];
      EXPECT_EQ(f.hull->tier, tier) << angles[0];
    }
    masked += made[0].masking->cells.size();
    before = made.back();
  }
  EXPECT_GT(masked, 1000u);
}

TEST(NavMasking, ClimbsLandOnTheNearestUncoveredGoodCell) {
  const TwoTurrets t;
  std::size_t climbs = 0;
  for (const auto& angles : courses()) {
    const Floors f = nav::floors(t.hull, t.floors, t.v, angles);
    std::vector<std::size_t> landed;
    for (const FloorLink& l : f.links)
      if (l.climb) landed.push_back(l.to_cell);
    std::vector<std::size_t> plain;
    for (std::size_t k = 0; k < f.floors.size(); ++k) {
      const TurretFloor& tf = *f.floors[k].floor;
      for (const std::size_t a : tf.anchors) {
        const Vec2 p = f.floors[k].pose.pos + tf.grid.centre(a).rotated(f.floors[k].pose.angle);
        std::size_t b = climb_plainly(*f.hull, f.floors, p, tf.radius + 3.0, f.main_piece);
        if (b == nav::NO_CELL) b = climb_plainly(*f.hull, f.floors, p, tf.radius + 3.0, std::nullopt);
        if (b != nav::NO_CELL) plain.push_back(b);
      }
    }
    EXPECT_EQ(landed, plain) << angles[0];
    climbs += landed.size();
  }
  EXPECT_GT(climbs, 20u);
}

TEST(NavMasking, AWalkToATurretIsTheSameToldNoHullCellServes) {
  const TwoTurrets t;
  const NavGrid::DoorCost free = [](std::size_t) { return std::optional<double>(0.0); };
  std::size_t walks = 0;
  const auto all = courses();
  for (std::size_t a = 0; a < all.size(); a += 13) {
    const auto& angles = all[a];
    const Floors f = nav::floors(t.hull, t.floors, t.v, angles);
    for (std::size_t k = 1; k <= f.floors.size(); ++k) {
      // Goals on turret floor k: one cell, and two tiers of cells near its pivot.
      const NavGrid& g = f.grid(k);
      std::size_t spot = nav::NO_CELL;
      for (std::size_t c = 0; c < g.size() && spot == nav::NO_CELL; c += 37)
        if (g.is_floor(c) && g.tier[c] == 0) spot = c;
      ASSERT_NE(spot, nav::NO_CELL);
      const Vec2 at = g.centre(spot);
      const Floors::GoalTest tiers[] = {
          [&](std::size_t fl, Vec2 q) { return fl == k && q == at; },
          [&](std::size_t fl, Vec2 q) { return fl == k && geom::length(q) < 0.3; },
          [&](std::size_t fl, Vec2 q) { return fl >= 1 && geom::length(q) < 0.5; },
      };
      // From hull cells and from cells of every turret floor, this one's too.
      for (std::size_t from = 0; from <= f.floors.size(); ++from) {
        const NavGrid& fg = f.grid(from);
        for (std::size_t start = 0; start < fg.size(); start += from == 0 ? 997 : 61) {
          if (!fg.is_floor(start)) continue;
          for (const std::size_t count : {std::size_t{1}, std::size_t{3}}) {
            const std::span<const Floors::GoalTest> used(tiers, count);
            EXPECT_EQ(f.route_tiers(from, start, used, free, false), f.route_tiers(from, start, used, free))
                << from << " " << start;
            ++walks;
          }
        }
      }
    }
  }
  EXPECT_GT(walks, 100u);
}

TEST(NavMasking, AnAimedWalkToATurretIsThePlainOne) {
  // Door costs: none, one that ties walks through the doorway with walks
  // around it, and a shut door.
  const NavGrid::DoorCost doors[] = {
      [](std::size_t) { return std::optional<double>(0.0); },
      [](std::size_t) { return std::optional<double>(0.25); },
      [](std::size_t) { return std::optional<double>(); },
  };
  std::size_t walks = 0, cells = 0;
  const auto all = courses();
  for (const bool door : {false, true}) {
    const TwoTurrets t(door);
    for (std::size_t a = door ? 3 : 0; a < all.size(); a += 29) {
      const Floors f = nav::floors(t.hull, t.floors, t.v, all[a]);
      for (std::size_t k = 1; k <= f.floors.size(); ++k) {
        const NavGrid& g = f.grid(k);
        std::vector<Vec2> spots;
        for (std::size_t c = 0; c < g.size(); c += 29)
          if (g.is_floor(c) && g.tier[c] == 0) spots.push_back(g.centre(c));
        ASSERT_GE(spots.size(), 2u);
        const Vec2 at = spots[spots.size() / 2];
        // Goal tier sets: one cell; any cell of this floor (many goals at one
        // distance); a ring of cells about the pivot; none in tier 0, so the
        // search runs dry and the fall-backs answer.
        const Floors::GoalTest tiers[][3] = {
            {[&](std::size_t fl, Vec2 q) { return fl == k && q == at; }},
            {[&](std::size_t fl, Vec2) { return fl == k; }},
            {[&](std::size_t fl, Vec2 q) { return fl == k && geom::length(q) > 0.3 && geom::length(q) < 0.4; },
             [&](std::size_t fl, Vec2 q) { return fl >= 1 && geom::length(q) < 0.5; }},
            {[](std::size_t, Vec2) { return false; }, [&](std::size_t fl, Vec2 q) { return fl == k && q == at; },
             [](std::size_t fl, Vec2) { return fl >= 1; }},
        };
        const std::size_t counts[] = {1, 1, 2, 3};
        for (std::size_t from = 0; from <= f.floors.size(); ++from) {
          const NavGrid& fg = f.grid(from);
          for (std::size_t start = 0; start < fg.size(); start += from == 0 ? 613 : 127) {
            if (!fg.is_floor(start)) continue;
            for (std::size_t set = 0; set < std::size(tiers); ++set) {
              for (std::size_t d = 0; d < (door ? std::size(doors) : 1); ++d) {
                const std::span<const Floors::GoalTest> used(tiers[set], counts[set]);
                const auto aimed = nav::route_across(f, from, start, used, doors[d], false, true);
                const auto plain = nav::route_across(f, from, start, used, doors[d], false, false);
                ASSERT_EQ(aimed, plain) << door << " " << a << " " << k << " " << from << " " << start << " " << set
                                        << " " << d;
                ++walks;
                if (aimed)
                  for (const auto& leg : aimed->legs) cells += leg.path.size();
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(walks, 1000u);
  EXPECT_GT(cells, 10000u);
}

TEST(NavMasking, AnAimedWalkBreaksTiesAsThePlainOne) {
  // A 6 m x 3 m hull (0.05 m cells, 120 x 60 of floor) with a block across row 30,
  // mirrored about that row's centre, and climbs set by hand onto one
  // turret floor: from cells mirrored about row 30, the walks around the
  // block and to the mirrored climbs tie, and the plain search takes the
  // one it settles first.
  const TwoTurrets t;
  FloorPlan plan;
  plan.floors.push_back({{{-0.5, -1.5}, {5.5, -1.5}, {5.5, 1.5}, {-0.5, 1.5}}});
  plan.solids.push_back({{2.0, -0.25}, {2.4, -0.25}, {2.4, 0.3}, {2.0, 0.3}});
  Floors f;
  f.hull = std::make_shared<const NavGrid>(NavGrid::build(std::move(plan)));
  f.floors.push_back({&t.floors[0], Pose{{1.0, 0.0}, 0.3}});
  const NavGrid& hull = *f.hull;
  ASSERT_EQ(hull.cols, 121u);
  ASSERT_EQ(hull.rows, 61u);
  const auto at = [&](std::size_t col, std::size_t row) { return row * hull.cols + col; };
  const NavGrid& g = t.floors[0].grid;
  std::vector<std::size_t> seats;
  for (std::size_t c = 0; c < g.size(); c += 41)
    if (g.is_floor(c) && g.tier[c] == 0) seats.push_back(c);
  ASSERT_GE(seats.size(), 2u);
  const std::size_t seat = seats[0], other = seats[seats.size() / 2];
  const Vec2 seat_at = g.centre(seat);
  // Climbs: (hull cell, turret cell).
  const std::vector<std::pair<std::size_t, std::size_t>> climbs[] = {
      {{at(70, 30), seat}},
      {{at(70, 26), seat}, {at(70, 34), seat}},
      {{at(70, 21), seat}, {at(70, 39), other}},
      {{at(100, 24), seat}, {at(100, 36), seat}, {at(20, 30), other}},
  };
  const Floors::GoalTest tiers[][2] = {
      {[&](std::size_t fl, Vec2 q) { return fl == 1 && q == seat_at; }},
      {[](std::size_t fl, Vec2) { return fl == 1; }},
      {[](std::size_t, Vec2) { return false; }, [](std::size_t fl, Vec2) { return fl == 1; }},
  };
  const std::size_t counts[] = {1, 1, 2};
  const NavGrid::DoorCost free = [](std::size_t) { return std::optional<double>(0.0); };
  std::size_t walks = 0;
  for (const auto& set : climbs) {
    f.links.clear();
    for (const auto& [from, to] : set) f.links.push_back({1, to, 0, from, 40.0, true});
    for (const std::size_t start : {at(10, 30), at(29, 30), at(45, 30), at(85, 30), at(110, 30)})
      for (std::size_t k = 0; k < std::size(tiers); ++k) {
        const std::span<const Floors::GoalTest> used(tiers[k], counts[k]);
        const auto aimed = nav::route_across(f, 0, start, used, free, false, true);
        ASSERT_TRUE(aimed);
        EXPECT_EQ(aimed, nav::route_across(f, 0, start, used, free, false, false)) << start << " " << k;
        ++walks;
      }
  }
  EXPECT_EQ(walks, 60u);
}

}  // namespace
}  // namespace sim::nav_masking_test
