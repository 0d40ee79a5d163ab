// The repairs of an autoloaded gun without a ready rack.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "sim/compiler/autoloader.hpp"
#include "sim/core/minmax.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/design/samples.hpp"
#include "tests/sim/compiler/compiler_fixtures.hpp"

namespace sim {
namespace {

// An open turret 2 m across with an autoloaded 75 mm gun, and one hull rack.
Blueprint short_design(std::vector<RackLoad> load) {
  Blueprint d = samples::box_hull(8.0, 4.0, 0.06);
  Turret t;
  t.name = "T";
  for (const double y : {-1.0, 0.9}) test::add_steel_square(t.lines, t.paints, {0.0, y + 0.05}, 0.1);
  Gun g = test::gun_of(0.075);
  g.feed = Feed{Feed::Autoloader{}};
  t.guns.push_back(GunSlot{g, {0.2, 0.0}, 0.0});
  // Armour plates at the outline's corners give the turret its room.
  for (const Vec2 c : {Vec2{-1.0, -1.0}, Vec2{-1.0, 1.0}, Vec2{1.0, 1.0}, Vec2{1.0, -1.0}})
    test::add_steel_square(t.lines, t.paints, c, 0.1);
  d.turrets.push_back(t);
  d.mounts.push_back(Mount{"A", {0.0, 0.0}, 0.0, 0, false, MountMode::Player});
  AmmoRack r;
  r.name = "hull rack";
  r.pos = {-3.0, 1.2};
  r.length = 0.8;
  r.width = 0.6;
  r.load = std::move(load);
  d.racks.push_back(r);
  return d;
}

// Every centre of the 2 cm grid within 1.5 m of the breech at each of the
// twelve angles given the whole test, what passed sorted best first and thinned
// to one spot per 5 cm and angle: what the search must return, however it
// spares itself the work.
std::vector<Pose> every_spot(const autoloader::Room& room, Vec2 breech, double gun_angle, double l, double w) {
  const Aabb box = Aabb::of(room.area);
  const auto inside = [&](Vec2 p) { return geom::point_in_outline(p, room.area); };
  struct Found {
    double score, x, y, angle;
  };
  std::vector<Found> found;
  for (const double deg : {0, 90, 15, -15, 30, -30, 45, -45, 60, -60, 75, -75}) {
    const double theta = gun_angle + deg * std::numbers::pi / 180.0;
    for (double i = 0; box.min.x + 0.02 * i <= box.max.x + 0.02; ++i)
      for (double j = 0; box.min.y + 0.02 * j <= box.max.y + 0.02; ++j) {
        const Vec2 c{box.min.x + 0.02 * i, box.min.y + 0.02 * j};
        const double score = geom::length(c - breech);
        if (score > 1.5 || !inside(c)) continue;
        const auto r = stores::box_outline(c, theta, l, w);
        bool ok = true;
        for (const Vec2 p : r) ok = ok && geom::length(p - breech) <= 1.499999 && inside(p);
        if (!ok) continue;
        for (const auto& o : room.obstacles) {
          const double sep = geom::convex_separation(r, o);
          ok = ok && std::isfinite(sep) && sep >= 0.005;
        }
        for (const Vec2 s : room.seats) ok = ok && !(geom::point_convex_distance(s, r) < 0.25);
        if (ok) found.push_back({score, c.x, c.y, theta});
      }
  }
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return std::tie(a.score, a.x, a.y, a.angle) < std::tie(b.score, b.x, b.y, b.angle);
  });
  std::vector<Pose> kept;
  for (const Found& f : found) {
    bool near = false;
    for (const Pose& k : kept) near = near || (geom::length(k.pos - Vec2{f.x, f.y}) < 0.05 && std::fabs(k.angle - f.angle) <= 1e-9);
    if (!near) kept.push_back(Pose{{f.x, f.y}, f.angle});
  }
  return kept;
}

