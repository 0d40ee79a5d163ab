#pragma once
// The match clock in whole seconds, as the match banners (live and
// replayed), the results and the replays show it: a time left rounds up, a
// time gone (a length, a moment of the match) rounds down, so that with a
// time limit of whole seconds the two always add up to the limit, and every
// reading of one length is the same.
//
// The world's clock adds 1/60 s a tick, and its sum drifts off the whole
// seconds a little: 7200 ticks make 119.99999999999447 s, 18000 make
// 300.00000000000637 s. Rounded as it stands, the reading of a time limit
// just reached left "0:01" on the clock, and a two-minute match lasted
// "1:59". A reading within `slack_s` of a whole second counts as that
// second: far less than a tick, far more than the drift of the longest
// match a lobby allows (under 1e-7 s in three hours).

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <fmt/format.h>

namespace net::match_clock {

inline constexpr double slack_s = 1e-6;

// A whole number of seconds as a count: 0 for none (or NaN), the largest
// count past it.
inline std::uint64_t count_of(double whole) {
  if (!(whole > 0.0)) return 0;
  constexpr double beyond = 18446744073709551616.0;  // 2^64
  return whole >= beyond ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(whole);
}

// The whole seconds of a reading, rounded up: a time left.
inline std::uint64_t whole_seconds(double seconds) { return count_of(std::ceil(seconds - slack_s)); }

// The whole seconds gone at a reading, rounded down: a length, or the
// moment of a match.
inline std::uint64_t elapsed_seconds(double seconds) { return count_of(std::floor(seconds + slack_s)); }

// The whole seconds left of a time limit at a reading of the clock; 0 once
// the limit is reached.
inline std::uint64_t seconds_left(double limit_s, double now_s) { return whole_seconds(limit_s - now_s); }

// Minutes and seconds, under a minute too ("0:41"), so that a clock reads
// the same way as it runs down.
inline std::string text(std::uint64_t seconds) { return fmt::format("{}:{:02}", seconds / 60, seconds % 60); }
inline std::string text_of(double seconds) { return text(whole_seconds(seconds)); }
// A time gone: the length of a match or a recording, a moment of it.
inline std::string elapsed_text(double seconds) { return text(elapsed_seconds(seconds)); }
// The same of a count of ticks, 60 a second.
inline std::string tick_text(std::uint64_t ticks) { return text(ticks / 60); }

}  // namespace net::match_clock
