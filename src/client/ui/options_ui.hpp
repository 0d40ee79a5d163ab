#pragma once
// What the player's options do away from their record (settings/options.hpp):
// the copies read far from it, which `publish` writes, and the retention row
// the Options window and the Replays screen share.

#include <atomic>
#include <cstdint>

#include "client/settings/options.hpp"

namespace client::remembered {
struct ReplaySettings;
}

namespace client::hit_preview {

// The current mode and pace, mirrored from the options.
extern thread_local options_ui::HitPreviewMode MODE;
extern thread_local options_ui::Pace PACE;

}  // namespace client::hit_preview

namespace client::options_ui {

// Which computer-driven vehicles the world view names, for code far from the
// options; written with release ordering on the UI thread.
extern std::atomic<std::uint8_t> BOT_NAMES;
// While set, the options window keeps its end in view (a prepared scene's).
inline std::atomic<bool> SHOW_END{false};
BotNames bot_names();

// Mirrors the options read far from the record: the layout into
// `keys::LAYOUT`, the bot names into `BOT_NAMES`, the read-out into
// `perf::MODE`, the hit preview's mode and pace into `hit_preview::MODE` and
// `hit_preview::PACE`. Called on the UI thread whenever the options are
// handed over, and once when the application starts.
void publish(const Options& options);

// The retention row ("Keep the newest {} automatic recordings", "all of
// them"), shared by the Options window and the Replays screen.
void retention_field(remembered::ReplaySettings& replays);

}  // namespace client::options_ui
