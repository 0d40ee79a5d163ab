// The canvas's drawing-tool scenes and the two size-drag scenes: what each
// leaves on the canvas after a few frames of a picture run.
#include <gtest/gtest.h>

#include <numbers>

#include "client/app/app.hpp"
#include "client/ui/scene.hpp"
#include "tests/client/app/app_fixtures.hpp"

using namespace client;
using sim::Vec2;

namespace canvas_scenes_test {

struct SceneFrames : app_test::AppFrames {
  explicit SceneFrames(std::string_view name) : app_test::AppFrames(shot_of(name)) {
    for (int i = 0; i < 4; ++i) frame();
  }
  static app::Screenshot shot_of(std::string_view name) {
    app::Screenshot shot;
    shot.file = std::filesystem::temp_directory_path() / "tavrosel-canvas-scenes-unused.png";
    shot.scene = scenes::Scene::parse(name);
    return shot;
  }
};

TEST(CanvasScenes, EachLeavesItsToolMidWay) {
  {
    // The gun stays at the end of its arc: a picture run's pointer is the scene's.
    SceneFrames f("mount-traverse");
    const EditorState& e = f.app->editor;
    EXPECT_EQ(f.app->tool, Tool::Traverse);
    EXPECT_FALSE(e.scope.is_hull());
    ASSERT_FALSE(e.compiled.vehicle.mounts.empty());
    const sim::Traverse& t = e.compiled.vehicle.mounts[0].traverse;
    EXPECT_NEAR(e.mount_states[0].angle, t.centre + t.room_pos, 1e-9);
  }
  {
    SceneFrames f("arc");
    const auto* s = std::get_if<ArcSketch::Sweeping>(&f.app->tools.arc_sketch.state);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->centre, (Vec2{-1.0, 0.0}));
    EXPECT_NEAR(s->radius, 0.9, 1e-9);
    EXPECT_GT(s->wound, std::numbers::pi);  // swept past the half turn, anticlockwise
    EXPECT_EQ(f.app->tool, Tool::Arc);
  }
  {
    SceneFrames f("rect-typed");
    EXPECT_EQ(f.app->editor.design.name, "boxy hull");
    EXPECT_EQ(f.app->editor.design.lines.size(), 4u);
    EXPECT_EQ(f.app->tools.rect.first, (Vec2{1.0, -1.0}));
    EXPECT_EQ(f.app->tools.rect.text, "1.2 x 0.8");
    EXPECT_EQ(f.app->status, "Rectangle: type its size, then Enter");
  }
  {
    // Both drags are held open: no undo step until they end.
    SceneFrames f("resize-gun");
    EXPECT_TRUE(f.app->editor.resize_drag);
    EXPECT_EQ(f.app->status, "Dragging the calibre of the casemate's gun");
  }
  {
    // Dragged a tenth out about the centre with proportions kept: the frames
    // after the staging keep the drag as the scene made it, not as the
    // keys a picture run holds (none) would make it.
    SceneFrames f("resize-multi");
    EXPECT_EQ(f.app->tool, Tool::Scale);
    ASSERT_TRUE(f.app->tools.scale.drag);
    const ScaleDrag& d = *f.app->tools.scale.drag;
    EXPECT_NEAR(d.factors.x, 1.1, 1e-9);
    EXPECT_NEAR(d.factors.y, 1.1, 1e-9);
    EXPECT_NEAR(d.pivot.x, (d.box_min.x + d.box_max.x) / 2, 1e-9);  // about the centre
    EXPECT_FALSE(f.app->designer.windows.is_open("sketch"));
  }
  {
    // A quarter larger from the far corner, proportions kept and not snapped.
    SceneFrames f("scale-drag");
    ASSERT_TRUE(f.app->tools.scale.drag);
    const ScaleDrag& d = *f.app->tools.scale.drag;
    EXPECT_NEAR(d.factors.x, 1.25, 1e-9);
    EXPECT_NEAR(d.factors.y, 1.25, 1e-9);
    EXPECT_EQ(d.pivot, d.box_min);
  }
  {
    SceneFrames f("symmetry");
    const sim::Blueprint& d = f.app->editor.design;
    EXPECT_EQ(d.name, "symmetric hull");
    EXPECT_TRUE(f.app->editor.symmetry);
    EXPECT_EQ(d.engines.size(), 2u);  // each with its mirror image
    EXPECT_EQ(d.tracks.size(), 2u);
    EXPECT_EQ(d.mounts.size(), 2u);
    EXPECT_EQ(f.app->tool, Tool::Line);
  }
}

}  // namespace canvas_scenes_test
