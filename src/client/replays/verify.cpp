/*
 * Re-simulates a recording on a worker thread and brings the outcome back to the thread that polls
 * for it. Starting a check creates two progress counters, a cancel flag and a channel, all shared
 * with the worker, which steps the replayer until it diverges, ends or is cancelled. The counters
 * only feed the progress fraction, while the verdict itself travels through the channel and is
 * kept after the first poll that finds it. Destroying or overwriting a check first cancels its
 * worker and then joins it.
 */
#include "client/replays/verify.hpp"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "client/replays/library.hpp"
#include "net/replay/replay.hpp"

namespace client::replays {

namespace {

// Kinds of divergence without a tick member count as tick 0. The choice is made for each kind at
// compile time, so a new kind needs no change here.
std::uint64_t divergence_tick(const net::replay::Divergence& d) {
  return std::visit(
      [](const auto& v) -> std::uint64_t {
        if constexpr (requires { v.tick; }) return v.tick;
        else return 0;
      },
      d.value);
}

}  // namespace

std::string Verdict::text() const {
  if (const auto* a = std::get_if<Agrees>(&value))
    return fmt::format("OK: re-simulated {} ({} ticks), all {} checksums agree{}", match_time(a->ticks), a->ticks,
                       a->checks, a->complete ? "" : " (as far as the file goes)");
  if (const auto* d = std::get_if<Differs>(&value))
    return fmt::format("Differs from {} (tick {}) on: {}", match_time(d->tick), d->tick, d->detail);
  return fmt::format("Cannot be read: {}", std::get<Unreadable>(value).text);
}

Verdict verify_now(const std::filesystem::path& path, std::atomic<std::uint64_t>& done,
                   std::atomic<std::uint64_t>& total, const std::atomic<bool>& cancel) {
  auto opened = net::replay::Replayer::open(path);
  if (!opened) {
    // Opening can already find a divergence, so its error is sorted here: only the unreadable kind
    // says the file could not be read, and the others count as a difference.
    if (const auto* u = std::get_if<net::replay::Divergence::Unreadable>(&opened.error().value))
      return Verdict{Verdict::Unreadable{u->text}};
    return Verdict{Verdict::Differs{opened.error().display(), divergence_tick(opened.error())}};
  }
  net::replay::Replayer& r = *opened;
  std::uint64_t last = 0;
  for (const auto& rec : r.replay->records) last = std::max(last, rec.tick());
  // At least 1, because a total of 0 means the length is not known yet. The highest tick is
  // searched for, so the records need not be in order.
  total.store(std::max<std::uint64_t>(last, 1), std::memory_order_relaxed);
  for (;;) {
    if (r.divergence) return Verdict{Verdict::Differs{r.divergence->display(), divergence_tick(*r.divergence)}};
    // Looked at before every step, so whoever waits for the worker waits for one step at most.
    if (cancel.load(std::memory_order_relaxed)) return Verdict{Verdict::Unreadable{"stopped"}};
    if (!r.step()) {
      done.store(r.world.tick, std::memory_order_relaxed);
      return Verdict{Verdict::Agrees{r.world.tick, r.checks, r.ended}};
    }
    // Progress is stored on every 30th tick only, at 30, 60 and so on; the exact last tick is
    // stored when the replay ends.
    if (r.world.tick % 30 == 0) done.store(r.world.tick, std::memory_order_relaxed);
  }
}

// The counters and the flag live behind shared pointers because the check may be moved, for
// instance within a vector, while its worker still uses them.
Verify::Verify(std::filesystem::path p, net::Receiver<Verdict> results)
    : path(std::move(p)),
      done(std::make_shared<std::atomic<std::uint64_t>>(0)),
      total(std::make_shared<std::atomic<std::uint64_t>>(0)),
      cancel(std::make_shared<std::atomic<bool>>(false)),
      results_(std::move(results)) {}

Verify Verify::start(const std::filesystem::path& path) {
  auto [send, receive] = net::make_channel<Verdict>(0);
  Verify v(path, std::move(receive));
  try {
    // The worker gets its own copies of the path and pointers and no reference to the check, which
    // leaves this function by move or may be moved later.
    v.worker_ = net::spawn("tavrosel-verify", [path, send = std::move(send), done = v.done, total = v.total,
                                               cancel = v.cancel]() mutable {
      try {
        Verdict verdict = verify_now(path, *done, *total, *cancel);
        // A dropped `Verify` no longer listens: the verdict goes nowhere.
        (void)send.send(std::move(verdict));
      } catch (const std::exception&) {
        // Nothing is sent: the list reads "the check stopped".
      }
    });
  } catch (const std::exception& e) {
    // With the verdict already set, polling returns it and does not look at the channel.
    v.verdict = Verdict{Verdict::Unreadable{fmt::format("cannot start: {}", e.what())}};
  }
  return v;
}

const std::optional<Verdict>& Verify::poll() {
  if (verdict) return verdict;
  auto got = results_.try_recv();
  // An error other than a disconnect means that no verdict has come yet, so the check stays open
  // and is polled again.
  if (auto* v = std::get_if<Verdict>(&got)) verdict = std::move(*v);
  else if (std::get<net::RecvError>(got) == net::RecvError::Disconnected)
    verdict = Verdict{Verdict::Unreadable{"the check stopped"}};
  return verdict;
}

double Verify::fraction() const {
  // A moved-from check has no counters, and its fraction is 0. With 450 ticks done of 900 the
  // result is 0.5; the cap holds if the simulation runs past the last record's tick.
  const std::uint64_t t = total ? total->load(std::memory_order_relaxed) : 0;
  if (t == 0) return 0.0;
  return std::min(static_cast<double>(done->load(std::memory_order_relaxed)) / static_cast<double>(t), 1.0);
}

void Verify::halt() noexcept {
  // The flag must be set before the join, or the join would wait for the whole match. A moved-from
  // check has neither a flag nor a running worker, so nothing happens.
  if (cancel) cancel->store(true, std::memory_order_relaxed);
  if (worker_.joinable()) worker_.join();
}

Verify& Verify::operator=(Verify&& o) noexcept {
  if (this != &o) {
    // Stops this object's own worker while its flag and thread are still held; after the moves
    // below there would be no way to reach it.
    halt();
    path = std::move(o.path);
    verdict = std::move(o.verdict);
    done = std::move(o.done);
    total = std::move(o.total);
    cancel = std::move(o.cancel);
    results_ = std::move(o.results_);
    worker_ = std::move(o.worker_);
  }
  return *this;
}

Verify::~Verify() { halt(); }

}  // namespace client::replays
