#include "client/windows/fix_search.hpp"

#include <utility>

#include "client/editor/editor_state.hpp"

namespace client::windows {

namespace fix_search {

namespace {

void restamp(std::vector<RackFix>& fixes, OfferedFor offered) {
  for (RackFix& fix : fixes) fix.offered = offered;
}

// The thread: Fix all first (the player asked for it), then the newest
// offers job; older offers jobs waiting behind it are dropped unanswered.
void serve(net::Receiver<Job>& jobs, net::Sender<Answer>& answers, const std::atomic<std::uint64_t>& wanted) {
  std::optional<OffersJob> offers;
  std::optional<FixAllJob> fix_all;
  auto take = [&](Job job) {
    if (auto* o = std::get_if<OffersJob>(&job)) offers = std::move(*o);
    else fix_all = std::move(std::get<FixAllJob>(job));
  };
  while (std::optional<Job> first = jobs.recv()) {
    take(std::move(*first));
    for (;;) {
      auto newer = jobs.try_recv();
      if (auto* job = std::get_if<Job>(&newer)) take(std::move(*job));
      else break;
    }
    if (fix_all) {
      auto design = std::make_shared<sim::Blueprint>(*fix_all->design);
      const FixAllReport report = fix_all_design(*design, fix_all->problems);
      const OfferedFor offered = fix_all->offered;
      fix_all.reset();
      if (!answers.send(FixedAll{std::move(design), report, offered})) return;
      continue;  // a job that came meanwhile is taken first
    }
    if (!offers) continue;
    const OffersJob job = std::move(*offers);
    offers.reset();
    bool gone = false;
    auto stale = [&] { return gone || wanted.load(std::memory_order_relaxed) != job.generation; };
    auto progress = [&](const RackFixes& so_far) {
      if (!answers.send(Offers{std::make_shared<const RackFixes>(so_far), job.offered, false})) gone = true;
    };
    std::optional<RackFixes> all = offers_of(*job.design, job.offered, stale, progress);
    if (gone) return;
    if (all && !answers.send(Offers{std::make_shared<const RackFixes>(std::move(*all)), job.offered, true})) return;
  }
}

}  // namespace

std::optional<RackFixes> offers_of(const sim::Blueprint& design, OfferedFor offered, const std::function<bool()>& stop,
                                   const std::function<void(const RackFixes&)>& progress) {
  // An editor of its own: the offers depend on the design and its compiled
  // vehicle only, and a fresh editor compiles the same vehicle.
  const EditorState fresh(design);
  RackFixes out;
  auto one = [&](const sim::Issue& issue, std::vector<std::vector<RackFix>>& lists) {
    if (stop && stop()) return false;
    std::vector<RackFix> fixes = fresh.fixes_for(issue);
    restamp(fixes, offered);
    lists.push_back(std::move(fixes));
    if (progress) progress(out);
    return true;
  };
  for (const sim::Issue& problem : fresh.compiled.vehicle.issues)
    if (!one(problem, out.problems)) return std::nullopt;
  for (const sim::Issue& warning : fresh.compiled.vehicle.warnings)
    if (!one(warning, out.warnings)) return std::nullopt;
  return out;
}

}  // namespace fix_search

namespace fs = fix_search;

namespace {

OfferedFor offered_for(const EditorState& editor) { return {editor.id.value(), editor.revision}; }

}  // namespace

FixSearch::FixSearch()
    : wanted_(std::make_shared<std::atomic<std::uint64_t>>(0)),
      worker_("fix search", [wanted = wanted_](net::Receiver<fs::Job>& jobs, net::Sender<fs::Answer>& answers) {
        fs::serve(jobs, answers, *wanted);
      }) {}

FixSearch::~FixSearch() {
  // A running search stops at its next issue; a running Fix all finishes.
  wanted_->fetch_add(1, std::memory_order_relaxed);
  worker_.stop();
}

void FixSearch::forget() {
  asked_.reset();
  partial_.reset();
  finished_.reset();
  fixing_.reset();
  fixed_.reset();
}

bool FixSearch::send(fs::Job job) {
  if (worker_.send(std::move(job))) return true;
  forget();  // the thread is gone: started again on the next call
  return false;
}

void FixSearch::receive(std::optional<std::chrono::steady_clock::time_point> deadline) {
  while (net::Receiver<fs::Answer>* answers = worker_.answers()) {
    std::variant<fs::Answer, net::RecvError> got = answers->recv_until(asked_ ? deadline : std::nullopt);
    if (auto* answer = std::get_if<fs::Answer>(&got)) {
      if (auto* offers = std::get_if<fs::Offers>(answer)) {
        if (!asked_ || offers->offered != *asked_) continue;  // a revision no longer wanted
        if (offers->complete) {
          finished_ = std::move(*offers);
          asked_.reset();
          partial_.reset();
        } else {
          partial_ = std::move(*offers);
        }
      } else if (auto& fixed = std::get<fs::FixedAll>(*answer); fixing_ == fixed.offered) {
        fixing_.reset();
        fixed_ = std::move(fixed);
      }
      continue;
    }
    // Every sender gone: the thread ended by a failure, taking its work with
    // it; asked again, it starts anew.
    if (std::get<net::RecvError>(got) == net::RecvError::Disconnected) {
      worker_.stop();
      forget();
    }
    return;
  }
}

std::optional<std::string> FixSearch::poll(EditorState& editor) {
  receive(std::nullopt);
  if (asked_ && *asked_ != offered_for(editor)) {
    // The design moved on and nobody asked for its offers: the search stops.
    wanted_->store(++generation_, std::memory_order_relaxed);
    asked_.reset();
    partial_.reset();
  }
  if (finished_) {
    editor.take_rack_fixes(finished_->fixes, finished_->offered);
    finished_.reset();
  }
  if (!fixed_) return std::nullopt;
  fs::FixedAll fixed = std::move(*fixed_);
  fixed_.reset();
  if (fixed.offered != offered_for(editor)) return "Not applied: the design has changed since Fix all began";
  return fixed_all_status(editor, std::move(*fixed.design), fixed.report);
}

KnownOffers FixSearch::offers(const EditorState& editor) {
  if (synchronous || editor.drag_start || editor.rack_fixes_known()) return {editor.rack_fixes(), true};
  // Asked once the design's compile is in: a search meanwhile would be for a revision it replaces.
  if (editor.compile_pending()) return {std::make_shared<const RackFixes>(), false};
  const OfferedFor now = offered_for(editor);
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (asked_ != now && !(finished_ && finished_->offered == now)) {
    partial_.reset();
    finished_.reset();
    const std::uint64_t generation = ++generation_;
    wanted_->store(generation, std::memory_order_relaxed);
    if (!send(fs::OffersJob{std::make_shared<const sim::Blueprint>(editor.design), now, generation}))
      return {editor.rack_fixes(), true};  // no thread: worked out here, as before
    asked_ = now;
    deadline = std::chrono::steady_clock::now() + first_wait;
  }
  receive(deadline);
  if (finished_ && finished_->offered == now && editor.take_rack_fixes(finished_->fixes, now)) {
    finished_.reset();
    return {editor.rack_fixes(), true};
  }
  if (partial_ && partial_->offered == now) return {partial_->fixes, false};
  static const auto none = std::make_shared<const RackFixes>();
  return {none, false};
}

std::optional<std::string> FixSearch::fix_all(EditorState& editor) {
  if (synchronous) return windows::fix_all(editor);
  const OfferedFor now = offered_for(editor);
  if (fixing_ == now) return std::nullopt;
  if (!send(fs::FixAllJob{std::make_shared<const sim::Blueprint>(editor.design), editor.compiled.vehicle.issues, now}))
    return windows::fix_all(editor);
  fixing_ = now;
  return std::nullopt;
}

bool FixSearch::fixing(const EditorState& editor) const { return fixing_ == offered_for(editor); }

}  // namespace client::windows
