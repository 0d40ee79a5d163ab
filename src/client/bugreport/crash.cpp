/*
 * Writes a crash folder when the game stops by a panic, std::terminate or a fatal signal, and
 * sorts those folders out afterwards. `install` arms the three ways: panics and terminate go
 * through `write_crash`, which allocates and formats freely, while signals go through
 * `write_signal_folder`, which fills in texts rendered beforehand. `set_context` feeds both,
 * storing the situation under a lock and refreshing those texts. One atomic flag keeps terminate
 * and the signal after it from both writing. At an orderly end `CrashGuard` renames "-crash"
 * folders to "-panic"; `crash_notice` finds the ones that kept their name.
 */
#include "client/bugreport/crash.hpp"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "client/bugreport/bug_report.hpp"
#include "client/editor/journal.hpp"
#include "net/platform/thread.hpp"
#include "net/replay/recording.hpp"
#include "net/report/report.hpp"
#include "sim/core/result.hpp"

namespace client::crash {

namespace fs = std::filesystem;

namespace {

// The context and whether this thread holds its lock: a thread that stops
// while it holds it must not try the lock again (that is undefined).
std::mutex crash_context_mutex;
std::optional<CrashContext> crash_context_value;
thread_local bool crash_context_held = false;

// Guards the folders made by `write_crash`, which `written` and the guard read; the signal path
// does not enter its own.
std::mutex crash_written_mutex;
std::vector<fs::path> crash_written_list;
thread_local bool crash_written_held = false;

// A fatal stop (terminate or a signal) has written its folder: the abort
// that follows a terminate must not write a second one.
std::atomic<bool> crash_fatal_written{false};

// ---- What the signal path finds ready ----

// The texts of report.json and report.md with "@STAMP@" (the report's
// time), "@FOLDER@" (its folder's name) and "@MESSAGE@" (the stop) left to
// fill in, with and without the recording's copy.
struct SignalTexts {
  std::string json_with_replay, md_with_replay, json, md;
  std::string recording;  // the recording's path; empty without one
  // Shared ownership keeps the design's bytes alive for the handler after the game has moved on to
  // another design.
  std::shared_ptr<const std::string> design;
};

// Two slots let one be rendered while a handler reads the other. `active` is -1 until the first
// texts are ready, then 0 or 1.
struct SignalKit {
  std::string base;  // the reports folder
  SignalTexts slots[2];
  std::atomic<int> active{-1};
  std::uint64_t prepared_tick = 0;
  std::string prepared_key;  // mode, map, recording and design as last prepared
  bool installed = false;
};
// Built on the first call; `install` makes that call before any handler is in place, so the
// handler does not construct it.
SignalKit& signal_kit() {
  static SignalKit kit;
  return kit;
}

constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
alignas(16) char crash_alt_stack[1 << 16];
// Static because the handler may run on the alternate stack, which is itself only 64 KiB and would
// be filled by this buffer.
char crash_copy_buffer[1 << 16];
void* crash_frames[128];

std::string crash_base_folder;
std::terminate_handler crash_previous_terminate = nullptr;

std::string thread_label() {
  const std::string& named = net::current_thread_name();
  if (!named.empty()) return named;
  // On Linux the main thread's id equals the process id.
  if (static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid()) return "main";
  return "unnamed";
}

// Shared by both ways of writing: `write_crash` passes the real message, the signal path a blank
// that the handler fills in.
net::ReportFacts crash_facts(const CrashContext& c, std::string_view message) {
  net::ReportFacts facts(fmt::format("crash ({})", c.mode.empty() ? "unknown mode" : c.mode));
  facts.description = fmt::format("The game stopped with an error: {}", message);
  facts.map = c.map;
  facts.seed = c.seed;
  facts.tick = c.tick;
  // At 60 ticks a second, tick 5400 is 90 seconds into the match.
  facts.match_time_s = static_cast<double>(c.tick) / 60.0;
  if (c.recording) facts.session_replay = net::report::path_text(*c.recording);
  facts.journal_position = journal::position();
  facts.upload.choice = net::UploadChoice::Ask;
  facts.upload.key = bug_report::new_key();
  return facts;
}

constexpr std::string_view replay_note =
    "replay.tvr is the session's recording as it was on disk at the crash (up to its last flush, about a second "
    "before).";

// Renders the signal path's texts for the context into the slot not in use
// and makes it the one in use.
void prepare_signal_texts(const CrashContext& c) {
  SignalKit& kit = signal_kit();
  // Picks the idle slot: 1 while 0 is in use, and 0 while 1 is in use or nothing is ready yet.
  const int next = kit.active.load() == 0 ? 1 : 0;
  SignalTexts& s = kit.slots[next];
  net::ReportFacts facts = crash_facts(c, "@MESSAGE@");
  facts.reported_utc = "@STAMP@";
  // Both forms are rendered now because only the handler learns whether the recording could be
  // copied, and it cannot render then.
  const auto render = [&](bool with_replay, std::string& json, std::string& md) {
    net::ReportFacts f = facts;
    f.files = {"crash.txt"};
    if (with_replay) {
      f.files.emplace_back("replay.tvr");
      f.notes.emplace_back(replay_note);
      f.reproduce = net::ReportFacts::command_for(fs::path(kit.base).filename() / "@FOLDER@");
    }
    if (c.design) f.files.emplace_back("design.json");
    f.files.emplace_back("report.md");
    f.files.emplace_back("report.json");
    json = f.to_json().value_or(std::string());
    md = f.markdown();
  };
  render(false, s.json, s.md);
  // Without a recording these two texts may be left over from an earlier context; the handler
  // reads them only after copying a recording, so they stay unused.
  if (c.recording) render(true, s.json_with_replay, s.md_with_replay);
  s.recording = c.recording ? c.recording->native() : std::string();
  s.design = c.design;
  // Stored last: a handler that loads this index finds a finished slot.
  kit.active.store(next);
}

// ---- The signal path: system calls only, on buffers made in advance ----

void sig_write(int fd, const char* text, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, text, n);
    // A write cut short by a signal is tried again, and a partial one goes on where it stopped: 60
    // of 100 bytes written leaves 40. Any other failure gives up silently, since a handler has
    // nobody to tell.
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    text += w;
    n -= static_cast<std::size_t>(w);
  }
}
void sig_write(int fd, const char* text) { sig_write(fd, text, std::strlen(text)); }

