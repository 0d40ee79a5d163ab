#pragma once
// The crew and automation layouts of the edited design, built away from the
// frame. Walking grids and the loaders' ways take a tenth of a second and
// more on a large design, once per revision; a frame that drew them would
// stall after every change. A "designer layouts" thread builds them into
// the compiled vehicle's own once-built caches, from a copy of the vehicle
// that shares those caches, and the designer reads them with `ready()`
// (null until built, as during a drag, when nothing is built at all).
//
// In synchronous mode (picture runs and tests) they are built at once on
// the calling thread. Only the interface thread touches the object.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "net/platform/worker.hpp"

namespace sim {
struct Vehicle;
}
namespace client {
class EditorState;
}

namespace client::windows {

class LayoutBuilder {
 public:
  LayoutBuilder();
  LayoutBuilder(const LayoutBuilder&) = delete;
  LayoutBuilder& operator=(const LayoutBuilder&) = delete;

  bool synchronous = false;
  // How long the frame that asks for a revision's layouts waits for them: a
  // small design's are built well within it and never miss a frame.
  std::chrono::milliseconds first_wait{10};

  // Sees that the layouts of the editor's compiled vehicle are built or
  // being built (never during a drag); whether both are ready now.
  bool ensure(const EditorState& editor);
  // Whether layouts asked for are still being built.
  bool busy() const { return asked_.has_value(); }

 private:
  // A compiled vehicle: the editor's id and revision, and the copy to build from.
  struct Job {
    std::pair<std::uint64_t, std::uint64_t> of;
    std::shared_ptr<const sim::Vehicle> vehicle;
  };
  // Takes the thread's answers, waiting until the deadline for the one asked for.
  void receive(std::optional<std::chrono::steady_clock::time_point> deadline);

  net::Worker<Job, std::pair<std::uint64_t, std::uint64_t>> worker_;  // answers what it built
  std::optional<std::pair<std::uint64_t, std::uint64_t>> asked_;  // being built
};

}  // namespace client::windows
