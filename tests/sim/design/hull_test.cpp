// Armour shapes from lines, arcs and paint marks: arc tessellation, painting
// of faces, the one-material block shape, the stored forms of the outline
// records, and outlines no honest editor draws.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/armour/material.hpp"
#include "sim/core/json.hpp"
#include "sim/core/maths.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/fittings.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {

// Gives the four sides in order round the rectangle, from (x0, y0) along y = y0 first, each
// starting where the one before ends, so the loop closes. The block hull test compares a whole
// hull with one built from these sides, so their order and direction are part of what it expects.
std::vector<StructLine> square(double x0, double y0, double x1, double y1) {
  return {{{x0, y0}, {x1, y0}, 0}, {{x1, y0}, {x1, y1}, 0}, {{x1, y1}, {x0, y1}, 0}, {{x0, y1}, {x0, y0}, 0}};
}

// Six rows, ids 0 to 5, with 0 being empty. The paint tests rely on this size: 5 is the last id
// that paints and 6 the first that does not.
const std::vector<Material> standard = MaterialTable::standard().materials;

// ---- Arcs ---------------------------------------------------------------------

struct ArcCase {
  // An open arc has one more point than it has chords. A full circle has as many points as chords,
  // because its last chord returns to the first point. A refused arc has none of either.
  double radius, start, sweep;
  std::size_t points, chords;
  bool full;
};

// The counts follow from the widest step whose chord strays no more than 1e-4 from the circle,
// rounded up to whole chords. For radius 1 that step is 2 acos(1 - 1e-4), about 0.02828, and 2 pi
// / 0.02828 = 222.1 gives 223. For radius 0.5 it is about 0.04, and (pi / 2) / 0.04 = 39.3 gives
// 40. Very small circles would get too few sides this way, so a step is also held to 22.5 degrees,
// which makes 16 to the turn; very large ones stop at 4096.
TEST(StructArc, PointAndChordCounts) {
  const std::vector<ArcCase> cases{
      {1, 0, 2 * pi, 223, 223, true},          // sagitta 1e-4 decides
      {1, 0, 10, 223, 223, true},              // more than a turn is one turn
      {1, 0, 6.2831853065, 223, 223, true},    // a turn less rounding still closes
      {0.5, 0, pi / 2, 41, 40, false},
      {2, 0, pi, 159, 158, false},
      {100, 0, 2 * pi, 2222, 2222, true},
      {1000, 0, 2 * pi, 4096, 4096, true},     // the piece limit
      {1e300, 0, 1, 4097, 4096, false},        // the step rounds to 0: still the limit
      {1e-4, 0, 2 * pi, 16, 16, true},         // 22.5 degrees decides
      {1e-9, 0, 2 * pi, 16, 16, true},
      {0.05, 0, 2 * pi, 50, 50, true},
      {1, 0, 1e-6, 2, 1, false},
      {1, 0, 1e-300, 2, 1, false},
      {1, 1e300, 1, 37, 36, false},            // a huge but finite start is reduced, not refused
      {0, 0, 1, 0, 0, false},
      {-1, 0, 1, 0, 0, false},
      {1, 0, 0, 0, 0, false},
      {1, 0, -1, 0, 0, false},
      {nan, 0, 1, 0, 0, false},
      {inf, 0, 1, 0, 0, false},
      {1, nan, 1, 0, 0, false},
      {1, inf, 1, 0, 0, false},
      {1, 0, nan, 0, 0, false},
      {1, 0, inf, 0, 0, true},                 // counts as a turn, but no finite sweep gives a shape
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "radius " << c.radius << " start " << c.start << " sweep " << c.sweep);
    const StructArc arc{{3, -2}, c.radius, c.start, c.sweep, 0};
    EXPECT_EQ(arc.points().size(), c.points);
    EXPECT_EQ(arc.segments().size(), c.chords);
    // Checked apart from the counts, since the two can disagree: an infinite sweep is a full
    // circle by this test and still yields no points.
    EXPECT_EQ(arc.is_full_circle(), c.full);
  }
}

