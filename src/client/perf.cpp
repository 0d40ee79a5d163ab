/*
 * Defines the shared read-out mode, which starts as Fps.
 */
#include "client/perf.hpp"

namespace client::perf {

PerfMode MODE = PerfMode::Fps;

}  // namespace client::perf
