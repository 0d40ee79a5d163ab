#include "client/bench/worker.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "client/bench/messages.hpp"
#include "client/bench/process.hpp"
#include "client/bench/protocol.hpp"
#include "client/bench/run.hpp"
#include "net/platform/thread.hpp"
#include "sim/benchmark/live.hpp"
#include "sim/benchmark/munition_memory.hpp"
#include "sim/core/utf8.hpp"

namespace client::bench {

namespace {

// One line from standard input, up to and including its line feed or the
// end of input; none when reading fails or the line is not UTF-8. Bytes
// read past the line feed are never a request.
std::optional<std::string> read_line() {
  std::string line;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    const std::string_view got(buffer, static_cast<std::size_t>(n));
    const std::size_t lf = got.find('\n');
    line.append(got.substr(0, lf));
    if (lf != std::string_view::npos) break;
  }
  if (!sim::utf8::valid(line)) return std::nullopt;
  return line;
}

// Reads standard input to its end and throws it away; at the end, or at a
// read error or a line that is not UTF-8, it ends the process at once.
void watch_input() {
  std::string line;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (const char c : std::string_view(buffer, static_cast<std::size_t>(n))) {
      if (c != '\n') {
        line.push_back(c);
        continue;
      }
      if (!sim::utf8::valid(line)) std::_Exit(exit_closed);
      line.clear();
    }
  }
  std::_Exit(exit_closed);
}

// The one lock round standard output: every line is written whole and
// flushed (standard output is written unbuffered) before the next.
class LineWriter {
 public:
  // The system's sentence when the line could not be written whole (a game
  // that stopped reading, a full disk), else none.
  std::optional<std::string> write(std::string_view text) {
    std::lock_guard lock(mutex_);
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text);
    line.push_back('\n');
    errno = 0;
    if (write_all(STDOUT_FILENO, line)) return std::nullopt;
    return errno ? std::string(std::strerror(errno)) : std::string("the output took no more bytes");
  }

 private:
  std::mutex mutex_;
};

}  // namespace

std::optional<std::string> ProgressLines::line(double fraction, std::string_view label) {
  // A fraction that is not a number counts as no rise.
  const bool rose = fraction - last_ >= 0.002;
  if (!rose && label == label_) return std::nullopt;
  last_ = fraction;
  label_.assign(label);
  return progress_line(fraction, label);
}

std::string panic_text(std::exception_ptr failure) {
  const std::string internal = "it stopped with an internal error";
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    const std::string text = e.what();
    return text.empty() ? internal : text;
  } catch (...) {
  }
  return internal;
}

int worker_main() {
  ignore_sigpipe();
  const std::optional<std::string> line = read_line();
  if (!line) return exit_unreadable;
  sim::Result<Request> request = request_from_json(sim::utf8::trim(*line));
  if (!request) {
    // No other thread exists yet, so this line needs no lock.
    (void)write_all(STDOUT_FILENO, "error could not read the request: " + request.error() + "\n");
    return exit_unreadable;
  }

  LineWriter out;
  try {
    std::thread(watch_input).detach();
  } catch (const std::exception& e) {
    (void)out.write(std::string("error could not watch the game's pipe: ") + e.what());
    return exit_failed;
  }
  sim::benchmark::learn(std::move(request->tank_memory));
  sim::benchmark::munition::learn(std::move(request->munition_memory));
  // A failure anywhere is this process's "error " line alone: nothing of a
  // crash report, nothing on standard error.
  net::set_panic_hook([](std::string_view, std::string_view) {});

  std::optional<Outcome> outcome;
  try {
    if (request->panic) sim::panic("a test asked this worker to fail");
    const unsigned threads = static_cast<unsigned>(std::clamp<std::uint64_t>(request->threads, 1, 32));
    sim::benchmark::Ticker ticker = sim::benchmark::Ticker::make(sim::benchmark::Halt{}, threads);
    ProgressLines progress;
    ticker.callback = [&](double fraction, std::string_view label) {
      // A line the game did not take is lost; the run goes on until the
      // game closes the pipe or the run ends.
      if (auto text = progress.line(fraction, label)) (void)out.write(*text);
    };
    ticker.live_sink = [&](const sim::benchmark::live::Event& event) { (void)out.write("live " + event.to_json()); };
    outcome = run(std::move(request->subject), request->level, ticker);
  } catch (...) {
    (void)out.write("error " + panic_text(std::current_exception()));
    return exit_failed;
  }
  if (!outcome) return exit_closed;
  // The writer never fails: a number that is not finite is written as
  // null, and a report keeps its required figures finite.
  const Finished finished{std::move(*outcome), sim::benchmark::remembered(),
                          sim::benchmark::munition::remembered()};
  // A report the game never got is no success: the exit code says so
  // even where the error line cannot be written either.
  if (const std::optional<std::string> failed = out.write("done " + to_json(finished))) {
    (void)out.write("error could not write the report: " + *failed);
    return exit_failed;
  }
  return exit_report;
}

}  // namespace client::bench
