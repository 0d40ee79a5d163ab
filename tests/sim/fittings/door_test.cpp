/*
 * Exercises a door from its design to its running state: validation and JSON, picking and
 * geometry, compiled figures, the update step, and the status text shown for it. Updates work on a
 * list of states matched by position to a list of compiled doors; users add requests to a state,
 * and the next update acts on them and clears them. One update stands for a sixtieth of a second,
 * so several cases count updates to reach an exact moment. Expected values are often compared
 * exactly, which makes the order of floating-point additions part of what is checked.
 */
#include "sim/fittings/door.hpp"
#include "sim/fittings/door_status.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "sim/core/json.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/core/angles.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {

// Turns a validation result into its error sentence, with an empty string for a door that passes,
// so a case can be one comparison.
std::string check(const Door& d) {
  const auto r = d.validate();
  return r ? std::string() : r.error();
}

TEST(DoorValidate, NumbersThenWidth) {
  // Both limits are allowed widths: 0.25 and 2.0 pass, while 0.1 mm beyond either is refused.
  EXPECT_EQ(check(Door("d", {}, 0.0, 0.25)), "");
  EXPECT_EQ(check(Door("d", {}, 0.0, 2.0)), "");
  EXPECT_EQ(check(Door("d", {}, 0.0, 0.2499)), "a door must be between 0.25 m and 2 m wide");
  EXPECT_EQ(check(Door("d", {}, 0.0, 2.0001)), "a door must be between 0.25 m and 2 m wide");
  // The width of 5 is also out of range, so this shows that the number check comes before the
  // width check.
  EXPECT_EQ(check(Door("d", {}, inf, 5.0)), "a door's position, direction or width is not a number");
  EXPECT_EQ(Door("d", {}, 0.0, 1.0).mode, DoorMode::Auto);
}

TEST(DoorJson, AutoModeIsLeftOut) {
  Door d("hatch", {0.4, -0.6}, sim::half_pi, 0.5);
  EXPECT_EQ(json::to_string(d), R"({"name":"hatch","pos":{"x":0.4,"y":-0.6},"angle":1.5707963267948966,"width":0.5})");
  d.mode = DoorMode::KeepOpen;
  EXPECT_EQ(json::to_string(d),
            R"({"name":"hatch","pos":{"x":0.4,"y":-0.6},"angle":1.5707963267948966,"width":0.5,"mode":"keep_open"})");
  // Keys may come in any order, and a mode of auto may be written out although the writer omits
  // it.
  auto back = json::from_str<Door>(R"({"mode":"auto","width":0.5,"angle":0,"pos":{"x":0,"y":0},"name":"a"})");
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->mode, DoorMode::Auto);
  EXPECT_NE(json::from_str<Door>(R"({"name":"a","pos":{"x":0,"y":0},"angle":0,"width":1,"mode":"ajar"})")
                .error()
                .find("unknown variant `ajar`, expected one of `auto`, `keep_open`, `keep_closed`"),
            std::string::npos);
  // Unlike the mode, the angle has no default.
  EXPECT_NE(json::from_str<Door>(R"({"name":"a","pos":{"x":0,"y":0},"width":1})").error().find("missing field `angle`"),
            std::string::npos);
}

