// Snapping to the design and the grid, and picking what lies under the pointer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "client/editor/editor_state.hpp"
#include "client/editor/snap.hpp"
#include "tests/client/editor/editor_fixtures.hpp"
#include "sim/core/angles.hpp"

namespace client {
namespace {

using sim::Blueprint;
using sim::StructArc;
using sim::StructLine;
using sim::Vec2;

std::vector<Vec2> vertices_of(std::span<const StructLine> lines, std::span<const StructArc> arcs) {
  return sim::blueprint::build_arrangement(lines, arcs).vertices;
}

bool has(std::span<const Vec2> points, Vec2 p) {
  for (const Vec2& q : points)
    if (sim::geom::length(q - p) < 1.5e-4) return true;  // vertices sit on a 0.1 mm grid
  return false;
}

TEST(SnapPoints, WithoutArcsEveryVertexCounts) {
  const std::vector<StructLine> lines{{{-1, 0}, {1, 0}, 0}, {{0, -1}, {0, 1}, 0}};
  const auto v = vertices_of(lines, {});
  const auto s = snap_points(v, lines, {});
  EXPECT_EQ(s, v);
  EXPECT_TRUE(has(s, {0, 0}));  // the crossing
}

TEST(SnapPoints, ArcCutPointsAreDroppedButCrossingsAndEndsKept) {
  const std::vector<StructArc> arcs{{{0, 0}, 1.0, 0.0, 3.0, 0}};
  const std::vector<StructLine> lines{{{-2, 0.5}, {2, 0.5}, 0}};
  const auto v = vertices_of(lines, arcs);
  const auto s = snap_points(v, lines, arcs);
  EXPECT_LT(s.size(), v.size());
  EXPECT_TRUE(has(s, {1.0, 0.0}));  // the arc's start
  EXPECT_TRUE(has(s, Vec2::from_angle(3.0)));  // its end
  const double x = std::sqrt(1.0 - 0.25);
  EXPECT_TRUE(has(s, {x, 0.5}));  // where the line crosses it
  // A tessellation point in the middle of the arc, far from the line, is gone.
  for (const Vec2& p : s) EXPECT_FALSE(std::fabs(p.y) > 0.6 && std::fabs(sim::geom::length(p) - 1.0) < 1e-3);
}

// What snap_points keeps, vertex by vertex against every point and line:
// a vertex off the arcs' cut points, or on an end, or on a line.
std::vector<Vec2> snap_points_one_by_one(std::span<const Vec2> vertices, std::span<const StructLine> lines,
                                         std::span<const StructArc> arcs) {
  constexpr double near = 0.0003;
  std::vector<Vec2> ends, cut;
  for (const StructLine& l : lines) ends.insert(ends.end(), {l.a, l.b});
  for (const StructArc& a : arcs) {
    if (a.sweep < full_turn) {
      ends.push_back(a.center + Vec2::from_angle(a.start) * a.radius);
      ends.push_back(a.center + Vec2::from_angle(a.start + std::min(a.sweep, sim::two_pi)) * a.radius);
    }
    const std::vector<Vec2> p = a.points();
    cut.insert(cut.end(), p.begin(), p.end());
  }
  const auto near_any = [&](Vec2 v, std::span<const Vec2> points) {
    return std::any_of(points.begin(), points.end(), [&](Vec2 p) { return sim::geom::length(v - p) <= near; });
  };
  std::vector<Vec2> out;
  for (const Vec2& v : vertices) {
    const bool on_line = std::any_of(lines.begin(), lines.end(), [&](const StructLine& l) {
      return sim::geom::point_segment_distance(v, l.a, l.b) <= near;
    });
    if (!near_any(v, cut) || near_any(v, ends) || on_line) out.push_back(v);
  }
  return out;
}

TEST(SnapPoints, KeepsWhatATestOfEveryVertexAgainstEveryLineKeeps) {
  // Rings of arcs with spokes through some of their cut points, so that
  // cut points on a line's middle (kept) and off every line (dropped) lie
  // all over the grid the search bins them in: one small arc (the fewest
  // cells), and rings of a few hundred cut points.
  for (const auto& [rings, radius] : {std::pair{1, 0.05}, std::pair{4, 0.4}}) {
    std::vector<StructArc> arcs;
    std::vector<StructLine> lines;
    for (int ring = 0; ring < rings; ++ring) {
      const Vec2 centre{0.9 * ring, 0.3 * (ring % 2)};
      arcs.push_back({centre, radius + 0.15 * ring, 0.2 * ring, 2.5 + 0.6 * ring, 0});
      const std::vector<Vec2> cuts = arcs.back().points();
      for (std::size_t k = 3; k + 3 < cuts.size(); k += 5) {
        const Vec2 out = cuts[k] - centre;
        lines.push_back({centre + out * 0.5, centre + out * 1.5, 0});
      }
    }
    lines.push_back({{-1.0, -1.5}, {3.5, 1.5}, 0});
    const auto v = vertices_of(lines, arcs);
    const auto kept = snap_points(v, lines, arcs);
    EXPECT_EQ(kept, snap_points_one_by_one(v, lines, arcs)) << rings << " rings";
    // Not a trivial case: cut points both kept by a spoke and dropped.
    EXPECT_LT(kept.size(), v.size()) << rings << " rings";
    const std::vector<StructLine> no_spokes{lines.back()};
    EXPECT_LT(snap_points_one_by_one(v, no_spokes, arcs).size() + lines.size() / 2, kept.size()) << rings << " rings";
  }
}

TEST(SnapPoints, AFullCircleHasNoEnds) {
  const std::vector<StructArc> arcs{{{0, 0}, 1.0, 0.0, sim::two_pi, 0}};
  const auto v = vertices_of({}, arcs);
  EXPECT_TRUE(snap_points(v, {}, arcs).empty());
}

TEST(Snap, CandidatesByDistanceThenOrder) {
  const std::vector<Vec2> c{{1.0, 0.0}, {0.0, 1.0}};
  EXPECT_EQ(snap_among(c, {0.0, 0.0}, 1.0, 0.0), (Vec2{1.0, 0.0}));  // exactly the radius counts; first wins a tie
  EXPECT_EQ(snap_among(c, {0.0, 0.0}, 0.999, 0.0), (Vec2{0.0, 0.0}));
  EXPECT_EQ(snap_among(c, {0.0, 0.9}, 1.0, 0.0), (Vec2{0.0, 1.0}));  // strictly nearer
  const Vec2 g = snap_among({}, {0.26, -0.04}, 0.01, 0.1);
  EXPECT_NEAR(g.x, 0.3, 1e-12);
  EXPECT_NEAR(g.y, 0.0, 1e-12);
  const Vec2 half = snap_among({}, {0.05, -0.05}, 0.0, 0.1);  // halves away from zero
  EXPECT_NEAR(half.x, 0.1, 1e-12);
  EXPECT_NEAR(half.y, -0.1, 1e-12);
}

TEST(Snap, SnapPointBeatsArcCentreBeatsPivot) {
  // An arc centred on the square's corner, a mount pivot there too.
  Blueprint d = test::square();
  d.arcs.push_back({{1.0, 1.0}, 0.3, 0.0, 1.0, 0});
  d.turrets.push_back(test::small_turret("t", 0));
  d.mounts.push_back({"m", {1.0, 1.0}, 0.0, 0, false, sim::MountMode::Player});
  EditorState e(d);
  e.grid_snap = false;
  // All three sit at (1, 1): the result is that point either way, and the
  // first candidate list (the snap points) holds it.
  EXPECT_TRUE(has(e.compiled.hull_snaps, {1.0, 1.0}));
  EXPECT_EQ(e.snap({1.05, 1.0}, 0.1), (Vec2{1.0, 1.0}));

  // Without snap points there, the arc centre comes before the pivot.
  Blueprint f = Blueprint("free");
  f.arcs.push_back({{0.5, 0.5}, 0.2, 0.0, 1.0, 0});
  f.turrets.push_back(test::small_turret("t", 0));
  f.mounts.push_back({"m", {0.52, 0.5}, 0.0, 0, false, sim::MountMode::Player});
  EditorState g(f);
  g.grid_snap = false;
  EXPECT_EQ(g.snap_hull({0.51, 0.5}, 0.1), (Vec2{0.5, 0.5}));
}

TEST(Snap, GridOffAndNothingNearGivesThePointBack) {
  EditorState e(test::square());
  e.grid_snap = false;
  EXPECT_EQ(e.snap({0.123, 0.456}, 0.01), (Vec2{0.123, 0.456}));
  e.grid_snap = true;
  e.grid_step = 0.0;
  EXPECT_EQ(e.snap({0.123, 0.456}, 0.01), (Vec2{0.123, 0.456}));
  e.grid_step = 0.1;
  EXPECT_NEAR(e.snap({0.123, 0.456}, 0.01).x, 0.1, 1e-12);
}

TEST(Snap, TurretScopeThroughAMirroredMount) {
  Blueprint d = test::with_mount({1.0, 0.0}, true, 2);  // guns at (0, 0) and (0, 0.3)
  EditorState e(d);
  e.scope = Scope::of_turret(0);
  e.mount = 0;
  e.grid_snap = false;
  // On the canvas 0.3 below the pivot is the slot at +0.3 of the mirrored turret.
  EXPECT_EQ(e.snap({1.0, -0.29}, 0.05), (Vec2{0.0, 0.3}));
}

TEST(Snap, ADraggedPartNeverSnapsToItself) {
  Blueprint d = test::with_mount({1.0, 0.0}, false, 2);
  EditorState e(d);
  e.grid_snap = false;
  e.snap_radius = 0.1;
  EXPECT_EQ(e.snap_free(Picked::gun(0, 1), {0.0, 0.29}), (Vec2{0.0, 0.29}));
  EXPECT_EQ(e.snap_free(Picked::gun(0, 0), {0.0, 0.29}), (Vec2{0.0, 0.3}));
  EXPECT_EQ(e.snap_free(Picked::of(Picked::Kind::Mount, 0), {1.01, 0.0}), (Vec2{1.01, 0.0}));
  EXPECT_EQ(e.snap_free(Picked::of(Picked::Kind::Engine, 0), {1.01, 0.0}), (Vec2{1.0, 0.0}));
  EXPECT_EQ(e.snap_free(Picked::gun(7, 0), {0.123, 0.0}), (Vec2{0.123, 0.0}));
}

TEST(Pick, GunsComeFirst) {
  Blueprint d = test::with_mount({0.0, 0.0});
  d.engines.push_back({"engine 1", {1.0, 0.0}, 0.0, 150000.0});
  EditorState e(d);
  // The 3.6 m barrel runs over the engine.
  EXPECT_EQ(e.pick({1.0, 0.0}, 0.01), Picked::gun(0, 0));
  EXPECT_EQ(e.pick({1.0, 0.3}, 0.01), Picked::of(Picked::Kind::Engine, 0));
}

TEST(Pick, PartsAreNamedByTheirIndexInTheDesign) {
  // The compiled vehicle keeps only the engines and tracks that pass their
  // checks; what is picked must still name the design's entry.
  Blueprint d = test::square(3.0);
  d.engines.push_back({"broken", {-2.0, 2.0}, 0.0, 0.0});
  d.engines.push_back({"engine 2", {1.0, 0.0}, 0.0, 150000.0});
  d.tracks.push_back({{-2.0, -2.0}, {-1.95, -2.0}, 0.3});  // too short
  d.tracks.push_back({{-1.0, -2.5}, {1.0, -2.5}, 0.3});
  EditorState e(d);
  ASSERT_EQ(e.compiled.vehicle.engines.size(), 1u);
  EXPECT_EQ(e.pick({1.0, 0.0}, 0.01), Picked::of(Picked::Kind::Engine, 1));
  EXPECT_EQ(e.pick({0.0, -2.5}, 0.01), Picked::of(Picked::Kind::Track, 1));
  EXPECT_EQ(e.pick_part({1.0, 0.0}), (std::pair{FittingKind::Engine, std::size_t{1}}));
}

TEST(Pick, StationsArmsRacksAndThresholds) {
  Blueprint d = test::square(3.0);
  d.stations.push_back(sim::samples::station(sim::samples::driver(), {1.0, 1.0}));
  sim::LoaderArm crane;
  crane.name = "crane";
  crane.pos = {-2.0, -2.0};
  crane.reach = 1.0;
  crane.class_ = sim::ArmClass::crane;
  d.arms.push_back(crane);
  d.racks.push_back(sim::samples::rack("first", {0.0, -1.0}, 0.6, 0.6, {}));
  d.racks.push_back(sim::samples::rack("second", {0.2, -1.0}, 0.6, 0.6, {}));
  EditorState e(d);
  EXPECT_EQ(e.pick({1.2, 1.0}, 0.01), Picked::of(Picked::Kind::Station, 0));
  EXPECT_EQ(e.pick({-2.44, -2.0}, 0.01), Picked::of(Picked::Kind::Arm, 0));
  EXPECT_EQ(e.pick({0.1, -1.0}, 0.01), Picked::of(Picked::Kind::Rack, 1));  // the one added last
  // In a turret scope hull stations cannot be picked, racks still can.
  e.scope = Scope::of_turret(0);
  EXPECT_NE(e.pick({1.2, 1.0}, 0.01), Picked::of(Picked::Kind::Station, 0));
  EXPECT_EQ(e.pick({0.1, -1.0}, 0.01), Picked::of(Picked::Kind::Rack, 1));
}

TEST(Pick, LineBeatsAnEquallyNearArc) {
  Blueprint d("lines");
  d.lines.push_back({{0.0, 0.25}, {1.0, 0.25}, 0});
  d.arcs.push_back({{0.5, -0.75}, 0.5, 0.0, 3.14, 0});  // its top at y = -0.25
  EditorState e(d);
  const auto hit = e.pick_near({0.5, 0.0}, 0.3);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, LineOrArc::Kind::Line);
}

TEST(Pick, MirrorTwins) {
  Blueprint d("twins");
  d.lines.push_back({{0.0, 1.0}, {1.0, 2.0}, 0});
  d.lines.push_back({{1.0, -2.0}, {0.0, -1.0}, 0});  // the reversed mirror image
  d.lines.push_back({{0.0, 0.0}, {1.0, 0.0}, 0});    // on the axis
  d.arcs.push_back({{1.0, 1.0}, 0.5, 0.2, 1.0, 0});
  d.arcs.push_back({{1.0, -1.0}, 0.5, -1.2 + sim::two_pi, 1.0, 0});
  EditorState e(d);
  EXPECT_EQ(e.mirror_of_pick({LineOrArc::Kind::Line, 0}), (LineOrArc{LineOrArc::Kind::Line, 1}));
  EXPECT_FALSE(e.mirror_of_pick({LineOrArc::Kind::Line, 2}));
  EXPECT_EQ(e.mirror_of_pick({LineOrArc::Kind::Arc, 0}), (LineOrArc{LineOrArc::Kind::Arc, 1}));
}

TEST(Pick, SelectPickedAndPickedAgree) {
  EditorState e(test::with_mount({1.0, 0.0}, false, 2));
  e.selection.lines = {0};
  EXPECT_FALSE(e.select_picked(Picked::of(Picked::Kind::Engine, 3)));
  EXPECT_TRUE(e.selection.empty());
  ASSERT_TRUE(e.select_picked(Picked::of(Picked::Kind::Mount, 0)));
  EXPECT_EQ(e.scope, Scope::of_turret(0));
  EXPECT_EQ(e.picked(), Picked::of(Picked::Kind::Mount, 0));
  ASSERT_TRUE(e.select_picked(Picked::gun(0, 1)));
  EXPECT_EQ(e.picked(), Picked::gun(0, 1));
  ASSERT_TRUE(e.select_picked(std::nullopt));
  EXPECT_TRUE(e.scope.is_hull());
  EXPECT_FALSE(e.picked());
}

TEST(Pick, AMountNamingAMissingTurretIsSelectedFromTheHull) {
  Blueprint d = test::square();
  d.mounts.push_back({"orphan", {0.0, 0.0}, 0.0, 4, false, sim::MountMode::Player});
  EditorState e(d);
  ASSERT_TRUE(e.select_picked(Picked::of(Picked::Kind::Mount, 0)));
  EXPECT_TRUE(e.scope.is_hull());
  EXPECT_EQ(&e.scope_hull(), &e.compiled.vehicle.hull);
}

}  // namespace
}  // namespace client
