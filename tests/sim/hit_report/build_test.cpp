// Building hit reports from a shot record: the part snapshot, the carried
// rounds, the book's rounds, paths and stages, sprays, marks, the lists of
// parts, crew and fires, and the numbering of reports within a tick.

#include <gtest/gtest.h>

#include <limits>

#include "sim/fittings/stores.hpp"
#include "sim/hit_report/build.hpp"
#include "tests/sim/world/world_fixtures.hpp"

namespace sim::hit_report {
namespace {

// Sets only the figures these tests need; the other fields keep the defaults of Shell, so the
// round carries nothing until cluster() gives it a payload.
Shell named(std::string name, double mass) {
  Shell s;
  s.name = std::move(name);
  s.mass = mass;
  s.diameter = 0.05;
  s.muzzle_velocity = 400.0;
  s.penetrator_quality = 1.0;
  return s;
}

// The carrier's own mass is 10.0 whatever its payload weighs, far from the masses of the bomblets
// used here, so a lookup by mass cannot confuse the two.
Shell cluster(std::string name, std::vector<Submunition> payload) {
  Shell s = named(std::move(name), 10.0);
  s.warhead.value = Warhead::Cluster{std::move(payload)};
  return s;
}

// One Submunition is one batch: count says how many equal shells it releases, while the shell
// itself is stored once.
Submunition sub(Shell s, std::uint32_t count = 1) {
  Submunition m;
  m.count = count;
  m.shell = std::move(s);
  return m;
}

// The target is an index into the shot's list of bodies, the same order as Strike::owners, and not
// a unit index. std::nullopt stands for an event that touched no body, such as an air burst.
Event event(double t, Vec2 pos, std::uint32_t projectile, ProjectileKind kind, std::optional<std::size_t> target,
            EventKind e) {
  return Event{t, pos, projectile, kind, 0, target, std::move(e)};
}

// The speeds are fixed because no test here checks them. The medium tells one stretch of a path
// from the next: equal neighbours may be merged into one piece, so a test that counts pieces has
// to vary it.
TraceSegment segment(std::uint32_t projectile, ProjectileKind kind, Vec2 a, Vec2 b, double t0, double t1,
                     std::uint16_t medium = 0, double mass = 1.0) {
  TraceSegment s;
  s.projectile = projectile;
  s.kind = kind;
  s.a = a;
  s.b = b;
  s.t0 = t0;
  s.t1 = t1;
  s.speed0 = 500.0;
  s.speed1 = 400.0;
  s.medium = MaterialId{medium};
  s.mass = mass;
  return s;
}

// Only the angle varies. The material is the same for each impact, so a stage gets its material
// name from the notes in the draft or falls back to "armour".
EventKind impact(double angle = 10.0) { return EventKind{EventKind::Impact{MaterialId{1}, angle, 0.02, 0.021}}; }

// A shooter far to the west and the struck light tank at the origin, facing +x.
struct Strike {
  World world = test::square();
  // One entry for each body of the shot, in body order. Events and holes refer to bodies by their
  // index in this list.
  std::vector<Owner> owners;
  std::size_t hull = 0;  // the target unit's hull among the shot's bodies
  // finish() passes this on as the shell that was fired. A test that needs another round replaces
  // it before calling finish().
  Shell fired = test::light_tank().guns.front().rounds.front();

