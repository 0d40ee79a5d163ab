#pragma once
// The whole state of the ammunition window, owned by the application for
// the life of the program. The round it edits is not kept here: it is
// always the firing range's round.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "client/rounds/ammo_career.hpp"
#include "client/rounds/fixes.hpp"
#include "client/rounds/history.hpp"
#include "client/shellboard/board.hpp"
#include "client/ui/scroll_anchor.hpp"

namespace client::ammo {

struct AmmoUi {
  shellboard::DrawUi draw;
  // A copy of the round, fired from that gun, for the munition benchmark.
  std::optional<std::pair<sim::ShellDesign, sim::Gun>> bench_request;
  std::optional<CareerLink> career;
  std::vector<std::size_t> path;  // the selected part of the carrier tree; empty: the round
  History history;
  std::optional<std::string> rename;  // the name being typed while a design shell is renamed
  std::optional<float> summary_scroll;  // a fixed scroll of the Fields tab's summary, points
  ui::ScrollAnchor notes_anchor;        // the row the notes under the heading row hold in place
  std::vector<std::vector<std::size_t>> folded;  // carriers whose batches are hidden
  std::optional<std::vector<std::size_t>> tree_shown;  // the selection the tree last scrolled to
  std::optional<std::string> open_research;  // a research node key to open the Career screen at
  // The window's header on the screen as last drawn (x0, y0, x1, y1): its
  // title, the round's name and verdict down to the shell tree's buttons,
  // over the editing side; zero while the window is closed. The Help window
  // keeps it clear on the step that opens the window.
  std::array<float, 4> header{0, 0, 0, 0};
  bool open = false;
  bool fix_menu = false;    // the first problem's "Other ways" menu is held open
  bool fields_tab = false;  // "Fields", else "Drawing"
  std::uint64_t followed = 0;  // the range's `opened` count the session began at
  std::uint64_t design_followed = 0;  // the editor's `lineage` the drawing board's figures belong to
  // The round when the Fields tab's current edit began; remembered as one
  // undo step when the edit ends with a change.
  std::optional<sim::ShellDesign> fields_before;
  // Where the window's buttons were drawn on the last frame, by label
  // (screen points: x0, y0, x1, y1); what event scripts click, and what the
  // Help window keeps clear of ("name", the tree's rows).
  std::vector<std::pair<std::string, std::array<float, 4>>> buttons;
  // The drawing of the shell as last drawn, on either tab (x0, y0, x1, y1;
  // all 0 when none was), which the Help window keeps clear of too.
  std::array<float, 4> drawing{0, 0, 0, 0};

  // Follows the range: when another round was opened there (its `opened`
  // count moved), a new editing session begins and the selection goes back
  // to the round itself.
  void follow(std::uint64_t opened);
  // Follows the editor: when another design is shown (its `lineage`
  // moved), the drawing board's change markers, worked out against the
  // design before, go.
  void follow_design(std::uint64_t lineage);
  // Takes the newest undo step back when it belongs to this editing session
  // (true); otherwise forgets every undo step (false).
  bool undo_shell(sim::ShellDesign& round);
  // The mirror image of undo_shell.
  bool redo_shell(sim::ShellDesign& round);
  void select(std::vector<std::size_t> path);
  // What the drawing board works on of this state, by reference.
  shellboard::Session session();
};

// Carries out the first command of the frame (the rest are dropped): a fix
// or the repair of everything, remembered as one undo step with the
// selection, or an undo or redo. The status line says what was done.
void run_fix_commands(AmmoUi& ui, sim::ShellDesign& round, std::span<const Issue> problems,
                      std::span<const Issue> advice, std::span<const sim::Gun> guns,
                      std::span<const FixCommand> commands, std::string& status);

}  // namespace client::ammo
