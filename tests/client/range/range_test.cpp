#include "client/range/range.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "sim/compiler/compiler.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace range_test {

using client::range::Mark;
using client::range::RangeState;
using client::range::Shot;
using client::range::fires_from;

sim::Event event(double t, std::uint32_t projectile, sim::EventKind kind = {}) {
  sim::Event e;
  e.time = t;
  e.projectile = projectile;
  e.event = kind;
  return e;
}

sim::TraceSegment segment(double t0, double t1, double v0 = 100.0, double v1 = 100.0) {
  sim::TraceSegment s;
  s.a = {0, 0};
  s.b = {10, 0};
  s.t0 = t0;
  s.t1 = t1;
  s.speed0 = v0;
  s.speed1 = v1;
  return s;
}

Shot shot_of(sim::ShotResult r, std::uint64_t seed = 7) { return Shot("75 mm AP", std::move(r), {}, {}, seed); }

TEST(RangeShot, MarksAreSortedOnePerTimeTheShellsFirst) {
  sim::ShotResult r;
  r.events = {event(0.003, 2, sim::EventKind{sim::EventKind::Ricochet{}}), event(0.001, 0),
              event(0.003, 0, sim::EventKind{sim::EventKind::Ricochet{}}), event(0.001, 1),
              event(0.002, 0, sim::EventKind{sim::EventKind::Spent{}}),
              event(0.004, 3, sim::EventKind{sim::EventKind::LeftRange{}})};
  const std::vector<Mark> marks = client::range::marks_of(r);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0], (Mark{0.001, true}));
  EXPECT_EQ(marks[1], (Mark{0.003, true}));
}

TEST(RangeShot, DurationRunsOnAFifthPastTheLastMarkButNotPastTheSegments) {
  struct Case {
    double last_mark;  // < 0: no events
    double segments_end;
    double duration;
  };
  for (const Case c : {Case{2.0, 3.0, 2.4}, Case{2.0, 2.1, 2.1}, Case{2.0, 1.0, 2.0}, Case{-1, 3.0, 3.0},
                       Case{-1, -1, 0.0}}) {
    sim::ShotResult r;
    if (c.last_mark >= 0) r.events = {event(c.last_mark / 2, 1), event(c.last_mark, 0)};
    if (c.segments_end >= 0) r.segments = {segment(0.0, c.segments_end / 2), segment(0.0, c.segments_end)};
    EXPECT_DOUBLE_EQ(shot_of(r).duration, c.duration) << c.last_mark << " " << c.segments_end;
  }
}

TEST(RangeShot, SummaryCountsAndTellsWhatTheShellDid) {
  sim::ShotResult r;
  EXPECT_EQ(shot_of(r).summary(), "75 mm AP: nothing was fired");
  r.projectiles = 1;
  r.events = {event(0.001, 0, sim::EventKind{sim::EventKind::Perforation{}})};
  EXPECT_EQ(shot_of(r).summary(), "75 mm AP (seed 7): 1 projectile simulated, 1 perforation (1 by the shell)");
  r.projectiles = 12;
  r.truncated = true;
  r.events.push_back(event(0.002, 3, sim::EventKind{sim::EventKind::Perforation{}}));
  r.events.push_back(event(0.003, 0, sim::EventKind{sim::EventKind::Stopped{}}));
  r.events.push_back(event(0.003, 0, sim::EventKind{sim::EventKind::Ricochet{}}));
  r.events.push_back(event(0.004, 0, sim::EventKind{sim::EventKind::Stopped{}}));
  EXPECT_EQ(shot_of(r).summary(),
            "75 mm AP (seed 7): 12 projectiles simulated, 2 perforations (1 by the shell), shell ricocheted, "
            "shell stopped in armour - TRUNCATED at the projectile cap");
}

