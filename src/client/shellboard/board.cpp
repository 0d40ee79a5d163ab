/*
 * Records a change of the round as one undo step and turns a career lock into callout buttons.
 * Callers change the round first, then pass commit the earlier copy and the present one.
 */
#include "client/shellboard/board.hpp"

#include <fmt/format.h>

#include "client/editor/journal.hpp"

namespace client::shellboard {

void commit(Session session, const sim::ShellDesign& old, const sim::ShellDesign& now,
            std::span<const std::size_t> path, std::string& status, std::string note) {
  if (old == now) return;
  session.history.remember(old, path);
  journal::note_shell_change("", old, now);
  status = std::move(note);
}

std::vector<CalloutButton> lock_buttons(const ammo::RoundLock& lock, const ammo::CareerLink& career) {
  std::vector<CalloutButton> out;
  // The two tests are independent, so a lock yields zero, one or two buttons.
  if (lock.fix)
    out.push_back({lock.fix->label(), "Change the round so the career allows it (one undo step)",
                   CalloutAct{CalloutAct::Career{*lock.fix}}, true});
  if (lock.node)
    out.push_back({"Research...",
                   fmt::format("Open the Research screen at {}: {}", lock.node->title,
                               ammo::node_standing(career.career, *lock.node)),
                   CalloutAct{CalloutAct::Research{std::string(lock.node->key)}}, true});
  return out;
}

}  // namespace client::shellboard
