#pragma once
// Where the editor's rebuild has its design compiled. Compiling a large
// design (the Behemoth's: ten milliseconds and more, and as much again for
// the match server's check of its file) once held the frame that loaded or
// changed it; the game hands its editor a service that compiles on a
// thread of its own (windows/compile_worker.hpp), and the editor shows the
// last result, marked as updating, until it adopts the new one
// (EditorState::take_compile). An editor without a service (a test's, or
// the fresh editors the searches make on their threads), or with one in
// synchronous mode (picture runs and the application tests), compiles on
// the spot as before.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sim {
struct Blueprint;
}

namespace client {

struct Compiled;

// The match server's check of a design, as the Problems window shows it:
// the size of the file a server would be sent, and its refusal, worked out
// for a design without problems that is not too big to send.
struct DesignCheck {
  std::size_t bytes = 0;
  std::optional<std::string> refusal;

  bool operator==(const DesignCheck&) const = default;
};

// Which compile: the editor and the revision it was asked at.
struct CompileAsked {
  std::uint64_t editor = 0;
  std::uint64_t revision = 0;

  bool operator==(const CompileAsked&) const = default;
};

class CompileService {
 public:
  virtual ~CompileService() = default;

  // On: every compile is done on the spot.
  bool synchronous = false;
  // How long the frame that asks for a compile waits for it: a small
  // design's is done well within it, and its frame never shows the last
  // result in its place.
  std::chrono::milliseconds first_wait{8};

  // Starts the compile of the design; what was asked before is no longer
  // wanted. False when it cannot start (the caller compiles on the spot).
  virtual bool ask(std::shared_ptr<const sim::Blueprint> design, CompileAsked asked) = 0;
  // The compile asked last, when that is `asked` and it is done, waiting
  // for it until the deadline (none: not at all; `forever`: as long as it
  // takes). Null when not done by then, or when nothing will come of
  // `asked` (another compile was asked since, or the thread has gone): the
  // caller then tells by `pending`.
  virtual std::shared_ptr<Compiled> take(CompileAsked asked,
                                         std::optional<std::chrono::steady_clock::time_point> deadline,
                                         bool forever) = 0;
  // Whether the compile of `asked` is still to come.
  virtual bool pending(CompileAsked asked) const = 0;
  // The server's check of the design compiled for `asked`, once worked
  // out; whether it is still to come (taking it if it has come).
  virtual std::optional<DesignCheck> check(CompileAsked asked) = 0;
  virtual bool checking(CompileAsked asked) = 0;
};

// How an editor reaches its compile service. A copy of an editor reaches
// none: it compiles on the spot and never takes another's answers.
struct CompileLink {
  CompileService* service = nullptr;

  CompileLink() = default;
  explicit CompileLink(CompileService* s) : service(s) {}
  CompileLink(const CompileLink&) {}
  CompileLink& operator=(const CompileLink&) {
    service = nullptr;
    return *this;
  }
  // Compiles go to the service's thread.
  bool off_frame() const { return service && !service->synchronous; }
};

}  // namespace client
