#pragma once
// The whole state of the ammunition window, owned by the application for
// the life of the program. The round it edits is not kept here: it is
// always the firing range's round.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/ammo/ammo_career.hpp"
#include "client/ammo/history.hpp"
#include "client/shellboard/board.hpp"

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
  std::vector<std::vector<std::size_t>> folded;  // carriers whose batches are hidden
  std::optional<std::string> open_research;  // a research node key to open the Career screen at
  bool open = false;
  bool fix_menu = false;    // the first problem's "Other ways" menu is held open
  bool fields_tab = false;  // "Fields", else "Drawing"

  // Takes the newest undo step back when it is of this round's name (true);
  // otherwise forgets every undo step (false).
  bool undo_shell(sim::ShellDesign& round);
  // The mirror image of undo_shell.
  bool redo_shell(sim::ShellDesign& round);
  void select(std::vector<std::size_t> path);
};

}  // namespace client::ammo
