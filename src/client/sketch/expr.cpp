/*
 * Turns formula text into an expression tree, evaluates it, and works out a list of named
 * parameters that may refer to one another. parse splits the text into tokens, runs the recursive
 * Parser over them and refuses what is left over; Expr::eval then walks the tree and asks a lookup
 * for each name. evaluate_parameters parses every parameter before resolving them depth first, and
 * evaluate applies another formula to those results. Numbers with units become metres or degrees,
 * and failures travel back as sentences inside Result.
 */
#include "client/sketch/expr.hpp"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>

#include <fmt/format.h>
#include <numbers>

#include "sim/core/utf8.hpp"
#include "sim/design/sketch.hpp"
#include "sim/core/angles.hpp"
#include "sim/core/format.hpp"

namespace client::expr {

namespace {

using sim::Result;

std::unexpected<std::string> refuse(std::string sentence) { return std::unexpected(std::move(sentence)); }

// The wording for messages; `functions` below is what is_function tests. A new function needs
// both, and a branch in call_function, whose last line treats any remaining name as ceil.
constexpr std::string_view function_list = "sqrt, abs, sin, cos, tan, asin, acos, atan, min, max, round, floor, ceil";
constexpr std::string_view functions[] = {"sqrt", "abs",  "sin", "cos", "tan",   "asin", "acos",
                                          "atan", "min",  "max", "round", "floor", "ceil"};
constexpr double to_radians = sim::degree;
constexpr double to_degrees = sim::degrees_per_radian;

bool is_function(std::string_view name) {
  for (const std::string_view f : functions)
    if (f == name) return true;
  return false;
}

// Scales lengths to metres and angles to degrees: 25 mm becomes 0.025 and 1 rad about 57.3. Only
// the number is kept, so the tree no longer knows which unit was written.
std::optional<double> unit_factor(std::string_view name) {
  if (name == "mm") return 0.001;
  if (name == "cm") return 0.01;
  if (name == "m" || name == "deg" || name == "\u00B0") return 1.0;
  if (name == "rad") return to_degrees;
  if (name == "in") return 0.0254;
  return std::nullopt;
}

// One character of UTF-8 text: its code point and its bytes. A byte that
// starts no valid sequence stands for itself as U+FFFD: an overlong form is
// no character (C0 8A is not a line break), as the renaming and every other
// reader of the text take it.
struct Char {
  char32_t code = 0;
  std::size_t size = 1;
};

Char char_at(std::string_view s, std::size_t i) {
  if (const auto c = sim::utf8::next_code_point(s, i)) return {c->first, c->second};
  return {0xFFFD, 1};
}

bool is_space(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Letters beyond ASCII without a character table: every code point outside
// the Latin-1 signs, the punctuation and symbol blocks and the private and
// special areas counts as one.
bool is_letter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  if (is_space(c) || c == 0xFFFD) return false;
  if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;
  if (c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, signs, arrows, shapes
  if (c >= 0x3000 && c <= 0x303F) return false;  // CJK punctuation
  if (c >= 0xE000 && c <= 0xF8FF) return false;  // private use
  if (c >= 0xFE00 && c <= 0xFE0F) return false;
  if (c >= 0xFF00 && c <= 0xFF20) return false;  // full-width signs and digits
  return true;
}

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

struct Tok {
  enum class Kind : std::uint8_t { Num, Name, Op };
  Kind kind = Kind::Num;
  double num = 0.0;
  std::string name;
  char op = 0;
};

Result<std::vector<Tok>> tokens_of(std::string_view s) {
  std::vector<Tok> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const Char c = char_at(s, i);
    if (is_space(c.code)) {
      i += c.size;
      continue;
    }
    const bool dot_digit = c.code == '.' && i + 1 < s.size() && is_digit(static_cast<unsigned char>(s[i + 1]));
    if (is_digit(c.code) || dot_digit) {
      // The run takes every digit and dot, so 1.2.3 is read as one piece and refused whole,
      // because from_chars stops before its end.
      std::size_t j = i;
      while (j < s.size() && (is_digit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
      // The e belongs to the number only if digits follow, with or without a sign: 2e3 is 2000,
      // while 2em is the number 2 followed by the name em.
      if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < s.size() && is_digit(static_cast<unsigned char>(s[k]))) {
          while (k < s.size() && is_digit(static_cast<unsigned char>(s[k]))) ++k;
          j = k;
        }
      }
      const std::string_view text = s.substr(i, j - i);
      double v = 0.0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      // A value too large for a float reads as infinity, as the standard
      // conversion gives it; only text that is no number is refused.
      if ((ec != std::errc() && ec != std::errc::result_out_of_range) || end != text.data() + text.size())
        return refuse(fmt::format("'{}' is not a number", text));
      // from_chars leaves v untouched when out of range. strtod tells the two cases apart,
      // infinity for 1e999 and zero for 1e-999, but needs a terminated string, hence the copy.
      if (ec == std::errc::result_out_of_range) v = std::strtod(std::string(text).c_str(), nullptr);
      out.push_back({Tok::Kind::Num, v, {}, 0});
      i = j;
      continue;
    }
    // The degree sign is a name token by itself, so 45° becomes a number and a unit, and letters
    // after the sign start a new token.
    if (c.code == 0xB0) {
      out.push_back({Tok::Kind::Name, 0.0, std::string(s.substr(i, c.size)), 0});
      i += c.size;
      continue;
    }
    if (is_letter(c.code)) {
      std::size_t j = i + c.size;
      while (j < s.size()) {
        const Char d = char_at(s, j);
        if (!(is_letter(d.code) || is_digit(d.code)) || d.code == 0xB0) break;
        j += d.size;
      }
      out.push_back({Tok::Kind::Name, 0.0, std::string(s.substr(i, j - i)), 0});
      i = j;
      continue;
    }
    if (c.size == 1 && std::string_view("+-*/^(),").find(s[i]) != std::string_view::npos) {
      out.push_back({Tok::Kind::Op, 0.0, {}, s[i]});
      ++i;
      continue;
    }
    return refuse(fmt::format("'{}' is not allowed here", s.substr(i, c.size)));
  }
  if (out.empty()) return refuse("empty");
  return out;
}

Expr num(double v) { return Expr{Expr::Kind::Num, v, {}, 0, {}}; }

// Recursive descent from the loosest binding to the tightest: sum, product, unary, power, atom.
// Every way back into the recursion passes through unary, which counts depth, as sum does. A
// refusal leaves `depth` raised, which is harmless because parsing ends there.
struct Parser {
  std::vector<Tok> tokens;
  std::size_t pos = 0;
  int depth = 0;

