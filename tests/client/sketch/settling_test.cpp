// The editor's settling: unique ids, renaming in formulas, dimension
// values, re-solving a scope with its paint, walking a value in steps, the
// points of constraints, chains and offset corners.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "client/sketch/expr.hpp"
#include "client/sketch/settling.hpp"
#include "client/sketch/sketch.hpp"
#include "tests/client/sketch/sketch_fixtures.hpp"

namespace client::sketching {
namespace {

using namespace client::sketch::test;
using sketch::Source;
using std::numbers::pi;

constexpr sim::MaterialId steel{1}, wood{2};

// A rectangle from (-1, -1) to (1, 1) kept square, painted steel, with its
// width and height dimensioned.
sim::Blueprint box() {
  sim::Blueprint d("box");
  rectangle(d.lines, d.sketch, -1, -1, 1, 1, 1);
  d.sketch.dimensions.push_back(dimension({Measure::Length{1}}, "2"));
  d.paints.push_back({{0.0, 0.0}, steel});
  return d;
}

// The box with the corner at (1, 1) dragged to `to`.
sim::Blueprint dragged(sim::Blueprint d, Vec2 to) {
  d.lines[1].b = to;
  d.lines[2].a = to;
  return d;
}

TEST(Settling, NormalizeGivesEveryPieceAnIdOfItsOwn) {
  sim::Blueprint d("ids");
  d.lines = {line({0, 0}, {1, 0}, 5), line({1, 0}, {1, 1}, 5), line({1, 1}, {0, 0}, 2)};
  d.arcs = {arc({3, 0}, 1, 0, 1, 5)};
  sim::Turret t;
  t.lines = {line({0, 0}, {1, 0}, 0), line({1, 0}, {1, 1}, 0)};
  t.arcs = {arc({3, 0}, 1, 0, 1, 0)};
  d.turrets.push_back(t);
  d.turrets.push_back(sim::Turret{});
  normalize(d);
  EXPECT_EQ(d.lines[0].id, 5u);
  EXPECT_EQ(d.lines[1].id, 6u);
  EXPECT_EQ(d.lines[2].id, 2u);
  EXPECT_EQ(d.arcs[0].id, 7u);
  EXPECT_EQ(d.turrets[0].lines[0].id, 1u);
  EXPECT_EQ(d.turrets[0].lines[1].id, 2u);
  EXPECT_EQ(d.turrets[0].arcs[0].id, 3u);
  EXPECT_TRUE(d.turrets[1].lines.empty());
}

TEST(Settling, RenamingInFormulas) {
  EXPECT_EQ(rename_in("2*w + w2 - 3w", "w", "width"), "2*width + w2 - 3w");
  EXPECT_EQ(rename_in("1e5 + e", "e", "x"), "1e5 + x");
  EXPECT_EQ(rename_in("max(w,w)/ 2 w", "w", "v"), "max(v,v)/ 2 w");
  EXPECT_EQ(rename_in("\u00E9t\u00E9 + w", "\u00E9t\u00E9", "summer"), "summer + w");
}

TEST(Settling, DimensionValues) {
  struct Case {
    Measure m;
    std::string_view text;
    double value;
    std::string_view refusal;
  };
  const std::vector<sim::Parameter> params{{"w", "2"}, {"bad", "1/0"}};
  const auto values = expr::evaluate_parameters(params);
  const Case cases[] = {
      {{Measure::Length{1}}, "0", 0, "must be more than zero"},
      {{Measure::Radius{1}}, "-1", 0, "must be more than zero"},
      {{Measure::HorizontalDistance{}}, "0", 0, ""},
      {{Measure::PointLine{}}, "-0.1", 0, "cannot be negative"},
      {{Measure::Angle{}}, "180", pi, ""},
      {{Measure::Angle{}}, "190", 0, "an angle must be from 0\u00B0 to 180\u00B0"},
      {{Measure::Length{1}}, "1/0", 0, "division by zero"},
      {{Measure::Length{1}}, "1e308*10", 0, "not a number"},
      {{Measure::Length{1}}, "w * 150 mm", 0.3, ""},
      {{Measure::Length{1}}, "bad", 0, "'bad' has no value"},
      {{Measure::Length{1}}, "nope", 0, "unknown name 'nope'"},
  };
  for (const Case& c : cases) {
    const auto v = dimension_value(c.m, c.text, params, values);
    if (c.refusal.empty()) {
      ASSERT_TRUE(v) << c.text << ": " << v.error();
      EXPECT_NEAR(*v, c.value, 1e-12) << c.text;
    } else {
      ASSERT_FALSE(v) << c.text;
      EXPECT_EQ(v.error(), c.refusal) << c.text;
    }
  }
  sim::Blueprint d = box();
  d.parameters = params;
  d.sketch.dimensions.push_back(dimension({Measure::Length{2}}, "bad"));
  const auto all = dimension_values(d, Scope::hull());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(options(all), (std::vector<std::optional<double>>{2.0, std::nullopt}));
  EXPECT_TRUE(dimension_values(d, Scope::of_turret(0)).empty());
}

TEST(Settling, ASettledDragKeepsEveryItemAndCarriesThePaint) {
  const sim::Blueprint before = box();
  sim::Blueprint d = dragged(before, {1.5, 1.2});
  ASSERT_TRUE(settle_in(d, Scope::hull(), before));
  EXPECT_LT(worst_residual(d), 1e-9);
  EXPECT_NEAR(sim::geom::length(d.lines[0].b - d.lines[0].a), 2.0, 1e-9);  // the width holds: the box moves along
  EXPECT_NEAR(d.lines[1].b.x, 1.5, 1e-5);  // the dragged corner stays where it was put
  EXPECT_NEAR(d.lines[1].b.y, 1.2, 1e-5);
  EXPECT_NEAR(d.lines[0].a.x, -0.5, 1e-5);
  ASSERT_EQ(d.paints.size(), 1u);
  const sim::Arrangement arr = sketch::arrangement({d.lines, d.arcs});
  EXPECT_NE(arr.locate(d.paints[0].at), 0u);

  // Two marks that land in one face leave the later one.
  sim::Blueprint two = before;
  two.paints.push_back({{0.3, 0.3}, wood});
  sim::Blueprint moved = dragged(two, {1.5, 1.2});
  ASSERT_TRUE(settle_in(moved, Scope::hull(), two));
  ASSERT_EQ(moved.paints.size(), 1u);
  EXPECT_EQ(moved.paints[0].material, wood);
}

TEST(Settling, AnUndoneDragBringsBackTheMarks) {
  sim::Blueprint before = box();
  for (std::uint32_t i = 1; i <= 4; ++i)
    before.sketch.constraints.push_back({Constraint::Fix{PointRef::start(i), before.lines[i - 1].a}});
  sim::Blueprint d = dragged(before, {1.5, 1.2});
  d.paints[0].at = {0.9, 0.9};
  ASSERT_TRUE(settle_in(d, Scope::hull(), before));
  EXPECT_EQ(d.lines, before.lines);
  EXPECT_EQ(d.paints, before.paints);
}

TEST(Settling, NothingToSettle) {
  const sim::Blueprint before = box();
  sim::Blueprint added = before;
  added.lines.push_back(line({5, 5}, {6, 6}, 9));
  added.lines[0].a = {-3, -3};
  const sim::Blueprint copy = added;
  ASSERT_TRUE(settle_in(added, Scope::hull(), before));
  EXPECT_EQ(added, copy);
  sim::Blueprint turretless = before;
  ASSERT_TRUE(settle_in(turretless, Scope::of_turret(2), before));
  EXPECT_EQ(turretless, before);
}

TEST(Settling, AContradictionNamesTheItemsThatDisagree) {
  sim::Blueprint before = box();
  before.sketch.dimensions.push_back(dimension({Measure::Length{2}}, "2"));
  before.sketch.dimensions.push_back(
      dimension({Measure::Distance{PointRef::start(1), PointRef::end(2)}}, "2"));  // the diagonal of a 2 x 2 square
  sim::Blueprint d = dragged(before, {1.5, 1.2});
  const sim::Blueprint copy = d;
  const auto out = settle_in(d, Scope::hull(), before);
  ASSERT_FALSE(out);
  EXPECT_EQ(d, copy);
  ASSERT_FALSE(out.error().empty());
  const bool names_the_diagonal =
      std::find(out.error().begin(), out.error().end(), Source::dimension(2)) != out.error().end();
  EXPECT_TRUE(names_the_diagonal);
}

TEST(Settling, AValueWalkedInSteps) {
  // A direct solve that works: the text stays the player's.
  sim::Blueprint d = box();
  d.sketch.dimensions[0].value = "2.5";
  ASSERT_TRUE(settle_gradually(d, Scope::hull(), 0, 2.0));
  EXPECT_EQ(d.sketch.dimensions[0].value, "2.5");
  EXPECT_NEAR(sim::geom::length(d.lines[0].b - d.lines[0].a), 2.5, 1e-9);

  // Three joined segments whose first angle is opened from about 17° to
  // 179°: the direct solve fails, the walk in steps reaches it.
  sim::Blueprint bent("bent");
  Vec2 at{0, 0};
  for (std::uint32_t i = 0; i < 3; ++i) {
    const Vec2 to{at.x + std::cos(0.3 * i), at.y + std::sin(0.3 * i)};
    bent.lines.push_back(line(at, to, i + 1));
    at = to;
  }
  bent.sketch.dimensions.push_back(dimension({Measure::Length{1}}, "1"));
  bent.sketch.constraints.push_back({Constraint::EqualLength{1, 2}});
  bent.sketch.constraints.push_back({Constraint::EqualLength{1, 3}});
  bent.sketch.dimensions.push_back(dimension({Measure::Angle{1, 2}}, "17.188733853924695"));
  bent.sketch.dimensions.push_back(dimension({Measure::Angle{2, 3}}, "17.188733853924695"));
  const sim::Blueprint was = bent;
  bent.sketch.dimensions[1].value = "179";
  sim::Blueprint direct = bent;
  EXPECT_FALSE(settle_in(direct, Scope::hull(), was));
  ASSERT_TRUE(settle_gradually(bent, Scope::hull(), 1, 0.3));
  EXPECT_EQ(bent.sketch.dimensions[1].value, "179");
  const auto opened = sketch::measure({bent.lines, bent.arcs}, bent.sketch.dimensions[1].measure);
  ASSERT_TRUE(opened);
  EXPECT_NEAR(*opened, 179.0 * pi / 180.0, 1e-9);
  EXPECT_LT(worst_residual(bent), 1e-9);

  // A value nothing can reach leaves the design as it was.
  sim::Blueprint fixed = box();
  fixed.sketch.constraints.push_back({Constraint::Fix{PointRef::start(1), {-1, -1}}});
  fixed.sketch.constraints.push_back({Constraint::Fix{PointRef::end(1), {1, -1}}});
  fixed.sketch.dimensions[0].value = "3";
  const sim::Blueprint copy = fixed;
  EXPECT_FALSE(settle_gradually(fixed, Scope::hull(), 0, 2.0));
  EXPECT_EQ(fixed, copy);
}

TEST(Settling, PointsOfConstraints) {
  EXPECT_EQ(constraint_points({Constraint::Symmetric{PointRef::start(1), PointRef::end(2), LineRef::line(3)}}),
            (std::vector<PointRef>{PointRef::start(1), PointRef::end(2)}));
  EXPECT_EQ(constraint_points({Constraint::Fix{PointRef::centre(4), {}}}), std::vector<PointRef>{PointRef::centre(4)});
  EXPECT_TRUE(constraint_points({Constraint::Tangent{1, 2}}).empty());
}

TEST(Settling, ChainsAndTheirOffsetCorners) {
  // A T: the first line's free end starts a chain through the junction into
  // the first other line there; the third line is a chain of its own.
  const std::vector<ChainLine> t{{{-1, 0}, {0, 0}, 1}, {{0, 0}, {1, 0}, 2}, {{0, 1}, {0, 0}, 3}};
  const auto c = chains(t);
  ASSERT_EQ(c.size(), 2u);
  ASSERT_EQ(c[0].size(), 2u);
  EXPECT_EQ(c[0][0].line, 0u);
  EXPECT_EQ(c[0][1].line, 1u);
  EXPECT_EQ(c[1].size(), 1u);
  EXPECT_EQ(c[1][0].line, 2u);
  // At a junction a line that starts there goes on forwards before an
  // earlier one that ends there is taken backwards.
  const std::vector<ChainLine> fork{{{-1, 0}, {0, 0}, 1}, {{0, 1}, {0, 0}, 2}, {{0, 0}, {1, 0}, 3}};
  const auto f = chains(fork);
  ASSERT_EQ(f.size(), 2u);
  ASSERT_EQ(f[0].size(), 2u);
  EXPECT_EQ(f[0][1].line, 2u);
  EXPECT_FALSE(f[0][1].reversed);
  ASSERT_EQ(f[1].size(), 1u);
  EXPECT_EQ(f[1][0].line, 1u);

  // A closed loop drawn with one line backwards: a second-pass walk.
  const std::vector<ChainLine> loop{{{0, 0}, {1, 0}, 1}, {{1, 1}, {1, 0}, 2}, {{1, 1}, {0, 0}, 3}};
  const auto l = chains(loop);
  ASSERT_EQ(l.size(), 1u);
  ASSERT_EQ(l[0].size(), 3u);
  EXPECT_TRUE(l[0][1].reversed);
  EXPECT_EQ(l[0][1].b, (Vec2{1, 1}));

  // An open L offset inwards: a mitred corner; collinear segments meet at the plain offset.
  const std::vector<std::pair<Vec2, Vec2>> ell{{{0, 0}, {2, 0}}, {{2, 0}, {2, 2}}, {{2, 2}, {2, 3}}};
  const std::vector<Vec2> offsets{{0, 0.1}, {-0.1, 0}, {-0.1, 0}};
  const auto corners = offset_corners(ell, offsets, false);
  ASSERT_EQ(corners.size(), 4u);
  EXPECT_EQ(corners[0], (Vec2{0, 0.1}));
  EXPECT_NEAR(corners[1].x, 1.9, 1e-12);
  EXPECT_NEAR(corners[1].y, 0.1, 1e-12);
  EXPECT_EQ(corners[2], (Vec2{1.9, 2}));
  EXPECT_EQ(corners[3], (Vec2{1.9, 3}));
  const auto closed = offset_corners(ell, offsets, true);
  EXPECT_EQ(closed.front(), closed.back());
}

}  // namespace
}  // namespace client::sketching
