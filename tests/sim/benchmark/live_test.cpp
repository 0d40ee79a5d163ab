// Live tank runs: the events a run sends, applied in turn, and the report
// assembled from them at any moment, finished or partial.

#include <gtest/gtest.h>

#include "sim/benchmark/live.hpp"

namespace sim::benchmark::live {
namespace live_test {

// A design with one armed mount holding two guns, two jobs, two cells and
// one hits-survived row.
Skeleton small_skeleton(bool drivable = true) {
  Skeleton s;
  s.report.name = "small";
  s.report.rounds = {"75 mm AP"};
  s.report.bearings = {0.0};
  // The report keeps its cells in the order of these ranges, so cell 0 is the 100 m cell and cell
  // 1 the 300 m one. Shot and CellSettled events name cells by that index.
  s.report.ranges = {100.0, 300.0};
  s.report.mobility.top_speed = 8.0;
  s.report.mobility.drivable = drivable;
  s.report.unreachable = {"The crew cannot reach gun 'coax'"};
  for (double range : {100.0, 300.0}) {
    ResistCell c;
    c.range = range;
    // Cells and rows start unsettled, which is what makes a report built right after Begin count
    // two open cells and one open row.
    c.settled = false;
    s.report.cells.push_back(c);
  }
  Survive row;
  row.aspect = "front";
  row.cap = 12;
  row.settled = false;
  s.report.survive.push_back(row);
  // A GunCount names its gun by position in this list: gun 0 is the main gun, and its flag `true`
  // comes back as `primary` in the report.
  s.guns = {{"main gun", true, 0}, {"gun 'coax'", false, 0}};
  s.mounts = 1;
  s.jobs = 2;
  s.drivable = drivable;
  // The rates rest on this span: 30 rounds fired in 60 s make 30 rounds a minute.
  s.fire_seconds = 60.0;
  return s;
}

Event begin_event(Skeleton s) { return Event{Event::Begin{std::move(s)}}; }
// Key and piece are passed on as given, with no check that they belong together, so a test can
// also send a mismatched pair through here.
Event piece(Key key, Piece p) { return Event{Event::Piece{{std::move(key), std::move(p)}}}; }
Event shot(std::uint64_t cell, std::uint32_t k, Try t) {
  return piece(Key{Key::Shot{cell, k}}, Piece{Piece::Shot{std::move(t)}});
}

// Perforation follows from `spare`: with a figure the hit went through, without one it is a hit
// that stayed out. A miss is written as a plain `Try{}` instead.
Try hit_with(std::vector<std::string> destroyed, std::optional<double> spare = std::nullopt) {
  Try t;
  t.hit = true;
  t.perforated = spare.has_value();
  t.spare = spare;
  t.destroyed = std::move(destroyed);
  return t;
}

// Every test of the small design done and every cell and row settled.
void finish(Live& live) {
  for (DriveTest d : all_drive_tests) live.apply(piece(Key{Key::Drive{d}}, Piece{Piece::Drive{Mobility{}}}));
  live.apply(piece(Key{Key::FirstShot{}}, Piece{Piece::FirstShot{4.0}}));
  // Only gun 0 has a count. Gun 1 is in the skeleton but gets none, so the finished report lists
  // one gun, while the mount itself no longer counts as pending.
  live.apply(piece(Key{Key::Mount{0}}, Piece{Piece::Mount{{GunCount{.gun = 0, .fired = 30, .last_shot = 35.0,
                                                                     .round = "", .aboard = 45}}}}));
  // An empty record still answers for job 0: the job leaves the pending list and adds no line to
  // the repairs.
  live.apply(piece(Key{Key::Repair{0}}, Piece{Piece::Repair{std::nullopt}}));
  live.apply(piece(Key{Key::Repair{1}}, Piece{Piece::Repair{Repair{"Broken gun 'coax'", false, std::nullopt, 0.0,
                                                                   "nobody got to it: the crew cannot reach it"}}}));
  // Cells and rows close by these events, not by a number of shots or runs. None were sent here,
  // and the report is still complete.
  for (std::uint64_t c = 0; c < 2; ++c) live.apply(Event{Event::CellSettled{c}});
  live.apply(Event{Event::RowSettled{0}});
}

}  // namespace live_test

using namespace live_test;

TEST(BenchmarkLive, NothingBeforeBegin) {
  Live live;
  live.apply(piece(Key{Key::Mount{0}}, Piece{Piece::Mount{}}));
  live.apply(shot(0, 0, Try{}));
  live.apply(Event{Event::CellSettled{0}});
  // Every event is counted, even those that arrive before Begin and have no skeleton to land in.
  EXPECT_EQ(live.events, 3u);
  EXPECT_FALSE(live.report());
}

TEST(BenchmarkLive, RightAfterBeginEverythingIsPending) {
  Live live;
  live.apply(begin_event(small_skeleton()));
  const std::optional<TankReport> r = live.report();
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->partial);
  // The vectors are compared whole, so the order matters as well: drive tests, first shot, mounts,
  // then repairs.
  const std::vector<Pending> expected{Pending{Pending::Drive{DriveTest::Forward}},
                                      Pending{Pending::Drive{DriveTest::Reverse}},
                                      Pending{Pending::Drive{DriveTest::Pivot}},
                                      Pending{Pending::Drive{DriveTest::Crippled}},
                                      Pending{Pending::FirstShot{}},
                                      Pending{Pending::Mount{0}},
                                      Pending{Pending::Repair{0}},
                                      Pending{Pending::Repair{1}}};
  EXPECT_EQ(r->partial->pending, expected);
  EXPECT_EQ(r->partial->cells_open, 2u);
  EXPECT_EQ(r->partial->rows_open, 1u);
  EXPECT_FALSE(r->partial->cancelled);
  // With no shots in, the tally is the empty share, zero of zero, and the cell is still listed.
  EXPECT_EQ(r->cells[0].hits, Share{});
  EXPECT_EQ(r->survive[0].hits.n, 0u);
  EXPECT_EQ(r->survive[0].capped, 0u);