// Appends text to a fixed buffer, cutting what does not fit.
struct SigText {
  // One byte is kept for the terminator, so at most 4607 characters fit. The data is terminated
  // from the first `add` on; setting `size` to 0 starts the text over.
  char data[4608];
  std::size_t size = 0;
  void add(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n && size + 1 < sizeof data; ++i) data[size++] = s[i];
    data[size] = '\0';
  }
  void add(const char* s) { add(s, std::strlen(s)); }
  void number(unsigned long v, int width) {
    // Digits come out lowest first and are added in reverse after the zeros: 7 at width 2 gives
    // "07". The do loop lets 0 give one digit, and a 64-bit value has at most 20, which fits.
    char digits[24];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0);
    for (int i = n; i < width; ++i) add("0", 1);
    while (n > 0) add(&digits[--n], 1);
  }
};

// The civil date of a count of days since 1970-01-01.
void civil_from_days(long z, long& y, unsigned& m, unsigned& d) {
  // Moves day 0 to 1 March of year 0, so that a leap day falls at the end of the counted year.
  z += 719468;
  // Eras of 400 years have 146097 days each. Division truncates toward zero, so negative counts
  // are shifted first to round down.
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Day 0 (1970-01-01) is 719468 here: era 4, day 135080 of it, so year 369 of the era and y =
  // 1969. The day of that year is 306, which gives month index 10 and day 1.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // Months count from March as 0, so index 10 becomes January.
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the next civil year, which turns the 1969 of the example into
  // 1970.
  y += m <= 2;
}

// "2025-03-07T14:05:09Z" with `sep` between hours, minutes and seconds.
void sig_stamp(SigText& out, long seconds, char sep) {
  long y;
  // The date is worked out by hand because gmtime and strftime are not allowed in a signal
  // handler. For example, 3661 seconds with ':' gives 1970-01-01T01:01:01Z.
  unsigned m, d;
  civil_from_days(seconds / 86400, y, m, d);
  const long rest = seconds % 86400;
  out.number(static_cast<unsigned long>(y), 4);
  out.add("-");
  out.number(m, 2);
  out.add("-");
  out.number(d, 2);
  out.add("T");
  out.number(static_cast<unsigned long>(rest / 3600), 2);
  // A single character has no terminator, so its length is passed.
  out.add(&sep, 1);
  out.number(static_cast<unsigned long>(rest / 60 % 60), 2);
  out.add(&sep, 1);
  out.number(static_cast<unsigned long>(rest % 60), 2);
  out.add("Z");
}

const char* sig_name(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "a fatal signal";
  }
}

