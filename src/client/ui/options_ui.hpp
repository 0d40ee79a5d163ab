#pragma once
// What the player's options do away from their record (settings/options.hpp):
// the copies read far from it, which `publish` writes, and the retention row
// the Options window and the Replays screen share.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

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

// The Options window's sections, top to bottom: the heading the window
// draws and what the hover text of the buttons that open it calls what the
// section holds, so that the two never part.
struct Section {
  std::string_view heading;
  std::string_view holds;
};
inline constexpr std::array<Section, 5> sections = {{
    {"Keyboard", "keyboard layout"},
    {"View", "how the view follows the mouse, names over bots, the performance read-out, the hit preview"},
    {"Benchmark", "benchmark threads and runs"},
    {"Replays", "replays kept"},
    {"Bug reports", "bug reports"},
}};
// The hover text of an Options button: what the sections hold, in order
// (made once, for the life of the process).
std::string_view window_hover();

// The hover text of a control that begins a bug report: what it saves
// (`saved`, a sentence's start, "Save ..."), where, and whether it goes
// anywhere: under "never send" where it is kept. (With no receiver named
// the words hold: the Options name none, and the report window says how to
// name one.)
std::string report_hover(std::string_view saved, ReportSending sending);

// The retention row ("Keep the newest {} automatic recordings", "all of
// them"), shared by the Options window and the Replays screen.
void retention_field(remembered::ReplaySettings& replays);

}  // namespace client::options_ui
