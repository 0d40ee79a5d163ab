#include "client/windows/layout_builder.hpp"

#include <exception>

#include "client/editor/editor_state.hpp"
#include "sim/automation/build.hpp"
#include "sim/crew/layout.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client::windows {

namespace {

bool built(const sim::Vehicle& v) { return v.crew_layout_cache->ready() && v.automation_cache->ready(); }

}  // namespace

LayoutBuilder::~LayoutBuilder() { stop_thread(); }

void LayoutBuilder::stop_thread() {
  jobs_.reset();  // the thread's wait ends once the build under way is done
  worker_ = {};
  built_.reset();
  asked_.reset();
}

bool LayoutBuilder::send(Job job) {
  using Of = std::pair<std::uint64_t, std::uint64_t>;
  if (!jobs_) {
    auto [job_tx, job_rx] = net::channel<Job>();
    auto [built_tx, built_rx] = net::channel<Of>();
    try {
      // The thread's body is copied into a std::function: its ends go in a box.
      auto ends = std::make_shared<std::pair<net::Receiver<Job>, net::Sender<Of>>>(std::move(job_rx), std::move(built_tx));
      worker_ = net::spawn("designer layouts", [ends] {
        while (std::optional<Job> job = ends->first.recv()) {
          // Only the newest vehicle is worth building; the older ones' editors moved on.
          for (;;) {
            auto newer = ends->first.try_recv();
            if (auto* j = std::get_if<Job>(&newer)) job = std::move(*j);
            else break;
          }
          (void)sim::crew::layout(*job->vehicle);
          (void)sim::automation::layout(*job->vehicle);
          if (!ends->second.send(job->of)) return;
        }
      });
    } catch (const std::exception&) {
      return false;
    }
    jobs_ = std::move(job_tx);
    built_ = std::move(built_rx);
  }
  if (jobs_->send(std::move(job))) return true;
  stop_thread();  // the thread is gone: started again on the next call
  return false;
}

void LayoutBuilder::receive(std::optional<std::chrono::steady_clock::time_point> deadline) {
  while (built_ && asked_) {
    const auto now = std::chrono::steady_clock::now();
    auto got = deadline && now < *deadline ? built_->recv_timeout(*deadline - now) : built_->try_recv();
    if (auto* of = std::get_if<std::pair<std::uint64_t, std::uint64_t>>(&got)) {
      if (*of == *asked_) asked_.reset();
      continue;
    }
    if (std::get<net::RecvError>(got) == net::RecvError::Disconnected) stop_thread();
    return;
  }
}

bool LayoutBuilder::ensure(const EditorState& editor) {
  const sim::Vehicle& v = editor.compiled.vehicle;
  receive(std::nullopt);
  if (built(v)) return true;
  if (editor.drag_start || editor.dragging()) return false;
  if (synchronous) {
    (void)sim::crew::layout(v);
    (void)sim::automation::layout(v);
    return true;
  }
  const std::pair<std::uint64_t, std::uint64_t> of{editor.id.value(), editor.revision};
  if (asked_ == of) return false;
  // The copy shares the vehicle's caches: what the thread builds, the editor's vehicle has.
  if (!send(Job{of, std::make_shared<const sim::Vehicle>(v)})) {
    (void)sim::crew::layout(v);
    (void)sim::automation::layout(v);
    return true;
  }
  asked_ = of;
  receive(std::chrono::steady_clock::now() + first_wait);
  return built(v);
}

}  // namespace client::windows
