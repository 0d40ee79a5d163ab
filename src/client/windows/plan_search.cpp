#include "client/windows/plan_search.hpp"

#include <utility>
#include <variant>

#include "client/editor/clear_plan.hpp"
#include "client/editor/editor_state.hpp"

namespace client::windows {

namespace ps = plan_search;

namespace {

// The thread: the newest question first; older ones waiting behind it are
// dropped unanswered.
void serve(net::Receiver<ps::Job>& jobs, net::Sender<ps::Answer>& answers) {
  while (std::optional<ps::Job> job = jobs.recv()) {
    for (;;) {
      auto newer = jobs.try_recv();
      if (auto* next = std::get_if<ps::Job>(&newer)) job = std::move(*next);
      else break;
    }
    // An editor of its own: the plan depends on the design and its compiled
    // vehicle only, and a fresh editor compiles the same vehicle.
    EditorState fresh(*job->design);
    fresh.motion_drag = MotionDrag{job->asked.mount, job->asked.range};
    std::shared_ptr<const ClearPlan> plan = fresh.clear_path_plan(job->asked.mount);
    if (!answers.send(ps::Answer{std::move(plan), job->asked})) return;
  }
}

std::optional<ps::Asked> asked_of(const EditorState& editor, std::size_t mount) {
  const std::optional<MotionRange> range = editor.motion_range(mount);
  if (!range || mount >= editor.design.mounts.size()) return std::nullopt;
  return ps::Asked{editor.id.value(), editor.revision, mount, *range};
}

}  // namespace

PlanSearch::PlanSearch() : worker_("clear path plan", serve) {}

PlanSearch::~PlanSearch() { worker_.stop(); }

void PlanSearch::receive(EditorState& editor, std::optional<std::chrono::steady_clock::time_point> deadline) {
  while (net::Receiver<ps::Answer>* answers = worker_.answers()) {
    std::variant<ps::Answer, net::RecvError> got = answers->recv_until(asked_ ? deadline : std::nullopt);
    if (auto* answer = std::get_if<ps::Answer>(&got)) {
      if (!asked_ || answer->asked != *asked_) continue;  // a plan no longer wanted
      asked_.reset();
      if (answer->asked.editor == editor.id.value() && answer->plan)
        editor.take_clear_plan(std::move(answer->plan), answer->asked.revision, answer->asked.mount,
                               answer->asked.range);
      continue;
    }
    // Every sender gone: the thread ended by a failure, taking its work with
    // it; asked again, it starts anew.
    if (std::get<net::RecvError>(got) == net::RecvError::Disconnected) {
      worker_.stop();
      asked_.reset();
    }
    return;
  }
}

std::shared_ptr<const ClearPlan> PlanSearch::plan(EditorState& editor, std::size_t mount) {
  const std::optional<ps::Asked> now = asked_of(editor, mount);
  if (!now) return nullptr;
  if (auto known = editor.known_clear_plan(mount)) return known;
  if (synchronous) return editor.clear_path_plan(mount);
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (asked_ != now) {
    if (!worker_.send(ps::Job{std::make_shared<const sim::Blueprint>(editor.design), *now})) {
      asked_.reset();
      return editor.clear_path_plan(mount);  // no thread: worked out here, as before
    }
    asked_ = now;
    deadline = std::chrono::steady_clock::now() + first_wait;
  }
  receive(editor, deadline);
  return editor.known_clear_plan(mount);
}

bool PlanSearch::working(const EditorState& editor, std::size_t mount) const {
  return asked_ && asked_ == asked_of(editor, mount);
}

void PlanSearch::poll(EditorState& editor) {
  receive(editor, std::nullopt);
  // The design or the range moved on and nobody asked again: the answer
  // that comes is dropped.
  if (asked_ && (asked_->editor != editor.id.value() || asked_->revision != editor.revision ||
                 asked_ != asked_of(editor, asked_->mount)))
    asked_.reset();
}

}  // namespace client::windows
