// The canvas's callouts: what is wrong with the round and what the career
// locks, hung on the part of the drawing each concerns, with the buttons
// that put it right.

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "client/rounds/fixes.hpp"
#include "client/range/range.hpp"
#include "client/shellboard/canvas.hpp"

namespace client::shellboard {

namespace {

constexpr painter::Rgba problem_colour{255, 110, 110, 255};
constexpr painter::Rgba advisory_colour{235, 190, 90, 255};
constexpr painter::Rgba career_colour{255, 100, 100, 255};

}  // namespace

// The issues are placed first but the career locks are output first, so the result runs career
// locks, problems, advisories. The canvas has room for only a few boxes, which makes this order
// the priority.
std::vector<Callout> gather(const sim::ShellDesign& round, std::span<const std::size_t> drawn,
                            std::span<const ammo::Issue> problems, std::span<const ammo::Issue> advisories,
                            const std::optional<ammo::CareerLink>& career) {
  // Points into the caller's spans, so it is used only within this call. The index counts within
  // the issue's own list, which is why the advisory flag travels with it: problem 0 and advisory 0
  // are different issues.
  struct Kept {
    const ammo::Issue* issue;
    std::size_t index;
    bool advisory;
    Anchor anchor;
  };
  std::vector<Kept> kept;
  for (const bool advisory : {false, true}) {
    const auto list = advisory ? advisories : problems;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const sim::Problem& p = list[i].problem;
      // An issue for which part_of finds no place on the drawn shell gets no callout.
      if (const auto a = part_of(p.path, p.batch.has_value(), p.batch.value_or(0), static_cast<std::uint8_t>(p.rule),
                                 drawn))
        kept.push_back({&list[i], i, advisory, *a});
    }
  }
  std::vector<Callout> out;
  if (career) {
    for (const ammo::RoundLock& lock : ammo::round_locks(round, *career)) {
      Anchor anchor{Anchor::Kind::Body};
      if (lock.subject == ammo::LockSubject::Fuse) anchor.kind = Anchor::Kind::Fuse;
      if (lock.subject == ammo::LockSubject::Calibre) anchor.kind = Anchor::Kind::Calibre;
      out.push_back({anchor, "Career: " + lock.text, lock_buttons(lock, *career), career_colour});
    }
  }
  for (const Kept& k : kept) {
    std::string text = k.advisory ? "Heads up: " : "";
    // An issue of another shell than the drawn one is prefixed with that shell's name, so its text
    // is not read as concerning the drawn one.
    if (!std::ranges::equal(k.issue->path, drawn))
      if (const sim::ShellDesign* s = resolve(round, k.issue->path)) text += s->name + ": ";
    text += k.issue->problem.own_text;
    std::vector<CalloutButton> buttons;
    if (!k.issue->problem.fixes.empty())
      buttons.push_back({"Fix: " + k.issue->problem.fixes.front().describe(), "The smallest change that makes this go away",
                         CalloutAct{CalloutAct::Fix{k.index, k.advisory}}, true});
    out.push_back({k.anchor, std::move(text), std::move(buttons), k.advisory ? advisory_colour : problem_colour});
  }
  return out;
}

// The two lists must be the ones the callouts were gathered from, because a Fix holds only an
// index into one of them.
void apply_act(Board& board, const CalloutAct& act, std::span<const ammo::Issue> problems,
               std::span<const ammo::Issue> advisories) {
  sim::ShellDesign& round = board.range.shell;
  if (const auto* fix = std::get_if<CalloutAct::Fix>(&act.value)) {
    const auto list = fix->advisory ? advisories : problems;
    if (fix->issue >= list.size()) return;
    // The fix edits the round in place, so the copy is what commit compares with and remembers.
    const sim::ShellDesign before = round;
    if (auto done = ammo::apply_issue_fix(round, list[fix->issue], 0)) {
      // Committed before the selection moves to the path the fix returned, so that the undo step
      // holds the path that was selected in the old round.
      commit(board.session, before, round, ammo::clamp_path(before, board.session.path), board.status, done->second);
      board.session.path = std::move(done->first);
    }
  } else if (const auto* career = std::get_if<CalloutAct::Career>(&act.value)) {
    const sim::ShellDesign before = round;
    if (career->fix.apply(round)) {
      std::string label = career->fix.label();
      // The cast to unsigned char is needed because tolower is undefined for negative values other
      // than EOF, and char may be signed.
      for (char& c : label) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      commit(board.session, before, round, ammo::clamp_path(before, board.session.path), board.status,
             fmt::format("Fixed for the career: {}", label));
    }
  } else if (const auto* research = std::get_if<CalloutAct::Research>(&act.value)) {
    board.session.open_research = research->node;
  } else if (const auto* resize = std::get_if<CalloutAct::Resize>(&act.value)) {
    // Only handed over for the window to apply; the round itself is not changed. An empty list
    // leaves an earlier request standing.
    if (!resize->resizes.empty()) board.session.draw.pending_resizes = resize->resizes;
  }
}

}  // namespace client::shellboard
