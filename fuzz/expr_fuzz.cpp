// Feeds arbitrary bytes to the formula language: the first line is a
// formula, each further line "name=formula" a parameter of the design. The
// parameters are evaluated (loops and all), the formula parsed, evaluated
// and its names renamed, as the typed-size box, the dimensions and the
// parameter table do. Nothing may crash or hang; a text over the length cap
// (in characters) must be refused; a dimension's value must be in its
// range; renaming a name to itself must give the text back; renaming a name
// and its parameter to a fresh name must give the same value, bit for bit.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/sketch/expr.hpp"
#include "client/sketch/settling.hpp"
#include "fuzz/fuzz_target.hpp"
#include "sim/core/utf8.hpp"
#include "sim/design/design.hpp"

namespace fuzz_expr {

namespace {

bool same(const sim::Result<double>& a, const sim::Result<double>& b) {
  if (a.has_value() != b.has_value()) return false;
  return a ? std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b) : a.error() == b.error();
}

bool is_function(std::string_view n) {
  for (const std::string_view f : {"abs", "sin", "cos", "tan", "asin", "acos", "atan", "sqrt", "min", "max", "round",
                                   "floor", "ceil", "pi"})
    if (n == f) return true;
  return false;
}

}  // namespace

TAVROSEL_FUZZ_TARGET(expr) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t first_end = std::min(all.find('\n'), all.size());
  const std::string_view text = all.substr(0, first_end);
  std::vector<sim::Parameter> params;
  for (std::size_t at = first_end; at < all.size() && params.size() < 8;) {
    const std::size_t from = at + 1;
    const std::size_t end = std::min(all.find('\n', from), all.size());
    const std::string_view l = all.substr(std::min(from, all.size()), end - std::min(from, all.size()));
    const std::size_t eq = l.find('=');
    if (eq != std::string_view::npos) params.push_back({std::string(l.substr(0, eq)), std::string(l.substr(eq + 1))});
    at = end;
  }

  const auto values = client::expr::evaluate_parameters(params);
  if (values.size() != params.size()) __builtin_trap();

  // As a dimension's value: a length more than zero, an angle from 0 to π.
  const auto length = client::sketching::dimension_value({sim::Measure::Length{1}}, text, params, values);
  if (length && !(std::isfinite(*length) && *length > 0.0)) __builtin_trap();
  const auto angle = client::sketching::dimension_value({sim::Measure::Angle{1, 2}}, text, params, values);
  if (angle && !(*angle >= 0.0 && *angle <= 3.141592653589794)) __builtin_trap();

  const auto parsed = client::expr::parse(text);
  if (sim::utf8::count(text) > client::expr::longest_formula && parsed) __builtin_trap();
  if (!parsed) return 0;
  // Sums and products may overflow; the callers test for finite values.
  const auto value = client::expr::evaluate(*parsed, params, values);
  if (value) (void)client::expr::format_number(*value, 3);

  std::vector<std::string> names;
  parsed->collect_names(names);
  for (const std::string& n : names) {
    if (client::sketching::rename_in(text, n, n) != text) __builtin_trap();
    // A fresh name for it, in the formula and the parameters alike.
    const std::string fresh = "zq_renamed";
    if (is_function(n) || text.find(fresh) != std::string_view::npos) continue;
    bool clash = false;
    for (const auto& p : params) clash = clash || p.name == fresh || p.value.find(fresh) != std::string::npos;
    if (clash) continue;
    std::vector<sim::Parameter> renamed = params;
    bool too_long = false;
    for (auto& p : renamed) {
      if (p.name == n) p.name = fresh;
      p.value = client::sketching::rename_in(p.value, n, fresh);
      too_long = too_long || sim::utf8::count(p.value) > client::expr::longest_formula;
    }
    const std::string renamed_text = client::sketching::rename_in(text, n, fresh);
    if (too_long || sim::utf8::count(renamed_text) > client::expr::longest_formula) continue;
    const auto again = client::expr::parse(renamed_text);
    if (!again) __builtin_trap();
    const auto renamed_values = client::expr::evaluate_parameters(renamed);
    const auto v = client::expr::evaluate(*again, renamed, renamed_values);
    // The sentences name the names, so only values are compared.
    if (value.has_value() != v.has_value() || (value && !same(value, v))) __builtin_trap();
  }
  return 0;
}

}  // namespace fuzz_expr
