#pragma once
// What a run under way shares between the thread that runs or reads it and
// the game: its progress, its live events (tank runs) and its halt flag.
// The live state is only named here, so the benchmark state that holds a
// run need not include the live report's records.

#include <atomic>
#include <memory>
#include <string>

#include "net/platform/guarded.hpp"

namespace sim::benchmark::live {
struct Live;
}

namespace client::bench {

// The fraction done (0 to 1) and the phase label, starting at (0, "starting").
struct Progress {
  double fraction = 0.0;
  std::string label = "starting";
};
using JobProgress = net::Guarded<Progress>;
// The live record of a tank run, folded event by event.
using JobLive = net::Guarded<sim::benchmark::live::Live>;
// A job's stop flag, set by the game, read by the run.
using HaltFlag = std::shared_ptr<std::atomic<bool>>;

}  // namespace client::bench