RangeState with_shot(std::vector<double> mark_times, double segments_end) {
  RangeState s;
  sim::ShotResult r;
  for (double t : mark_times) r.events.push_back(event(t, 0));
  r.segments = {segment(0.0, segments_end)};
  s.shots.push_back(shot_of(r));
  return s;
}

TEST(RangeState, TogglePlayRewindsAtTheEndAndNeverPlaysAShotOfNoLength) {
  RangeState none;
  none.toggle_play();
  EXPECT_FALSE(none.playing);
  EXPECT_EQ(none.time, 0.0);

  RangeState still = with_shot({}, 0.0);
  still.toggle_play();
  EXPECT_FALSE(still.playing);

  RangeState s = with_shot({0.001}, 0.002);
  s.time = s.end();
  s.toggle_play();
  EXPECT_TRUE(s.playing);
  EXPECT_EQ(s.time, 0.0);
  s.toggle_play();
  EXPECT_FALSE(s.playing);
}

TEST(RangeState, StepsGoFromMarkToMarkToTheEndsAndPause) {
  RangeState s = with_shot({0.001, 0.002, 0.002 + 1e-15}, 0.003);
  ASSERT_EQ(s.shots.back().marks.size(), 3u);
  const double end = s.end();
  s.playing = true;
  s.step_event(true);
  EXPECT_FALSE(s.playing);
  EXPECT_DOUBLE_EQ(s.time, 0.001);
  s.step_event(true);
  EXPECT_DOUBLE_EQ(s.time, 0.002);
  s.step_event(true);  // the next mark lies within 1e-9 of the duration: stepped over
  EXPECT_DOUBLE_EQ(s.time, end);
  s.step_event(true);
  EXPECT_DOUBLE_EQ(s.time, end);
  s.step_event(false);
  EXPECT_DOUBLE_EQ(s.time, 0.002 + 1e-15);
  s.time = 0.001;
  s.step_event(false);
  EXPECT_EQ(s.time, 0.0);
  RangeState none;
  none.time = 5;
  none.step_event(true);
  EXPECT_EQ(none.time, 5);
}

TEST(RangeState, PlaybackAdvancesAtTheClampedSpeedAndStopsAtTheEnd) {
  RangeState s = with_shot({0.01}, 0.02);
  s.playing = true;
  s.slow = 500;
  s.advance(1.0);  // a long frame counts as a tenth of a second
  EXPECT_DOUBLE_EQ(s.time, 0.1 / 500);
  s.slow = 1;  // behaves as 20
  s.advance(0.05);
  EXPECT_DOUBLE_EQ(s.time, 0.1 / 500 + 0.05 / 20);
  for (int i = 0; i < 10; ++i) s.advance(0.1);
  EXPECT_DOUBLE_EQ(s.time, s.end());
  EXPECT_FALSE(s.playing);
}

TEST(RangeState, DoorsAndPresets) {
  RangeState s;
  EXPECT_EQ(s.shell.name, "75 mm AP");
  s.doors = {true};
  EXPECT_EQ(s.door_openings(3), (std::vector<double>{1.0, 0.0, 0.0}));
  RangeState t;
  t.set_door(4, true);
  EXPECT_EQ(t.doors, (std::vector<bool>{false, false, false, false, true}));
  const std::size_t count = sim::shell_model::stock_rounds().size();
  const sim::ShellDesign before = s.shell;
  s.select_preset(count);
  EXPECT_EQ(s.shell, before);
  s.select_preset(1);
  EXPECT_EQ(s.preset, 1u);
  EXPECT_EQ(s.shell, sim::shell_model::stock_rounds()[1]);
}