// The comparisons are exact, not within a tolerance, so they fix the order of the arithmetic as
// well as the shape. A rewrite of the formula that differs in the last bit can fail here.
TEST(StructArc, PointsLieOnTheCircleFromStartToEnd) {
  const StructArc quarter{{1, 2}, 0.5, 0, pi / 2, 0};
  const std::vector<Vec2> p = quarter.points();
  ASSERT_EQ(p.size(), 41u);
  // Exact because the cosine of 0 is 1 and its sine 0: 1 * 0.5 + 1 = 1.5 and 0 * 0.5 + 2 = 2.
  EXPECT_EQ(p.front(), (Vec2{1.5, 2}));
  // Point i at angle (i m) / n + start: the last one at start + m.
  EXPECT_EQ(p.back(), (Vec2{maths::cos(pi / 2) * 0.5 + 1, 2.5}));
  // The middle of 40 chords, so the angle is pi / 4. The product is taken before the division, as
  // in the formula above; dividing first may round differently.
  const double v = (20 * (pi / 2)) / 40;
  EXPECT_EQ(p[20], (Vec2{maths::cos(v) * 0.5 + 1, maths::sin(v) * 0.5 + 2}));

  // Chord i joins points i and i + 1. With 41 points and 40 chords the last step reads p[40], the
  // final point.
  const auto chords = quarter.segments();
  for (std::size_t i = 0; i < chords.size(); ++i) {
    EXPECT_EQ(chords[i].first, p[i]);
    EXPECT_EQ(chords[i].second, p[i + 1]);
  }

  // A full circle does not repeat its first point; its last chord closes it.
  const StructArc circle{{0, 0}, 1, 0, 7, 0};
  // The sweep of 7 is more than 2 pi, so this arc is cut to one turn and counts as closed.
  const std::vector<Vec2> c = circle.points();
  const auto closing = circle.segments().back();
  EXPECT_EQ(closing.first, c.back());
  EXPECT_EQ(closing.second, c.front());
  // Were the first point repeated at the end, the closing chord would have no length.
  EXPECT_NE(c.back(), c.front());
}

// ---- Compiling shapes -------------------------------------------------------------

TEST(CompileShape, EveryFaceStartsEmptyAndTheOutsideStaysEmpty) {
  // A hull that was never compiled already keeps the rule of one material for each face, so it can
  // be asked for a material at once.
  const Hull blank;
  EXPECT_EQ(blank.face_material.size(), blank.arrangement.faces.size());
  EXPECT_EQ(blank.material_at({0, 0}), 0);

  // With no segments there is a single face, the outside. The mark at (0, 0) falls in it and
  // paints nothing, yet the hull still carries the table it was given.
  const Hull empty = blueprint::compile_shape({}, {}, std::vector<PaintMark>{{{0, 0}, 1}}, standard);
  EXPECT_EQ(empty.face_material, (std::vector<MaterialId>{0}));
  EXPECT_EQ(empty.material_at({0, 0}), 0);
  EXPECT_EQ(empty.table.materials, standard);

  const auto lines = square(0, 0, 2, 2);
  // A closed square makes two faces: index 0 is the outside and index 1 the inside. Being enclosed
  // does not fill a face; without a mark it stays at material 0.
  const Hull unpainted = blueprint::compile_shape(lines, {}, {}, standard);
  EXPECT_EQ(unpainted.face_material.size(), unpainted.arrangement.faces.size());
  EXPECT_EQ(unpainted.face_material, (std::vector<MaterialId>{0, 0}));
}

// The marks are applied in list order, and `inside` is the material the square should then show.
struct PaintCase {
  const char* what;
  std::vector<PaintMark> marks;
  MaterialId inside;
};

TEST(CompileShape, MarksPaintTheFaceHoldingTheirPoint) {
  const auto lines = square(0, 0, 2, 2);
  const std::vector<PaintCase> cases{
      {"one mark", {{{1, 1}, 1}}, 1},
      {"the last mark in a face decides", {{{1, 1}, 1}, {{0.5, 1.5}, 2}}, 2},
      {"in the other order", {{{0.5, 1.5}, 2}, {{1, 1}, 1}}, 1},
      {"the last row of the table", {{{1, 1}, 5}}, 5},
      {"one past the table paints nothing", {{{1, 1}, 6}}, 0},
      {"a mark past the table leaves an earlier one", {{{1, 1}, 3}, {{1, 1}, 65535}}, 3},
      {"outside every face", {{{3, 3}, 1}}, 0},
      {"a NaN point", {{{nan, nan}, 1}}, 0},
      {"material 0 repaints empty", {{{1, 1}, 4}, {{1, 1}, 0}}, 0},
  };
  for (const PaintCase& c : cases) {
    const Hull hull = blueprint::compile_shape(lines, {}, c.marks, standard);
    // None of the marks sits at (1.5, 0.5), so a match here shows that a mark fills its whole face
    // and not just the spot it was put on.
    EXPECT_EQ(hull.material_at({1.5, 0.5}), c.inside) << c.what;
    // Face 0 is the outside. It has to stay empty even for the mark at (3, 3), which lands in it.
    EXPECT_EQ(hull.face_material[0], 0) << c.what;
    EXPECT_EQ(hull.material_at({5, 5}), 0) << c.what;
  }
}

