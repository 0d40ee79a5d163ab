// The crew layout: plans, automatic stations and their order, reach, spots,
// warnings and loading estimates.

#include <gtest/gtest.h>

#include <thread>

#include "sim/core/json.hpp"
#include "sim/crew/layout.hpp"
#include "sim/design/samples.hpp"
#include "sim/core/angles.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "tests/sim/compiler/compiler_fixtures.hpp"

namespace sim {
namespace {

// A closed 5 × 2.6 m steel box on two tracks with an engine and one square
// turret whose 75 mm gun is loaded by hand.
Blueprint gun_tank(std::uint32_t crew) {
  Blueprint d = samples::box_hull(5.0, 2.6, 0.05);
  d.name = "gun tank";
  d.crew = crew;
  d.scrap = 0.0;
  d.tracks.push_back(Track{{-2.3, 1.6}, {2.3, 1.6}, 0.4});
  d.tracks.push_back(Track{{-2.3, -1.6}, {2.3, -1.6}, 0.4});
  d.engines.push_back(Engine{"engine", {-1.9, 0.0}, 0.0, 60000.0});
  Turret t = test::square_turret(1.4);
  t.guns.push_back(GunSlot{test::gun_of(0.075), {0.4, 0.0}, 0.0});
  d.turrets.push_back(t);
  d.mounts.push_back(Mount{"main", {0.3, 0.0}, 0.0, 0});
  return d;
}

std::vector<std::string> role_names(const Vehicle& v, const CrewLayout& l, bool ordered) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < l.stations.size(); ++i)
    out.push_back(crew::describe(l.stations[ordered ? l.order[i] : i].role, v));
  return out;
}

TEST(CrewLayout, AutomaticRolesAndTheirOrder) {
  const Vehicle v = gun_tank(5).compile_vehicle();
  ASSERT_EQ(v.guns.size(), 1u);
  ASSERT_TRUE(crew::needs_loader(v, 0));
  const CrewLayout& l = crew::layout(v);
  EXPECT_EQ(role_names(v, l, false), (std::vector<std::string>{"driver", "gunner of 'main'",
                                                               "loader of 'main'", "commander", "spare"}));
  EXPECT_EQ(role_names(v, l, true), (std::vector<std::string>{"gunner of 'main'", "driver",
                                                              "loader of 'main'", "commander", "spare"}));
  for (const LayoutStation& s : l.stations) {
    EXPECT_TRUE(s.automatic);
    EXPECT_FALSE(s.turret);
  }
  ASSERT_TRUE(l.stations[2].gun);
  EXPECT_EQ(*l.stations[2].gun, 0u);
}

TEST(CrewLayout, TooFewPeopleStillGetEveryNeededStation) {
  const Vehicle v = gun_tank(2).compile_vehicle();
  const CrewLayout& l = crew::layout(v);
  EXPECT_EQ(role_names(v, l, false),
            (std::vector<std::string>{"driver", "gunner of 'main'", "loader of 'main'"}));
}

TEST(CrewLayout, NoRunningGearNoDriver) {
  Blueprint d = gun_tank(3);
  d.tracks.clear();
  const Vehicle v = d.compile_vehicle();
  const CrewLayout& l = crew::layout(v);
  for (const LayoutStation& s : l.stations) EXPECT_FALSE(std::holds_alternative<CrewRole::Driver>(s.role.value));
  EXPECT_FALSE(l.driver_spot);
}

TEST(CrewLayout, ClosedHullKeepsTheHullPlanAndCopiesShareOneLayout) {
  const Vehicle v = gun_tank(4).compile_vehicle();
  const Vehicle copy = v;
  const CrewLayout* seen[2] = {};
  std::thread a([&] { seen[0] = &crew::layout(v); });
  std::thread b([&] { seen[1] = &crew::layout(copy); });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  const CrewLayout& l = *seen[0];
  EXPECT_FALSE(l.open);
  EXPECT_TRUE(l.outline.empty());
  EXPECT_GT(l.hull.piece_count, 0u);
  EXPECT_EQ(l.spare_spots.size(), 8u);
  for (const LayoutStation& s : l.stations) EXPECT_TRUE(s.on_floor);
  ASSERT_TRUE(l.home);
  EXPECT_TRUE(l.driver_spot);
  ASSERT_EQ(l.gunner_spots.size(), 1u);
  EXPECT_TRUE(l.gunner_spots[0]);
  ASSERT_EQ(l.loader_spots.size(), 1u);
  EXPECT_TRUE(l.loader_spots[0]);
  // Every station stands in the one closed compartment; no part is out of reach.
  EXPECT_EQ(l.serious_warnings(), 0u) << (l.warnings.empty() ? "" : l.warnings[0].issue.text);
}

