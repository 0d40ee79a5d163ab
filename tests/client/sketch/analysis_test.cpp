// Freedom and analysis: degrees of freedom, fixed pieces, the messages on
// sketch items, and the items the others already imply.

#include <gtest/gtest.h>

#include "client/sketch/analysis.hpp"
#include "tests/client/sketch/sketch_fixtures.hpp"

namespace client::sketch {
namespace {

using namespace test;

std::vector<sim::Result<double>> numbers(std::initializer_list<double> v) {
  std::vector<sim::Result<double>> out;
  for (const double x : v) out.push_back(x);
  return out;
}

TEST(SketchAnalysis, FreedomOfPlainPieces) {
  const std::vector<sim::StructLine> lines{line({0, 0}, {1, 0}, 1), line({1, 0}, {1, 1}, 2)};
  const std::vector<sim::StructArc> arcs{arc({5, 0}, 1, 0, 1, 3), arc({9, 0}, 1, 0, 7, 4)};
  const Analysis a = analyse({lines, arcs}, {}, {});
  // Three points of the lines, two of the arc, 1 for the arc and 3 for the circle.
  EXPECT_EQ(a.free, 2 * 5 + 1 + 3u);
  EXPECT_EQ(a.line_fixed, (std::vector<bool>{false, false}));
  EXPECT_TRUE(a.fixed_points.empty());
}

TEST(SketchAnalysis, FixedPiecesAndMessages) {
  std::vector<sim::StructLine> lines{line({0, 0}, {2, 0}, 1), line({2, 0}, {2, 1}, 2)};
  const std::vector<sim::StructArc> arcs{arc({5, 0}, 1, 0, 7, 3)};
  sim::Sketch s;
  s.constraints.push_back({Constraint::Fix{PointRef::start(1), {0, 0}}});
  s.constraints.push_back({Constraint::Horizontal{PointRef::start(1), PointRef::end(1)}});
  s.constraints.push_back({Constraint::Vertical{PointRef::start(9), PointRef::end(9)}});  // names nothing
  s.constraints.push_back({Constraint::Fix{PointRef::centre(3), {5, 0}}});
  s.dimensions.push_back(dimension({Measure::Length{1}}, "2"));
  s.dimensions.push_back(dimension({Measure::Length{2}}, "w"));
  s.dimensions.push_back(dimension({Measure::Length{9}}, "zz"));
  s.dimensions.push_back(dimension({Measure::Distance{PointRef::start(1), PointRef::end(1)}}, "3"));
  std::vector<sim::Result<double>> values = numbers({2.0});
  values.push_back(std::unexpected(std::string("unknown name 'w'")));
  values.push_back(std::unexpected(std::string("unknown name 'zz'")));
  values.push_back(3.0);
  const Analysis a = analyse({lines, arcs}, s, values);
  EXPECT_EQ(a.line_fixed, (std::vector<bool>{true, false}));
  EXPECT_EQ(a.fixed_points, (std::vector<Vec2>{{0, 0}, {2, 0}}));
  EXPECT_EQ(a.arc_fixed, std::vector<bool>{false});  // its centre is fixed, its radius free
  EXPECT_EQ(a.constraint_messages[2], "refers to something that is not there");
  EXPECT_FALSE(a.constraint_messages[0]);
  EXPECT_EQ(a.dimension_messages[1], "unknown name 'w'");
  EXPECT_EQ(a.dimension_messages[2], "unknown name 'zz'");  // its own sentence wins over the missing line
  EXPECT_EQ(a.dimension_messages[3], "cannot be satisfied together with the others");
  EXPECT_FALSE(a.dimension_messages[0]);  // it holds: only the distance is off
  // x, y of line 2's end and the circle's radius are free.
  EXPECT_EQ(a.free, 3u);
}

TEST(SketchAnalysis, ConstantEquationsAndNearDependence) {
  const std::vector<sim::StructLine> lines{line({0, 0}, {1, 0}, 1)};
  sim::Sketch s;
  s.constraints.push_back({Constraint::Fix{PointRef::origin(), {1, 0}}});
  const Analysis a = analyse({lines, {}}, s, {});
  EXPECT_EQ(a.constraint_messages[0], "cannot be satisfied together with the others");
  EXPECT_EQ(a.free, 4u);

  // A point on a line of slope 1e-10 and on the x axis: the second row
  // leaves 1e-10 after elimination, under 1e-8 of the largest derivative,
  // so it is redundant, and y counts as fixed.
  std::vector<Equation> eqs(2);
  eqs[0].kind = Equation::Kind::OnLine;
  eqs[0].size = 6;
  eqs[0].slots = {Slot::unknown(0), Slot::unknown(1), Slot::fixed(0), Slot::fixed(0), Slot::fixed(1), Slot::fixed(1e-10)};
  eqs[1].kind = Equation::Kind::Horizontal;
  eqs[1].size = 4;
  eqs[1].slots = {Slot::fixed(0), Slot::unknown(1), Slot::fixed(0), Slot::fixed(0)};
  const solve::Freedom f = solve::freedom(eqs, std::vector<double>{1.0, 0.0});
  EXPECT_EQ(f.redundant, (std::vector<bool>{false, true}));
  EXPECT_EQ(f.free, 1u);
  EXPECT_EQ(f.determined, (std::vector<bool>{false, true}));
}

TEST(SketchAnalysis, WhatTheOthersImply) {
  const std::vector<sim::StructLine> lines{line({0, 0}, {1, 0}, 1), line({1.00005, 0}, {1, 1}, 2)};
  sim::Sketch s;
  s.constraints.push_back({Constraint::Horizontal{PointRef::start(1), PointRef::end(1)}});
  s.constraints.push_back({Constraint::Horizontal{PointRef::start(1), PointRef::end(1)}});
  EXPECT_EQ(implied_last({lines, {}}, s, {}, std::vector<Source>{Source::constraint(1)}),
            std::vector<Source>{Source::constraint(1)});
  EXPECT_EQ(implied_last({lines, {}}, s, {}, std::vector<Source>{Source::constraint(0)}),
            std::vector<Source>{Source::constraint(0)});

  // A coincident constraint between welded ends gives no equation: reported,
  // unless its pieces are missing.
  sim::Sketch c;
  c.constraints.push_back({Constraint::Coincident{PointRef::end(1), PointRef::start(2)}});
  c.constraints.push_back({Constraint::Coincident{PointRef::end(1), PointRef::start(7)}});
  EXPECT_EQ(implied_last({lines, {}}, c, {}, {}), std::vector<Source>{Source::constraint(0)});

  // A length fixed by two fixed ends is implied.
  sim::Sketch d;
  d.constraints.push_back({Constraint::Fix{PointRef::start(1), {0, 0}}});
  d.constraints.push_back({Constraint::Fix{PointRef::end(1), {1, 0}}});
  d.dimensions.push_back(dimension({Measure::Length{1}}, "1"));
  const std::optional<double> one[] = {1.0};
  EXPECT_EQ(implied_last({lines, {}}, d, one, std::vector<Source>{Source::dimension(0)}),
            std::vector<Source>{Source::dimension(0)});
}

}  // namespace
}  // namespace client::sketch
