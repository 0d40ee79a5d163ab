// The sketch solver: components, the linear step against a plain dense
// factorisation, and settling after edits (weights, failures, snapping
// back, writing arcs).

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "client/sketch/solve.hpp"
#include "sim/core/rng.hpp"
#include "tests/client/sketch/sketch_fixtures.hpp"

namespace client::sketch {
namespace {

using namespace test;
using std::numbers::pi;

// The edited pieces go in as both the second and the third argument of settle, so in these tests
// the two are the same. dims carries the dimensions' numbers in the order the sketch lists them;
// the tests with constraints alone leave it empty.
std::expected<Settled, std::vector<Source>> settle_from(const std::vector<sim::StructLine>& before_lines,
                                                        const std::vector<sim::StructArc>& before_arcs,
                                                        const std::vector<sim::StructLine>& lines,
                                                        const std::vector<sim::StructArc>& arcs,
                                                        const sim::Sketch& sketch,
                                                        std::vector<std::optional<double>> dims = {}) {
  return settle({before_lines, before_arcs}, {lines, arcs}, {lines, arcs}, sketch, dims);
}

TEST(SketchSolve, ComponentsAreJoinedByTheirUnknowns) {
  std::vector<Equation> eqs(4);
  eqs[0].size = 2;
  // Equations 0 and 3 share unknown 5, which makes them one component. The slots name 5 before 2,
  // yet the component must list its unknowns in ascending order.
  eqs[0].slots[0] = Slot::unknown(5);
  eqs[0].slots[1] = Slot::unknown(2);
  eqs[1].size = 1;
  eqs[1].slots[0] = Slot::fixed(1.0);
  eqs[2].size = 2;
  eqs[2].slots[0] = Slot::unknown(0);
  eqs[2].slots[1] = Slot::fixed(3.0);
  eqs[3].size = 2;
  eqs[3].slots[0] = Slot::unknown(4);
  eqs[3].slots[1] = Slot::unknown(5);
  // With seven unknowns, 1, 3 and 6 occur in no equation and must turn up in no component. The
  // component holding unknown 0 comes first although its equation is number 2, so the order does
  // not follow the equations' own.
  const auto c = solve::components(eqs, 7);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].equations, std::vector<std::uint32_t>{2});
  EXPECT_EQ(c[0].unknowns, std::vector<std::uint32_t>{0});
  EXPECT_EQ(c[1].equations, (std::vector<std::uint32_t>{0, 3}));
  EXPECT_EQ(c[1].unknowns, (std::vector<std::uint32_t>{2, 4, 5}));
  EXPECT_EQ(c[2].equations, std::vector<std::uint32_t>{1});  // the constant equations last
  EXPECT_TRUE(c[2].unknowns.empty());
}

