#pragma once
// The staging steps of the multiplayer scenes, each of which touches the
// multiplayer state alone: hosting a match on 127.0.0.1 with scripted
// players, waiting for a moment of it, and playing it for a while. The
// application's scenes (and the bug-report scene over a match) are made of
// them.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <fmt/format.h>

#include "client/settings/remembered.hpp"
#include "net/protocol/settings.hpp"
#include "sim/unit/skill.hpp"

namespace sim {
struct Vec2;
}

namespace client {
class Multiplayer;
}

namespace client::mp_scenes {

using Clock = std::chrono::steady_clock;

inline constexpr std::string_view host_name = "Irena";    // the game's own player
inline constexpr std::string_view second_name = "Ugo";    // the scripted second player
inline constexpr std::string_view third_name = "Nina";    // the third of two lobbies
inline constexpr std::string_view sample_host = "tanks.example";  // the connect screen's address
// Shown in the hosting note only, as the address friends would type; the
// scenes connect to their own server on 127.0.0.1 and never to this.
inline constexpr std::string_view private_address = "192.168.1.23";

// The speed of the servers whose matches a scene plays: what a player sees
// after 40 s of a match is staged in under two seconds. The scripted
// drivers steer, and the scenes wait, by the match's time, so the moment
// photographed is the one a match at the normal speed reaches; a server
// that cannot step that fast (a loaded machine) steps as fast as it can.
inline constexpr double scene_speed = 25.0;

// "scene: " and the line, on standard error.
void say(const std::string& line);
// The match clock of the game's own connection (0 outside a match).
double match_time(const Multiplayer& mp);

// The multiplayer state's frame, its clock (which times the kill feed's and
// the chat's lines) moved by the match time passed since the last one while
// a match runs, by the real time otherwise.
struct SceneClock {
  Clock::time_point wall = Clock::now();
  double match = -1.0;

  void update(Multiplayer& mp);
};

// Polls until the condition holds or the limit (of real time) passes; false
// (and the line) when it passed. Polled often: at the scenes' speed a
// moment of the match, such as the one between its decision and its close,
// is a fraction of a second.
template <class F>
bool wait(Multiplayer& mp, int seconds, F done) {
  const auto start = Clock::now();
  SceneClock clock;
  while (!done()) {
    if (Clock::now() - start >= std::chrono::seconds(seconds)) {
      say(fmt::format("gave up waiting after {} s", seconds));
      return false;
    }
    clock.update(mp);
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  return true;
}

// Whether the game's own player holds a slot of the match; how many of the
// lobby's players are ready, have a design; how many chat lines players
// wrote.
bool holds_slot(const Multiplayer& mp);
std::size_t ready_players(const Multiplayer& mp);
std::size_t designed_players(const Multiplayer& mp);
std::size_t player_lines(const Multiplayer& mp);

// The settings of a hosted scene: the common values and the row's own.
net::MatchSettings settings(std::string map, net::Mode mode, std::uint32_t time_limit, std::uint32_t score_limit,
                            std::uint32_t bots, bool fog, sim::AiSkill skill, std::optional<std::uint32_t> budget);
// The skirmish screen's setup of a scene.
remembered::SkirmishSetup setup(std::string map, net::Mode mode, std::uint32_t enemies, std::uint32_t mates, bool fog,
                                sim::AiSkill skill, std::optional<std::uint32_t> budget, std::uint32_t dummies = 3);

// The scene's own folder for the settings file and the replays, and the
// host's sample name; false when no folder could be made.
bool begin(Multiplayer& mp);
// The scene's server and the game's own connection to it, under the
// player's name, which the server is named after too; the address, or none
// (said on standard error).
std::optional<std::string> host(Multiplayer& mp, const std::string& design, const net::MatchSettings& match,
                                double speed);
// A scripted player: joined, on its team, its design sent; kept by the state.
bool extra(Multiplayer& mp, const std::string& address, std::string_view name, std::uint8_t team,
           const std::string& design);
// The sample twin gun carrier's design text.
std::string twin_gun();

// The game's own server and connection, a second player on `team`, both
// ready for the match; false when hosting failed (said on standard error).
bool with_second_player(Multiplayer& mp, const std::string& design, const net::MatchSettings& match, double speed,
                        std::uint8_t team = 0);
// Starts the match and drives the player's vehicle toward `target` until the
// match clock reaches `until` or 30 s of real time passed; the scripted
// controls stay set.
void play(Multiplayer& mp, double until, sim::Vec2 target);

// The sample casemate named for the third player, its paint all hardened
// steel when `hard`.
std::string casemate_of_third(bool hard);
// Pauses the scene's server, so the picture shows the moment reached.
void freeze(Multiplayer& mp);

}  // namespace client::mp_scenes
