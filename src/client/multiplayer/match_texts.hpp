#pragma once
// The lines a player reads about a session: the kill feed of a match, the
// chat log, the sentence form of the network library's failure texts, why
// the host cannot start yet, and the scoreboard's rows as the screens show
// them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol/lobby.hpp"
#include "net/protocol/results.hpp"

namespace sim {
struct World;
}  // namespace sim

namespace client {

// The give-up key's second-press prompt for the player's unit: what
// abandoning it brings, by the battle's rules ("Press R again to abandon
// this vehicle (no lives left: this ends the battle)").
std::string give_up_prompt(bool career, net::Mode mode, const sim::World& world, std::optional<std::size_t> unit);
// What comes for the player's vehicle now that it is out of the fight, as
// the battle's record of it says ("New vehicle in 4 s", "No lives left: you
// watch the rest of the battle"): none while it is in the fight or where
// the battle keeps no record of it.
std::optional<std::string> out_of_fight_text(const sim::World& world, std::optional<std::size_t> unit);

// Kill and notice lines of the running match, oldest first.
struct KillFeed {
  struct Line {
    std::string text;
    double at = 0.0;         // multiplayer clock
    bool highlight = false;  // concerns this player or the whole match
    bool operator==(const Line&) const = default;
  };
  struct Shown {
    std::string text;
    double opacity = 1.0;
    bool highlight = false;
    bool operator==(const Shown&) const = default;
  };
  static constexpr std::size_t most = 50;

  std::vector<Line> entries;

  void push(std::string text, double at, bool highlight);
  // Takes out every line of that text (a notice that no longer holds).
  void drop(std::string_view text);
  // Newest first, at most `n`: each line fully shown for 6.5 s, then fading
  // out over 1.5 s.
  std::vector<Shown> visible(double now, std::size_t n) const;
};

struct ChatEntry {
  std::string name;     // the sender's name as the server gives it
  std::string text;
  double at = 0.0;      // multiplayer clock when it arrived
  bool system = false;  // a line of the server itself
  bool mine = false;    // sent by this player
  bool operator==(const ChatEntry&) const = default;
};

// The chat lines of a session, the line being typed and the in-match chat
// line's state.
struct ChatLog {
  static constexpr std::size_t most = 200;

  std::vector<ChatEntry> entries;  // oldest first
  std::string draft;
  bool open = false;   // the in-match chat line is open
  bool focus = false;  // it asks for the keyboard focus in the next frame

  void add(ChatEntry entry);
  // Newest first: those at most `max_age` s old, at most `n`.
  std::vector<ChatEntry> recent(double now, double max_age, std::size_t n) const;
};

// One scoreboard row as the screens show it.
struct BoardRow {
  std::string name;
  std::string status;  // "fighting", "back in {} s", "out" or "left"
  std::uint32_t kills = 0;
  std::uint32_t deaths = 0;
  std::uint32_t team_kills = 0;
  std::int32_t score = 0;
  bool teams = false;  // the match has teams
  std::uint8_t team = 0;
  bool bot = false;
  bool me = false;
  bool operator==(const BoardRow&) const = default;
};

namespace mp {

// A failure text of the network library ("the connection was lost") as the
// player reads it: trimmed, its first letter upper case, a full stop unless
// it ends in one, "!" or "?". Blank gives empty.
std::string sentence(std::string_view text);

// Why the host cannot start the match now; none when it can.
std::optional<std::string> start_blocker(const net::LobbyState& lobby, std::uint32_t me);

// The rows in the given order; `now` is the match time, none for a finished
// match (a player waiting for a vehicle is then "out").
std::vector<BoardRow> board_rows(const std::vector<net::ScoreRow>& rows, net::Mode mode, std::uint32_t me,
                                 std::optional<double> now);

// Whether a line of the server (one without a sending player) is its answer
// to this player's change of vehicle. The server's other notices ("{} joined"
// and the like) come without a sender too, so only its three answers count.
bool is_redeploy_answer(std::string_view text);
// The answer that says the vehicle was given up and when the new one comes:
// it no longer holds once that vehicle is there.
bool is_given_up_answer(std::string_view text);

}  // namespace mp
}  // namespace client
