// Bodies posed once and gathered in runs (the parts of one unit): every
// query over the runs gives, to the bit, what the same query over the plain
// body list gives, for rays and points near and far, on the edge of a run's
// circle and inside it; and a shot traced with its bodies in runs records
// what it records with every body on its own.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#include "sim/core/maths.hpp"
#include "tests/sim/ballistics/ballistics_fixture.hpp"

namespace sim {
namespace {

using testing::ap_shot;
using testing::he_shell;
using testing::plate;
using testing::Scene;

bool runs_same(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
bool runs_same(Vec2 a, Vec2 b) { return runs_same(a.x, b.x) && runs_same(a.y, b.y); }

bool runs_same_hit(const std::optional<WorldHit>& a, const std::optional<WorldHit>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return runs_same(a->normal, b->normal) && runs_same(a->local_point, b->local_point) && runs_same(a->local_normal, b->local_normal) &&
         a->target == b->target && runs_same(a->distance, b->distance) && a->material == b->material;
}

bool runs_same_solid(const std::optional<SolidAt>& a, const std::optional<SolidAt>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->target == b->target && a->material == b->material);
}

// Clusters of plates like a unit's parts, each cluster one group, a few
// single plates between them, and bodies without armour (no bounds) in a
// cluster and alone.
struct RunCrowd {
  Scene scene;
  std::vector<std::uint32_t> groups;

  RunCrowd() {
    const Vec2 centres[] = {{0, 0}, {12, 3}, {-9, 14}, {30, -20}, {6, -11}};
    std::uint32_t group = 0;
    for (const Vec2 c : centres) {
      const double turn = 0.37 * static_cast<double>(group) - 0.9;
      scene.add(plate(-2.5, -1.5, 2.5, 1.5, 1), Pose{c, turn});                      // hull
      scene.add(plate(-1.0, -0.8, 1.0, 0.8, 2), Pose{c + Vec2{0.3, 0.1}, turn + 1.1});  // turret
      scene.add(plate(0.0, -0.05, 2.2, 0.05, 1), Pose{c + Vec2{0.3, 0.1}, turn + 1.1});  // gun
      scene.add(plate(-2.4, 1.5, 2.4, 1.9, 3), Pose{c, turn});                        // a track
      if (group == 2) scene.add(Hull{}, Pose{c, turn});                                 // no armour
      groups.resize(scene.targets.size(), group);
      ++group;
      scene.add(plate(0.0, -1.0, 0.3, 1.0, 1), Pose{c + Vec2{6.0, -4.0}, 0.2 * turn});  // an obstacle between
      groups.push_back(100 + group);
    }
    scene.add(Hull{}, Pose{{-20, -20}, 0.0});
    groups.push_back(200);
  }

  std::vector<PosedBody> bodies() const { return ballistics::posed_bodies(scene.targets); }
};

TEST(BodyRuns, PosedBodiesAndRunsHoldWhatTheyStandFor) {
  const RunCrowd crowd;
  const std::vector<PosedBody> bodies = crowd.bodies();
  ASSERT_EQ(bodies.size(), crowd.scene.targets.size());
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const PosedBody alone(crowd.scene.targets[i]);
    EXPECT_TRUE(runs_same(bodies[i].s_in, alone.s_in) && runs_same(bodies[i].c_in, alone.c_in) &&
                runs_same(bodies[i].s_out, alone.s_out) && runs_same(bodies[i].c_out, alone.c_out))
        << i;
    EXPECT_TRUE(runs_same(bodies[i].pos, alone.pos) && runs_same(bodies[i].reach_sq, alone.reach_sq)) << i;
    EXPECT_EQ(bodies[i].bounded, alone.bounded) << i;
  }

