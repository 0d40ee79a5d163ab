// The benchmark engine: progress that never falls, the order in which queued
// work runs, planners that add work, runs stopped by a halt or by a job, the
// worker threads it starts and the plain parallel map.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "sim/benchmark/engine.hpp"
#include "sim/core/thread_name.hpp"
#include "tests/wait_until.hpp"

namespace sim::benchmark {
namespace engine_test {

using namespace std::chrono_literals;

// Every progress report a ticker sends.
struct Reports {
  std::vector<double> values;
  void attach(Ticker& t) {
    t.callback = [this](double p, std::string_view) { values.push_back(p); };
  }
};

Task<int> task(int value, std::uint32_t priority = 1, std::int64_t order = 0, double cost = 1.0) {
  Task<int> t;
  t.label = "work";
  t.cost = cost;
  t.priority = priority;
  t.order = order;
  t.job = [value](const Halt&) -> Cancellable<int> { return value; };
  return t;
}

// Keeps every item in the order it came; a hook may add tasks.
class Recorder final : public Planner<int> {
 public:
  std::vector<int> seen;
  std::function<void(int, std::vector<Task<int>>&)> hook;
  void take(int item, std::vector<Task<int>>& more) override {
    seen.push_back(item);
    if (hook) hook(item, more);
  }
  double to_come() const override { return 0.0; }
};

// Threads of this process the engine named as its workers: the system keeps
// the first 15 bytes of "benchmark worker N".
int named_workers() {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name == "benchmark worke") ++n;
  }
  return n;
}

}  // namespace engine_test

using namespace engine_test;

TEST(BenchmarkTicker, ProgressNeverFallsAndHaltStopsReports) {
  Ticker t = Ticker::make(Halt{}, 1);
  Reports got;
  got.attach(t);
  t.lo = 0.2;
  t.hi = 0.6;
  ASSERT_TRUE(t.begin("phase", 0.0));
  EXPECT_EQ(t.total, 1e-9);
  ASSERT_TRUE(t.tick(1.0));
  EXPECT_EQ(got.values.back(), 0.6);  // the work of a phase of no work is all done at once
  t.report(0.1);
  EXPECT_EQ(got.values.back(), 0.6);
  ASSERT_TRUE(t.begin("negative", -5.0));
  EXPECT_EQ(t.total, 1e-9);
  EXPECT_EQ(t.label, "negative");

  auto flag = std::make_shared<std::atomic<bool>>(true);
  Ticker halted = Ticker::make(Halt{flag}, 1);
  Reports none;
  none.attach(halted);
  halted.total = 10.0;
  EXPECT_FALSE(halted.tick(3.0));
  EXPECT_EQ(halted.done, 3.0);
  EXPECT_TRUE(none.values.empty());
  EXPECT_FALSE(halted.begin("later", 1.0));

  EXPECT_EQ(Ticker::make(Halt{}, 100).threads, 32u);
  EXPECT_GE(Ticker::make(Halt{}, std::nullopt).threads, 1u);
  EXPECT_EQ(Ticker::make(Halt{}, 0).threads, 0u);
}

TEST(BenchmarkEngine, EmptyRunReportsItsStartOnly) {
  for (unsigned threads : {1u, 4u}) {
    Ticker t = Ticker::make(Halt{}, threads);
    t.lo = 0.25;
    t.hi = 0.75;
    Reports got;
    got.attach(t);
    Recorder planner;
    EXPECT_TRUE(t.run_planned(planner, std::vector<Task<int>>{}));
    EXPECT_EQ(got.values, std::vector<double>{0.25});
    EXPECT_TRUE(planner.seen.empty());
  }
}

TEST(BenchmarkEngine, RunsByPriorityThenOrderThenQueueing) {
  Ticker t = Ticker::make(Halt{}, 1);
  Recorder planner;
  std::vector<Task<int>> tasks;
  tasks.push_back(task(1, 1, 5));
  tasks.push_back(task(2, 1, -3));
  tasks.push_back(task(3, 1, 5));
  tasks.push_back(task(4, 2, -100));
  tasks.push_back(task(5, 1, -3));
  // The first item queues a priority-0 task: it runs before every waiting
  // task of priority 1.
  planner.hook = [](int item, std::vector<Task<int>>& more) {
    if (item == 2) more.push_back(task(9, 0, 1000));
  };
  ASSERT_TRUE(t.run_planned(planner, std::move(tasks)));
  EXPECT_EQ(planner.seen, (std::vector<int>{2, 9, 5, 1, 3, 4}));
}

