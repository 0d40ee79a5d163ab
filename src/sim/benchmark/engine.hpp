#pragma once
// The benchmark engine: what the tank and munition benchmarks share for
// running their many independent test simulations. A run is a list of
// tasks in a priority queue, drained by worker threads (or by the calling
// thread), while a planner looks at every finished item and may queue more
// work; a `Ticker` reports the progress and carries the run's stop flag.
//
// Threads: the calling thread of `run_planned` alone owns the ticker, the
// planner and the progress callback. Workers only take tasks from the one
// queue (under its lock, jobs run outside it) and send their outcomes back
// over a channel; idle workers wait at most 20 ms and the calling thread at
// most 15 ms, so a halt takes effect within a few tens of milliseconds. No
// worker outlives the call that started it. The waits are the engine's only
// use of a clock: nothing a run computes depends on when anything happened.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "sim/core/function_ref.hpp"

namespace sim::benchmark {

namespace live {
struct Event;
}  // namespace live

// How thorough a run is; what each level sets belongs to the benchmarks.
enum class Level : std::uint8_t { Quick, Full, Thorough };
constexpr std::array<std::string_view, 3> names_of(Level) { return {"Quick", "Full", "Thorough"}; }
// "Quick", "Full" or "Thorough".
std::string_view level_name(Level level);

// The error of a run that was stopped.
struct Cancelled {
  bool operator==(const Cancelled&) const = default;
};
template <class T>
using Cancellable = std::expected<T, Cancelled>;
inline constexpr std::unexpected<Cancelled> cancelled{Cancelled{}};

// A handle on an optional shared stop flag, owned by whoever may stop the
// run. Without a flag it is never set. Jobs look at it between simulation
// steps and return `Cancelled` once it is.
class Halt {
 public:
  Halt() = default;
  explicit Halt(std::shared_ptr<const std::atomic<bool>> flag) : flag_(std::move(flag)) {}

  bool is_set() const { return flag_ && flag_->load(std::memory_order_acquire); }

 private:
  std::shared_ptr<const std::atomic<bool>> flag_;
};

// Two counters a runner may share with the engine: tasks started (raised
// each time a task is taken) and the value that counter had when the run
// was first stopped (the largest value while it has not been).
struct Counters {
  std::atomic<std::uint64_t> started{0};
  std::atomic<std::uint64_t> started_at_stop{std::numeric_limits<std::uint64_t>::max()};

  // Keeps the count of the first stop; later stops change nothing.
  void record_stop();
};

template <class T>
struct Task;
template <class T>
class Planner;

namespace detail {
struct ErasedTask;
class ErasedPlanner;
}  // namespace detail

// The progress reporter of one benchmark run, used by one thread at a time.
struct Ticker {
  std::string label;  // the phase shown with the progress
  Halt halt;          // the run's stop flag
  // Receives every progress report (progress 0 to 1, label); may be empty.
  std::function<void(double, std::string_view)> callback;
  double lo = 0.0;    // the part of the whole range (0 to 1) the current work fills
  double hi = 1.0;
  double done = 0.0;  // work done in the current phase
  double total = 1.0; // work of the current phase, at least 1e-9
  unsigned threads = 1;  // worker threads `run_planned` may start, at most 32
  double shown = 0.0;    // the progress last reported; it never falls
  // The tank benchmark's receiver of live events; the engine never calls it.
  std::function<void(const live::Event&)> live_sink;
  std::shared_ptr<Counters> counters;  // may be null

  // A ticker for a run: the requested thread count, or the number of
  // processors (1 when unknown) when none is requested, in both cases at
  // most 32.
  static Ticker make(Halt halt, std::optional<unsigned> threads);

  // Starts a phase of `total` units of work under `label`.
  Cancellable<void> begin(std::string_view label, double total);
  // Adds `amount` units of done work and reports.
  Cancellable<void> tick(double amount);
  // Reports p: the shown value becomes the larger of it and p (a shown value
  // that is not a number is replaced, a p that is not a number changes
  // nothing), and the callback gets the shown value.
  void report(double p);

