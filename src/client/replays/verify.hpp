#pragma once
// Verification of a recording: the whole match simulated again on a thread
// of its own ("tavrosel-verify"), every recorded checksum compared, ending
// in one `Verdict`. The list of recordings starts it and polls it once a
// frame; progress is two shared counters, the verdict comes through a
// channel. Dropping a `Verify` tells its worker to stop and waits for it (it
// stops within one tick), so no worker outlives the state that started it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "net/platform/channel.hpp"
#include "net/platform/thread.hpp"

namespace client::replays {

struct Verdict {
  struct Agrees {
    std::uint64_t ticks = 0;
    std::size_t checks = 0;
    bool complete = false;  // the end record was reached
    bool operator==(const Agrees&) const = default;
  };
  struct Differs {
    std::string detail;
    std::uint64_t tick = 0;
    bool operator==(const Differs&) const = default;
  };
  struct Unreadable {
    std::string text;
    bool operator==(const Unreadable&) const = default;
  };
  std::variant<Agrees, Differs, Unreadable> value;

  // The sentence shown to the player.
  std::string text() const;
  bool operator==(const Verdict&) const = default;
};

class Verify {
 public:
  std::filesystem::path path;
  std::optional<Verdict> verdict;
  std::shared_ptr<std::atomic<std::uint64_t>> done;
  std::shared_ptr<std::atomic<std::uint64_t>> total;
  std::shared_ptr<std::atomic<bool>> cancel;

  // Starts the worker; a `Verify` that already holds "cannot start: {}"
  // when the thread cannot be started.
  static Verify start(const std::filesystem::path& path);
  // The verdict once it has come (or the worker is gone without one).
  const std::optional<Verdict>& poll();
  // done / total, within 0 to 1; 0 while total is 0.
  double fraction() const;

  Verify(Verify&&) noexcept = default;
  Verify& operator=(Verify&& o) noexcept;
  ~Verify();

 private:
  Verify(std::filesystem::path path, net::Receiver<Verdict> results);
  void halt() noexcept;
  net::Receiver<Verdict> results_;
  net::NamedThread worker_;
};

// The whole re-simulation, as the worker runs it (also for benchmarks).
Verdict verify_now(const std::filesystem::path& path, std::atomic<std::uint64_t>& done,
                   std::atomic<std::uint64_t>& total, const std::atomic<bool>& cancel);

}  // namespace client::replays
