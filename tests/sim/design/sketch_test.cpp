/*
 * Pins down how sketches, their constraints, dimensions and parameters are read from JSON and
 * written back, including the exact wording and position of the refusals. Small helpers turn a
 * text into its error message or wrap a bare reference in a constraint, and tables of cases then
 * run through them. The tests build up from references to constraints and measures, then to whole
 * sketches and parameter lists, as the records nest. Beside the JSON forms they fix what equality
 * means and which piece ids a constraint or measure names.
 */
#include "sim/design/sketch.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {

// Gives the full refusal with its position. A text that reads successfully yields "(read)", so a
// case that ought to fail shows up as a plain mismatch instead of asking a good result for its
// error.
template <class T>
std::string error_of(std::string_view text) {
  auto r = json::from_str<T>(text);
  return r ? std::string("(read)") : r.error();
}

// The sentence without the reader's position.
template <class T>
std::string message_of(std::string_view text) {
  std::string e = error_of<T>(text);
  // Searching from the end cuts only the position the reader appended, even if the quoted input
  // contained the same words. A message without a position, such as "(read)", passes through
  // unchanged.
  if (const auto at = e.rfind(" at line "); at != std::string::npos) e.resize(at);
  return e;
}

// A reference read where a constraint expects a point (or a line).
std::string point_in(std::string_view ref) {
  // The reference is pasted in as raw JSON, so callers supply the quotes of a name themselves and
  // can also pass numbers, null or arrays. The line is a valid axis, which leaves the point as the
  // only thing that can fail.
  return R"({"kind":"on_line","point":)" + std::string(ref) + R"(,"line":"x_axis"})";
}
// The counterpart for lines: here the point is the valid origin, and the line is under test.
std::string line_in(std::string_view ref) {
  return R"({"kind":"on_line","point":"origin","line":)" + std::string(ref) + "}";
}

// Only for texts that read as an on_line constraint, such as those from point_in: std::get throws
// for another kind.
PointRef point_of(const std::string& text) {
  return std::get<Constraint::OnLine>(json::from_str<Constraint>(text).value().value).point;
}

// These lists are part of the expected messages, so the names and their order must match what the
// reader prints. A new variant has to be added here as well.
constexpr std::string_view point_names = "one of `origin`, `start`, `end`, `centre`";
constexpr std::string_view constraint_names =
    "one of `horizontal`, `vertical`, `parallel`, `perpendicular`, `equal_length`, `equal_radius`, "
    "`coincident`, `on_line`, `on_circle`, `midpoint`, `tangent`, `concentric`, `fix`, `symmetric`";

// The outer braces build the Constraint around its variant, the inner ones the kind itself.
Constraint on_circle(PointRef p, std::uint32_t arc) { return {Constraint::OnCircle{p, arc}}; }

// ---------------------------------------------------------------------------
// References

TEST(SketchReference, WritesNamesAndOneMemberObjects) {
  EXPECT_EQ(json::to_string(PointRef::end(7)), R"({"end":7})");
  // The origin and the axes carry no id, so they are written as a bare name instead of an object.
  EXPECT_EQ(json::to_string(PointRef::origin()), R"("origin")");
  EXPECT_EQ(json::to_string(LineRef::y_axis()), R"("y_axis")");
  // 4294967295 is the largest u32 and must come out unsigned and undamaged.
  EXPECT_EQ(json::to_string(LineRef::line(4294967295u)), R"({"line":4294967295})");
  // In the value tree the id stands as a 64-bit unsigned number, although the reference itself is
  // limited to 32 bits.
  EXPECT_EQ(json::to_value(PointRef::centre(3)), json::Value(json::Value::Object{{"centre", std::uint64_t{3}}}));
  EXPECT_EQ(point_of(point_in(R"({"end":7})")), PointRef::end(7));
}

TEST(SketchReference, ReadsEveryFormOfTheOrigin) {
  // The object forms are accepted with null or an empty object as content, since the origin has
  // nothing to store. The refusals below show that 0 and an empty array do not count as nothing.
  for (const char* ref : {R"("origin")", R"({"origin":null})", R"({"origin":{}})"})
    EXPECT_EQ(point_of(point_in(ref)), PointRef::origin()) << ref;
}