TEST(BenchmarkEngine, PlannerKeepsTheRunGoingUntilItAddsNothing) {
  for (unsigned threads : {1u, 3u}) {
    Ticker t = Ticker::make(Halt{}, threads);
    Reports got;
    got.attach(t);
    Recorder planner;
    planner.hook = [](int item, std::vector<Task<int>>& more) {
      if (item < 40) {
        more.push_back(task(item + 1));
        more.push_back(task(100 + item));
      }
    };
    std::vector<Task<int>> first;
    first.push_back(task(0));
    ASSERT_TRUE(t.run_planned(planner, std::move(first)));
    EXPECT_EQ(planner.seen.size(), 81u) << threads;
    EXPECT_EQ(got.values.back(), 1.0);
    for (std::size_t i = 1; i < got.values.size(); ++i) EXPECT_GE(got.values[i], got.values[i - 1]);
  }
}

TEST(BenchmarkEngine, AJobThatCancelsEndsTheRun) {
  for (unsigned threads : {1u, 4u}) {
    auto counters = std::make_shared<Counters>();
    Ticker t = Ticker::make(Halt{}, threads);
    t.counters = counters;
    Recorder planner;
    std::vector<Task<int>> tasks;
    tasks.push_back(task(1, 1, 0));
    Task<int> stop = task(2, 1, 1);
    stop.job = [](const Halt&) -> Cancellable<int> { return cancelled; };
    tasks.push_back(std::move(stop));
    for (int i = 0; i < 20; ++i) tasks.push_back(task(10 + i, 1, 2 + i));
    EXPECT_FALSE(t.run_planned(planner, std::move(tasks))) << threads;
    EXPECT_LT(planner.seen.size(), 22u);
    EXPECT_NE(counters->started_at_stop.load(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_LE(counters->started_at_stop.load(), counters->started.load());
  }
}

TEST(BenchmarkEngine, AFailureInsideAJobSurfacesOnTheCallingThread) {
  for (unsigned threads : {1u, 4u}) {
    Ticker t = Ticker::make(Halt{}, threads);
    Recorder planner;
    std::vector<Task<int>> tasks;
    for (int i = 0; i < 6; ++i) tasks.push_back(task(i, 1, i));
    tasks[3].job = [](const Halt&) -> Cancellable<int> { throw std::runtime_error("broken job"); };
    EXPECT_THROW((void)t.run_planned(planner, std::move(tasks)), std::runtime_error) << threads;
  }
}

TEST(BenchmarkEngine, StartsNoThreadForOneAndExactlyTheCountForMore) {
  const auto caller = std::this_thread::get_id();
  for (unsigned threads : {0u, 1u}) {
    Ticker t = Ticker::make(Halt{}, threads);
    Recorder planner;
    std::vector<Task<int>> tasks;
    for (int i = 0; i < 3; ++i) {
      Task<int> x = task(i);
      x.job = [caller, i](const Halt&) -> Cancellable<int> { return std::this_thread::get_id() == caller ? i : -1; };
      tasks.push_back(std::move(x));
    }
    ASSERT_TRUE(t.run_planned(planner, std::move(tasks)));
    EXPECT_EQ(planner.seen, (std::vector<int>{0, 1, 2}));
  }
  // One task, five workers: all five are started and named.
  Ticker t = Ticker::make(Halt{}, 5);
  Recorder planner;
  std::vector<Task<int>> tasks;
  Task<int> count = task(0);
  count.job = [](const Halt&) -> Cancellable<int> {
    int seen = 0;
    (void)waiting::wait_until([&] { return (seen = named_workers()) >= 5; }, 1000ms);
    return seen;
  };
  tasks.push_back(std::move(count));
  ASSERT_TRUE(t.run_planned(planner, std::move(tasks)));
  EXPECT_EQ(planner.seen, std::vector<int>{5});
  EXPECT_EQ(named_workers(), 0);  // none outlives the run

  // Five tasks that wait for each other run one on each worker, and each
  // worker keeps its whole name beside the system's 15 bytes.
  std::mutex m;
  std::set<std::string> names;
  std::atomic<int> arrived{0};
  std::vector<Task<int>> five;
  for (int i = 0; i < 5; ++i) {
    Task<int> x = task(i);
    x.job = [&](const Halt&) -> Cancellable<int> {
      ++arrived;
      (void)waiting::wait_until([&] { return arrived >= 5; }, 2000ms);
      std::lock_guard lock(m);
      names.insert(thread_name::current());
      return 0;
    };
    five.push_back(std::move(x));
  }
  Recorder all;
  ASSERT_TRUE(t.run_planned(all, std::move(five)));
  EXPECT_EQ(names, (std::set<std::string>{"benchmark worker 1", "benchmark worker 2", "benchmark worker 3",
                                          "benchmark worker 4", "benchmark worker 5"}));
  EXPECT_EQ(thread_name::current(), "");  // the calling thread is not renamed
}

TEST(BenchmarkEngine, RunTasksKeepsListOrder) {
  Ticker t = Ticker::make(Halt{}, 4);
  std::vector<Task<int>> tasks;
  std::atomic<bool> last_done{false};
  for (int i = 0; i < 4; ++i) {
    Task<int> x = task(i);
    // The last of the list comes back first: the others wait for it.
    x.job = [i, &last_done](const Halt&) -> Cancellable<int> {
      if (i == 3) last_done = true;
      else (void)waiting::wait_until([&] { return last_done.load(); }, 2000ms);
      return i * 10;
    };
    tasks.push_back(std::move(x));
  }
  const Cancellable<std::vector<int>> got = t.run_tasks(std::move(tasks));
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, (std::vector<int>{0, 10, 20, 30}));
}

TEST(BenchmarkEngine, ParMapThreads) {
  const auto caller = std::this_thread::get_id();
  const std::vector<int> items{1, 2, 3};
  for (unsigned threads : {0u, 1u}) {
    const auto ids = par_map(items, threads, [](int) { return std::this_thread::get_id(); });
    for (const auto& id : ids) EXPECT_EQ(id, caller);
  }
  const std::vector<int> one{7};
  EXPECT_EQ(par_map(one, 8, [](int) { return std::this_thread::get_id(); })[0], caller);

  // Eight threads, three items: three threads, all running at once.
  std::atomic<int> running{0};
  const auto ids = par_map(items, 8, [&](int) {
    ++running;
    (void)waiting::wait_until([&] { return running.load() >= 3; }, 2000ms);
    return std::this_thread::get_id();
  });
  EXPECT_EQ(running.load(), 3);
  EXPECT_EQ(std::set(ids.begin(), ids.end()).size(), 3u);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), caller), 0);
  EXPECT_EQ(par_map(items, 8, [](int x) { return x * x; }), (std::vector<int>{1, 4, 9}));
  EXPECT_THROW(par_map(items, 3, [](int x) -> int { throw std::runtime_error(std::to_string(x)); }),
               std::runtime_error);
}

