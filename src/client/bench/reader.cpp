/*
 * Reads a worker's output in blocks, cuts it into lines and hands each to an `OutputReader`, which
 * sorts it by its prefix. Progress and live lines update state shared under a lock, while a done
 * or error line is only stored. The stored ending goes out once, after the stream is over, so
 * lines must all be handled before `end` is called.
 */
#include "client/bench/reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "client/bench/messages.hpp"
#include "sim/benchmark/live.hpp"
#include "sim/benchmark/munition_memory.hpp"
#include "sim/core/utf8.hpp"

namespace client::bench {

namespace {

constexpr std::string_view progress_prefix = "progress ";
constexpr std::string_view live_prefix = "live ";
constexpr std::string_view done_prefix = "done ";
constexpr std::string_view error_prefix = "error ";

}  // namespace

OutputReader::OutputReader(std::shared_ptr<JobProgress> progress, std::shared_ptr<JobLive> live)
    : progress_(std::move(progress)), live_(std::move(live)) {}

void OutputReader::line(std::string_view text) {
  if (text.ends_with('\r')) text.remove_suffix(1);
  if (text.size() >= progress_prefix.size() && text.starts_with(progress_prefix)) {
    std::string_view rest = text.substr(progress_prefix.size());
    // For "0.2500 side armour" the number is "0.2500" and the label "side armour"; without a space
    // the whole rest is the number and the label is empty.
    const std::size_t space = rest.find(' ');
    const std::string_view number = rest.substr(0, space);
    const std::string_view label = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    double fraction = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), fraction);
    // The number must be used up whole: "0.5x" stops at the x, and the line is dropped with the
    // earlier progress left standing.
    if (ec != std::errc() || end != number.data() + number.size() || number.empty()) return;
    if (auto lock = progress_->lock()) {
      (*lock)->fraction = fraction;
      if ((*lock)->label != label) (*lock)->label.assign(label);
    }
  } else if (text.starts_with(live_prefix)) {
    if (!live_) return;
    auto event = sim::benchmark::live::Event::from_json(text.substr(live_prefix.size()));
    if (!event) return;
    if (auto lock = live_->lock()) (*lock)->apply(*event);
  } else if (text.starts_with(done_prefix)) {
    sim::Result<Finished> finished = finished_from_json(text.substr(done_prefix.size()));
    if (!finished) {
      pending_ = Ended{Ended::Failed{"could not read the report: " + finished.error()}};
      return;
    }
    // The worker's memory ends with its process, so what it learned is taken over here.
    sim::benchmark::learn(std::move(finished->tank_memory));
    sim::benchmark::munition::learn(std::move(finished->munition_memory));
    // Replaces an ending stored by an earlier line.
    pending_ = Ended{Ended::Done{std::make_unique<Outcome>(std::move(finished->outcome))}};
  } else if (text.size() >= error_prefix.size() && text.starts_with(error_prefix)) {
    pending_ = Ended{Ended::Failed{std::string(text.substr(error_prefix.size()))}};
  }
}

// A stored ending wins over `halted`, so a report that arrived before the stop took effect is
// kept. It is moved out, so call this once.
Ended OutputReader::end(bool halted) {
  if (pending_) return std::move(*pending_);
  if (halted) return Ended{Ended::Stopped{}};
  return Ended{Ended::Failed{"the benchmark process stopped without a report"}};
}

void read_worker_output(int fd, net::Sender<Ended> ended, std::shared_ptr<JobProgress> progress, HaltFlag halt,
                        std::shared_ptr<JobLive> live) {
  OutputReader reader(std::move(progress), std::move(live));
  std::string pending;  // bytes of a line not yet ended
  char buffer[8192];
  bool good = true;
  while (good) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t start = 0;
    // A block may end inside a line: after "ab\ncd" the line "ab" is handled, `start` is 3 and
    // "cd" waits for the next read.
    for (std::size_t lf; (lf = pending.find('\n', start)) != std::string::npos; start = lf + 1) {
      const std::string_view text(pending.data() + start, lf - start);
      if (!sim::utf8::valid(text)) {
        // The break leaves only the inner loop; `good` ends the outer one and also keeps the
        // remainder from being read as a last line. Lines already handled still count.
        good = false;
        break;
      }
      reader.line(text);
    }
    pending.erase(0, start);
  }
  // A last line without its line feed is a line too.
  if (good && !pending.empty() && sim::utf8::valid(pending)) reader.line(pending);
  ::close(fd);
  (void)ended.send(reader.end(halt && halt->load(std::memory_order_relaxed)));
}

}  // namespace client::bench