// Writes a prepared text with its three blanks filled in.
void sig_fill(int fd, const std::string& tmpl, const SigText& stamp, const SigText& folder, const SigText& message) {
  struct Blank {
    const char* token;
    std::size_t length;
    const SigText* with;
  };
  const Blank blanks[] = {{"@STAMP@", 7, &stamp}, {"@FOLDER@", 8, &folder}, {"@MESSAGE@", 9, &message}};
  const char* p = tmpl.data();
  const std::size_t n = tmpl.size();
  std::size_t from = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] != '@') continue;
    for (const Blank& b : blanks) {
      // The length check keeps the comparison inside the text. An '@' that starts no blank is left
      // as ordinary text.
      if (i + b.length <= n && std::memcmp(p + i, b.token, b.length) == 0) {
        sig_write(fd, p + from, i - from);
        sig_write(fd, b.with->data, b.with->size);
        // For "at @STAMP@ x" the blank starts at 3, so `from` becomes 10 and `i` 9, which the loop
        // raises to 10. Filled-in text is not searched for blanks again.
        from = i + b.length;
        i = from - 1;
        break;
      }
    }
  }
  sig_write(fd, p + from, n - from);
}

int sig_create(const SigText& folder_path, const char* name) {
  SigText path;
  path.add(folder_path.data, folder_path.size);
  path.add("/");
  path.add(name);
  // O_EXCL refuses a file that exists; callers skip the file when the result is negative.
  return ::open(path.data, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

void write_signal_folder(int sig) {
  SignalKit& kit = signal_kit();
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // The folder: "<stamp>-crash", a second later when taken (the name keeps
  // its length and its ending).
  SigText folder, name;
  bool made = false;
  for (long k = 0; k < 10 && !made; ++k) {
    name.size = 0;
    sig_stamp(name, now.tv_sec + k, '-');
    name.add("-crash");
    folder.size = 0;
    folder.add(kit.base.data(), kit.base.size());
    folder.add("/");
    folder.add(name.data, name.size);
    made = ::mkdir(folder.data, 0755) == 0;
    // Only a taken name is worth another try; any other error would meet the next name as well.
    if (!made && errno != EEXIST) return;
  }
  if (!made) return;

  SigText message, stamp;
  message.add("fatal signal ");
  message.number(static_cast<unsigned long>(sig), 1);
  message.add(" (");
  message.add(sig_name(sig));
  message.add(")");
  // Uses the real time even when the folder's name had to move on by some seconds.
  sig_stamp(stamp, now.tv_sec, ':');
  // Linux thread names take at most 16 bytes with their terminator; the extra byte stays zero.
  char thread[17] = {};
  ::prctl(PR_GET_NAME, thread, 0, 0, 0);

  if (const int fd = sig_create(folder, "crash.txt"); fd >= 0) {
    sig_write(fd, "message: ");
    sig_write(fd, message.data, message.size);
    sig_write(fd, "\nlocation: unknown:0:0\nthread: ");
    sig_write(fd, ::getpid() == static_cast<pid_t>(::syscall(SYS_gettid)) ? "main" : thread);
    sig_write(fd, "\n\nbacktrace:\n");
    // The symbols are written straight to the descriptor, since backtrace_symbols would allocate
    // from a heap that may be damaged.
    const int frames = ::backtrace(crash_frames, 128);
    ::backtrace_symbols_fd(crash_frames, frames, fd);
    sig_write(fd, "\n");
    ::close(fd);
  }
  // A negative slot means no texts are ready; the folder then holds crash.txt alone.
  const int slot = kit.active.load();
  bool copied = false;
  if (slot >= 0) {
    const SignalTexts& s = kit.slots[slot];
    if (!s.recording.empty()) {
      const int in = ::open(s.recording.c_str(), O_RDONLY | O_CLOEXEC);
      // Created only once the source is open, so an unreadable recording leaves no empty
      // replay.tvr.
      const int out = in >= 0 ? sig_create(folder, "replay.tvr") : -1;
      if (in >= 0 && out >= 0) {
        copied = true;
        for (;;) {
          const ssize_t r = ::read(in, crash_copy_buffer, sizeof crash_copy_buffer);
          if (r < 0 && errno == EINTR) continue;
          if (r <= 0) {
            // Only reaching the end of the source counts as copied. After a read error the reports
            // come from the texts that do not mention the replay.
            copied = r == 0;
            break;
          }
          sig_write(out, crash_copy_buffer, static_cast<std::size_t>(r));
        }
      }
      if (in >= 0) ::close(in);
      if (out >= 0) ::close(out);
    }
    if (s.design)
      if (const int fd = sig_create(folder, "design.json"); fd >= 0) {
        sig_write(fd, s.design->data(), s.design->size());
        ::close(fd);
      }
    if (const int fd = sig_create(folder, "report.md"); fd >= 0) {
      // The blank for the folder takes its name and not its full path, because the prepared
      // command already holds the part before it.
      sig_fill(fd, copied ? s.md_with_replay : s.md, stamp, name, message);
      ::close(fd);
    }
    if (const int fd = sig_create(folder, "report.json"); fd >= 0) {
      sig_fill(fd, copied ? s.json_with_replay : s.json, stamp, name, message);
      ::close(fd);
    }
  }
  sig_write(2, "Tavrosel: a crash report was written to ");
  sig_write(2, folder.data, folder.size);
  sig_write(2, "\n");
}

struct sigaction crash_previous_actions[std::size(crash_signals)];

void on_crash_signal(int sig, siginfo_t* info, void* context) {
  // The first caller gets false and writes. The abort after a terminate, or a second fault while
  // the folder is being written, goes straight on to the earlier handler.
  if (!crash_fatal_written.exchange(true)) write_signal_folder(sig);
  // The handler in place before runs next (a sanitizer's report); without
  // one the default action follows and the process ends by this signal.
  for (std::size_t i = 0; i < std::size(crash_signals); ++i) {
    if (crash_signals[i] != sig) continue;
    const struct sigaction& before = crash_previous_actions[i];
    // The flag is checked first because the two kinds of handler pointer share storage. The old
    // action is put back before the call, so a repeat of the signal reaches that handler directly.
    if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
      ::sigaction(sig, &before, nullptr);
      before.sa_sigaction(sig, info, context);
      return;
    }
    if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN &&
        before.sa_handler) {
      ::sigaction(sig, &before, nullptr);
      before.sa_handler(sig);
      return;
    }
  }
  // SA_NODEFER left this signal unblocked, so the raise takes effect at once.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
}