  // A design that cannot drive has no drive test to wait for.
  Live still;
  still.apply(begin_event(small_skeleton(false)));
  const std::optional<TankReport> s = still.report();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->partial->pending.front(), Pending{Pending::FirstShot{}});
  // The moving speed is there although no Drive piece has arrived. The skeleton gives a top speed
  // of 8.0 whether or not the design drives, and 4.0 is half of it.
  EXPECT_EQ(s->firepower.moving_speed, 4.0);
}

TEST(BenchmarkLive, PiecesAreKeptByTheirKeys) {
  Live live;
  live.apply(begin_event(small_skeleton()));
  // A shot key with a run piece is counted and otherwise passed over.
  live.apply(piece(Key{Key::Shot{0, 0}}, Piece{Piece::Run{{3u, false}}}));
  EXPECT_TRUE(live.cells[0].empty());
  Try first = hit_with({"engine"});
  Try again = hit_with({"gun"});
  // Shot 2 comes twice and shot 1 last. The later copy of shot 2 replaces the earlier one, and the
  // list is ordered by `k` rather than by arrival, so it ends as shot 1, then shot 2 with "gun".
  live.apply(shot(0, 2, first));
  live.apply(shot(0, 2, again));
  live.apply(shot(0, 1, Try{}));
  ASSERT_EQ(live.cells[0].size(), 2u);
  EXPECT_EQ(live.cells[0][0].k, 1u);
  EXPECT_EQ(live.cells[0][1].destroyed, std::vector<std::string>{"gun"});
  // Begin, the mismatched pair and three shots make five: a replaced shot counts as an event both
  // times.
  EXPECT_EQ(live.events, 5u);

  // A first shot that gave no figure is received, not pending.
  live.apply(piece(Key{Key::FirstShot{}}, Piece{Piece::FirstShot{std::nullopt}}));
  live.apply(piece(Key{Key::Repair{0}}, Piece{Piece::Repair{std::nullopt}}));
  const std::optional<TankReport> r = live.report();
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->firepower.first_shot);
  for (const Pending& p : r->partial->pending) {
    EXPECT_FALSE(std::holds_alternative<Pending::FirstShot>(p.value));
    EXPECT_NE(p, Pending{Pending::Repair{0}});
  }
  EXPECT_TRUE(r->repairs.empty());
  // Two distinct shots, one a miss and one a hit, give 1 of 2. The replaced copy of shot 2 is not
  // tallied.
  EXPECT_EQ(r->cells[0].hits, (Share{1, 2}));
}

TEST(BenchmarkLive, FinishedAndCancelledReports) {
  Live live;
  live.apply(begin_event(small_skeleton()));
  finish(live);
  std::optional<TankReport> r = live.report();
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->partial);
  ASSERT_EQ(r->firepower.guns.size(), 1u);  // the coax gun did not come back
  const GunFire& g = r->firepower.guns[0];
  // 30 rounds in the 60 s of fire.
  EXPECT_EQ(g.rounds_per_minute, 30.0);
  // 45 rounds aboard at 30 a minute last 1.5 minutes.
  EXPECT_EQ(g.lasts_min, 1.5);
  EXPECT_TRUE(g.ran_dry);  // its last shot 25 s before the end
  EXPECT_TRUE(g.primary);
  EXPECT_EQ(r->firepower.first_shot, 4.0);
  ASSERT_EQ(r->repairs.size(), 1u);  // the job without a record adds none
  // The record said "nobody got to it: the crew cannot reach it". The report words it anew and
  // points to the warnings.
  EXPECT_EQ(r->repairs[0].note, "the crew cannot reach it (see the design's warnings)");

  // A second piece for the same mount replaces the first, even after the run is complete. The last
  // shot is now 15 s before the end instead of 25 s, and without a figure for the rounds aboard
  // there is no lasting time to work out.
  live.apply(piece(Key{Key::Mount{0}}, Piece{Piece::Mount{{GunCount{.gun = 0, .fired = 30, .last_shot = 45.0,
                                                                     .round = "", .aboard = std::nullopt}}}}));
  r = live.report();
  EXPECT_FALSE(r->firepower.guns[0].ran_dry);
  EXPECT_FALSE(r->firepower.guns[0].lasts_min);

  // The flag is set on the object directly, not by an event. It alone makes a complete run report
  // as partial, with nothing pending and nothing open.
  live.cancelled = true;
  r = live.report();
  ASSERT_TRUE(r->partial);
  EXPECT_EQ(*r->partial, (Partial{{}, 0, 0, true}));
}

