/*
 * Carries the ammunition window's state across editing sessions and applies the fixes asked for in
 * a frame. Undo and redo are one step with the two history lists swapped, each moving a round and
 * its selection. Opening another round raises the session number, which makes older steps stale
 * without touching the lists until one is asked for.
 */
#include "client/ammo/ammo_ui.hpp"

#include "client/editor/journal.hpp"

namespace client::ammo {

shellboard::Session AmmoUi::session() { return {draw, path, career, history, open_research, buttons}; }

namespace {

// One step from `from` onto `onto`, when it was taken in the current session.
bool step(History& history, std::vector<History::Entry>& from, std::vector<History::Entry>& onto,
          sim::ShellDesign& round, std::vector<std::size_t>& path, std::string_view label) {
  // An empty list has to count as not current, because back() is taken below without another
  // check.
  if (!history.current(from)) {
    from.clear();
    return false;
  }
  const sim::ShellDesign kept = round;
  History::Entry entry = std::move(from.back());
  from.pop_back();
  round = std::move(entry.round);
  // The entry's own path goes along, not the present selection, so a redo after an undo returns to
  // the same part. It has to be copied before the move below empties it.
  onto.push_back({kept, entry.path, history.session});
  journal::note_shell_change(label, kept, round);
  path = std::move(entry.path);
  return true;
}

}  // namespace

void AmmoUi::follow(std::uint64_t opened) {
  if (opened == followed) return;
  followed = opened;
  ++history.session;
  path.clear();
  fields_before.reset();
  rename.reset();
  // The change markers were of the round before.
  draw.drag_figures.reset();
}

void AmmoUi::follow_design(std::uint64_t lineage) {
  if (lineage == design_followed) return;
  design_followed = lineage;
  // Worked out with the guns and racks of the design before.
  draw.drag_figures.reset();
}

bool AmmoUi::undo_shell(sim::ShellDesign& round) {
  return step(history, history.undo, history.redo, round, path, "undo");
}

bool AmmoUi::redo_shell(sim::ShellDesign& round) {
  return step(history, history.redo, history.undo, round, path, "redo");
}

void run_fix_commands(AmmoUi& ui, sim::ShellDesign& round, std::span<const Issue> problems,
                      std::span<const Issue> advice, std::span<const sim::Gun> guns,
                      std::span<const FixCommand> commands, std::string& status) {
  if (commands.empty()) return;
  const FixCommand& command = commands.front();
  ui.fix_menu = false;
  const sim::ShellDesign kept = round;
  switch (command.kind) {
    case FixCommand::Kind::FixEverything:
      // A repair that leaves the round as it was adds no undo step and no status.
      if (std::optional<std::string> text = fix_everything(round, guns); text && round != kept) {
        ui.history.remember(kept, ui.path);
        journal::note_shell_change("fix", kept, round);
        status = std::move(*text);
      }
      break;
    case FixCommand::Kind::UndoStep:
      if (ui.undo_shell(round)) status = "Undid the last change";
      break;
    case FixCommand::Kind::RedoStep:
      if (ui.redo_shell(round)) status = "Redid the change";
      break;
    case FixCommand::Kind::ApplyFix: {
      const std::span<const Issue> list = command.advice ? advice : problems;
      // An index past the list changes nothing, though the menu has already been closed.
      if (command.issue >= list.size()) break;
      if (auto done = apply_issue_fix(round, list[command.issue], command.fix)) {
        // Remembered with the old selection, before the fix puts its own in place.
        ui.history.remember(kept, ui.path);
        journal::note_shell_change("fix", kept, round);
        ui.path = std::move(done->first);
        status = std::move(done->second);
      }
      break;
    }
  }
}

void AmmoUi::select(std::vector<std::size_t> p) { path = std::move(p); }

}  // namespace client::ammo