  // The order of the two add_unit calls matters: the target has to be unit 1, because draft(),
  // body() and the expected report target all use that index.
  Strike() {
    world.add_unit(Unit("shooter", 0, Brain{Brain::Player{}}, test::light_tank(), Pose{{-60, 0}, 0.0}));
    world.add_unit(Unit("target", 1, Brain{Brain::Player{}}, test::light_tank(), Pose{{0, 0}, 0.0}));
    // Taken after both units are in the world, so that the list holds the bodies of the target as
    // well as the shooter's.
    owners = world.targets_among(std::nullopt).owners;
    // The hull is the body of unit 1 whose part equals a default Part. It is looked up rather than
    // written as a number, since the index depends on how many bodies the shooter puts before it.
    for (std::size_t k = 0; k < owners.size(); ++k)
      if (owners[k] == Owner{Owner::Unit{1, Part{}}}) hull = k;
  }
  // Finds the body index for one part of the target, for use as an event or hole target.
  std::size_t body(const Part& p) const {
    for (std::size_t k = 0; k < owners.size(); ++k)
      if (owners[k] == Owner{Owner::Unit{1, p}}) return k;
    // ADD_FAILURE marks the test as failed without leaving it, so a value must still be returned;
    // index 0 only lets the caller run on.
    ADD_FAILURE() << "no such body";
    return 0;
  }
  // Takes the target's condition at the moment of the call. A test that harms the unit has to call
  // this first, because the report is made from the difference between this snapshot and the world
  // as finish() finds it.
  Draft draft() const {
    Draft d;
    d.befores.push_back(Before::of(world.units, 1));
    return d;
  }
  // The draft is taken by value and then moved into Draft::finish, so a caller can pass the same
  // named draft twice and each call works on its own copy. The world's reports and tick go in too,
  // which is what the numbering of reports rests on.
  std::vector<HitReport> finish(Draft d, const ShotResult& r, std::vector<std::optional<std::uint64_t>> units = {}) {
    // The list runs parallel to the segments and needs one entry for each. Left empty, it is
    // filled with std::nullopt, so no segment is tied to a unit.
    if (units.empty()) units.assign(r.segments.size(), std::nullopt);
    return std::move(d).finish({world.units, world.reports, world.tick, world.time}, r, owners, units, fired, 0, 0);
  }
};

TEST(HitReportParts, SnapshotGroupsInOrderDoorsBeforeWheels) {
  Unit u("u", 0, Brain{Brain::Player{}}, test::light_tank(), Pose{});
  // Doors and wheels are put in by hand so that the test does not depend on the sample tank having
  // them.
  u.doors.assign(1, DoorState{});
  u.wheels.assign(2, WheelState{});
  // The flag is turned round on the way: the component holds true here and the condition below is
  // expected to hold false.
  u.engines.at(0) = Component{0.3, true};
  const std::vector<PartCondition> parts = part_health(u);
  // The size of the list stands for "not found". That makes the two checks below enough for door
  // and wheel: the wheel index must be below the size, and the door index below the wheel's.
  std::size_t door = parts.size(), wheel = parts.size(), engine = parts.size();
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (parts[k].part == Part{Part::Door{0}}) door = k;
    if (parts[k].part == Part{Part::Wheel{0}}) wheel = k;
    if (parts[k].part == Part{Part::Engine{0}}) engine = k;
    // The hull has no entry of its own in the snapshot, whichever parts the unit has.
    EXPECT_FALSE(std::holds_alternative<Part::Hull>(parts[k].part.value));
  }
  ASSERT_LT(wheel, parts.size());
  EXPECT_LT(door, wheel);
  EXPECT_EQ(parts[engine], (PartCondition{Part{Part::Engine{0}}, 0.3, false}));
  EXPECT_EQ(parts.front().part, Part{Part::Gun{0}});
}

TEST(HitReportParts, CarriedRoundsInPreOrderOncePerBatch) {
  std::vector<Shell> out;
  carried(named("solid", 1.0), out);
  EXPECT_TRUE(out.empty());
  const Shell inner = cluster("inner", {sub(named("bomblet", 0.5))});
  // The walk goes into a batch before it moves to the next one: inner, then inner's bomblet, then
  // next. The twelve copies of inner give one entry, hence 3 and not 14 or more, and outer itself
  // is not listed.
  const Shell outer = cluster("outer", {sub(inner, 12), sub(named("next", 1.0))});
  carried(outer, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].name, "inner");
  EXPECT_EQ(out[1].name, "bomblet");
  EXPECT_EQ(out[2].name, "next");
}