// The step as the plain dense normal equations with two sweeps of
// refinement, summed in the same order.
std::optional<std::vector<double>> dense_step(std::span<const solve::Row> rows, std::span<const double> r,
                                              std::span<const double> d, std::span<const double> v) {
  // With J the rows' derivatives and V the diagonal of v, this solves (J V Jᵀ) z = r - J d and
  // returns delta = -d - V Jᵀ z, which makes J delta = -r. For one row with derivative 1, r = 0.5,
  // d = 0.2 and v = 1: b = 0.3, z = 0.3 and delta = -0.5, leaving aside the tiny regularisation.
  const std::size_t m = rows.size(), k = d.size();
  std::vector<std::vector<double>> j(m, std::vector<double>(k, 0.0));
  // This assigns and does not add, so an unknown named twice in a row would keep only its last
  // derivative here while the sum for b below counted both. Callers must give each row distinct
  // unknowns.
  for (std::size_t e = 0; e < m; ++e)
    for (std::uint8_t t = 0; t < rows[e].size; ++t) j[e][rows[e].at[t]] = rows[e].d[t];
  std::vector<double> b(m);
  for (std::size_t e = 0; e < m; ++e) {
    double s = 0.0;
    // The terms are added in the row's slot order, not by ascending unknown; another order could
    // round differently and break the bitwise comparison.
    for (std::uint8_t t = 0; t < rows[e].size; ++t) s += rows[e].d[t] * d[rows[e].at[t]];
    b[e] = r[e] - s;
  }
  std::vector<std::vector<double>> n(m, std::vector<double>(m, 0.0));
  // The unknowns are the outer loop, so each entry gathers its terms by ascending unknown. Zero
  // derivatives are multiplied too: zero times infinity is NaN, so a derivative that is not finite
  // also reaches the entries it shares with other rows. Only the lower triangle is filled.
  for (std::size_t c = 0; c < k; ++c)
    for (std::size_t e = 0; e < m; ++e)
      for (std::size_t g = 0; g <= e; ++g)
        n[e][g] += j[g][c] * j[e][c] * v[c];
  double top = 0.0;
  for (std::size_t e = 0; e < m; ++e) top = std::max(top, n[e][e]);
  // The floor stands in for the relative shift on a row whose diagonal is zero. The inner 1e-30
  // keeps it positive even when all the diagonals are zero.
  const double floor = 1e-10 * std::max(top, 1e-30);
  // The copy has to be taken before the diagonal is shifted, because the refinement below measures
  // its error against the true matrix.
  std::vector<std::vector<double>> n0 = n;  // whole, without the regularisation
  for (std::size_t e = 0; e < m; ++e)
    for (std::size_t g = 0; g < e; ++g) n0[g][e] = n0[e][g];
  // The shift lets dependent rows factor. Two identical rows with entries 1 would leave a second
  // pivot of 1 - 1 = 0; with the shift it is about 2e-10. A NaN diagonal fails the comparison,
  // takes the floor and stays NaN, to be caught at its pivot.
  for (std::size_t e = 0; e < m; ++e) n[e][e] = n[e][e] + (n[e][e] > 0.0 ? 1e-10 * n[e][e] : floor);
  std::vector<std::vector<double>> l(m, std::vector<double>(m, 0.0));
  for (std::size_t i = 0; i < m; ++i) {
    double s = 0.0;
    for (std::size_t q = 0; q < i; ++q) s += l[i][q] * l[i][q];
    const double p = n[i][i] - s;
    // Written as a negated comparison so that NaN is refused along with zero and negative pivots;
    // the second test refuses infinity.
    if (!(p > 0.0) || !std::isfinite(p)) return std::nullopt;
    l[i][i] = std::sqrt(p);
    for (std::size_t g = i + 1; g < m; ++g) {
      double t = 0.0;
      for (std::size_t q = 0; q < i; ++q) t += l[g][q] * l[i][q];
      l[g][i] = (n[g][i] - t) / l[i][i];
    }
  }
  // Solves L y = rhs downwards, then Lᵀ z = y upwards, reading l[g][i] as the transposed entry. It
  // is used for the first solution and again for each correction.
  const auto substitute = [&](const std::vector<double>& rhs) {
    std::vector<double> y(m), z(m);
    for (std::size_t i = 0; i < m; ++i) {
      double s = 0.0;
      for (std::size_t q = 0; q < i; ++q) s += l[i][q] * y[q];
      y[i] = (rhs[i] - s) / l[i][i];
    }
    // The index is unsigned, so it is tested before it is decremented: the body runs from m - 1
    // down to 0, and not at all when m is 0.
    for (std::size_t i = m; i-- > 0;) {
      double s = 0.0;
      for (std::size_t g = i + 1; g < m; ++g) s += l[g][i] * z[g];
      z[i] = (y[i] - s) / l[i][i];
    }
    return z;
  };
  std::vector<double> z = substitute(b);
  // Each sweep solves for what z still misses in the unshifted system. With a single row the shift
  // leaves a relative error of about 1e-10, and one sweep already brings that down to rounding.
  for (int sweep = 0; sweep < 2; ++sweep) {
    std::vector<double> rho(m);
    for (std::size_t e = 0; e < m; ++e) {
      double s = 0.0;
      for (std::size_t g = 0; g < m; ++g) s += n0[e][g] * z[g];
      rho[e] = b[e] - s;
    }
    // The whole residual is computed from the old z before any entry of z changes.
    const std::vector<double> fix = substitute(rho);
    for (std::size_t e = 0; e < m; ++e) z[e] = z[e] + fix[e];
  }
  std::vector<double> delta(k);
  for (std::size_t c = 0; c < k; ++c) {
    double s = 0.0;
    for (std::size_t e = 0; e < m; ++e) s += v[c] * j[e][c] * z[e];
    // An unknown with a small v gets little of the correction and ends close to -d, while one with
    // v = 1 takes up most of what the equations ask for.
    delta[c] = -d[c] - s;
    if (!std::isfinite(delta[c])) return std::nullopt;
  }
  return delta;
}

double within(sim::SplitMix64& rng, double lo, double hi) { return lo + rng.unit() * (hi - lo); }

