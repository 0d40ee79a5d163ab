#pragma once
// The staging of the benchmark's prepared scenes that touches the
// benchmark's state alone: the munition scenes' round, and the report
// window's tab, selections and pinned shot once a run's report is in.

#include <string>
#include <string_view>

#include "client/ui/scene.hpp"

namespace sim {
struct Blueprint;
struct ShellDesign;
}
namespace client::bench {
class BenchState;
}

namespace client::bench_scenes {

// Built-in designs and rounds that do not give what a scene needs are
// broken data: throws, naming what was expected.
[[noreturn]] void broken(std::string_view expected);
// The munition scenes' round: the stock 75 mm APHE.
sim::ShellDesign scene_round();
// Opens the report of the tank scene on its tab with its selections (a
// wedge, a row, a weak spot, a pinned shot; the rose scenes' report still
// coming in, built from the first share of the design's run); the status
// line to show. `design` is the benchmarked one, its name in the line.
std::string stage_report(bench::BenchState& b, scenes::BenchScene scene, const sim::Blueprint& design);

}  // namespace client::bench_scenes
