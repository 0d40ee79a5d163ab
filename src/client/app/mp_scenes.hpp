#pragma once
// Staging steps of the multiplayer scenes that other families of scenes
// share (the bug-report scene over a match): hosting a match on 127.0.0.1
// with a scripted second player, and playing it for a while.

#include <cstdint>
#include <string>

namespace net {
struct MatchSettings;
}
namespace sim {
struct Vec2;
}

namespace client {
class Multiplayer;
}

namespace client::app::mp_scenes {

// The game's own server and connection, a second player on `team`, both
// ready for the match; false when hosting failed (said on standard error).
bool with_second_player(Multiplayer& mp, const std::string& design, const net::MatchSettings& match, double speed,
                        std::uint8_t team);
// Starts the match and drives the player's vehicle toward `target` until the
// match clock reaches `until` or 30 s of real time passed; the scripted
// controls stay set.
void play(Multiplayer& mp, double until, sim::Vec2 target);

}  // namespace client::app::mp_scenes
