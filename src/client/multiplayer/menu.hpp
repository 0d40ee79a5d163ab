#pragma once
// The in-match menu's model: what its buttons read, which of them it shows
// for this player, the key list, and what each button does. The window
// only draws these and calls the actions.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/settings/options.hpp"

namespace client {

class Multiplayer;

namespace menu {

// Whether the running match lets the player change vehicle: a career
// mission gives one vehicle and no other. The one rule for the change-tank
// key: the menu's button and list of keys, the heads-up legend and the key
// itself all read it.
bool offers_change(const Multiplayer& mp);
// What a change of vehicle costs in the running match (in a career mission,
// that there is none); none without a connection or a match.
std::optional<std::string> change_cost(const Multiplayer& mp);
// Every text `change_cost` may give, in any match: the menu keeps the room
// of the tallest, so that its buttons below stand where they stand in every
// mode.
std::vector<std::string> every_change_cost();
// The end button's label, or none when this player may not end the match:
// anyone may end a sandbox, otherwise only the host; nobody a mission played
// alone, which ends by its own rules or is left.
std::optional<std::string> end_label(const Multiplayer& mp);
// What the game this player plays alone on a server of this computer's is
// called: "mission" for a career mission played alone, "skirmish" for a
// skirmish; none for a game with others, joined or hosted. Every label that
// names that game says it with this word.
std::optional<std::string> solo_game(const Multiplayer& mp);
// "Leave the skirmish", "Leave the mission" (a career mission played
// alone), "Disconnect (stops your server)" or "Disconnect".
std::string leave_label(const Multiplayer& mp);
// "always", "only on my side", "never".
const char* bot_names_label(options_ui::BotNames names);
// The list of keys of the running match: each row's keys, with the current
// layout's key names put in, and its meaning; the change-tank key only
// where the match offers a change.
std::vector<std::pair<std::string, std::string>> key_rows(const Multiplayer& mp);

// The actions.
void back(Multiplayer& mp);
// Sends `EndMatch` and closes the menu; the results come later.
void end_match(Multiplayer& mp);
// Hands the options with the chosen names over bots to the multiplayer
// state, which saves them only when they changed.
void choose_bot_names(Multiplayer& mp, options_ui::BotNames names);
void open_options(Multiplayer& mp);

}  // namespace menu
}  // namespace client
