#pragma once
// The connect screen, the lobby's panels and the results window as values
// and handlers: what each screen shows, worked out from the lobby state and
// the multiplayer state, and what its buttons and fields do. The drawings
// (screens_ui.cpp) only lay these out, so the screens are tested without a
// window.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/multiplayer/match_texts.hpp"
#include "client/platform/painter.hpp"
#include "net/protocol/lobby.hpp"

namespace sim {
struct Blueprint;
}

namespace client {

class Multiplayer;
struct Unrecorded;
enum class Stopping : std::uint8_t;
struct DesignPick;
struct ServerVerdict;

namespace screens {

// Colours the lobby's screens and the results share.
inline constexpr painter::Rgba good = painter::Rgba::opaque(110, 220, 130);
inline constexpr painter::Rgba bad = painter::Rgba::opaque(255, 110, 100);
inline constexpr painter::Rgba amber = painter::Rgba::opaque(255, 200, 80);
inline constexpr painter::Rgba grey = painter::Rgba::opaque(150, 156, 166);
inline constexpr painter::Rgba team_blue = painter::Rgba::opaque(110, 180, 245);
inline constexpr painter::Rgba team_orange = painter::Rgba::opaque(245, 140, 105);
inline constexpr painter::Rgba own_name = painter::Rgba::opaque(255, 235, 150);
inline constexpr painter::Rgba near_white = painter::Rgba::opaque(230, 233, 238);
inline painter::Rgba team_colour(std::uint8_t team) { return team == 0 ? team_blue : team_orange; }

// ---- Connect screen ----

// The documentation-range address and the host name the hint and the
// empty-address sentence show.
inline constexpr std::string_view sample_address = "203.0.113.5";
inline constexpr std::string_view sample_host = "game.example.org";
// "e.g. 203.0.113.5 or game.example.org:7777".
std::string address_hint();
// Whether the address, trimmed, is the built-in server (the row then shows
// a sentence instead of the "Default server" button). The built-in address
// is this computer's own, and the sentence says so.
bool is_default_server(std::string_view address);
inline constexpr std::string_view default_server_sentence = "This computer: a server running on it.";
// The "Default server" button's hover text.
std::string default_server_hint();

// The foot's note for a player who looks for a server that is always on:
// there is none, every game runs in the game of the player hosting it.
inline constexpr std::string_view always_on_note =
    "No server here is always on: a game runs inside the game of the player who hosts it and stops when they leave "
    "(docs/MULTIPLAYER.md). Everyone must play the same version of the game.";

// The connect action: checks the form and starts the attempt (saving the
// address and name first), or puts the one sentence that says what is wrong
// in the status line; true when an attempt started. The typed address
// keeps its text either way.
bool connect_action(Multiplayer& mp);
// The name field keeps at most 24 characters; true when it cut the text.
inline constexpr std::size_t name_most = 24;
bool clip_name(std::string& name);
// What a field's loss of the keyboard does: with Enter held, the action,
// unless an attempt is running; otherwise nothing.
bool connect_submit(Multiplayer& mp, bool enter);

// "{} as {}", and "ping {} ms" with the ping in whole milliseconds.
std::string server_line(const Multiplayer& mp);
std::optional<std::string> ping_text(const Multiplayer& mp);

// ---- Stopping the hosted server ----

// The names of the other players in the game this computer hosts (not a
// skirmish's or a mission's played alone): those leaving now disconnects.
std::vector<std::string> players_left_behind(const Multiplayer& mp);
// An action that stops the server: true when it may go ahead at once
// (nobody else is in the game); otherwise it waits in `stop_question` for
// the host's answer, and false.
bool stops_nobody_else(Multiplayer& mp, Stopping action);
// The leave buttons' one rule (the window's bar and the in-match menu):
// true when leaving may go ahead at once; otherwise the question waits in
// `stop_question`: a career mission played alone asks whether to give it
// up, a game others are in whether to stop the server for them.
bool leaves_now(Multiplayer& mp);
// Whether the question of the action still stands: the game it would end
// is still on (the game hosted here, a mission being played alone).
bool question_stands(const Multiplayer& mp, Stopping action);
// The question's title and lines, the button that goes ahead (in red) and
// the one that stays.
struct Question {
  const char* title = "";
  std::string sentence;
  std::string detail;  // a second line, or empty
  const char* go = "";
  const char* stay = "";
};
Question question(const Multiplayer& mp, Stopping action);
// "Still in your game: {}." with the names joined by ", "; empty when none.
std::string still_in_game(const Multiplayer& mp);
const char* stop_button(Stopping action);

// ---- Players panel ----

struct PlayerRow {
  std::string name;
  std::string design;  // the player's, or "{} (stock)"
  std::optional<double> design_cr;
  std::optional<std::string> problem;
  std::uint32_t id = 0;
  bool teams = false;  // the players choose their side in this mode
  std::uint8_t team = 0;
  bool ready = false;
  bool host = false;
  bool me = false;
  std::optional<std::string> career;  // the player's career, in a career mission only
  bool operator==(const PlayerRow&) const = default;
};
bool chooses_teams(net::Mode mode);
std::vector<PlayerRow> player_rows(const net::LobbyState& lobby, std::uint32_t me);

// The design cell's price, "{} cr", empty without one; and the short reason
// of a problem ("... cr over budget", "must carry its fuel and rounds" or
// "cannot be used"); the problem line is "{}: {}" of the two.
std::string price_cell(const std::optional<double>& cr);
std::string short_reason(std::string_view problem);
std::string problem_line(const PlayerRow& row);
// "✔ ready", "starts it" or "not yet".
std::string ready_cell(const PlayerRow& row);

// The host-away notice: none when the lobby says nothing or this player
// hosts; the seconds go on from the last lobby state by the clock, never
// below what the server said.
std::optional<std::string> host_away(const net::LobbyState& lobby, std::uint32_t me, double clock, double lobby_at);
// The notice as the players panel lays out its kept place: the host's
// name, and seconds of more digits than it will show.
std::string host_away_room(const net::LobbyState& lobby);

// The settings this player's lobby shows: the host's working copy while
// the host holds one (what the host chose, ahead of the server's answer),
// else the lobby's.
const net::MatchSettings& shown_settings(const Multiplayer& mp);
// The line about sides below the grid; none where the chooser of teams is
// drawn instead.
std::optional<std::string> sides_line(const net::MatchSettings& settings);
// This player's lobby entry's team and ready flag (0 and false when absent).
std::uint8_t my_team(const net::LobbyState& lobby, std::uint32_t me);
bool my_ready(const net::LobbyState& lobby, std::uint32_t me);
// A click on a team's label: `SetTeam` unless that is the player's team
// already; true when sent.
bool choose_team(Multiplayer& mp, std::uint8_t team);
// The ready button's text, and its click (the opposite of the flag).
std::string ready_label(bool ready);
void toggle_ready(Multiplayer& mp);
// Whether the frame's input counts toward the presence note, and the note
// itself: sent at most once in 5 s, only in the lobby; true when sent.
bool presence(Multiplayer& mp, bool activity);

// ---- Design picker ----

// The combo box's closed text.
std::string pick_label(const std::optional<DesignPick>& pick, std::string_view designer_name);
// A pick chosen in the list: judged with the lobby's budget, then kept.
void choose_pick(Multiplayer& mp, DesignPick pick);
// The designer's pick is the design the designer holds now: when that
// design has changed since it was picked (edited, another one loaded), it
// is checked and judged again, so that the check line names and prices the
// design the closed box names. True when it was. A saved or a starter
// design is its file's, and stays.
bool follow_designer(Multiplayer& mp, const sim::Blueprint& designer);
struct Line {
  std::string text;
  painter::Rgba colour = near_white;
  bool weak = false;
  bool operator==(const Line&) const = default;
};
// The verdict lines of the current pick, with the hint after a refusal.
std::vector<Line> verdict_lines(const Multiplayer& mp);
// Why "Use this design" may not be pressed now (no pick, a pick that
// cannot fight here, one sent and waiting for the server); none when it may.
std::optional<std::string> why_not_use(const Multiplayer& mp);
// What "Use this design" does, its hover text where it may be pressed.
inline constexpr std::string_view use_hint = "Send it to the server, which checks it too";
// Whether "Use this design" may be pressed, and its click; true when sent.
bool can_use_pick(const Multiplayer& mp);
bool use_pick(Multiplayer& mp);
// The submission state's lines.
std::vector<Line> submission_lines(const Multiplayer& mp);

// ---- Match settings editor ----

// What the editor's rows do to the working copy beyond setting a field:
// a change to the boss battle gives it 30 minutes, and a change from it
// gives back the host's limit of before where the host left the 30
// minutes as they were; a change to a mode a limit ends (two teams,
// free-for-all) without a limit set gives it the usual ones (10 minutes,
// 20 kills). The line that says the change, none where nothing changed.
std::optional<std::string> mode_chosen(net::MatchSettings& draft, net::Mode before,
                                       std::optional<std::uint32_t>& limit_before_boss);
// The bots count changed: the split the server made is stale.
void bots_changed(net::MatchSettings& draft, std::uint32_t bots);
// "Set a time limit or a score limit, or the match never ends." for a
// match that would never end; none otherwise.
std::optional<std::string_view> endless_warning(const net::MatchSettings& draft);
// After the grid: sends the working copy when it changed this frame and
// may be sent (host, a limit set, a connection); true when sent.
bool send_settings(Multiplayer& mp, const net::MatchSettings& before);

// "M:SS" with the duration in whole seconds gone (rounded down, as every
// length and moment of a match reads), 0 for a negative or not-a-number one.
std::string duration_text(double seconds);
// "{} on {} ({}, {})." of the last match; "{} on {} ({})." where the summary
// says the reason.
std::string last_match_line(const net::Results& results);

// ---- Results ----

// "1st", "2nd", "3rd", "4th", "11th", "21st", "111th".
std::string ordinal(std::size_t position);
// The place of row i of a board sorted best first: players level on score
// share the place of the first of them (1st, 1st, 3rd), as a draw is
// decided by the score.
template <class Row>
std::size_t shared_place(const std::vector<Row>& rows, std::size_t i) {
  while (i > 0 && i < rows.size() && rows[i - 1].score == rows[i].score) --i;
  return i + 1;
}
// Whether the results' table gives each row a place: only in a
// free-for-all, where the places are the outcome (the best score wins,
// players level on it share the place); elsewhere a side wins, and a
// "1st" under "You lost" would mislead.
constexpr bool shows_places(net::Mode mode) { return mode == net::Mode::FreeForAll; }
std::string_view mode_words(net::Mode mode);
// "{} on {}: {} after {}."; a boss battle's "{} on {}: {}.", whose times
// the fight line gives.
std::string outcome_line(const net::Results& results);
// A boss battle's times, which its summary's "after {}" counts from the
// boss's arrival: "The match took {}; the boss came in at {}", or "The
// match took {}, ended before the boss came".
std::string boss_fight_line(const net::Results& results);
bool won(const net::Results& results, std::uint32_t me);
// Where this player stands when a match ends: the winner, or on the side
// that won; one of the leaders who share a free-for-all's best score (a
// draw); beaten (another team won, or other players did); or neither (a
// teams' draw, a match ended before it was decided, a player the
// scoreboard does not list). The results window and the match's outcome
// banner both read it.
enum class Standing : std::uint8_t { Won, Drew, Lost, Neither };
Standing standing(const net::Results& results, std::uint32_t me);
// The results window's line under the summary: "You won!" in green, the
// draw of shared leaders in amber, "You lost" in red, "Nobody won" in
// amber to a listed player of a match without a winner; none to a player
// the scoreboard does not list.
std::optional<Line> standing_line(const net::Results& results, std::uint32_t me);
// The boss damage table's rows: bots without damage left out, the most
// litres first, equal ones in the scoreboard's order.
std::vector<net::ScoreRow> boss_rows(const net::Results& results);
// The litres written with no decimals, halves to the even neighbour.
std::string litres_text(double litres);

// The results window's buttons and what they do.
struct ResultsButtons {
  // The recording "Watch the replay" opens (and shows as its hover): this
  // computer's server recorded the match and the file is there. None: no
  // such button.
  std::optional<std::filesystem::path> watch;
  bool play_again = false;
  bool back_to_drive = false;
  bool back_to_lobby = false;
  bool server_note = false;  // the note that the server holds the recording
  bool operator==(const ResultsButtons&) const = default;
};
ResultsButtons results_buttons(const Multiplayer& mp);
inline constexpr std::string_view server_recording_note =
    "This match was recorded by its server, not on this computer: ask the host for the .tvr file and open it in Replays.";
// The same note to the lobby's host, who plays on another computer than
// the server's (a server run on its own, or a host's role taken over):
// "ask the host" would send them to themselves.
inline constexpr std::string_view server_recording_note_to_host =
    "This match was recorded by its server, not on this computer: ask whoever runs the server for the .tvr file and "
    "open it in Replays.";
// The note this player reads: the host's, or the others'.
std::string_view recording_note(const Multiplayer& mp);
// Why the match has no whole recording, as a sentence ("Not recorded: it
// lasted under 3 s."); none when it was recorded whole.
std::optional<std::string> not_recorded_line(const net::Results& results);
// A match of this run without a recording, as the Replays list says it:
// "Crossroads, attack and defence, 0:02: not recorded: it lasted under 3 s".
std::string unrecorded_line(const Unrecorded& match);
// After the window: "Back to the lobby" drops the results, "Play again"
// drops them and asks the server for the next match.
void close_results(Multiplayer& mp, bool play_again);
// "Watch the replay": a skirmish ends first (its server closes the
// recording); the application opens the Replays screen on the recording
// next frame. The window then closes.
void watch_replay(Multiplayer& mp, const std::filesystem::path& recording);

}  // namespace screens
}  // namespace client
