/*
 * Turns the text typed for one dimension into a changed copy of the round. apply_typed finds the
 * shell at the path, takes unit words off according to the kind of value, has number work out the
 * rest and converts the result to the measure the round keeps it in. The result must then pass the
 * hard range before it is set. Each failure comes back as a sentence, and the round passed in is
 * left as it was.
 */
#include "client/shellboard/typed.hpp"

#include <array>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "client/shellboard/drag.hpp"
#include "client/sketch/expr.hpp"
#include "sim/core/format.hpp"
#include "sim/core/utf8.hpp"

namespace client::shellboard {

namespace {

using K = Value::Kind;

// None of these ends with another of them, so their order does not matter here.
constexpr std::array<std::string_view, 3> calibre_words{"calibres", "calibers", "cal"};

// Returns a view into the caller's text, empty when the text is all blanks.
std::string_view trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<std::string> strip_one(std::string_view text, std::string_view suffix) {
  const std::array<std::string_view, 1> one{suffix};
  return strip_suffix(text, one);
}

// Whether the character starting at byte i is a letter.
bool letter_at(std::string_view text, std::size_t i) {
  // The end of the text counts as no letter, so a unit standing last is accepted.
  if (i >= text.size()) return false;
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) return std::isalpha(c) != 0;
  const auto cp = sim::utf8::next_code_point(text, i);
  return cp && expr::starts_name(cp->first) && cp->first != U'_';
}

}  // namespace

// A syntax error keeps the parser's own words and a name gets the sentence below, so both come
// back through the same error path.
sim::Result<double> number(std::string_view text) {
  auto parsed = expr::parse(text);
  if (!parsed) return std::unexpected(parsed.error());
  return parsed->eval([](std::string_view name) -> sim::Result<double> {
    return std::unexpected(fmt::format("'{}' is not known here: type a number", name));
  });
}

// The first suffix that matches wins, so a suffix must stand before any shorter one it ends with.
// A text that is only the suffix gives an empty string, not nullopt.
std::optional<std::string> strip_suffix(std::string_view text, std::span<const std::string_view> suffixes) {
  for (const std::string_view suffix : suffixes) {
    // Without this the unsigned subtraction below would wrap around.
    if (text.size() < suffix.size()) continue;
    if (!sim::ascii_iequal(text.substr(text.size() - suffix.size()), suffix)) continue;
    // "90 KG" without "kg" leaves "90 ", trimmed to "90".
    return std::string(trimmed(text.substr(0, text.size() - suffix.size())));
  }
  return std::nullopt;
}

bool has_length_unit(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.')) continue;
    std::size_t j = i + 1;
    while (j < text.size() && text[j] == ' ') ++j;
    // "mm" must come before "m": tried first, "m" would match in "5 mm", meet the second m as a
    // letter and end the search.
    for (const std::string_view unit : {"mm", "cm", "in", "m"}) {
      if (text.substr(j, unit.size()) == unit) {
        if (!letter_at(text, j + unit.size())) return true;
        // Leaves only the unit loop: in "3 max" the "m" runs on into a word, and the scan goes on
        // to the next digit.
        break;
      }
    }
  }
  return false;
}

sim::Result<sim::ShellDesign> apply_typed(const sim::ShellDesign& root, std::span<const std::size_t> path, Value value,
                                          std::string_view typed, const Setting& setting) {
  const sim::ShellDesign* shell = resolve(root, path);
  if (!shell) return std::unexpected("nothing to set");
  const std::string_view text = trimmed(typed);
  if (text.empty()) return std::unexpected("type a value");
  const bool full = sim::ascii_iequal(text, "full");
  const double d = shell->caliber;

  sim::Result<double> w = 0.0;
  switch (value.kind) {
    case K::Length:
    case K::Standoff:
      if (const auto rest = strip_suffix(text, calibre_words)) {
        w = number(*rest);
      } else {
        w = number(text);
        // A bare number is already in calibres; a length is in metres and is divided by the
        // calibre. At 0.1 m, "250 mm" is 0.25 / 0.1 = 2.5.
        if (w && has_length_unit(text)) *w /= d;
      }
      break;
    case K::Calibre:
    case K::Wall:
    case K::Cavity:
      if (value.kind == K::Cavity && full) {
        w = shell->derive().max_cavity;
      } else {
        w = number(text);
        // A bare number is millimetres, so "5" becomes 0.005; with a unit it is in metres already.
        if (w && !has_length_unit(text)) *w /= 1000.0;
      }
      break;
    case K::Charge:
      if (full) {
        // The chamber of the setting's gun, in calibres, but at least 0.5.
        w = std::max(0.5, sim::shell_model::chamber_calibres(setting.gun.caliber, setting.gun.breech_length));
      } else if (const auto rest = strip_suffix(text, calibre_words)) {
        w = number(*rest);
      } else if (const auto kg = strip_one(text, "kg")) {
        w = number(*kg);
        // A powder mass becomes a charge length in calibres at this shell's own calibre.
        if (w) *w = sim::ShellDesign::charge_calibres_for(d, *w);
      } else {
        w = number(text);
        if (w && has_length_unit(text)) *w /= d;
      }
      break;
    case K::Throw:
      if (const auto rest = strip_one(text, "m/s")) {
        w = number(*rest);
      } else {
        w = number(text);
      }
      break;
    case K::Direction:
    case K::Spread:
      if (const auto rest = strip_one(text, "left")) {
        w = number(*rest);
      } else if (const auto right = strip_one(text, "right")) {
        w = number(*right);
        // Left is positive, so "3 right" gives -3.
        if (w) *w = -*w;
      } else {
        w = number(text);
      }
      break;
    case K::Count:
      w = number(text);
      if (w && std::fabs(*w - std::round(*w)) > 1e-9) return std::unexpected("a whole number");
      break;
  }
  if (!w) return std::unexpected(w.error());
  // A NaN fails every comparison and would slip through both range checks below.
  if (!std::isfinite(*w)) return std::unexpected("not a number");
  const std::optional<HardRange> range = hard_range(root, path, value, setting);
  if (!range) return std::unexpected("nothing to set");
  // Lets a value typed exactly at a limit survive rounding: 2.5 gets a slack of 3.5e-9.
  const double tol = (std::fabs(*w) + 1.0) * 1e-9;
  if (*w < range->low.at - tol) return std::unexpected(range->low.text);
  if (*w > range->high.at + tol) return std::unexpected(range->high.text);
  sim::ShellDesign out = root;
  set(out, path, value, *w);
  return out;
}

}  // namespace client::shellboard