void report_fatal(std::string_view message, std::string_view place) {
  // Set before writing, so a signal raised during the writing does not start a second folder.
  if (crash_fatal_written.exchange(true)) return;
  auto r = write_crash(crash_base_folder, message, place, backtrace_text());
  if (r) std::fprintf(stderr, "Tavrosel: a crash report was written to %s\n", r->c_str());
}

void on_terminate() {
  std::string message = "(no message)";
  // Null when terminate was called without an exception, such as for a joinable thread being
  // destroyed; the message then stays "(no message)", as it does for a type not derived from
  // std::exception.
  if (const std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      message = x.what();
    } catch (...) {
    }
  }
  report_fatal(message, place_of(std::current_exception()));
  // If the earlier handler returns, the abort below still ends the process; its SIGABRT finds the
  // flag set.
  if (crash_previous_terminate) crash_previous_terminate();
  std::abort();
}

}  // namespace

void set_context(CrashContext context) {
  SignalKit& kit = signal_kit();
  // Before `install` there is no handler to feed, and `install` prepares the first texts itself.
  // The kit has no lock, so calls must come one at a time.
  if (kit.installed) {
    // The signal path's texts follow the situation, and its tick about
    // once a second.
    const std::string key =
        fmt::format("{}\n{}\n{}\n{}\n{}", context.mode, context.map, context.recording ? context.recording->native() : "",
                    static_cast<const void*>(context.design.get()), context.seed);
    // Prepared at tick 600, the texts are renewed at 660, or at once when the tick falls below
    // 600, as in a new match. Comparing the design by address works because the slot in use holds
    // a share of it, so that address cannot pass to another design.
    if (key != kit.prepared_key || context.tick >= kit.prepared_tick + 60 || context.tick < kit.prepared_tick) {
      kit.prepared_key = key;
      kit.prepared_tick = context.tick;
      prepare_signal_texts(context);
    }
  }
  // Taken only for the move; the slower rendering above runs without it.
  std::lock_guard lock(crash_context_mutex);
  const bug_report::HeldFlag held(crash_context_held);
  crash_context_value = std::move(context);
}

std::optional<CrashContext> try_context() {
  // The result is empty both when the context is busy and when none was set; the callers here go
  // on with a default context.
  if (crash_context_held) return std::nullopt;
  std::unique_lock lock(crash_context_mutex, std::try_to_lock);
  if (!lock.owns_lock()) return std::nullopt;
  return crash_context_value;
}