  const std::vector<BodyRun> runs = ballistics::body_runs(bodies, crowd.groups);
  std::size_t next = 0;
  for (const BodyRun& r : runs) {
    EXPECT_EQ(r.begin, next);
    ASSERT_GT(r.end, r.begin);
    bool any = false;
    for (std::size_t i = r.begin; i < r.end; ++i) {
      EXPECT_EQ(crowd.groups[i], crowd.groups[r.begin]);
      if (!bodies[i].bounded) continue;
      any = true;
      EXPECT_LE(geom::length(bodies[i].pos - r.centre) + std::sqrt(bodies[i].reach_sq), r.radius) << i;
    }
    EXPECT_EQ(any, r.radius >= 0.0);
    next = r.end;
  }
  EXPECT_EQ(next, bodies.size());
  EXPECT_EQ(runs.size(), 11u);  // five clusters, five single plates, the lone empty hull

  // Without a group for every body each body is a run of its own.
  EXPECT_EQ(ballistics::body_runs(bodies, {}).size(), bodies.size());
  const std::vector<std::uint32_t> short_list(crowd.groups.begin(), crowd.groups.end() - 1);
  EXPECT_EQ(ballistics::body_runs(bodies, short_list).size(), bodies.size());
}

TEST(BodyRuns, QueriesOverRunsAreThePlainQueries) {
  const RunCrowd crowd;
  const std::vector<PosedBody> bodies = crowd.bodies();
  const std::vector<BodyRun> runs = ballistics::body_runs(bodies, crowd.groups);
  const PosedBodies set{bodies, runs};
  const std::span<const PosedBody> plain(bodies);

  // Origins: a grid over the crowd, and points just inside and outside each
  // run's circle; directions all round, unit or zero, and two that are not
  // unit (which the runs do not cull).
  std::vector<Vec2> origins;
  for (double x = -40.0; x <= 45.0; x += 5.5)
    for (double y = -35.0; y <= 30.0; y += 6.5) origins.push_back({x, y});
  for (const BodyRun& r : runs) {
    if (r.radius < 0.0) continue;
    for (const double k : {0.0, 0.5, 0.999, 1.0, 1.0001, 1.01, 1.2})
      for (int a = 0; a < 8; ++a) origins.push_back(r.centre + Vec2::from_angle(a * 0.785398) * (k * r.radius));
  }
  std::vector<Vec2> dirs;
  for (int a = 0; a < 48; ++a) dirs.push_back(Vec2::from_angle(a * (2.0 * std::numbers::pi / 48.0) + 0.01));
  dirs.push_back({});
  dirs.push_back({1.0, 0.0});
  dirs.push_back({2.0, 0.5});
  dirs.push_back({1e-7, 0.0});
  const std::vector<std::vector<std::size_t>> skips{{}, {0, 1, 2}, {5, 11, 17}, {3}};

  std::size_t hits = 0, solids = 0, compared = 0;
  for (const auto& skip : skips) {
    for (const Vec2 o : origins) {
      const auto plain_solid = ballistics::world_material(plain, skip, o);
      const auto run_solid = ballistics::world_material(set, skip, o);
      EXPECT_TRUE(runs_same_solid(plain_solid, run_solid)) << o.x << ", " << o.y;
      solids += plain_solid.has_value();
      for (const Vec2 d : dirs) {
        const auto a = ballistics::world_raycast(plain, skip, o, d);
        const auto b = ballistics::world_raycast(set, skip, o, d);
        ASSERT_TRUE(runs_same_hit(a, b)) << o.x << ", " << o.y << " along " << d.x << ", " << d.y;
        hits += a.has_value();
        ++compared;
      }
    }
    // Depths along rays that start on the plates.
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      if (!bodies[i].bounded) continue;
      for (const Vec2 d : dirs) {
        const Vec2 o = bodies[i].pos - d * 3.0;
        EXPECT_TRUE(runs_same(ballistics::world_solid_depth(plain, skip, o, d), ballistics::world_solid_depth(set, skip, o, d)))
            << i;
      }
    }
  }
  // The table meets armour often enough to mean something.
  EXPECT_GT(hits, compared / 3);
  EXPECT_GT(solids, 10u);
}

