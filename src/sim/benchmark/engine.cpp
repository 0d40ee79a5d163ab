// The run of a benchmark's tasks: the queue, the calling-thread path, the
// worker threads and their coordinator, and the plain parallel map.
//
// Worker threads are plain std::thread: the game's helper for named threads
// lives in the network library, which the simulation library may not use.
// The workers name themselves as that helper names its threads
// (`thread_name`, the whole name kept beside the system's 15 bytes) and
// catch every failure of a job, which they hand to the calling thread
// instead of ending the program.

#include "sim/benchmark/engine.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <tuple>

#include <fmt/format.h>

#include "sim/core/minmax.hpp"
#include "sim/core/result.hpp"
#include "sim/core/thread_name.hpp"

namespace sim::benchmark {

using detail::Box;
using detail::ErasedPlanner;
using detail::ErasedTask;

std::string_view level_name(Level level) {
  const auto names = names_of(level);
  const auto i = static_cast<std::size_t>(level);
  return i < names.size() ? names[i] : std::string_view("?");
}

void Counters::record_stop() {
  std::uint64_t unset = std::numeric_limits<std::uint64_t>::max();
  started_at_stop.compare_exchange_strong(unset, started.load());
}

// ---- Ticker -------------------------------------------------------------

Ticker Ticker::make(Halt halt, std::optional<unsigned> threads) {
  Ticker t;
  t.halt = std::move(halt);
  unsigned n = threads ? *threads : std::thread::hardware_concurrency();
  if (!threads && n == 0) n = 1;
  t.threads = std::min(n, 32u);
  return t;
}

void Ticker::report(double p) {
  if (shown != shown)
    shown = p;
  else if (p == p)
    shown = geom::max_num(shown, p);
  if (callback) callback(shown, label);
}

Cancellable<void> Ticker::begin(std::string_view phase, double work) {
  label.assign(phase);
  total = work > 1e-9 ? work : 1e-9;
  done = 0.0;
  if (halt.is_set()) return cancelled;
  report(lo);
  return {};
}

Cancellable<void> Ticker::tick(double amount) {
  done += amount;
  if (halt.is_set()) return cancelled;
  double fraction = done / total;
  if (fraction == fraction) fraction = std::clamp(fraction, 0.0, 1.0);
  report(lo + fraction * (hi - lo));
  return {};
}

namespace {

double clamped_cost(double c) { return c > 0.0 ? c : 0.0; }

// ---- The queue --------------------------------------------------------

struct Entry {
  std::uint32_t priority = 0;
  std::int64_t order = 0;
  std::uint64_t slot = 0;
};

// std::push_heap keeps the largest on top; this order puts the smallest
// (priority, order key, queueing order) there.
bool later(const Entry& a, const Entry& b) {
  return std::tie(a.priority, a.order, a.slot) > std::tie(b.priority, b.order, b.slot);
}

struct Queue {
  std::vector<Entry> heap;
  std::vector<std::optional<ErasedTask>> slots;  // by queueing order; emptied when taken
  std::string_view current;                      // label of the task a worker took last
  bool closed = false;

  void push(ErasedTask t) {
    heap.push_back({t.priority, t.order, slots.size()});
    std::push_heap(heap.begin(), heap.end(), later);
    slots.emplace_back(std::move(t));
  }

  const ErasedTask* top() const { return heap.empty() ? nullptr : &*slots[heap.front().slot]; }

  std::optional<ErasedTask> pop() {
    if (heap.empty()) return std::nullopt;
    std::pop_heap(heap.begin(), heap.end(), later);
    const std::uint64_t slot = heap.back().slot;
    heap.pop_back();
    std::optional<ErasedTask> t = std::move(slots[slot]);
    slots[slot].reset();
    return t;
  }
};

// The progress of one run_planned call: the sums of clamped costs.
struct Progress {
  double lo = 0.0;
  double hi = 1.0;
  double done = 0.0;
  double queued = 0.0;

