// Making a vehicle ready for a tank benchmark: the strips a bearing is
// sampled in and their order, the damage-control jobs, the skeleton of its
// report, and a preparation that stops when told to.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "sim/benchmark/prepare.hpp"
#include "sim/benchmark/tank_run.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/roster/designs.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::benchmark {
namespace prepare_test {

// Each design is compiled once and kept for the whole process. Map nodes do not move when others
// are added, so the references and pointers the tests hold stay valid. Nothing locks the map, so
// call this from the test's own thread only.
const Vehicle& stock_of(StockDesign d) {
  static std::map<StockDesign, Vehicle> made;
  auto it = made.find(d);
  if (it == made.end()) it = made.emplace(d, roster::blueprint(d).compile_vehicle()).first;
  return it->second;
}

// Length lies along x and width along y, centred on the origin. All other fields keep their
// defaults, so a test adds just the parts it is about.
Vehicle box_vehicle(double length, double width) {
  Vehicle v;
  v.outline = {Vec2{-length / 2, -width / 2}, Vec2{length / 2, -width / 2}, Vec2{length / 2, width / 2},
               Vec2{-length / 2, width / 2}};
  return v;
}

std::vector<std::string> job_texts(const Vehicle& v) {
  std::vector<std::string> out;
  for (const RepairJob& j : repair_jobs(v)) out.push_back(j.text);
  return out;
}

}  // namespace prepare_test

using namespace prepare_test;

TEST(BenchmarkPrepare, StripsAndTheirOrder) {
  // The middle strip comes first (6 / 2 = 3), then one to either side, so even the first few shots
  // are spread over the width.
  EXPECT_EQ(strip_order(6), (std::vector<std::uint32_t>{3, 1, 5, 4, 2, 0}));
  EXPECT_EQ(strip_order(1), std::vector<std::uint32_t>{0});
  const std::vector<std::uint32_t> eight = strip_order(8);
  EXPECT_EQ(eight.front(), 4u);
  // The set drops duplicates, so a size of 8 means that no strip is visited twice.
  EXPECT_EQ(std::set<std::uint32_t>(eight.begin(), eight.end()).size(), 8u);

  const Sampling quick = LevelValues::of(Level::Quick).sampling;
  // One strip for each 0.5 m of the width seen at the bearing, then held between 6 and 12. From
  // the front that is the vehicle's width, 10 m / 0.5 = 20; at 90° it is the length, 4.5 m / 0.5 =
  // 9.
  EXPECT_EQ(strip_count(box_vehicle(3.0, 10.0), 0.0, quick), 12u);  // 20, cut to 12
  EXPECT_EQ(strip_count(box_vehicle(3.0, 1.0), 0.0, quick), 6u);     // 2, raised to 6
  EXPECT_EQ(strip_count(box_vehicle(4.5, 1.0), 90.0, quick), 9u);    // the length seen from the side
  const Sampling thorough = LevelValues::of(Level::Thorough).sampling;
  EXPECT_EQ(strip_count(box_vehicle(3.0, 100.0), 0.0, thorough), 300u);  // 600 tries, two passes

  // The step is 360° over the count, 45° for 8 and 15° for 24. 360° is left out, being 0° again.
  EXPECT_EQ(bearings(8), (std::vector<double>{0, 45, 90, 135, 180, 225, 270, 315}));
  EXPECT_EQ(bearings(24)[1], 15.0);
}

TEST(BenchmarkPrepare, DamageControlJobs) {
  // The comparison covers the order of the jobs as well as their wording.
  EXPECT_EQ(job_texts(stock_of(StockDesign::CasemateTank)),
            (std::vector<std::string>{"Broken track", "Broken engine 'diesel'", "Broken 75 mm gun of 'main gun'",
                                      "75 mm hole in the side plate", "75 mm hole through engine 'diesel'",
                                      "Fire in fuel tank 'left tank'"}));
  // No tracks, no wheels, no guns, no armour: nothing to break.
  EXPECT_TRUE(job_texts(box_vehicle(3.0, 2.0)).empty());

  // Two wheels still give a single job, for the first one, and its text counts wheels from 1.
  Vehicle wheeled = box_vehicle(3.0, 2.0);
  wheeled.wheels.resize(2);
  EXPECT_EQ(job_texts(wheeled), std::vector<std::string>{"Broken wheel (wheel 1)"});
}

