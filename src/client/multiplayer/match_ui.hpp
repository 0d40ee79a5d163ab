#pragma once
// The in-match view and what floats over it: the battle seen from the
// player's vehicle with the match's heads-up pieces, the chat line, the
// scoreboard, the in-match menu, the change-tank window and the crew
// priorities; and the lobby's chat panel. Everything lives in the
// multiplayer state; these draw it with Dear ImGui each frame and turn the
// player's keys and mouse into the match's input.

#include <filesystem>
#include <string>
#include <vector>

#include "client/multiplayer/match_texts.hpp"

namespace sim {
struct Blueprint;
}

namespace client {

class Multiplayer;
class Shell;
struct DesignPick;

namespace mp_ui {

// The in-match view filling the current window (the multiplayer window's
// central panel): `designer` is the design open in the designer.
void match_view(Shell& shell, Multiplayer& mp, const std::filesystem::path& designs, const sim::Blueprint& designer);

// Opens the change-tank window on the designs, the design the player fights
// with preselected, and closes the in-match menu.
void open_change_tank(Multiplayer& mp, const sim::Blueprint& designer, const std::filesystem::path& designs);

// The scoreboard's table of the joined match.
void scoreboard(const Multiplayer& mp, const std::vector<BoardRow>& rows);

// The in-match menu window while it is open; `change_tank` tells the
// caller to open the change-tank window.
void menu_window(Multiplayer& mp, bool& change_tank);

// The in-match chat line, `width` points wide.
void chat_line_input(Multiplayer& mp, float width);
// One player's chat line as a row: the name in bold, then the text.
void chat_line(const ChatEntry& entry);
// The lobby's chat panel.
void chat_panel(Multiplayer& mp);

// The change-tank window's Deploy button: its label and whether it may be pressed.
struct DeployButton {
  std::string label;
  bool enabled = false;
  bool operator==(const DeployButton&) const = default;
};
DeployButton deploy_button(const Multiplayer& mp);
// A pick's label in the change-tank list: "{}  can fight", "{}  over the
// budget" or "{}  cannot fight" with its price text.
std::string pick_label(const DesignPick& pick, bool budgeted);

}  // namespace mp_ui
}  // namespace client