TEST(CompilerReadyRacks, SpotsAreTheBestOfEveryCentreAndAngle) {
  // A room 1.2 m by 1 m with a breech on its left, a plate, a barrel and a
  // rack standing in it; then the same with a seat.
  autoloader::Room open;
  open.area = {{-0.6, -0.5}, {0.6, -0.5}, {0.6, 0.5}, {-0.6, 0.5}};
  open.obstacles = {{{-0.6, 0.4}, {0.6, 0.4}, {0.6, 0.5}, {-0.6, 0.5}},
                    {{-0.4, -0.04}, {0.6, -0.04}, {0.6, 0.04}, {-0.4, 0.04}},
                    {{0.2, -0.5}, {0.45, -0.5}, {0.45, -0.3}, {0.2, -0.3}}};
  autoloader::Room seated = open;
  seated.seats.push_back({0.0, 0.2});
  const Vec2 breech{-0.45, 0.0};
  // Racks that fit in many places, in a few, across a seat, and nowhere.
  struct Case {
    const autoloader::Room* room;
    double length, width;
  };
  for (const Case c : {Case{&open, 0.3, 0.12}, Case{&seated, 0.3, 0.12}, Case{&open, 0.6, 0.3}, Case{&open, 1.3, 0.2}}) {
    const std::vector<Pose> all = every_spot(*c.room, breech, 0.1, c.length, c.width);
    EXPECT_EQ(all.empty(), c.length > 1.0);
    for (const std::size_t limit : {std::size_t{1}, std::size_t{6}, all.size() + 1}) {
      const auto spots = autoloader::ready_rack_spots(*c.room, breech, 0.1, c.length, c.width, false, limit);
      const std::vector<Pose> best(all.begin(), all.begin() + std::min(limit, all.size()));
      EXPECT_EQ(spots, best) << c.length << " x " << c.width << ", at most " << limit;
    }
    // Quick mode takes the first spot met: one that passes, so it is kept
    // or lies within 5 cm of a kept one at its angle.
    const auto quick = autoloader::ready_rack_spots(*c.room, breech, 0.1, c.length, c.width, true, 1);
    ASSERT_EQ(quick.size(), all.empty() ? 0u : 1u);
    if (!quick.empty()) {
      EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Pose& k) {
        return geom::length(k.pos - quick[0].pos) < 0.05 && k.angle == quick[0].angle;
      }));
    }
  }
}

TEST(CompilerReadyRacks, ShortGunsAndTheRoom) {
  const Blueprint d = short_design({{"75 mm AP", 10}, {"75 mm HE", 5}});
  const auto shorts = autoloader::autoloaders_short(d, 0);
  ASSERT_EQ(shorts.size(), 1u);
  EXPECT_EQ(shorts[0].slot, 0u);
  EXPECT_NEAR(shorts[0].breech.x, 0.2 - 0.45, 1e-12);
  EXPECT_TRUE(autoloader::autoloaders_short(d, 3).empty());
  const auto room = autoloader::turret_room(d, 0, std::nullopt);
  ASSERT_TRUE(room);
  EXPECT_GE(room->area.size(), 3u);
}

TEST(CompilerReadyRacks, NewRackStockedInProportionFromTheNearestRack) {
  // More than the hull rack holds as an autoloader rack: it cannot be moved whole.
  Blueprint d = short_design({{"75 mm AP", 30}, {"75 mm HE", 15}});
  ASSERT_EQ(test::count_kind(d.compile_vehicle().issues, 61), 1u);
  const Blueprint fixed = autoloader::with_ready_racks(d);
  ASSERT_EQ(fixed.racks.size(), 2u);
  const AmmoRack& added = fixed.racks[1];
  EXPECT_EQ(added.name, "ready rack");
  EXPECT_EQ(added.mount, std::optional<std::size_t>(0));
  std::uint32_t ap = 0, he = 0;
  for (const RackLoad& l : added.load) (l.shell == "75 mm AP" ? ap : he) += l.count;
  EXPECT_GT(ap, 0u);
  EXPECT_GE(ap, he);
  // What the new rack took came out of the hull rack.
  std::uint32_t left = 0;
  for (const RackLoad& l : fixed.racks[0].load) left += l.count;
  EXPECT_EQ(left + ap + he, 45u);
  const Vehicle v = fixed.compile_vehicle();
  EXPECT_EQ(test::count_kind(v.issues, 61), 0u);
  EXPECT_EQ(v.issues, std::vector<Issue>{});
}

TEST(CompilerReadyRacks, WholeRackMovedWhenItFitsAsAnAutoloaderRack) {
  Blueprint d = short_design({{"75 mm AP", 4}});
  d.racks[0].length = 0.7;
  d.racks[0].width = 0.3;
  const Blueprint fixed = autoloader::with_ready_racks(d);
  ASSERT_EQ(fixed.racks.size(), 1u);
  EXPECT_EQ(fixed.racks[0].name, "hull rack");
  EXPECT_EQ(fixed.racks[0].mount, std::optional<std::size_t>(0));
  EXPECT_EQ(fixed.racks[0].load, d.racks[0].load);
}

TEST(CompilerReadyRacks, FixByHandAndRefusals) {
  Blueprint d = short_design({{"75 mm AP", 10}});
  const Vehicle v = d.compile_vehicle();
  const Issue* i = test::find_kind(v.issues, 61);
  ASSERT_NE(i, nullptr);
  Issue other = *i;
  other.kind = 60;
  EXPECT_FALSE(autoloader::fix_autoloader(d, other, false));
  EXPECT_TRUE(autoloader::fix_autoloader(d, *i, false));
  EXPECT_TRUE(std::holds_alternative<Feed::Manual>(d.turrets[0].guns[0].gun.feed.value));
  EXPECT_FALSE(autoloader::fix_autoloader(d, *i, false));  // no longer short
}

TEST(CompilerReadyRacks, DesignWithoutTheProblemIsUnchanged) {
  const Blueprint d = samples::casemate_tank();
  EXPECT_EQ(autoloader::with_ready_racks(d), d);
}

}  // namespace
}  // namespace sim
