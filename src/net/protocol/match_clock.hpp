#pragma once
// The match clock in whole seconds, as the match banners (live and
// replayed) and the results show it: one rounding for all of them, so that
// they agree at the tick a match is decided.
//
// The world's clock adds 1/60 s a tick, and its sum drifts off the whole
// seconds a little: 7200 ticks make 119.99999999999447 s, 18000 make
// 300.00000000000637 s. Rounded up as it stands, the reading of a time
// limit just reached left "0:01" on the clock, and a five-minute match
// lasted "5:01". A reading within `slack_s` above a whole second counts as
// that second: far less than a tick, far more than the drift of the
// longest match a lobby allows (under 1e-7 s in three hours).

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <fmt/format.h>

namespace net::match_clock {

inline constexpr double slack_s = 1e-6;

// The whole seconds of a reading, rounded up; 0 for none (or NaN), and the
// largest count for a reading past it.
inline std::uint64_t whole_seconds(double seconds) {
  const double up = std::ceil(seconds - slack_s);
  if (!(up > 0.0)) return 0;
  constexpr double beyond = 18446744073709551616.0;  // 2^64
  return up >= beyond ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(up);
}

// The whole seconds left of a time limit at a reading of the clock; 0 once
// the limit is reached.
inline std::uint64_t seconds_left(double limit_s, double now_s) { return whole_seconds(limit_s - now_s); }

// Minutes and seconds, under a minute too ("0:41"), so that a clock reads
// the same way as it runs down.
inline std::string text(std::uint64_t seconds) { return fmt::format("{}:{:02}", seconds / 60, seconds % 60); }
inline std::string text_of(double seconds) { return text(whole_seconds(seconds)); }

}  // namespace net::match_clock
