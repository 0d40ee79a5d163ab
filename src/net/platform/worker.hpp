#pragma once
// A worker thread that takes jobs from one channel and answers on another,
// started by its first job. The owner sends jobs and reads the answers; the
// thread's body (`serve`) runs until the jobs' channel closes or its
// answers have nobody to go to. A worker whose thread has gone (a failure
// inside it) refuses the job that finds it gone and starts anew on the next.
// Stopping closes the jobs' channel and joins the thread, so a body that is
// part-way through a job finishes that job first.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "net/platform/channel.hpp"
#include "net/platform/thread.hpp"

namespace net {

template <class Job, class Answer>
class Worker {
 public:
  using Serve = std::function<void(Receiver<Job>& jobs, Sender<Answer>& answers)>;

  Worker(std::string name, Serve serve) : name_(std::move(name)), serve_(std::move(serve)) {}
  ~Worker() { stop(); }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Hands the job to the thread, starting it if need be; false when it
  // cannot start or has gone.
  bool send(Job job) {
    if (!jobs_ && !start()) return false;
    if (jobs_->send(std::move(job))) return true;
    stop();
    return false;
  }
  // The answers' end while the thread runs, else null.
  Receiver<Answer>* answers() { return answers_ ? &*answers_ : nullptr; }
  void stop() {
    jobs_.reset();  // the thread's wait ends
    thread_ = {};   // joined
    answers_.reset();
  }

 private:
  bool start() {
    auto [job_tx, job_rx] = channel<Job>();
    auto [answer_tx, answer_rx] = channel<Answer>();
    try {
      // The thread's body is copied into a std::function: its ends go in a box.
      auto ends = std::make_shared<std::pair<Receiver<Job>, Sender<Answer>>>(std::move(job_rx), std::move(answer_tx));
      thread_ = spawn(name_, [ends, serve = serve_] { serve(ends->first, ends->second); });
    } catch (const std::exception&) {
      return false;
    }
    jobs_ = std::move(job_tx);
    answers_ = std::move(answer_rx);
    return true;
  }

  std::string name_;
  Serve serve_;
  std::optional<Sender<Job>> jobs_;
  std::optional<Receiver<Answer>> answers_;
  NamedThread thread_;
};

}  // namespace net
