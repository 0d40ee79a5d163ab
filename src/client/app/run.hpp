#pragma once
// The executable's modes: the window (with a screenshot run's options or
// none), the frame timing run and the benchmark worker, chosen by the first
// argument. Each gives the process's exit code.

#include <span>
#include <string>

#include "client/app/scene_staging.hpp"

namespace client::app {

// The whole program: `args` leaves out the program's own path; `staging`
// puts the prepared scene of a picture or timing run in place.
int run(std::span<const std::string> args, SceneStaging staging);

// `--frame-times` with the arguments after it: one RESULT line on standard
// output and 0, or a refusal on standard error and 2.
int frame_times_main(std::span<const std::string> args, SceneStaging staging);

}  // namespace client::app