// A submunition does not say which batch it came from, so the book compares its mass with the
// masses of the carried shells. On a tie the earlier shell in the list stays.
TEST(HitReportParts, ShellOfASubmunitionIsTheNearestCarriedMass) {
  const Shell fired = cluster("carrier", {sub(named("a", 0.75)), sub(named("b", 1.25)), sub(named("c", 2.0))});
  ShotResult r;
  // Projectile 3 weighs the same 1.0 as projectile 1 but is a fragment, so it must resolve to the
  // fired shell. Projectile 2 has no segment at all, and the book knows it only through the event
  // below.
  r.segments = {segment(0, ProjectileKind::Shell, {0, 0}, {1, 0}, 0, 0.1, 0, 10.0),
                segment(1, ProjectileKind::Submunition, {1, 0}, {2, 0}, 0.1, 0.2, 0, 1.0),
                segment(3, ProjectileKind::Fragment, {1, 0}, {2, 0}, 0.1, 0.2, 0, 1.0)};
  r.events = {event(0.2, {2, 0}, 2, ProjectileKind::Submunition, std::nullopt, EventKind{EventKind::Spent{}})};
  const Book book(r, fired);
  // The addresses are compared, not the contents: the book hands back the caller's own shell. That
  // shell must therefore outlive the book.
  EXPECT_EQ(&book.shell_of(0), &fired);
  EXPECT_EQ(&book.shell_of(3), &fired);
  EXPECT_EQ(book.shell_of(1).name, "a");  // 0.25 from 1.0, not beaten by b at the same distance
  EXPECT_EQ(book.shell_of(2).name, "a");  // no segment: compared with 0 kg
  EXPECT_EQ(book.kind(2), ProjectileKind::Submunition);
}

// An impact and the event that settles it, at the same time on the same body, form one stage. The
// impact carries 70.04 degrees and the ricochet 70; the stage is expected to show exactly 70.0.
TEST(HitReportPaths, RicochetOffTheHull) {
  Strike s;
  ShotResult r;
  r.segments = {segment(0, ProjectileKind::Shell, {-10, 0}, {-1.5, 0}, 0, 0.02),
                segment(0, ProjectileKind::Shell, {-1.5, 0}, {-10, 5}, 0.02, 0.04)};
  r.events = {event(0.02, {-1.5, 0}, 0, ProjectileKind::Shell, s.hull, impact(70.04)),
              event(0.02, {-1.5, 0}, 0, ProjectileKind::Shell, s.hull, EventKind{EventKind::Ricochet{70, 300}})};
  r.projectiles = 1;
  Draft d = s.draft();
  // The number 0 matches the position of the impact in r.events. With this note the stage is
  // called "steel".
  d.materials.push_back({0, "steel", 4.5e9});
  const auto reports = s.finish(std::move(d), r);
  ASSERT_EQ(reports.size(), 1u);
  const HitReport& rep = reports[0];
  ASSERT_EQ(rep.paths.size(), 1u);
  const HitPath& p = rep.paths[0];
  ASSERT_EQ(p.stages.size(), 1u);
  EXPECT_TRUE(p.stages[0].result.is<StageResult::Ricochet>());
  EXPECT_EQ(p.stages[0].material, "steel");
  EXPECT_EQ(p.stages[0].angle_deg, 70.0);
  EXPECT_EQ(p.outcome, Outcome::Ricochet);
  EXPECT_EQ(rep.outcome, Outcome::Ricochet);
  // The direction belongs to the flight before the hit, due east here, and not to the leg after
  // the bounce.
  EXPECT_EQ(p.dir_in, (Vec2{1, 0}));
  EXPECT_EQ(p.entry, (Vec2{-1.5, 0}));
  EXPECT_EQ(p.kind, ProjectileKind::Shell);
  EXPECT_EQ(p.name, s.fired.name);
  // The path is cut to the report circle round the unit.
  const double radius = std::get<1>(p.pieces[0]).x;
  // The variable holds the x of the first piece's far end, which is the point of impact, so
  // cutting the path leaves that end alone.
  EXPECT_EQ(radius, -1.5);
  // The near end was at x = -10 and has moved closer to the unit, which shows that the cut was
  // made.
  EXPECT_GT(std::get<0>(p.pieces[0]).x, -10.0);
  EXPECT_EQ(rep.target, 1u);
  EXPECT_FALSE(rep.was_out);
  EXPECT_EQ(rep.design, test::light_tank().name);
}

