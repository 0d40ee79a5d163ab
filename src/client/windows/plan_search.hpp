#pragma once
// The clear path plan of "Clear the path…", worked out away from the frame:
// a whole turn of a turret ring sitting on a solid hull cuts hundreds of
// swept shapes and compiles the cut copy, seconds of work that once held
// the window still for a frame. A "plan search" thread works out the plan
// of one editor revision, mount and range at a time, from a copy of the
// design, as a fresh editor of it would (EditorState::clear_path_plan); the
// finished plan becomes the editor's own for that revision, mount and range
// (EditorState::take_clear_plan), so that applying it and drawing it read
// the plan the editor keeps, as before.
//
// A newer question replaces an older one still waiting; an answer for a
// revision, mount or range no longer asked is dropped. In synchronous mode
// (picture runs and tests) the plan is worked out at once on the calling
// thread. Only the interface thread touches the object.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "client/editor/motion.hpp"
#include "net/platform/worker.hpp"

namespace sim {
struct Blueprint;
}
namespace client {
class EditorState;
struct ClearPlan;
}

namespace client::windows {

namespace plan_search {

// Which plan: the editor and its revision, the mount and the range.
struct Asked {
  std::uint64_t editor = 0;
  std::uint64_t revision = 0;
  std::size_t mount = 0;
  MotionRange range;

  bool operator==(const Asked&) const = default;
};
struct Job {
  std::shared_ptr<const sim::Blueprint> design;
  Asked asked;
};
struct Answer {
  std::shared_ptr<const ClearPlan> plan;
  Asked asked;
};

}  // namespace plan_search

class PlanSearch {
 public:
  PlanSearch();
  ~PlanSearch();
  PlanSearch(const PlanSearch&) = delete;
  PlanSearch& operator=(const PlanSearch&) = delete;

  bool synchronous = false;
  // How long a frame that asks for a new plan waits for it: most plans end
  // well within it, and their windows then never show a frame without it.
  std::chrono::milliseconds first_wait{15};

  // The plan of the mount's range (EditorState::motion_range) for the
  // editor's revision: the editor's own when it has it; else asked of the
  // thread (once) and taken when it comes; none while it is being worked
  // out, and none for a mount without a range.
  std::shared_ptr<const ClearPlan> plan(EditorState& editor, std::size_t mount);
  // Whether the plan of the mount's range for the editor's revision is
  // being worked out.
  bool working(const EditorState& editor, std::size_t mount) const;
  // Takes a finished plan of the editor's revision; forgets a question the
  // editor has moved on from.
  void poll(EditorState& editor);
  // Whether a plan is still to come: the frames go on while one is, so
  // that it is shown without waiting for input.
  bool busy() const { return asked_.has_value(); }

 private:
  // Takes the thread's answers, waiting until the deadline for the one
  // asked (none: not at all).
  void receive(EditorState& editor, std::optional<std::chrono::steady_clock::time_point> deadline);

  net::Worker<plan_search::Job, plan_search::Answer> worker_;
  std::optional<plan_search::Asked> asked_;  // the plan the thread works on
};

}  // namespace client::windows
