#pragma once
// How a job ends, and the "benchmark reader" thread that reads a worker's
// output lines: it keeps the job progress and (for a tank run) the job live
// state current, learns the memory of reports the worker sends back, and at
// the end of the stream sends the one message that ends the job. It never waits for the child: ending,
// killing and waiting for it are the benchmark state's business.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "client/bench/progress.hpp"
#include "net/platform/channel.hpp"

namespace client::bench {

struct Outcome;  // messages.hpp

// The one message that ends a job. A finished run's outcome is held by
// pointer, so that this header need not hold the reports' records whole;
// whoever ends or reads a job includes messages.hpp.
struct Ended {
  struct Done {
    std::unique_ptr<Outcome> outcome;
  };
  struct Failed {
    std::string sentence;  // for the player
  };
  struct Stopped {};
  std::variant<Done, Failed, Stopped> value;
};

// The handling of a worker's lines, one at a time, apart from the pipe.
class OutputReader {
 public:
  // `live` is null for a run without live events.
  OutputReader(std::shared_ptr<JobProgress> progress, std::shared_ptr<JobLive> live);

  // One line, its line feed removed (a carriage return before it is
  // removed here).
  void line(std::string_view text);
  // The message at the end of the stream: the last "done " or "error "
  // line's, else Stopped when the job was halted, else a failure.
  Ended end(bool halted);

 private:
  std::shared_ptr<JobProgress> progress_;
  std::shared_ptr<JobLive> live_;
  std::optional<Ended> pending_;
};

// The thread body: reads `fd` (the read end of the worker's standard
// output, closed here at the end) to its end, a read error or a line that
// is not UTF-8, then sends one message on `ended`.
void read_worker_output(int fd, net::Sender<Ended> ended, std::shared_ptr<JobProgress> progress, HaltFlag halt,
                        std::shared_ptr<JobLive> live);

}  // namespace client::bench
