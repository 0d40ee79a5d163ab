#include "client/windows/layout_builder.hpp"


#include "client/editor/editor_state.hpp"
#include "sim/automation/build.hpp"
#include "sim/crew/layout.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client::windows {

namespace {

bool built(const sim::Vehicle& v) { return v.crew_layout_cache->ready() && v.automation_cache->ready(); }

}  // namespace

LayoutBuilder::LayoutBuilder()
    : worker_("designer layouts", [](net::Receiver<Job>& jobs, net::Sender<std::pair<std::uint64_t, std::uint64_t>>& built) {
        while (std::optional<Job> job = jobs.recv()) {
          // Only the newest vehicle is worth building; the older ones' editors moved on.
          for (;;) {
            auto newer = jobs.try_recv();
            if (auto* j = std::get_if<Job>(&newer)) job = std::move(*j);
            else break;
          }
          (void)sim::crew::layout(*job->vehicle);
          (void)sim::automation::layout(*job->vehicle);
          if (!built.send(job->of)) return;
        }
      }) {}

void LayoutBuilder::receive(std::optional<std::chrono::steady_clock::time_point> deadline) {
  while (asked_) {
    auto* built = worker_.answers();
    if (!built) return;
    auto got = built->recv_until(deadline);
    if (auto* of = std::get_if<std::pair<std::uint64_t, std::uint64_t>>(&got)) {
      if (*of == *asked_) asked_.reset();
      continue;
    }
    if (std::get<net::RecvError>(got) == net::RecvError::Disconnected) {
      worker_.stop();  // the thread ended by a failure; asked again, it starts anew
      asked_.reset();
    }
    return;
  }
}

bool LayoutBuilder::ensure(const EditorState& editor) {
  const sim::Vehicle& v = editor.compiled.vehicle;
  receive(std::nullopt);
  if (built(v)) return true;
  // Never during a drag, nor of a vehicle whose design has moved on.
  if (editor.drag_start || editor.dragging() || editor.compile_pending()) return false;
  if (synchronous) {
    (void)sim::crew::layout(v);
    (void)sim::automation::layout(v);
    return true;
  }
  const std::pair<std::uint64_t, std::uint64_t> of{editor.id.value(), editor.revision};
  if (asked_ == of) return false;
  // The copy shares the vehicle's caches: what the thread builds, the editor's vehicle has.
  if (!worker_.send(Job{of, std::make_shared<const sim::Vehicle>(v)})) {
    (void)sim::crew::layout(v);
    (void)sim::automation::layout(v);
    return true;
  }
  asked_ = of;
  receive(std::chrono::steady_clock::now() + first_wait);
  return built(v);
}

}  // namespace client::windows