// The range round gives way only to one the design's guns fire: its own
// shell first, then the first stock round of the gun's calibre.
TEST(RangeState, TheRoundFollowsTheGunsOfTheDesign) {
  const std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
  const auto first_of = [&](double caliber) {
    for (std::size_t i = 0; i < stock.size(); ++i)
      if (fires_from(stock[i], sim::Gun::standard(caliber))) return i;
    return stock.size();
  };
  const std::size_t of37 = first_of(0.037), of75 = first_of(0.075);
  ASSERT_LT(of37, stock.size());
  ASSERT_LT(of75, stock.size());
  sim::ShellDesign own = stock[of37];
  own.name = "own 37";
  sim::ShellDesign odd = stock[of37];
  odd.name = "own 36";
  odd.caliber = 0.036;
  const std::vector<sim::Gun> g37{sim::Gun::standard(0.037)}, g75{sim::Gun::standard(0.075)},
      both{sim::Gun::standard(0.075), sim::Gun::standard(0.037)}, odd_gun{sim::Gun::standard(0.030)}, none;
  struct Case {
    std::vector<sim::ShellDesign> shells;
    const std::vector<sim::Gun>* guns;
    std::size_t preset;  // afterwards, from the fresh "75 mm AP"
    std::string name;
  };
  const RangeState fresh;
  ASSERT_TRUE(fires_from(fresh.shell, g75.front()));
  for (const Case& c : {Case{{}, &g75, fresh.preset, fresh.shell.name},         // it fits: it stays
                        Case{{own}, &both, fresh.preset, fresh.shell.name},     // it fits one of two
                        Case{{}, &g37, of37, stock[of37].name},                 // the stock round of 37 mm
                        Case{{odd, own}, &g37, RangeState::design_marker, "own 37"},  // the design's own that fits
                        Case{{own}, &none, fresh.preset, fresh.shell.name},     // no gun: any round
                        Case{{odd}, &odd_gun, fresh.preset, fresh.shell.name}}) {  // nothing fits it
    RangeState s;
    s.fit_guns(c.shells, *c.guns);
    EXPECT_EQ(s.preset, c.preset) << c.name;
    EXPECT_EQ(s.shell.name, c.name);
  }
  // An edited round of the gun's calibre stays, its charge too long for the
  // chamber or not: the problem is the round's, and the edit is kept.
  RangeState long_charge;
  long_charge.shell.charge_calibres = 1000.0;
  long_charge.preset = RangeState::unsaved_marker;
  long_charge.fit_guns({}, g75);
  EXPECT_EQ(long_charge.preset, RangeState::unsaved_marker);
  EXPECT_EQ(long_charge.shell.charge_calibres, 1000.0);
  // A replacement is one the gun fires whole: not a design shell of its
  // calibre whose charge its chamber cannot hold.
  sim::ShellDesign overlong = stock[of37];
  overlong.name = "overlong 37";
  overlong.charge_calibres = 1000.0;
  RangeState s;
  s.fit_guns(std::vector<sim::ShellDesign>{overlong}, g37);
  EXPECT_EQ(s.shell.name, stock[of37].name);
}