TEST(SketchReference, RefusalsAreWordedAsTheReaderWordsThem) {
  // Only the spelling `centre` is known. The bare name and the object form give the same message,
  // as the name is refused before the 1 behind it matters.
  const std::string unknown_center = "unknown variant `center`, expected " + std::string(point_names);
  // A bare "start" is a known name without its id, so it is refused differently from "Start",
  // which is no name at all. The id cases cover both ends of the u32 range: 4294967296 is one too
  // large, -1 one too small. A whole float and a quoted number are refused too, with no
  // conversion.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"origin":0})", "invalid type: integer `0`, expected unit"},
      {R"({"origin":[]})", "invalid type: sequence, expected unit"},
      {R"("start")", "invalid type: unit variant, expected newtype variant"},
      {R"("Start")", "unknown variant `Start`, expected " + std::string(point_names)},
      {R"("center")", unknown_center},
      {R"({"center":1})", unknown_center},
      // Two members, even of one name, are no duplicate: the object must hold one.
      {R"({"start":1,"end":2})", "invalid value: map, expected map with a single key"},
      {R"({"start":1,"start":1})", "invalid value: map, expected map with a single key"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"({"start":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"start":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"start":3.0})", "invalid type: floating point `3.0`, expected u32"},
      {R"({"start":"3"})", R"(invalid type: string "3", expected u32)"},
      {R"({"start":null})", "invalid type: null, expected u32"},
      {"5", "invalid type: integer `5`, expected string or map"},
      {"null", "invalid type: null, expected string or map"},
      {"[]", "invalid type: sequence, expected string or map"},
  };
  for (const auto& [ref, message] : cases) EXPECT_EQ(message_of<Constraint>(point_in(ref)), message) << ref;
  // The largest id still reads, one below the value refused above.
  EXPECT_EQ(point_of(point_in(R"({"start":4294967295})")), PointRef::start(4294967295u));

  // The point names do not carry over to lines: `origin` is unknown here, and the list of expected
  // names is the lines' own.
  EXPECT_EQ(message_of<Constraint>(line_in(R"("origin")")),
            "unknown variant `origin`, expected one of `line`, `x_axis`, `y_axis`");
  EXPECT_EQ(message_of<Constraint>(line_in(R"("line")")), "invalid type: unit variant, expected newtype variant");
  // Id 0 is an ordinary id, not a mark for "no line".
  const auto zero = json::from_str<Constraint>(line_in(R"({"line":0})")).value();
  EXPECT_EQ(std::get<Constraint::OnLine>(zero.value).line, LineRef::line(0));
}

TEST(SketchReference, EqualityIsVariantAndId) {
  EXPECT_EQ(PointRef::origin(), PointRef::origin());
  // The same id at another end is another point, so the variant has to be compared along with the
  // number.
  EXPECT_NE(PointRef::start(4), PointRef::end(4));
  EXPECT_NE(PointRef::start(4), PointRef::start(5));
  // An axis differs from a line with an id, whatever the number.
  EXPECT_NE(LineRef::line(5), LineRef::x_axis());
  EXPECT_EQ(LineRef::line(0), LineRef::line(0));
}

// ---------------------------------------------------------------------------
// Constraints

TEST(SketchConstraint, CompactFormRoundTrips) {
  const Constraint c = on_circle(PointRef::end(4), 7);
  const char* text = R"({"kind":"on_circle","point":{"end":4},"arc":7})";
  EXPECT_EQ(json::to_string(c), text);
  EXPECT_EQ(json::from_str<Constraint>(text).value(), c);
  // The kind may stand last; writing puts it first again.
  EXPECT_EQ(json::from_str<Constraint>(R"({"arc":7,"point":{"end":4},"kind":"on_circle"})").value(), c);
  // The value tree is a second way in and out beside text, and must agree with it.
  EXPECT_EQ(json::from_value<Constraint>(json::to_value(c)).value(), c);
}