std::vector<fs::path> written() {
  std::lock_guard lock(crash_written_mutex);
  return crash_written_list;
}

std::string place_of(std::exception_ptr stop) {
  if (stop) {
    try {
      std::rethrow_exception(stop);
    } catch (const sim::Panic& p) {
      if (p.where.line() > 0) {
        std::string_view file = p.where.file_name();
        // Cuts the path before its last "/src/": /x/src/client/a.cpp becomes src/client/a.cpp, the
        // same on every build machine.
        if (const std::size_t src = file.rfind("/src/"); src != std::string_view::npos) file.remove_prefix(src + 1);
        return fmt::format("{}:{}:{}", file, p.where.line(), p.where.column());
      }
    } catch (...) {
    }
  }
  return "unknown:0:0";
}

std::string backtrace_text() {
  void* frames[64];
  const int n = ::backtrace(frames, 64);
  if (n <= 0) return "unsupported backtrace";
  char** names = ::backtrace_symbols(frames, n);
  if (!names) return "unsupported backtrace";
  std::string out;
  for (int i = 0; i < n; ++i) out += fmt::format("{:>4}: {}\n", i, names[i]);
  // The names come as one block, so a single free releases them all.
  std::free(names);
  return out;
}

void install(const fs::path& base) {
  SignalKit& kit = signal_kit();
  crash_base_folder = base.native();
  // Installed once a process; a later window only moves the folder (the
  // signal path reads it only while no window changes it).
  if (kit.installed) {
    kit.base = base.native();
    return;
  }
  kit.base = base.native();
  std::error_code ec;
  fs::create_directories(base, ec);
  // Loads what the backtrace needs now, not in a signal handler.
  void* warm[4];
  (void)::backtrace(warm, 4);
  // Done before the handlers are set, so a signal right afterwards finds a slot ready.
  prepare_signal_texts(try_context().value_or(CrashContext{}));
  kit.installed = true;

  // The hook runs inside the catch of the stopped thread: the exception
  // caught there tells the place of a panic.
  net::set_panic_hook([base](std::string_view, std::string_view message) {
    // This leaves `crash_fatal_written` alone: a panic the program survives does not keep a later
    // fatal stop from writing its folder.
    auto r = write_crash(base, message, place_of(std::current_exception()), backtrace_text());
    if (r) std::fprintf(stderr, "Tavrosel: a crash report was written to %s\n", r->c_str());
  });
  crash_previous_terminate = std::set_terminate(on_terminate);

  // After a stack overflow the normal stack has no room for a handler; this one serves the thread
  // that calls `install`.
  stack_t stack{};
  stack.ss_sp = crash_alt_stack;
  stack.ss_size = sizeof crash_alt_stack;
  ::sigaltstack(&stack, nullptr);
  for (std::size_t i = 0; i < std::size(crash_signals); ++i) {
    struct sigaction sa {};
    sa.sa_sigaction = on_crash_signal;
    // SA_RESETHAND restores the default action on entry, so the same fault inside the handler ends
    // the process instead of looping. SA_ONSTACK selects the alternate stack.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
    ::sigemptyset(&sa.sa_mask);
    ::sigaction(crash_signals[i], &sa, &crash_previous_actions[i]);
  }
}