TEST(DoorPick, NearestValidDoorMeasuredToItsLeaf) {
  // The leaves of a and b cover x from -0.5 to 0.5 and from 0.9 to 1.9. The 9 m wide door lies
  // over the probe point but fails validation, so it must not be picked.
  std::vector<Door> doors{Door("a", {0, 0}, 0.0, 1.0), Door("bad", {0.7, 0}, 0.0, 9.0), Door("b", {1.4, 0}, 0.0, 1.0)};
  EXPECT_EQ(door::door_at(doors, {0.7, 0.0}, 0.2), std::optional<std::size_t>(0));  // 0.2 from both: the earlier
  EXPECT_FALSE(door::door_at(doors, {0.7, 0.0}, 0.19));
  EXPECT_EQ(door::door_at(doors, {0.0, 0.02}, 0.02), std::optional<std::size_t>(0));
  // The result is an index into the whole list, so the invalid door still counts and b is 2.
  EXPECT_EQ(door::door_at(doors, {1.5, 0.01}, 0.02), std::optional<std::size_t>(2));
  // A point that is not a number picks nothing, even with a door well within reach.
  EXPECT_FALSE(door::door_at(doors, {nan, 0.0}, 1.0));
  EXPECT_FALSE(door::door_at({}, {0, 0}, 1.0));
  // The returned index is that of the new door, equal to the list's size before the call.
  EXPECT_EQ(door::add_door(doors, Door("c", {}, 0.0, 1.0)), 3u);
}

TEST(DoorClip, CyrusBeckInEitherWinding) {
  // The same unit square listed in both directions; the clip has to give equal results, so callers
  // need not order the corners.
  const std::array<Vec2, 4> ccw{Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}};
  const std::array<Vec2, 4> cw{Vec2{0, 1}, Vec2{1, 1}, Vec2{1, 0}, Vec2{0, 0}};
  using R = std::optional<std::pair<double, double>>;
  // The wanted pair is the part of p to q inside the square, as fractions of its length. From x =
  // -1 to x = 3 the length is 4, so the segment enters at 1/4 and leaves at 2/4. A segment of no
  // length gives the full range when its point is inside and nothing when it is outside.
  const struct {
    Vec2 p, q;
    R want;
  } cases[] = {
      {{0.2, 0.2}, {0.8, 0.8}, std::pair{0.0, 1.0}},
      {{0.0, 2.0}, {2.0, 0.0}, std::pair{0.5, 0.5}},  // touches the corner (1, 1)
      {{0.0, 2.0}, {1.0, 2.0}, std::nullopt},          // outside, parallel to an edge
      {{0.5, 0.5}, {0.5, 0.5}, std::pair{0.0, 1.0}},
      {{2.0, 2.0}, {2.0, 2.0}, std::nullopt},
      {{-1.0, 0.5}, {3.0, 0.5}, std::pair{0.25, 0.5}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(door::clip_params(c.p, c.q, ccw), c.want);
    EXPECT_EQ(door::clip_params(c.p, c.q, cw), c.want);
  }
}

TEST(DoorPie, SectorTests) {
  const Vec2 o{0, 0};
  // A pie of radius 0 meets nothing, even a segment that runs through its centre.
  EXPECT_FALSE(door::segment_meets_pie(o, 0.0, 0.0, pi, {-1, 0}, {1, 0}));
  EXPECT_FALSE(door::segment_meets_pie(o, 1.0, 0.0, pi / 2, {-0.5, -0.1}, {-0.1, -0.5}));
  // The last angle is a sweep from the start angle, and a negative one runs clockwise: this sector
  // covers 0 down to -90 degrees, so the mirrored segment in the next check is missed.
  EXPECT_TRUE(door::segment_meets_pie(o, 1.0, 0.0, -pi / 2, {0.5, -0.5}, {0.5, -0.4}));
  EXPECT_FALSE(door::segment_meets_pie(o, 1.0, 0.0, -pi / 2, {0.5, 0.5}, {0.5, 0.4}));
  // A sweep a hair short of a full turn still has to cover the third quadrant, which the quarter
  // sweep above left out.
  EXPECT_TRUE(door::segment_meets_pie(o, 1.0, 0.0, 2 * pi - 1e-12, {-0.5, -0.1}, {-0.1, -0.5}));
  // Both ends outside the circle, both radius edges missed: only the arc test finds it.
  EXPECT_TRUE(door::segment_meets_pie(o, 1.0, -0.3, 0.6, {0.99, -0.2}, {0.99, 0.2}));
  EXPECT_FALSE(door::segment_meets_pie(o, 1.0, -0.3, 0.6, {5, -0.2}, {5, 0.2}));
}