  // Runs the tasks and every task the planner adds, handing each finished
  // item to the planner on this thread.
  template <class T>
  Cancellable<void> run_planned(Planner<T>& planner, std::vector<Task<T>> tasks);
  // Runs a fixed list of tasks; the items in the order of the tasks.
  template <class T>
  Cancellable<std::vector<T>> run_tasks(std::vector<Task<T>> tasks);
};

// One unit of work producing one item of type T.
template <class T>
struct Task {
  std::string_view label;  // static text: the phase shown while it runs
  // The work, called once, on any thread.
  std::move_only_function<Cancellable<T>(const Halt&)> job;
  double cost = 0.0;       // estimated work, for progress only; negative or NaN counts as 0
  double work = 0.0;       // a second work figure; the engine does not read it
  std::uint32_t priority = 0;  // the tier: lower runs first
  std::int64_t order = 0;      // within a tier, lower runs first
};

// How a benchmark steers a run while it goes on; called on the thread that
// called `run_planned` only.
template <class T>
class Planner {
 public:
  virtual ~Planner() = default;
  // A finished item, in the order items come back; appends follow-up tasks.
  virtual void take(T item, std::vector<Task<T>>& more) = 0;
  // An estimate of the work (in cost units) still to be queued.
  virtual double to_come() const = 0;
};

namespace detail {

// The engine runs items of one type erased: the run's own code is compiled
// once, and each item type only adds these thin wrappers.
using Box = std::unique_ptr<void, void (*)(void*)>;

template <class T>
Box box(T&& value) {
  using U = std::decay_t<T>;
  return Box(new U(std::forward<T>(value)), [](void* p) { delete static_cast<U*>(p); });
}

struct ErasedTask {
  std::string_view label;
  std::move_only_function<Cancellable<Box>(const Halt&)> job;
  double cost = 0.0;
  double work = 0.0;
  std::uint32_t priority = 0;
  std::int64_t order = 0;
};

class ErasedPlanner {
 public:
  virtual ~ErasedPlanner() = default;
  virtual void take(Box item, std::vector<ErasedTask>& more) = 0;
  virtual double to_come() const = 0;
};

Cancellable<void> run_planned(Ticker& ticker, ErasedPlanner& planner, std::vector<ErasedTask> tasks);

template <class T>
ErasedTask erase(Task<T>&& t) {
  ErasedTask e;
  e.label = t.label;
  e.job = [job = std::move(t.job)](const Halt& halt) mutable -> Cancellable<Box> {
    Cancellable<T> r = job(halt);
    if (!r) return cancelled;
    return box(std::move(*r));
  };
  e.cost = t.cost;
  e.work = t.work;
  e.priority = t.priority;
  e.order = t.order;
  return e;
}

// Runs body(i) for every i below count: on the calling thread in order when
// at most one thread may run, else on min(threads, count) unnamed threads
// that take the next index in turn. A failure inside any call is raised
// again here after every thread has ended.
void par_for(std::size_t count, unsigned threads, FunctionRef<void(std::size_t)> body);

// Broken invariant: a result missing after every item or task ran.
[[noreturn]] void missing(const char* what);

}  // namespace detail

template <class T>
Cancellable<void> Ticker::run_planned(Planner<T>& planner, std::vector<Task<T>> tasks) {
  class Adapter final : public detail::ErasedPlanner {
   public:
    explicit Adapter(Planner<T>& p) : planner_(p) {}
    void take(detail::Box item, std::vector<detail::ErasedTask>& more) override {
      mine_.clear();
      planner_.take(std::move(*static_cast<T*>(item.get())), mine_);
      for (Task<T>& t : mine_) more.push_back(detail::erase(std::move(t)));
      mine_.clear();
    }
    double to_come() const override { return planner_.to_come(); }

   private:
    Planner<T>& planner_;
    std::vector<Task<T>> mine_;
  };
  Adapter adapter(planner);
  std::vector<detail::ErasedTask> erased;
  erased.reserve(tasks.size());
  for (Task<T>& t : tasks) erased.push_back(detail::erase(std::move(t)));
  return detail::run_planned(*this, adapter, std::move(erased));
}

template <class T>
Cancellable<std::vector<T>> Ticker::run_tasks(std::vector<Task<T>> tasks) {
  using Placed = std::pair<std::size_t, T>;
  class Store final : public Planner<Placed> {
   public:
    explicit Store(std::size_t n) : items(n) {}
    void take(Placed item, std::vector<Task<Placed>>&) override {
      if (item.first < items.size()) items[item.first].emplace(std::move(item.second));
    }
    double to_come() const override { return 0.0; }
    std::vector<std::optional<T>> items;
  };
  Store store(tasks.size());
  std::vector<Task<Placed>> placed;
  placed.reserve(tasks.size());
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    Task<T>& t = tasks[i];
    Task<Placed> p;
    p.label = t.label;
    p.job = [i, job = std::move(t.job)](const Halt& halt) mutable -> Cancellable<Placed> {
      Cancellable<T> r = job(halt);
      if (!r) return cancelled;
      return Placed(i, std::move(*r));
    };
    p.cost = t.cost;
    p.work = t.work;
    p.priority = t.priority;
    p.order = t.order;
    placed.push_back(std::move(p));
  }
  if (Cancellable<void> r = run_planned(store, std::move(placed)); !r) return cancelled;
  std::vector<T> out;
  out.reserve(store.items.size());
  for (std::optional<T>& item : store.items) {
    if (!item) detail::missing("every task ran");
    out.push_back(std::move(*item));
  }
  return out;
}

// Maps every item by f, in parallel on up to `threads` threads when there is
// more than one item and more than one thread; the results in item order.
// f may be called from several threads at once.
template <class Items, class F>
auto par_map(const Items& items, unsigned threads, F&& f) {
  using R = std::decay_t<std::invoke_result_t<F&, decltype(items[0])>>;
  std::vector<std::optional<R>> slots(items.size());
  // Each index is taken by one thread and written into its own slot, so the
  // slots need no lock.
  detail::par_for(items.size(), threads, [&](std::size_t i) { slots[i].emplace(f(items[i])); });
  std::vector<R> out;
  out.reserve(slots.size());
  for (std::optional<R>& s : slots) {
    if (!s) detail::missing("every item done");
    out.push_back(std::move(*s));
  }
  return out;
}

}  // namespace sim::benchmark
