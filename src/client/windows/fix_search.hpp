#pragma once
// The Problems window's slow answers, worked out away from the frame: the
// rack offers of every problem and warning (seconds on a large design whose
// racks all hold rounds too big for them: each offer is tried on a compiled
// copy) and Fix all. A "fix search" thread answers for one revision of the
// edited design at a time, from a copy of it, and hands the offers back one
// issue at a time, so the window shows what is known while the rest comes.
//
// A result is taken only for the editor and the revision it was asked for:
// offers of a revision the design has left are dropped, and a search whose
// revision is no longer wanted stops at its next issue. The finished offers
// become the editor's own for that revision (EditorState::take_rack_fixes),
// so the fixes the player applies are the editor's as before, refused by
// apply_fix once the design has changed.
//
// In synchronous mode (picture runs and tests) every answer is worked out at
// once on the calling thread. Only the interface thread touches the object.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/editor/rack_fix.hpp"
#include "client/windows/problems.hpp"
#include "net/platform/worker.hpp"
#include "sim/armour/blueprint.hpp"
#include "sim/fittings/issue.hpp"

namespace client {
class EditorState;
}

namespace client::windows {

namespace fix_search {

// Work for the thread: the offers of one revision, or Fix all on it.
struct OffersJob {
  std::shared_ptr<const sim::Blueprint> design;
  OfferedFor offered;
  std::uint64_t generation = 0;  // the search stops once a newer one is wanted
};
struct FixAllJob {
  std::shared_ptr<const sim::Blueprint> design;
  std::vector<sim::Issue> problems;
  OfferedFor offered;
};
using Job = std::variant<OffersJob, FixAllJob>;

// The offers known so far for a revision: the first `problems.size()`
// problems' lists, then the warnings'; `complete` once every issue has its list.
struct Offers {
  std::shared_ptr<const RackFixes> fixes;
  OfferedFor offered;
  bool complete = false;
};
// Fix all's changed design, for the revision it started from.
struct FixedAll {
  std::shared_ptr<sim::Blueprint> design;
  FixAllReport report;
  OfferedFor offered;
};
using Answer = std::variant<Offers, FixedAll>;

// The rack offers of a design as its own editor would make them, stamped as
// offered by `offered`; `stop` is asked between issues (none: never stops),
// `progress` is handed the lists after each issue. None when stopped.
std::optional<RackFixes> offers_of(const sim::Blueprint& design, OfferedFor offered,
                                   const std::function<bool()>& stop,
                                   const std::function<void(const RackFixes&)>& progress);

}  // namespace fix_search

// What the Problems window shows of the offers this frame.
struct KnownOffers {
  std::shared_ptr<const RackFixes> fixes;  // never null; lists past its ends are still coming
  bool complete = false;
};

class FixSearch {
 public:
  FixSearch();
  ~FixSearch();
  FixSearch(const FixSearch&) = delete;
  FixSearch& operator=(const FixSearch&) = delete;

  bool synchronous = false;
  // How long a frame that asks for a new revision's offers waits for them:
  // most designs' searches end well within it, and their windows then never
  // show a frame without the offers.
  std::chrono::milliseconds first_wait{10};

  // Takes what the thread has finished: finished offers of the editor's
  // revision become the editor's own; a finished Fix all of the revision
  // the design still has is committed as one undo step. The status
  // sentence of a Fix all that ended, else none.
  std::optional<std::string> poll(EditorState& editor);
  // The offers of the editor's revision known so far, asking the thread for
  // them once per revision; complete at once when the editor has them (and
  // during a drag, when there are none).
  KnownOffers offers(const EditorState& editor);
  // Starts Fix all on the editor's design: the status sentence at once in
  // synchronous mode (or when the thread cannot start), else none until
  // poll gives it.
  std::optional<std::string> fix_all(EditorState& editor);
  // Whether a Fix all is under way for the editor's revision.
  bool fixing(const EditorState& editor) const;
  // Whether anything asked is still to come or to be taken: the frames go on
  // while it is, so that what comes is shown without waiting for input.
  bool busy() const { return asked_ || fixing_ || finished_ || fixed_; }

 private:
  bool send(fix_search::Job job);
  void forget();  // what was asked of a thread that has gone
  // Takes the thread's answers into the fields below, waiting until the
  // deadline for the finished offers asked for (none: not at all).
  void receive(std::optional<std::chrono::steady_clock::time_point> deadline);

  std::shared_ptr<std::atomic<std::uint64_t>> wanted_;  // the generation of the newest offers job
  net::Worker<fix_search::Job, fix_search::Answer> worker_;
  std::uint64_t generation_ = 0;
  std::optional<OfferedFor> asked_;        // the revision whose offers the thread works on
  std::optional<fix_search::Offers> partial_;  // what it has sent of them
  std::optional<fix_search::Offers> finished_;  // all of them, until the editor takes them
  std::optional<OfferedFor> fixing_;       // the revision a running Fix all started from
  std::optional<fix_search::FixedAll> fixed_;  // a finished Fix all of that revision, until poll takes it
};

}  // namespace client::windows
