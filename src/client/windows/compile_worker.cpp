#include "client/windows/compile_worker.hpp"

#include <utility>

#include "client/windows/problems_window.hpp"
#include "sim/design/design.hpp"

namespace client::windows {

namespace cw = compile_work;

namespace {

// The thread: the newest job first; older ones waiting behind it are
// dropped unanswered, and so is the check of a compile that a newer job
// already replaces.
void serve_compiles(net::Receiver<cw::Job>& jobs, net::Sender<cw::Answer>& answers) {
  while (std::optional<cw::Job> job = jobs.recv()) {
    for (;;) {
      auto newer = jobs.try_recv();
      if (auto* next = std::get_if<cw::Job>(&newer)) job = std::move(*next);
      else break;
    }
    auto compiled = std::make_shared<Compiled>(Compiled::build(*job->design));
    // The editor takes the compile over at once: the check needs only
    // whether it found problems.
    const bool problems = !compiled->vehicle.issues.empty();
    if (!answers.send(cw::Built{std::move(compiled), job->asked})) return;
    if (jobs.queued() > 0) continue;
    if (!answers.send(cw::Checked{check_design_file(*job->design, problems), job->asked})) return;
  }
}

}  // namespace

CompileWorker::CompileWorker() : worker_("designer compile", serve_compiles) {}

CompileWorker::~CompileWorker() { worker_.stop(); }

bool CompileWorker::ask(std::shared_ptr<const sim::Blueprint> design, CompileAsked asked) {
  built_.reset();
  checking_.reset();
  checked_.reset();
  if (!worker_.send(cw::Job{std::move(design), asked})) {
    asked_.reset();
    return false;
  }
  asked_ = asked;
  return true;
}

void CompileWorker::receive(std::optional<std::chrono::steady_clock::time_point> deadline, bool forever) {
  while (net::Receiver<cw::Answer>* answers = worker_.answers()) {
    const bool waiting = asked_ && !built_;
    std::variant<cw::Answer, net::RecvError> got = net::RecvError::Empty;
    if (waiting && forever) {
      if (std::optional<cw::Answer> one = answers->recv()) got = std::move(*one);
      else got = net::RecvError::Disconnected;
    } else {
      got = answers->recv_until(waiting ? deadline : std::nullopt);
    }
    if (auto* answer = std::get_if<cw::Answer>(&got)) {
      if (auto* built = std::get_if<cw::Built>(answer)) {
        if (asked_ == built->asked) {
          checking_ = built->asked;
          built_ = std::move(*built);
        }
      } else if (auto& checked = std::get<cw::Checked>(*answer); checking_ == checked.asked) {
        checking_.reset();
        checked_ = std::move(checked);
      }
      continue;
    }
    // Every sender gone: the thread ended by a failure, taking its work
    // with it. What it was doing will not come (whoever waits for it
    // compiles on the spot); asked again, it starts anew.
    if (std::get<net::RecvError>(got) == net::RecvError::Disconnected) {
      worker_.stop();
      if (!built_) asked_.reset();
      checking_.reset();
    }
    return;
  }
}

std::shared_ptr<Compiled> CompileWorker::take(CompileAsked asked,
                                              std::optional<std::chrono::steady_clock::time_point> deadline,
                                              bool forever) {
  if (asked_ != asked) return nullptr;
  receive(deadline, forever);
  if (!built_ || built_->asked != asked) return nullptr;
  std::shared_ptr<Compiled> compiled = std::move(built_->compiled);
  built_.reset();
  asked_.reset();
  return compiled;
}

bool CompileWorker::checking(CompileAsked asked) {
  receive(std::nullopt, false);
  return checking_ == asked;
}

std::optional<DesignCheck> CompileWorker::check(CompileAsked asked) {
  receive(std::nullopt, false);
  if (!checked_ || checked_->asked != asked) return std::nullopt;
  return checked_->verdict;
}

}  // namespace client::windows