TEST(BenchmarkLive, CellTallies) {
  Live live;
  live.apply(begin_event(small_skeleton()));
  // Four perforating hits on cell 1. Engine and rack are each destroyed twice, in opposite order,
  // so that neither leads by count.
  live.apply(shot(1, 0, hit_with({"rack", "engine"}, 4.0)));
  live.apply(shot(1, 1, hit_with({"engine", "rack"}, 1.0)));
  live.apply(shot(1, 2, hit_with({}, 3.0)));
  live.apply(shot(1, 3, hit_with({}, 2.0)));
  const std::optional<TankReport> r = live.report();
  ASSERT_TRUE(r);
  const ResistCell& c = r->cells[1];
  // The tie goes to "engine", the earlier name, although "rack" was named first in the first shot.
  EXPECT_EQ(c.worst_part, (std::pair<std::string, std::uint32_t>{"engine", 2}));
  // Sorted, the spares are 1, 2, 3, 4. With an even count the upper of the two middle values is
  // taken, not their mean of 2.5.
  EXPECT_EQ(c.spare, 3.0);
  EXPECT_EQ(c.perforated, (Share{4, 4}));
  EXPECT_EQ(c.tries.size(), 4u);
}

TEST(BenchmarkLive, RowsFoldTheirRuns) {
  Survive row;
  // Three runs: one ended after 3 hits, one without a number of hits, and one after 5 with the
  // aftermath flag set.
  const std::vector<RunResult> runs{{0, 3u, false}, {1, std::nullopt, false}, {2, 5u, true}};
  fold_runs(row, runs);
  EXPECT_EQ(row.hits.n, 2u);
  // The mean is (3 + 5) / 2. The run without a number goes to `capped` and stays out of both the
  // mean and `n`, so it does not pull the figure down.
  EXPECT_EQ(row.hits.mean, 4.0);
  EXPECT_EQ(row.capped, 1u);
  EXPECT_EQ(row.by_aftermath, 1u);
}

TEST(BenchmarkLive, EventsAsJson) {
  const Event key_drive = piece(Key{Key::Drive{DriveTest::Pivot}}, Piece{Piece::Drive{Mobility{}}});
  const std::string text = key_drive.to_json();
  EXPECT_TRUE(text.starts_with(R"({"Piece":[{"Drive":"Pivot"},{"Drive":{"mass_t":0.0,)")) << text;
  // A key without data is written as its bare name, one with data as an object, and an absent
  // figure as null.
  EXPECT_EQ(piece(Key{Key::FirstShot{}}, Piece{Piece::FirstShot{}}).to_json(), R"({"Piece":["FirstShot",{"FirstShot":null}]})");
  // One event of each shape goes out and back: Begin with its whole skeleton, pieces with and
  // without figures, and a settled row. Equality covers each field that the event compares.
  for (const Event& e : {key_drive, begin_event(small_skeleton()), shot(3, 4, hit_with({"engine"}, 0.5)),
                         Event{Event::RowSettled{7}},
                         piece(Key{Key::Run{2, 1}}, Piece{Piece::Run{{std::nullopt, true}}})}) {
    const Result<Event> back = Event::from_json(e.to_json());
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, e);
  }
  // A pair whose piece does not match its key reads; applying it only counts.
  const Result<Event> odd = Event::from_json(R"({"Piece":["FirstShot",{"Mount":[]}]})");
  ASSERT_TRUE(odd) << odd.error();
  Live live;
  live.apply(begin_event(small_skeleton()));
  live.apply(*odd);
  EXPECT_FALSE(live.first_shot);
  EXPECT_EQ(live.events, 2u);
  // An event name that is not known is refused, unlike the mismatched pair above, which is well
  // formed.
  EXPECT_FALSE(Event::from_json(R"({"Finish":0})"));
}

}  // namespace sim::benchmark::live