TEST(CompileShape, ArcsAndLinesShareOneArrangement) {
  // A half disc: the diameter as a line, the round side as an arc.
  const std::vector<StructLine> lines{{{-1, 0}, {1, 0}, 0}};
  // The arc runs from (1, 0) over the top to (-1, 0). Its end may miss the end of the line by a
  // rounding error, because pi as a double is not exact and its sine is about 1.2e-16. The two
  // faces expected below show that the outline still closes.
  const std::vector<StructArc> arcs{{{0, 0}, 1, 0, pi, 0}};
  const Hull hull = blueprint::compile_shape(lines, arcs, std::vector<PaintMark>{{{0, 0.5}, 2}}, standard);
  ASSERT_EQ(hull.arrangement.faces.size(), 2u);
  // The chords stay within 1e-4 of the circle, so 0.9 is well inside the round side, while -0.1 is
  // just past the diameter and therefore outside.
  EXPECT_EQ(hull.material_at({0, 0.9}), 2);
  EXPECT_EQ(hull.material_at({0, -0.1}), 0);
  // Painting leaves the geometry alone: the hull holds the same arrangement that the outline gives
  // by itself.
  EXPECT_EQ(hull.arrangement, blueprint::build_arrangement(lines, arcs));
  // Segment order: the lines first, then each arc's chords.
  std::vector<std::pair<Vec2, Vec2>> segments{{{-1, 0}, {1, 0}}};
  for (const auto& s : arcs[0].segments()) segments.push_back(s);
  EXPECT_EQ(hull.arrangement, Arrangement::build(segments));
}

// ---- The one-material block -----------------------------------------------------------

TEST(BlockHull, InsideIsTheFittingsRowGiven) {
  // Corners are listed once each; the first is not repeated, and the block closes the loop itself.
  const std::vector<Vec2> unit{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const Hull machinery = drivetrain::block_hull(unit, 2);
  EXPECT_EQ(machinery.material_at({0.5, 0.5}), 2);
  EXPECT_EQ(machinery.table.materials[2].name, "machinery");
  EXPECT_EQ(machinery.table, fittings::table());
  EXPECT_EQ(machinery.material_at({1.5, 0.5}), 0);
  // Spells out what a block is: the sides taken in corner order, and one mark at the mean of the
  // corners, here ((0 + 1 + 1 + 0) / 4, (0 + 0 + 1 + 1) / 4) = (0.5, 0.5).
  EXPECT_EQ(machinery, blueprint::compile_shape(square(0, 0, 1, 1), {}, std::vector<PaintMark>{{{0.5, 0.5}, 2}},
                                                fittings::table().materials));

  // The fittings table has rows 0 to 10, so 10 is the last that paints. Row 11 is past the end and
  // leaves both faces empty, with no error.
  EXPECT_EQ(drivetrain::block_hull(unit, 10).material_at({0.5, 0.5}), 10);
  const Hull none = drivetrain::block_hull(unit, 11);
  EXPECT_EQ(none.face_material, (std::vector<MaterialId>{0, 0}));

  // An outline without corners has no mean to paint at. The result is the outside face alone,
  // still with the fittings table.
  const Hull empty = drivetrain::block_hull({}, 3);
  EXPECT_EQ(empty.face_material, (std::vector<MaterialId>{0}));
  EXPECT_EQ(empty.table, fittings::table());
}

TEST(BlockHull, PaintPointIsTheMeanOfTheCorners) {
  // Every caller passes a convex outline, which holds the mean of its
  // corners. The mean of an L's corners, (5/3, 5/3), lies in its notch.
  const std::vector<Vec2> ell{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}};
  // Both coordinates sum to 10 over six corners. The mean is beyond 1 in x and in y, so it misses
  // both arms of the L, and the mark falls in the outside face and paints nothing.
  EXPECT_EQ(drivetrain::block_hull(ell, 4).face_material, (std::vector<MaterialId>{0, 0}));
  // The mean is (8.2 / 5, 0.7 / 5) = (1.64, 0.14). The sloping top edge is at about 0.224 there,
  // so the point is inside even this thin shape.
  const std::vector<Vec2> wedge{{0, 0}, {4, 0}, {4, 0.1}, {0.2, 0.3}, {0, 0.3}};
  EXPECT_EQ(drivetrain::block_hull(wedge, 4).face_material, (std::vector<MaterialId>{0, 4}));
}

