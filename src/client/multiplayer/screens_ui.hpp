#pragma once
// The multiplayer window's screens drawn with Dear ImGui: its top bar, the
// connect screen, the lobby's players panel with the design picker, the
// match panel with the host's settings editor, and the results window.
// What they show and do is worked out in screens.hpp.

#include <cstdint>
#include <filesystem>
#include <string>

namespace net {
struct Results;
}
namespace sim {
struct Blueprint;
}

namespace client {

class Multiplayer;
class Shell;
enum class Stopping : std::uint8_t;

namespace mp_ui {

// The bar along the window's top edge: back to the designer or out of the
// skirmish, the title, and while connected the server, the ping and
// "Disconnect".
void top_bar(Multiplayer& mp);
// The screen while there is no connection.
void connect_screen(Shell& shell, Multiplayer& mp);

// The lobby's left panel: the hosting note, an absent host, the players,
// the sides, the design and the ready button.
void players_panel(Multiplayer& mp, const std::filesystem::path& designs, const sim::Blueprint& designer);
// The design section's list: the designer's design and the saved ones.
void design_picker(Multiplayer& mp, const std::filesystem::path& designs, const sim::Blueprint& designer);
// The lobby's middle: the notice, a career mission, the settings with the
// map, the start and the last match.
void match_panel(Multiplayer& mp, const std::filesystem::path& designs);
// The host's grid of settings over the working copy; sends what changed.
void settings_editor(Multiplayer& mp, const std::filesystem::path& designs);

// The question while `action` waits for the player's answer ("Stop your
// server?", "Leave the mission?"), in the middle of the window: true when
// the player goes ahead with it. Either answer closes the question; so
// does the end of the game it would end.
bool stop_question(Multiplayer& mp, Stopping action);

// "Match over" while the multiplayer state holds results.
void results_window(Multiplayer& mp);
// The score table of a match's results, under the id salt, within `room`
// points: where the whole table is wider, its headings shorten ("K", "D",
// "TK", the words on hover) and the names are shortened to what is left.
void results_table(const net::Results& results, std::uint32_t me, const char* salt, float room);
// A boss battle's fight time and damage table.
void boss_results(const net::Results& results, std::uint32_t me);

}  // namespace mp_ui
}  // namespace client
