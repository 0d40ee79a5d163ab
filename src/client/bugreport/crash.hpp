#pragma once
// Crash reports: what the game was doing (`CrashContext`, kept current by
// the bug-report glue), the hook that writes a crash folder ("<stamp>-crash")
// when a thread stops on a broken invariant, an exception reaches the top
// of a thread or `std::terminate`, or a fatal signal arrives, and the guard
// that renames the folders of a run that went on to end normally to
// "-panic". The next start finds the folders still named "-crash".
//
// The signal path writes its folder with system calls alone, from buffers
// made in advance (`prepare`), on a stack of its own.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/core/result.hpp"

namespace client::crash {

struct CrashContext {
  std::string mode;
  std::string map;
  std::optional<std::filesystem::path> recording;
  std::uint64_t seed = 0;
  std::uint64_t tick = 0;
  std::shared_ptr<const std::string> design;  // the design being edited, as JSON
};

// Replaces the process-wide context (the UI thread, every frame) and, when
// the crash hook is installed, the signal path's prepared texts as needed.
void set_context(CrashContext context);
// A copy of it, when it is there and free: never waits, and a thread that
// holds it itself gets none.
std::optional<CrashContext> try_context();

// The crash folders written in this run, in order.
std::vector<std::filesystem::path> written();

// Installs the crash hook for the named threads' stops, `std::terminate`
// and the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), writing
// into `base`; the hooks in place before run after it.
void install(const std::filesystem::path& base);

// Writes one crash folder: its path, or why it could not be made.
sim::Result<std::filesystem::path> write_crash(const std::filesystem::path& base, std::string_view message,
                                               std::string_view location, std::string_view backtrace);

// Where a stop happened, as a crash report gives it: a panic's call as
// "src/…/file.cpp:line:column", else "unknown:0:0".
std::string place_of(std::exception_ptr stop);

// The calling thread's backtrace as text.
std::string backtrace_text();

// Renames this run's crash folders to "-panic" when dropped, unless the
// dropping thread is itself stopping.
struct CrashGuard {
  CrashGuard() = default;
  ~CrashGuard();
  CrashGuard(const CrashGuard&) = delete;
  CrashGuard& operator=(const CrashGuard&) = delete;
};

// The folders of `base` named "-crash" without ".noticed", sorted by path,
// each given an empty ".noticed" at once.
std::vector<std::filesystem::path> crash_notice(const std::filesystem::path& base);

}  // namespace client::crash