  void report(Ticker& ticker, const ErasedPlanner& planner) const {
    const double to_come = geom::max_num(planner.to_come(), 0.0);
    const double whole = geom::max_num(geom::max_num(queued, 0.0) + done + to_come, 1e-12);
    ticker.report(lo + geom::min_num(done / whole, 1.0) * (hi - lo));
  }
};

void record_stop(const Ticker& ticker) {
  if (ticker.counters) ticker.counters->record_stop();
}

void count_start(const Ticker& ticker) {
  if (ticker.counters) ticker.counters->started.fetch_add(1);
}

// ---- On the calling thread -------------------------------------------

Cancellable<void> run_here(Ticker& ticker, ErasedPlanner& planner, Queue& queue, Progress& progress) {
  std::vector<ErasedTask> more;
  while (std::optional<ErasedTask> task = queue.pop()) {
    count_start(ticker);
    if (task->label != ticker.label) {
      ticker.label.assign(task->label);
      progress.report(ticker, planner);
    }
    Cancellable<Box> item = [&] {
      try {
        return task->job(ticker.halt);
      } catch (...) {
        record_stop(ticker);
        throw;
      }
    }();
    if (!item) {
      record_stop(ticker);
      return cancelled;
    }
    const double cost = clamped_cost(task->cost);
    task.reset();
    more.clear();
    planner.take(std::move(*item), more);
    progress.queued -= cost;
    for (ErasedTask& t : more) {
      progress.queued += clamped_cost(t.cost);
      queue.push(std::move(t));
    }
    more.clear();
    progress.done += cost;
    progress.report(ticker, planner);
  }
  if (ticker.halt.is_set()) {
    record_stop(ticker);
    return cancelled;
  }
  ticker.report(progress.hi);
  return {};
}

// ---- On worker threads ------------------------------------------------

// What a worker sends back for one finished task.
struct Message {
  double cost = 0.0;
  Cancellable<Box> outcome = cancelled;
  std::exception_ptr failure;  // set when the job raised one
};

// Many senders, one receiver, unbounded: a worker never waits to send. The
// receiver takes every waiting message at once, and a sender wakes it only
// when it is waiting, so a run of many short jobs is not a run of wake-ups.
class Channel {
 public:
  enum class Got { Messages, Timeout, Disconnected };

  void add_sender() {
    std::lock_guard lock(mutex_);
    ++senders_;
  }
  void drop_sender() {
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      --senders_;
      wake = waiting_;
    }
    if (wake) ready_.notify_one();
  }
  void send(Message m) {
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      messages_.push_back(std::move(m));
      wake = waiting_;
    }
    if (wake) ready_.notify_one();
  }
  // Moves every waiting message to `out` (emptied first), waiting at most
  // `wait` for one.
  Got receive_for(std::chrono::milliseconds wait, std::deque<Message>& out) {
    out.clear();
    std::unique_lock lock(mutex_);
    if (messages_.empty() && senders_ > 0) {
      waiting_ = true;
      ready_.wait_for(lock, wait, [&] { return !messages_.empty() || senders_ == 0; });
      waiting_ = false;
    }
    if (!messages_.empty()) {
      out.swap(messages_);
      return Got::Messages;
    }
    return senders_ == 0 ? Got::Disconnected : Got::Timeout;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Message> messages_;
  int senders_ = 0;
  bool waiting_ = false;
};

// What the workers share with the calling thread.
struct Shared {
  Shared(Queue& q, std::shared_ptr<Counters> c) : queue(q), counters(std::move(c)) {}

  std::mutex mutex;  // guards the queue and the count of idle workers
  std::condition_variable idle;
  int idle_workers = 0;  // waiting on `idle`

