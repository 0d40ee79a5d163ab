#pragma once
// A match's settings told in a few plain lines (the map, the mode or the
// career mission, the budget, fog, the mode's own rules, the limits, the
// bots), for the lobby's match panel and a replay's side panel.

#include <string>
#include <vector>

namespace net {
struct MatchSettings;
}

namespace client::mp {

// How a sandbox ends, for the host's settings and everyone's lines alike:
// it has no time or score limit (see net::match_time_limit).
inline constexpr const char* sandbox_limits_line = "No limits: anyone ends it from the menu";

std::vector<std::string> settings_lines(const net::MatchSettings& settings);

}  // namespace client::mp
