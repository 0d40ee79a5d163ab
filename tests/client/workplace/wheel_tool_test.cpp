// The Wheel tool's clicks: one wheel or a pair, the status line, refusals.
#include <gtest/gtest.h>

#include "client/editor/editor_state.hpp"
#include "client/editor/samples.hpp"
#include "client/workplace/tools.hpp"

namespace client::workplace {
namespace wheel_tool_test {

struct WheelDesk {
  EditorState editor{blueprint(Sample::BoxHull)};
  std::string status;
  Tools tools;

  WheelDesk() {
    editor.grid_snap = false;
    sim::Blueprint d = editor.design;
    d.wheels.clear();
    editor.commit(d);
  }
  std::optional<sim::Vec2> click(sim::Vec2 at, bool clicked = true) {
    Pointer p;
    p.world = at;
    p.hover = at;
    p.hovered = true;
    p.clicked = clicked;
    p.ppm = 1e6;  // no snapping to anything near
    return wheel_tool(Desk{editor, status, Tool::Wheel, tools}, p);
  }
};

TEST(WheelTool, SymmetryPlacesAPairOffTheAxisAndOneOnIt) {
  WheelDesk w;
  w.editor.symmetry = true;
  w.click({1.0, 0.0003});
  ASSERT_EQ(w.editor.design.wheels.size(), 1u);
  EXPECT_EQ(w.status.find("with its twin"), std::string::npos);  // the only wheel
  w.click({2.0, 1.0});
  ASSERT_EQ(w.editor.design.wheels.size(), 3u);
  EXPECT_EQ(w.status, "The " + EditorState::wheel_label(w.editor.design.wheels, 1) +
                          " placed with its twin: drag its handles for its size");
  EXPECT_EQ(w.editor.design.wheels[2].pos, (sim::Vec2{2.0, -1.0}));
  EXPECT_DOUBLE_EQ(w.editor.design.wheels[1].diameter, 1.0);
  EXPECT_DOUBLE_EQ(w.editor.design.wheels[1].width, 0.3);
  // At the mirror point of a wheel that stands alone: one wheel, which is its twin.
  sim::Blueprint d = w.editor.design;
  d.wheels.pop_back();
  w.editor.commit(d);
  w.click({2.0, -1.0});
  EXPECT_EQ(w.editor.design.wheels.size(), 3u);
  EXPECT_NE(w.status.find("with its twin"), std::string::npos);
}

TEST(WheelTool, WithoutSymmetryOneWheelAndItsTwinOnlyByChance) {
  WheelDesk w;
  w.click({1.0, 1.0});
  ASSERT_EQ(w.editor.design.wheels.size(), 1u);
  EXPECT_EQ(w.status, "The " + EditorState::wheel_label(w.editor.design.wheels, 0) +
                          " placed: drag its handles for its size");
  w.click({1.0, -1.0});
  EXPECT_EQ(w.editor.design.wheels.size(), 2u);
  EXPECT_NE(w.status.find("with its twin"), std::string::npos);
}

TEST(WheelTool, RefusesBadSizesAndTurretsAndOnlyPreviewsWithoutAClick) {
  WheelDesk w;
  const std::size_t steps = w.editor.undo_stack.size();
  EXPECT_EQ(w.click({1.0, 1.0}, false), (sim::Vec2{1.0, 1.0}));
  EXPECT_TRUE(w.editor.design.wheels.empty());
  w.tools.new_wheel_diameter = 0.0;
  EXPECT_TRUE(w.click({1.0, 1.0}));
  EXPECT_EQ(w.status, "No wheel: its size is not one the simulation accepts");
  EXPECT_TRUE(w.editor.design.wheels.empty());
  EXPECT_EQ(w.editor.undo_stack.size(), steps);
  w.tools.new_wheel_diameter = 1.0;
  // A turret's design being edited: no preview, no wheel; a click says
  // where the wheels go and the way back there, the pointer alone nothing.
  w.editor.scope = Scope::of_turret(0);
  w.status.clear();
  EXPECT_FALSE(w.click({1.0, 1.0}, false));
  EXPECT_TRUE(w.status.empty());
  EXPECT_FALSE(w.click({1.0, 1.0}));
  EXPECT_TRUE(w.editor.design.wheels.empty());
  EXPECT_EQ(w.editor.undo_stack.size(), steps);
  EXPECT_EQ(w.status, "Wheels go on the hull: Esc, or Hull in Mounts and guns, goes back to it");
}

}  // namespace wheel_tool_test
}  // namespace client::workplace