  const Tok* peek() const { return pos < tokens.size() ? &tokens[pos] : nullptr; }
  bool at_op(char op) const { return peek() && peek()->kind == Tok::Kind::Op && peek()->op == op; }

  // Counts a level of nesting; refuses past the deepest.
  std::optional<std::string> enter() {
    // One pair of parentheses costs two levels, one in sum and one in unary. The limit bounds the
    // call stack here and the nesting that eval later walks.
    if (++depth > deepest_formula) return std::string("the formula is nested too deeply");
    return std::nullopt;
  }

  // The loop folds to the left: 10 - 4 - 3 becomes (10 - 4) - 3 = 3.
  Result<Expr> sum() {
    if (auto deep = enter()) return refuse(*deep);
    auto left = product();
    if (!left) return left;
    while (at_op('+') || at_op('-')) {
      const char op = tokens[pos++].op;
      auto right = product();
      if (!right) return right;
      left = Expr{Expr::Kind::Bin, 0.0, {}, op, {std::move(*left), std::move(*right)}};
    }
    --depth;
    return left;
  }

  Result<Expr> product() {
    auto left = unary();
    if (!left) return left;
    while (at_op('*') || at_op('/')) {
      const char op = tokens[pos++].op;
      auto right = unary();
      if (!right) return right;
      left = Expr{Expr::Kind::Bin, 0.0, {}, op, {std::move(*left), std::move(*right)}};
    }
    return left;
  }