TEST(CrewLayout, DesignStationsAndSpares) {
  Blueprint d = gun_tank(4);
  d.stations.push_back(CrewStation{CrewRole{CrewRole::Driver{}}, {1.8, 0.5}, std::nullopt});
  d.stations.push_back(CrewStation{CrewRole{CrewRole::Gunner{0}}, {-0.6, -0.6}, std::nullopt});
  const Vehicle v = d.compile_vehicle();
  const CrewLayout& l = crew::layout(v);
  ASSERT_EQ(l.stations.size(), 4u);
  EXPECT_FALSE(l.stations[0].automatic);
  EXPECT_EQ(l.stations[0].design, 0u);
  EXPECT_EQ(l.stations[1].pos, (Vec2{-0.6, -0.6}));
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = i + 1; j < 4; ++j)
      EXPECT_GE(geom::length(l.stations[i].pos - l.stations[j].pos), 0.4) << i << " " << j;
  EXPECT_TRUE(std::holds_alternative<CrewRole::Spare>(l.stations[3].role.value));
  ASSERT_TRUE(l.driver_spot);
  EXPECT_EQ(*l.driver_spot, (Vec2{1.8, 0.5}));
}

TEST(CrewLayout, NoFloorAtAllFallsBack) {
  // Tracks and a gun but no hull drawing: nothing to stand on anywhere.
  Blueprint d("floorless");
  d.crew = 3;
  d.scrap = 0.0;
  d.tracks.push_back(Track{{-2.0, 1.0}, {2.0, 1.0}, 0.4});
  const Vehicle v = d.compile_vehicle();
  const CrewLayout& l = crew::layout(v);
  ASSERT_EQ(l.stations.size(), 3u);  // driver, commander, spare
  double front = -1e300;
  for (Vec2 p : v.outline) front = std::max(front, p.x);
  EXPECT_EQ(l.stations[0].pos, (Vec2{front - 0.6, 0.0}));
  for (const LayoutStation& s : l.stations) EXPECT_FALSE(s.on_floor);
  EXPECT_EQ(l.spare_spots, (std::vector<Vec2>{v.full_mass.centre}));
}

TEST(CrewLayout, ATrackApartFromTheHullMakesNoDeck) {
  // A 4 x 2 m steel hull open at its rear, walls 0.1 m thick, drawn as one
  // U: the room inside is the outside's, so the crew stands on the open
  // deck. Its tracks run 2.5 cm off its sides (y = ±1); a pair laid 2.2 m
  // farther out, as the mirrored twin of a track laid off the hull's side
  // stands, touches no hull.
  Blueprint near("open deck");
  near.scrap = 0.0;
  const Vec2 u[] = {{-2.0, -1.0}, {2.0, -1.0}, {2.0, 1.0},   {-2.0, 1.0},  {-2.0, 0.5},  {-1.9, 0.5},
                    {-1.9, 0.9},  {1.9, 0.9},  {1.9, -0.9},  {-1.9, -0.9}, {-1.9, -0.5}, {-2.0, -0.5}};
  for (std::size_t i = 0; i < std::size(u); ++i) near.lines.push_back({u[i], u[(i + 1) % std::size(u)], 0});
  near.paints.push_back({{1.95, 0.0}, test::steel});
  near.tracks.push_back(Track{{-1.8, 1.225}, {1.8, 1.225}, 0.4});
  near.tracks.push_back(Track{{-1.8, -1.225}, {1.8, -1.225}, 0.4});
  near.engines.push_back(Engine{"engine", {-1.0, 0.0}, 0.0, 60000.0});
  Blueprint far = near;
  far.tracks.push_back(Track{{-1.8, 3.425}, {1.8, 3.425}, 0.4});
  far.tracks.push_back(Track{{-1.8, -3.425}, {1.8, -3.425}, 0.4});
  const Vehicle with_near = near.compile_vehicle(), with_far = far.compile_vehicle();
  ASSERT_EQ(test::count_kind(with_far.warnings, issue::apart_from_hull), 2u);
  const CrewLayout& a = crew::layout(with_near);
  const CrewLayout& b = crew::layout(with_far);
  ASSERT_TRUE(a.open);
  // The deck is the plate's and its own tracks' alone: the outline reaches
  // the near tracks' inner edges, 1.025 m out, and no farther.
  EXPECT_EQ(b.outline, a.outline);
  double widest = 0.0;
  for (const Vec2 p : b.outline) widest = std::max(widest, std::fabs(p.y));
  EXPECT_NEAR(widest, 1.025, 1e-9);
  // And the crew stands where it stood, on the deck.
  ASSERT_EQ(b.stations.size(), a.stations.size());
  for (std::size_t i = 0; i < a.stations.size(); ++i) {
    EXPECT_EQ(b.stations[i].pos, a.stations[i].pos) << i;
    EXPECT_LE(std::fabs(b.stations[i].pos.y), 1.025) << i;
  }
}