TEST(SketchSolve, TheStepIsTheDenseFactorisationBitForBit) {
  // The fixed seed gives the same cases on every run, so the round number printed on a failure is
  // enough to find the case again.
  sim::SplitMix64 rng{20240611};
  for (int round = 0; round < 200; ++round) {
    // There may be more rows than unknowns, for example 40 rows on 2 unknowns. Such rows are
    // dependent, and the factorisation rests on the shifted diagonal.
    const std::size_t k = 2 + rng.next() % 30, m = 1 + rng.next() % 40;
    std::vector<solve::Row> rows(m);
    for (solve::Row& row : rows) {
      // The size is capped by k because the loop below draws until it finds an unknown new to the
      // row; with more slots than unknowns it would never end.
      row.size = static_cast<std::uint8_t>(1 + rng.next() % std::min<std::size_t>(k, 8));
      for (std::uint8_t t = 0; t < row.size; ++t) {
        std::uint32_t at = 0;
        bool fresh = false;
        while (!fresh) {
          at = static_cast<std::uint32_t>(rng.next() % k);
          fresh = std::find(row.at.begin(), row.at.begin() + t, at) == row.at.begin() + t;
        }
        row.at[t] = at;
        const std::uint64_t pick = rng.next() % 14;
        // Zeros of both signs are mixed in, so that a step which skips or keeps such entries must
        // still come out with the same bits.
        row.d[t] = pick == 0 ? 0.0 : pick == 1 ? -0.0 : within(rng, -2.0, 2.0);
      }
    }
    // Now and then a derivative that is not finite: every entry counts.
    if (round % 40 == 39) rows[0].d[0] = round % 80 == 79 ? std::numeric_limits<double>::quiet_NaN()
                                                          : std::numeric_limits<double>::infinity();
    std::vector<double> r(m), d(k), v(k);
    for (double& x : r) x = within(rng, -1.0, 1.0);
    for (double& x : d) x = rng.next() % 3 == 0 ? 0.0 : within(rng, -1.0, 1.0);
    for (double& x : v) x = rng.next() % 2 == 0 ? 1e-6 : 1.0;
    const auto sparse = solve::step(rows, r, d, v);
    const auto dense = dense_step(rows, r, d, v);
    // Both must give up in the same rounds. Rounds 39, 79, 119, 159 and 199 hold an infinite or
    // NaN derivative in row 0, which spoils its first pivot, so there the dense version returns
    // nothing.
    ASSERT_EQ(sparse.has_value(), dense.has_value()) << round;
    if (!sparse) continue;
    // The bits are compared because == would accept -0.0 for 0.0.
    for (std::size_t i = 0; i < k; ++i)
      ASSERT_EQ(std::bit_cast<std::uint64_t>((*sparse)[i]), std::bit_cast<std::uint64_t>((*dense)[i])) << round;
  }
}

TEST(SketchSolve, NothingToSolve) {
  const std::vector<sim::StructLine> before{line({0, 0}, {1, 0}, 1)};
  const std::vector<sim::StructLine> moved{line({0.5, 0.2}, {1, 0}, 1)};
  const auto plain = settle_from(before, {}, moved, {}, sim::Sketch{});
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->changed);
  EXPECT_EQ(plain->lines, moved);

  // An item that gives no equation (its line is gone): the target stands, but
  // a coordinate within 1e-9 of where it was comes back exactly.
  sim::Sketch dangling;
  dangling.constraints.push_back({Constraint::Horizontal{PointRef::start(9), PointRef::end(9)}});
  const std::vector<sim::StructLine> nudged{line({0.5, 0.2}, {1 + 4e-10, 0}, 1)};
  const auto s = settle_from(before, {}, nudged, {}, dangling);
  ASSERT_TRUE(s);
  // Snapping the end from 1 + 4e-10 back to 1 makes the result differ from the target passed in.
  EXPECT_TRUE(s->changed);
  EXPECT_EQ(s->lines[0].a, (Vec2{0.5, 0.2}));
  EXPECT_EQ(s->lines[0].b, (Vec2{1, 0}));
}

