// The panel of vehicles: built once in a fixed order, its stands made on
// any number of threads, and runs of shots at one vehicle until it is out
// or the run has fired its last shot.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "sim/benchmark/panel.hpp"
#include "sim/design/mount.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/sim/benchmark/munition_rounds.hpp"

namespace sim::benchmark::munition {
namespace panel_test {

using namespace munition_fixtures;


const Panel& one_thread_panel() {
  static const Panel p = Panel::make(panel_on(1), 1, 1);
  return p;
}

}  // namespace panel_test

using namespace panel_test;

TEST(Panel, BuiltOnceInTheTableOrder) {
  const std::vector<PanelVehicle>* a = nullptr;
  const std::vector<PanelVehicle>* b = nullptr;
  std::thread other([&] { a = &panel_on(5); });
  b = &panel_on(0);
  other.join();
  ASSERT_EQ(a, b);
  const char* const names[] = {"Wasp scout car", "light tank", "casemate tank", "Warden medium tank",
                               "Bastion heavy tank"};
  ASSERT_EQ(a->size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ((*a)[i].name, names[i]);
    EXPECT_EQ((*a)[i].vehicle->name, names[i]);
  }
  for (const PanelVehicle& v : *a) EXPECT_FALSE(v.vehicle->tracks.empty()) << v.name;

  for (unsigned threads : {0u, 3u, 40u}) {
    const Panel p = Panel::make(*a, 1, threads);
    ASSERT_EQ(p.stands.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(p.stands[i].first, names[i]) << threads;
      EXPECT_EQ(p.stands[i].second.reach, one_thread_panel().stands[i].second.reach);
    }
  }
}

TEST(Panel, ReloadSteps) {
  EXPECT_EQ(reload_steps(2.5), 150u);
  EXPECT_EQ(reload_steps(0.0), 0u);
  EXPECT_EQ(reload_steps(-3.0), 0u);
  EXPECT_EQ(reload_steps(1.0 / 120.0), 1u);  // half a step rounds away from zero
  EXPECT_EQ(reload_steps(std::numeric_limits<double>::quiet_NaN()), 0u);
}

TEST(Panel, RunsAtOneVehicle) {
  const Panel& panel = one_thread_panel();
  const Stand& heavy = panel.stands[4].second;
  const Shell ball = stock_shell("7.92 mm ball");
  const Vec2 aim{0.0, 0.0};
  const Vec2 front{100.0, 0.0};

  const Cancellable<RunRecord> none = panel_run(heavy, ball, front, aim, 0.003, 1.0, 0, 5, 6, {});
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, RunRecord{});

  // A rifle bullet never puts the heavy tank out: the run fires its cap.
  const Cancellable<RunRecord> capped = panel_run(heavy, ball, front, aim, 0.003, 1.0, 3, 5, 6, {});
  ASSERT_TRUE(capped);
  EXPECT_EQ(capped->fired, 3u);
  EXPECT_FALSE(capped->out);
  EXPECT_EQ(capped->shots, 0u);
  EXPECT_FALSE(capped->first_out);
  EXPECT_EQ(capped->first_hit, !capped->hits.empty());
  EXPECT_LE(capped->hits.size(), 3u);
  const Cancellable<RunRecord> again = panel_run(heavy, ball, front, aim, 0.003, 1.0, 3, 5, 6, {});
  EXPECT_EQ(*again, *capped);

  // A heavy shell at the scout car's side: out at the shot that did it.
  const Stand& scout = panel.stands[0].second;
  const Cancellable<RunRecord> out =
      panel_run(scout, stock_shell("152 mm HE"), {0.0, 100.0}, aim, 0.003, 2.0, 8, 5, 6, {});
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->out);
  EXPECT_EQ(out->shots, out->fired);
  EXPECT_EQ(out->first_out, out->shots == 1);
  EXPECT_FALSE(out->hits.empty());

  auto flag = std::make_shared<std::atomic<bool>>(true);
  EXPECT_FALSE(panel_run(heavy, ball, front, aim, 0.003, 1.0, 3, 5, 6, Halt{flag}));
}

}  // namespace sim::benchmark::munition