TEST(SketchConstraint, EveryKindRoundTripsInEveryForm) {
  // One entry for each name in constraint_names, in the same order. The position matters: all[8]
  // and all[12] are picked out below, so an entry inserted before them would shift those checks.
  const std::vector<Constraint> all{
      {Constraint::Horizontal{PointRef::start(1), PointRef::end(1)}},
      {Constraint::Vertical{PointRef::origin(), PointRef::centre(2)}},
      {Constraint::Parallel{LineRef::line(3), LineRef::y_axis()}},
      {Constraint::Perpendicular{LineRef::x_axis(), LineRef::line(4)}},
      {Constraint::EqualLength{5, 6}},
      {Constraint::EqualRadius{7, 8}},
      {Constraint::Coincident{PointRef::end(9), PointRef::start(10)}},
      {Constraint::OnLine{PointRef::centre(11), LineRef::line(12)}},
      on_circle(PointRef::start(13), 14),
      {Constraint::Midpoint{PointRef::origin(), 15}},
      {Constraint::Tangent{16, 17}},
      {Constraint::Concentric{0, 4294967295u}},
      {Constraint::Fix{PointRef::end(18), Vec2{0.25, -1e-7}}},
      {Constraint::Symmetric{PointRef::start(19), PointRef::end(20), LineRef::x_axis()}},
  };
  for (const Constraint& c : all) {
    // Compact text, indented text and the value tree each have to return an equal constraint.
    EXPECT_EQ(json::from_str<Constraint>(json::to_string(c)).value(), c) << json::to_string(c);
    EXPECT_EQ(json::from_str<Constraint>(json::to_string_pretty(c, "  ")).value(), c);
    EXPECT_EQ(json::from_value<Constraint>(json::to_value(c)).value(), c);
  }
  // A small coordinate keeps its exponent form, -1e-7, while 0.25 stays a plain decimal. The
  // position is written as an object with x and y, though an array is read as well.
  EXPECT_EQ(json::to_string(all[12]), R"({"kind":"fix","point":{"end":18},"at":{"x":0.25,"y":-1e-7}})");
  // The text form names the kind as a type and writes a reference as name(id), unlike the JSON
  // form.
  EXPECT_EQ(json::to_text(all[8]), "OnCircle { point: start(13), arc: 14 }");
}

TEST(SketchConstraint, OtherMembersAreSkippedAndArraysReadLikeObjects) {
  const Constraint h{Constraint::Horizontal{PointRef::start(1), PointRef::origin()}};
  // The unknown member "axis" holds a perfectly good reference and stands between the two known
  // ones, yet must not be taken for either of them.
  const auto read = json::from_str<Constraint>(R"({"kind":"horizontal","a":{"start":1},"axis":"x_axis","b":"origin"})");
  EXPECT_EQ(read.value(), h);
  // Skipped members are dropped, not carried along, so reading and writing again loses them.
  EXPECT_EQ(json::to_string(read.value()), R"({"kind":"horizontal","a":{"start":1},"b":"origin"})");
  // In the array form the kind comes first and the fields follow in their written order, without
  // names.
  EXPECT_EQ(json::from_str<Constraint>(R"(["parallel",{"line":3},"y_axis"])").value(),
            json::from_str<Constraint>(R"({"kind":"parallel","a":{"line":3},"b":"y_axis"})").value());
}

