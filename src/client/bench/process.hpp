#pragma once
// The benchmark worker as a child process (POSIX): the program itself
// started with the one argument "--bench-worker" by posix_spawn, its
// standard input and output piped (the game's ends opened close-on-exec, so
// no later child inherits them), standard error sent to /dev/null and every
// other descriptor closed in the child, at a lowered priority set before the
// request is written. The game ignores SIGPIPE, so a worker that died only
// makes a write fail. A child is killed and waited for whenever its handle
// goes, so none is left behind as a zombie.

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "sim/core/result.hpp"

namespace client::bench {

// A file descriptor, closed when it goes.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(o.release()) {}
  Fd& operator=(Fd&& o) noexcept;
  ~Fd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release();
  void reset();

 private:
  int fd_ = -1;
};

// A started worker: its process id and the game's ends of its pipes.
class Child {
 public:
  Child() = default;
  Child(Child&& o) noexcept;
  Child& operator=(Child&& o) noexcept;
  ~Child() { kill_and_wait(); }

  pid_t pid() const { return pid_; }
  Fd input;   // the worker's standard input, written by the game
  Fd output;  // the worker's standard output, read by the game

  // Kills the process (if it still runs) and waits for it to end. Safe to
  // call again.
  void kill_and_wait();

 private:
  friend sim::Result<Child> start_worker(const std::filesystem::path&, bool);
  pid_t pid_ = -1;
};

// How much a worker defers to the game: idle for automatic runs (SCHED_IDLE
// and the lowest nice value), below normal otherwise (nice 10).
inline constexpr int below_normal_nice = 10;
inline constexpr int idle_nice = 19;

// The program started with "--bench-worker", or the system's sentence.
sim::Result<Child> start_worker(const std::filesystem::path& program, bool idle);

// Writes every byte, going on after interruptions; false when the pipe
// refused (the reader has gone).
bool write_all(int fd, std::string_view bytes);

// SIGPIPE ignored for the whole process, once.
void ignore_sigpipe();

// This program's executable as the system names it.
inline const std::filesystem::path own_program{"/proc/self/exe"};

}  // namespace client::bench