// A steel wall 0.1 m thick from x = 0 to x = length along the x axis.
Hull wall(double length) {
  const Vec2 c[] = {{0.0, -0.05}, {length, -0.05}, {length, 0.05}, {0.0, 0.05}};
  return drivetrain::block_hull(c, 4);
}

TEST(DoorWalls, StraightRunAndBoundary) {
  const Hull short_wall = wall(0.4);
  // The run may fall short of the wall's true 0.4 m by at most 0.01/256, about 0.04 mm, but must
  // not go past its end.
  const double run = door::straight_run(short_wall, {0.0, 0.0}, {1.0, 0.0}, 0.1, 1.0, 0.75);
  EXPECT_LE(run, 0.4);
  EXPECT_GE(run, 0.4 - 0.01 / 256);
  // The last argument caps the run, so a 2 m wall gives exactly 0.75.
  EXPECT_EQ(door::straight_run(wall(2.0), {0.0, 0.0}, {1.0, 0.0}, 0.1, 1.0, 0.75), 0.75);
  // With 0.098 in place of 0.1, the same wall is too thick to follow and the run ends within its
  // first centimetre.
  const double thick = door::straight_run(short_wall, {0.0, 0.0}, {1.0, 0.0}, 0.098, 1.0, 0.75);
  EXPECT_LE(thick, 0.01);
  // Starting at the far end of the wall leaves nothing ahead to follow.
  EXPECT_LE(door::straight_run(short_wall, {0.4, 0.0}, {1.0, 0.0}, 0.1, 1.0, 0.75), 0.01);
  // An infinite cap gives 0 instead of a search without end.
  EXPECT_EQ(door::straight_run(short_wall, {0.0, 0.0}, {1.0, 0.0}, 0.1, 1.0, inf), 0.0);

  EXPECT_EQ(door::boundary_edges(short_wall).size(), 4u);
  EXPECT_TRUE(door::boundary_edges(wall(1.0)).size() == 4u);
  EXPECT_TRUE(door::boundary_edges(door::empty_hull()).empty());
}

// Builds a door centred on the origin without a hull, which the update and status cases here do
// not need. The travel time is given directly rather than worked out from a mass, so tests can
// choose round numbers.
CompiledDoor compiled(double width, double travel, DoorMode mode = DoorMode::Auto) {
  CompiledDoor d;
  // A string, not a literal: gcc 12 at -O3 warns of an overflow, wrongly, when a literal is assigned here.
  d.name = std::string("d");
  d.dir = {1.0, 0.0};
  d.width = width;
  d.thickness = 0.1;
  d.quad = CompiledDoor::leaf_quad(d.pos, d.dir, width, d.thickness);
  d.crew_fit = width >= Door::crew_width;
  d.travel_time = travel;
  d.mode = mode;
  return d;
}

TEST(CompiledDoorFigures, MassTravelAndFit) {
  EXPECT_EQ(CompiledDoor::travel_time_for(3000.0), 7.75);
  // The time stops growing at 10 s: more than doubling the mass from 4000 to 9000 changes nothing.
  EXPECT_EQ(CompiledDoor::travel_time_for(4000.0), 10.0);
  EXPECT_EQ(CompiledDoor::travel_time_for(9000.0), 10.0);
  const Vec2 c[] = {{0.0, 0.0}, {0.5, 0.0}, {0.5, 0.1}, {0.0, 0.1}};
  // The volume is 0.05 m² times 2 m, or 0.1 m³, and at 7850 kg per m³ that is 785 kg.
  EXPECT_NEAR(CompiledDoor::leaf_mass(drivetrain::block_hull(c, 4)), 785.0, 1e-9);  // 0.05 m² of steel, 2 m high
  // The limit for crew lies above 0.4 m and no higher than this width, a hair under 0.45 m.
  EXPECT_TRUE(compiled(0.449999999, 1.0).crew_fit);
  EXPECT_FALSE(compiled(0.4, 1.0).crew_fit);
  const auto q = compiled(1.0, 1.0).quad;
  // Corners 0 and 2 are diagonal opposites, half the width and half the thickness from the centre.
  EXPECT_EQ(q[0], (Vec2{-0.5, -0.05}));
  EXPECT_EQ(q[2], (Vec2{0.5, 0.05}));
}

