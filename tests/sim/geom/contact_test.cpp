// Contact normal, depth and points between a footprint and a convex polygon.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "sim/geom/contact.hpp"
#include "tests/sim/numbers.hpp"

namespace sim::contact {
namespace {

// A wide slab whose top edge is y = 0, counter-clockwise.
const std::vector<Vec2> slab{{-5, -2}, {5, -2}, {5, 0}, {-5, 0}};

std::vector<Vec2> reversed(std::vector<Vec2> v) {
  std::reverse(v.begin(), v.end());
  return v;
}

TEST(ConvexContact, NormalDepthAndPoints) {
  struct Case {
    const char* why;
    geom::Box box;
    std::vector<Vec2> polygon;
    Contact expected;
  };
  const Case cases[] = {
      {"1 m box sunk flat 0.1 m: the two sunken corners, smaller tangent coordinate first",
       {{{0, -0.1}, {1, -0.1}, {1, 0.9}, {0, 0.9}}},
       slab,
       {{0, 1}, 0.1, {{1, -0.1}, {0, -0.1}}}},
      {"box 0.01 m across the normal: one point between the corners",
       {{{0, -0.1}, {0.01, -0.1}, {0.01, 0.9}, {0, 0.9}}},
       slab,
       {{0, 1}, 0.1, {{0.005, -0.1}}}},
      {"a corner poking in: that corner",
       {{{0, -0.1}, {0.5, 0.4}, {0, 0.9}, {-0.5, 0.4}}},
       slab,
       {{0, 1}, 0.1, {{0, -0.1}}}},
      {"box pushed sideways out of a tall post",
       {{{0.8, 0}, {1.8, 0}, {1.8, 1}, {0.8, 1}}},
       {{0, -5}, {1, -5}, {1, 5}, {0, 5}},
       {{1, 0}, 1.0 - 0.8, {{0.8, 0}, {0.8, 1}}}},
      {"one-corner polygon inside the box: the box's lower half",
       {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
       {{0.5, 0.3}},
       {{0, 1}, 0.3, {{1, 0}, {0, 0}}}},
  };
  for (const Case& c : cases) {
    const std::optional<Contact> got = convex_contact(c.box, c.polygon);
    ASSERT_TRUE(got.has_value()) << c.why;
    EXPECT_EQ(got->normal, c.expected.normal) << c.why;
    EXPECT_NEAR(got->depth, c.expected.depth, 1e-15) << c.why;
    EXPECT_EQ(got->points, c.expected.points) << c.why;
  }
}

TEST(ConvexContact, WindingOfThePolygonDoesNotMatter) {
  // With the inside test not turned round, a clockwise polygon would clip the
  // box away entirely and the contact would fall back to a midpoint.
  const std::vector<geom::Box> boxes{
      {{{0, -0.1}, {1, -0.1}, {1, 0.9}, {0, 0.9}}},
      {{{0, -0.1}, {0.5, 0.4}, {0, 0.9}, {-0.5, 0.4}}},
      {{{-5.5, -0.5}, {-4.5, -0.5}, {-4.5, 0.5}, {-5.5, 0.5}}},
  };
  for (const geom::Box& box : boxes) {
    const std::optional<Contact> ccw = convex_contact(box, slab);
    ASSERT_TRUE(ccw.has_value());
    EXPECT_EQ(convex_contact(box, reversed(slab)), ccw) << box[0].x;
  }
}

TEST(ConvexContact, RepeatedCornerChangesNothing) {
  const std::vector<Vec2> repeated{{-5, -2}, {5, -2}, {5, 0}, {5, 0}, {-5, 0}};
  const geom::Box box{{{0, -0.1}, {1, -0.1}, {1, 0.9}, {0, 0.9}}};
  EXPECT_EQ(convex_contact(box, repeated), convex_contact(box, slab));
}

TEST(ConvexContact, NoneWithoutOverlap) {
  struct Case {
    const char* why;
    geom::Box box;
    std::vector<Vec2> polygon;
  };
  const Case cases[] = {
      {"apart", {{{0, 1}, {1, 1}, {1, 2}, {0, 2}}}, slab},
      {"resting on the top edge", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, slab},
      {"empty polygon", {{{0, -0.1}, {1, -0.1}, {1, 0.9}, {0, 0.9}}}, {}},
      {"every corner NaN", {{{nan, nan}, {nan, nan}, {nan, nan}, {nan, nan}}}, slab},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convex_contact(c.box, c.polygon), std::nullopt) << c.why;
  }
}

// The contact written into one record kept from call to call, as the world
// step asks: the same as the one returned, and a call that finds none leaves
// the record alone. Calls of one and of two points alternate, so a point
// left over from the call before would show.
TEST(ConvexContact, IntoAKeptRecordAsReturned) {
  struct Case {
    const char* why;
    geom::Box box;
    std::vector<Vec2> polygon;
  };
  const Case cases[] = {
      {"two points", {{{0, -0.1}, {1, -0.1}, {1, 0.9}, {0, 0.9}}}, slab},
      {"one point", {{{0, -0.1}, {0.5, 0.4}, {0, 0.9}, {-0.5, 0.4}}}, slab},
      {"two points again, clockwise", {{{0, -0.1}, {1, -0.1}, {1, 0.9}, {0, 0.9}}}, reversed(slab)},
      {"apart", {{{0, 1}, {1, 1}, {1, 2}, {0, 2}}}, slab},
      {"one point between the corners", {{{0, -0.1}, {0.01, -0.1}, {0.01, 0.9}, {0, 0.9}}}, slab},
      {"a one-corner polygon inside the box", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {{0.5, 0.3}}},
      {"every corner NaN", {{{nan, nan}, {nan, nan}, {nan, nan}, {nan, nan}}}, slab},
  };
  Contact kept{{7, 7}, 7.0, {{7, 7}, {7, 7}, {7, 7}}};
  for (const Case& c : cases) {
    const std::optional<Vec2> push = geom::convex_mtv(c.box, c.polygon);
    const std::optional<Contact> returned = convex_contact_from(c.box, c.polygon, push);
    const Contact before = kept;
    EXPECT_EQ(convex_contact_from(c.box, c.polygon, push, kept), returned.has_value()) << c.why;
    EXPECT_EQ(kept, returned ? *returned : before) << c.why;
  }
}

}  // namespace
}  // namespace sim::contact
