#pragma once
// The game's side of the benchmarks: `BenchState`, owned once by the
// application. It starts a tank or munition benchmark without freezing the
// window, in a worker process of its own or, when none can be started, on a
// thread of the game; takes the result through a channel each frame; keeps
// the current and the previous report of each kind, a stopped tank run's
// partial report and the live report of a tank run under way; drives the automatic benchmark of the
// edited design; and holds the report window's own choices. Every
// operation runs on the UI thread.
//
// Tearing a job down (its halt set, its worker killed and waited for, its
// thread joined) blocks the UI thread until the run has stopped; the
// benchmark's preparation and its jobs look at the halt between steps, so
// that takes tens of milliseconds.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/bench/previews.hpp"
#include "client/bench/process.hpp"
#include "client/bench/progress.hpp"
#include "client/bench/protocol.hpp"
#include "net/platform/channel.hpp"
#include "net/platform/thread.hpp"
#include "sim/benchmark/resist.hpp"

namespace sim {
struct Blueprint;
struct Gun;
struct ShellDesign;
}  // namespace sim

namespace client::bench {

struct Ended;  // reader.hpp

using Clock = std::chrono::steady_clock;
using sim::benchmark::Measure;
using View = sim::benchmark::ShareBasis;

enum class TankTab : std::uint8_t { Summary, Rose, Table, Mobility, Firepower, Repair };
enum class MunitionTab : std::uint8_t { Summary, Penetration, Behind, Targets, Handling };
enum class CrewMeasure : std::uint8_t { KilledPerHit, ShareKilled, HarmedPerHit, WorstHit };

// One run under way. Dropping it tears it down.
struct Job {
  Job();
  Job(Job&&) noexcept;
  Job& operator=(Job&&) = delete;
  ~Job();

  std::optional<Child> child;  // the worker process, with its pipes
  std::optional<net::Receiver<Ended>> ended;
  std::string name;            // of the design or round
  Clock::time_point started;
  HaltFlag halt;
  std::shared_ptr<JobProgress> progress;
  std::optional<net::NamedThread> thread;  // "benchmark reader" or "benchmark"
  std::shared_ptr<const sim::Blueprint> design;  // the copy benchmarked; none for a round
  std::shared_ptr<JobLive> live;                 // tank runs only
  std::uint64_t run = 0;
  std::uint64_t lineage = 0;  // the edited design's, as the run began
  bool automatic = false;
  bool in_process = false;
  Level level = Level::Quick;
};

// What the window shows of a run under way.
struct Running {
  std::string label;
  std::string name;
  double fraction = 0.0;
  double seconds = 0.0;
  std::uint64_t shots = 0;
  bool automatic = false;
  bool in_process = false;
  Level level = Level::Quick;
};

// The one-line state of the benchmark, for the top bar and the window.
struct Indicator {
  // `NotRun`: the figures held are of another design (one loaded, a new
  // one): this one was never benchmarked, which "out of date" did not say.
  enum class Kind : std::uint8_t { Running, UpToDate, OutOfDate, Starting, Paused, FixFirst, NotRun };
  Kind kind = Kind::OutOfDate;
  double fraction = 0.0;  // Running only
  bool full = false;      // Running and UpToDate: the level concerned is Full
  // Running only: the run is the munition benchmark's, which leaves the
  // tank's figures as they were; the indicator says a run is under way
  // whichever benchmark it is.
  bool round = false;

  std::string text() const;
  // One indicator of each kind at its longest (a run at 100 % of a full
  // one): the texts a place that keeps one width for the indicator must fit.
  static std::vector<Indicator> longest();
  bool operator==(const Indicator&) const = default;
};

// The live report last built, and from how many events.
struct LiveCache {
  Clock::time_point made_at;
  std::uint64_t run = 0;
  std::uint64_t version = 0;
  std::shared_ptr<const TankReport> report;
};

// What the frame step reads of the application, each frame.
struct FrameFacts {
  std::uint32_t threads = 0;  // the bench_threads option
  bool auto_option = false;   // the bench_auto option
  std::uint64_t revision = 0; // the editor's
  const sim::Blueprint* design = nullptr;  // the edited design
  bool design_ok = false;     // no design problems
  bool in_match = false;
  std::uint64_t lineage = 0;  // the editor's: another design shown has another
};

// What the frame step asks of the frame: repaints within these seconds.
struct Repaint {
  std::optional<double> within;
  void ask(double seconds) { within = within ? std::min(*within, seconds) : seconds; }
};

class BenchState {
 public:
  BenchState() = default;
  BenchState(const BenchState&) = delete;
  BenchState& operator=(const BenchState&) = delete;

