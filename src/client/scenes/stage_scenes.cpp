// The prepared scenes the application stages itself, each from the
// start-up state (the casemate tank, the Select tool): what the row of the
// scene changes, and the status line it leaves.
#include <numbers>

#include "client/app/app.hpp"
#include "client/drive/drive_state.hpp"
#include "client/scenes/families.hpp"
#include "client/ui/scene.hpp"
#include "client/windows/fitting_scenes.hpp"
#include "client/scenes/stores_scenes.hpp"
#include "client/windows/machine_scenes.hpp"
#include "client/windows/sketch_scenes.hpp"
#include "client/windows/window_scenes.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/world/world.hpp"

namespace client::scenes {

using sim::Vec2;

namespace {

// The casemate tank on an engine too weak to roll it off from a standstill.
sim::Blueprint too_heavy_casemate() {
  sim::Blueprint d = blueprint(Sample::CasemateTank);
  d.name = "underpowered casemate";
  if (!d.engines.empty()) d.engines[0].power = 12000.0;
  return d;
}

}  // namespace

void stage_design_scene(TavroselApp& app, const Scene& scene) {
  // The windows' scenes stage through the designer's context, which is made
  // again after the stores' scenes, as those change the application itself.
  const auto through_designer = [&](auto&& stage) {
    windows::Asked asked;
    windows::Context c = app.designer_context(asked);
    windows::Staging staging = app.designer_staging(c);
    stage(staging);
    app.carry_out(c);
  };
  through_designer([&](windows::Staging& s) {
    client::windows::stage_window_scene(s, scene);
    client::windows::stage_fitting_scene(s, scene);
  });
  stage_stores_scene(app, scene);
  through_designer([&](windows::Staging& s) {
    client::windows::stage_machine_scene(s, scene);
    client::windows::stage_sketch_scene(s, scene);
  });
  const auto* top = std::get_if<TopScene>(&scene.value);
  if (!top) return;
  switch (*top) {
    case TopScene::SelectNode: {
      // A corner clicked, grabbed and dragged 0.7 m out with snapping.
      app.editor.click_armour(ArmourPick{ArmourPick::Kind::Node, {-3.0, 1.5}, 0}, false);
      app.editor.snap_radius = 0.05;
      if (app.editor.grab_selection({-3.0, 1.5})) {
        app.editor.drag_move({-3.7, 1.5}, true);
        app.editor.end_move();
      }
      app.scene_pointer = Vec2{-3.7, 1.5};
      app.status = workplace::selection_status(app.editor);
      return;
    }
    case TopScene::SelectArea: {
      // A box over the rear of the hull, its rubber band held on screen.
      const Vec2 a{-3.3, -1.75}, b{-0.9, 1.75};
      app.editor.select_in_rect(a, b, false);
      app.tools.box_select = std::pair{a, false};
      app.scene_pointer = b;
      app.scene_holds_drag = true;
      app.status = workplace::selection_status(app.editor);
      return;
    }
    case TopScene::SelectPaste: {
      // The turret's drawing and guns copied and pasted beside themselves.
      if (!app.editor.design.mounts.empty()) app.editor.select_picked(Picked::of(Picked::Kind::Mount, 0));
      app.editor.select_all();
      app.editor.copy_selection();
      app.editor.clear_selection();
      workplace::paste_command(app.editor, app.status, Vec2{0.6, 0.0});
      return;
    }
    case TopScene::DriveRefused: {
      // Three engines in one place: Drive sends the player back.
      sim::Blueprint stacked = app.editor.design;
      if (!stacked.engines.empty()) {
        stacked.engines.push_back(stacked.engines[0]);
        stacked.engines.push_back(stacked.engines[0]);
      }
      app.replace_design(std::move(stacked));
      app.enter_drive();
      return;
    }
    case TopScene::DriveEmpty:
      app.new_design();
      app.enter_drive();
      return;
    case TopScene::NewUnsaved: {
      // A mount taken off the casemate tank, then New.
      sim::Blueprint changed = app.editor.design;
      if (!changed.mounts.empty()) changed.mounts.pop_back();
      (void)app.editor.commit(std::move(changed));
      app.new_design();
      return;
    }
    case TopScene::TooHeavy:
      app.replace_design(too_heavy_casemate());
      app.status = "The casemate tank on a 12 kW engine: W would move it nowhere";
      return;
    case TopScene::TooHeavyDrive:
      // W held for two seconds: the plate says why nothing moves.
      app.replace_design(too_heavy_casemate());
      app.enter_drive();
      if (app.drive) {
        app.drive->run_script(2.0);
        app.drive->paused = true;
      }
      return;
    case TopScene::DriveBlocked:
      // W held for three seconds into a wall 9 m ahead: the tank stands
      // against it and its plate says what holds it.
      app.enter_drive();
      if (app.drive) {
        DriveState& d = *app.drive;
        d.quieten();
        d.world->obstacles.push_back(sim::Obstacle::block({9.0, 0.0}, 1.0, 12.0, 0.0, sim::MaterialId{3}));
        d.forward = true;
        for (int k = 0; k < 180; ++k) d.tick();
        d.paused = true;
      }
      return;
    case TopScene::MendingSlowed:
      // The mending under way, then the trigger pulled at the enemy: the
      // gunner and the loader leave the holes for the gun, and 4 s later the
      // time left has grown a little, with why.
      app.enter_drive();
      if (app.drive) {
        DriveState& d = *app.drive;
        d.stage_mending();
        for (const sim::Unit& other : d.world->units)
          if (other.team != d.world->units[d.shown_unit()].team) d.aim = other.com();
        d.fire = true;
        for (int k = 0; k < 2; ++k) d.tick();
        d.fire = false;
        for (int k = 0; k < 240; ++k) d.tick();
        d.paused = true;
      }
      return;
    case TopScene::FloorCutOff: {
      // A door in the rear wall, behind the engine: the engine cuts its
      // doorway off from the crew's floor.
      sim::Blueprint d = blueprint(Sample::RailCasemate);
      d.add_door(sim::Door("rear door", {-2.975, 0.0}, std::numbers::pi / 2, 0.65));
      app.replace_design(std::move(d));
      app.designer.view_aids.crew_floor = true;
      app.designer.open_crew_window = true;
      app.designer.windows.scroll = windows::DesignerWindows::Scroll{"crew", 400.0f, 8};
      app.status = "The rear door's doorway, behind the engine, is cut off from the crew's floor";
      return;
    }
    case TopScene::DriveEnded:
      // Four seconds in the proving ground, then back to the designer.
      app.enter_drive();
      if (app.drive) app.drive->run_script(4.0);
      app.mode = Mode::Design;
      app.leave_drive();
      return;
    default: return;
  }
}

}  // namespace client::scenes