  // Wakes the idle workers; called with the lock held.
  void wake_idle() {
    if (idle_workers > 0) idle.notify_all();
  }
  Queue& queue;
  Channel channel;
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  Halt halt{stop};  // the jobs' view of the private stop flag
  std::shared_ptr<Counters> counters;
};

void work(Shared& s, unsigned number) {
  thread_name::set(fmt::format("benchmark worker {}", number));
  for (;;) {
    std::optional<ErasedTask> task;
    {
      std::unique_lock lock(s.mutex);
      if (s.stop->load()) break;
      task = s.queue.pop();
      if (!task) {
        if (s.queue.closed) break;
        ++s.idle_workers;
        s.idle.wait_for(lock, std::chrono::milliseconds(20));
        --s.idle_workers;
        continue;
      }
      if (s.counters) s.counters->started.fetch_add(1);
      s.queue.current = task->label;
    }
    Message m;
    m.cost = clamped_cost(task->cost);
    try {
      m.outcome = task->job(s.halt);
    } catch (...) {
      m.failure = std::current_exception();
    }
    task.reset();  // the job's captures go here, outside the lock
    s.channel.send(std::move(m));
  }
  s.channel.drop_sender();
}

Cancellable<void> run_on_workers(Ticker& ticker, ErasedPlanner& planner, Queue& queue, Progress& progress) {
  Shared s(queue, ticker.counters);
  std::uint64_t ever = queue.slots.size();
  std::vector<std::thread> workers;
  workers.reserve(ticker.threads);
  for (unsigned i = 1; i <= std::min(ticker.threads, 32u); ++i) {
    s.channel.add_sender();
    try {
      workers.emplace_back([&s, i] { work(s, i); });
    } catch (const std::system_error&) {
      s.channel.drop_sender();  // a thread that cannot start is left out
    }
  }

  bool stopped = false;
  std::exception_ptr failure;
  std::uint64_t received = 0;
  std::vector<ErasedTask> more;
  const auto stop_run = [&] {
    if (stopped) return;
    stopped = true;
    {
      std::lock_guard lock(s.mutex);
      s.stop->store(true);
    }
    record_stop(ticker);
    s.idle.notify_all();
  };

  std::deque<Message> batch;
  std::vector<ErasedTask> queued;  // the planner's new tasks of one batch
  for (;;) {
    const Channel::Got got = s.channel.receive_for(std::chrono::milliseconds(15), batch);
    if (got == Channel::Got::Disconnected) break;
    if (got == Channel::Got::Timeout) {
      if (!stopped && ticker.halt.is_set()) stop_run();
      continue;
    }
    queued.clear();
    for (Message& m : batch) {
      if (m.failure) {
        stop_run();
        if (!failure) failure = m.failure;
        continue;
      }
      if (!m.outcome) {
        stop_run();
        continue;
      }
      ++received;
      progress.done += m.cost;
      progress.queued -= m.cost;
      if (stopped) continue;  // the planner sees nothing after a stop
      more.clear();
      planner.take(std::move(*m.outcome), more);
      for (ErasedTask& t : more) queued.push_back(std::move(t));
      more.clear();
    }
    batch.clear();  // the items' remains go here, outside every lock
    if (stopped) continue;
    {
      std::lock_guard lock(s.mutex);
      for (ErasedTask& t : queued) {
        progress.queued += clamped_cost(t.cost);
        queue.push(std::move(t));
        ++ever;
      }
      if (received == ever) queue.closed = true;
      if (!queue.current.empty() && queue.current != ticker.label) ticker.label.assign(queue.current);
      s.wake_idle();
    }
    queued.clear();
    progress.report(ticker, planner);
    if (ticker.halt.is_set()) stop_run();
  }
  for (std::thread& w : workers) w.join();

  if (workers.empty()) panic("could not start a benchmark worker thread");
  if (stopped) {
    if (failure) std::rethrow_exception(failure);
    return cancelled;
  }
  if (ticker.halt.is_set()) {
    record_stop(ticker);
    return cancelled;
  }
  ticker.report(progress.hi);
  return {};
}

}  // namespace

namespace detail {

Cancellable<void> run_planned(Ticker& ticker, ErasedPlanner& planner, std::vector<ErasedTask> tasks) {
  Progress progress{.lo = ticker.lo, .hi = ticker.hi};
  Queue queue;
  queue.slots.reserve(tasks.size());
  for (ErasedTask& t : tasks) {
    progress.queued += clamped_cost(t.cost);
    queue.push(std::move(t));
  }
  if (const ErasedTask* first = queue.top()) ticker.label.assign(first->label);
  ticker.report(progress.lo);
  if (ticker.halt.is_set()) {
    record_stop(ticker);
    return cancelled;
  }
  if (tasks.empty()) return {};
  return ticker.threads < 2 ? run_here(ticker, planner, queue, progress)
                            : run_on_workers(ticker, planner, queue, progress);
}

void par_for(std::size_t count, unsigned threads, FunctionRef<void(std::size_t)> body) {
  const std::size_t n = std::min<std::size_t>(threads == 0 ? 1 : threads, count);
  if (n <= 1) {
    for (std::size_t i = 0; i < count; ++i) body(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::exception_ptr first;
  const auto loop = [&] {
    for (;;) {
      if (failed.load()) return;
      const std::size_t i = next.fetch_add(1);
      if (i >= count) return;
      try {
        body(i);
      } catch (...) {
        std::lock_guard lock(mutex);
        if (!first) first = std::current_exception();
        failed.store(true);
        return;
      }
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(n);
  try {
    for (std::size_t k = 0; k < n; ++k) workers.emplace_back(loop);
  } catch (...) {
    // A thread that cannot be started fails the call, once the others end.
    failed.store(true);
    for (std::thread& w : workers) w.join();
    throw;
  }
  for (std::thread& w : workers) w.join();
  if (first) std::rethrow_exception(first);
}

void missing(const char* what) { panic(what); }

}  // namespace detail

}  // namespace sim::benchmark
