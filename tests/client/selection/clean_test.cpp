// Cleaning after a change leaves nothing that normalising would keep.

#include <gtest/gtest.h>

#include "client/selection/clean.hpp"
#include "client/sketch/settling.hpp"
#include "tests/client/sketch/sketch_fixtures.hpp"

namespace client {
namespace {

using sim::Blueprint;
using namespace sketch::test;

TEST(Clean, ItsResultAlwaysPassesNormalizeWhichDropsADegeneratePerpendicular) {
  // Two lines on top of each other merge: a perpendicular between them
  // becomes perpendicular(a, a), which normalising prunes.
  Blueprint d("doubled");
  d.lines = {line({0, 0}, {1, 0}, 1), line({0, 0}, {1, 0}, 2), line({1, 0}, {1, 1}, 3)};
  d.sketch.constraints.push_back({Constraint::Perpendicular{LineRef::line(1), LineRef::line(2)}});
  d.sketch.constraints.push_back({Constraint::Perpendicular{LineRef::line(2), LineRef::line(3)}});
  Selection sel{Scope::hull(), {}, {1, 2}, {}, {}};
  ASSERT_TRUE(select::clean(d, Scope::hull(), sel));
  ASSERT_EQ(d.lines.size(), 2u);
  EXPECT_EQ(sel.lines, (std::vector<std::size_t>{0, 1}));  // the repeat is its first
  ASSERT_EQ(d.sketch.constraints.size(), 2u);  // clean removes none itself
  EXPECT_EQ(d.sketch.constraints[0], (sim::Constraint{Constraint::Perpendicular{LineRef::line(1), LineRef::line(1)}}));
  sketching::normalize(d);
  ASSERT_EQ(d.sketch.constraints.size(), 1u);
  EXPECT_EQ(d.sketch.constraints[0], (sim::Constraint{Constraint::Perpendicular{LineRef::line(1), LineRef::line(3)}}));
}

}  // namespace
}  // namespace client
