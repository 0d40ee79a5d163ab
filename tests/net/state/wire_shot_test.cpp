/*
 * Pins how a shot's result is shrunk: long lists are thinned, numbers rounded, and targets
 * renumbered to those in use. cut_result does all three in place and returns the two steps and the
 * old target numbers it kept. Lists that lie beside the result must then go through thin or pick
 * with those same values, or their positions no longer match the result's.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "net/state/wire_shot.hpp"

namespace net {
namespace {

// Each entry's projectile is its own index, so an entry that survives thinning tells where it
// stood.
sim::ShotResult with_counts(std::size_t segments, std::size_t events) {
  sim::ShotResult r;
  r.segments.resize(segments);
  for (std::size_t i = 0; i < segments; ++i) r.segments[i].projectile = static_cast<std::uint32_t>(i);
  r.events.resize(events);
  for (std::size_t i = 0; i < events; ++i) r.events[i].projectile = static_cast<std::uint32_t>(i);
  return r;
}

// The step is the count over the limit, rounded up: 3000 segments stay whole, while 3001 take step
// 2 and keep 0, 2, ... 3000, which is 1501 entries.
TEST(WireShot, LongListsAreThinnedToMultiplesOfTheStep) {
  struct Case {
    std::size_t segments, events, segment_step, event_step, kept_segments, kept_events;
  };
  for (const Case& c : std::vector<Case>{{3000, 1500, 1, 1, 3000, 1500},
                                         {3001, 1501, 2, 2, 1501, 751},
                                         {6000, 3001, 2, 3, 3000, 1001},
                                         {6001, 0, 3, 1, 2001, 0}}) {
    sim::ShotResult r = with_counts(c.segments, c.events);
    const state::ResultCut cut = state::cut_result(r, 0, 0);
    EXPECT_EQ(cut.segment_step, c.segment_step);
    EXPECT_EQ(cut.event_step, c.event_step);
    ASSERT_EQ(r.segments.size(), c.kept_segments);
    ASSERT_EQ(r.events.size(), c.kept_events);
    EXPECT_EQ(r.segments.back().projectile, (c.kept_segments - 1) * c.segment_step);
    // The last case has no events, and back() of an empty vector is undefined.
    if (c.events) {
      EXPECT_EQ(r.events.back().projectile, (c.kept_events - 1) * c.event_step);
    }
  }
  // A list beside the segments, shorter than they are, thinned with their step.
  std::vector<std::optional<std::uint64_t>> units;
  for (std::uint64_t i = 0; i < 10; ++i) units.push_back(i);
  // The step comes from the 4000 segments, not from this list's own 10 entries, which would give
  // step 1 and lose the match with the segments.
  state::thin(units, state::thinning_step(4000, state::max_segments));
  EXPECT_EQ(units, (std::vector<std::optional<std::uint64_t>>{0, 2, 4, 6, 8}));
}

TEST(WireShot, NumbersAreRoundedToFewDigits) {
  // Four significant digits stay; 999.96 carries over into 1000.0.
  const std::vector<std::pair<double, double>> significant = {
      {123.456789, 123.5}, {0.000123456, 0.0001235}, {-3.14159265, -3.142}, {0.0, 0.0}, {999.96, 1000.0}};
  for (const auto& [x, y] : significant) EXPECT_EQ(state::round_significant(x), y) << x;
  // EXPECT_EQ holds -0.0 and 0.0 equal, so the sign needs its own check.
  EXPECT_TRUE(std::signbit(state::round_significant(-0.0)));
  EXPECT_TRUE(std::isnan(state::round_significant(std::nan(""))));
  EXPECT_EQ(state::round_significant(-INFINITY), -INFINITY);
  // Too small for its scale: kept rather than turned into NaN.
  const double tiny = std::numeric_limits<double>::denorm_min() * 12345;
  EXPECT_EQ(state::round_significant(tiny), tiny);

  sim::ShotResult r = with_counts(1, 1);
  r.segments[0].a = {12.3456789, -0.0005};
  r.segments[0].t0 = 0.123456;
  r.segments[0].speed0 = 812.345;
  r.segments[0].mass = 0.000123456;
  r.events[0].time = 0.123456;
  r.events[0].pos = {1.0005, 2.0};
  state::cut_result(r, 0, 0);
  // Positions keep three decimals, not four digits, which would give 12.35 here.
  EXPECT_EQ(r.segments[0].a.x, 12.346);
  EXPECT_EQ(r.segments[0].a.y, -0.001);  // halves away from zero
  EXPECT_EQ(r.segments[0].t0, 0.1235);
  EXPECT_EQ(r.segments[0].speed0, 812.3);
  EXPECT_EQ(r.segments[0].mass, 0.0001235);
  EXPECT_EQ(r.events[0].time, 0.1235);
  // Computed rather than written out, as 1.0005 has no exact double and lies next to a half.
  EXPECT_EQ(r.events[0].pos.x, std::round(1.0005 * 1000.0) / 1000.0);
}

sim::Hole hole_on(std::size_t target) {
  sim::Hole h;
  h.target = target;
  return h;
}

sim::Crater crater_on(std::size_t target) {
  sim::Crater c;
  c.target = target;
  return c;
}

TEST(WireShot, TargetsAreCutToThoseTheShotNames) {
  sim::ShotResult r;
  r.holes = {hole_on(9), hole_on(4), hole_on(9)};
  // Targets 9, 4, 9 are kept once each in rising order, and each hole then holds its target's
  // place in that list: 9 becomes 1, 4 becomes 0.
  const state::ResultCut cut = state::cut_result(r, 12, 12);
  EXPECT_EQ(cut.kept, (std::vector<std::size_t>{4, 9}));
  EXPECT_EQ(r.holes[0].target, 1u);
  EXPECT_EQ(r.holes[1].target, 0u);
  EXPECT_EQ(r.holes[2].target, 1u);
  const std::vector<char> owners = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l'};
  EXPECT_EQ(state::pick(owners, cut.kept), (std::vector<char>{'e', 'j'}));

  sim::ShotResult mixed = with_counts(0, 3);
  mixed.events[0].target = 2;
  mixed.events[1].target = 7;  // past the shorter table
  mixed.craters = {crater_on(7), crater_on(5)};
  // With tables of 8 and 6 a target must lie below both lengths, so 7 is dropped and 2 and 5
  // become 0 and 1.
  const state::ResultCut c2 = state::cut_result(mixed, 8, 6);
  EXPECT_EQ(c2.kept, (std::vector<std::size_t>{2, 5}));
  EXPECT_EQ(mixed.events[0].target, 0u);
  EXPECT_EQ(mixed.events[1].target, std::nullopt);
  EXPECT_EQ(mixed.events[2].target, std::nullopt);
  EXPECT_EQ(mixed.craters[0].target, 7u);  // a hole or crater keeps a number it cannot be given
  EXPECT_EQ(mixed.craters[1].target, 1u);

  sim::ShotResult none = with_counts(5, 5);
  // Tables with entries that no hole, crater or event names keep none of them.
  EXPECT_TRUE(state::cut_result(none, 3, 3).kept.empty());
}

}  // namespace
}  // namespace net

namespace net {
namespace {

// A wrong decimal exponent shows as five or three significant digits; the
// scale itself is a rounded power of ten far from 1, so a result may stand a
// unit in the last place off the nearest double.
TEST(WireShot, FourDigitsAtEveryScale) {
  // The tolerance is two steps from b to its neighbour nearer zero, so it scales with b over all
  // 601 exponents.
  const auto near = [](double a, double b) { return std::fabs(a - b) <= 2 * std::fabs(std::nextafter(b, 0.0) - b); };
  for (int k = -300; k <= 300; ++k) {
    // Parsing the exponent as text gives the expected double without multiplying by a power of
    // ten, which would add an error of its own.
    const std::string e = "e" + std::to_string(k);
    EXPECT_PRED2(near, state::round_significant(std::stod("1.23456" + e)), std::stod("1.235" + e)) << k;
    EXPECT_PRED2(near, state::round_significant(std::stod("-9.87654" + e)), std::stod("-9.877" + e)) << k;
    EXPECT_PRED2(near, state::round_significant(std::stod("1" + e)), std::stod("1" + e)) << k;
  }
}

}  // namespace
}  // namespace net