TEST(SketchConstraint, RefusalsNameWhatIsWrong) {
  // Keys and kinds are matched by exact case: "Kind" counts as an unknown member, so `kind` is
  // reported missing. When several fields are absent the first in order is named, as `a` for the
  // symmetric constraint. Array lengths leave out the kind: ["horizontal","origin"] has length 1.
  // Too few and too many elements are worded differently, and 3e0 is reported as `3.0` because the
  // number is printed from its parsed value.
  const std::pair<const char*, std::string> cases[] = {
      {"5", "invalid type: integer `5`, expected internally tagged enum Constraint"},
      {R"("fix")", R"(invalid type: string "fix", expected internally tagged enum Constraint)"},
      {R"({"Kind":"fix","point":"origin","at":[0,0]})", "missing field `kind`"},
      {"[]", "missing field `kind`"},
      {R"({"kind":"fix","kind":"fix"})", "duplicate field `kind`"},
      {R"({"kind":3})", "invalid type: integer `3`, expected variant identifier"},
      {R"({"kind":"Fix"})", "unknown variant `Fix`, expected " + std::string(constraint_names)},
      {R"({"kind":"coincident","a":"origin","a":"origin","b":"origin"})", "duplicate field `a`"},
      {R"({"kind":"symmetric","b":"origin"})", "missing field `a`"},
      {R"({"kind":"fix","point":"origin"})", "missing field `at`"},
      {R"(["horizontal","origin"])", "invalid length 1, expected struct variant Constraint::Horizontal with 2 elements"},
      {R"(["symmetric","origin","origin"])",
       "invalid length 2, expected struct variant Constraint::Symmetric with 3 elements"},
      {R"(["on_circle"])", "invalid length 0, expected struct variant Constraint::OnCircle with 2 elements"},
      {R"(["horizontal","origin","origin","origin"])", "invalid length 3, expected 2 elements in sequence"},
      {R"(["equal_length",1,4294967296])", "invalid value: integer `4294967296`, expected u32"},
      {R"(["equal_length",-1,2])", "invalid value: integer `-1`, expected u32"},
      {R"(["equal_length",3.0,2])", "invalid type: floating point `3.0`, expected u32"},
      {R"(["equal_length",3e0,2])", "invalid type: floating point `3.0`, expected u32"},
      {R"(["equal_length",true,2])", "invalid type: boolean `true`, expected u32"},
      {R"({"kind":"fix","point":"origin","at":{"x":1}})", "missing field `y`"},
      {R"(["fix","origin",[1]])", "invalid length 1, expected struct Vec2 with 2 elements"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(message_of<Constraint>(text), message) << text;
  // Both ends of the id range read in the array form, next to the refusals of -1 and 4294967296
  // above.
  EXPECT_EQ(json::from_str<Constraint>(R"(["equal_length",0,4294967295])").value(),
            (Constraint{Constraint::EqualLength{0, 4294967295u}}));
}

// The columns can be counted: {"kind":"bogus" is 15 characters long, so the first error stands at
// the closing quote of the kind. In the second text the constraint opens at column 17 and its
// closing brace is column 47, where the missing field is noticed; the 7 after it is not reached.
TEST(SketchConstraint, ABadKindFailsWhereItStands) {
  // The rest of the object is never read, so even broken text behind it is no matter.
  EXPECT_EQ(error_of<Constraint>(R"({"kind":"bogus", !!!)"),
            "unknown variant `bogus`, expected " + std::string(constraint_names) + " at line 1 column 15");
  // A failure among the fields stands at the end of the constraint's object.
  EXPECT_EQ(error_of<Sketch>(R"({"constraints":[{"kind":"fix","point":"origin"}, 7]})"),
            "missing field `at` at line 1 column 47");
}

TEST(SketchConstraint, PiecesListTheLinesAndArcsNamed) {
  using V = std::vector<std::uint32_t>;
  // Ids come in field order and repeats are kept: both ends of piece 4 give 4, 4. The origin and
  // the axes belong to no piece and add nothing, so a constraint on them alone gives an empty
  // list. A fixed position adds nothing either.
  const std::pair<Constraint, V> cases[] = {
      {{Constraint::Coincident{PointRef::start(4), PointRef::end(4)}}, V{4, 4}},
      {{Constraint::Parallel{LineRef::x_axis(), LineRef::y_axis()}}, V{}},
      {{Constraint::Fix{PointRef::origin(), Vec2{1, 2}}}, V{}},
      {{Constraint::Fix{PointRef::end(6), Vec2{1, 2}}}, V{6}},
      {on_circle(PointRef::centre(3), 3), V{3, 3}},
      {{Constraint::Symmetric{PointRef::start(1), PointRef::origin(), LineRef::line(2)}}, V{1, 2}},
      {{Constraint::OnLine{PointRef::origin(), LineRef::line(8)}}, V{8}},
      {{Constraint::Midpoint{PointRef::end(2), 9}}, V{2, 9}},
      {{Constraint::Tangent{5, 6}}, V{5, 6}},
      {{Constraint::Vertical{PointRef::origin(), PointRef::origin()}}, V{}},
  };
  for (const auto& [c, pieces] : cases) EXPECT_EQ(c.pieces(), pieces) << json::to_string(c);
}

TEST(SketchConstraint, EqualityFollowsFieldsAndFloats) {
  // Equality compares field by field and does not know that a coincidence means the same with its
  // points swapped.
  const Constraint pq{Constraint::Coincident{PointRef::start(1), PointRef::end(2)}};
  const Constraint qp{Constraint::Coincident{PointRef::end(2), PointRef::start(1)}};
  EXPECT_NE(pq, qp);
  // Coordinates compare as floats, so 0.0 equals -0.0 although their bits differ.
  EXPECT_EQ((Constraint{Constraint::Fix{PointRef::origin(), Vec2{0.0, 1}}}),
            (Constraint{Constraint::Fix{PointRef::origin(), Vec2{-0.0, 1}}}));
  // A NaN coordinate makes a constraint unequal even to itself, so comparing a copy with == cannot
  // show that it is unchanged.
  const Constraint odd{Constraint::Fix{PointRef::origin(), Vec2{nan, 1}}};
  EXPECT_NE(odd, odd);
  // Both kinds hold two default points, so only the kind tells them apart.
  EXPECT_NE((Constraint{Constraint::Horizontal{}}), (Constraint{Constraint::Vertical{}}));
}

// ---------------------------------------------------------------------------
// Measures and dimensions

constexpr std::string_view measure_names =
    "one of `length`, `distance`, `horizontal_distance`, `vertical_distance`, `point_line`, `angle`, `radius`, "
    "`diameter`";

TEST(SketchMeasure, DimensionCompactForm) {
  // The value is text, not a number, so it is quoted in the JSON and comes back character for
  // character.
  const Dimension d{{Measure::Angle{3, 7, false, true}}, "90", Vec2{0.25, -0.5}};
  const char* text =
      R"({"measure":{"kind":"angle","a":3,"b":7,"flip_a":false,"flip_b":true},"value":"90","label":{"x":0.25,"y":-0.5}})";
  EXPECT_EQ(json::to_string(d), text);
  EXPECT_EQ(json::from_str<Dimension>(text).value(), d);
  EXPECT_EQ(json::from_str<Dimension>(json::to_string_pretty(d, "  ")).value(), d);
  EXPECT_EQ(json::from_value<Dimension>(json::to_value(d)).value(), d);
}

TEST(SketchMeasure, EveryKindRoundTrips) {
  // One entry for each name in measure_names; a new kind belongs in both lists.
  const std::vector<Measure> all{
      {Measure::Length{1}},
      {Measure::Distance{PointRef::start(2), PointRef::end(3)}},
      {Measure::HorizontalDistance{PointRef::origin(), PointRef::centre(4)}},
      {Measure::VerticalDistance{PointRef::end(5), PointRef::origin()}},
      {Measure::PointLine{PointRef::start(6), LineRef::y_axis()}},
      {Measure::Angle{7, 8, true, false}},
      {Measure::Radius{9}},
      {Measure::Diameter{4294967295u}},
  };
  for (const Measure& m : all) {
    // Wrapping the measure in a dimension tests it as a nested record, followed by two further
    // members. The line after next then takes the measure alone through the value tree.
    const Dimension d{m, "12 mm", Vec2{1, 2}};
    EXPECT_EQ(json::from_str<Dimension>(json::to_string(d)).value(), d) << json::to_string(d);
    EXPECT_EQ(json::from_value<Measure>(json::to_value(m)).value(), m);
  }
}

TEST(SketchMeasure, FormsAndDefaults) {
  // Flags default to false, and are always written.
  const auto angle = json::from_str<Measure>(R"({"b":7,"kind":"angle","a":3})").value();
  EXPECT_EQ(angle, (Measure{Measure::Angle{3, 7, false, false}}));
  EXPECT_EQ(json::to_string(angle), R"({"kind":"angle","a":3,"b":7,"flip_a":false,"flip_b":false})");
  // The array form may stop before the flags, which then take their defaults.
  EXPECT_EQ(json::from_str<Measure>(R"(["angle",3,7])").value(), angle);
  // A single flag fills flip_a, the first of the two; to set only flip_b an array has to give
  // both.
  EXPECT_EQ(json::from_str<Measure>(R"(["angle",3,7,true])").value(), (Measure{Measure::Angle{3, 7, true, false}}));
  // An extra member of another kind's name is skipped and not written again.
  const auto length = json::from_str<Measure>(R"({"kind":"length","line":4,"arc":9})").value();
  EXPECT_EQ(json::to_string(length), R"({"kind":"length","line":4})");
  // Both texts are read and the results compared, so this holds the two forms to each other and
  // not to a value built by hand.
  EXPECT_EQ(json::from_str<Measure>(R"(["point_line",{"end":2},"y_axis"])").value(),
            json::from_str<Measure>(R"({"kind":"point_line","point":{"end":2},"line":"y_axis"})").value());
  // A label left out is the origin; so is the label of the short array form.
  EXPECT_EQ(json::from_str<Dimension>(R"({"value":"1","measure":{"kind":"radius","arc":2}})").value(),
            (Dimension{{Measure::Radius{2}}, "1", Vec2{}}));
  EXPECT_EQ(json::from_str<Dimension>(R"([{"kind":"radius","arc":2},"1"])").value(),
            (Dimension{{Measure::Radius{2}}, "1", Vec2{}}));
  // Arrays may be nested: the measure and the label inside the array are arrays themselves.
  EXPECT_EQ(json::from_str<Dimension>(R"([["radius",2],"1",[0.5,1]])").value(),
            (Dimension{{Measure::Radius{2}}, "1", Vec2{0.5, 1}}));
}

TEST(SketchMeasure, RefusalsNameWhatIsWrong) {
  // In an array the first element is read as the kind, hence the complaint about a variant
  // identifier for [1]. ["angle",1] is told to have 4 elements although the two flags may be left
  // out; the count names all the fields. Five elements after the kind are too many and get the
  // other wording. A flag must be a real boolean: 1 is not taken for true.
  const std::pair<const char*, std::string> cases[] = {
      {"1", "invalid type: integer `1`, expected internally tagged enum Measure"},
      {"[1]", "invalid type: integer `1`, expected variant identifier"},
      {R"({"Kind":"length","line":1})", "missing field `kind`"},
      {R"({"kind":"Angle","a":1,"b":2})", "unknown variant `Angle`, expected " + std::string(measure_names)},
      {R"({"kind":"distance"})", "missing field `a`"},
      {R"(["distance","origin"])", "invalid length 1, expected struct variant Measure::Distance with 2 elements"},
      {R"(["radius",1,2])", "invalid length 2, expected 1 element in sequence"},
      {R"(["angle",1,2,false,false,true])", "invalid length 5, expected 4 elements in sequence"},
      {R"(["angle",1])", "invalid length 1, expected struct variant Measure::Angle with 4 elements"},
      {R"(["length"])", "invalid length 0, expected struct variant Measure::Length with 1 element"},
      {R"(["horizontal_distance"])",
       "invalid length 0, expected struct variant Measure::HorizontalDistance with 2 elements"},
      {R"({"kind":"angle","a":1,"b":2,"flip_a":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"kind":"radius","arc":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"kind":"radius","arc":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"kind":"radius","arc":3.0})", "invalid type: floating point `3.0`, expected u32"},
      {R"({"kind":"radius","arc":1,"arc":1})", "duplicate field `arc`"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(message_of<Measure>(text), message) << text;
  // An unknown kind is refused at its closing quote, column 15, before the broken brackets behind
  // it are read.
  EXPECT_EQ(error_of<Measure>(R"({"kind":"Angle" ]]])"),
            "unknown variant `Angle`, expected " + std::string(measure_names) + " at line 1 column 15");
}

// A number is refused as the value: 90 has to be written "90". The message for a short array
// speaks of 3 elements, though the label may be left out. A fourth element is reported as trailing
// characters, unlike the surplus elements of a kind's array. In the repeated value below, the
// second name ends at column 20, which is the position reported.
TEST(SketchMeasure, DimensionRefusals) {
  const std::pair<const char*, std::string> cases[] = {
      {"null", "invalid type: null, expected struct Dimension"},
      {R"({"label":[0,0]})", "missing field `measure`"},
      {R"({"measure":{"kind":"radius","arc":1}})", "missing field `value`"},
      {R"({"measure":{"kind":"radius","arc":1},"value":90})", "invalid type: integer `90`, expected a string"},
      {R"({"measure":{"kind":"radius","arc":1},"value":"1","value":"2"})", "duplicate field `value`"},
      {"[]", "invalid length 0, expected struct Dimension with 3 elements"},
      {R"([{"kind":"radius","arc":1}])", "invalid length 1, expected struct Dimension with 3 elements"},
      {R"([{"kind":"radius","arc":1},"1",[0,0],4])", "trailing characters"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(message_of<Dimension>(text), message) << text;
  // A repeated member fails where the second one stands, before its value.
  EXPECT_EQ(error_of<Dimension>(R"({"value":"1","value":"2"})"), "duplicate field `value` at line 1 column 20");
}

TEST(SketchMeasure, PiecesAndEquality) {
  using V = std::vector<std::uint32_t>;
  // The same rules as for constraints: field order, repeats kept, origin and axes left out.
  // Angle{7, 3} gives 7, 3, so the ids are not sorted, and id 0 is listed like others.
  const std::pair<Measure, V> cases[] = {
      {{Measure::Distance{PointRef::start(4), PointRef::end(4)}}, V{4, 4}},
      {{Measure::Distance{PointRef::origin(), PointRef::centre(3)}}, V{3}},
      {{Measure::PointLine{PointRef::origin(), LineRef::x_axis()}}, V{}},
      {{Measure::PointLine{PointRef::end(2), LineRef::line(5)}}, V{2, 5}},
      {{Measure::Angle{7, 3, true, true}}, V{7, 3}},
      {{Measure::Diameter{9}}, V{9}},
      {{Measure::Length{0}}, V{0}},
  };
  for (const auto& [m, pieces] : cases) EXPECT_EQ(m.pieces(), pieces) << json::to_string(m);

  // Swapping the ends makes another measure, even though the distance between them is the same.
  EXPECT_NE((Measure{Measure::Distance{PointRef::start(1), PointRef::end(2)}}),
            (Measure{Measure::Distance{PointRef::end(2), PointRef::start(1)}}));
  // The flags take part in equality, as they belong to the angle's definition.
  EXPECT_NE((Measure{Measure::Angle{3, 7, false, false}}), (Measure{Measure::Angle{3, 7, true, false}}));
  const Measure r{Measure::Radius{1}};
  // The label compares as floats, so the sign of a zero makes no difference.
  EXPECT_EQ((Dimension{r, "5", Vec2{0.0, 1}}), (Dimension{r, "5", Vec2{-0.0, 1}}));
  // Values are compared as text without trimming: "5" and "5 " differ.
  EXPECT_NE((Dimension{r, "5", Vec2{}}), (Dimension{r, "5 ", Vec2{}}));
}

// ---------------------------------------------------------------------------
// Sketches and parameters

TEST(SketchRecord, EmptyListsAreLeftOut) {
  EXPECT_EQ(json::to_string(Sketch{}), "{}");
  Sketch s;
  s.dimensions.push_back({{Measure::Length{3}}, "1.5", Vec2{}});
  // Only whole lists are left out when empty. A label at the origin is still written in full, with
  // its zeros as 0.0.
  EXPECT_EQ(json::to_string(s),
            R"({"dimensions":[{"measure":{"kind":"length","line":3},"value":"1.5","label":{"x":0.0,"y":0.0}}]})");
  s.constraints.push_back(on_circle(PointRef::end(4), 7));
  // Built with the constraints alone, so the indented form must also drop the dimensions key and
  // leave no comma behind.
  EXPECT_EQ(json::to_string_pretty(Sketch{{s.constraints}, {}}, "  "),
            "{\n"
            "  \"constraints\": [\n"
            "    {\n"
            "      \"kind\": \"on_circle\",\n"
            "      \"point\": {\n"
            "        \"end\": 4\n"
            "      },\n"
            "      \"arc\": 7\n"
            "    }\n"
            "  ]\n"
            "}");
  // By now the sketch holds a constraint and a dimension, so both lists go through both forms of
  // text.
  for (const std::string& text : {json::to_string(s), json::to_string_pretty(s, "  ")})
    EXPECT_EQ(json::from_str<Sketch>(text).value(), s);
  EXPECT_EQ(json::from_value<Sketch>(json::to_value(s)).value(), s);
  // The value tree leaves out empty lists as the text does, giving an empty object.
  EXPECT_EQ(json::to_value(Sketch{}), json::Value(json::Value::Object{}));
}

TEST(SketchRecord, ReadingFormsAndRefusals) {
  // An empty object, an empty array and an explicitly empty list all read as the same empty
  // sketch. Unknown members are skipped however deeply they nest.
  EXPECT_EQ(json::from_str<Sketch>("{}").value(), Sketch{});
  EXPECT_EQ(json::from_str<Sketch>("[]").value(), Sketch{});
  EXPECT_EQ(json::from_str<Sketch>(R"({"notes":{"a":[1,{"b":null}]},"constraints":[]})").value(), Sketch{});
  // The outer array stands for the sketch and its first element for the constraints; the
  // dimensions left off the end become an empty list.
  const auto one = json::from_str<Sketch>(R"([[{"kind":"tangent","a":1,"b":2}]])").value();
  EXPECT_EQ(one.constraints, (std::vector<Constraint>{Constraint{Constraint::Tangent{1, 2}}}));
  EXPECT_TRUE(one.dimensions.empty());

  // A list may be absent but not null. A third element after the two lists is trailing text, and
  // one bad constraint refuses the whole sketch, even with a good one before it.
  const std::pair<const char*, std::string> cases[] = {
      {"null", "invalid type: null, expected struct Sketch"},
      {"3", "invalid type: integer `3`, expected struct Sketch"},
      {R"({"constraints":null})", "invalid type: null, expected a sequence"},
      {R"({"dimensions":{}})", "invalid type: map, expected a sequence"},
      {R"({"constraints":[],"constraints":[]})", "duplicate field `constraints`"},
      {"[[],[],[]]", "trailing characters"},
      {R"({"constraints":[{"kind":"tangent","a":1,"b":2},{"kind":"tangent"}]})", "missing field `a`"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(message_of<Sketch>(text), message) << text;
  // Blank input is an error, not an empty sketch. In the next text the measure opens at column 27
  // and closes at column 43, which is where its missing arc is reported.
  EXPECT_EQ(error_of<Sketch>(" "), "EOF while parsing a value at line 1 column 1");
  // A measure's field fails at the end of the measure, inside the dimension.
  EXPECT_EQ(error_of<Sketch>(R"({"dimensions":[{"measure":{"kind":"radius"},"value":"1"}]})"),
            "missing field `arc` at line 1 column 43");
}

TEST(SketchRecord, EqualityKeepsOrder) {
  const Constraint a{Constraint::Tangent{1, 2}}, b{Constraint::Concentric{3, 4}};
  EXPECT_EQ((Sketch{{a, b}, {}}), (Sketch{{a, b}, {}}));
  // The same two constraints in another order make another sketch, so the lists are not compared
  // as sets.
  EXPECT_NE((Sketch{{a, b}, {}}), (Sketch{{b, a}, {}}));
  // A NaN deep inside, here in a dimension's label, makes the whole sketch unequal to itself.
  const Sketch odd{{}, {{{Measure::Radius{1}}, "1", Vec2{nan, 0}}}};
  EXPECT_NE(odd, odd);
  // The checksum and the text form walk a sketch like any record.
  EXPECT_EQ(checksum::hash_of(Sketch{{a, b}, {}}), checksum::hash_of(Sketch{{a, b}, {}}));
  // The order also enters the checksum, in line with equality.
  EXPECT_NE(checksum::hash_of(Sketch{{a, b}, {}}), checksum::hash_of(Sketch{{b, a}, {}}));
}

TEST(SketchParameters, FormsAndRefusals) {
  using List = std::vector<Parameter>;
  // The second entry repeats the first one's name and has an empty value; reading accepts both, so
  // whoever uses the list has to deal with repeats and blanks.
  const List two{{"a", "2"}, {"a", ""}};
  EXPECT_EQ(json::to_string(List{{"a", "2"}}), R"([{"name":"a","value":"2"}])");
  EXPECT_EQ(json::from_str<List>(json::to_string(two)).value(), two);  // names are not checked
  EXPECT_EQ(json::from_str<List>(json::to_string_pretty(two, "  ")).value(), two);
  // Object and array entries may be mixed in one list. The object has its members out of order and
  // an extra one, and still reads as the same parameter.
  EXPECT_EQ(json::from_str<List>(R"([{"value":"2","note":[],"name":"a"},["a","2"]])").value(),
            (List{{"a", "2"}, {"a", "2"}}));
  EXPECT_EQ(json::from_str<List>("[]").value(), List{});

  // When both members are missing, `name` is reported first. Values must be strings, as for
  // dimensions, and a repeated `name` inside one object is refused, unlike the same name in two
  // entries.
  const std::pair<const char*, std::string> cases[] = {
      {"null", "invalid type: null, expected a sequence"},
      {R"([{"name":"a"}])", "missing field `value`"},
      {"[{}]", "missing field `name`"},
      {R"([{"name":"a","value":2}])", "invalid type: integer `2`, expected a string"},
      {R"([{"name":"a","name":"b","value":"1"}])", "duplicate field `name`"},
      {"[[]]", "invalid length 0, expected struct Parameter with 2 elements"},
      {R"([["a"]])", "invalid length 1, expected struct Parameter with 2 elements"},
      {R"([["a","b","c"]])", "trailing characters"},
      {"[true]", "invalid type: boolean `true`, expected struct Parameter"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(message_of<List>(text), message) << text;
}

}  // namespace
}  // namespace sim