  // A sign binds more loosely than '^', so -2^2 is -(2^2) = -4. A leading plus leaves no node in
  // the tree.
  Result<Expr> unary() {
    if (auto deep = enter()) return refuse(*deep);
    Result<Expr> out;
    if (at_op('-')) {
      ++pos;
      auto inner = unary();
      if (!inner) return inner;
      out = Expr{Expr::Kind::Neg, 0.0, {}, 0, {std::move(*inner)}};
    } else if (at_op('+')) {
      ++pos;
      out = unary();
    } else {
      out = power();
    }
    --depth;
    return out;
  }

  // Reading the exponent through unary allows 2^-1 and groups to the right: 2^3^2 is 2^9 = 512,
  // since the inner unary takes 3^2 whole.
  Result<Expr> power() {
    auto base = atom();
    if (!base) return base;
    if (!at_op('^')) return base;
    ++pos;
    auto exponent = unary();
    if (!exponent) return exponent;
    return Expr{Expr::Kind::Bin, 0.0, {}, '^', {std::move(*base), std::move(*exponent)}};
  }

  Result<Expr> atom() {
    const Tok* t = peek();
    if (!t) return refuse("the formula stops short");
    if (t->kind == Tok::Kind::Num) {
      double v = t->num;
      ++pos;
      // A name right after a literal must be a unit, with or without a space between. It binds
      // tighter than any operator, so 2^3 mm raises 2 to 0.003. A unit after a parenthesis is left
      // over and refused in parse.
      if (const Tok* u = peek(); u && u->kind == Tok::Kind::Name) {
        const auto factor = unit_factor(u->name);
        if (!factor)
          return refuse(fmt::format("'{}' after a number: write an operator, or a unit (mm, cm, m, deg, rad)", u->name));
        v *= *factor;
        ++pos;
      }
      return num(v);
    }
    if (t->kind == Tok::Kind::Name) {
      const std::string name = t->name;
      ++pos;
      if (at_op('(')) {
        ++pos;
        if (!is_function(name)) return refuse(fmt::format("'{}' is not a function (there are {})", name, function_list));
        Expr call{Expr::Kind::Call, 0.0, name, 0, {}};
        if (at_op(')')) {
          ++pos;
        } else {
          while (true) {
            auto arg = sum();
            if (!arg) return arg;
            call.args.push_back(std::move(*arg));
            if (at_op(',')) {
              ++pos;
              continue;
            }
            if (at_op(')')) {
              ++pos;
              break;
            }
            return refuse(fmt::format("missing ')' after the arguments of {}", name));
          }
        }
        // Checking the count here is what lets call_function read a[0] without testing for an
        // empty list.
        const bool many = name == "min" || name == "max";
        if (many ? call.args.empty() : call.args.size() != 1)
          return refuse(fmt::format("{} takes {} value{}", name, many ? "one or more" : "one", many ? "s" : ""));
        return call;
      }
      // Settled before any lookup, so a parameter named pi is never read by a formula.
      if (name == "pi") return num(std::numbers::pi);
      return Expr{Expr::Kind::Var, 0.0, name, 0, {}};
    }
    if (t->op == '(') {
      ++pos;
      auto inner = sum();
      if (!inner) return inner;
      if (!at_op(')')) return refuse("missing ')'");
      ++pos;
      return inner;
    }
    return refuse(fmt::format("'{}' where a number or a name should be", t->op));
  }
};

// Angles go in and come out in degrees: sin of 30 is 0.5 and atan of 1 is 45, up to rounding.
Result<double> call_function(const std::string& f, std::span<const double> a) {
  const double x = a[0];
  if (f == "sqrt") {
    if (x < 0.0) return refuse("square root of a negative number");
    return std::sqrt(x);
  }
  if (f == "abs") return std::fabs(x);
  if (f == "sin") return std::sin(x * to_radians);
  if (f == "cos") return std::cos(x * to_radians);
  if (f == "tan") return finite(std::tan(x * to_radians), "tan of 90\u00B0");
  if (f == "asin" || f == "acos") {
    if (std::fabs(x) > 1.0) return refuse(fmt::format("{} of a number beyond 1", f));
    return (f == "asin" ? std::asin(x) : std::acos(x)) * to_degrees;
  }
  if (f == "atan") return std::atan(x) * to_degrees;
  if (f == "min" || f == "max") {
    const bool lowest = f == "min";
    double best = lowest ? INFINITY : -INFINITY;
    for (const double v : a) {
      // NaN values are skipped; if there is nothing else, the starting infinity is returned.
      if (std::isnan(v)) continue;
      if (lowest ? v < best : v > best) best = v;
    }
    return best;
  }
  if (f == "round") return std::round(x);
  if (f == "floor") return std::floor(x);
  return std::ceil(x);
}

}  // namespace

bool starts_name(char32_t c) { return is_letter(c); }

// Must agree with the loop in tokens_of, or a name accepted by this rule would be split into
// several tokens there.
bool continues_name(char32_t c) { return c != 0xB0 && (is_letter(c) || is_digit(c)); }

Result<Expr> parse(std::string_view text) {
  if (sim::utf8::count(text) > longest_formula)
    return refuse(fmt::format("the formula is too long: keep it within {} characters", longest_formula));
  auto tokens = tokens_of(text);
  if (!tokens) return std::unexpected(std::move(tokens.error()));
  Parser p{std::move(*tokens), 0, 0};
  auto e = p.sum();
  if (!e) return e;
  // sum stops at the first token it cannot use. In 2 3 that is a second value, in 2) a stray
  // parenthesis, and in 2(3) an opening one, which is out of place because multiplication must be
  // written.
  if (const Tok* left = p.peek()) {
    if (left->kind != Tok::Kind::Op) return refuse("two values in a row: an operator is missing");
    if (left->op == ')') return refuse("one ')' too many");
    return refuse(fmt::format("'{}' is out of place", left->op));
  }
  return e;
}

Result<double> finite(double value, std::string_view sentence) {
  if (std::isfinite(value)) return value;
  return refuse(std::string(sentence));
}

// The left operand is evaluated before the right and arguments in order, so the first failure met
// is the one reported, with its sentence unchanged.
Result<double> Expr::eval(sim::FunctionRef<Result<double>(std::string_view)> lookup) const {
  switch (kind) {
    case Kind::Num: return value;
    case Kind::Var: return lookup(name);
    case Kind::Neg: {
      auto v = args[0].eval(lookup);
      if (!v) return v;
      return -*v;
    }
    case Kind::Bin: {
      auto l = args[0].eval(lookup);
      if (!l) return l;
      auto r = args[1].eval(lookup);
      if (!r) return r;
      switch (op) {
        case '+': return *l + *r;
        case '-': return *l - *r;
        case '*': return *l * *r;
        case '/':
          if (*r == 0.0) return refuse("division by zero");
          return *l / *r;
        // Only '^' reaches the default. A negative base with a fractional exponent gives NaN and
        // 0^-1 gives infinity; both are refused.
        default: return finite(std::pow(*l, *r), "a power that has no value");
      }
    }
    case Kind::Call: {
      std::vector<double> values;
      values.reserve(args.size());
      for (const Expr& a : args) {
        auto v = a.eval(lookup);
        if (!v) return v;
        values.push_back(*v);
      }
      return call_function(name, values);
    }
  }
  return value;
}

// Adds each name once, in order of first appearance, to what `names` already holds. Function names
// live in Call nodes and are not collected.
void Expr::collect_names(std::vector<std::string>& names) const {
  if (kind == Kind::Var) {
    for (const std::string& n : names)
      if (n == name) return;
    names.push_back(name);
    return;
  }
  for (const Expr& a : args) a.collect_names(names);
}

namespace {

// Depth-first evaluation with stored results. `parsed` and `slots` run parallel to `parameters`;
// an empty slot means not settled yet. `stack` holds the parameters now being worked out, from the
// outermost inwards, and meeting one of them again is a loop.
struct ParameterWalk {
  std::span<const sim::Parameter> parameters;
  std::map<std::string, std::size_t, std::less<>> first;  // name to the first parameter having it
  std::vector<Result<Expr>> parsed;
  std::vector<std::optional<Result<double>>> slots;
  std::vector<std::size_t> stack;

