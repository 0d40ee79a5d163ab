// A vehicle's floors at given turret angles: masking, links, walks across
// floors, the walking groups, the unit cache and the stored form of Aboard.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/core/json.hpp"
#include "sim/core/maths.hpp"
#include "sim/nav/floors.hpp"
#include "sim/nav/joint.hpp"
#include "sim/shell/shell.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/sim/nav/nav_fixtures.hpp"

namespace sim {
namespace {

// A 6 m x 3 m hull floor with a ring turret (armour between half-sides 0.8
// and 1.0 round an empty room) at pivot (2, 0) carrying one gun.
struct Fixture {
  Vehicle v;
  NavGrid hull;
  std::vector<TurretFloor> floors;

  explicit Fixture(double barrel = 0.2) {
    test::add_ring_turret(v, {.pivot = {2.0, 0.0}, .barrel_length = barrel});
    FloorPlan plan;
    plan.floors.push_back({{{-1, -1.5}, {5, -1.5}, {5, 1.5}, {-1, 1.5}}});
    hull = NavGrid::build(std::move(plan));
    floors.push_back(*TurretFloor::build(v, 0));
    floors[0].crewed = true;
  }
};

// The masking as it is described box by box: every bucket of the turret's
// solids turned to the pose gives a box (grown by 1e-6), every floor cell
// under a box takes the least clearance class of the floors within reach.
// The masking the game runs (a reach circle round each pivot, a scratch of
// what it learned) ends with the same floor cells and tiers.
NavGrid masked_box_by_box(const NavGrid& hull, std::span<const PosedFloor> posed) {
  NavGrid out = hull;
  std::vector<std::pair<Vec2, Vec2>> boxes;
  for (const PosedFloor& p : posed) {
    const SolidBuckets& sb = p.floor->solids;
    const double s = maths::sin(p.pose.angle), c = maths::cos(p.pose.angle);
    for (std::size_t r = 0; r < sb.rows; ++r)
      for (std::size_t col = 0; col < sb.cols; ++col) {
        if (sb.cells[r * sb.cols + col].empty()) continue;
        const double x0 = sb.origin.x + static_cast<double>(col) * sb.size;
        const double y0 = sb.origin.y + static_cast<double>(r) * sb.size;
        Vec2 lo{inf, inf}, hi{-inf, -inf};
        for (const Vec2 q : {Vec2{x0, y0}, Vec2{x0 + sb.size, y0}, Vec2{x0 + sb.size, y0 + sb.size}, Vec2{x0, y0 + sb.size}}) {
          const Vec2 w = p.pose.pos + Vec2{(q.x * c) - (q.y * s), (q.y * c) + (q.x * s)};
          lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
          hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
        }
        boxes.push_back({lo - Vec2{1e-6, 1e-6}, hi + Vec2{1e-6, 1e-6}});
      }
  }
  std::vector<bool> seen(out.size(), false);
  bool changed = false;
  for (const auto& [lo, hi] : boxes) {
    const auto first = [&](double v, double o) { return static_cast<std::ptrdiff_t>(std::max(std::floor((v - o) / out.cell), 0.0)); };
    const auto last = [&](double v, double o, std::size_t n) {
      return std::min(static_cast<std::ptrdiff_t>(std::ceil((v - o) / out.cell)), static_cast<std::ptrdiff_t>(n) - 1);
    };
    for (std::ptrdiff_t row = first(lo.y, out.origin.y); row <= last(hi.y, out.origin.y, out.rows); ++row)
      for (std::ptrdiff_t col = first(lo.x, out.origin.x); col <= last(hi.x, out.origin.x, out.cols); ++col) {
        const std::size_t g = static_cast<std::size_t>(row) * out.cols + static_cast<std::size_t>(col);
        if (!out.is_floor(g) || seen[g]) continue;
        seen[g] = true;
        const Vec2 centre = out.centre(g);
        double q = inf;
        for (const PosedFloor& p : posed) {
          if (geom::length(centre - p.pose.pos) > p.floor->radius + 0.155 + 0.05) continue;
          const double s = maths::sin(-p.pose.angle), c = maths::cos(-p.pose.angle);
          const Vec2 d = centre - p.pose.pos;
          const double h = p.floor->room_class_in(p.floor->raster(), {(d.x * c) - (d.y * s), (d.y * c) + (d.x * s)});
          if (h == h) q = std::min(q, h);
        }
        if (q >= 0.155) continue;
        if (q < 0.08) out.piece[g] = nav::NONE;
        else out.tier[g] = std::max<std::uint8_t>(out.tier[g], q >= nav::CLOSE_FROM ? 1 : 2);
        changed = true;
      }
  }
  if (changed) {
    const std::size_t doors = out.door_rooms.size();
    out.door_rooms.clear();
    out.label(out.floor_mask(), doors);
  }
  return out;
}

TEST(NavFloors, MaskingIsTheBoxByBoxMasking) {
  for (const double barrel : {0.2, 2.0}) {
    const Fixture f(barrel);
    for (const double angle : {0.0, 0.3, std::numbers::pi / 4, 2.0, -2.9}) {
      const double angles[] = {angle};
      const auto posed = nav::turret_poses(f.floors, f.v, angles);
      const NavGrid game = nav::masked_hull(f.hull, posed);
      const NavGrid reference = masked_box_by_box(f.hull, posed);
      ASSERT_EQ(game.size(), reference.size());
      for (std::size_t g = 0; g < game.size(); ++g) {
        ASSERT_EQ(game.is_floor(g), reference.is_floor(g)) << barrel << " " << angle << " cell " << g;
        if (game.is_floor(g)) {
          ASSERT_EQ(game.tier[g], reference.tier[g]) << barrel << " " << angle << " cell " << g;
        }
      }
    }
  }
}

TEST(NavFloors, MaskingAndLinks) {
  const Fixture f;
  const double angles[] = {0.0};
  const Floors fl = nav::floors(f.hull, f.floors, f.v, angles);
  ASSERT_EQ(fl.floors.size(), 1u);
  // Under the ring's armour the hull is no floor; the ring leaves an island inside.
  EXPECT_FALSE(fl.hull->is_floor(fl.hull->cell_at({2.9, 0.0})));
  EXPECT_TRUE(fl.hull->is_floor(fl.hull->cell_at({0.0, 0.0})));
  EXPECT_EQ(fl.hull->piece_count, 2u);
  // An enclosed turret has no step-across links, one climb per anchor, to a cell outside its outline.
  ASSERT_EQ(fl.links.size(), 1u);
  EXPECT_TRUE(fl.links[0].climb);
  EXPECT_EQ(fl.links[0].cost, 40.0);
  const Vec2 target = fl.hull->centre(fl.links[0].to_cell);
  EXPECT_GT(std::max(std::fabs(target.x - 2.0), std::fabs(target.y)), 1.0);
  // No crewed floor: the hull grid unmasked.
  std::vector<TurretFloor> idle = f.floors;
  idle[0].crewed = false;
  const Floors bare = nav::floors(f.hull, idle, f.v, angles);
  EXPECT_EQ(*bare.hull, f.hull);
  EXPECT_TRUE(bare.links.empty());
  // A scratch reused between maskings gives the same grid.
  nav::MaskScratch scratch;
  const auto posed = nav::turret_poses(f.floors, f.v, angles);
  EXPECT_EQ(nav::masked_hull(f.hull, posed, &scratch), *fl.hull);
  EXPECT_EQ(nav::masked_hull(f.hull, posed, &scratch), *fl.hull);
  // A scratch carried across turning angles never changes a result.
  nav::MaskScratch turning;
  for (int tick = 0; tick < 20; ++tick) {
    const double a[] = {0.004 * tick};
    const auto p = nav::turret_poses(f.floors, f.v, a);
    ASSERT_EQ(nav::masked_hull(f.hull, p, &turning), nav::masked_hull(f.hull, p)) << tick;
  }
}

// A barrel reaching out over the hull floor: cells beside it lose the floor,
// become tight or close, or stay as they were, by their clearance class.
TEST(NavFloors, MaskingTiersBesideABarrel) {
  const Fixture f(2.0);  // muzzle at hull x 4.5, barrel half-width 0.08
  const double angles[] = {0.0};
  const NavGrid masked = nav::masked_hull(f.hull, nav::turret_poses(f.floors, f.v, angles));
  struct Case {
    double y;            // cell centre near this height at hull x 3.975
    int tier;            // -1: no floor
  } cases[] = {{0.125, -1}, {0.175, 2}, {0.225, 1}, {0.275, 0}};
  for (const Case& c : cases) {
    const std::size_t cell = masked.cell_at({3.975, c.y});
    ASSERT_NE(cell, nav::NO_CELL);
    if (c.tier < 0) {
      EXPECT_FALSE(masked.is_floor(cell)) << c.y;
    } else {
      ASSERT_TRUE(masked.is_floor(cell)) << c.y;
      EXPECT_EQ(masked.tier[cell], c.tier) << c.y;
    }
  }
}

TEST(NavFloors, WalkOntoTheTurret) {
  const Fixture f;
  const double angles[] = {std::numbers::pi / 2};
  const Floors fl = nav::floors(f.hull, f.floors, f.v, angles);
  const auto start = fl.start(std::nullopt, {-0.5, 0.0}, 0.3);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->first, 0u);
  EXPECT_FALSE(fl.start(Aboard{3, {}}, {}, 0.3));
  const auto aboard = fl.start(Aboard{0, {-0.5, 0.5}}, {}, 0.3);
  ASSERT_TRUE(aboard);
  EXPECT_EQ(aboard->first, 1u);
  const Vec2 spot = fl.grid(1).centre(aboard->second);
  const Floors::GoalTest goal = [&](std::size_t k, Vec2 p) { return k == 1 && p == spot; };
  const auto route = fl.route_tiers(start->first, start->second, std::span(&goal, 1),
                                    [](std::size_t) { return std::optional<double>(0.0); });
  ASSERT_TRUE(route);
  ASSERT_EQ(route->legs.size(), 2u);
  EXPECT_EQ(route->climbs, (std::vector<bool>{false, true}));
  EXPECT_EQ(route->legs[1].mount, std::optional<std::size_t>(0));
  EXPECT_EQ(route->legs[1].path.back(), spot);
  EXPECT_GT(route->length(), 0.0);
  EXPECT_GE(route->effort(fl), route->length());
  // Already there: one leg of one point.
  const auto here = fl.route_tiers(1, aboard->second, std::span(&goal, 1), [](std::size_t) { return std::optional<double>(0.0); });
  ASSERT_TRUE(here);
  ASSERT_EQ(here->legs.size(), 1u);
  EXPECT_EQ(here->legs[0].path, (std::vector<Vec2>{spot}));
  EXPECT_EQ(here->climbs, (std::vector<bool>{false}));
  EXPECT_FALSE(fl.route_tiers(2, 0, std::span(&goal, 1), [](std::size_t) { return std::optional<double>(0.0); }));
  // Goals on floors.
  EXPECT_TRUE(nav::goal_on(f.floors, f.v, fl.floors, 0, {0, 1}, nav::Goal{nav::Goal::Point{{0.05, 1}}}));
  EXPECT_FALSE(nav::goal_on(f.floors, f.v, fl.floors, 0, {0, 1}, nav::Goal{nav::Goal::Point{{0.0501, 1}}}));
  EXPECT_TRUE(nav::goal_on(f.floors, f.v, fl.floors, 1, {0, 0}, nav::Goal{nav::Goal::Aboard{0, {0.04, 0}}}));
  EXPECT_FALSE(nav::goal_on(f.floors, f.v, fl.floors, 1, {0, 0}, nav::Goal{nav::Goal::Aboard{1, {0, 0}}}));
}

TEST(NavFloors, JointGroups) {
  const Fixture f;
  const double angles[] = {0.0};
  const Floors fl = nav::floors(f.hull, f.floors, f.v, angles);
  const Joint j = Joint::build(f.floors, f.v, fl, std::nullopt);
  EXPECT_FALSE(j.rooms);
  ASSERT_EQ(j.turrets.size(), 1u);
  // The climb joins the turret floor to the hull's main piece, named by its hull id.
  const std::uint32_t main = j.hull_groups[fl.hull->piece[fl.links[0].to_cell]];
  EXPECT_EQ(j.turrets[0].second, (std::vector<std::uint32_t>{main}));
  EXPECT_EQ(j.groups_reaching(f.floors, f.v, Thing{Thing::Breech{0}}), (std::vector<std::uint32_t>{main}));
  // The island inside the ring stays a group of its own.
  ASSERT_TRUE(fl.hull->is_floor(fl.hull->cell_at({2.0, 0.6})));
  const std::uint32_t island = j.hull_groups[fl.hull->piece[fl.hull->cell_at({2.0, 0.6})]];
  EXPECT_NE(island, main);
  // Blocked flags given with no doors: the rooms are the pieces.
  const bool none[] = {false};
  const Joint jb = Joint::build(f.floors, f.v, fl, std::span<const bool>(none));
  ASSERT_TRUE(jb.rooms);
  EXPECT_EQ(jb.rooms->size(), fl.hull->piece_count);
  // A wound, not a fixed thing, is computed afresh.
  EXPECT_TRUE(j.groups_reaching(f.floors, f.v, Thing{Thing::Wound{{50, 50}, {51, 50}}}).empty());
}

TEST(NavFloors, BlockedDoorsSplitRooms) {
  Fixture f;
  // A bulkhead at x = 0 with a doorway in its middle splits the hull into two rooms.
  FloorPlan plan;
  plan.floors.push_back({{{-1, -1.5}, {5, -1.5}, {5, 1.5}, {-1, 1.5}}});
  plan.walls.push_back({{0, -1.5}, {0, -0.3}});
  plan.walls.push_back({{0, 0.3}, {0, 1.5}});
  plan.doors.push_back({{{-0.05, -0.3}, {0.05, -0.3}, {0.05, 0.3}, {-0.05, 0.3}}, true});
  f.hull = NavGrid::build(std::move(plan));
  ASSERT_EQ(f.hull.door_rooms.size(), 1u);
  ASSERT_EQ(f.hull.door_rooms[0].size(), 2u);
  const double angles[] = {0.0};
  const Floors fl = nav::floors(f.hull, f.floors, f.v, angles);
  const std::size_t left = fl.hull->cell_at({-0.5, 1.0}), right = fl.hull->cell_at({0.5, 1.0});
  const Joint open = Joint::build(f.floors, f.v, fl, std::nullopt);
  EXPECT_EQ(open.hull_groups[open.hull_id(left)], open.hull_groups[open.hull_id(right)]);
  const bool shut[] = {true}, ajar[] = {false};
  const Joint blocked = Joint::build(f.floors, f.v, fl, std::span<const bool>(shut));
  EXPECT_NE(blocked.hull_groups[blocked.hull_id(left)], blocked.hull_groups[blocked.hull_id(right)]);
  const Joint joined = Joint::build(f.floors, f.v, fl, std::span<const bool>(ajar));
  EXPECT_EQ(joined.hull_id(left), joined.hull_id(right));
  EXPECT_EQ(joined.hull_id(right), 0u);  // joined rooms take the lower room's id
  // A walk through the doorway on the hull lists the door once.
  const auto from = fl.start(std::nullopt, {-0.5, 0.0}, 0.3);
  const Floors::GoalTest goal = [&](std::size_t k, Vec2 p) { return k == 0 && p.x > 0.6; };
  const auto route = fl.route_tiers(from->first, from->second, std::span(&goal, 1),
                                    [](std::size_t) { return std::optional<double>(1.0); });
  ASSERT_TRUE(route);
  EXPECT_EQ(route->doors, (std::vector<std::size_t>{0}));
}

TEST(NavFloors, CacheKeysAndAboardJson) {
  CrewNav nav;
  const auto grid = std::make_shared<const NavGrid>();
  nav.hull = std::pair{CrewNav::Key{1, 2}, grid};
  const std::uint64_t same[] = {1, 2}, longer[] = {1, 2, 3};
  EXPECT_EQ(nav.hull_for(same), grid);
  EXPECT_EQ(nav.hull_for(longer), nullptr);
  nav.recall_hull({7}, grid);
  const CrewNav copy = nav;
  const std::uint64_t seven[] = {7};
  EXPECT_EQ(copy.recalled_hull(seven), grid);
  EXPECT_EQ(copy.hull_for(same), grid);

  const auto a = json::from_str<std::optional<Aboard>>(R"({"mount": 1, "at": {"x": 0.2, "y": -0.1}})");
  const auto b = json::from_str<std::optional<Aboard>>(R"([1, {"x": 0.2, "y": -0.1}])");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(**a, (Aboard{1, {0.2, -0.1}}));
  EXPECT_EQ(json::from_str<std::optional<Aboard>>("null").value(), std::nullopt);
  const auto missing = json::from_str<Aboard>(R"({"at": {"x": 0, "y": 0}})");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("missing field `mount`"), std::string::npos) << missing.error();
  EXPECT_EQ(json::to_string(Aboard{1, {0.5, 0.0}}), R"({"mount":1,"at":{"x":0.5,"y":0.0}})");
  const auto short_array = json::from_str<Aboard>("[1]");
  ASSERT_FALSE(short_array);
  EXPECT_NE(short_array.error().find("struct Aboard with 2 elements"), std::string::npos) << short_array.error();
  EXPECT_FALSE(json::from_str<Aboard>(R"([1, {"x": 0, "y": 0}, 3])"));
}

}  // namespace
}  // namespace sim