// ---- Stored forms --------------------------------------------------------------------

TEST(OutlineJson, WrittenForms) {
  // An id of 0 is left out and any other is written. Whole doubles keep their ".0", negative zero
  // keeps its sign, and NaN, which JSON has no number for, becomes null.
  EXPECT_EQ(json::to_string(StructLine{{0, 0}, {1, -0.5}, 0}), R"({"a":{"x":0.0,"y":0.0},"b":{"x":1.0,"y":-0.5}})");
  EXPECT_EQ(json::to_string(StructLine{{0, -0.0}, {nan, 2}, 7}),
            R"({"a":{"x":0.0,"y":-0.0},"b":{"x":null,"y":2.0},"id":7})");
  EXPECT_EQ(json::to_string(StructArc{{1, 2}, 0.5, 0, 3, 0}),
            R"({"center":{"x":1.0,"y":2.0},"radius":0.5,"start":0.0,"sweep":3.0})");
  EXPECT_EQ(json::to_string(StructArc{{1, 2}, 0.5, 0, 3, 9}),
            R"({"center":{"x":1.0,"y":2.0},"radius":0.5,"start":0.0,"sweep":3.0,"id":9})");
  // Unlike an id of 0, material 0 is written. It means "paint empty", and the reader refuses a
  // mark without the field.
  EXPECT_EQ(json::to_string(PaintMark{{0.25, 1}, 0}), R"({"at":{"x":0.25,"y":1.0},"material":0})");
  EXPECT_EQ(json::to_string_pretty(StructLine{{0, 0}, {1, 0}, 3}, "  "),
            "{\n  \"a\": {\n    \"x\": 0.0,\n    \"y\": 0.0\n  },\n  \"b\": {\n    \"x\": 1.0,\n    \"y\": 0.0\n  },\n"
            "  \"id\": 3\n}");
  // The value tree leaves out a zero id just as the text does.
  EXPECT_EQ(json::to_value(StructLine{{0, 0}, {1, 0}, 0}).get("id"), nullptr);
}

// One text with what reading it must give: either the value or the exact error sentence, position
// included.
template <class T>
struct ReadCase {
  std::string text;
  Result<T> expected;
};

// A record may come as an object, with its keys in any order, or as an array in field order. The
// id may be missing from both and then reads as 0.
TEST(OutlineJson, ReadsLines) {
  const StructLine line{{0, 0}, {1, 0}, 0};
  // Columns count from 1 and show where the reader stopped. A missing field is noticed at the
  // closing brace of its own object, so the absent `y` is reported at column 14, inside `a`; a
  // duplicate is noticed at the end of the second key. A short array is told the full count of 3,
  // although 2 elements are enough.
  const std::vector<ReadCase<StructLine>> cases{
      {R"({"a": {"x": 0, "y": 0}, "b": {"x": 1, "y": 0}})", line},
      {R"([{"x": 0, "y": 0}, {"x": 1, "y": 0}])", line},
      {R"([[0, 0], [1, 0], 4294967295])", StructLine{{0, 0}, {1, 0}, 4294967295u}},
      {R"({"colour": 1, "b": {"x": 1, "y": 0}, "id": 7, "a": {"x": 0, "y": 0}})", StructLine{{0, 0}, {1, 0}, 7}},
      {R"([{"x": 0, "y": 0}])",
       std::unexpected("invalid length 1, expected struct StructLine with 3 elements at line 1 column 18")},
      {R"([{"x": 0, "y": 0}, {"x": 1, "y": 0}, 3, 4])", std::unexpected("trailing characters at line 1 column 41")},
      {R"({"a": {"x": 0, "y": 0}, "b": {"x": 1, "y": 0}, "id": 1, "id": 2})",
       std::unexpected("duplicate field `id` at line 1 column 60")},
      {R"({"a": {"x": 0, "y": 0}, "b": {"x": 1, "y": 0}, "id": -1})",
       std::unexpected("invalid value: integer `-1`, expected u32 at line 1 column 55")},
      {R"({"b": {"x": 1, "y": 0}})", std::unexpected("missing field `a` at line 1 column 23")},
      {R"({"a": {"x": 0}, "b": {"x": 1, "y": 0}})", std::unexpected("missing field `y` at line 1 column 14")},
      {"7", std::unexpected("invalid type: integer `7`, expected struct StructLine at line 1 column 1")},
  };
  for (const auto& c : cases) EXPECT_EQ(json::from_str<StructLine>(c.text), c.expected) << c.text;
}