TEST(BenchmarkPrepare, SkeletonOfAQuickRun) {
  const Cancellable<Prepared> p = Prepared::make(stock_of(StockDesign::CasemateTank), Level::Quick, 5);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->rounds.size(), 7u);
  EXPECT_EQ(p->bearings.size(), 8u);
  for (std::uint32_t s : p->strips) {
    EXPECT_GE(s, 6u);
    EXPECT_LE(s, 12u);
  }
  EXPECT_EQ(p->jobs.size(), 6u);
  EXPECT_EQ(p->armed_mounts.size(), 1u);

  const live::Skeleton sk = skeleton(*p);
  const TankReport& r = sk.report;
  // 8 bearings x 2 ranges x 7 rounds = 112 cells, and 7 rounds x 3 aspects = 21 rows. The round
  // runs fastest in the cells: index (2 x 1 + 1) x 7 + 3 = 24.
  EXPECT_EQ(r.cells.size(), 112u);
  EXPECT_EQ(r.survive.size(), 21u);
  EXPECT_EQ(r.rounds.front(), "20 mm AP");
  EXPECT_EQ(r.ranges, (std::vector<double>{100.0, 300.0}));
  // Cell (2b + g) R + r: bearing 1, range 300 m, round 3.
  EXPECT_EQ(r.cells[(2 * 1 + 1) * 7 + 3].bearing, 45.0);
  EXPECT_EQ(r.cells[(2 * 1 + 1) * 7 + 3].range, 300.0);
  EXPECT_EQ(r.cells[(2 * 1 + 1) * 7 + 3].round, 3u);
  // Rows are grouped by round, three aspects to each: index 3 x 2 + 1 = 7 is round 2 from the
  // side.
  EXPECT_EQ(r.survive[3 * 2 + 1].aspect, "side");
  EXPECT_EQ(r.survive[3 * 2 + 1].cap, 12u);
  EXPECT_EQ(r.crew, 4u);
  EXPECT_EQ(r.mobility.lost, "track 1");
  EXPECT_TRUE(sk.drivable);
  // The skeleton carries the number of jobs by itself, because its list of repairs stays empty
  // until they are timed.
  EXPECT_EQ(sk.jobs, 6u);
  EXPECT_EQ(sk.fire_seconds, 60.0);
  ASSERT_EQ(sk.guns.size(), 1u);
  EXPECT_TRUE(std::get<1>(sk.guns[0]));
}

// The running gear's row is named before its repair is timed: a report
// still running reads as the finished one will.
TEST(BenchmarkPrepare, TheSkeletonNamesTheRunningGearsRow) {
  Vehicle wheeled = box_vehicle(3.0, 2.0);
  wheeled.wheels.resize(2);
  struct Case {
    const char* what;
    Vehicle vehicle;
    bool wheels_only;
    const char* label;
  };
  const Case cases[] = {
      {"tracked", stock_of(StockDesign::CasemateTank), false, "Track repair"},
      {"on wheels alone", wheeled, true, "Wheel repair"},
  };
  for (const Case& c : cases) {
    const Cancellable<Prepared> p = Prepared::make(c.vehicle, Level::Quick, 5);
    ASSERT_TRUE(p) << c.what;
    const TankReport r = skeleton(*p).report;
    EXPECT_TRUE(r.repairs.empty()) << c.what;
    EXPECT_EQ(r.mobility.wheels_only, c.wheels_only) << c.what;
    // The label has to come from the wheels_only flag, as there are no repairs yet to read it
    // from. The row is found by position, so a headline inserted before it moves this index.
    EXPECT_EQ(r.headlines()[7].label, c.label) << c.what;
  }
}

TEST(BenchmarkPrepare, AHaltStopsPreparation) {
  const Halt halt{std::make_shared<std::atomic<bool>>(true)};
  EXPECT_FALSE(Prepared::make(stock_of(StockDesign::CasemateTank), Level::Quick, 1, halt));
  // The pairs hold bare pointers, and a prepared entry is read through its vehicle pointer below,
  // so the vehicles must outlive both. The static map in stock_of sees to that.
  const std::pair<const Vehicle*, Level> both[] = {{&stock_of(StockDesign::CasemateTank), Level::Quick},
                                                   {&stock_of(StockDesign::LightTank), Level::Quick}};
  EXPECT_FALSE(Prepared::make_all(both, 1, 2, halt));
  const Cancellable<std::vector<Prepared>> made = Prepared::make_all(both, 1, 2);
  ASSERT_TRUE(made);
  // Results keep the order of the input even with two threads: entry 1 is the light tank.
  ASSERT_EQ(made->size(), 2u);
  EXPECT_EQ((*made)[1].vehicle->name, stock_of(StockDesign::LightTank).name);
}

TEST(BenchmarkPrepare, AHaltDuringPreparationReturnsSoon) {
  using namespace std::chrono_literals;
  // Forty preparations, one after the other on one thread.
  const std::vector<std::pair<const Vehicle*, Level>> all(40, {&stock_of(StockDesign::CasemateTank), Level::Thorough});
  // There are forty so that the work outlasts the 5 ms wait. If it finished first, the result
  // would hold a value and the test would fail.
  auto flag = std::make_shared<std::atomic<bool>>(false);
  std::chrono::steady_clock::time_point set_at;
  std::thread stopper([&] {
    std::this_thread::sleep_for(5ms);
    // The time is taken before the flag goes up, so the span measured includes the whole delay
    // until the halt is noticed.
    set_at = std::chrono::steady_clock::now();
    flag->store(true);
  });
  const Cancellable<std::vector<Prepared>> made = Prepared::make_all(all, 1, 1, Halt{flag});
  // Measured before the join, so waiting for the stopper thread to end is not counted.
  const auto took = std::chrono::steady_clock::now() - set_at;
  stopper.join();
  EXPECT_FALSE(made);
  EXPECT_LT(took, 100ms);
}

}  // namespace sim::benchmark