TEST(DoorUpdate, NewStatesAndTravel) {
  const std::vector<CompiledDoor> doors{compiled(1.0, 2.0, DoorMode::KeepOpen), compiled(1.0, 2.0, DoorMode::KeepClosed),
                                        compiled(1.0, 2.0)};
  std::vector<DoorState> states;
  // A door that has no state yet reads as shut, so openings can be asked for before the first
  // update.
  EXPECT_EQ(door::openings(states, doors), (std::vector<double>{0, 0, 0}));
  door::update(states, doors);
  ASSERT_EQ(states.size(), 3u);
  // A new state for a door kept open starts fully open. Had it moved there from shut, one update
  // would have brought it to only 1/120.
  EXPECT_EQ(states[0].open, 1.0);
  EXPECT_TRUE(states[0].opening);
  EXPECT_EQ(states[1].open, 0.0);
  EXPECT_EQ(states[2].open, 0.0);
  EXPECT_EQ(states[1].mode, DoorMode::KeepClosed);

  // A door of 2 s counts as open after 120 updates and is exactly open on the 121st.
  std::vector<DoorState> one{DoorState{0.0, false, 0.0, DoorMode::KeepOpen, {}, {}}};
  // This door is compiled as automatic, so it is the mode held in the state that drives it open.
  const std::vector<CompiledDoor> slow{compiled(1.0, 2.0)};
  for (int i = 0; i < 120; ++i) door::update(one, slow);
  // Each update adds 1/120, and rounding leaves the sum of 120 of them just below 1.
  EXPECT_GE(one[0].open, 0.999999999);
  EXPECT_LT(one[0].open, 1.0);
  door::update(one, slow);
  EXPECT_EQ(one[0].open, 1.0);

  // Extra states are dropped.
  std::vector<DoorState> many(5);
  door::update(many, slow);
  EXPECT_EQ(many.size(), 1u);
}

TEST(DoorUpdate, AutomaticDoorShutsOnItsSixtiethIdleUpdate) {
  // The long travel time keeps the leaf moving throughout: a second of opening covers only about
  // 0.13 of the way, so each step can be seen as a change.
  const std::vector<CompiledDoor> doors{compiled(1.0, 7.75)};
  std::vector<DoorState> states;
  // The first update creates the state that the requests below are put into.
  door::update(states, doors);
  states[0].want(DoorUser{DoorUser::Crew{4}});
  states[0].want(DoorUser{DoorUser::Crew{4}});
  // Asking twice as the same user leaves one request.
  EXPECT_EQ(states[0].wanted.size(), 1u);
  door::update(states, doors);
  // Requests last for one update, so a user who still needs the door has to ask again before the
  // next.
  EXPECT_TRUE(states[0].wanted.empty());
  double last = states[0].open;
  // Without requests the door goes on opening for 59 updates while its idle time grows towards one
  // second.
  for (int i = 1; i <= 59; ++i) {
    door::update(states, doors);
    EXPECT_GT(states[0].open, last) << i;
    last = states[0].open;
  }
  door::update(states, doors);
  // Sixty additions of 1/60 end slightly above 1, so the limit is reached on this update and not
  // one later. The exact value depends on adding the steps one by one.
  EXPECT_EQ(states[0].idle, 1.0000000000000013);
  EXPECT_LT(states[0].open, last);
  EXPECT_FALSE(states[0].opening);

  // A request while shutting turns it round at once.
  last = states[0].open;
  states[0].want(DoorUser{DoorUser::Arm{0}});
  door::update(states, doors);
  EXPECT_GT(states[0].open, last);
  // Acting on a request also clears the idle time, which restarts the wait before shutting.
  EXPECT_EQ(states[0].idle, 0.0);
}