  bool on_stack(std::size_t i) const {
    for (const std::size_t s : stack)
      if (s == i) return true;
    return false;
  }

  Result<double> visit(std::size_t i) {
    if (slots[i]) return *slots[i];
    if (on_stack(i)) {
      std::string loop;
      bool started = false;
      // Names only the loop itself: with x, a, b on the stack and a asked for again, the text is a
      // → b → a, without x.
      for (const std::size_t s : stack) {
        if (s == i) started = true;
        if (started) loop += parameters[s].name + " \u2192 ";
      }
      return refuse("depends on itself: " + loop + parameters[i].name);
    }
    if (!parsed[i]) {
      slots[i] = std::unexpected(parsed[i].error());
      return *slots[i];
    }
    stack.push_back(i);
    std::vector<std::string> names;
    parsed[i]->collect_names(names);
    std::map<std::string, double, std::less<>> known;
    std::optional<std::string> failure;
    for (const std::string& n : names) {
      // The walk goes on after a failure, so the other names are still visited, but only the first
      // failure is reported.
      const auto it = first.find(n);
      if (it == first.end()) {
        if (!failure) failure = fmt::format("unknown name '{}'", n);
        continue;
      }
      const Result<double> v = visit(it->second);
      if (v) {
        known.emplace(n, *v);
      } else if (!failure) {
        // A loop's sentence passes up whole, while other failures shrink to the name directly
        // used. The opening words "depends on itself" are the marker, here and below, so rewording
        // the sentence above means changing all three places.
        failure = v.error().starts_with("depends on itself") ? v.error() : fmt::format("'{}' has no value", n);
      }
    }
    stack.pop_back();
    Result<double> result = failure ? Result<double>(std::unexpected(*failure))
                                    : parsed[i]->eval([&](std::string_view n) -> Result<double> {
                                        const auto it = known.find(n);
                                        if (it == known.end()) return refuse(fmt::format("unknown name '{}'", n));
                                        return it->second;
                                      });
    // A loop failure is stored only for the outermost parameter. With a = b and b = a, visiting a
    // stores a's failure and leaves b's slot empty; b is settled when its own turn comes, with the
    // stack empty.
    const bool loop_inside = !result && result.error().starts_with("depends on itself") && !stack.empty();
    if (!loop_inside) slots[i] = result;
    return result;
  }
};

}  // namespace

std::vector<Result<double>> evaluate_parameters(std::span<const sim::Parameter> parameters) {
  ParameterWalk w{parameters, {}, {}, std::vector<std::optional<Result<double>>>(parameters.size()), {}};
  // All names and formulas must be in place before the first visit, because a parameter may refer
  // to a later one. A repeated name still gets its own result, but references find the first.
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    w.first.emplace(parameters[i].name, i);  // emplace keeps the first
    w.parsed.push_back(parse(parameters[i].value));
  }
  std::vector<Result<double>> out;
  out.reserve(parameters.size());
  for (std::size_t i = 0; i < parameters.size(); ++i) out.push_back(w.visit(i));
  return out;
}

// `values` are matched to `parameters` by index, as evaluate_parameters returns them. The first
// parameter with the name decides, even if it failed; one beyond the end of `values` has no value.
Result<double> evaluate(const Expr& e, std::span<const sim::Parameter> parameters,
                        std::span<const Result<double>> values) {
  return e.eval([&](std::string_view name) -> Result<double> {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      if (parameters[i].name != name) continue;
      if (i < values.size() && values[i]) return *values[i];
      return refuse(fmt::format("'{}' has no value", name));
    }
    return refuse(fmt::format("unknown name '{}'", name));
  });
}

std::string format_number(double value, int decimals) { return sim::up_to(value, decimals); }

}  // namespace client::expr