// Another design shown: the player's own round (a stock round edited, or
// one saved nowhere) stays open, unsaved, under a name no stock round and
// none of the new design's shells has; a plain stock round stays as it is.
TEST(RangeState, ThePlayersOwnRoundStaysWithAnotherDesign) {
  const std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
  const RangeState fresh;
  sim::ShellDesign design_ap = fresh.shell;  // a design shell of the stock name's
  sim::ShellDesign edited_copy = fresh.shell;
  edited_copy.name = "75 mm AP (edited)";
  struct Case {
    const char* what;
    std::string name;                     // of the range round
    bool edited;                          // its length changed
    std::size_t preset;                   // its origin
    std::vector<sim::ShellDesign> shells;  // of the new design
    std::optional<std::string> kept;      // the name it stays open under
  };
  const std::size_t at = fresh.preset;
  const Case cases[] = {
      {"a stock round as it is", "75 mm AP", false, at, {}, std::nullopt},
      {"an edited stock round", "75 mm AP", true, at, {}, "75 mm AP (edited)"},
      {"its name taken again", "75 mm AP", true, at, {edited_copy}, "75 mm AP (edited 2)"},
      {"a stock name in other letter case", "75 MM ap", true, at, {}, "75 MM ap (edited)"},
      {"renamed to a free name", "Sharp", false, at, {}, "Sharp"},
      {"an unsaved round", "Long dart", true, RangeState::unsaved_marker, {}, "Long dart"},
      {"an unsaved round a design shell names", "75 mm AP", false, RangeState::unsaved_marker, {design_ap},
       "75 mm AP (edited)"},
  };
  for (const Case& c : cases) {
    RangeState s;
    s.shell.name = c.name;
    if (c.edited) s.shell.length_calibres += 1.0;
    s.preset = c.preset;
    const sim::ShellDesign before = s.shell;
    const std::uint64_t opened = s.opened;
    EXPECT_EQ(s.own_round(), c.kept.has_value()) << c.what;
    EXPECT_EQ(s.follow_new_design(c.shells), c.kept) << c.what;
    EXPECT_EQ(s.shell.name, c.kept.value_or(c.name)) << c.what;
    sim::ShellDesign same = s.shell;
    same.name = before.name;
    EXPECT_EQ(same, before) << c.what << ": the round itself is kept";
    EXPECT_EQ(s.preset, c.kept ? RangeState::unsaved_marker : c.preset) << c.what;
    // Opened anew (a new undo session) only when its name or origin changed.
    EXPECT_EQ(s.opened != opened, c.kept && (s.shell.name != c.name || c.preset != RangeState::unsaved_marker))
        << c.what;
  }
  EXPECT_EQ(client::range::with_round_kept("Loaded sample: Plate", "x (edited)"),
            "Loaded sample: Plate. Unsaved round 'x (edited)' stays open on the range");
  EXPECT_EQ(client::range::with_round_kept("", "x"), "Unsaved round 'x' stays open on the range");
  EXPECT_EQ(client::range::with_round_kept("Loaded.", "x"), "Loaded. Unsaved round 'x' stays open on the range");

  // Nor does a design whose guns take another calibre put it away.
  RangeState own;
  own.shell.length_calibres += 1.0;
  const sim::ShellDesign mine = own.shell;
  own.fit_guns({}, std::vector<sim::Gun>{sim::Gun::standard(0.037)});
  EXPECT_EQ(own.shell, mine);
}

// The replay shows a man harmed only once the shell has passed him.
TEST(RangeState, TheCrewAreHarmedOnlyWhenThePlayheadPassesTheirHarm) {
  Shot shot;
  const std::vector<double> after{0.0, 0.4, 1.0};
  EXPECT_EQ(client::range::crew_health_at(shot, after, 0.0), after);  // no report: as it ended
  sim::HitReport r;
  sim::hit_report::HitPath path;
  path.kind = sim::ProjectileKind::Shell;
  path.pieces = {{sim::Vec2{-2, 0}, sim::Vec2{2, 0}, false}};
  path.times = {{0.001, 0.002}};  // it passes (0, 0) at 1.5 ms
  r.paths = {path};
  sim::hit_report::CrewHarm killed;
  killed.pos = {0, 0};
  killed.killed = true;
  killed.member = 0;
  killed.health = std::pair{1.0, 0.0};
  sim::hit_report::CrewHarm nameless = killed;  // names no member: left as it ended
  nameless.member.reset();
  sim::hit_report::CrewHarm past = killed;  // a member past the crew's list
  past.member = 7;
  r.crew = {killed, nameless, past};
  shot.report = r;
  struct Case {
    double t;
    double first;
  };
  for (const Case c : {Case{0.0, 1.0}, Case{0.0014, 1.0}, Case{0.0016, 0.0}, Case{0.01, 0.0}}) {
    const std::vector<double> h = client::range::crew_health_at(shot, after, c.t);
    ASSERT_EQ(h.size(), after.size());
    EXPECT_EQ(h[0], c.first) << c.t;
    EXPECT_EQ(h[1], 0.4);
    EXPECT_EQ(h[2], 1.0);
  }
}

