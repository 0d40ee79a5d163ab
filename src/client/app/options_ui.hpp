#pragma once
// What the player's options do away from their record (settings/options.hpp):
// the copies read far from it, and the Options window.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "client/app/perf.hpp"
#include "client/platform/keys.hpp"
#include "client/settings/options.hpp"

namespace client::remembered {
struct ReplaySettings;
}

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

// The Options window on working copies of the options and of the replay
// settings; its close button clears `open`. What the caller hands on is its
// business.
void window(Options& options, remembered::ReplaySettings& replays, bool& open);
// The retention row ("Keep the newest {} automatic recordings", "all of
// them"), shared by the Options window and the Replays screen.
void retention_field(remembered::ReplaySettings& replays);
// The processors a benchmark may use: what the system reports, 1 to 32.
std::uint32_t core_count();
// Where reports go: a non-blank TAVROSEL_REPORTS_ADDR, else the option when
// not blank, else this computer; ":7778" when no port is given.
std::string report_receiver(std::string_view option);

}  // namespace client::options_ui