  Previews previews;
  std::optional<std::uint64_t> seen_revision;
  std::optional<Job> job;
  // The reports, rounds and designs kept are held through pointers (none:
  // nothing kept), so that this header only names their records; a kept one
  // is replaced, never changed.
  std::shared_ptr<const TankReport> tank_report;
  std::shared_ptr<const TankReport> previous_tank_report;
  std::shared_ptr<const MunitionReport> munition_report;
  // The munition report it replaced, when both are of a round of one name.
  std::shared_ptr<const MunitionReport> previous_munition_report;
  // The round and gun of the last munition run started: what its report's
  // run buttons benchmark again.
  std::shared_ptr<const std::pair<sim::ShellDesign, sim::Gun>> last_round;
  std::string status;
  std::optional<Clock::time_point> changed_at;
  std::optional<LiveCache> live_cache;
  std::shared_ptr<const sim::Blueprint> report_design;
  // The lineage of the design `report_design` is a state of, and the one
  // shown as last seen: a report of another lineage is of another design.
  std::uint64_t report_lineage = 0;
  std::uint64_t current_lineage = 0;
  std::uint64_t report_run = 0;
  std::uint64_t last_run = 0;
  std::uint32_t threads = 0;
  std::shared_ptr<const sim::Blueprint> current_design;
  std::shared_ptr<const TankReport> staged_report;
  bool window_open = false;
  bool shows_munition = false;
  bool auto_forced = false;
  bool auto_ = false;
  bool design_ok = false;
  bool in_match = false;
  bool auto_held = false;
  // The program a worker process is started from: this one.
  std::filesystem::path worker_program = own_program;

  // ---- The report window's own choices ----
  TankTab tank_tab = TankTab::Summary;
  MunitionTab munition_tab = MunitionTab::Summary;
  double staged_fraction = 0.0;
  std::uint64_t report_serial = 0;
  // The room the notes over a run's report took (the "Coming in" of a run
  // under way), kept for that run once it ends: the rows under them stay
  // where they stood when the note goes.
  std::uint64_t notes_run = 0;
  float notes_room = 0.0f;
  std::size_t rose_range = 0;
  View view = View::InTheEnd;
  Measure rose_effect = Measure::Disabled;
  std::optional<CrewMeasure> rose_crew;
  std::optional<std::size_t> spot_hover;
  std::optional<std::size_t> held_spot;
  std::optional<std::pair<std::size_t, std::size_t>> held_wedge;  // ring, bearing
  std::optional<std::size_t> round_filter;
  std::optional<std::size_t> held_row;
  std::optional<float> scroll_to;  // a tab's scroll position, set by prepared scenes

  // Starts a run, tearing down any run under way.
  void launch(Subject subject, Level level, bool automatic);
  // Whether a job runs and has not ended; handles its end. Never waits.
  bool poll();
  // Stores a finished report.
  void accept(Outcome outcome, std::shared_ptr<const sim::Blueprint> design, bool automatic, std::uint64_t run);
  // Keeps what a stopped tank job measured as a partial report; whether it did.
  bool keep_partial(Job& job);
  // The run the shown tank report is compared with in the "Last run"
  // column: for the kept report the one it replaced, for a report coming in
  // the kept one it will replace; none unless it is of the same design.
  std::shared_ptr<const TankReport> last_run_for(const TankReport& shown) const;
  // The live report of the run under way (or the staged one) and its run.
  std::pair<std::uint64_t, std::shared_ptr<const TankReport>> live_report();
  // The run under way, as the window shows it.
  std::optional<Running> running();
  // Runs the benchmark on this thread, waiting for the whole run, and
  // stores the report; a subject run so before in this process at the same
  // level is not run again.
  void run_now(Subject subject, Level level);

  // Whether the design the kept tank report measured and the edited one as
  // last seen are both known and differ. They are compared without their
  // names: a rename changes nothing a benchmark measures.
  bool report_design_changed() const;
  // Whether the kept tank report measured the edited design as it stands:
  // its design is kept and has not changed since (or no edited design has
  // been seen yet).
  bool report_current() const;
  // Whether the kept tank report is of another design than the one shown
  // (one loaded or begun since, of another name, not an edit of it), which
  // differs from it: the shown one has not been benchmarked.
  bool report_of_another_design() const;
  // The one-line state; none when nothing is shown.
  std::optional<Indicator> indicator();
  // When an automatic run is due: the seconds until it may start.
  std::optional<double> auto_in() const;
  // The automatic benchmark's step, early in every frame.
  void frame_step(const FrameFacts& facts, Repaint& repaint);

 private:
  std::uint64_t next_run();
  // Makes the report the kept one; the one it replaces stays as the previous
  // report when both are of the same design.
  void keep_tank_report(std::shared_ptr<const TankReport> report);
  bool launch_in_process(Job& job, const Subject& subject, Level level, unsigned threads, bool automatic);
};

}  // namespace client::bench
