#include "client/ammo/ammo_ui.hpp"

#include "client/editor/journal.hpp"

namespace client::ammo {

void History::remember(const sim::ShellDesign& round, std::span<const std::size_t> path) {
  const bool full = undo.size() >= limit;
  undo.push_back({round, std::vector<std::size_t>(path.begin(), path.end())});
  if (full) undo.erase(undo.begin());
  redo.clear();
}

namespace {

// One step from `from` onto `onto`, when its round has the edited round's name.
bool step(std::vector<History::Entry>& from, std::vector<History::Entry>& onto, sim::ShellDesign& round,
          std::vector<std::size_t>& path, std::string_view label) {
  if (from.empty() || from.back().round.name != round.name) {
    from.clear();
    return false;
  }
  const sim::ShellDesign kept = round;
  History::Entry entry = std::move(from.back());
  from.pop_back();
  round = std::move(entry.round);
  onto.push_back({kept, entry.path});
  journal::note_shell_change(label, kept, round);
  path = std::move(entry.path);
  return true;
}

}  // namespace

bool AmmoUi::undo_shell(sim::ShellDesign& round) { return step(history.undo, history.redo, round, path, "undo"); }

bool AmmoUi::redo_shell(sim::ShellDesign& round) { return step(history.redo, history.undo, round, path, "redo"); }

void AmmoUi::select(std::vector<std::size_t> p) { path = std::move(p); }

}  // namespace client::ammo