TEST(OutlineJson, ReadsArcsMarksAndLists) {
  EXPECT_EQ(json::from_str<StructArc>(R"([{"x": 0, "y": 0}, 1, 2, 3])"), (StructArc{{0, 0}, 1, 2, 3, 0}));
  // Both `radius` and `sweep` are absent; the error names the one that comes first in the record.
  EXPECT_EQ(json::from_str<StructArc>(R"({"center": {"x": 0, "y": 0}, "start": 1})"),
            Result<StructArc>(std::unexpected("missing field `radius` at line 1 column 40")));
  EXPECT_EQ(json::from_str<StructArc>(R"([{"x": 0, "y": 0}, 1, 2])"),
            Result<StructArc>(
                std::unexpected("invalid length 3, expected struct StructArc with 5 elements at line 1 column 24")));
  EXPECT_EQ(json::from_str<PaintMark>(R"({"at": {"x": 0, "y": 0}, "material": 0})"), (PaintMark{{0, 0}, 0}));
  EXPECT_EQ(json::from_str<PaintMark>(R"({"at": {"x": 0, "y": 0}})"),
            Result<PaintMark>(std::unexpected("missing field `material` at line 1 column 24")));
  // 65535 is the largest material id that fits, so this is the first value refused. The column is
  // that of its last digit.
  EXPECT_EQ(json::from_str<PaintMark>(R"([[0, 0], 65536])"),
            Result<PaintMark>(std::unexpected("invalid value: integer `65536`, expected u16 at line 1 column 14")));
  EXPECT_EQ(json::from_str<std::vector<StructLine>>("[]"), std::vector<StructLine>{});
  EXPECT_EQ(json::from_str<std::vector<StructLine>>("null"),
            Result<std::vector<StructLine>>(std::unexpected("invalid type: null, expected a sequence at line 1 column 4")));

  // One arc has id 0, which is dropped on writing and must come back as 0; the other has an id
  // that is written. The values need not describe a drawable arc: reading does not judge them.
  for (const StructArc& arc : {StructArc{{1, 2}, 3, 4, 5, 0}, StructArc{{-1, 0.5}, 1e-9, -3, 7, 12}}) {
    EXPECT_EQ(json::from_str<StructArc>(json::to_string(arc)), arc);
    EXPECT_EQ(json::from_value<StructArc>(json::to_value(arc)), arc);
  }
}

// ---- Outlines from peers ---------------------------------------------------------------

TEST(CompileShape, HostileNumbersNeitherCrashNorPaintWildly) {
  // Large enough that a product of two such coordinates, 1e600, overflows to infinity, though each
  // is finite by itself.
  const double big = 1e300;
  const std::vector<StructLine> lines{
      {{nan, 0}, {1, nan}, 0},   {{inf, -inf}, {-inf, inf}, 0}, {{big, big}, {-big, -big}, 0},
      {{0, 0}, {0, 0}, 0},       {{-big, big}, {big, -big}, 0}, {{1e-300, 0}, {0, 1e-300}, 0},
      {{nan, nan}, {nan, nan}, 0},
  };
  // Mixes arcs that are refused for a NaN with ones that have finite radius and sweep but extreme
  // size or place. A huge radius can still give thousands of chords, so the arrangement has real
  // work to do here.
  const std::vector<StructArc> arcs{
      {{nan, 0}, 1, 0, 1, 0}, {{0, 0}, big, 0, 7, 0},  {{big, big}, big, big, big, 0},
      {{inf, 0}, 1, 0, 7, 0}, {{0, 0}, 1, nan, 7, 0},  {{0, 0}, 1e-300, 0, 7, 0},
  };
  const std::vector<PaintMark> marks{{{nan, nan}, 1}, {{inf, 0}, 2}, {{0, big}, 3}, {{0.1, 0.1}, 65535}};
  const Hull hull = blueprint::compile_shape(lines, arcs, marks, standard);
  // No face count is given, since what these outlines enclose is not the point. What must hold is
  // one material for each face, an empty outside, and ids that can index the table.
  EXPECT_EQ(hull.face_material.size(), hull.arrangement.faces.size());
  EXPECT_EQ(hull.face_material[0], 0);
  for (MaterialId m : hull.face_material) EXPECT_LT(m.value, standard.size());
}

}  // namespace
}  // namespace sim
