// The designer's layouts thread: it builds the edited design's crew and
// automation layouts into the compiled vehicle's own caches, the same as
// building them on the frame, and builds nothing during a drag.
#include "client/windows/layout_builder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "client/editor/editor_state.hpp"
#include "sim/automation/build.hpp"
#include "sim/crew/layout.hpp"
#include "sim/design/samples.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/wait_until.hpp"

namespace layout_builder_test {

using client::EditorState;
using client::windows::LayoutBuilder;

TEST(LayoutBuilder, BuildsTheEditorsOwnLayoutsOnItsThreadAndNoneDuringADrag) {
  EditorState e(sim::samples::casemate_tank());
  const sim::Vehicle& v = e.compiled.vehicle;
  ASSERT_EQ(v.crew_layout_cache->ready(), nullptr);

  LayoutBuilder builder;
  builder.first_wait = std::chrono::milliseconds(0);
  // A drag builds nothing: its steps never wait for a layout.
  e.drag_start = e.design;
  EXPECT_FALSE(builder.ensure(e));
  EXPECT_FALSE(builder.busy());
  e.drag_start.reset();

  (void)waiting::wait_until([&] { return builder.ensure(e); }, std::chrono::minutes(1));
  ASSERT_NE(v.crew_layout_cache->ready(), nullptr);
  ASSERT_NE(v.automation_cache->ready(), nullptr);
  EXPECT_FALSE(builder.busy());

  // The same layouts as the frame would have built from the same design.
  const EditorState here(sim::samples::casemate_tank());
  const sim::CrewLayout& crew = sim::crew::layout(here.compiled.vehicle);
  EXPECT_EQ(v.crew_layout_cache->ready()->stations, crew.stations);
  EXPECT_EQ(v.crew_layout_cache->ready()->warnings, crew.warnings);
  EXPECT_EQ(*v.automation_cache->ready(), sim::automation::layout(here.compiled.vehicle));
}

}  // namespace layout_builder_test