TEST(HitReportPaths, PerforationEndsInsideOrOutsideTheOutline) {
  Strike s;
  // Only the end point of the second leg differs between the runs, so a different outcome can come
  // only from where the shell finished.
  const auto run = [&](Vec2 end) {
    ShotResult r;
    r.segments = {segment(0, ProjectileKind::Shell, {-10, 0}, {-1, 0}, 0, 0.02),
                  segment(0, ProjectileKind::Shell, {-1, 0}, end, 0.02, 0.03)};
    r.events = {event(0.02, {-1, 0}, 0, ProjectileKind::Shell, s.hull, impact()),
                event(0.02, {-1, 0}, 0, ProjectileKind::Shell, s.hull, EventKind{EventKind::Perforation{0.021, 700}})};
    r.projectiles = 1;
    const auto reports = s.finish(s.draft(), r);
    EXPECT_EQ(reports.size(), 1u);
    return reports.at(0).paths.at(0);
  };
  // The leg ends at x = 0.1, within the tank's outline, so the shell stayed inside. The run to x =
  // 9 below leaves the outline again and counts as Overpenetrated.
  const HitPath inside = run({0.1, 0});
  EXPECT_EQ(inside.outcome, Outcome::Penetrated);
  EXPECT_TRUE(inside.stages[0].result.is<StageResult::Pierced>());
  EXPECT_EQ(inside.stages[0].cut, 0.021);
  // A stage on a material without a note is "armour" with no limit.
  EXPECT_EQ(inside.stages[0].material, "armour");
  EXPECT_EQ(inside.stages[0].could_pierce.m, std::numeric_limits<double>::infinity());
  EXPECT_EQ(run({9, 0}).outcome, Outcome::Overpenetrated);
}

TEST(HitReportPaths, AJetFormedOnTheArmourJoinsThePath) {
  Strike s;
  // The jet is a projectile of its own, number 1. It is joined to the shell's path when its first
  // segment starts at the moment of the JetFormed event, 0.02 s; jet_start moves that start and
  // stopped chooses how the jet ends.
  const auto run = [&](double jet_start, bool stopped) {
    ShotResult r;
    r.segments = {segment(0, ProjectileKind::Shell, {-10, 0}, {-1.5, 0}, 0, 0.02),
                  segment(1, ProjectileKind::Jet, {-1.5, 0}, {-1.45, 0}, jet_start, 0.0201, 1, 0.1),
                  segment(1, ProjectileKind::Jet, {-1.45, 0}, {0.2, 0}, 0.0201, 0.0202, 0, 0.1)};
    r.events = {event(0.02, {-1.5, 0}, 0, ProjectileKind::Shell, s.hull, impact()),
                event(0.02, {-1.5, 0}, 0, ProjectileKind::Shell, s.hull, EventKind{EventKind::JetFormed{0.3}}),
                event(0.02, {-1.5, 0}, 1, ProjectileKind::Jet, s.hull, impact()),
                stopped ? event(0.0201, {-1.46, 0}, 1, ProjectileKind::Jet, s.hull, EventKind{EventKind::Stopped{0.04}})
                        : event(0.0201, {-1.45, 0}, 1, ProjectileKind::Jet, s.hull,
                                EventKind{EventKind::Perforation{0.05, 3000}})};
    r.projectiles = 2;
    Draft d = s.draft();
    // The notes 0 and 2 match the positions in r.events of the two impacts, the shell's and the
    // jet's, so both stages have a material.
    d.materials = {{0, "steel", 4.5e9}, {2, "steel", 4.5e9}};
    const auto reports = s.finish(std::move(d), r);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.at(0).paths.size(), 1u);  // the jet makes no path of its own
    return reports.at(0).paths.at(0);
  };
  const HitPath joined = run(0.02, false);
  ASSERT_EQ(joined.stages.size(), 2u);
  // The shell's stage ends in the result Jet but is not itself marked as a jet stage. The mark is
  // for the stage that the jet cuts.
  EXPECT_TRUE(joined.stages[0].result.is<StageResult::Jet>());
  EXPECT_FALSE(joined.stages[0].jet);
  EXPECT_TRUE(joined.stages[1].jet);
  EXPECT_GT(joined.stages[1].could_pierce.m, 0.0);
  EXPECT_EQ(joined.outcome, Outcome::Penetrated);
  // The outcome follows the jet once it has joined: the shell is spent in both runs, yet a stopped
  // jet gives Stopped and a perforating one Penetrated.
  EXPECT_EQ(run(0.02, true).outcome, Outcome::Stopped);
  // A jet starting 1e-7 s after the event is another jet.
  const HitPath apart = run(0.02 + 1e-7, false);
  // The shell is left with its one stage and counts as burst outside. The lambda has already
  // checked that there is still a single path, so the rejected jet does not get one either.
  EXPECT_EQ(apart.stages.size(), 1u);
  EXPECT_EQ(apart.outcome, Outcome::DetonatedOutside);
}