TEST(SketchSolve, ADraggedEndKeepsItsPlaceAndTheLengthHolds) {
  const std::vector<sim::StructLine> before{line({0, 0}, {2, 0}, 1)};
  sim::Sketch s;
  s.dimensions.push_back(dimension({Measure::Length{1}}, "2"));
  // The dragged ends are √7.25, about 2.69, apart, so some 0.69 has to be taken up to get back to
  // 2.
  const std::vector<sim::StructLine> dragged{line({0, 0}, {2.5, 1.0}, 1)};
  const auto out = settle_from(before, {}, dragged, {}, s, {2.0});
  ASSERT_TRUE(out);
  const sim::StructLine& l = out->lines[0];
  EXPECT_NEAR(sim::geom::length(l.b - l.a), 2.0, 1e-9);
  // The tolerance is wider than for the length: the dragged end is favoured, not pinned, and may
  // give way by a tiny amount.
  EXPECT_NEAR(l.b.x, 2.5, 1e-5);
  EXPECT_NEAR(l.b.y, 1.0, 1e-5);
  EXPECT_GT(sim::geom::length(l.a), 0.5);  // the other end gave way

  // Already satisfied at the target: no step at all, the target stands.
  const std::vector<sim::StructLine> slid{line({1, 1}, {3, 1}, 1)};
  // The slid line still measures exactly 2, so the comparison below can be exact.
  const auto same = settle_from(before, {}, slid, {}, s, {2.0});
  ASSERT_TRUE(same);
  EXPECT_EQ(same->lines, slid);
}

TEST(SketchSolve, APointHeldInPlaceComesBack) {
  const std::vector<sim::StructLine> before{line({0, 0}, {1, 0}, 1), line({1, 0}, {1, 1}, 2)};
  sim::Sketch s;
  s.constraints.push_back({Constraint::Fix{PointRef::end(1), {1, 0}}});
  s.constraints.push_back({Constraint::Horizontal{PointRef::start(1), PointRef::end(1)}});
  const std::vector<sim::StructLine> dragged{line({0, 0}, {1.3, 0.4}, 1), line({1.3, 0.4}, {1, 1}, 2)};
  const auto out = settle_from(before, {}, dragged, {}, s);
  ASSERT_TRUE(out);
  // Undone exactly: before's ends come back bit for bit.
  EXPECT_EQ(out->lines, before);
}

TEST(SketchSolve, ContradictionsAreNamed) {
  const std::vector<sim::StructLine> before{line({0, 0}, {1, 0}, 1)};
  sim::Sketch s;
  s.dimensions.push_back(dimension({Measure::Length{1}}, "1"));
  s.dimensions.push_back(dimension({Measure::Distance{PointRef::start(1), PointRef::end(1)}}, "2"));
  const auto out = settle_from(before, {}, before, {}, s, {1.0, 2.0});
  ASSERT_FALSE(out);
  // Both dimensions measure the same two ends, so neither can be singled out and both are
  // reported.
  EXPECT_EQ(out.error(), (std::vector<Source>{Source::dimension(0), Source::dimension(1)}));

  // A constant equation that does not hold: a fix of the origin elsewhere.
  sim::Sketch fixed;
  // The origin's coordinates are constants, so the equation has no unknown that a step could
  // change.
  fixed.constraints.push_back({Constraint::Fix{PointRef::origin(), {1, 0}}});
  const auto c = settle_from(before, {}, before, {}, fixed);
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error(), std::vector<Source>{Source::constraint(0)});
}

