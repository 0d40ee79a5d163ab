#pragma once
// The prepared scenes of the Replays screen: made-up matches played offline
// into a private folder of the run, altered where a scene needs it, and the
// screen opened on them through its state.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/multiplayer/mp_scenes.hpp"
#include "net/protocol/settings.hpp"

namespace client {
class Multiplayer;
}
namespace client::replays {
struct ReplaysUi;
}

namespace client::replay_scenes {

// The human player of every made-up match: the player the multiplayer
// scenes show, so that every prepared scene has one host.
inline constexpr std::string_view host_name = mp_scenes::host_name;

// Stages scene 0 to 6: "replays", "replays-verify", "replay-playback",
// "replay-fog", "replay-scores", "replay-decided", "replay-ended".
void stage(std::uint8_t scene, replays::ReplaysUi& ui, Multiplayer& mp);

// Plays one match offline, recorded into the folder; the recording's path,
// or none (the reason on standard error).
std::optional<std::filesystem::path> record(const std::filesystem::path& folder, const net::MatchSettings& settings,
                                            const std::vector<std::pair<std::string, std::uint8_t>>& players,
                                            std::uint64_t seed, std::uint64_t tick_limit);

}  // namespace client::replay_scenes