TEST(HitReportPaths, DetonationsBesideInAndThroughTheArmour) {
  Strike s;
  // Despite its name the lambda returns the whole path; the callers pick the outcome from it. The
  // flight is the same each time and only the events change.
  const auto outcome = [&](std::vector<Event> events) {
    ShotResult r;
    r.segments = {segment(0, ProjectileKind::Shell, {-10, 0}, {-2, 0}, 0, 0.02)};
    r.events = std::move(events);
    r.projectiles = 1;
    const auto reports = s.finish(s.draft(), r);
    EXPECT_EQ(reports.size(), 1u);
    return reports.at(0).paths.at(0);
  };
  const EventKind burst_surface{EventKind::Detonation{BurstSite::Surface, 10, 0.1}};
  const EventKind burst_buried{EventKind::Detonation{BurstSite::Buried, 10, 0.1}};
  const EventKind burst_air{EventKind::Detonation{BurstSite::Air, 10, 0.0}};
  // The shell touches the hull and bursts on its surface at the same moment, with no perforation
  // between, so nothing of it got in.
  EXPECT_EQ(outcome({event(0.02, {-2, 0}, 0, ProjectileKind::Shell, s.hull, impact()),
                     event(0.02, {-2, 0}, 0, ProjectileKind::Shell, s.hull, burst_surface)})
                .outcome,
            Outcome::DetonatedOutside);
  // A buried burst 1 ms later and 0.01 m deeper is placed within the plate itself.
  EXPECT_EQ(outcome({event(0.02, {-2, 0}, 0, ProjectileKind::Shell, s.hull, impact()),
                     event(0.021, {-1.99, 0}, 0, ProjectileKind::Shell, s.hull, burst_buried)})
                .outcome,
            Outcome::DetonatedInArmour);
  // The turret armour is pierced first and the burst then touches no body. The perforation before
  // it is what makes an air burst count as inside.
  const std::size_t turret = s.body(Part{Part::MountArmour{0}});
  EXPECT_EQ(outcome({event(0.02, {-2, 0}, 0, ProjectileKind::Shell, turret, impact()),
                     event(0.02, {-2, 0}, 0, ProjectileKind::Shell, turret, EventKind{EventKind::Perforation{0.02, 400}}),
                     event(0.03, {-1, 0}, 0, ProjectileKind::Shell, std::nullopt, burst_air)})
                .outcome,
            Outcome::DetonatedInside);
  // Beside the unit without touching it, inside its report circle: a path with no stages.
  double corner = 0.0;
  // Ends as the distance from the unit's origin to the farthest corner of its outline. The burst
  // and the two circles below are measured from it, so the test holds for whatever shape the
  // sample tank has.
  for (const Vec2& c : test::light_tank().outline) corner = std::max(corner, geom::length(c));
  ShotResult r;
  r.segments = {segment(0, ProjectileKind::Shell, {-10, 0}, {-2, corner + 1.0}, 0, 0.02)};
  r.events = {event(0.02, {0, corner + 1.0}, 0, ProjectileKind::Shell, std::nullopt, burst_air)};
  r.projectiles = 1;
  // Nothing reached the unit and nothing changed in it: it gets no report.
  EXPECT_TRUE(s.finish(s.draft(), r).empty());
  // With no report to look into, path() is called directly on a subject built by hand.
  const Before before = Before::of(s.world.units, 1);
  const Book book(r, s.fired);
  // The burst is at corner + 1.0. This circle of corner + 1.5 takes it in, while the one of corner
  // + 0.5 further down leaves it out. The subject keeps a pointer to before, which must live as
  // long as the subject does.
  const PathSubject subject{&before, LocalFrame(before.pose), s.owners, {}, corner + 1.5,
                            test::light_tank().outline};
  const std::optional<HitPath> beside = path(book, subject, 0);
  ASSERT_TRUE(beside);
  EXPECT_TRUE(beside->stages.empty());
  // No entry point is set, since the shell did not hit any body of this unit.
  EXPECT_FALSE(beside->entry);
  EXPECT_EQ(beside->outcome, Outcome::DetonatedOutside);
  // Farther than the report circle it is no path of this unit.
  const PathSubject small{&before, LocalFrame(before.pose), s.owners, {}, corner + 0.5, test::light_tank().outline};
  EXPECT_FALSE(path(book, small, 0));
}