TEST(DoorUpdate, KeptShutAndBroken) {
  const std::vector<CompiledDoor> doors{compiled(1.0, 1.0)};
  // A door kept closed ignores the request but still clears it, and the idle time stays 0 for that
  // update; it starts to count on the next one.
  std::vector<DoorState> closed{DoorState{0.0, false, 0.0, DoorMode::KeepClosed, {}, {DoorUser{DoorUser::Crew{1}}}}};
  door::update(closed, doors);
  EXPECT_EQ(closed[0].open, 0.0);
  EXPECT_TRUE(closed[0].wanted.empty());
  EXPECT_DOUBLE_EQ(closed[0].idle, 0.0);
  door::update(closed, doors);
  EXPECT_DOUBLE_EQ(closed[0].idle, 1.0 / 60.0);

  // A broken door jams at the nearer end: 0.5 goes to open and 0.49 to shut. The opening flags
  // start out the wrong way round to show that they do not decide it, and fresh requests in each
  // pass do not move the leaf.
  std::vector<DoorState> broken{DoorState{0.5, false, 0.0, DoorMode::Auto, {0.0, true}, {}},
                                DoorState{0.49, true, 0.0, DoorMode::Auto, {0.0, true}, {}}};
  const std::vector<CompiledDoor> two{compiled(1.0, 1.0), compiled(1.0, 1.0)};
  for (int i = 0; i < 3; ++i) {
    broken[0].want(DoorUser{DoorUser::Crew{1}});
    broken[1].want(DoorUser{DoorUser::Crew{1}});
    door::update(broken, two);
    EXPECT_EQ(broken[0].open, 1.0);
    EXPECT_TRUE(broken[0].opening);
    EXPECT_EQ(broken[1].open, 0.0);
    EXPECT_FALSE(broken[1].opening);
  }
}