TEST(SketchSolve, ArcsAreWrittenBack) {
  // A named partial arc whose ends did not move keeps its stored fields.
  const std::vector<sim::StructLine> lines{line({1, 0}, {3, 0}, 1)};
  // The arc starts at angle 0 on radius 1, which is (1, 0), the line's own start, so the two share
  // a point.
  const std::vector<sim::StructArc> arcs{arc({0, 0}, 1.0, 0.0, 2.0, 2)};
  sim::Sketch s;
  s.constraints.push_back({Constraint::Fix{PointRef::start(1), {1, 0}}});
  s.constraints.push_back({Constraint::Horizontal{PointRef::start(1), PointRef::end(1)}});
  s.dimensions.push_back(dimension({Measure::Radius{2}}, "1"));
  std::vector<sim::StructLine> moved = lines;
  moved[0].b = {3.5, 0.2};
  const auto out = settle_from(lines, arcs, moved, arcs, s, {1.0});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->arcs, arcs);
  EXPECT_NEAR(out->lines[0].b.x, 3.5, 1e-6);
  EXPECT_NEAR(out->lines[0].b.y, 0.0, 1e-9);

  // Its start dragged along with the line's length kept: the arc follows,
  // rebuilt about its moved centre with the same radius.
  sim::Sketch held;
  held.dimensions.push_back(dimension({Measure::Radius{2}}, "1"));
  held.dimensions.push_back(dimension({Measure::Length{1}}, "2"));
  std::vector<sim::StructLine> pulled = lines;
  // With the end pulled to 3.1 and the length held at 2, the shared start has to move to about
  // (1.1, 0), taking the arc's start with it.
  pulled[0].b = {3.1, 0};
  const auto followed = settle_from(lines, arcs, pulled, arcs, held, {1.0, 2.0});
  ASSERT_TRUE(followed);
  EXPECT_NEAR(followed->lines[0].b.x, 3.1, 1e-6);
  EXPECT_NEAR(sim::geom::length(followed->lines[0].b - followed->lines[0].a), 2.0, 1e-9);
  EXPECT_NEAR(sim::geom::length(arc_start(followed->arcs[0]) - followed->lines[0].a), 0.0, 1e-9);
  EXPECT_NEAR(followed->arcs[0].radius, 1.0, 1e-9);

  // An arc nearly a turn, its end dragged: rebuilt, its sweep stays near a turn.
  const std::vector<sim::StructArc> round{arc({0, 0}, 1.0, 0.0, 6.2, 5)};
  sim::Sketch r;
  r.dimensions.push_back(dimension({Measure::Radius{5}}, "1"));
  std::vector<sim::StructArc> nudged = round;
  nudged[0].sweep = 6.1;
  const auto big = settle_from({}, round, {}, nudged, r, {1.0});
  ASSERT_TRUE(big);
  // The same two ends also bound the short arc the other way round, about 0.18 for a sweep of 6.1;
  // the bound rules that one out.
  EXPECT_GT(big->arcs[0].sweep, 5.5);
  EXPECT_NEAR(big->arcs[0].radius, 1.0, 1e-9);

  // An arc the sketch does not name is stretched onto its moved ends.
  const std::vector<sim::StructLine> two{line({-1, 0}, {1, 0}, 1)};
  const std::vector<sim::StructArc> cap{arc({0, 0}, 1.0, 0.0, pi, 3)};
  sim::Sketch len;
  len.dimensions.push_back(dimension({Measure::Length{1}}, "3"));
  // The pieces are the same before and after; only the dimension asks for 3 where the line
  // measures 2.
  const auto stretched = settle_from(two, cap, two, cap, len, {3.0});
  ASSERT_TRUE(stretched);
  const sim::StructArc& a = stretched->arcs[0];
  EXPECT_NEAR(sim::geom::length(arc_start(a) - stretched->lines[0].b), 0.0, 1e-9);
  EXPECT_NEAR(sim::geom::length(arc_end(a) - stretched->lines[0].a), 0.0, 1e-9);
  // The arc still spans half a turn, so its radius is half the new chord: 3 / 2 = 1.5.
  EXPECT_NEAR(a.radius, 1.5, 1e-9);
}

TEST(SketchSolve, RepeatedSolvesGiveTheSameBits) {
  std::vector<sim::StructLine> lines;
  sim::Sketch s;
  rectangle(lines, s, 0, 0, 2, 1, 1);
  s.dimensions.push_back(dimension({Measure::Length{1}}, "2"));
  s.dimensions.push_back(dimension({Measure::Length{2}}, "1"));
  std::vector<sim::StructLine> moved = lines;
  moved[1].b = {2.3, 1.4};
  // The corner belongs to two lines, so both copies must be moved to the same place to stay one
  // point.
  moved[2].a = {2.3, 1.4};
  const auto first = settle_from(lines, {}, moved, {}, s, {2.0, 1.0});
  ASSERT_TRUE(first);
  for (int i = 0; i < 3; ++i) {
    const auto again = settle_from(lines, {}, moved, {}, s, {2.0, 1.0});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->lines, first->lines);
  }
}

TEST(SketchSolve, AnEndHeldThroughARestingPointSettles) {
  // The dragged end can only slide along the line's direction: the pull
  // towards the unreachable height ends, and the end lands where the
  // constraints hold, the fixed start bit for bit where it was.
  const std::vector<sim::StructLine> lines{line({0, 0}, {2, 0}, 1)};
  sim::Sketch s;
  s.constraints.push_back({Constraint::Fix{PointRef::start(1), {0, 0}}});
  s.constraints.push_back({Constraint::Horizontal{PointRef::start(1), PointRef::end(1)}});
  std::vector<sim::StructLine> moved = lines;
  // The fix and the horizontal constraint leave only the end's x free, so 2.5 can be kept while
  // the height of 0.3 has to be given up.
  moved[0].b = {2.5, 0.3};
  const auto out = settle_from(lines, {}, moved, {}, s, {});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->lines[0].a, lines[0].a);
  EXPECT_NEAR(out->lines[0].b.x, 2.5, 1e-6);
  EXPECT_NEAR(out->lines[0].b.y, 0.0, 1e-9);
}

}  // namespace
}  // namespace client::sketch