TEST(HitReportPaths, LongPathsKeepFortyEightPiecesAndEightStages) {
  Strike s;
  ShotResult r;
  // Sixty pieces of 0.05 m run from x = -2 to x = 1, twelve more than a path may keep.
  for (int k = 0; k < 60; ++k) {
    const double x = -2.0 + 0.05 * k;
    // Alternating media so that no two pieces merge.
    r.segments.push_back(segment(0, ProjectileKind::Shell, {x, 0.0}, {x + 0.05, 0.0}, 0.001 * k, 0.001 * (k + 1), k % 2));
  }
  // Nine impacts, one more than the limit of eight stages. None has a result event after it, and
  // each still makes a stage.
  for (int k = 0; k < 9; ++k)
    r.events.push_back(event(0.001 * k, {-2.0 + 0.1 * k, 0}, 0, ProjectileKind::Shell, s.hull, impact()));
  r.projectiles = 1;
  const auto reports = s.finish(s.draft(), r);
  ASSERT_EQ(reports.size(), 1u);
  const HitPath& p = reports[0].paths.at(0);
  EXPECT_EQ(p.pieces.size(), 48u);
  // The times run parallel to the pieces, so both lists have to be cut at the same length.
  EXPECT_EQ(p.times.size(), 48u);
  EXPECT_EQ(p.stages.size(), 8u);
  // The entry is the first impact, which stays in place when later stages are dropped.
  EXPECT_EQ(p.entry, (Vec2{-2, 0}));
}

TEST(HitReportPaths, AClusterOfTwentyGivesSixteenPaths) {
  Strike s;
  // The fired shell has to be replaced before finish(): the paths take the name "bomblet" from its
  // payload and the report takes the warhead kind from it.
  s.fired = cluster("carrier", {sub(named("bomblet", 0.5), 20)});
  ShotResult r;
  for (std::uint32_t k = 1; k <= 20; ++k) {
    r.segments.push_back(segment(k, ProjectileKind::Submunition, {-5, 0.05 * k}, {-1.5, 0.05 * k}, 0, 0.01, 0, 0.5));
    r.events.push_back(event(0.01, {-1.5, 0.05 * k}, k, ProjectileKind::Submunition, s.hull, impact()));
  }
  // Twenty bomblets numbered from 1, and the carrier as number 0, which has neither segment nor
  // event here.
  r.projectiles = 21;
  const auto reports = s.finish(s.draft(), r);
  ASSERT_EQ(reports.size(), 1u);
  ASSERT_EQ(reports[0].paths.size(), 16u);
  EXPECT_EQ(reports[0].paths[0].kind, ProjectileKind::Submunition);
  EXPECT_EQ(reports[0].paths[0].name, "bomblet");
  // Path 15 belongs to bomblet 16, at 0.05 * 16 = 0.8, so the first sixteen are kept in order. The
  // exact comparison works because multiplying by 16 does not round.
  EXPECT_EQ(reports[0].paths[15].entry, (Vec2{-1.5, 0.8}));
  EXPECT_EQ(reports[0].warhead, WarheadKind::Carrier);
}

TEST(HitReportSprays, HarmlessSpraysAreThinnedAndHarmfulOnesComeFirst) {
  Strike s;
  // Builds one fragment for each spray, the harmless ones first. Each t0 is 0.001 times the
  // fragment's index, so a start time in the result tells which fragment it came from.
  const auto sprays = [&](int harmless, int harmful) {
    ShotResult r;
    for (int k = 0; k < harmless + harmful; ++k)
      r.segments.push_back(segment(static_cast<std::uint32_t>(k + 1), ProjectileKind::Fragment, {-1, 0.01 * k},
                                   {1, 0.01 * k}, 0.001 * k, 0.001 * k + 0.0005));
    // The impact of the shell makes the unit one that was struck, and the fragments are numbered
    // from 1 to leave 0 for that shell.
    r.events = {event(0, {-1.5, 0}, 0, ProjectileKind::Shell, s.hull, impact())};
    r.projectiles = static_cast<std::uint32_t>(harmless + harmful + 1);
    Draft d = s.draft();
    // Each pair is the unit and the projectile that harmed it. The fragments stand in the list
    // after the harmless ones, so the harmful ones can come first only if they are moved there.
    for (int k = harmless; k < harmless + harmful; ++k) d.harmful.emplace_back(1, static_cast<std::uint32_t>(k + 1));
    const auto reports = s.finish(std::move(d), r, std::vector<std::optional<std::uint64_t>>(r.segments.size(), 1));
    EXPECT_EQ(reports.size(), 1u);
    return reports.at(0).sprays;
  };
  const std::vector<Spray> thinned = sprays(60, 0);
  ASSERT_EQ(thinned.size(), 30u);
  // Every second fragment is kept, not the first thirty: entry 3 starts at 0.006, which is
  // fragment 6.
  for (std::size_t i = 0; i < thinned.size(); ++i) EXPECT_NEAR(thinned[i].t0, 0.002 * i, 1e-12) << i;
  const std::vector<Spray> harmful = sprays(10, 50);
  ASSERT_EQ(harmful.size(), 48u);
  for (const Spray& sp : harmful) EXPECT_TRUE(sp.harmful);
  // Fragment 10 is the first harmful one and starts at 0.01. Fifty are harmful and 48 fit, so no
  // harmless spray gets a place.
  EXPECT_EQ(harmful.front().t0, 0.01);
}

