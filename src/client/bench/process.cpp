#include "client/bench/process.hpp"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include "client/bench/protocol.hpp"

extern char** environ;

namespace client::bench {

namespace {

std::string system_error(int code) { return std::strerror(code); }

// A pipe whose both ends are close-on-exec.
sim::Result<std::pair<Fd, Fd>> make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(system_error(errno));
  return std::pair<Fd, Fd>{Fd(ends[0]), Fd(ends[1])};
}

// Owns the spawn's file actions and attributes.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  SpawnSetup() { posix_spawn_file_actions_init(&actions); }
  ~SpawnSetup() { posix_spawn_file_actions_destroy(&actions); }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

Fd& Fd::operator=(Fd&& o) noexcept {
  if (this != &o) {
    reset();
    fd_ = o.release();
  }
  return *this;
}

int Fd::release() { return std::exchange(fd_, -1); }

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Child::Child(Child&& o) noexcept
    : input(std::move(o.input)), output(std::move(o.output)), pid_(std::exchange(o.pid_, -1)) {}

Child& Child::operator=(Child&& o) noexcept {
  if (this != &o) {
    kill_and_wait();
    input = std::move(o.input);
    output = std::move(o.output);
    pid_ = std::exchange(o.pid_, -1);
  }
  return *this;
}

void Child::kill_and_wait() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
  input.reset();
  output.reset();
}

void ignore_sigpipe() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

sim::Result<Child> start_worker(const std::filesystem::path& program, bool idle) {
  ignore_sigpipe();
  auto to_child = make_pipe();
  if (!to_child) return std::unexpected(to_child.error());
  auto from_child = make_pipe();
  if (!from_child) return std::unexpected(from_child.error());

  SpawnSetup setup;
  // The child's standard input and output are the pipes' far ends (dup2
  // clears close-on-exec on the copies), standard error goes nowhere, and
  // nothing else of the game (sockets, other workers' pipes) stays open.
  posix_spawn_file_actions_adddup2(&setup.actions, to_child->first.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, from_child->second.get(), STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

  const std::string path = program.string();
  const std::string argument(worker_argument);
  char name[] = "tavrosel";
  char* argv[] = {name, const_cast<char*>(argument.c_str()), nullptr};
  pid_t pid = -1;
  if (const int e = ::posix_spawn(&pid, path.c_str(), &setup.actions, nullptr, argv, environ); e != 0)
    return std::unexpected(system_error(e));

  Child child;
  child.pid_ = pid;
  child.input = std::move(to_child->second);
  child.output = std::move(from_child->first);
  // The child's ends are the child's now; it waits for its request, so the
  // priority below holds before it measures anything. Lowering a priority
  // needs no right the game lacks; a refusal leaves the child as it is.
  if (idle) {
    sched_param param{};
    (void)::sched_setscheduler(pid, SCHED_IDLE, &param);
  }
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), idle ? idle_nice : below_normal_nice);
  return child;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace client::bench
