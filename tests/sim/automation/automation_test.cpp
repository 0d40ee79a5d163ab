/*
 * Pins down the plain data of the loading machinery: arms, rails, and the chains of links that
 * carry a round from rack to breech. Arms and rails are taken through their text forms, their
 * validation and the figures derived from them, while chains are checked for their description,
 * text form and equality. Error sentences and written JSON are compared word for word, so a change
 * of wording or field order in the library shows up here. Small builders make sound records, which
 * the tests then spoil one field at a time; no state is shared between tests.
 */
#include "sim/automation/automation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "sim/core/json.hpp"
#include "sim/core/angles.hpp"
#include "tests/sim/numbers.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::automation_test {
namespace {

// Gives the reader's complaint without its position, so the cases need not count columns. Text
// that reads without error gives "(read)", which no expected message equals, so a wrongly accepted
// case fails with a clear difference.
template <class T>
std::string message_of(std::string_view text) {
  auto r = json::from_str<T>(text);
  std::string e = r ? std::string("(read)") : r.error();
  // Searched from the end, because the position is a suffix and the message may quote input text
  // before it.
  if (const auto at = e.rfind(" at line "); at != std::string::npos) e.resize(at);
  return e;
}

// By default the arm swings the whole circle and faces 0, so a test about reach or class is not
// disturbed by a sector. The position is left at its default.
LoaderArm arm(ArmClass c, double reach, double arc = sim::two_pi, double facing = 0.0) {
  LoaderArm a;
  // A string, not a literal: gcc 12 at -O3 warns of an overflow, wrongly, when a literal is assigned here.
  a.name = std::string("A");
  a.reach = reach;
  a.class_ = c;
  a.arc = arc;
  a.facing = facing;
  return a;
}

// The name is fixed at R, which the written JSON and the chain descriptions below rely on.
Rail rail(std::vector<Vec2> points, std::vector<double> stops = {}) { return Rail{"R", std::move(points), std::move(stops)}; }

// Turns a result into a sentence, so sound and refused records can share one table of cases.
std::string failure(const Result<void>& r) { return r ? std::string("(sound)") : r.error(); }

// ---------------------------------------------------------------------------
// Arms

TEST(LoaderArm, ClassTable) {
  const ArmRating& crane = automation::rating(ArmClass::crane);
  EXPECT_EQ(crane.lift_kg, 15000.0);
  EXPECT_EQ(crane.max_swing_rate, 0.5);
  EXPECT_EQ(crane.toughness, 12.0);
  EXPECT_EQ(automation::rating(ArmClass::medium).pedestal_half_width, 0.18);
  EXPECT_EQ(automation::rating(ArmClass::heavy).power_w, 12000.0);
  EXPECT_EQ(automation::rating(ArmClass::light).mass_per_metre_kg, 30.0);
  EXPECT_EQ(automation::rating(static_cast<ArmClass>(9)).lift_kg, 15.0);  // no such class: light
}

// An arm is written with its fields in a fixed order and the class as a lower-case word. Reading
// is looser: a position may be an object or a pair, and the whole arm may be a list in field
// order.
TEST(LoaderArm, JsonFormsAndDefaults) {
  LoaderArm a = arm(ArmClass::heavy, 1.5, pi, -0.5);
  a.pos = {1, 2};
  const char* text = R"({"name":"A","pos":{"x":1.0,"y":2.0},"reach":1.5,"class":"heavy","facing":-0.5,"arc":3.141592653589793})";
  EXPECT_EQ(json::to_string(a), text);
  EXPECT_EQ(json::from_str<LoaderArm>(text).value(), a);
  EXPECT_EQ(json::from_value<LoaderArm>(json::to_value(a)).value(), a);
  EXPECT_EQ(json::from_str<LoaderArm>(json::to_string_pretty(a, "  ")).value(), a);

  // Only name, position and reach are needed: a light arm facing 0 all round.
  const auto least = json::from_str<LoaderArm>(R"({"reach":1,"pos":[0,0],"name":"x","other":[{}]})").value();
  EXPECT_EQ(least.class_, ArmClass::light);
  EXPECT_EQ(least.facing, 0.0);
  EXPECT_EQ(least.arc, sim::two_pi);
  EXPECT_TRUE(least.validate());
  // In list form the trailing optional fields may be left off, with the same defaults as in object
  // form.
  EXPECT_EQ(json::from_str<LoaderArm>(R"(["x",{"x":0,"y":0},1])").value(), least);
  // A class may also be written as an object holding null, which reads the same as the bare word.
  EXPECT_EQ(json::from_str<LoaderArm>(R"(["A",[1,2],1.5,{"heavy":null},-0.5,3.141592653589793])").value(), a);
}

// Required fields are reported by name in object form but by element count in list form. Class
// names are case-sensitive, and a repeated field is an error even when both values agree.
TEST(LoaderArm, JsonRefusals) {
  const std::pair<const char*, std::string> cases[] = {
      {R"({"pos":[0,0],"reach":1})", "missing field `name`"},
      {R"({"name":"a","reach":1})", "missing field `pos`"},
      {R"({"name":"a","pos":[0,0]})", "missing field `reach`"},
      {R"({"name":"a","pos":[0,0],"reach":1,"reach":1})", "duplicate field `reach`"},
      {R"({"name":"a","pos":[0,0],"reach":"1"})", R"(invalid type: string "1", expected f64)"},
      {R"({"name":"a","pos":[0,0],"reach":null})", "invalid type: null, expected f64"},
      {R"({"name":1,"pos":[0,0],"reach":1})", "invalid type: integer `1`, expected a string"},
      {R"({"name":"a","pos":[0,0],"reach":1,"class":"Heavy"})",
       "unknown variant `Heavy`, expected one of `light`, `medium`, `heavy`, `crane`"},
      {R"({"name":"a","pos":[0,0],"reach":1,"class":{"heavy":0}})", "invalid type: integer `0`, expected unit"},
      {R"(["a",[0,0]])", "invalid length 2, expected struct LoaderArm with 6 elements"},
      {R"(["a",[0,0],1,"light",0,1,2])", "trailing characters"},
      {"7", "invalid type: integer `7`, expected struct LoaderArm"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(message_of<LoaderArm>(text), message) << text;
}

// The checks run in order: numbers first, then reach, then arc. A NaN reach is therefore called
// not a number rather than out of range, and an infinite facing is caught by the same first check.
// Both reach limits, 0.4 and 3, are themselves allowed.
TEST(LoaderArm, Validation) {
  const std::string bad_number = "an arm's position, reach or arc is not a number";
  const std::string bad_reach = "an arm's reach must be between 0.4 m and 3 m";
  const std::string bad_arc = "an arm's arc must be more than nothing and at most a full turn";
  // Built apart from the table because the helper takes no position.
  LoaderArm bad_pos = arm(ArmClass::light, 1);
  bad_pos.pos.y = nan;
  const std::pair<LoaderArm, std::string> cases[] = {
      {arm(ArmClass::light, 0.4), "(sound)"},
      {arm(ArmClass::light, 3), "(sound)"},
      {arm(ArmClass::light, 0.3999), bad_reach},
      {arm(ArmClass::light, 3.0001), bad_reach},
      {arm(ArmClass::light, nan), bad_number},
      {arm(ArmClass::light, 1, 1, inf), bad_number},
      {bad_pos, bad_number},
      {arm(ArmClass::light, 1, sim::two_pi), "(sound)"},
      {arm(ArmClass::light, 1, sim::widest_arc), "(sound)"},
      {arm(ArmClass::light, 1, 0), bad_arc},
      {arm(ArmClass::light, 1, -1), bad_arc},
      {arm(ArmClass::light, 1, 6.3), bad_arc},
      {arm(ArmClass::light, 0.1, 0), bad_reach},  // the reach is judged before the arc
  };
  for (const auto& [a, sentence] : cases) EXPECT_EQ(failure(a.validate()), sentence) << json::to_string(a);
}

// The time is the angle turned divided by a rate that falls with load as 1 + load / (2 * lift). A
// light arm lifts 15 kg, so 15 kg divides its 2.5 rad/s by 1.5 and 30 kg, twice the rating, by 2.
TEST(LoaderArm, SwingTimes) {
  const LoaderArm full = arm(ArmClass::light, 1);
  // From 0 to 3pi/2 a full-circle arm goes backwards through pi/2, which is the shorter way.
  EXPECT_NEAR(full.swing_time(0, 3 * pi / 2, 0), (pi / 2) / 2.5, 1e-12);
  EXPECT_NEAR(full.swing_time(0, 3 * pi / 2, 15), (pi / 2) / (2.5 / 1.5), 1e-12);
  EXPECT_NEAR(full.swing_time(0, 3 * pi / 2, 30), (pi / 2) / (2.5 / 2), 1e-12);
  EXPECT_EQ(full.swing_time(1, 1, 0), 0.0);
  EXPECT_EQ(full.swing_time(0, 1, nan), full.swing_time(0, 1, 0));  // a NaN load leaves the rate alone
  // A negative load must not speed the arm up; it counts as none.
  EXPECT_EQ(full.swing_time(0, 1, -5), full.swing_time(0, 1, 0));

  // Half a circle facing 0 never turns through pi: from -3pi/4 to 3pi/4 is
  // the long way of 3pi/2 through 0; all round it is the short way of pi/2.
  const LoaderArm half = arm(ArmClass::light, 1, pi, 0);
  EXPECT_NEAR(half.swing_time(-3 * pi / 4, 3 * pi / 4, 0), (3 * pi / 2) / 2.5, 1e-12);
  EXPECT_NEAR(half.swing_time(-3 * pi / 4, 3 * pi / 4, 0), 1.885, 5e-4);
  EXPECT_NEAR(full.swing_time(-3 * pi / 4, 3 * pi / 4, 0), (pi / 2) / 2.5, 1e-12);
  EXPECT_NEAR(half.swing_time(3 * pi / 4, -3 * pi / 4, 0), half.swing_time(-3 * pi / 4, 3 * pi / 4, 0), 1e-12);

  // The crane's cap governs short booms; a NaN reach counts as 0.1 m.
  EXPECT_NEAR(arm(ArmClass::crane, 1).swing_time(0, 1, 0), 1 / 0.5, 1e-12);
  EXPECT_NEAR(arm(ArmClass::crane, 2).swing_time(0, 1, 0), 1 / 0.3, 1e-12);
  EXPECT_NEAR(arm(ArmClass::light, nan).swing_time(0, 1, 0), 1 / 3.5, 1e-12);
}

// The pedestal is a regular octagon whose flat sides, not its corners, lie at the class's half
// width. Corner i stands at angle pi/8 + i * pi/4, so two sides face along each axis.
TEST(LoaderArm, PedestalOutline) {
  LoaderArm a = arm(ArmClass::heavy, 1);
  a.pos = {1, 2};
  const auto corners = a.pedestal_outline();
  // The divisor is cos(pi/8), which turns the distance to a side, 0.25 for a heavy arm, into the
  // distance to a corner.
  const double r = 0.25 / 0.9238795325112867;
  EXPECT_NEAR(r, 0.2706, 1e-4);
  EXPECT_NEAR(corners[0].x, 1 + r * std::cos(pi / 8), 1e-12);
  EXPECT_NEAR(corners[0].y, 2 + r * std::sin(pi / 8), 1e-12);
  // Corners 7 and 0 bound the side facing +x; 1 and 2 the side facing +y.
  EXPECT_NEAR(corners[7].x, 1.25, 1e-12);
  EXPECT_NEAR(corners[0].x, 1.25, 1e-12);
  EXPECT_NEAR(corners[1].y, 2.25, 1e-12);
  EXPECT_NEAR(corners[4].x, 0.75, 1e-12);
  // A positive cross product of each pair of neighbouring edges means every corner turns left, so
  // the outline is convex as well.
  for (std::size_t i = 0; i < 8; ++i) {
    const Vec2 d = corners[(i + 1) % 8] - corners[i];
    const Vec2 e = corners[(i + 2) % 8] - corners[(i + 1) % 8];
    EXPECT_GT(geom::cross(d, e), 0.0) << i;  // counter-clockwise
  }
}

// ---------------------------------------------------------------------------
// Rails

TEST(Rail, JsonForms) {
  // With no stops the field is left out of the text altogether, and reading without it gives an
  // empty list.
  const Rail plain = rail({{0, 0}, {1, 0.5}});
  EXPECT_EQ(json::to_string(plain), R"({"name":"R","points":[{"x":0.0,"y":0.0},{"x":1.0,"y":0.5}]})");
  EXPECT_EQ(json::from_str<Rail>(json::to_string(plain)).value(), plain);
  // The stops are deliberately out of order: the record keeps them as given, and sorting happens
  // only when stop distances are asked for.
  const Rail stopped = rail({{0, 0}, {2, 0}}, {1.5, 0.5});
  EXPECT_EQ(json::to_string(stopped),
            R"({"name":"R","points":[{"x":0.0,"y":0.0},{"x":2.0,"y":0.0}],"stops":[1.5,0.5]})");
  EXPECT_EQ(json::from_value<Rail>(json::to_value(stopped)).value(), stopped);
  EXPECT_EQ(json::from_str<Rail>(R"(["R",[[0,0],[2,0]],[1.5,0.5]])").value(), stopped);
  EXPECT_EQ(json::from_str<Rail>(R"(["R",[[0,0],[1,0.5]]])").value(), plain);

  const std::pair<const char*, std::string> cases[] = {
      {R"({"points":[]})", "missing field `name`"},
      {R"({"name":"R"})", "missing field `points`"},
      {R"({"name":"R","points":[],"stops":[null]})", "invalid type: null, expected f64"},
      {R"({"name":"R","points":{}})", "invalid type: map, expected a sequence"},
      {R"(["R"])", "invalid length 1, expected struct Rail with 3 elements"},
      {R"(["R",[],[],1])", "trailing characters"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(message_of<Rail>(text), message) << text;
  // A number that is not finite is written as null, which reading refuses.
  EXPECT_EQ(message_of<Rail>(json::to_string(rail({{0, 0}, {nan, 0}}))), "invalid type: null, expected f64");
}

// Length is summed along the points, so the bent rail of 0.1 + 0.1 m is refused although it has
// three points. Exactly 0.3 m passes.
TEST(Rail, Validation) {
  const std::pair<Rail, std::string> cases[] = {
      {rail({{0, 0}, {0.3, 0}}), "(sound)"},
      {rail({{0, 0}, {0.29, 0}}), "a rail must be at least 0.3 m long"},
      {rail({{0, 0}, {0.1, 0}, {0.1, 0.1}}), "a rail must be at least 0.3 m long"},
      {rail({{0, 0}}), "a rail needs at least two points"},
      {rail({}), "a rail needs at least two points"},
      {rail({{0, 0}, {inf, 0}}), "a rail's points are not numbers"},
      {rail({{0, 0}, {1, 0}}, {nan}), "a rail's points are not numbers"},
      {rail({{0, 0}, {1, 0}}, {-4, 9}), "(sound)"},  // stops beyond the ends are dropped, not refused
  };
  for (const auto& [r, sentence] : cases) EXPECT_EQ(failure(r.validate()), sentence) << json::to_string(r);
}

// The ends are always stops. The given stops are sorted, those off the rail are dropped, and
// near-duplicates are merged.
TEST(Rail, StopDistancesAndNames) {
  const Rail r = rail({{0, 0}, {2, 0}}, {1.5, 0.5, 0.5004, 0, 2, 7});
  // Of six stops given, 0.5004 merges into 0.5, 0 and 2 fall together with the ends, and 7 lies
  // beyond the 2 m length.
  EXPECT_EQ(r.stop_distances(), (std::vector<double>{0, 0.5, 1.5, 2}));
  const CompiledRail c = CompiledRail::of(r);
  EXPECT_EQ(c.length, 2.0);
  EXPECT_EQ(c.rail, r);
  // Names between the ends count from one and include the first end, so index 1 is stop 2.
  const std::vector<std::string> names{c.stop_name(0), c.stop_name(1), c.stop_name(2), c.stop_name(3)};
  EXPECT_EQ(names, (std::vector<std::string>{"the first end", "stop 2", "stop 3", "the far end"}));
  // The largest index plus one is 2^64, so the number must be formed without wrapping round to 0.
  EXPECT_EQ(c.stop_name(static_cast<std::size_t>(-1)), "stop 18446744073709551616");

  // Within a millimetre of an end counts as the end; a polyline's length is
  // the sum of its segments.
  EXPECT_EQ(rail({{0, 0}, {1, 0}, {1, 1}}, {0.001, 0.0011, 1.999, 1.9989, inf, nan}).stop_distances(),
            (std::vector<double>{0, 0.0011, 1.9989, 2}));
  // A single point has length 0, so both ends stand at 0 and the stop at 1 is beyond the rail.
  EXPECT_EQ(rail({{3, 4}}, {1}).stop_distances(), (std::vector<double>{0, 0}));
  EXPECT_EQ(rail({{0, 0}, {3, 4}}).length(), 5.0);
}

// Each segment of real length gives one rectangle reaching 0.06 m to either side. Corners run
// counter-clockwise from the right of the start: right start, right end, left end, left start.
TEST(Rail, Strips) {
  const auto strips = rail({{0, 0}, {0, 0}, {1, 0}}).strips();
  ASSERT_EQ(strips.size(), 1u);
  const std::array<Vec2, 4> expected{Vec2{0, -0.06}, Vec2{1, -0.06}, Vec2{1, 0.06}, Vec2{0, 0.06}};
  EXPECT_EQ(strips[0], expected);
  // The last segment is only 1e-10 m long and is skipped like a zero-length one, since it has no
  // usable direction.
  const auto up = rail({{0, 0}, {0, 2}, {0, 2 + 1e-10}}).strips();
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0][0], (Vec2{0.06, 0}));  // the left normal of +y is -x
  EXPECT_EQ(up[0][2], (Vec2{-0.06, 2}));
  EXPECT_TRUE(rail({{1, 1}}).strips().empty());
}

// ---------------------------------------------------------------------------
// Layout records

Chain front_chain() {
  Chain c;
  c.gun = 0;
  c.rack = 0;
  c.links = {{Link::Arm{0, Spot::rack(0), Spot::stop(0, 1)}}, {Link::Rail{0, 1, 0}}, {Link::Hands{Spot::stop(0, 0)}}};
  return c;
}

// Names are looked up by index in the lists passed in. An index past the end must still give text:
// a rack becomes its number counted from one, and an arm or rail becomes a question mark.
TEST(AutomationRecords, ChainText) {
  const std::vector<std::string_view> racks{"Front"};
  const std::vector<LoaderArm> arms{arm(ArmClass::light, 1)};
  const std::vector<CompiledRail> rails{CompiledRail::of(rail({{0, 0}, {1, 0}}))};
  Chain c = front_chain();
  EXPECT_EQ(c.describe(racks, arms, rails), "Front → arm 'A' → rail 'R' → loader → breech");
  c.rack = 4;
  // The get throws if the link holds another kind, so these lines depend on the order of links in
  // front_chain.
  std::get<Link::Arm>(c.links[0].value).arm = 1;
  std::get<Link::Rail>(c.links[1].value).rail = 9;
  EXPECT_EQ(c.describe(racks, arms, rails), "rack 5 → arm '?' → rail '?' → loader → breech");
  c.rack = static_cast<std::size_t>(-1);
  // With no links the description runs straight from rack to breech.
  c.links.clear();
  EXPECT_EQ(c.describe(racks, arms, rails), "rack 18446744073709551616 → breech");
}

// Links and spots are written as an object with one key that names the kind, so the reader can
// tell which alternative follows.
TEST(AutomationRecords, ChainJsonAndEquality) {
  Chain direct;
  direct.gun = 0;
  direct.rack = 2;
  direct.links = {{Link::Arm{0, Spot::rack(2), Spot::breech(0)}}};
  const char* text = R"({"gun":0,"rack":2,"links":[{"arm":{"arm":0,"from":{"rack":2},"to":{"breech":0}}}]})";
  EXPECT_EQ(json::to_string(direct), text);
  EXPECT_EQ(json::from_str<Chain>(text).value(), direct);
  EXPECT_EQ(json::to_string(Link{Link::Rail{1, 0, 2}}), R"({"rail":{"rail":1,"from":0,"to":2}})");
  EXPECT_EQ(json::to_string(Link{Link::Hands{Spot::stop(1, 1)}}), R"({"hands":{"from":{"stop":{"rail":1,"stop":1}}}})");
  const Chain c = front_chain();
  EXPECT_EQ(json::from_value<Chain>(json::to_value(c)).value(), c);

  EXPECT_EQ(Spot::stop(1, 2), Spot::stop(1, 2));
  EXPECT_NE(Spot::stop(1, 2), Spot::stop(2, 1));
  // The same index in another kind of spot is another place, so the kind takes part in the
  // comparison.
  EXPECT_NE(Spot::rack(3), Spot::arm(3));
  Chain other = c;
  // Changing one number deep inside a link must make the chains differ, which shows that equality
  // reaches into the links.
  std::get<Link::Rail>(other.links[1].value).to = 2;
  EXPECT_NE(other, c);

  EXPECT_EQ(message_of<Link>(R"({"rail":{"rail":0,"from":0}})"), "missing field `to`");
  // A bare word names a kind without its contents; the message differs between a link, which has
  // named fields, and a rack spot, which holds a single index.
  EXPECT_EQ(message_of<Link>(R"("hands")"), "invalid type: unit variant, expected struct variant");
  EXPECT_EQ(message_of<Spot>(R"("rack")"), "invalid type: unit variant, expected newtype variant");
  EXPECT_EQ(message_of<Spot>(R"({"rack":-1})"), "invalid value: integer `-1`, expected u64");
}

}  // namespace
}  // namespace sim::automation_test