TEST(HitReportMarks, BurstsAndReleasesBeforeCratersAtMostThirtyTwo) {
  Strike s;
  ShotResult r;
  r.segments = {segment(0, ProjectileKind::Shell, {-10, 0}, {-2, 0}, 0, 0.02)};
  // Even numbers are bursts and odd ones releases, all near the unit. They keep the order of the
  // events instead of being grouped by kind, so mark 0 is a burst and mark 29 a release.
  for (int k = 0; k < 30; ++k)
    r.events.push_back(event(0.01 * k, {0.1 * k - 1.5, 1}, 0, ProjectileKind::Shell, std::nullopt,
                             k % 2 ? EventKind{EventKind::Released{3, 0, 0}}
                                   : EventKind{EventKind::Detonation{BurstSite::Air, 0, 0}}));
  r.events.push_back(event(0.5, {50, 0}, 0, ProjectileKind::Shell, std::nullopt,
                           EventKind{EventKind::Detonation{BurstSite::Air, 0, 0}}));  // far away
  r.events.push_back(event(0.6, {-1.5, 0}, 0, ProjectileKind::Shell, s.hull, impact()));
  r.projectiles = 1;
  Draft d = s.draft();
  for (int k = 0; k < 10; ++k) d.craters.push_back({Vec2{0, 0.1 * k}, 1, 0.05, 0.3});
  const auto reports = s.finish(std::move(d), r);
  ASSERT_EQ(reports.size(), 1u);
  const auto& marks = reports[0].marks;
  // The 30 near events leave room for two of the ten craters. Had the burst at x = 50 been
  // counted, mark 30 would not be a crater.
  ASSERT_EQ(marks.size(), 32u);
  EXPECT_TRUE(std::holds_alternative<Mark::Burst>(marks[0].value));
  EXPECT_TRUE(std::holds_alternative<Mark::Release>(marks[29].value));
  EXPECT_TRUE(std::holds_alternative<Mark::Crater>(marks[30].value));
  EXPECT_EQ(std::get<Mark::Crater>(marks[31].value).at, (Vec2{0, 0.1}));
}

