#pragma once
// The whole life of a benchmark worker process (`tavrosel --bench-worker`):
// read the one request line from standard input, learn the memory of
// reports the game sent, run the benchmark writing "progress " and "live "
// lines, end with one "done " or "error " line and return the exit code.
// A watcher thread ends the process with code 3 as soon as standard input
// reaches its end, which is how the game stops a run. Every line goes
// through one lock round standard output and is flushed at once.

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace client::bench {

// The rate limit of "progress " lines within one run: a line for the first
// report, then only when the fraction rose by at least 0.002 since the last
// line or the label changed.
class ProgressLines {
 public:
  // The line to write for this report, if any.
  std::optional<std::string> line(double fraction, std::string_view label);

 private:
  double last_ = -1.0;
  std::string label_;
};

// The sentence of a failure caught during a run: its own message when it
// carries one, else "it stopped with an internal error".
std::string panic_text(std::exception_ptr failure);

// Reads standard input, writes standard output; the exit code.
int worker_main();

}  // namespace client::bench
