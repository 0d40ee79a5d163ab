/*
 * Converts between values and the texts recordings use: seconds to UTC stamps, checksums to
 * hexadecimal digits and back. Hash goes through hex16 and parse_hash, so writing and reading
 * share one notation. The store at the end runs its computation once and lets other threads look
 * without waiting.
 */
#include "net/replay/recording.hpp"

#include <chrono>

#include <fmt/format.h>

#include "sim/core/json.hpp"

namespace net {

void Hash::write_json(sim::json::Writer& w) const { w.string(replay::hex16(value)); }

sim::json::Status Hash::read_json(sim::json::Source& s, Hash& out) {
  std::string text;
  if (auto st = s.read_string(text, "a checksum"); !st) return st;
  auto v = replay::parse_hash(text);
  if (!v) return std::unexpected(s.at_position(sim::json::custom_error(fmt::format("'{}' is not a checksum", text))));
  out.value = *v;
  return {};
}

namespace replay {

UtcStamp utc_stamp(std::uint64_t seconds) {
  const std::uint64_t days = seconds / 86400;
  const std::uint64_t of_day = seconds % 86400;
  const std::uint64_t hours = of_day / 3600, minutes = of_day / 60 % 60, secs = of_day % 60;
  // Days since 1970-01-01 to a civil date: counted from 0000-03-01, so that
  // the leap day ends a year, in eras of 400 years (146097 days).
  const std::uint64_t z = days + 719468;
  const std::uint64_t era = z / 146097;
  const std::uint64_t day_of_era = z - era * 146097;
  // Leap days are taken out before the division by 365: one for each 1460 days, less one for each
  // 36524, and one for the era's last day, which would otherwise give year 400.
  const std::uint64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::uint64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Month 0 is March here. For 2025-03-07 `days` is 20154, `z` 739622, `era` 5 and `day_of_era`
  // 9137; that gives year 25 of the era, day 6 of the year, `mp` 0, and so day 7 of month 3 in
  // 2025.
  const std::uint64_t mp = (5 * day_of_year + 2) / 153;
  const std::uint64_t day = day_of_year - (153 * mp + 2) / 5 + 1;
  const std::uint64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::uint64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return {fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", year, month, day, hours, minutes, secs),
          fmt::format("{:04}-{:02}-{:02}T{:02}-{:02}-{:02}Z", year, month, day, hours, minutes, secs)};
}

std::uint64_t utc_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return s < 0 ? 0 : static_cast<std::uint64_t>(s);
}

UtcStamp utc_now() { return utc_stamp(utc_seconds()); }

std::string hex16(std::uint64_t v) { return fmt::format("{:016x}", v); }
std::string hex8(std::uint64_t v) { return fmt::format("{:08x}", v & 0xFFFFFFFFu); }

std::optional<std::uint64_t> parse_hash(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    // The shift would push out a set top digit. Leading zeros pass, so the length of the text is
    // not the limit.
    if (v > (UINT64_MAX >> 4)) return std::nullopt;
    v = v << 4 | static_cast<std::uint64_t>(digit);
  }
  return v;
}

std::optional<std::uint64_t> SimPrint::peek() const {
  if (!ready_.load(std::memory_order_acquire)) return std::nullopt;
  return value_;
}

std::uint64_t SimPrint::get(sim::FunctionRef<std::uint64_t()> compute) {
  std::call_once(once_, [&] {
    value_ = compute();
    // `value_` is written before the release store, so a peek() that sees `ready_` set reads the
    // finished value.
    ready_.store(true, std::memory_order_release);
  });
  return value_;
}

SimPrint& sim_print() {
  static SimPrint store;
  return store;
}

}  // namespace replay
}  // namespace net