TEST(BenchmarkEngine, HaltStopsAThreadedRunSoon) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  Ticker t = Ticker::make(Halt{flag}, 4);
  Recorder planner;
  std::vector<Task<int>> tasks;
  std::atomic<int> running{0};
  for (int i = 0; i < 16; ++i) {
    Task<int> x = task(i);
    // Jobs that only end when told to stop, as a long simulation would.
    x.job = [&running](const Halt& halt) -> Cancellable<int> {
      ++running;
      (void)waiting::wait_until([&] { return halt.is_set(); }, std::chrono::minutes(1));
      return cancelled;
    };
    tasks.push_back(std::move(x));
  }
  std::chrono::steady_clock::time_point set_at;
  std::thread stopper([&] {
    // Told to stop once the four threads are all at work.
    (void)waiting::wait_until([&] { return running.load() >= 4; });
    set_at = std::chrono::steady_clock::now();
    flag->store(true);
  });
  const Cancellable<void> r = t.run_planned(planner, std::move(tasks));
  const auto took = std::chrono::steady_clock::now() - set_at;
  stopper.join();
  EXPECT_FALSE(r);
  EXPECT_TRUE(planner.seen.empty());
  // 15 ms of waiting for the coordinator and the jobs' own step; generous
  // for a loaded machine and the sanitizers.
  EXPECT_LT(took, 250ms);
}

}  // namespace sim::benchmark
