#pragma once
// The executable's modes: the window (with a screenshot run's options or
// none), the frame timing run and the benchmark worker, chosen by the first
// argument. Each gives the process's exit code.

#include <span>
#include <string>

namespace client::app {

// The whole program: `args` leaves out the program's own path.
int run(std::span<const std::string> args);

// `--frame-times` with the arguments after it: one RESULT line on standard
// output and 0, or a refusal on standard error and 2.
int frame_times_main(std::span<const std::string> args);

}  // namespace client::app
