#pragma once
// The designer's compile away from the frame (editor/compile_link.hpp): a
// "designer compile" thread builds the `Compiled` of one editor revision
// at a time from a copy of the design, then works out the match server's
// check of that design (windows::check_design_file), which the Problems
// window and the top bar's count read. A newer compile replaces an older
// one still waiting, and the check of a compile that a newer one replaces
// is never worked out. Only the interface thread touches the object.

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

#include "client/editor/compile_link.hpp"
#include "client/editor/compiled.hpp"
#include "net/platform/worker.hpp"

namespace client::windows {

namespace compile_work {

struct Job {
  std::shared_ptr<const sim::Blueprint> design;
  CompileAsked asked;
};
struct Built {
  std::shared_ptr<Compiled> compiled;
  CompileAsked asked;
};
struct Checked {
  DesignCheck verdict;
  CompileAsked asked;
};
using Answer = std::variant<Built, Checked>;

}  // namespace compile_work

class CompileWorker final : public CompileService {
 public:
  CompileWorker();
  ~CompileWorker() override;
  CompileWorker(const CompileWorker&) = delete;
  CompileWorker& operator=(const CompileWorker&) = delete;

  bool ask(std::shared_ptr<const sim::Blueprint> design, CompileAsked asked) override;
  std::shared_ptr<Compiled> take(CompileAsked asked, std::optional<std::chrono::steady_clock::time_point> deadline,
                                 bool forever) override;
  bool pending(CompileAsked asked) const override { return asked_ == asked && !built_; }
  std::optional<DesignCheck> check(CompileAsked asked) override;
  bool checking(CompileAsked asked) override;

 private:
  // Takes the thread's answers, waiting until the deadline (or for as long
  // as it takes) while the compile asked is still to come.
  void receive(std::optional<std::chrono::steady_clock::time_point> deadline, bool forever);

  net::Worker<compile_work::Job, compile_work::Answer> worker_;
  std::optional<CompileAsked> asked_;     // the compile being done or done, not yet taken
  std::optional<compile_work::Built> built_;
  std::optional<CompileAsked> checking_;  // the check still to come
  std::optional<compile_work::Checked> checked_;
};

}  // namespace client::windows