TEST(DoorStatusLine, LooksAndAskers) {
  // At 0.4 m the leaf is too narrow for crew, so the text calls it a hatch; the 1 m leaf further
  // down is called a door.
  CompiledDoor hatch = compiled(0.4, 2.0);
  hatch.name = "rail hatch";
  DoorState st{0.25, true, 0.0, DoorMode::Auto, {}, {DoorUser{DoorUser::Arm{0}}}};
  DoorUserNames names;
  // The lookups return nothing for an unknown number, and no cart lookup is set at all, so the
  // fallback words can be checked.
  names.arm_name = [](std::size_t j) -> std::optional<std::string> {
    if (j == 0) return "magazine lifter";
    return std::nullopt;
  };
  names.crew_role = [](std::uint32_t id) -> std::optional<std::string> {
    if (id == 7) return "loader of the main gun";
    return std::nullopt;
  };
  DoorStatus s = door::status(st, hatch, names);
  EXPECT_EQ(s.text, "hatch 'rail hatch' opening (1.5 s) for arm 'magazine lifter'");
  EXPECT_EQ(s.look, DoorLook::Opening);
  // Three quarters of a 2 s travel remain, which is 1.5 s.
  EXPECT_EQ(s.seconds, 1.5);
  // The drawn leaf has slid by a quarter of its 0.4 m width, which is 0.1 m.
  EXPECT_NEAR(s.quad[0].x, -0.2 + 0.1, 1e-15);

  // In order: a crew member with a known role, one without, an arm with no name and a cart with no
  // lookup.
  st.wanted = {DoorUser{DoorUser::Crew{7}}, DoorUser{DoorUser::Crew{8}}, DoorUser{DoorUser::Arm{3}},
               DoorUser{DoorUser::Cart{1}}};
  EXPECT_EQ(door::status(st, hatch, names).text,
            "hatch 'rail hatch' opening (1.5 s) for the loader of the main gun and a crew member and arm '?' and "
            "the cart of rail '?'");
  st.wanted.clear();
  EXPECT_EQ(door::status(st, hatch, names).text, "hatch 'rail hatch' opening (1.5 s)");

  CompiledDoor big = compiled(1.0, 2.0);
  big.name = "rear";
  // The wording for a jammed door follows how far it is open, not the opening flag: the last state
  // has the flag set and still reads as jammed shut. For the shutting one, half of 2 s gives 1.0
  // s.
  const std::pair<DoorState, std::string> looks[] = {
      {DoorState{0.0, false, 0.0, DoorMode::Auto, {}, {}}, "door 'rear' shut"},
      {DoorState{1.0, true, 0.0, DoorMode::Auto, {}, {}}, "door 'rear' open"},
      {DoorState{0.5, false, 0.0, DoorMode::Auto, {}, {}}, "door 'rear' shutting (1.0 s)"},
      {DoorState{0.5, false, 0.0, DoorMode::Auto, {0.0, true}, {}}, "door 'rear' jammed open"},
      {DoorState{0.0, true, 0.0, DoorMode::Auto, {0.0, true}, {}}, "door 'rear' jammed shut"},
  };
  for (const auto& [state, text] : looks) EXPECT_EQ(door::status(state, big, {}).text, text);

  const std::vector<DoorState> states(1);
  // The second door has no state, so it gets no status.
  EXPECT_EQ(door::statuses(states, std::vector{big, big}, {}).size(), 1u);
}

TEST(DoorStateJson, AllSixKeysAndOneKeyRequests) {
  const DoorState st{0.25, true, 0.0, DoorMode::Auto, {}, {DoorUser{DoorUser::Crew{2}}, DoorUser{DoorUser::Cart{1}}}};
  EXPECT_EQ(json::to_string(st),
            R"({"open":0.25,"opening":true,"idle":0.0,"mode":"auto","part":{"health":1.0,"broken":false},)"
            R"("wanted":[{"crew":2},{"cart":1}]})");
  EXPECT_EQ(json::from_str<DoorState>(json::to_string(st)), st);
  // In order: no requests key, a request that is a bare string, a request with two keys, a number
  // one past the 32-bit range, an unknown kind of user, and a repeated key.
  const char* refused[] = {
      R"({"open":0,"opening":true,"idle":0,"mode":"auto","part":{"health":1,"broken":false}})",
      R"({"open":0,"opening":true,"idle":0,"mode":"auto","part":{"health":1,"broken":false},"wanted":["crew"]})",
      R"({"open":0,"opening":true,"idle":0,"mode":"auto","part":{"health":1,"broken":false},"wanted":[{"crew":1,"arm":2}]})",
      R"({"open":0,"opening":true,"idle":0,"mode":"auto","part":{"health":1,"broken":false},"wanted":[{"crew":4294967296}]})",
      R"({"open":0,"opening":true,"idle":0,"mode":"auto","part":{"health":1,"broken":false},"wanted":[{"door":1}]})",
      R"({"open":0,"open":0,"opening":true,"idle":0,"mode":"auto","part":{"health":1,"broken":false},"wanted":[]})",
  };
  for (const char* text : refused) EXPECT_FALSE(json::from_str<DoorState>(text)) << text;
  // Reading does not check ranges or reject unknown keys: an opening of 3 is kept as it is and x
  // is ignored.
  auto odd = json::from_str<DoorState>(
      R"({"open":3,"opening":true,"idle":0,"mode":"auto","part":{"health":1,"broken":false},"wanted":[],"x":1})");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->open, 3.0);
}

}  // namespace
}  // namespace sim
