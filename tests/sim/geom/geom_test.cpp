/*
 * Checks vectors, poses and boxes down to their bits and their text: rotation and composition of
 * poses, the JSON that is written and the forms and errors met when reading it, the checksum, and
 * the box around a list of points. Expected values are either literals or a second calculation
 * made inside the test, such as a hasher fed by hand or a plain loop over the points. The tests
 * share no state and can run in any order.
 */
#include "sim/geom/geom.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"
#include "sim/core/angles.hpp"

namespace sim {
namespace {


// Stricter than ==: it tells 0.0 from -0.0, and it accepts a NaN that has the same bit pattern.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

TEST(Geom, RotationUsesThePortableSineAndCosine) {
  EXPECT_EQ(Vec2::from_angle(0.0), (Vec2{1.0, 0.0}));
  const Vec2 up = Vec2::from_angle(half_pi);
  // The double nearest to a quarter turn is slightly less than the true angle, so its cosine is
  // this tiny number and not zero.
  EXPECT_TRUE(same_bits(up.x, 6.123233995736766e-17));
  EXPECT_TRUE(same_bits(up.y, 1.0));
  // to_local takes sin(-a) and cos(-a).
  const Vec2 local = Pose{{0, 0}, half_pi}.to_local({0, 1});
  EXPECT_TRUE(same_bits(local.x, 1.0));
  EXPECT_TRUE(same_bits(local.y, 6.123233995736766e-17));
  // An infinite angle has no sine or cosine, so both coordinates become NaN.
  const Vec2 nan = Vec2{1, 1}.rotated(std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(nan.x) && std::isnan(nan.y));
}

TEST(Geom, PosesComposeWithoutWrapping) {
  const Pose a{{1.5, -2.0}, 3.0};
  const Pose b{{0.25, 4.0}, 3.0};
  const Pose ab = a.then(b);
  // 3.0 + 3.0 is past half a turn; wrapping would have given about -0.28 instead.
  EXPECT_EQ(ab.angle, 6.0);
  EXPECT_TRUE(same_bits(ab.pos.x, a.to_world(b.pos).x));
  EXPECT_TRUE(same_bits(ab.pos.y, a.to_world(b.pos).y));
  EXPECT_EQ((Pose{{10, 20}, 0.0}.to_world({0.5, 0.25})), (Vec2{10.5, 20.25}));
  // A direction is only turned; the pose's position plays no part.
  EXPECT_EQ(a.dir_to_world({1, 0}), Vec2(1, 0).rotated(3.0));
}

TEST(Geom, JsonForms) {
  EXPECT_EQ(json::to_string(Pose{{1, 2}, 0.5}), R"({"pos":{"x":1.0,"y":2.0},"angle":0.5})");
  EXPECT_EQ(json::to_string(Vec2{std::nan(""), 1}), R"({"x":null,"y":1.0})");
  // A vector with an infinite coordinate can be written, but its text is refused on reading.
  EXPECT_FALSE(json::from_str<Vec2>(json::to_string(Vec2{INFINITY, 1})));
  // Reading takes arrays by position as well as objects by key, with the keys in any order, while
  // writing produces the keyed form.
  EXPECT_EQ(json::from_str<Pose>("[[1, 2], 0.5]").value(), (Pose{{1, 2}, 0.5}));
  EXPECT_EQ(json::from_str<Pose>(R"({"angle": 0.5, "pos": [1, 2]})").value(), (Pose{{1, 2}, 0.5}));
  EXPECT_EQ(json::to_string(std::vector<Pose>{}), "[]");
  EXPECT_EQ(json::from_str<std::vector<Vec2>>("[]").value(), std::vector<Vec2>{});
  EXPECT_EQ(json::to_string(std::optional<Vec2>{}), "null");

  // The composite forms built of vectors are arrays only, of a fixed length.
  using Still = std::optional<std::pair<double, Vec2>>;
  EXPECT_EQ(json::to_string(Still{{2.5, {1, 2}}}), R"([2.5,{"x":1.0,"y":2.0}])");
  EXPECT_EQ(json::from_str<Still>(R"([2.5, [1, 2]])").value(), (Still{{2.5, {1, 2}}}));
  EXPECT_EQ(json::from_str<Still>(R"({"a": 1})").error(),
            "invalid type: map, expected a tuple of size 2 at line 1 column 0");
  using Outline = std::array<Vec2, 4>;
  // Column 19 is the closing bracket of the whole text, where the array turns out to be one
  // element short. In the triples case below, column 14 is the bracket that closes the inner
  // tuple.
  EXPECT_EQ(json::from_str<Outline>("[[0,0],[1,0],[1,1]]").error(),
            "invalid length 3, expected an array of length 4 at line 1 column 19");
  using Triples = std::vector<std::tuple<Vec2, Vec2, bool>>;
  EXPECT_EQ(json::from_str<Triples>("[[[0,0],[1,1],true]]").value(), (Triples{{{0, 0}, {1, 1}, true}}));
  EXPECT_EQ(json::from_str<Triples>("[[[0,0],[1,1]]]").error(),
            "invalid length 2, expected a tuple of size 3 at line 1 column 14");
}

TEST(Geom, ChecksumAndText) {
  EXPECT_EQ(json::to_text(Vec2{1.5, -2.0}), "Vec2 { x: 1.5, y: -2.0 }");
  EXPECT_EQ(checksum::hash_of(Vec2{1.5, -2.0}), 0xa875e9fd5749809aULL);
  // A vector that is the outermost record may have one field skipped.
  checksum::Hasher h("x");
  // The hasher made with "x" leaves that field out, so its state must equal that of a hasher fed
  // the record's name and y alone.
  json::write_value(h, Vec2{1.5, -2.0});
  checksum::Hasher y_only;
  y_only.open_record("Vec2");
  y_only.field("y");
  y_only.float_(-2.0);
  y_only.close_record();
  EXPECT_EQ(h.state, y_only.state);
}

// The box of a list of points against min_num and max_num applied point by
// point, to the bit: NaN coordinates passed over wherever they stand, the
// first of two zeros of either sign kept, infinities, no points at all.
TEST(Geom, BoxOfPointsAsMinNumAndMaxNumMakeIt) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto by_min_max = [](std::span<const Vec2> points) {
    // The box starts inside out, so the first real coordinate replaces both limits and an empty
    // list leaves it inverted.
    Aabb b{{inf, inf}, {-inf, -inf}};
    for (const Vec2 p : points) {
      b.min = {geom::min_num(b.min.x, p.x), geom::min_num(b.min.y, p.y)};
      b.max = {geom::max_num(b.max.x, p.x), geom::max_num(b.max.y, p.y)};
    }
    return b;
  };
  const auto bits = [](const Aabb& b) {
    return std::array<std::uint64_t, 4>{std::bit_cast<std::uint64_t>(b.min.x), std::bit_cast<std::uint64_t>(b.min.y),
                                        std::bit_cast<std::uint64_t>(b.max.x), std::bit_cast<std::uint64_t>(b.max.y)};
  };
  // In the fourth list x comes from 2 and -3 and y from 1 and 4, which gives a box from (-3, 1) to
  // (2, 4).
  const std::vector<std::vector<Vec2>> cases{
      {},
      {{1, 2}},
      {{nan, nan}},
      {{nan, 1}, {2, nan}, {-3, 4}},
      {{1, 2}, {nan, -5}, {0.5, nan}},
      {{-0.0, 0.0}, {0.0, -0.0}},
      {{0.0, -0.0}, {-0.0, 0.0}, {-0.0, -0.0}},
      {{inf, -inf}, {-inf, inf}},
      {{3, 3}, {3, 3}, {-1, 7}, {2, -7}},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) EXPECT_EQ(bits(Aabb::of(cases[k])), bits(by_min_max(cases[k]))) << k;
}

}  // namespace
}  // namespace sim