TEST(CrewLayout, AutoPlaceTakesOverTheAutomaticStations) {
  Blueprint d = gun_tank(4);
  d.stations.push_back(CrewStation{CrewRole{CrewRole::Gunner{0}}, {0.1, 0.1}, 0u});
  EXPECT_EQ(crew::auto_place_stations(d), 4u);
  for (const CrewStation& s : d.stations) EXPECT_FALSE(s.mount);
  EXPECT_EQ(d.crew, 4u);

  d.stations[0].mount = 0u;
  d.mounts[0].rest_angle = sim::half_pi;
  crew::move_station(d, 0, {0.3, 1.0});
  EXPECT_NEAR(d.stations[0].pos.x, 1.0, 1e-12);
  EXPECT_NEAR(d.stations[0].pos.y, 0.0, 1e-12);
  crew::move_station(d, 1, {0.5, 0.25});
  EXPECT_EQ(d.stations[1].pos, (Vec2{0.5, 0.25}));
  const auto before = d.stations;
  crew::move_station(d, 9, {1.0, 1.0});
  EXPECT_EQ(d.stations, before);
}

TEST(CrewRoleText, Describe) {
  const Vehicle v = gun_tank(4).compile_vehicle();
  struct Case {
    CrewRole role;
    const char* text;
  } cases[] = {
      {CrewRole{CrewRole::Driver{}}, "driver"},
      {CrewRole{CrewRole::Commander{}}, "commander"},
      {CrewRole{CrewRole::Spare{}}, "spare"},
      {CrewRole{CrewRole::Gunner{0}}, "gunner of 'main'"},
      {CrewRole{CrewRole::Gunner{5}}, "gunner of mount 6"},
      {CrewRole{CrewRole::Loader{0, 0}}, "loader of 'main'"},
      {CrewRole{CrewRole::Loader{0, 3}}, "loader of gun 4 of 'main'"},
      {CrewRole{CrewRole::Loader{2, 0}}, "loader of gun 1 of mount 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(crew::describe(c.role, v), c.text);
  // A mount of two guns: the loader says which he loads, by its calibre.
  Vehicle twin = v;
  ASSERT_FALSE(twin.guns.empty());
  twin.guns.push_back(twin.guns[0]);
  twin.guns.back().gun.caliber = 0.00792;
  twin.mounts[0].guns.push_back(twin.guns.size() - 1);
  EXPECT_EQ(crew::describe(CrewRole{CrewRole::Loader{0, 1}}, twin), "loader of the 7.92 mm gun of 'main'");
  EXPECT_EQ(crew::describe(CrewRole{CrewRole::Gunner{0}}, twin), "gunner of 'main'");
}

TEST(CrewHelpers, CarrySpeed) {
  EXPECT_EQ(crew::carry_speed(-3.0), 1.0);
  EXPECT_DOUBLE_EQ(crew::carry_speed(30.0), 0.5);
  EXPECT_DOUBLE_EQ(crew::carry_speed(120.0), 0.2);
  EXPECT_NEAR(crew::carry_speed(240.0), 0.2 * 0.8408964152537145, 1e-15);
  EXPECT_EQ(crew::carry_speed(1e12), 0.05);
}

TEST(CrewReach, CellsWithinReachOfAShape) {
  FloorPlan plan;
  plan.floors.push_back({Vec2{0, 0}, Vec2{2, 0}, Vec2{2, 1}, Vec2{0, 1}});
  NavGrid g = NavGrid::build(plan);
  ASSERT_EQ(g.piece_count, 1u);
  const Vec2 c = g.centre(g.nearest_floor({1.0, 0.5}, 1.0));
  // A point shape exactly 0.6 m from that cell centre reaches it; a hair beyond does not reach that cell
  // (other cells may still be nearer, so measure against one far corner).
  Shape at{Shape::Circle{0.0, c + Vec2{0.6, 0.0}}};
  EXPECT_EQ(crew::components_reaching(g, at), std::vector<std::uint32_t>{0});
  Shape far{Shape::Circle{0.0, {50.0, 50.0}}};
  EXPECT_TRUE(crew::components_reaching(g, far).empty());
  EXPECT_EQ(crew::seat_on(g, c + Vec2{0.01, 0.0}), (c + Vec2{0.01, 0.0}));
  EXPECT_EQ(crew::seat_on(g, {50.0, 50.0}), (Vec2{50.0, 50.0}));
  CrewLayout l;
  l.hull = g;
  EXPECT_EQ(l.largest_component(), 0u);
  EXPECT_EQ(l.home_component(), 0u);
  EXPECT_FALSE(l.component_at({5.0, 5.0}));
  EXPECT_EQ(l.component_at({1.0, 0.5}), 0u);
}

TEST(CrewEstimates, TextsAndNoRacks) {
  LoadingEstimate e;
  e.handling = 2.24;
  e.total = 2.24;
  e.fetching = 0.05;
  EXPECT_EQ(e.describe(), "about 2.2 s: 2.2 s handling, rounds at hand");
  e.fetching = 1.0;
  e.total = 3.24;
  EXPECT_EQ(e.describe(), "about 3.2 s: 2.2 s handling + 1.0 s fetching");
  e.squeeze = 0.5;
  EXPECT_EQ(e.describe(), "about 3.2 s: 2.2 s handling + 1.0 s fetching through a tight gap");
  // The total is the true time rounded once, the figure every other window
  // gives for it, and the parts shown add up to it: rounded alone they
  // read 5.3 + 0.5 beside 5.9 here, and 5.4 + 0.6 beside it below.
  e.squeeze = 0.0;
  e.handling = 5.34;
  e.fetching = 0.54;
  e.total = 5.88;
  EXPECT_EQ(e.describe(), "about 5.9 s: 5.4 s handling + 0.5 s fetching");
  e.handling = 5.36;
  e.fetching = 0.56;
  e.total = 5.92;
  EXPECT_EQ(e.describe(), "about 5.9 s: 5.4 s handling + 0.5 s fetching");
  e.handling = 5.31;
  e.fetching = 0.57;
  e.total = 5.88;
  EXPECT_EQ(e.describe(), "about 5.9 s: 5.3 s handling + 0.6 s fetching");
  // Rounds at hand: the handling shown is all of the time shown.
  e.handling = 5.24;
  e.fetching = 0.04;
  e.total = 5.28;
  EXPECT_EQ(e.describe(), "about 5.3 s: 5.3 s handling, rounds at hand");

  const Vehicle v = gun_tank(4).compile_vehicle();
  ASSERT_TRUE(v.racks.empty());
  const CrewLayout& l = crew::layout(v);
  ASSERT_EQ(l.estimates.size(), 1u);
  if (!v.guns[0].rounds.empty()) {
    ASSERT_TRUE(l.estimates[0]);
    EXPECT_FALSE(l.estimates[0]->rack);
    EXPECT_EQ(l.estimates[0]->fetching, 0.0);
    EXPECT_EQ(l.estimates[0]->total, l.estimates[0]->handling);
  }
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

TEST(CrewStationFile, StoredForm) {
  const CrewStation hull{CrewRole{CrewRole::Loader{1, 2}}, {0.5, -0.25}, std::nullopt};
  const std::string text = json::to_string(hull);
  EXPECT_EQ(text, R"({"role":{"loader":{"mount":1,"gun":2}},"pos":{"x":0.5,"y":-0.25}})");
  auto back = json::from_str<CrewStation>(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, hull);
  auto pair = json::from_str<CrewStation>(R"(["driver", {"x": 1, "y": 2}])");
  ASSERT_TRUE(pair) << pair.error();
  EXPECT_FALSE(pair->mount);
  auto turret = json::from_str<CrewStation>(R"({"mount": 0, "pos": {"x": 1, "y": 2}, "role": "spare", "extra": 1})");
  ASSERT_TRUE(turret) << turret.error();
  EXPECT_EQ(turret->mount, 0u);
  auto short_array = json::from_str<CrewStation>(R"(["driver"])");
  ASSERT_FALSE(short_array);
  EXPECT_NE(short_array.error().find("struct CrewStation with 3 elements"), std::string::npos) << short_array.error();
  EXPECT_FALSE(json::from_str<CrewStation>(R"({"role": "driver", "role": "spare", "pos": {"x": 1, "y": 2}})"));
  EXPECT_FALSE(json::from_str<CrewStation>(R"({"pos": {"x": 1, "y": 2}})"));
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

TEST(CrewWarnings, StationInTheWallOfAClosedHull) {
  Blueprint d = gun_tank(3);
  d.stations.push_back(CrewStation{CrewRole{CrewRole::Driver{}}, {2.49, 0.0}, std::nullopt});  // in the front wall
  const Vehicle v = d.compile_vehicle();
  const CrewLayout& l = crew::layout(v);
  ASSERT_FALSE(l.stations.empty());
  EXPECT_FALSE(l.stations[0].on_floor);
  bool walled = false;
  for (const CrewWarning& w : l.warnings) {
    if (w.station != 0u) continue;
    EXPECT_NE(w.issue.kind, 50);  // no floor cell: no open-side warning
    walled |= w.issue.kind == 23 && w.issue.text == (l.open ? "the driver's station has no room to stand: it is in the armour"
                                                            : "the driver's station is walled in: there is no room to stand there");
  }
  EXPECT_TRUE(walled);
}

// A hull with no floor at all walls nobody in: an empty page (a new
// design, crew 4) says nothing of the stations' room, armour with no room
// inside it says so once for the crew.
TEST(CrewWarnings, AHullWithNoFloorWallsNobodyIn) {
  const struct {
    const char* what;
    bool armour;
    std::vector<std::string> room;
  } cases[] = {
      {"an empty page", false, {}},
      {"a solid block", true, {"the crew has no room to stand: the hull has no floor inside its armour"}},
  };
  for (const auto& c : cases) {
    Blueprint d("untitled");
    if (c.armour) {
      d = samples::box_hull(4.0, 2.0, 0.05);
      d.paints.push_back({{0.0, 0.0}, d.paints.front().material});
    }
    ASSERT_EQ(d.crew, 4u);
    const Vehicle v = d.compile_vehicle();
    const CrewLayout& l = crew::layout(v);
    std::vector<std::string> room;
    for (const CrewWarning& w : l.warnings) {
      EXPECT_EQ(w.issue.text.find("walled in"), std::string::npos) << c.what << ": " << w.issue.text;
      if (w.issue.text.find("room to stand") != std::string::npos) room.push_back(w.issue.text);
    }
    EXPECT_EQ(room, c.room) << c.what;
  }
}

// A role named by its mount ends in the mount's quoted name: its station
// is "the station of the gunner of 'main'", not "the gunner of 'main''s station".
TEST(CrewWarnings, AStationOfARoleNamedByItsMountTakesOf) {
  Blueprint d = gun_tank(3);
  d.stations.push_back(CrewStation{CrewRole{CrewRole::Gunner{0}}, {2.49, 0.5}, std::nullopt});  // in the front wall
  const Vehicle v = d.compile_vehicle();
  const CrewLayout& l = crew::layout(v);
  bool said = false;
  for (const CrewWarning& w : l.warnings) {
    EXPECT_EQ(w.issue.text.find("''s"), std::string::npos) << w.issue.text;
    if (w.station == 0u) said |= w.issue.text.starts_with("the station of the gunner of 'main' ");
  }
  EXPECT_TRUE(said);
}

TEST(CrewEstimates, RackAtTheBreechNeedsNoWalk) {
  Blueprint d = gun_tank(4);
  const Vehicle bare = d.compile_vehicle();
  const CrewLayout& bl = crew::layout(bare);
  ASSERT_TRUE(bl.loader_spots[0]);
  ASSERT_FALSE(bare.guns[0].rounds.empty());
  AmmoRack r;
  r.name = "ready";
  r.pos = *bl.loader_spots[0] + Vec2{0.0, 0.4};
  r.length = 0.7;
  r.width = 0.2;
  r.load.push_back(RackLoad{bare.guns[0].rounds[0].name, 10});
  d.racks.push_back(r);
  const Vehicle v = d.compile_vehicle();
  const CrewLayout& l = crew::layout(v);
  ASSERT_EQ(v.racks.size(), 1u);
  ASSERT_TRUE(l.loader_spots[0]);
  ASSERT_LE(crew::distance_to(v, Thing{Thing::Rack{0}}, *l.loader_spots[0]), crew::REACH);
  ASSERT_TRUE(l.estimates[0]);
  EXPECT_EQ(l.estimates[0]->walk, 0.0);
  EXPECT_EQ(l.estimates[0]->trip, 0.6);
  EXPECT_EQ(l.estimates[0]->rack, 0u);
}

}  // namespace
}  // namespace sim