sim::Result<fs::path> write_crash(const fs::path& base, std::string_view message, std::string_view location,
                                  std::string_view backtrace) {
  // "<stamp>-crash", or "<stamp>-2-crash" and on when taken: the name
  // always ends in "-crash", so that the next start notices it and the
  // guard renames it.
  std::error_code ec;
  fs::create_directories(base, ec);
  if (ec) return std::unexpected(ec.message());
  const std::string stamp = net::replay::utc_now().file;
  fs::path folder;
  for (int n = 1; n <= 999 && folder.empty(); ++n) {
    const fs::path candidate = base / (n == 1 ? stamp + "-crash" : fmt::format("{}-{}-crash", stamp, n));
    // A taken name returns false without an error, and the next number is tried: the third crash
    // of one second gets "<stamp>-3-crash".
    if (fs::create_directory(candidate, ec)) folder = candidate;
    else if (ec) return std::unexpected(ec.message());
  }
  if (folder.empty()) return std::unexpected("no free folder name");
  // The stopped thread may hold the context's lock itself, so the report goes on without a context
  // instead of waiting.
  CrashContext c = try_context().value_or(CrashContext{});
  if (c.mode.empty()) c.mode = "unknown mode";
  net::ReportFacts facts = crash_facts(c, message);
  std::vector<std::string> files;
  (void)bug_report::write(folder, "crash.txt",
                          fmt::format("message: {}\nlocation: {}\nthread: {}\n\nbacktrace:\n{}\n", message, location,
                                      thread_label(), backtrace),
                          files);
  // From here on failures are passed over so that one bad file does not cost the others; a file
  // that failed is missing from the list.
  bool copied = false;
  if (c.recording) {
    std::error_code ec;
    // Copied as bytes without being parsed, so a recording that breaks off in mid-record is kept
    // as it is.
    fs::copy_file(*c.recording, folder / "replay.tvr", fs::copy_options::overwrite_existing, ec);
    if (!ec) {
      copied = true;
      files.emplace_back("replay.tvr");
      facts.notes.emplace_back(replay_note);
    }
  }
  if (c.design) (void)bug_report::write(folder, "design.json", *c.design, files);
  (void)bug_report::write(folder, "journal.txt", journal::text(), files);
  (void)bug_report::write(folder, "log.txt", bug_report::log_text(), files);
  files.emplace_back("report.md");
  files.emplace_back("report.json");
  facts.files = files;
  if (copied) {
    std::error_code ec;
    fs::path relative = fs::relative(folder, base.parent_path(), ec);
    if (ec || relative.empty() || relative.native().starts_with("..")) relative = folder;
    facts.reproduce = net::ReportFacts::command_for(relative);
  }
  std::vector<std::string> ignored;
  (void)bug_report::write(folder, "report.md", facts.markdown(), ignored);
  (void)bug_report::write(folder, "report.json", facts.to_json().value_or(std::string()), ignored);
  // When the list is busy the folder is just not entered, and it then keeps its "-crash" name at
  // the end.
  if (!crash_written_held) {
    std::unique_lock lock(crash_written_mutex, std::try_to_lock);
    if (lock.owns_lock()) crash_written_list.push_back(folder);
  }
  return folder;
}

CrashGuard::~CrashGuard() {
  // An exception passing through means the game is not ending in order, so the folders keep the
  // name that the next start looks for.
  if (std::uncaught_exceptions() > 0) return;
  std::vector<fs::path> folders;
  {
    std::lock_guard lock(crash_written_mutex);
    const bug_report::HeldFlag held(crash_written_held);
    folders = crash_written_list;
  }
  for (const fs::path& f : folders) {
    const std::string name = f.filename().native();
    if (!name.ends_with("-crash")) continue;
    // Drops the 6 characters of "-crash": "<stamp>-2-crash" becomes "<stamp>-2-panic", which
    // `crash_notice` passes over.
    const fs::path to = f.parent_path() / (name.substr(0, name.size() - 6) + "-panic");
    std::error_code ec;
    fs::rename(f, to, ec);
    if (ec) continue;
    // The reproduce command named the folder by its old name: it names the
    // new one, in report.json and report.md alike.
    auto opened = net::ReportFolder::open(to);
    // Without a recording there is no command, and so nothing that names the old folder.
    if (!opened || opened->facts.reproduce.empty()) continue;
    net::ReportFacts facts = opened->facts;
    // The folder sits directly in the reports folder, so two steps up is the place the command is
    // relative to.
    fs::path relative = fs::relative(to, to.parent_path().parent_path(), ec);
    if (ec || relative.empty() || relative.native().starts_with("..")) relative = to;
    facts.reproduce = net::ReportFacts::command_for(relative);
    (void)opened->rewrite(std::move(facts));
  }
}

std::vector<fs::path> crash_notice(const fs::path& base) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::directory_iterator it(base, ec);
  if (ec) return out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code kind;
    if (!it->is_directory(kind) || kind) continue;
    const std::string name = it->path().filename().string();
    if (name.size() < 6 || !name.ends_with("-crash")) continue;
    // The marker left by an earlier call keeps a folder from being announced twice.
    if (fs::exists(it->path() / ".noticed", kind)) continue;
    out.push_back(it->path());
  }
  // Names start with the year and have fixed-width fields, so sorting them as text puts the oldest
  // stamp first.
  std::sort(out.begin(), out.end());
  for (const fs::path& f : out) {
    // The empty file is the whole marker. If it cannot be made, the folder is still returned and
    // will be found again next time.
    std::FILE* mark = std::fopen((f / ".noticed").c_str(), "wb");
    if (mark) std::fclose(mark);
  }
  return out;
}

}  // namespace client::crash
