// The sketch's equations: which items give which equations, the signs and
// kinds of tangency taken from the drawing, and derivatives that match the
// residuals.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "client/sketch/equations.hpp"
#include "tests/client/sketch/sketch_fixtures.hpp"

namespace client::sketch {
namespace {

using namespace test;
using std::numbers::pi;

// Keeps the topology, the numbers of its unknowns and the equations of one scope together, because
// an equation is no use alone: it names its unknowns by their index in values, so it must be
// evaluated with values laid out by the same topology.
struct Built {
  Topology topology;
  std::vector<double> values;
  System system;
};

// The targets stand in for evaluated dimension texts, one entry for each dimension in the sketch's
// order, so the strings given to dimension() play no part here. An entry of nullopt is a dimension
// without a value.
Built build(const std::vector<sim::StructLine>& lines, const std::vector<sim::StructArc>& arcs, const sim::Sketch& sketch,
            std::vector<std::optional<double>> targets = {}) {
  // The three steps depend on each other: the topology fixes which unknowns exist, values() reads
  // their numbers from the pieces, and build_system needs those numbers to choose signs and kinds
  // of tangency.
  Built b{Topology::build({lines, arcs}, sketch), {}, {}};
  b.values = b.topology.values({lines, arcs});
  b.system = build_system(b.topology, sketch, targets, b.values);
  return b;
}

TEST(SketchEquations, ItemsAndTheirSources) {
  // A radius dimension of a partial arc: the arc's own equation first.
  const std::vector<sim::StructArc> arcs{arc({0, 0}, 1.0, 0.2, 2.0, 4)};
  sim::Sketch r;
  r.dimensions.push_back(dimension({Measure::Radius{4}}, "1"));
  const Built b = build({}, arcs, r, {1.0});
  ASSERT_EQ(b.system.sources.size(), 2u);
  // Sources count by position in the arcs or the sketch, not by piece id: this arc has id 4 but is
  // arc(0).
  EXPECT_EQ(b.system.sources[0], Source::arc(0));
  EXPECT_EQ(b.system.sources[1], Source::dimension(0));
  EXPECT_NEAR(b.system.equations[0].value(b.values), 0.0, 1e-15);

  // Welded ends and the origin twice give no equation and are not unresolved;
  // a deleted line is; a dimension without a value is skipped.
  const std::vector<sim::StructLine> lines{line({0, 0}, {1, 0}, 1), line({1.00005, 0}, {1, 1}, 2)};
  sim::Sketch s;
  s.constraints.push_back({Constraint::Coincident{PointRef::end(1), PointRef::start(2)}});
  s.constraints.push_back({Constraint::Coincident{PointRef::origin(), PointRef::origin()}});
  // No line has id 99, so this item, at index 2, is the one listed as unresolved.
  s.constraints.push_back({Constraint::Horizontal{PointRef::start(99), PointRef::end(1)}});
  s.constraints.push_back({Constraint::Vertical{PointRef::start(2), PointRef::end(2)}});
  s.dimensions.push_back(dimension({Measure::Length{1}}, "x"));
  s.dimensions.push_back(dimension({Measure::Length{1}}, "1"));
  const Built c = build(lines, {}, s, {std::nullopt, 1.0});
  EXPECT_EQ(c.system.unresolved, std::vector<Source>{Source::constraint(2)});
  ASSERT_EQ(c.system.sources.size(), 2u);
  EXPECT_EQ(c.system.sources[0], Source::constraint(3));
  EXPECT_EQ(c.system.sources[1], Source::dimension(1));
  // The dimension without a value leaves no gap in sources, so the second equation points at entry
  // 1, which is dimension(1).
  EXPECT_EQ(c.system.equations[1].source, 1u);
}

TEST(SketchEquations, SignsComeFromTheDrawing) {
  // b left of a: the horizontal distance counts leftwards.
  const std::vector<sim::StructLine> lines{line({2, 0}, {0.5, 3}, 1)};
  sim::Sketch s;
  // With a target of 0 the residual is the measured value itself. Here b - a = 0.5 - 2 = -1.5, and
  // the sign of -1 turns it into 1.5.
  s.dimensions.push_back(dimension({Measure::HorizontalDistance{PointRef::start(1), PointRef::end(1)}}, "0"));
  const Built b = build(lines, {}, s, {0.0});
  EXPECT_EQ(b.system.equations[0].sign, -1.0);
  EXPECT_DOUBLE_EQ(b.system.equations[0].value(b.values), 1.5);

  // Angles: 90 degrees with or without a flip; 60 degrees and its supplement.
  struct Case {
    double degrees;
    bool flip_a;
    double measured;
  };
  for (const Case c : {Case{90, false, pi / 2}, Case{90, true, pi / 2}, Case{60, false, pi / 3},
                       Case{60, true, 2 * pi / 3}}) {
    const double a = c.degrees * pi / 180;
    const std::vector<sim::StructLine> two{line({0, 0}, {1, 0}, 1), line({0, 0}, {std::cos(a), std::sin(a)}, 2)};
    sim::Sketch angle;
    angle.dimensions.push_back(dimension({Measure::Angle{1, 2, c.flip_a, false}}, "0"));
    const Built m = build(two, {}, angle, {0.0});
    EXPECT_NEAR(m.system.equations[0].value(m.values), c.measured, 1e-12) << c.degrees << c.flip_a;
  }
  // Exactly opposite directions measure π, not -π.
  const std::vector<sim::StructLine> opposite{line({0, 0}, {1, 0}, 1), line({0, 1}, {-1, 1}, 2)};
  sim::Sketch back;
  back.dimensions.push_back(dimension({Measure::Angle{1, 2, false, false}}, "0"));
  const Built o = build(opposite, {}, back, {0.0});
  // Compared exactly, without a tolerance, so that neither the sign nor the last digit may slip.
  EXPECT_EQ(o.system.equations[0].value(o.values), pi);
}

TEST(SketchEquations, TangencyTakesItsKindFromTheDrawing) {
  struct Case {
    double apart;
    Equation::Kind kind;
  };
  // Radii 2 and 1: internal at 1 apart, external at 3, and a tie at 2 is external.
  for (const Case c : {Case{1.0, Equation::Kind::TangentInside}, Case{3.0, Equation::Kind::TangentOutside},
                       Case{2.0, Equation::Kind::TangentOutside}}) {
    // A sweep of 7.0 is more than 2π, so both are full circles. They give no arc equation of their
    // own, and the tangency is the single equation expected below.
    const std::vector<sim::StructArc> arcs{arc({0, 0}, 2.0, 0.0, 7.0, 1), arc({c.apart, 0}, 1.0, 0.0, 7.0, 2)};
    sim::Sketch s;
    s.constraints.push_back({Constraint::Tangent{1, 2}});
    const Built b = build({}, arcs, s);
    ASSERT_EQ(b.system.equations.size(), 1u);
    EXPECT_EQ(b.system.equations[0].kind, c.kind) << c.apart;
    // At the tie the circles do not touch, so the residual is not zero there and only the kind can
    // be checked.
    if (c.apart != 2.0) {
      EXPECT_NEAR(b.system.equations[0].value(b.values), 0.0, 1e-12);
    }
  }
  // A line and an arc sharing an end: square at the joint; apart, the
  // centre keeps its side of the line.
  const std::vector<sim::StructLine> lines{line({-2, 1}, {0, 1}, 1)};
  // The arc starts at angle π/2 on a unit circle about the origin, which is (0, 1), the end of the
  // line. The radius there points straight up and the line runs level, so the joint is already
  // square.
  const std::vector<sim::StructArc> joint{arc({0, 0}, 1.0, pi / 2, 1.0, 2)};
  sim::Sketch t;
  t.constraints.push_back({Constraint::Tangent{1, 2}});
  const Built j = build(lines, joint, t);
  // The partial arc puts its own equation first, so the tangency is read from the back.
  EXPECT_EQ(j.system.equations.back().kind, Equation::Kind::SquareAtJoint);
  EXPECT_NEAR(j.system.equations.back().value(j.values), 0.0, 1e-12);
  // The centre (0, -1) lies 2 below the line y = 1, exactly the radius, so the residual is zero.
  // The arc's ends are elsewhere, at (2, -1) and about (1.08, 0.68), so no joint is shared.
  const std::vector<sim::StructArc> below{arc({0, -1}, 2.0, 0.0, 1.0, 2)};
  const Built apart = build(lines, below, t);
  EXPECT_EQ(apart.system.equations.back().kind, Equation::Kind::TangentLine);
  EXPECT_NEAR(apart.system.equations.back().value(apart.values), 0.0, 1e-12);
}

TEST(SketchEquations, AxesAndALineWithItself) {
  const std::vector<sim::StructLine> lines{line({1, 0}, {1, 3}, 1), line({0, 0}, {2, 1}, 2)};
  sim::Sketch s;
  s.constraints.push_back({Constraint::Perpendicular{LineRef::line(1), LineRef::x_axis()}});
  s.constraints.push_back({Constraint::Parallel{LineRef::line(1), LineRef::y_axis()}});
  s.constraints.push_back({Constraint::Perpendicular{LineRef::line(2), LineRef::x_axis()}});
  s.constraints.push_back({Constraint::Parallel{LineRef::line(2), LineRef::line(2)}});
  const Built b = build(lines, {}, s);
  EXPECT_EQ(b.system.equations[0].value(b.values), 0.0);
  EXPECT_EQ(b.system.equations[1].value(b.values), 0.0);
  EXPECT_NE(b.system.equations[2].value(b.values), 0.0);
  const Gradient g = b.system.equations[3].eval(b.values);
  EXPECT_EQ(g.value, 0.0);
  // Both sides of the constraint name the same two points. The gradient lists their four
  // coordinates once each, not eight entries with repeats.
  EXPECT_EQ(g.size, 4u);
}

// Every kind of equation at an untidy drawing: the derivatives agree with
// central differences, and the value with derivatives equals the value alone.
TEST(SketchEquations, DerivativesMatchTheResiduals) {
  const std::vector<sim::StructLine> lines{line({0.1, 0.2}, {1.3, 0.4}, 1), line({1.3, 0.4}, {1.1, 1.7}, 2),
                                           line({-0.4, 1.2}, {0.3, 2.1}, 3)};
  const std::vector<sim::StructArc> arcs{arc({2.5, 0.3}, 0.7, 0.3, 2.1, 4), arc({-1.5, -0.8}, 0.45, 0.0, 7.0, 5),
                                         arc({1.3 + 0.6, 0.4 + 0.2}, std::sqrt(0.4), std::atan2(-0.2, -0.6), 1.2, 6),
                                         arc({1.3 + 0.3, 0.4 - 0.4}, 0.5, std::atan2(0.4, -0.3), 1.0, 7)};
  sim::Sketch s;
  s.constraints = {
      {Constraint::Horizontal{PointRef::start(1), PointRef::end(3)}},
      {Constraint::Vertical{PointRef::end(2), PointRef::centre(4)}},
      {Constraint::Parallel{LineRef::line(1), LineRef::line(3)}},
      {Constraint::Perpendicular{LineRef::line(2), LineRef::x_axis()}},
      {Constraint::EqualLength{1, 2}},
      {Constraint::EqualRadius{4, 5}},
      {Constraint::Coincident{PointRef::start(3), PointRef::end(4)}},
      {Constraint::OnLine{PointRef::centre(5), LineRef::line(2)}},
      {Constraint::OnCircle{PointRef::end(3), 4}},
      {Constraint::Midpoint{PointRef::centre(4), 3}},
      {Constraint::Tangent{1, 5}},
      {Constraint::Tangent{4, 5}},
      {Constraint::Tangent{2, 6}},
      {Constraint::Tangent{4, 6}},
      {Constraint::Tangent{7, 6}},
      {Constraint::Concentric{4, 5}},
      {Constraint::Fix{PointRef::end(1), {1.0, 0.5}}},
      {Constraint::Symmetric{PointRef::start(1), PointRef::end(2), LineRef::line(3)}},
  };
  s.dimensions = {
      dimension({Measure::Length{1}}, "1"),
      dimension({Measure::Distance{PointRef::start(1), PointRef::centre(5)}}, "1"),
      dimension({Measure::HorizontalDistance{PointRef::start(2), PointRef::end(3)}}, "1"),
      dimension({Measure::VerticalDistance{PointRef::start(2), PointRef::end(3)}}, "1"),
      dimension({Measure::PointLine{PointRef::centre(4), LineRef::line(1)}}, "1"),
      dimension({Measure::Angle{1, 3, true, false}}, "1"),
      dimension({Measure::Radius{4}}, "1"),
      dimension({Measure::Diameter{5}}, "1"),
  };
  // Eight targets for the eight dimensions above. The items need not hold or even agree with each
  // other, since nothing is solved: only residuals and derivatives at these values are compared.
  const Built b = build(lines, arcs, s, std::vector<std::optional<double>>(8, 0.3));
  EXPECT_TRUE(b.system.unresolved.empty());
  std::vector<Equation::Kind> kinds;
  for (const Equation& e : b.system.equations) kinds.push_back(e.kind);
  // Guards the drawing itself: if an edit to the coordinates lost a joint, the loop below would
  // still pass but no longer cover these kinds.
  for (const auto k : {Equation::Kind::TangentAtJoint, Equation::Kind::SquareAtJoint, Equation::Kind::TangentLine,
                       Equation::Kind::TangentOutside})
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), k), kinds.end());
  for (std::size_t i = 0; i < b.system.equations.size(); ++i) {
    const Equation& e = b.system.equations[i];
    const Gradient g = e.eval(b.values);
    EXPECT_EQ(g.value, e.value(b.values)) << i;
    for (std::uint8_t k = 0; k < g.size; ++k) {
      std::vector<double> up = b.values, down = b.values;
      // The error of a central difference shrinks with h² while rounding grows with 1/h; 1e-6
      // keeps both well under the tolerance here.
      const double h = 1e-6;
      // Partials are stored by local slot k, and unknowns[k] gives the index in values. The system
      // is not built again for the shifted values, so signs and kinds stay as chosen.
      up[g.unknowns[k]] += h;
      down[g.unknowns[k]] -= h;
      const double numeric = (e.value(up) - e.value(down)) / (2 * h);
      // The tolerance is absolute for slopes up to 1 and relative above: a slope of 50 may differ
      // by 5e-5.
      EXPECT_NEAR(g.partials[k], numeric, 1e-6 * std::max(1.0, std::fabs(numeric))) << "equation " << i;
    }
  }
}

}  // namespace
}  // namespace client::sketch
