// The route graph: nodes at the pushed-out corners of the grown obstacle
// pieces, tangent links, A* routes, straight drives, temporary obstacles,
// and the world's cache of one graph per clearance.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "sim/world/nav_cache.hpp"
#include "sim/ai/nav_graph.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/world/world.hpp"
#include "tests/sim/ai/ai_fixtures.hpp"

namespace sim {
namespace {

World field(double half_size) { return World::make(half_size, 1).value(); }

Obstacle wall(Vec2 at, double length, double width) { return Obstacle::block(at, length, width, 0.0, MaterialId{3}); }

// No segment of the route runs through an obstacle part.
void expect_clear_of(const std::vector<Vec2>& route, Vec2 from, const std::vector<Obstacle>& obstacles) {
  const std::vector<ConvexPiece> parts = nav_graph::obstacle_parts(obstacles);
  Vec2 a = from;
  for (const Vec2& b : route) {
    for (const ConvexPiece& p : parts) EXPECT_FALSE(p.crosses(a, b)) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
    a = b;
  }
}

double length_of(const std::vector<Vec2>& route, Vec2 from) {
  double l = 0.0;
  for (const Vec2& b : route) {
    l += geom::length(b - from);
    from = b;
  }
  return l;
}

TEST(NavGraph, WithoutObstaclesThereAreNoNodesAndEveryRouteIsItsGoal) {
  const NavGraph g = NavGraph::build({}, 100.0, 2.0);
  EXPECT_TRUE(g.nodes.empty());
  EXPECT_EQ(g.route({-50, 3}, {40, -7}), (std::vector<Vec2>{{40, -7}}));
  // Even a goal outside the battlefield's margin, when the straight way is open.
  EXPECT_EQ(g.route({0, 0}, {500, 0}), (std::vector<Vec2>{{500, 0}}));
  EXPECT_TRUE(g.clear({0, 0}, {90, 90}));
}

TEST(NavGraph, RoutesGoRoundAWallByItsCorners) {
  const std::vector<Obstacle> obstacles{wall({0, 0}, 2, 20)};
  const NavGraph g = NavGraph::build(obstacles, 100.0, 2.0);
  // A block has four corners; grown and pushed out, each corner may be
  // bevelled, but every node stays within the battlefield and outside all pieces.
  ASSERT_GE(g.nodes.size(), 4u);
  for (const Vec2& n : g.nodes) EXPECT_TRUE(g.usable(n));
  const Vec2 from{-15, 0}, to{15, 0};
  EXPECT_FALSE(g.clear(from, to));
  const auto route = g.route(from, to);
  ASSERT_TRUE(route);
  ASSERT_GE(route->size(), 2u);
  EXPECT_EQ(route->back(), to);
  EXPECT_NE(route->front(), from);
  expect_clear_of(*route, from, obstacles);
  // Round the end of the wall, 10 m from the middle plus the clearance.
  EXPECT_GT(length_of(*route, from), 2.0 * std::sqrt(15.0 * 15.0 + 12.0 * 12.0) - 1.0);
  EXPECT_LT(length_of(*route, from), 2.0 * std::sqrt(15.0 * 15.0 + 13.0 * 13.0) + 1.0);
  // Every link stands at both ends with one length.
  for (std::size_t i = 0; i < g.links.size(); ++i)
    for (const NavLink& l : g.links[i]) {
      const auto& back = g.links[l.to];
      EXPECT_TRUE(std::any_of(back.begin(), back.end(), [&](const NavLink& m) { return m.to == i && m.length == l.length; }));
    }
}

TEST(NavGraph, NeighbouringCornersOfOnePieceAreLinked) {
  const NavGraph g = NavGraph::build(std::vector<Obstacle>{wall({0, 0}, 4, 4)}, 100.0, 1.0);
  ASSERT_GE(g.nodes.size(), 4u);
  for (std::size_t i = 0; i < g.nodes.size(); ++i) {
    const std::size_t next = (i + 1) % g.nodes.size();
    const auto& l = g.links[i];
    EXPECT_TRUE(std::any_of(l.begin(), l.end(), [&](const NavLink& m) { return m.to == next; })) << i;
  }
}

TEST(NavGraph, AGoalNoNodeReachesHasNoRoute) {
  // A closed yard of four walls round (50, 50).
  const std::vector<Obstacle> yard{wall({50, 62}, 26, 2), wall({50, 38}, 26, 2), wall({38, 50}, 2, 26),
                                   wall({62, 50}, 2, 26)};
  const NavGraph g = NavGraph::build(yard, 100.0, 1.0);
  EXPECT_FALSE(g.route({0, 0}, {50, 50}));
  EXPECT_TRUE(g.route({45, 45}, {55, 55}));
  // A graph whose corners all lie beyond the margin has no nodes: only the
  // straight way is left.
  const NavGraph wide = NavGraph::build(std::vector<Obstacle>{wall({0, 0}, 100, 4)}, 30.0, 1.0);
  EXPECT_TRUE(wide.nodes.empty());
  EXPECT_FALSE(wide.route({0, -10}, {0, 10}));
  EXPECT_EQ(wide.route({-10, -10}, {10, -10}), (std::vector<Vec2>{{10, -10}}));
}

TEST(NavGraph, CornersNearTheEdgeOrInsideAnotherPieceAreNoNodes) {
  // Two blocks overlapping once grown: the corners facing each other lie in the other's piece.
  const NavGraph pair = NavGraph::build(std::vector<Obstacle>{wall({0, 0}, 2, 2), wall({2.5, 0}, 2, 6)}, 100.0, 1.0);
  for (const Vec2& n : pair.nodes) {
    for (const ConvexPiece& p : pair.pieces) EXPECT_FALSE(nav_graph::inside(p, n));
  }
  EXPECT_LT(pair.nodes.size(), 8u);
  const NavGraph alone = NavGraph::build(std::vector<Obstacle>{wall({0, 0}, 2, 2)}, 100.0, 1.0);
  EXPECT_EQ(alone.nodes.size(), 4u);
  // A block by the edge of a 20 m field: its corners within 1 m of the edge are left out.
  const NavGraph edge = NavGraph::build(std::vector<Obstacle>{wall({17, 0}, 2, 2)}, 20.0, 1.0);
  for (const Vec2& n : edge.nodes) EXPECT_LE(n.x, 19.0);
  EXPECT_LT(edge.nodes.size(), alone.nodes.size());
}

TEST(NavGraph, AStartInsideAGrownPieceStillGetsARouteButNeverThroughTheWall) {
  const std::vector<Obstacle> obstacles{wall({0, 0}, 2, 20)};
  const NavGraph g = NavGraph::build(obstacles, 100.0, 2.0);
  // 2.5 m from the wall's middle: inside its piece grown by 2 m.
  const Vec2 from{-2.5, 0};
  EXPECT_TRUE(nav_graph::inside(g.pieces[0], from));
  EXPECT_TRUE(g.clear(from, {-20, 0}));
  EXPECT_EQ(g.route(from, {-20, 5}), (std::vector<Vec2>{{-20, 5}}));
  // Across the wall the grown piece is passed over, the wall itself is not.
  EXPECT_FALSE(g.clear(from, {20, 0}));
  const auto across = g.route(from, {20, 0});
  ASSERT_TRUE(across);
  EXPECT_GE(across->size(), 2u);
  expect_clear_of(*across, from, obstacles);
}

TEST(NavGraph, ExtraPiecesKillNodesCutLinksAndBringTheirOwnCorners) {
  const std::vector<Obstacle> obstacles{wall({0, 0}, 2, 20)};
  const NavGraph g = NavGraph::build(obstacles, 100.0, 2.0);
  // A parked vehicle across the way round the north end of the wall.
  const ConvexPiece parked = ConvexPiece::rect(Pose{{0, 12.5}, 0.0}, 4.0, 3.0);
  const NavGraph crowd = g.with_extra({parked});
  ASSERT_EQ(crowd.extra.size(), 1u);
  EXPECT_GT(crowd.nodes.size(), g.nodes.size());
  for (std::size_t k = 0; k < g.nodes.size(); ++k)
    EXPECT_EQ(crowd.alive[k] == 0, nav_graph::inside(parked, g.nodes[k])) << k;
  for (std::size_t k = 0; k < crowd.nodes.size(); ++k)
    for (const NavLink& l : crowd.links[k]) {
      EXPECT_TRUE(crowd.alive[l.to]);
      EXPECT_FALSE(parked.crosses(crowd.nodes[k], crowd.nodes[l.to]));
    }
  EXPECT_TRUE(g.extra.empty());  // the cached graph is untouched
  const auto route = crowd.route({-15, 8}, {15, 8});
  ASSERT_TRUE(route);
  Vec2 a{-15, 8};
  for (const Vec2& b : *route) {
    EXPECT_FALSE(parked.crosses(a, b));
    a = b;
  }
}

TEST(NavCache, OneGraphPerClearanceKeyRebuiltWhenTheObstaclesChange) {
  World w = field(100.0);
  w.obstacles.push_back(wall({0, 0}, 2, 20));
  NavCache cache;
  const NavGraph* a = &cache.graph(w, 1.01);
  EXPECT_EQ(a->clearance, 1.25);
  EXPECT_EQ(&cache.graph(w, 1.25), a);
  const NavGraph* b = &cache.graph(w, 1.0);
  EXPECT_NE(b, a);
  EXPECT_EQ(b->clearance, 1.0);
  EXPECT_EQ(cache.graphs.size(), 2u);
  EXPECT_EQ(cache.key, broadphase::obstacle_key(w.obstacles, w.half_size));
  EXPECT_EQ(cache.key & 1, 1u);

  // Units moving change nothing; an obstacle moved drops every graph.
  w.units.push_back(Unit{});
  (void)cache.graph(w, 1.0);
  EXPECT_EQ(cache.graphs.size(), 2u);
  w.obstacles[0].pos.x = 5.0;
  const NavGraph& moved = cache.graph(w, 1.0);
  EXPECT_EQ(cache.graphs.size(), 1u);
  for (const Vec2& n : moved.nodes) EXPECT_GT(n.x, 1.5);
  w.obstacles.clear();
  EXPECT_TRUE(cache.graph(w, 1.0).nodes.empty());
  EXPECT_EQ(cache.graphs.size(), 1u);
}

TEST(NavCache, CopiesShareTheGraphsBuilt) {
  World w = field(100.0);
  w.obstacles.push_back(wall({0, 0}, 2, 20));
  const NavGraph& g = w.nav.graph(w, 2.0);
  World copy = w;
  EXPECT_EQ(&copy.nav.graph(copy, 2.0), &g);
}


TEST(NavCache, WorldsOnTheSameBattlefieldShareOneGraphAndOnlyThen) {
  const auto made = [](std::vector<Obstacle> obstacles) {
    World w = field(80.0);
    w.obstacles = std::move(obstacles);
    return w;
  };
  const std::vector<Obstacle> walls{wall({3, -7}, 2, 20), wall({-20, 11}, 6, 3)};
  World first = made(walls);
  World second = made(walls);
  const NavGraph& g = first.nav.graph(first, 2.5);
  EXPECT_EQ(&second.nav.graph(second, 2.5), &g);
  EXPECT_NE(&second.nav.graph(second, 3.0), &g);

  // A corner the fingerprint does not read moved: another battlefield, so
  // the graph is its own, as built from its obstacles.
  std::vector<Obstacle> bent = walls;
  bent[0].corners[2].x += 0.5;
  bent[0].pieces = {bent[0].corners};
  World third = made(bent);
  ASSERT_EQ(broadphase::obstacle_key(third.obstacles, third.half_size),
            broadphase::obstacle_key(first.obstacles, first.half_size));
  const NavGraph& own = third.nav.graph(third, 2.5);
  EXPECT_NE(&own, &g);
  EXPECT_EQ(own.nodes, NavGraph::build(bent, 80.0, 2.5).nodes);
  EXPECT_NE(own.nodes, g.nodes);
}

// The first graphs of a battle built on another thread, as a server does
// while it goes on answering: one per clearance of the computer drivers
// (players need none), each the graph the world would have built itself.
TEST(NavCache, RouteWorkBuiltElsewhereIsWhatTheWorldAsksFor) {
  World w = test::pinned_battle();
  w.add_unit(test::manned("player", 0, Brain{Brain::Player{}}, test::casemate(), Pose{{-120, 0}, 0.0}));
  const RouteWork work = route_work(w);
  std::vector<double> keys;
  for (const Unit& u : w.units)
    if (u.brain.is<Brain::Hunter>()) {
      const double k = clearance_key(ai::clearance(u.vehicle));
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
    }
  EXPECT_EQ(work.clearances, keys);
  EXPECT_EQ(work.obstacles, w.obstacles);

  std::thread builder([&work] { build_routes(work); });
  builder.join();
  for (const double k : keys) EXPECT_EQ(w.nav.graph(w, k), NavGraph::build(w.obstacles, w.half_size, k)) << k;
}

// A computer driver put into a world finds the graph of its clearance there
// before the first step, the graph the step would have built; a player's
// unit brings none, and a commander of a clearance already held adds none.
TEST(NavCache, ACommanderPutIntoTheWorldFindsItsGraphBuilt) {
  World w = test::obstacle_square();
  w.add_unit(test::manned("player", 0, Brain{Brain::Player{}}, test::casemate(), Pose{{-120, 0}, 0.0}));
  EXPECT_TRUE(w.nav.graphs.empty());
  w.add_unit(test::hunter("hunter", 1, AiSkill::Normal, test::light_tank(), Pose{{120, 0}, 3.0}));
  const double k = clearance_key(ai::clearance(test::light_tank()));
  ASSERT_EQ(w.nav.graphs.size(), 1u);
  EXPECT_EQ(w.nav.graphs[0]->clearance, k);
  EXPECT_EQ(*w.nav.graphs[0], NavGraph::build(w.obstacles, w.half_size, k));
  w.add_unit(test::hunter("second", 1, AiSkill::Hard, test::light_tank(), Pose{{120, 20}, 3.0}));
  EXPECT_EQ(w.nav.graphs.size(), 1u);
  const NavGraph* held = w.nav.graphs[0].get();
  w.step();
  EXPECT_EQ(&w.nav.graph(w, k), held);
}

}  // namespace
}  // namespace sim
