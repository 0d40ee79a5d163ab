#pragma once
// The sketch solver: after an edit, moves a scope's lines and arcs so that
// every constraint and dimension holds again, what the edit moved staying
// as close as possible to where the player put it and everything else
// moving as little as possible.
//
// The equations split into independent components (unknowns joined by
// union-find); each is solved by a damped, weighted least-change
// Gauss-Newton iteration: an unknown the edit moved weighs 10^6 times one it
// did not. The linear step works on the equations' side: the normal matrix
// J W^-1 J^T (one row and column per equation of the component), each
// diagonal entry raised by 1e-10 of itself, is factored by Cholesky in the
// equations' order, and two sweeps of refinement against the matrix
// without that raise take out the bias it leaves. The pull towards the
// target ends when a step moves less than a billionth of the scale, or after
// 21 steps in a row without progress, or 80 steps; then polishing steps with
// every unknown weighing the same settle what is left. Every sum runs in a
// fixed order, so a solve gives the same bits on every machine and from
// every compiler; the factorisation visits only the entries the matrix's
// pattern can make nonzero, which leaves every sum exactly as the dense one
// would be (the terms it skips are products with an exact zero).

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "client/sketch/equations.hpp"

namespace client::sketch {

// The settled lines and arcs of one scope.
struct Settled {
  std::vector<sim::StructLine> lines;
  std::vector<sim::StructArc> arcs;
  bool changed = false;  // at least one line end or arc was written
};

// Solves the sketch after an edit: `before` is the scope as it was, `target`
// as the edit left it, `initial` where the iteration starts (the caller
// passes `target` when it has nothing better); all three hold the same
// lines and arcs in the same order. `dimensions` holds one optional value
// per dimension (metres or radians). The failure lists, in the order of
// their first equation, the items still off by more than 1e-7, without
// repeats; it may be empty.
//
// `counts`, when given, adds up the work done, for the benchmarks.
struct Counts {
  std::uint64_t components = 0;  // components solved
  std::uint64_t iterations = 0;  // steps taken while pulling towards the target
  std::uint64_t trials = 0;      // line-search trials, the first of each step included
  std::uint64_t polishing = 0;   // polishing steps tried
};
std::expected<Settled, std::vector<Source>> settle(ScopePieces before, ScopePieces initial, ScopePieces target,
                                                   const sim::Sketch& sketch,
                                                   std::span<const std::optional<double>> dimensions,
                                                   Counts* counts = nullptr);

namespace solve {

// Equations and unknowns that depend only on each other, each list ascending.
struct Component {
  std::vector<std::uint32_t> equations;
  std::vector<std::uint32_t> unknowns;
};

// The components in ascending order of their smallest unknown, then (when
// there are any) one made of the equations that name no unknown.
std::vector<Component> components(std::span<const Equation> equations, std::size_t unknowns);

// The derivatives of one equation of a component: (position of the unknown
// in the component's unknown list, derivative), in order of first appearance.
struct Row {
  std::uint8_t size = 0;
  std::array<std::uint32_t, 8> at{};
  std::array<double, 8> d{};
};

// The weighted least-change linear step: the change δ that satisfies the
// linearised equations (J δ = -r) while making Σ weight (X + δ - T)² as
// small as possible (`deviation` is X - T, one entry per unknown, as the
// inverse weights); none when the factorisation fails or δ is not finite.
// The same bits as the plain dense computation in the same order.
std::optional<std::vector<double>> step(std::span<const Row> rows, std::span<const double> residuals,
                                        std::span<const double> deviation, std::span<const double> inverse_weights);

}  // namespace solve

}  // namespace client::sketch
