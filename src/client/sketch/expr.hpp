#pragma once
// The small formula language of every typed value: numbers with optional
// units (mm, cm, m, deg, °, rad, in), names of the design's parameters, the
// four arithmetic operators, powers, brackets, thirteen functions and pi.
// Lengths are in metres and angles in degrees by convention; a unit only
// multiplies the number it follows. Pure: no state, every failure a
// sentence for the player.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/core/function_ref.hpp"
#include "sim/core/result.hpp"

namespace sim {
struct Parameter;
}

namespace client::expr {

// A parsed formula: a tree owning its sub-trees.
struct Expr {
  enum class Kind : std::uint8_t { Num, Var, Neg, Bin, Call };
  Kind kind = Kind::Num;
  double value = 0.0;      // Num
  std::string name;        // Var: the name; Call: the function
  char op = 0;             // Bin: '+', '-', '*', '/' or '^'
  std::vector<Expr> args;  // Neg: one; Bin: left and right; Call: the arguments

  // The value, names answered by the lookup (a number or a sentence).
  sim::Result<double> eval(sim::FunctionRef<sim::Result<double>(std::string_view)> lookup) const;
  // Appends every name the formula uses (depth first, left to right) that
  // the list does not hold yet; function names are not names.
  void collect_names(std::vector<std::string>& names) const;
};

// Formulas arrive inside design files as well as from the keyboard, and the
// parser and the evaluator recurse once per bracket, sign, operator and
// call: a text longer than this many characters, or nested deeper than
// this many levels, is refused with a sentence.
inline constexpr std::size_t longest_formula = 1000;
inline constexpr int deepest_formula = 200;

// The formula, or the sentence saying what is wrong with the text.
sim::Result<Expr> parse(std::string_view text);

// The characters a name starts with and goes on with: letters (ASCII, or
// any character beyond ASCII outside the blocks of signs, punctuation and
// private use, as there is no character table here) and "_"; then digits too.
bool starts_name(char32_t c);
bool continues_name(char32_t c);

// The number when it is finite, else the sentence.
sim::Result<double> finite(double value, std::string_view sentence);

// Every parameter's value (or the sentence why it has none), in their
// order; a name means the first parameter that has it, loops are named.
std::vector<sim::Result<double>> evaluate_parameters(std::span<const sim::Parameter> parameters);

// The formula with the parameters' names looked up in their evaluated values.
sim::Result<double> evaluate(const Expr& e, std::span<const sim::Parameter> parameters,
                             std::span<const sim::Result<double>> values);

// Fixed notation with that many decimals, then trailing zeros and a
// trailing point cut; -0 as 0.
std::string format_number(double value, int decimals);

}  // namespace client::expr
