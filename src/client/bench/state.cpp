/*
 * Runs benchmarks for the game and keeps what they yield. `frame_step` takes in a frame's facts,
 * starts or drops automatic runs and polls the job. `launch` tries a worker process first and
 * falls back to a thread of the game; either way the end of the run comes back through a channel
 * that `poll` reads. Meanwhile `running` and `live_report` read the run's progress and live data
 * under their locks. A finished report passes through `accept` into the kept fields, and
 * `indicator` judges those against the job and the current design.
 */
#include "client/bench/state.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "client/bench/messages.hpp"
#include "client/bench/reader.hpp"
#include "client/bench/run.hpp"
#include "sim/benchmark/live.hpp"
#include "sim/benchmark/memory.hpp"
#include "sim/benchmark/munition_memory.hpp"
#include "sim/design/design.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/core/format.hpp"

namespace client::bench {

namespace sb = sim::benchmark;

namespace {

// Seconds for which `live_report` hands out its cached report without looking at the job's data.
constexpr double live_rebuild_s = 0.2;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::string capitalised(std::string_view word) {
  std::string out(word);
  // The cast to unsigned char is required: `toupper` is undefined for negative char values.
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

// A run on this thread, kept for the rest of the process. The prepared
// scenes stage the same stock designs' runs again and again in one test
// program or scene runner, and a subject at a level always gives the same
// outcome, whatever the threads.
std::optional<Outcome> kept_run(Subject subject, Level level, unsigned threads) {
  struct Kept {
    Subject subject;
    Level level;
    Outcome outcome;
  };
  static std::mutex lock;
  static std::vector<Kept> kept;
  {
    // Held for the lookup and later for the insertion, but not during the run, so a long benchmark
    // does not block another caller. A halted run is not kept.
    const std::lock_guard hold(lock);
    for (const Kept& k : kept)
      if (k.level == level && k.subject == subject) return k.outcome;
  }
  sb::Ticker ticker = sb::Ticker::make(sb::Halt{}, threads);
  std::optional<Outcome> outcome = run(subject, level, ticker);
  if (outcome) {
    const std::lock_guard hold(lock);
    kept.push_back({std::move(subject), level, *outcome});
  }
  return outcome;
}

// The "benchmark" thread's body: the run on a thread of the game.
void run_on_thread(Subject subject, Level level, unsigned threads, std::shared_ptr<JobProgress> progress,
                   HaltFlag halt, std::shared_ptr<JobLive> live, net::Sender<Ended> ended) {
  sb::Ticker ticker = sb::Ticker::make(sb::Halt{halt}, threads);
  ticker.callback = [progress](double fraction, std::string_view label) {
    if (auto lock = progress->lock()) {
      (*lock)->fraction = fraction;
      // The label is assigned only when it differs, which spares a string copy on the many calls
      // that move just the fraction.
      if ((*lock)->label != label) (*lock)->label.assign(label);
    }
  };
  if (live)
    ticker.live_sink = [live](const sb::live::Event& event) {
      if (auto lock = live->lock()) (*lock)->apply(event);
    };
  std::optional<Outcome> outcome = run(std::move(subject), level, ticker);
  if (outcome) (void)ended.send(Ended{Ended::Done{std::make_unique<Outcome>(std::move(*outcome))}});
  else (void)ended.send(Ended{Ended::Stopped{}});
}

}  // namespace

Job::Job() = default;
Job::Job(Job&&) noexcept = default;

// The order matters: raising the flag and killing the worker are what let the thread finish, so
// both come before the join, which would otherwise last as long as the run. A moved-from job has
// an empty `halt`, so destroying it does not stop the run that has moved on.
Job::~Job() {
  if (halt) halt->store(true, std::memory_order_release);
  if (child) child->kill_and_wait();
  // The thread ends once its pipe has ended or its run has seen the halt.
  if (thread && thread->joinable()) (void)thread->join();
}

std::string Indicator::text() const {
  const std::string_view full_text = full ? " (full)" : "";
  switch (kind) {
    case Kind::Running:
      // A fraction of 0.42 in a full run reads "benchmark: running 42 % (full)".
      return fmt::format("benchmark: {}running {} %{}", round ? "round " : "", sim::fixed(fraction * 100.0, 0),
                         full_text);
    case Kind::UpToDate: return fmt::format("benchmark: up to date{}", full_text);
    case Kind::OutOfDate: return "benchmark: out of date";
    case Kind::Starting: return "benchmark: out of date, starting";
    case Kind::Paused: return "benchmark: paused during the match";
    case Kind::FixFirst: return "benchmark: fix the design first";
    case Kind::NotRun: return "benchmark: not run for this design";
  }
  return {};
}

// One indicator of each kind in its longest wording: a fraction of 1 gives the three digits of
// 100, and the suffix is set where `text` uses it. The extra entry at the end adds the "round"
// prefix. A new kind has to be added to this list by hand.
std::vector<Indicator> Indicator::longest() {
  using K = Kind;
  std::vector<Indicator> out;
  for (const K k : {K::Running, K::UpToDate, K::OutOfDate, K::Starting, K::Paused, K::FixFirst, K::NotRun})
    out.push_back(Indicator{k, 1.0, k == K::Running || k == K::UpToDate});
  out.push_back(Indicator{K::Running, 1.0, true, true});
  return out;
}

// Goes past both the last number given out and the shown report's, so a new run cannot share the
// report's number: with `report_run` 4 and `last_run` 2 the next is 5.
std::uint64_t BenchState::next_run() {
  last_run = std::max(report_run, last_run) + 1;
  return last_run;
}

// Tries to start the run in a worker process and returns false as soon as a step fails. `subject`
// is only read here, because the caller still needs it for the fallback. By then `j` may already
// hold a receiver, which the caller replaces.
bool BenchState::launch_in_process(Job& j, const Subject& subject, Level level, unsigned run_threads_,
                                   bool automatic) {
  net::Sender<Ended> ended = [&] {
    auto [tx, rx] = net::channel<Ended>();
    j.ended = std::move(rx);
    return std::move(tx);
  }();
  Request request{subject, level, bench_seed, run_threads_, sb::remembered(), sb::munition::remembered(), false};
  sim::Result<Child> child = start_worker(worker_program, automatic);
  if (!child) return false;
  // A worker that has gone makes the write fail; its handle kills and waits
  // for it as the attempt is dropped.
  if (!write_all(child->input.get(), to_json(request) + "\n")) return false;
  // The request carries the remembered reports; once written it is emptied instead of holding them
  // until the function returns.
  request = {};
  // `output` owns the descriptor until the thread exists, so a failed spawn still closes it. After
  // a successful spawn it must let go, or the descriptor would be closed twice.
  Fd output(child->output.release());
  const int fd = output.get();
  try {
    j.thread = net::spawn("benchmark reader", [fd, ended, progress = j.progress, halt = j.halt, live = j.live] {
      read_worker_output(fd, ended, progress, halt, live);
    });
  } catch (const std::exception&) {
    return false;
  }
  (void)output.release();  // the reader closes it
  j.child = std::move(*child);
  j.in_process = true;
  return true;
}

void BenchState::launch(Subject subject, Level level, bool automatic) {
  // Destroying the old job halts it and joins its thread, so two runs never overlap, but the call
  // can wait here for a moment.
  job.reset();
  Job j;
  // Noted at the start, since another design may be loaded before the run ends; `poll` later files
  // the report under this value.
  j.lineage = current_lineage;
  if (const auto* tank = std::get_if<Subject::Tank>(&subject.value)) {
    // A copy, so edits made during the run do not touch it. A job without a design is a munition
    // job, which is how `poll` and `indicator` tell the two apart.
    j.design = std::make_shared<const sim::Blueprint>(tank->design);
    if (!automatic) shows_munition = false;
    j.live = std::make_shared<JobLive>();
  } else {
    last_round = std::make_shared<const std::pair<sim::ShellDesign, sim::Gun>>(
        std::get<Subject::Munition>(subject.value).fired);
    shows_munition = true;
  }
  j.progress = std::make_shared<JobProgress>();
  j.halt = std::make_shared<std::atomic<bool>>(false);
  const unsigned n = run_threads(threads);
  j.run = next_run();
  if (j.design) previews.note_source(j.run, *j.design, level, bench_seed);
  j.started = Clock::now();
  j.name = subject_name(subject);
  j.automatic = automatic;
  j.level = level;

  if (!launch_in_process(j, subject, level, n, automatic)) {
    // The same run on a thread of the game; the player is told nothing.
    j.child.reset();
    // Clears what the failed attempt may have left in `j`; the new channel below replaces the one
    // whose sender went to the reader.
    j.thread.reset();
    auto [tx, rx] = net::channel<Ended>();
    j.ended = std::move(rx);
    try {
      j.thread = net::spawn("benchmark", [subject = std::move(subject), level, n, progress = j.progress, halt = j.halt,
                                          live = j.live, tx = std::move(tx)]() mutable {
        run_on_thread(std::move(subject), level, n, std::move(progress), std::move(halt), std::move(live),
                      std::move(tx));
      });
    } catch (const std::exception& e) {
      status = fmt::format("Could not start the benchmark: {}", e.what());
      return;
    }
  }
  // Moving the job is harmless to the running thread, which shares progress, halt flag and live
  // data through its own pointers and never refers to `j`.
  job.emplace(std::move(j));
  if (!automatic) status.clear();
}

// Returns true while a job is still under way, which `frame_step` takes as the reason to ask for
// another frame.
bool BenchState::poll() {
  if (!job) return false;
  std::variant<Ended, net::RecvError> got = job->ended->try_recv();
  // Only an empty channel means the run goes on. Any other receive error falls through and is
  // treated like a stopped run.
  if (const auto* e = std::get_if<net::RecvError>(&got); e && *e == net::RecvError::Empty) return true;
  std::optional<Job> taken;
  taken.emplace(std::move(*job));
  job.reset();
  if (auto* ended = std::get_if<Ended>(&got)) {
    if (auto* done = std::get_if<Ended::Done>(&ended->value)) {
      const double seconds = seconds_since(taken->started);
      std::shared_ptr<const sim::Blueprint> design = std::move(taken->design);
      const bool automatic = taken->automatic;
      const std::uint64_t run = taken->run;
      const std::uint64_t lineage = taken->lineage;
      const Level level = taken->level;
      const bool tank = design != nullptr;
      // Joins the thread, and must follow the copies above, which are read from the job. The
      // outcome itself lives in `got` and is not affected.
      taken.reset();
      live_cache.reset();
      accept(std::move(*done->outcome), std::move(design), automatic, run);
      if (tank) report_lineage = lineage;
      status = fmt::format("{} {}run finished in {} s.", capitalised(level_word(level)),
                           automatic ? "automatic " : "", sim::fixed(seconds, 0));
      return false;
    }
    if (auto* failed = std::get_if<Ended::Failed>(&ended->value)) {
      // Keeps a failing automatic run from starting again on each frame; `frame_step` lifts the
      // hold when the design changes.
      if (taken->automatic) auto_held = true;
      taken.reset();
      status = fmt::format("The benchmark failed: {}", failed->sentence);
      return false;
    }
  }
  // Stopped, or the channel closed without a message.
  const bool kept = keep_partial(*taken);
  taken.reset();
  status = kept ? "Benchmark stopped: the report keeps what was measured, marked partial." : "Benchmark cancelled.";
  return false;
}

void BenchState::accept(Outcome outcome, std::shared_ptr<const sim::Blueprint> design, bool automatic,
                        std::uint64_t run) {
  if (auto* m = std::get_if<Outcome::Munition>(&outcome.value)) {
    // Munition reports are paired by an equal round, tank reports by name. The old report has to
    // be moved aside before the new one takes its place.
    if (munition_report && munition_report->round == m->report.round)
      previous_munition_report = std::move(munition_report);
    else previous_munition_report.reset();
    munition_report = std::make_shared<const MunitionReport>(std::move(m->report));
    window_open = true;
    shows_munition = true;
    return;
  }
  Outcome::Tank& t = std::get<Outcome::Tank>(outcome.value);
  report_run = run;
  if (design) previews.note_source(run, *design, t.report.level, t.report.seed);
  keep_tank_report(std::make_shared<const TankReport>(std::move(t.report)));
  report_design = std::move(design);
  if (!automatic) window_open = true;
}

namespace {

// Whether two tank reports are runs of one design, as the "Last run" column
// pairs them: by the design's name.
bool same_design(const TankReport& a, const TankReport& b) { return a.name == b.name; }

}  // namespace

// With runs A1, A2, B, A3 in turn, A2 gets A1 as its previous run, B clears it, and A3 starts
// without one, since only the report directly before is considered.
void BenchState::keep_tank_report(std::shared_ptr<const TankReport> report) {
  if (tank_report && same_design(*tank_report, *report)) previous_tank_report = std::move(tank_report);
  else previous_tank_report.reset();
  tank_report = std::move(report);
}

std::shared_ptr<const TankReport> BenchState::last_run_for(const TankReport& shown) const {
  // The kept report is compared with the one it replaced; a report still
  // coming in (or staged) with the kept one, which it will replace.
  const std::shared_ptr<const TankReport>& before =
      &shown == tank_report.get() ? previous_tank_report : tank_report;
  if (!before || before.get() == &shown || !same_design(*before, shown)) return nullptr;
  return before;
}

// Returns whether a partial report replaced the kept one. Automatic runs, munition runs and runs
// without a single try in the resistance cells leave the earlier report in place, so stopping
// early does not swap a measured report for an empty one.
bool BenchState::keep_partial(Job& j) {
  if (j.automatic || !j.live) return false;
  std::optional<TankReport> report;
  {
    auto lock = j.live->lock();
    if (!lock) return false;
    (*lock)->cancelled = true;
    report = (*lock)->report();
  }
  if (!report || std::ranges::none_of(report->cells, [](const sb::ResistCell& c) { return !c.tries.empty(); }))
    return false;
  keep_tank_report(std::make_shared<const TankReport>(std::move(*report)));
  report_design = j.design;
  report_lineage = j.lineage;
  report_run = j.run;
  live_cache.reset();
  return true;
}

// Returns a run number and its report, or 0 and null when there is nothing to show. Say the cache
// was made at 0 s with 40 events: a call at 0.1 s returns it without locking, and a call at 0.3 s
// locks, returns it if the count is still 40 and rebuilds at 41. `made_at` is not renewed by a
// matching count, so later calls keep checking it.
std::pair<std::uint64_t, std::shared_ptr<const TankReport>> BenchState::live_report() {
  if (staged_report) return {report_run, staged_report};
  if (!job || !job->live) return {0, nullptr};
  const std::uint64_t run = job->run;
  if (live_cache && live_cache->run == run && seconds_since(live_cache->made_at) < live_rebuild_s)
    return {run, live_cache->report};
  auto lock = job->live->lock();
  if (!lock) return {0, nullptr};
  if (live_cache && live_cache->run == run && live_cache->version == (*lock)->events) return {run, live_cache->report};
  std::optional<TankReport> report = (*lock)->report();
  if (!report) return {0, nullptr};
  auto shared = std::make_shared<const TankReport>(std::move(*report));
  live_cache = LiveCache{Clock::now(), run, (*lock)->events, shared};
  return {run, shared};
}

std::optional<Running> BenchState::running() {
  if (!job) return std::nullopt;
  Running r;
  // The two locks are taken one after the other, never together, so the shot count may be slightly
  // newer than the fraction.
  if (auto lock = job->progress->lock()) {
    r.label = (*lock)->label;
    r.fraction = (*lock)->fraction;
  }
  if (job->live)
    if (auto lock = job->live->lock())
      for (const auto& cell : (*lock)->cells) r.shots += cell.size();
  r.name = job->name;
  r.seconds = seconds_since(job->started);
  r.automatic = job->automatic;
  r.in_process = job->in_process;
  r.level = job->level;
  return r;
}

// Blocks the calling thread until the run is done, or returns quickly when `kept_run` already
// holds the outcome. `job` is not touched.
void BenchState::run_now(Subject subject, Level level) {
  std::shared_ptr<const sim::Blueprint> design;
  if (const auto* tank = std::get_if<Subject::Tank>(&subject.value))
    design = std::make_shared<const sim::Blueprint>(tank->design);
  else
    last_round = std::make_shared<const std::pair<sim::ShellDesign, sim::Gun>>(
        std::get<Subject::Munition>(subject.value).fired);
  std::optional<Outcome> outcome = kept_run(std::move(subject), level, run_threads(threads));
  const bool tank = design != nullptr;
  if (outcome) accept(std::move(*outcome), std::move(design), false, next_run());
  // `outcome` still tests true after its contents were moved out, while `design` is null by now;
  // that is why `tank` was worked out beforehand.
  if (outcome && tank) report_lineage = current_lineage;
  window_open = true;
}

// ---- The automatic benchmark ------------------------------------------------------------

bool BenchState::report_design_changed() const {
  // False while either design is absent, so a report counts as current until there is a design to
  // compare it with.
  return report_design && current_design && !current_design->same_but_name(*report_design);
}

bool BenchState::report_current() const { return report_design && !report_design_changed(); }

bool BenchState::report_of_another_design() const {
  // Loaded or begun since (an undo of a load is a replacement too), and of
  // another name, as the Last run column tells designs apart: the design
  // run, renamed and edited, is out of date, and so is it brought back.
  return report_design_changed() && report_lineage != current_lineage &&
         report_design->name != current_design->name;
}

// The order of the tests is their priority: a run under way hides everything else, and a match or
// a faulty design hides the state of the report while the automatic option is on.
std::optional<Indicator> BenchState::indicator() {
  using K = Indicator::Kind;
  if (job) {
    const std::optional<Running> r = running();
    return Indicator{K::Running, r ? r->fraction : 0.0, job->level == Level::Full, !job->design && !job->automatic};
  }
  // A prepared scene's report coming in shows as a quick run under way.
  if (staged_report) return Indicator{K::Running, staged_fraction, false};
  if (auto_ && in_match) return Indicator{K::Paused};
  if (auto_ && !design_ok) return Indicator{K::FixFirst};
  if (report_current()) {
    return Indicator{K::UpToDate, 0.0, tank_report && tank_report->level == Level::Full};
  } else if (!report_design && !tank_report) {
    // `auto_in` is tested for holding a value, not for its number: 0 seconds still means that a
    // run is due.
    if (auto_ && auto_in()) return Indicator{K::Starting};
    return std::nullopt;
  } else if (report_of_another_design() && !(auto_ && auto_in())) {
    return Indicator{K::NotRun};
  }
  if (!auto_ || in_match || job || !design_ok || auto_held) return Indicator{K::OutOfDate};
  return Indicator{K::Starting};
}

// Seconds until an automatic run may start: a change 0.5 s ago gives 1.5, one 3 s ago gives 0. The
// full run that follows a current quick report is not announced, because a current report returns
// none.
std::optional<double> BenchState::auto_in() const {
  if (!auto_ || in_match || job || !design_ok || auto_held) return std::nullopt;
  if (report_current()) return std::nullopt;
  if (!changed_at) return 0.0;
  return std::max(0.0, 2.0 - seconds_since(*changed_at));
}

void BenchState::frame_step(const FrameFacts& facts, Repaint& repaint) {
  threads = facts.threads;
  auto_ = facts.auto_option || auto_forced;
  current_lineage = facts.lineage;
  // The blueprints are compared only when the revision has moved, not on each frame.
  if (seen_revision != facts.revision) {
    seen_revision = facts.revision;
    design_ok = facts.design_ok;
    // When only the name differs, the wait is not restarted and a running automatic job goes on.
    if (facts.design && (!current_design || !current_design->same_but_name(*facts.design))) {
      current_design = std::make_shared<const sim::Blueprint>(*facts.design);
      changed_at = Clock::now();
      auto_held = false;
      // An automatic job is now measuring a superseded design and is dropped; a run the player
      // asked for continues.
      if (job && job->automatic) job.reset();
    }
  }
  in_match = facts.in_match;
  // Relies on `in_match` and `auto_` having been updated above, so a match that begins in this
  // frame stops the run at once.
  if (job && job->automatic && (in_match || !auto_)) job.reset();
  if (!job && facts.design && auto_ && !in_match && design_ok && !auto_held &&
      (!changed_at || seconds_since(*changed_at) >= 2.0)) {
    std::optional<Level> level;
    const bool full_held = tank_report && tank_report->level == Level::Full;
    // After an edit, a quick run starts once 2 s have passed. When its report is in and still
    // current, the next pass picks the full level, and with a full report held nothing more is
    // launched.
    if (!report_current()) level = Level::Quick;
    else level = full_held ? std::nullopt : std::optional(Level::Full);
    if (level) launch(Subject{Subject::Tank{*facts.design}}, *level, true);
  }
  // Polled after the launch, so a job begun in this frame already asks for the next one.
  if (poll()) repaint.ask(0.25);
  // The extra 0.05 s puts the frame just past the end of the wait: 1.5 s left asks for a repaint
  // in 1.55 s.
  if (const std::optional<double> t = auto_in()) repaint.ask(*t + 0.05);
}

}  // namespace client::bench