// The hit over a list is the nearest of each body's own ray cast (the
// earlier body on a tie), with the material of the face that body's cast
// locates behind its edge, although the list locates only the winner's.
TEST(BodyRuns, TheHitOverAListIsTheNearestOfEachBodysOwnCast) {
  const RunCrowd crowd;
  const std::vector<PosedBody> bodies = crowd.bodies();
  const std::vector<BodyRun> runs = ballistics::body_runs(bodies, crowd.groups);
  const PosedBodies set{bodies, runs};
  const std::span<const Target> targets(crowd.scene.targets);
  std::size_t hits = 0, behind_several = 0;
  for (double x = -30.0; x <= 40.0; x += 3.5)
    for (double y = -30.0; y <= 25.0; y += 4.5)
      for (int a = 0; a < 24; ++a) {
        const Vec2 o{x, y};
        const Vec2 d = Vec2::from_angle(a * (2.0 * std::numbers::pi / 24.0) + 0.03);
        std::optional<WorldHit> nearest;
        std::size_t met = 0;
        for (std::size_t i = 0; i < targets.size(); ++i) {
          const Target& t = targets[i];
          if (!t.hull->arrangement.bounds) continue;
          const PosedBody& b = bodies[i];
          const auto hit = t.hull->arrangement.raycast(b.to_local(o), b.dir_to_local(d), 1e-6);
          if (!hit) continue;
          ++met;
          if (nearest && !(hit->t < nearest->distance)) continue;
          nearest = WorldHit{b.dir_to_world(hit->normal), hit->point, hit->normal, i, hit->t,
                             t.hull->face_material.at(hit->face)};
        }
        const auto plain = ballistics::world_raycast(std::span<const PosedBody>(bodies), {}, o, d);
        const auto grouped = ballistics::world_raycast(set, {}, o, d);
        ASSERT_TRUE(runs_same_hit(plain, nearest)) << x << ", " << y << " turn " << a;
        ASSERT_TRUE(runs_same_hit(grouped, nearest)) << x << ", " << y << " turn " << a;
        hits += nearest.has_value();
        behind_several += met > 1;
      }
  // Many rays cross several bodies, so the winner is often not the first met.
  EXPECT_GT(hits, 1000u);
  EXPECT_GT(behind_several, 500u);
}

TEST(BodyRuns, ShotsRecordTheSameWithBodiesInRuns) {
  const RunCrowd crowd;
  const std::vector<Shell> shells{ap_shot(), ap_shot(0.037, 900.0), he_shell()};
  std::size_t struck = 0;
  for (const Shell& shell : shells) {
    for (int a = 0; a < 24; ++a) {
      const Vec2 dir = Vec2::from_angle(a * 0.2617993877991494 + 0.05);
      for (const Vec2 muzzle : {Vec2{-35.0, 5.0}, Vec2{20.0, 20.0}, Vec2{3.0, -3.0}, Vec2{40.0, -5.0}}) {
        SimConfig grouped;
        grouped.seed = 11 + static_cast<std::uint64_t>(a);
        grouped.groups = crowd.groups;
        SimConfig alone = grouped;
        alone.groups.clear();
        const ShotResult with_runs =
            ballistics::fire_from(crowd.scene.targets, crowd.scene.wounds, {}, shell, muzzle, dir, grouped);
        const ShotResult without =
            ballistics::fire_from(crowd.scene.targets, crowd.scene.wounds, {}, shell, muzzle, dir, alone);
        ASSERT_EQ(with_runs, without) << shell.name << " " << a << " from " << muzzle.x << ", " << muzzle.y;
        struck += !with_runs.holes.empty();
      }
    }
  }
  EXPECT_GT(struck, 20u);
}

}  // namespace
}  // namespace sim
