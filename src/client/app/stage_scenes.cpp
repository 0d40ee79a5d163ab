// The prepared scenes the application stages itself, each from the
// start-up state (the casemate tank, the Select tool): what the row of the
// scene changes, and the status line it leaves.
#include "client/app/app.hpp"
#include "client/ui/scene.hpp"
#include "client/windows/fitting_scenes.hpp"
#include "client/app/stores_scenes.hpp"
#include "client/windows/machine_scenes.hpp"
#include "client/windows/sketch_scenes.hpp"
#include "client/windows/window_scenes.hpp"

namespace client::app {

using sim::Vec2;

void TavroselApp::stage_design_scene(const Scene& scene) {
  // The windows' scenes stage through the designer's context, which is made
  // again after the stores' scenes, as those change the application itself.
  const auto through_designer = [&](auto&& stage) {
    windows::Asked asked;
    windows::Context c = designer_context(asked);
    windows::Staging staging = designer_staging(c);
    stage(staging);
    carry_out(c);
  };
  through_designer([&](windows::Staging& s) {
    client::windows::stage_window_scene(s, scene);
    client::windows::stage_fitting_scene(s, scene);
  });
  stage_stores_scene(*this, scene);
  through_designer([&](windows::Staging& s) {
    client::windows::stage_machine_scene(s, scene);
    client::windows::stage_sketch_scene(s, scene);
  });
  const auto* top = std::get_if<TopScene>(&scene.value);
  if (!top) return;
  switch (*top) {
    case TopScene::SelectNode: {
      // A corner clicked, grabbed and dragged 0.7 m out with snapping.
      editor.click_armour(ArmourPick{ArmourPick::Kind::Node, {-3.0, 1.5}, 0}, false);
      editor.snap_radius = 0.05;
      if (editor.grab_selection({-3.0, 1.5})) {
        editor.drag_move({-3.7, 1.5}, true);
        editor.end_move();
      }
      scene_pointer = Vec2{-3.7, 1.5};
      status = workplace::selection_status(editor);
      return;
    }
    case TopScene::SelectArea: {
      // A box over the rear of the hull, its rubber band held on screen.
      const Vec2 a{-3.3, -1.75}, b{-0.9, 1.75};
      editor.select_in_rect(a, b, false);
      tools.box_select = std::pair{a, false};
      scene_pointer = b;
      scene_holds_drag = true;
      status = workplace::selection_status(editor);
      return;
    }
    case TopScene::SelectPaste: {
      // The turret's drawing and guns copied and pasted beside themselves.
      if (!editor.design.mounts.empty()) editor.select_picked(Picked::of(Picked::Kind::Mount, 0));
      editor.select_all();
      editor.copy_selection();
      editor.clear_selection();
      workplace::paste_command(editor, status, Vec2{0.6, 0.0});
      return;
    }
    default: return;
  }
}

}  // namespace client::app
