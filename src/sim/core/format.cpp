#include "sim/core/format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <string_view>

namespace sim {
namespace {

// Lays out the shortest digits of a finite, non-zero value. `sci` is
// to_chars' scientific text, such as "-1.5e+16".
void layout(std::string& out, std::string_view sci) {
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const auto e = sci.find('e');
  char digits[32];
  int n = 0;
  for (char c : sci.substr(0, e))
    if (c != '.') digits[n++] = c;
  int exponent = 0;
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
  const int point = exponent + 1;  // digits before the decimal point
  if (point > -5 && point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out.append(digits, static_cast<std::size_t>(n));
  } else if (point > 0 && point <= 16) {
    if (n <= point) {
      out.append(digits, static_cast<std::size_t>(n));
      out.append(static_cast<std::size_t>(point - n), '0');
      out += ".0";
    } else {
      out.append(digits, static_cast<std::size_t>(point));
      out += '.';
      out.append(digits + point, static_cast<std::size_t>(n - point));
    }
  } else {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits + 1, static_cast<std::size_t>(n - 1));
    }
    out += 'e';
    char buf[8];
    auto r = std::to_chars(buf, buf + sizeof buf, exponent);
    out.append(buf, r.ptr);
  }
}

template <class F>
void append_number(std::string& out, F v) {
  if (v == 0) {
    out += std::signbit(v) ? "-0.0" : "0.0";
    return;
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  layout(out, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

}  // namespace

void append_json_number(std::string& out, double v) { append_number(out, v); }
void append_json_number(std::string& out, float v) { append_number(out, v); }

std::string json_number(double v) {
  std::string s;
  append_json_number(s, v);
  return s;
}

namespace {

// The digits of a number a player reads: a zero, or a value that rounds to
// zero at the decimals shown, carries no sign ("0.00", never "-0.00").
std::string unsigned_zero(const char* begin, const char* end) {
  if (begin != end && *begin == '-' && std::all_of(begin + 1, end, [](char c) { return c == '0' || c == '.'; }))
    ++begin;
  return std::string(begin, end);
}

}  // namespace

std::string fixed(double v, int decimals) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return shortest(v);
  return unsigned_zero(buf, r.ptr);
}

namespace {

// Commas into the digits before the point (after a sign); a text without
// digits ("NaN", "inf") is left as it is.
std::string with_commas(std::string s) {
  const std::size_t first = !s.empty() && s.front() == '-' ? 1 : 0;
  std::size_t end = first;
  while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
  const std::size_t digits = end - first;
  if (digits <= 3) return s;
  std::string out;
  out.reserve(s.size() + (digits - 1) / 3);
  out.append(s, 0, first);
  for (std::size_t i = 0; i < digits; ++i) {
    if (i > 0 && (digits - i) % 3 == 0) out.push_back(',');
    out.push_back(s[first + i]);
  }
  out.append(s, end, std::string::npos);
  return out;
}

}  // namespace

std::string grouped(double v, int decimals) { return with_commas(fixed(v, decimals)); }

std::string grouped(std::int64_t n) { return with_commas(std::to_string(n)); }

std::string signed_fixed(double v, int decimals) {
  std::string s = fixed(v, decimals);
  const bool zero = std::all_of(s.begin(), s.end(), [](char c) { return c == '0' || c == '.'; });
  return zero || s.front() == '-' || s.front() == 'N' ? s : "+" + s;
}

std::string signed_reading(double v, int decimals) {
  std::string s = fixed(v, decimals);
  return s.front() == '-' || s.front() == 'N' ? s : "+" + s;
}

std::string up_to(double v, int most_decimals) {
  std::string s = fixed(v, std::clamp(most_decimals, 0, 17));
  if (std::isfinite(v) && s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

std::optional<PartsOfTotal> parts_of_total(std::span<const double> parts, double total, int decimals) {
  if (decimals < 0 || decimals > 9) return std::nullopt;
  double scale = 1.0;
  for (int i = 0; i < decimals; ++i) scale *= 10.0;
  // Whole units of the last decimal are exact below 2^53.
  constexpr double most = 9007199254740992.0;
  const auto countable = [&](double v) { return std::isfinite(v) && std::fabs(v * scale) < most / 4.0; };
  if (!countable(total) || !std::all_of(parts.begin(), parts.end(), countable)) return std::nullopt;
  PartsOfTotal out;
  // The total's units as `fixed` writes them (half to even from the exact
  // value): its own digits, read back.
  std::string digits = fixed(total, decimals);
  std::erase(digits, '.');
  std::from_chars(digits.data(), digits.data() + digits.size(), out.total);
  // The remainders to a billionth of a unit: equal decimals are equal,
  // whatever their binary forms leave over (5.34 and 0.54 both leave .4).
  std::vector<std::int64_t> rest;
  for (const double p : parts) {
    const double units = std::floor(p * scale);
    out.parts.push_back(static_cast<std::int64_t>(units));
    rest.push_back(std::llround((p * scale - units) * 1e9));
  }
  std::int64_t missing = out.total - std::accumulate(out.parts.begin(), out.parts.end(), std::int64_t{0});
  if (out.parts.empty()) return out;
  std::vector<std::size_t> order(out.parts.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Largest remainder first, the first of equal ones first.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rest[a] > rest[b]; });
  // A total far from its parts' sum (a caller's own total) spreads evenly
  // first; what is left goes by the remainders.
  const auto n = static_cast<std::int64_t>(order.size());
  for (std::int64_t& u : out.parts) u += missing / n;
  missing %= n;
  for (std::size_t k = 0; missing > 0; ++k, --missing) ++out.parts[order[k]];
  for (std::size_t k = order.size(); missing < 0; ++missing) --out.parts[order[--k]];
  return out;
}

PartsOfTotalText parts_of_total_text(std::span<const double> parts, double total, int decimals) {
  PartsOfTotalText out;
  out.total = fixed(total, decimals);
  const auto counted = parts_of_total(parts, total, decimals);
  if (!counted) {
    for (const double p : parts) out.parts.push_back(fixed(p, decimals));
    return out;
  }
  double scale = 1.0;
  for (int i = 0; i < decimals; ++i) scale *= 10.0;
  for (const std::int64_t u : counted->parts) out.parts.push_back(fixed(static_cast<double>(u) / scale, decimals));
  return out;
}

std::string shortest(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return unsigned_zero(buf, r.ptr);
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace sim
