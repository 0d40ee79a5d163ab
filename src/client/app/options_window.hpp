#pragma once
// The Options window, over working copies of the player's options and of
// the replay settings, with the two readings only it makes: the processors a
// benchmark may use and where bug reports go.

#include <cstdint>
#include <string>
#include <string_view>

#include "client/settings/options.hpp"
#include "client/ui/options_ui.hpp"

namespace client::options_ui {

// The Options window on working copies of the options and of the replay
// settings; its close button clears `open`. What the caller hands on is its
// business. It opens in the room between `top` and `foot` (the workplace's
// bars), over none of the top bar's controls (Escape closes it: the
// application's `close_options_on_escape`).
void window(Options& options, remembered::ReplaySettings& replays, bool& open, float top, float foot);
// The processors a benchmark may use: what the system reports, 1 to 32.
std::uint32_t core_count();
// Where reports go: a non-blank TAVROSEL_REPORTS_ADDR, else the option when
// not blank, ":7778" when no port is given; empty when neither names a
// receiver (nothing is sent then).
std::string report_receiver(std::string_view option);

}  // namespace client::options_ui
