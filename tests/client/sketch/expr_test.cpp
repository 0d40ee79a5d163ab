// The formula language of every typed value: tokens, grammar, units,
// functions, parameters in dependency order, and shown numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "client/sketch/expr.hpp"
#include "sim/design/sketch.hpp"
#include "sim/core/angles.hpp"

namespace client {
namespace {

// Each row passes through both stages, parsing and evaluating, and whichever fails first supplies
// the refusal. The sentences are compared word for word because they are what the caller gets to
// show.
TEST(Formulas, ValuesAndRefusals) {
  struct Case {
    std::string_view text;
    double value;
    // Empty means that the formula must succeed with value; otherwise value is ignored.
    std::string_view refusal;
  };
  // Powers bind tighter than a leading minus, so -2^2 is -4, and group from the right, so 2^3^2 is
  // 2^9 = 512. A unit binds tighter still: 3 mm^2 is 0.003² = 0.000009. Lengths come out in metres
  // and angles in degrees, so atan(1) is 45.
  const Case cases[] = {
      {"-2^2", -4, ""},
      {"2^3^2", 512, ""},
      {"2^-1", 0.5, ""},
      {"2*-3", -6, ""},
      {"--2", 2, ""},
      {"+2", 2, ""},
      {"150 mm", 0.15, ""},
      {"150mm", 0.15, ""},
      {"30\u00B0", 30, ""},
      {"1 rad", sim::degrees_per_radian, ""},
      {"2 in", 0.0508, ""},
      {"3 mm^2", 0.000009, ""},
      {"1e-3", 0.001, ""},
      {"max(1, 5, 3)", 5, ""},
      {"atan(1)", 45, ""},
      {"round(-2.5)", -3, ""},
      {"2 x", 0, "'x' after a number: write an operator, or a unit (mm, cm, m, deg, rad)"},
      {"x mm", 0, "two values in a row: an operator is missing"},
      {"1.2.3", 0, "'1.2.3' is not a number"},
      {"1e", 0, "'e' after a number: write an operator, or a unit (mm, cm, m, deg, rad)"},
      {".", 0, "'.' is not allowed here"},
      {"   ", 0, "empty"},
      {"(1", 0, "missing ')'"},
      {"1)", 0, "one ')' too many"},
      {"1 (", 0, "'(' is out of place"},
      {"1 +", 0, "the formula stops short"},
      {"*2", 0, "'*' where a number or a name should be"},
      {"min()", 0, "min takes one or more values"},
      {"sin(1, 2)", 0, "sin takes one value"},
      {"pi(1)", 0,
       "'pi' is not a function (there are sqrt, abs, sin, cos, tan, asin, acos, atan, min, max, round, floor, ceil)"},
      {"asin(2)", 0, "asin of a number beyond 1"},
      {"sqrt(-1)", 0, "square root of a negative number"},
      {"1/0", 0, "division by zero"},
      {"0^-1", 0, "a power that has no value"},
      {"w + 1", 0, "unknown name 'w'"},
      // An overlong form of a line break is no white space: the unit is not
      // read past it (a renaming would not see one there).
      {"2\xC0\x8A" "in", 0, "'\xC0' is not allowed here"},
  };
  for (const Case& c : cases) {
    const auto e = expr::parse(c.text);
    // This lookup knows no names, so the sentence about an unknown name is its own, handed through
    // by eval.
    const auto v = e ? e->eval([](std::string_view n) -> sim::Result<double> {
      return std::unexpected("unknown name '" + std::string(n) + "'");
    })
                     : sim::Result<double>(std::unexpected(e.error()));
    if (c.refusal.empty()) {
      ASSERT_TRUE(v) << c.text << ": " << v.error();
      EXPECT_NEAR(*v, c.value, 1e-12 * std::max(1.0, std::fabs(c.value))) << c.text;
    } else {
      ASSERT_FALSE(v) << c.text;
      EXPECT_EQ(v.error(), c.refusal) << c.text;
    }
  }
  // 300 brackets are balanced and well within the length limit, so it is the depth that refuses
  // them.
  std::string deep(300, '(');
  EXPECT_FALSE(expr::parse(deep + "1" + std::string(300, ')')));
  // The second argument is the greatest number of decimals. Zeros at the end of a fraction are
  // dropped, but those of 120 stay, and -0.0001 rounds to 0 without a minus sign.
  EXPECT_EQ(expr::format_number(1.5, 3), "1.5");
  EXPECT_EQ(expr::format_number(2, 3), "2");
  EXPECT_EQ(expr::format_number(-0.0001, 3), "0");
  EXPECT_EQ(expr::format_number(120, 0), "120");
}

TEST(Formulas, ParametersInDependencyOrder) {
  const std::vector<sim::Parameter> p = {{"a", "b + 1"}, {"b", "2*a"}, {"c", "a"}, {"d", "zz"}, {"e", "d"},
                                         {"w", "3"},     {"w", "4"},   {"f", "w * 2"}};
  const auto v = expr::evaluate_parameters(p);
  ASSERT_EQ(v.size(), p.size());
  // c is not part of the loop and only leads into it, yet it reports the same loop, starting from
  // a.
  for (std::size_t i : {0u, 1u, 2u}) EXPECT_EQ(v[i].error(), "depends on itself: a \u2192 b \u2192 a") << i;
  EXPECT_EQ(v[3].error(), "unknown name 'zz'");
  // Only d names the real cause; e, which uses it, just points to d.
  EXPECT_EQ(v[4].error(), "'d' has no value");
  // Of two parameters with one name the first counts: w is 3, not 4, so f is 6.
  EXPECT_EQ(*v[7], 6);
  const std::vector<sim::Parameter> self = {{"a", "a + 1"}};
  EXPECT_EQ(expr::evaluate_parameters(self)[0].error(), "depends on itself: a \u2192 a");
}

TEST(Formulas, MoreValuesAndSentences) {
  const auto value = [](std::string_view text) -> sim::Result<double> {
    const auto e = expr::parse(text);
    if (!e) return std::unexpected(e.error());
    return e->eval([](std::string_view n) -> sim::Result<double> {
      return std::unexpected("unknown name '" + std::string(n) + "'");
    });
  };
  EXPECT_NEAR(*value("sin(30)"), 0.5, 1e-15);
  EXPECT_NEAR(*value("asin(0.5)"), 30.0, 1e-13);
  // Halves round away from zero, here up to 3, as -2.5 goes to -3 in the table above.
  EXPECT_EQ(*value("round(2.5)"), 3.0);
  EXPECT_EQ(*value("30 deg"), 30.0);
  EXPECT_EQ(*value("min(1, 0/1 - 2)"), -2.0);
  // 90 degrees in radians is not exactly π/2 as a double, so the tangent is huge but finite.
  EXPECT_TRUE(std::isfinite(*value("tan(90)")));
  EXPECT_TRUE(std::isinf(*value("1e308*10")));  // sums and products may overflow; callers test
  EXPECT_EQ(value("foo(1)").error(),
            "'foo' is not a function (there are sqrt, abs, sin, cos, tan, asin, acos, atan, min, max, round, floor, "
            "ceil)");
  EXPECT_EQ(value("max(1, 2").error(), "missing ')' after the arguments of max");
  EXPECT_EQ(value("1 # 2").error(), "'#' is not allowed here");
  EXPECT_EQ(value("Gr\u00F6\u00DFe * 2").error(), "unknown name 'Gr\u00F6\u00DFe'");
  EXPECT_EQ(value("1 + \u00B0").error(), "unknown name '\u00B0'");  // a name of its own, a unit only after a number

  // Texts from design files are bounded in length and depth, one rule for
  // every box that takes a formula.
  std::string flat = "1";
  while (flat.size() < 2000) flat += "+1";
  EXPECT_EQ(expr::parse(flat).error(), "the formula is too long: keep it within 1000 characters");
  // Every leading minus is one level of nesting. 300 of them are short enough but too deep, while
  // 100 pass.
  EXPECT_EQ(expr::parse(std::string(300, '-') + "1").error(), "the formula is nested too deeply");
  EXPECT_TRUE(expr::parse(std::string(100, '-') + "1"));

  // Names are added to what the list already holds: b is not repeated, a appears once though used
  // twice, and the function name sqrt is left out.
  std::vector<std::string> names{"b"};
  expr::parse("a * sqrt(b + c) - a")->collect_names(names);
  EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "c"}));
}

}  // namespace
}  // namespace client