TEST(HitReportLists, PartsCrewFiresAndWhoIsReported) {
  Strike s;
  // The draft comes before the changes below, so each change counts as an effect of this shot.
  Draft d = s.draft();
  Unit& u = s.world.units[1];
  // The state after the strike.
  u.guns[0].health -= 5e-10;            // too little to list
  u.engines[0].broken = true;           // broken without losing health
  u.stores.tanks.at(0).health = 0.5;
  ASSERT_GE(u.crew_members.size(), 3u);
  // The snapshot is altered instead of the unit, to give a health above 1 before the shot.
  d.befores[0].crew[0].first = 1.2;     // shown as 1
  u.crew_members[0].health = 0.5;
  u.crew_members[1].health = 0.0;       // killed
  d.befores[0].crew[2].first = 0.0;     // down before: never listed
  u.crew_members[2].health = -1.0;
  u.ignite(Store{Store::Rack{0}}, 0.3);
  u.ignite(Store{Store::Tank{0}}, 0.3);
  // Two cook-offs in the same rack are expected to give one line in the list of fires.
  u.stores.cook_offs.push_back(CookOff{0, {}, 1, 1, {"x"}, 0.1});
  u.stores.cook_offs.push_back(CookOff{0, {}, 1, 1, {"y"}, 0.3});
  d.befores[0].fires.push_back(Store{Store::Tank{0}});  // already burning before

  ShotResult r;
  // The only hole is in tank 0, so that part alone gets a time; the engine broke without a hole
  // and its time stays empty. The report shortens 0.00412345 to 0.00412.
  r.holes = {Hole{s.body(Part{Part::Tank{0}}), {0, 0}, {0.1, 0}, 0.02, false, 0.00412345, 0}};
  r.projectiles = 1;
  const auto reports = s.finish(std::move(d), r);
  ASSERT_EQ(reports.size(), 1u);
  const HitReport& rep = reports[0];
  // The gun lost 5e-10 and is left out, while the engine is listed on its broken flag alone, with
  // a loss of 0.
  ASSERT_EQ(rep.parts.size(), 2u);
  EXPECT_EQ(rep.parts[0].part, Part{Part::Engine{0}});
  EXPECT_EQ(rep.parts[0].lost, 0.0);
  EXPECT_TRUE(rep.parts[0].destroyed);
  EXPECT_FALSE(rep.parts[0].time);
  EXPECT_EQ(rep.parts[1].part, Part{Part::Tank{0}});
  EXPECT_EQ(rep.parts[1].lost, 0.5);
  EXPECT_EQ(rep.parts[1].time, 0.00412);
  EXPECT_EQ(rep.parts[1].name, "fuel tank '" + test::light_tank().tanks[0].name + "'");
  // Three members have changed health, but the third was already down in the snapshot.
  ASSERT_EQ(rep.crew.size(), 2u);
  EXPECT_EQ(rep.crew[0].health, (std::pair{1.0, 0.5}));
  EXPECT_FALSE(rep.crew[0].killed);
  EXPECT_EQ(rep.crew[1].member, 1u);
  EXPECT_EQ(rep.crew[1].health, (std::pair{1.0, 0.0}));
  EXPECT_TRUE(rep.crew[1].killed);
  // The name is asked from the world code, so the test checks the endings and not how a rack is
  // named.
  const std::string rack = world::store_name(u.vehicle, Store{Store::Rack{0}});
  EXPECT_EQ(rep.fires, (std::vector<std::string>{rack + " on fire", rack + " cooking off"}));
  // No projectile path reached the unit, and the outcome is then Fragments.
  EXPECT_EQ(rep.outcome, Outcome::Fragments);
}

TEST(HitReportLists, UnitsOutBeforeAreReportedOnlyWhenStruckOrHarmed) {
  Strike s;
  s.world.units[1].crew = 0;
  s.world.units[1].stores.casualties = 1;  // the whole crew dead: out
  Draft d = s.draft();
  // The snapshot must already see the unit as out; otherwise the checks below would test an
  // ordinary target.
  ASSERT_TRUE(d.befores[0].was_out);
  ShotResult nothing;
  // The draft is passed without a move here because it is needed again for the second shot.
  EXPECT_TRUE(s.finish(d, nothing).empty());
  ShotResult struck;
  struck.events = {event(0, {-1.5, 0}, 0, ProjectileKind::Shell, s.hull, impact())};
  struck.projectiles = 1;
  const auto reports = s.finish(d, struck);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].was_out);
  // This tells of a change made by the shot, not of the unit's state: a unit that was out before
  // cannot be knocked out by it.
  EXPECT_FALSE(reports[0].knocked_out);
  // Without a snapshot in the draft there is no report, even though the same shot struck the unit.
  EXPECT_TRUE(s.finish(Draft{}, struck).empty());
}

TEST(HitReportLists, ReportsOfOneTickAreNumberedInTurn) {
  Strike s;
  ShotResult r;
  r.events = {event(0, {-1.5, 0}, 0, ProjectileKind::Shell, s.hull, impact())};
  r.projectiles = 1;
  // The number grows only because each report is stored in the world before the next is made;
  // finish() alone adds nothing to world.reports.
  for (std::uint32_t expected = 0; expected < 2; ++expected) {
    auto made = s.finish(s.draft(), r);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].seq, expected);
    s.world.reports.push_back(made[0]);
  }
  s.world.tick += 1;
  // The stored reports are still there but belong to the earlier tick, so counting starts at 0
  // again.
  EXPECT_EQ(s.finish(s.draft(), r).at(0).seq, 0u);
}

}  // namespace
}  // namespace sim::hit_report
