#pragma once
// What a scope's sketch leaves free and where it conflicts, answered from
// the solver's own equations linearised at the scope's current pieces: the
// degrees of freedom left, which unknowns the equations fix, which
// equations add nothing to those before them; the fixed lines, arcs and
// points and a sentence for each item that names something missing, cannot
// hold with the others or has no value; and which items the others already
// imply when the items just added are taken last.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/sketch/equations.hpp"
#include "sim/core/result.hpp"

namespace client::sketch {

namespace solve {

struct Freedom {
  std::vector<bool> determined;  // per unknown: the equations fix it whatever the free unknowns do (to first order)
  std::vector<bool> redundant;   // per equation: it adds nothing to the equations before it, or names no unknown
  std::size_t free = 0;          // the unknowns less the rank of the equations
};

// Rank by Gauss-Jordan elimination, component by component, rows in the
// equations' order, at these values of the unknowns.
Freedom freedom(std::span<const Equation> equations, std::span<const double> values);

}  // namespace solve

struct Analysis {
  std::vector<bool> line_fixed;                              // per line: both ends fixed
  std::vector<bool> arc_fixed;                               // per arc: a named arc whose centre, radius and ends are fixed
  std::vector<sim::Vec2> fixed_points;                       // where the fixed points are, in the topology's point order
  std::vector<std::optional<std::string>> constraint_messages;  // per constraint
  std::vector<std::optional<std::string>> dimension_messages;   // per dimension
  std::size_t free = 0;                                      // degrees of freedom left in the scope
};

// `dimension_results` holds, per dimension, its value or the sentence why
// it has none.
Analysis analyse(ScopePieces pieces, const sim::Sketch& sketch, std::span<const sim::Result<double>> dimension_results);

// The items (other than arcs' own equations) that the rest already implies
// with `last` taken after everything else, and the constraints that give no
// equation though they name what exists; sorted, constraints first.
std::vector<Source> implied_last(ScopePieces pieces, const sim::Sketch& sketch,
                                 std::span<const std::optional<double>> dimensions, std::span<const Source> last);

}  // namespace client::sketch