TEST(RangeTrace, PointsFollowTheClockWithConstantDeceleration) {
  sim::ShotResult r;
  r.segments = {segment(1.0, 2.0, 100.0, 0.0), segment(1.0, 2.0, 0.0, 0.0), segment(1.5, 1.5)};
  r.events = {event(1.2, 0), event(1.8, 0)};
  EXPECT_TRUE(client::range::plain_trace_points(r, 0.5).segments.empty());
  EXPECT_TRUE(client::range::plain_trace_points(r, 0.5).events.empty());
  const client::draw::TracePoints half = client::range::plain_trace_points(r, 1.5);
  ASSERT_EQ(half.segments.size(), 3u);
  // Slowing from 100 to 0: three quarters of the way at half the time.
  EXPECT_NEAR(half.segments[0].b.x, 7.5, 1e-12);
  EXPECT_NEAR(half.segments[1].b.x, 5.0, 1e-12);  // no speed: in proportion to time
  EXPECT_EQ(half.segments[2].b.x, 10.0);          // no length of time: whole once reached
  ASSERT_EQ(half.events.size(), 1u);
  EXPECT_EQ(half.events[0].event, 0u);
}

TEST(RangeWounds, PlacedByThePoseAndCountedAsArmour) {
  std::vector<client::range::WoundMark> marks;
  const std::vector<sim::Wound> wounds{{{1, 0}, {2, 0}, 0.01}};
  client::range::place_wounds(marks, 3, sim::Pose{{5, 0}, std::acos(-1.0) / 2}, wounds);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_NEAR(marks[0].a.x, 5.0, 1e-12);
  EXPECT_NEAR(marks[0].a.y, 1.0, 1e-12);
  EXPECT_NEAR(marks[0].b.y, 2.0, 1e-12);
  EXPECT_EQ(marks[0].part, 3u);
  const std::vector<std::vector<sim::Wound>> kept{wounds, wounds, wounds};
  const double one = (4.1887902047863905 * 1e-6 + std::numbers::pi * 1e-4) * 1000.0;
  EXPECT_DOUBLE_EQ(client::range::armour_litres(kept, {true, false}), one);
  EXPECT_EQ(client::range::armour_litres(kept, {}), 0.0);
}

TEST(RangeNames, EveryKindOfPartAndAnIndexPastItsList) {
  sim::Vehicle v = sim::compiler::empty_vehicle();
  using P = sim::Part;
  EXPECT_EQ(client::range::part_name(v, P{P::Hull{}}), "hull");
  EXPECT_EQ(client::range::part_name(v, P{P::Track{1}}), "track 2");
  EXPECT_EQ(client::range::part_name(v, P{P::Wheel{0}}), "wheel 1");
  EXPECT_EQ(client::range::part_name(v, P{P::Rack{5}}), "rack '?'");
  EXPECT_EQ(client::range::part_name(v, P{P::MountArmour{0}}), "? armour");
  EXPECT_EQ(client::range::part_name(v, P{P::Gun{9}}), "gun");
  // An engine's name is said once: the designer names them "engine 2".
  v.engines.push_back({"engine 2", {}, 0.0, 1.0});
  v.engines.push_back({"Diesel", {}, 0.0, 1.0});
  v.engines.push_back({"Engine room", {}, 0.0, 1.0});
  EXPECT_EQ(client::range::part_name(v, P{P::Engine{0}}), "engine 2");
  EXPECT_EQ(client::range::part_name(v, P{P::Engine{1}}), "engine Diesel");
  EXPECT_EQ(client::range::part_name(v, P{P::Engine{2}}), "Engine room");
  EXPECT_EQ(client::range::part_name(v, P{P::Engine{7}}), "engine ?");
}

}  // namespace range_test
