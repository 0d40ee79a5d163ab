// Wheels: added with their mirror twin under symmetry, their place among
// the compiled wheels, and their labels.

#include "client/editor/wheels.hpp"

#include <gtest/gtest.h>

#include "sim/design/design.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace client {
namespace {

TEST(Wheels, AddedWithTheirTwins) {
  EditorState e(test::open_box());
  e.symmetry = true;
  const std::size_t steps = e.undo_stack.size();
  EXPECT_EQ(e.add_wheel({1.0, 2.0}, 0.8, 0.3), (std::pair{true, std::size_t{0}}));
  ASSERT_EQ(e.design.wheels.size(), 2u);
  EXPECT_EQ(e.design.wheels[1].pos, (sim::Vec2{1.0, -2.0}));
  EXPECT_EQ(wheels::wheel_twin(e.design.wheels, 0), std::optional<std::size_t>(1));
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  // On the centre line a wheel has no twin; a wheel of no size is refused.
  EXPECT_EQ(e.add_wheel({-1.0, 0.0}, 0.8, 0.3), (std::pair{true, std::size_t{2}}));
  EXPECT_EQ(e.design.wheels.size(), 3u);
  EXPECT_FALSE(e.add_wheel({-1.0, 1.0}, 0.0, 0.3).first);
  EXPECT_EQ(e.undo_stack.size(), steps + 2);
  EXPECT_EQ(e.picked(), Picked::of(Picked::Kind::Wheel, 2));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(EditorState::wheel_label(e.design.wheels, i).empty());
  EXPECT_EQ(EditorState::wheel_label(e.design.wheels, 7), "wheel 8");

  std::vector<sim::Wheel> list = e.design.wheels;
  list.insert(list.begin(), sim::Wheel{});  // invalid: not compiled
  EXPECT_FALSE(wheels::vehicle_wheel(list, 0));
  EXPECT_EQ(wheels::vehicle_wheel(list, 2), std::optional<std::size_t>(1));
  EXPECT_FALSE(wheels::vehicle_wheel(list, 9));
}

}  // namespace
}  // namespace client
